/*
 * Tests PortParameters without a GUI. parseProtocl turns the comma-separated baud, parity, data
 * bits and stop bits text into optional serial settings. wakeUpCommand returns fixed bytes.
 * savePortFields checks the edit fields, copies them into a ScalePortSettings and calls a write
 * callback. importParameterFile loads a .Pam file chosen through MessageLayer and refreshes both
 * the settings and the fields. The save and import tests each build their own ProgramFolderFixture
 * and pass nullptr as the parent, and they read back the texts and captions MessageLayer records.
 */
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "weighing/portsetup/portparameters.h"

#include <QTest>

using namespace PortParameters;

// The serial text of the settings, the wake-up command and the screen's two parameter buttons.
class TestPortParameters : public QObject
{
    Q_OBJECT
private slots:
    void parseProtocl_data()
    {
        QTest::addColumn<QString>("protocl");
        QTest::addColumn<int>("baud"); // -1: refused
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        // In the expected columns, -1 stands for a field left as an empty optional.
        const int none = -1;
        QTest::newRow("plain") << "9600,None,8,1" << 9600 << int(QSerialPort::NoParity) << 8
                               << int(SerialLineSettings::StopBits::One);
        // Parity names match in any case: 'even' gives EvenParity.
        QTest::newRow("case of parity") << "4800,even,7,2" << 4800 << int(QSerialPort::EvenParity) << 7
                                        << int(SerialLineSettings::StopBits::Two);
        // The text 1.5 maps to OneAndHalf.
        QTest::newRow("one and a half") << "1200,Odd,7,1.5" << 1200 << int(QSerialPort::OddParity) << 7
                                        << int(SerialLineSettings::StopBits::OneAndHalf);
        QTest::newRow("mark space") << "110,Mark,5,1" << 110 << int(QSerialPort::MarkParity) << 5
                                    << int(SerialLineSettings::StopBits::One);
        // A baud in range with unknown parity, data bits and stop bits still parses; those three
        // stay empty, so the port keeps its own values.
        QTest::newRow("unknown fields keep the port's")
            << "921600,Sometimes,9,3" << 921600 << none << none << none;
        // A lone baud with no commas is enough to give settings.
        QTest::newRow("missing fields") << "2400" << 2400 << none << none << none;
        // 110 parses in the Mark row, but 100 and 921601 refuse the whole text, not just the baud.
        QTest::newRow("baud too low") << "100,None,8,1" << -1 << none << none << none;
        QTest::newRow("baud too high") << "921601,None,8,1" << -1 << none << none << none;
        // The unset marker #### and empty text both give no settings at all.
        QTest::newRow("unset") << "####" << -1 << none << none << none;
        QTest::newRow("empty") << "" << -1 << none << none << none;
    }

    void parseProtocl()
    {
        QFETCH(QString, protocl);
        QFETCH(int, baud);
        QFETCH(int, parity);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        const std::optional<SerialLineSettings> s = PortParameters::parseProtocl(protocl);
        // The settings exist exactly when the row expects a baud.
        QCOMPARE(s.has_value(), baud != -1);
        if (!s)
            return;
        QCOMPARE(s->baudRate, baud);
        // An unset optional is read as -1 to match the data column.
        QCOMPARE(s->parity ? int(*s->parity) : -1, parity);
        QCOMPARE(s->dataBits ? int(*s->dataBits) : -1, dataBits);
        QCOMPARE(s->stopBits ? int(*s->stopBits) : -1, stopBits);
    }

    // The live serial test waits for exactly these seven bytes on the line.
    void wakeUpCommandBytes() { QCOMPARE(wakeUpCommand(), QByteArray::fromHex("1B3000000000FF")); }

    void stopBtnStoresTheFieldsAndWrites()
    {
        ProgramFolderFixture folder;
        ScalePortSettings port1;
        // gybbh is not one of the edited fields, so it must survive the save.
        port1.gybbh = QStringLiteral("M-7");
        PortParameterFields f = PortParameterFields::fromSettings(port1);
        // The port name is stored trimmed: ' COM3 ' becomes COM3.
        f.Port = QStringLiteral(" COM3 ");
        f.Baud = QStringLiteral("9600");
        f.Parity = QStringLiteral("None");
        f.DataBits = QStringLiteral("8");
        f.StopBits = QStringLiteral("1");
        f.TimeOut = QStringLiteral("50");
        // StartTag is stored as a byte that keeps its low eight bits: 258 − 256 = 2.
        f.StartTag = QStringLiteral("258");
        // normalOrder false is stored as Serial false, and ascii false as StoreFormat 1.
        f.normalOrder = false;
        f.ascii = false;
        int writes = 0;
        // The callback counts its calls and reports success; a good save calls it exactly once.
        QVERIFY(savePortFields(nullptr, f, port1, [&] { return ++writes > 0; }));
        QCOMPARE(writes, 1);
        QCOMPARE(port1.Port, QStringLiteral("COM3"));
        // Protocl is rebuilt from the four line fields joined by commas.
        QCOMPARE(port1.Protocl, QStringLiteral("9600,None,8,1"));
        QCOMPARE(port1.TimeOut, QStringLiteral("50"));
        QCOMPARE(int(port1.StartTag), 2);
        QVERIFY(!port1.Serial);
        QCOMPARE(int(port1.StoreFormat), 1);
        QCOMPARE(port1.gybbh, QStringLiteral("M-7"));
    }

    void stopBtnRefusesANonNumber()
    {
        ProgramFolderFixture folder;
        ScalePortSettings port1;
        PortParameterFields f = PortParameterFields::fromSettings(port1);
        f.Port = QStringLiteral("COM5");
        // A ValidNumber that is no integer stops the save before anything is stored or written:
        // the port stays empty, the callback is never called, and the message quotes the text.
        f.ValidNumber = QStringLiteral("seven");
        int writes = 0;
        QVERIFY(!savePortFields(nullptr, f, port1, [&] { return ++writes > 0; }));
        QCOMPARE(writes, 0);
        QVERIFY(port1.Port.isEmpty());
        QCOMPARE(MessageLayer::shownTexts(), QStringList{"“seven”不是有效的整数"});
    }

    void forwardBtnImportsWithDefaults()
    {
        ProgramFolderFixture folder;
        // The file sets only StartTag and Protocl, so every other parameter key takes the import's
        // default.
        folder.writeFile(QStringLiteral("PortParams/a.Pam"),
                         "[PortParams]\r\nStartTag=2\r\nProtocl=9600,None,8,1\r\n");
        ScalePortSettings port1;
        // Port and ReadNum are not parameter-file keys and must keep their values.
        port1.Port = QStringLiteral("COM1");
        port1.ReadNum = 9;
        PortParameterFields f = PortParameterFields::fromSettings(port1);
        // Queues the name the file dialog will return, so the import reads this file without a
        // user.
        MessageLayer::queueFileName(folder.filePath(QStringLiteral("PortParams/a.Pam")));
        QVERIFY(importParameterFile(nullptr, port1, f));
        // The first recorded box is the file dialog, identified by this caption.
        QCOMPARE(MessageLayer::shown().first().caption, QStringLiteral("请选择要导入的端口参数文件"));
        QCOMPARE(int(port1.StartTag), 2);
        QCOMPARE(port1.Protocl, QStringLiteral("9600,None,8,1"));
        // Keys missing from the file take these defaults: TimeOut 1, ReceiveNumber 4, SpaceNumber
        // 3, ValidNumber 8, StoreFormat 0 and Serial false.
        QCOMPARE(port1.TimeOut, QStringLiteral("1"));
        QCOMPARE(int(port1.ReceiveNumber), 4);
        QCOMPARE(int(port1.SpaceNumber), 3);
        QCOMPARE(int(port1.ValidNumber), 8);
        QCOMPARE(int(port1.StoreFormat), 0);
        QVERIFY(!port1.Serial);
        QCOMPARE(port1.Port, QStringLiteral("COM1"));
        QCOMPARE(int(port1.ReadNum), 9);
        // The fields are refreshed from the imported settings: StartTag as text, the baud taken
        // from Protocl, normalOrder from Serial false and ascii from StoreFormat 0.
        QCOMPARE(f.StartTag, QStringLiteral("2"));
        QCOMPARE(f.Baud, QStringLiteral("9600"));
        QVERIFY(!f.normalOrder);
        QVERIFY(f.ascii);
    }

    void forwardBtnCancelledChangesNothing()
    {
        ProgramFolderFixture folder;
        ScalePortSettings port1;
        port1.Protocl = QStringLiteral("2400,Odd,7,1");
        PortParameterFields f = PortParameterFields::fromSettings(port1);
        // With no name queued, the dialog gives none, the import returns false, and neither the
        // settings nor the fields change.
        QVERIFY(!importParameterFile(nullptr, port1, f));
        QCOMPARE(port1.Protocl, QStringLiteral("2400,Odd,7,1"));
        QCOMPARE(f.Baud, QStringLiteral("2400"));
    }
};

QTEST_GUILESS_MAIN(TestPortParameters)
#include "test_portparameters.moc"

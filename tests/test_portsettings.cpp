/*
 * Tests how IndicatorSettingsModule reads and writes the two indicators' port settings in
 * ConfigFile.ini and data.INI, and how ReadSysSet builds the application title. Each test starts
 * from a fresh ProgramFolderFixture with no second data module. createSecondDataModule reads the
 * files and records messages, while other tests call ReadPortSettings, WritePortSettings and
 * ReadSysSet directly on indicatorSettingsModule(). Missing keys fall back to defaults, and each
 * unset port name, protocol or read interval records one MessageLayer text. The tests read back
 * those texts, their captions and buttons, and the title.
 */
#include "frame/indicatorsettingsmodule.h"
#include "frame/mdpublic.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"

#include <QApplication>
#include <QDate>
#include <QTest>

#include <memory>

class TestPortSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Writes ConfigFile.ini into the fixture's folder, replacing any earlier text.
    void writeConfig(const QByteArray &text) { m_folder->writeFile(QStringLiteral("ConfigFile.ini"), text); }
    // The title ends with today's date, so expected titles are built when the test runs.
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

    // Both indicators fully set, so reading shows nothing.
    static QByteArray completeConfig()
    {
        // Port, Protocl and TimeOut are set for both indicators, which is what silences the
        // messages; the empty [DataFormat] leaves every frame key at its default.
        return "[SysPort]\r\nPort=COM1\r\nProtocl=9600,n,8,1\r\nTimeOut=300\r\nReadNum=5\r\n"
               "Port2=COM2\r\nProtocl2=4800,e,7,1\r\nTimeOut2=400\r\nReadNum2=6\r\n"
               "[DataFormat]\r\n";
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        // With no second data module left over, createSecondDataModule in a test builds one that
        // reads that test's files.
        destroySecondDataModule();
    }
    void cleanup()
    {
        destroySecondDataModule();
        m_folder.reset();
    }

    void missingFilesGiveDefaultsAndSixMessages()
    {
        // With no ConfigFile.ini, building the module records six messages, three per indicator:
        // port name, protocol, then read interval, first for 1# and then for 2#.
        createSecondDataModule();
        const QStringList expected = {
            QStringLiteral("请设置端口名称!"),     QStringLiteral("请设置通讯协议!"),
            QStringLiteral("请设置读数时间间隔!"), QStringLiteral("请设置端口名称!"),
            QStringLiteral("请设置通讯协议!"),     QStringLiteral("请设置读数时间间隔!")};
        QCOMPARE(MessageLayer::shownTexts(), expected);
        // Every one of these boxes has the same caption and only an Ok button.
        for (const MessageLayer::Shown &box : MessageLayer::shown()) {
            QCOMPARE(box.caption, QStringLiteral("提示"));
            QCOMPARE(box.buttons, MessageLayer::Buttons(QMessageBox::Ok));
        }
        const IndicatorSettingsModule &m = indicatorSettingsModule();
        // Both indicators get the same defaults: #### in the unset text keys, frame numbers such
        // as StartTag 27 and ValidNumber 7, and Serial true.
        for (const ScalePortSettings *p : {&m.ScalePort1, &m.ScalePort2}) {
            QCOMPARE(p->Port, QStringLiteral("####"));
            QCOMPARE(p->Protocl, QStringLiteral("####"));
            QCOMPARE(p->TimeOut, QStringLiteral("####"));
            QCOMPARE(p->gybbh, QString());
            QCOMPARE(int(p->ReadNum), 1);
            QCOMPARE(int(p->ReceiveNumber), 8);
            QCOMPARE(int(p->StartTag), 27);
            QCOMPARE(int(p->SpaceNumber), 0);
            QCOMPARE(int(p->ValidNumber), 7);
            QCOMPARE(int(p->StoreFormat), 0);
            QVERIFY(p->Serial);
            QCOMPARE(p->intime, QStringLiteral("200"));
            QCOMPARE(p->outime, QStringLiteral("200"));
        }
        // Without files the decimals default to 3 and cmmtype to "0".
        QCOMPARE(int(m.SysSetDecimal), 3);
        QCOMPARE(m.UserLoginInfo.cmmtype, QStringLiteral("0"));
        // With no database the title is the default name, six blanks and today's date.
        QCOMPARE(MessageLayer::applicationTitle(), QStringLiteral("Ponderix      ") + today());
    }

    void secondIndicatorUnsetStillReported()
    {
        // 1# is complete; 2# has only Protocl2, so just its port name and read-interval messages
        // appear, and this shows the read-interval message follows TimeOut2.
        writeConfig("[SysPort]\r\nPort=COM1\r\nProtocl=9600,n,8,1\r\nTimeOut=300\r\nProtocl2=9600,n,8,1\r\n");
        indicatorSettingsModule().ReadPortSettings();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList({QStringLiteral("请设置端口名称!"), QStringLiteral("请设置读数时间间隔!")}));
    }

    void completeFileReadsQuietly()
    {
        // intime2 and StartTag2 change only the second indicator; the first keeps its defaults of
        // 200 and 27, so suffixed keys never reach indicator 1.
        writeConfig(completeConfig() + "intime2=150\r\nStartTag2=2\r\n[SysSet]\r\nDecimal=2\r\n");
        // cmmtype is read from the QDRV_CardSet section of data.INI.
        m_folder->writeFile(QStringLiteral("data.INI"), "[QDRV_CardSet]\r\ncmmtype=1\r\n");
        createSecondDataModule();
        // A complete file records no messages.
        QVERIFY(MessageLayer::shown().isEmpty());
        const IndicatorSettingsModule &m = indicatorSettingsModule();
        QCOMPARE(m.ScalePort1.Port, QStringLiteral("COM1"));
        QCOMPARE(m.ScalePort2.Protocl, QStringLiteral("4800,e,7,1"));
        QCOMPARE(int(m.ScalePort2.ReadNum), 6);
        QCOMPARE(m.ScalePort2.intime, QStringLiteral("150"));
        QCOMPARE(m.ScalePort1.intime, QStringLiteral("200"));
        QCOMPARE(int(m.ScalePort2.StartTag), 2);
        QCOMPARE(int(m.ScalePort1.StartTag), 27);
        QCOMPARE(int(m.SysSetDecimal), 2);
        QCOMPARE(m.UserLoginInfo.cmmtype, QStringLiteral("1"));
    }

    void byteFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        // Byte fields keep their low eight bits.
        QTest::newRow("in range") << QStringLiteral("12") << 12;
        QTest::newRow("255") << QStringLiteral("255") << 255;
        // 256 gives 0.
        QTest::newRow("256 keeps the low bits") << QStringLiteral("256") << 0;
        // 300 − 256 = 44.
        QTest::newRow("300") << QStringLiteral("300") << 44;
        // -1 gives 255.
        QTest::newRow("negative") << QStringLiteral("-1") << 255;
        // Text that is no number keeps the default of 7.
        QTest::newRow("no number") << QStringLiteral("abc") << 7;
    }
    void byteFields()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        // The same text goes into ValidNumber, ValidNumber2 and [SysSet] Decimal.
        writeConfig(completeConfig() + "ValidNumber=" + text.toUtf8() + "\r\nValidNumber2=" + text.toUtf8() +
                    "\r\n[SysSet]\r\nDecimal=" + text.toUtf8() + "\r\n");
        createSecondDataModule();
        // Unlike ValidNumber, Decimal falls back to its own default, 3, for text that is no
        // number.
        QCOMPARE(int(indicatorSettingsModule().ScalePort1.ValidNumber), value);
        QCOMPARE(int(indicatorSettingsModule().ScalePort2.ValidNumber), value);
        // Outside 0 to 4 the decimals are kept as read; the receive handlers decide.
        QCOMPARE(int(indicatorSettingsModule().SysSetDecimal), text == QLatin1String("abc") ? 3 : value);
    }

    void serialFlag_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("normalOrder");
        // Serial is false only for 0; any other number, and text that is no number, gives true.
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("2") << QStringLiteral("2") << true;
        QTest::newRow("no number") << QStringLiteral("yes") << true;
    }
    void serialFlag()
    {
        QFETCH(QString, text);
        QFETCH(bool, normalOrder);
        writeConfig(completeConfig() + "Serial=" + text.toUtf8() + "\r\nSerial2=" + text.toUtf8() + "\r\n");
        indicatorSettingsModule().ReadPortSettings();
        QCOMPARE(indicatorSettingsModule().ScalePort1.Serial, normalOrder);
        QCOMPARE(indicatorSettingsModule().ScalePort2.Serial, normalOrder);
    }

    void writeKeysInOrder()
    {
        // Only some fields are set; the rest keep the values the module holds without a read,
        // which is why the expected text has Protocl2 and TimeOut2 empty and ReadNum2 as 1.
        IndicatorSettingsModule &m = indicatorSettingsModule();
        m.ScalePort1.gybbh = QStringLiteral("XK3190");
        m.ScalePort1.Port = QStringLiteral("COM3");
        m.ScalePort1.Protocl = QStringLiteral("9600,n,8,1");
        m.ScalePort1.TimeOut = QStringLiteral("300");
        m.ScalePort1.ReadNum = 4;
        m.ScalePort1.Serial = false;
        m.ScalePort2.Port = QStringLiteral("COM4");
        m.ScalePort2.StartTag = 2;
        QVERIFY(m.WritePortSettings());
        // The file is written in a fixed order: [SysPort] with gybbh1 and gybbh2 first, then 1#'s
        // keys and 2#'s keys, a blank line, then [DataFormat] with 1#'s frame keys before 2#'s;
        // Serial false is written as 0.
        const QString text = QString::fromUtf8(m_folder->readFile(QStringLiteral("ConfigFile.ini")));
        const QString expected = QStringLiteral("[SysPort]\r\ngybbh1=XK3190\r\ngybbh2=\r\nPort="
                                                "COM3\r\nProtocl=9600,n,8,1\r\nTimeOut=300\r\nReadNum=4\r\n"
                                                "Port2=COM4\r\nProtocl2=\r\nTimeOut2=\r\nReadNum2=1\r\n\r\n"
                                                "[DataFormat]\r\nReceiveNumber=8\r\nStartTag="
                                                "27\r\nSpaceNumber=0\r\nValidNumber=7\r\nStoreFormat=0\r\n"
                                                "Serial=0\r\nintime=200\r\noutime=200\r\n"
                                                "ReceiveNumber2=8\r\nStartTag2=2\r\nSpaceNumber2="
                                                "0\r\nValidNumber2=7\r\nStoreFormat2=0\r\nSerial2=1\r\n"
                                                "intime2=200\r\noutime2=200\r\n");
        // Trimming ignores only surrounding line breaks; every key and its order must match.
        QCOMPARE(text.trimmed(), expected.trimmed());

        destroySecondDataModule();
        // Reading the written file back gives the same gybbh, ReadNum, Serial and StartTag2.
        indicatorSettingsModule().ReadPortSettings();
        QCOMPARE(indicatorSettingsModule().ScalePort1.gybbh, QStringLiteral("XK3190"));
        QCOMPARE(int(indicatorSettingsModule().ScalePort1.ReadNum), 4);
        QVERIFY(!indicatorSettingsModule().ScalePort1.Serial);
        QCOMPARE(int(indicatorSettingsModule().ScalePort2.StartTag), 2);
    }

    void writeKeepsOtherKeys()
    {
        // The file has other sections and keys that a port write must leave as they are.
        writeConfig("[DB]\r\ndbtype=1\r\n[SysSet]\r\nDecimal=2\r\n[SysPort]\r\nPort=COM1\r\n");
        indicatorSettingsModule().ScalePort1.Port = QStringLiteral("COM7");
        QVERIFY(indicatorSettingsModule().WritePortSettings());
        IniFile ini(m_folder->filePath(QStringLiteral("ConfigFile.ini")));
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("dbtype")), QStringLiteral("1"));
        QCOMPARE(ini.readString(QStringLiteral("SysSet"), QStringLiteral("Decimal")), QStringLiteral("2"));
        // Only the port key changes, to the module's new value.
        QCOMPARE(ini.readString(QStringLiteral("SysPort"), QStringLiteral("Port")), QStringLiteral("COM7"));
    }

    void titleFromCompanyName()
    {
        QVERIFY(m_folder->connect());
        // The company name is the Infor of the InforCode row with Code 0302.
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into InforCode (Code, Caption, Infor) values ('0302', '用户名称', ?)"),
            {QStringLiteral("东方钢铁厂")}));
        // ReadSysSet builds the title from that name, six blanks and today's date.
        indicatorSettingsModule().ReadSysSet();
        QCOMPARE(MessageLayer::applicationTitle(), QStringLiteral("东方钢铁厂      ") + today());
    }

    void titleWithoutCompanyRow()
    {
        QVERIFY(m_folder->connect());
        // Without the 0302 row the title falls back to the default name, and no message is
        // recorded.
        indicatorSettingsModule().ReadSysSet();
        QCOMPARE(MessageLayer::applicationTitle(), QStringLiteral("Ponderix      ") + today());
        QVERIFY(MessageLayer::shown().isEmpty());
    }
};

QTEST_MAIN(TestPortSettings)
#include "test_portsettings.moc"

#include "frame/indicatorsettingsmodule.h"
#include "platform/serialtransport.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/indicator/readingstate.h"
#include "weighing/portsetup/portparameters.h"

#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

// The indicator link over a real serial line: a socat pseudo-terminal pair stands in for the cable.
class TestSerialTransport : public QObject
{
    Q_OBJECT

    static void useFrames(ScalePortSettings &port, const QString &device)
    {
        IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign).applyTo(port);
        port.Port = device;
        port.Protocl = QStringLiteral("9600,None,8,1");
        port.TimeOut = QStringLiteral("20");
    }

    static bool openPeer(QSerialPort &peer, const QString &path)
    {
        peer.setPortName(path);
        peer.setBaudRate(9600);
        return peer.open(QIODevice::ReadWrite);
    }

    static void writeFrames(QSerialPort &peer, double weight, int count)
    {
        const QByteArray frame = IndicatorFrames::encode(IndicatorFrames::Format::StxSign, weight, 0);
        for (int i = 0; i < count; ++i)
            peer.write(frame);
        peer.flush();
    }

private slots:
    void init()
    {
        indicatorSettingsModule() = IndicatorSettingsModule();
        indicatorSettingsModule().SysSetDecimal = 0;
    }

    void devicePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0";
        QTest::newRow("lower case") << "com2"
                                    << "/dev/ttyS1";
        QTest::newRow("device namespace") << "\\\\.\\COM4"
                                          << "/dev/ttyS3";
        QTest::newRow("mapped in the program folder") << "COM3"
                                                      << "/dev/ttyUSB0";
        QTest::newRow("mapped by the environment") << "\\\\.\\COM7"
                                                   << "/dev/ttyACM1";
        QTest::newRow("a path as it is") << "/dev/ttyUSB5"
                                         << "/dev/ttyUSB5";
        QTest::newRow("blanks around") << " COM2 "
                                       << "/dev/ttyS1";
    }

    void devicePath()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        ProgramFolderFixture folder;
        folder.writeFile(QStringLiteral("SerialPorts.ini"),
                         "[Ports]\r\nCOM3=/dev/ttyUSB0\r\nCOM7=/dev/ttyS9\r\n");
        qputenv("PONDERIX_COM7", "/dev/ttyACM1");
        QCOMPARE(SerialTransport::devicePath(name), path);
        qunsetenv("PONDERIX_COM7");
    }

    void missingDeviceFailsWithoutBlocking()
    {
        ProgramFolderFixture folder;
        SerialTransport port;
        port.setPortName(folder.filePath(QStringLiteral("no-such-tty")));
        QVERIFY(!port.open());
        QVERIFY(!port.isOpen());
        QVERIFY(port.errorText().contains(QStringLiteral("no-such-tty")));
        QVERIFY(!port.sendBytes("x"));
    }

    void oneAndAHalfStopBitsRefusedClearly()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        ProgramFolderFixture folder;
        PtyPair pair(folder.path());
        QVERIFY(pair.start());
        useFrames(indicatorSettingsModule().ScalePort1, pair.programEnd());
        indicatorSettingsModule().ScalePort1.Protocl = QStringLiteral("9600,None,8,1.5");
        IndicatorLink link;
        QStringList problems;
        connect(&link, &IndicatorLink::portProblem, this, [&](int, const QString &t) { problems << t; });
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
        QVERIFY(!link.transport1().isOpen());
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().contains(QStringLiteral("1.5 stop bits")));
    }

    void wakeUpCommand_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("cmmtype");
        QTest::addColumn<bool>("sent");
        QTest::newRow("1# switched on") << 1 << "1" << true;
        QTest::newRow("1# switched off") << 1 << "0" << false;
        QTest::newRow("2# never") << 2 << "1" << false;
    }

    void wakeUpCommand()
    {
        QFETCH(int, indicator);
        QFETCH(QString, cmmtype);
        QFETCH(bool, sent);
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        ProgramFolderFixture folder;
        PtyPair pair(folder.path());
        QVERIFY(pair.start());
        QSerialPort peer;
        QVERIFY(openPeer(peer, pair.peerEnd()));
        useFrames(indicator == 2 ? indicatorSettingsModule().ScalePort2
                                 : indicatorSettingsModule().ScalePort1,
                  pair.programEnd());
        indicatorSettingsModule().UserLoginInfo.cmmtype = cmmtype;
        IndicatorLink link;
        link.togglePort(indicator, IndicatorLink::kCaptionReceive);
        SerialTransport &port = indicator == 2 ? link.transport2() : link.transport1();
        QVERIFY(port.isOpen());
        // A marker after the opening shows where the bytes of the opening end.
        const QByteArray marker("\x55\xAA", 2);
        QVERIFY(port.sendBytes(marker));
        QByteArray received;
        QVERIFY(QTest::qWaitFor(
            [&] {
                received += peer.readAll();
                return received.endsWith(marker);
            },
            5000));
        received.chop(marker.size());
        QCOMPARE(received, sent ? PortParameters::wakeUpCommand() : QByteArray());
    }

    // Frames written to the peer arrive as readings; losing the peer and opening again on a new one.
    void framesArriveThroughPeerLossAndReopen()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        PtyPair pair(folder.path());
        QVERIFY(pair.start());
        useFrames(indicatorSettingsModule().ScalePort1, pair.programEnd());
        IndicatorLink link;
        QStringList readings;
        connect(&link, &IndicatorLink::readingChanged, this, [&](int i, const QString &r) {
            QCOMPARE(i, 1);
            readings << r;
        });
        int problems = 0;
        connect(&link, &IndicatorLink::portProblem, this, [&](int, const QString &) { ++problems; });
        link.togglePort(1, IndicatorLink::kCaptionReceive);
        QVERIFY(link.transport1().isOpen());
        {
            QSerialPort peer;
            QVERIFY(openPeer(peer, pair.peerEnd()));
            writeFrames(peer, 12000, 3);
            QVERIFY(QTest::qWaitFor([&] { return readings.contains(QStringLiteral("12000")); }, 5000));
            writeFrames(peer, 8420, 3);
            QVERIFY(QTest::qWaitFor([&] { return readings.contains(QStringLiteral("8420")); }, 5000));
        }

        pair.kill();
        // The program keeps running: the port notices the loss and closes itself.
        QVERIFY(QTest::qWaitFor([&] { return !link.transport1().isOpen(); }, 5000));
        QCOMPARE(problems, 1);
        link.SendStrCmm(PortParameters::wakeUpCommand());

        QVERIFY(pair.start());
        readings.clear();
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionStop), IndicatorLink::kCaptionReceive);
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
        QVERIFY2(link.transport1().isOpen(), qPrintable(link.transport1().errorText()));
        QSerialPort peer;
        QVERIFY(openPeer(peer, pair.peerEnd()));
        writeFrames(peer, 5600, 2);
        QVERIFY(QTest::qWaitFor([&] { return readings.contains(QStringLiteral("5600")); }, 5000));
    }

    // The simulator in tools/ is a scale the link reads like any other.
    void simulatorIsReadAsAScale()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
        QVERIFY2(QFileInfo::exists(sim), "indicator_sim is not built");
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        QProcess simulator;
        const QString programEnd = folder.filePath(QStringLiteral("com1"));
        simulator.start(sim,
                        {QStringLiteral("--link"), programEnd, QStringLiteral("--format"),
                         QStringLiteral("toledo"), QStringLiteral("--weight"), QStringLiteral("12000"),
                         QStringLiteral("--rate"), QStringLiteral("50"), QStringLiteral("--show-received")});
        QVERIFY(simulator.waitForReadyRead(5000));
        QCOMPARE(simulator.readLine().trimmed(), programEnd.toUtf8());

        IndicatorFrames::frameFormat(IndicatorFrames::Format::Toledo)
            .applyTo(indicatorSettingsModule().ScalePort1);
        indicatorSettingsModule().ScalePort1.Port = programEnd;
        indicatorSettingsModule().ScalePort1.Protocl = QStringLiteral("9600,None,8,1");
        indicatorSettingsModule().ScalePort1.TimeOut = QStringLiteral("20");
        indicatorSettingsModule().UserLoginInfo.cmmtype = QStringLiteral("1");
        IndicatorLink link;
        QString lastText;
        connect(&link, &IndicatorLink::stabilityTextChanged, this,
                [&](int, const QString &t) { lastText = t; });
        link.togglePort(1, IndicatorLink::kCaptionReceive);
        QVERIFY(link.transport1().isOpen());
        QVERIFY(QTest::qWaitFor([&] { return lastText == QStringLiteral("稳定..."); }, 10000));
        QCOMPARE(readingState(1).LastReading, QStringLiteral("12000"));
        // The wake-up goes out one byte at a time, so it may arrive in several reads.
        QByteArray wakeUp;
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (simulator.canReadLine())
                    wakeUp +=
                        QByteArray::fromHex(simulator.readLine().trimmed().mid(int(qstrlen("received "))));
                return wakeUp.size() >= 7;
            },
            5000));
        QCOMPARE(wakeUp, PortParameters::wakeUpCommand());
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestSerialTransport)
#include "test_serialtransport.moc"

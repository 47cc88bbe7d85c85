/*
 * Checks the serial transport and the indicator link over real device paths and socat
 * pseudo-terminal pairs, where one end is handed to the program and a QSerialPort plays the scale
 * on the other. The helpers configure the global indicator settings for a port and write encoded
 * frames from the peer side; init resets those settings before every case, since IndicatorLink
 * reads them when a port is toggled. The cases cover how COM names become device paths, the
 * Chinese wording of open, line and stop-bit failures, the wake-up command sent on opening,
 * readings across a lost and restarted peer, and the bundled simulator. Cases that need socat skip
 * when it is absent.
 */
#include "frame/indicatorsettingsmodule.h"
#include "platform/serialtransport.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/portsetup/portparameters.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

// The indicator link over a real serial line: a socat pseudo-terminal pair stands in for the cable.
class TestSerialTransport : public QObject
{
    Q_OBJECT

    static void useFrames(ScalePortSettings &port, const QString &device)
    {
        // The frame layout comes first, then the device, line parameters as "baud,parity,data
        // bits,stop bits", and the timeout.
        IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign).applyTo(port);
        port.Port = device;
        port.Protocl = QStringLiteral("9600,None,8,1");
        port.TimeOut = QStringLiteral("20");
    }

    // The peer end is opened at the same 9600 baud as the program end, so its bytes decode on the
    // other side.
    static bool openPeer(QSerialPort &peer, const QString &path)
    {
        peer.setPortName(path);
        peer.setBaudRate(9600);
        return peer.open(QIODevice::ReadWrite);
    }

    // The same encoded frame is written count times in a row, and the flush pushes it to the line
    // before the caller starts waiting for a reading.
    static void writeFrames(QSerialPort &peer, double weight, int count)
    {
        const QByteArray frame = IndicatorFrames::encode(IndicatorFrames::Format::StxSign, weight, 0);
        for (int i = 0; i < count; ++i)
            peer.write(frame);
        peer.flush();
    }

private slots:
    // Each case starts from fresh settings, so a port or protocol set by an earlier case is not
    // picked up by the next link.
    void init()
    {
        indicatorSettingsModule() = IndicatorSettingsModule();
        // Decimals are set to zero, which matches the whole-number readings the cases wait for,
        // such as 12000.
        indicatorSettingsModule().SysSetDecimal = 0;
    }

    // COM names map to /dev/ttyS with the number lowered by one: COM1 gives ttyS0, com2 gives
    // ttyS1 in any case, and \\.\COM4 gives ttyS3.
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
        // COM3 has no rule of its own here and takes /dev/ttyUSB0 from SerialPorts.ini.
        QTest::newRow("mapped in the program folder") << "COM3"
                                                      << "/dev/ttyUSB0";
        // The file maps COM7 to /dev/ttyS9, yet /dev/ttyACM1 is expected, so the environment
        // variable outranks the file.
        QTest::newRow("mapped by the environment") << "\\\\.\\COM7"
                                                   << "/dev/ttyACM1";
        // A name that is already a path passes through unchanged.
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
        // Only the COM7 row reads this variable; it is removed afterwards so it cannot reach later
        // cases.
        qputenv("PONDERIX_COM7", "/dev/ttyACM1");
        QCOMPARE(SerialTransport::devicePath(name), path);
        qunsetenv("PONDERIX_COM7");
    }

    // What the line says when it fails is Chinese: the device, what failed, and the system's own words
    // for the cause, which are the only other letters in it.
    void failuresAreSaidInChinese_data()
    {
        QTest::addColumn<QString>("device"); // in the program folder unless absolute; "" for none
        QTest::addColumn<bool>("oneAndAHalf");
        QTest::addColumn<QString>("expected"); // %1 the device
        QTest::addColumn<int>("cause");        // errno of the system's words; 0 for none
        QTest::newRow("no port") << QString() << false << QStringLiteral("没有设置串口。") << 0;
        QTest::newRow("absent") << QStringLiteral("no-such-tty") << false
                                << QStringLiteral("%1 无法打开：设备不存在（") << ENOENT;
        QTest::newRow("not a terminal")
            << QStringLiteral("/dev/null") << false << QStringLiteral("%1 无法打开：") << ENOTTY;
        QTest::newRow("1.5 stop bits")
            << QStringLiteral("no-such-tty") << true
            << QStringLiteral("%1：本系统不能设置1.5位停止位（Linux只有1位或2位停止位）。") << 0;
    }
    void failuresAreSaidInChinese()
    {
        QFETCH(QString, device);
        QFETCH(bool, oneAndAHalf);
        QFETCH(QString, expected);
        QFETCH(int, cause);
        ProgramFolderFixture folder;
        // Relative names are placed in the fixture's program folder, while an empty name and
        // absolute paths such as /dev/null stay as given.
        const QString path =
            device.isEmpty() || device.startsWith(QLatin1Char('/')) ? device : folder.filePath(device);
        SerialTransport port;
        port.setPortName(path);
        SerialLineSettings line;
        line.baudRate = 9600;
        if (oneAndAHalf)
            line.stopBits = SerialLineSettings::StopBits::OneAndHalf;
        port.setLineSettings(line);
        QVERIFY(!port.open());
        const QString text = port.errorText();
        // Only expectations holding %1 get the device path, so the "no port" row compares its text
        // literally.
        const QString start = expected.contains(QLatin1String("%1")) ? expected.arg(path) : expected;
        QVERIFY2(text.startsWith(start), qPrintable(text));
        // The leading path is dropped before the letter check, so Latin letters in a path such as
        // /dev/null are not counted.
        QString rest = text.mid(path.size());
        if (cause) {
            // strerror gives the system's wording for the errno, which may be in Latin letters; it
            // must appear and is then removed.
            const QString words = QString::fromLocal8Bit(std::strerror(cause));
            QVERIFY2(rest.contains(words), qPrintable(text));
            rest.remove(words);
        }
        // The stop-bit message names Linux, so that word is removed as well.
        rest.remove(QStringLiteral("Linux"));
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        // Any Latin letter still left means some part of the message is not in Chinese.
        QVERIFY2(!rest.contains(latin), qPrintable(text));
    }

    // A line that goes away says so in Chinese, naming the port.
    void aLostLineIsSaidInChinese()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        ProgramFolderFixture folder;
        PtyPair pair(folder.path());
        QVERIFY(pair.start());
        SerialTransport port;
        port.setPortName(pair.programEnd());
        QVERIFY2(port.open(), qPrintable(port.errorText()));
        QString lost;
        connect(&port, &SerialTransport::dropped, this, [&](const QString &t) { lost = t; });
        // Killing socat takes both pseudo-terminal ends away while the port is still open.
        pair.kill();
        // A write finds the line gone where the driver has not said so yet.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // A failed write while the port still reports open counts as the loss; its error
                // text is what gets checked.
                if (lost.isEmpty() && port.isOpen() && !port.sendBytes("x") && port.isOpen())
                    lost = port.errorText();
                return !lost.isEmpty() || !port.isOpen();
            },
            10000));
        // The wait can end with the port closed and no dropped signal, in which case the port's
        // last error text is used.
        if (lost.isEmpty())
            lost = port.errorText();
        // The full-width colon separates the port name from the Chinese cause.
        QVERIFY2(lost.contains(QStringLiteral("：")), qPrintable(lost));
        static const QRegularExpression chinese(
            QStringLiteral("(设备已断开或不可用|读取出错|写入失败|写入出错|系统错误)"));
        QVERIFY2(lost.contains(chinese), qPrintable(lost));
    }

    void missingDeviceFailsWithoutBlocking()
    {
        ProgramFolderFixture folder;
        SerialTransport port;
        // The device lies inside the fixture folder and does not exist, so open fails at once
        // instead of waiting on a line.
        port.setPortName(folder.filePath(QStringLiteral("no-such-tty")));
        QVERIFY(!port.open());
        QVERIFY(!port.isOpen());
        QVERIFY(port.errorText().contains(QStringLiteral("no-such-tty")));
        // Sending on a port that never opened returns false.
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
        // This overrides the protocol that useFrames set, asking for 1.5 stop bits.
        indicatorSettingsModule().ScalePort1.Protocl = QStringLiteral("9600,None,8,1.5");
        IndicatorLink link;
        QStringList problems;
        connect(&link, &IndicatorLink::portProblem, this, [&](int, const QString &t) { problems << t; });
        // togglePort returns the Stop caption even though the port stays closed, and exactly one
        // problem is reported.
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
        QVERIFY(!link.transport1().isOpen());
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().contains(QStringLiteral("1.5位停止位")));
    }

    void wakeUpCommand_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("cmmtype");
        QTest::addColumn<bool>("sent");
        // Only indicator 1 with cmmtype "1" sends the wake-up; cmmtype "0" sends nothing, and
        // indicator 2 sends nothing even with "1".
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
        // With the marker removed, only the opening's bytes remain: the wake-up command or
        // nothing.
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
        // Every reading must come from indicator 1, the only port opened here.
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
        // The loss is reported once, not for every failed read.
        QCOMPARE(problems, 1);
        // The wake-up command is sent while the line is closed; this case only needs the call to
        // return.
        link.SendStrCmm(PortParameters::wakeUpCommand());

        // A fresh socat pair replaces the killed one.
        QVERIFY(pair.start());
        readings.clear();
        // Toggling with the Stop caption closes the port and gives back Receive; toggling again
        // with Receive reopens it on the new pair.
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
        // PONDERIX_BINARY_DIR is a build-time macro, so the path points to the simulator built
        // alongside the tests.
        const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
        QVERIFY2(QFileInfo::exists(sim), "indicator_sim is not built");
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        QProcess simulator;
        // The simulator creates the link at this path inside the fixture folder, and the program
        // opens it as its port.
        const QString programEnd = folder.filePath(QStringLiteral("com1"));
        simulator.start(sim,
                        {QStringLiteral("--link"), programEnd, QStringLiteral("--format"),
                         QStringLiteral("toledo"), QStringLiteral("--weight"), QStringLiteral("12000"),
                         QStringLiteral("--rate"), QStringLiteral("50"), QStringLiteral("--show-received")});
        // The simulator's first line echoes the link path once the link exists, so nothing is
        // opened before that.
        QVERIFY(simulator.waitForReadyRead(30000));
        QCOMPARE(simulator.readLine().trimmed(), programEnd.toUtf8());

        // The Toledo layout matches the simulator's --format toledo, and the remaining fields
        // mirror useFrames for this path.
        IndicatorFrames::frameFormat(IndicatorFrames::Format::Toledo)
            .applyTo(indicatorSettingsModule().ScalePort1);
        indicatorSettingsModule().ScalePort1.Port = programEnd;
        indicatorSettingsModule().ScalePort1.Protocl = QStringLiteral("9600,None,8,1");
        indicatorSettingsModule().ScalePort1.TimeOut = QStringLiteral("20");
        // cmmtype "1" on indicator 1 makes the opening send the wake-up command, which the
        // simulator echoes back.
        indicatorSettingsModule().UserLoginInfo.cmmtype = QStringLiteral("1");
        IndicatorLink link;
        QString lastText;
        connect(&link, &IndicatorLink::stabilityTextChanged, this,
                [&](int, const QString &t) { lastText = t; });
        link.togglePort(1, IndicatorLink::kCaptionReceive);
        QVERIFY(link.transport1().isOpen());
        // The stable text appears only after repeated equal readings, and by then the last reading
        // must be 12000.
        QVERIFY(QTest::qWaitFor([&] { return lastText == QStringLiteral("稳定..."); }, 10000));
        QCOMPARE(link.readingState(1).LastReading, QStringLiteral("12000"));
        // The wake-up goes out one byte at a time, so it may arrive in several reads.
        QByteArray wakeUp;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Each echoed line reads "received " followed by hex bytes; the hex is decoded and
                // appended in the order it arrived.
                while (simulator.canReadLine())
                    wakeUp +=
                        QByteArray::fromHex(simulator.readLine().trimmed().mid(int(qstrlen("received "))));
                return wakeUp.size() >= 7;
            },
            5000));
        QCOMPARE(wakeUp, PortParameters::wakeUpCommand());
        // The simulator is stopped and awaited so it does not outlive the case.
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));
    }
};

// A GUI-less QCoreApplication supplies the event loop for the serial ports, the process and the
// qWaitFor polling.
QTEST_GUILESS_MAIN(TestSerialTransport)
#include "test_serialtransport.moc"

/*
 * Drives the analyser form through its buttons and public step methods, mostly against a fake
 * port, and checks the settings its save writes to the program folder's configuration file. Those
 * settings are then read back through the settings module, the frame parser, the frame stream and
 * the indicator link the weighing screen uses, so a layout the analyser finds is one the screen
 * can decode. Each test runs in a fresh program folder made by init and removed by cleanup, with
 * one indicator and an empty message log. The analyse helper runs the port, parameter and format
 * steps in order, because each needs the one before. Two tests run the simulator on a socat line
 * named as COM3 through environment variables and wait on real timers; they are skipped when socat
 * is absent.
 */
#include "controls.h"
#include "fakeanalyserport.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "typing.h"
#include "weighing/indicator/frameparser.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/portsetup/protocolanalyserform.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

using IndicatorFrames::Format;

// Lets IndicatorFrames::Format serve as a QTest data column type.
Q_DECLARE_METATYPE(IndicatorFrames::Format)

// The analyser form: its steps as an operator goes through them, 保存设置, the settings it saves read
// back by the weighing screen's frame parser, and a real search over a socat line with the simulator.
class TestProtocolAnalyserForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Indicator 1 settings in CRLF lines, written before a save so the test can check that they
    // survive unchanged, byte for byte where a save is refused.
    static QByteArray indicator1Config()
    {
        return "[SysPort]\r\ngybbh1=\r\ngybbh2=\r\nPort=\\\\.\\COM5\r\nProtocl=4800,Even,7,1\r\nTimeOut="
               "50\r\n"
               "ReadNum=3\r\n[DataFormat]\r\nReceiveNumber=12\r\nStartTag=2\r\nSpaceNumber=0\r\nValidNumber="
               "7\r\n"
               "StoreFormat=0\r\nSerial=1\r\n";
    }

    template <typename T> static T *control(QWidget &form, const char *name)
    {
        // Looks up the child widget by its object name.
        return requireControl<T>(form, name);
    }
    static void click(QWidget &form, const char *name)
    {
        QTest::mouseClick(control<QPushButton>(form, name), Qt::LeftButton);
    }
    static void setText(QWidget &form, const char *name, const QString &text)
    {
        control<QLineEdit>(form, name)->setText(text);
    }

    // Port test, parameter search and format analysis with every chunk a copy of `chunk`.
    static void analyse(ProtocolAnalyserForm &form, const QByteArray &chunk, const QString &weight)
    {
        // The weight is set first because the parameter and format steps read it from this field.
        setText(form, "edtWeightInput", weight);
        form.testPorts();
        form.receiveData(chunk);
        // tryNextPort does what the listen timer's tick would: it sees the data and ends the port
        // test.
        form.tryNextPort();
        QVERIFY(form.analyser().portFound());
        form.analyseParameters();
        // Up to four reads for the search, stopping at success; the fake port returns `chunk`
        // whatever the combination, so the first combination tried matches.
        for (int i = 0; i < 4 && !form.analyser().paramsFound(); ++i)
            form.receiveData(chunk);
        // On failure the analyser's hint is printed to show how far the step got.
        QVERIFY2(form.analyser().paramsFound(), qPrintable(form.analyser().hint()));
        form.analyseFormat();
        for (int i = 0; i < 4 && form.analyser().analysing(); ++i)
            form.receiveData(chunk);
        QVERIFY2(form.analyser().formatFound(), qPrintable(form.analyser().hint()));
    }

    // The simulator on COM3 (70.15 in the STX format, two decimals); COM1 and COM2 name absent devices.
    void startOnCom3(QProcess &simulator, const QStringList &pace)
    {
        // The simulator binary is looked for in the build folder; the test fails early when it has
        // not been built.
        const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
        QVERIFY2(QFileInfo::exists(sim), "indicator_sim is not built");
        const QString programEnd = m_folder->filePath(QStringLiteral("com3"));
        simulator.start(sim, QStringList{QStringLiteral("--link"), programEnd, QStringLiteral("--format"),
                                         QStringLiteral("stx"), QStringLiteral("--weight"),
                                         QStringLiteral("70.15"), QStringLiteral("--decimals"),
                                         QStringLiteral("2")} +
                                 pace);
        // The simulator's first output line must be its end of the link; up to 30 seconds are
        // allowed for it.
        QVERIFY(simulator.waitForReadyRead(30000));
        QCOMPARE(simulator.readLine().trimmed(), programEnd.toUtf8());
        // The form opens each COM port at the path in the matching variable, as the hints in
        // portThatCannotBeOpenedShowsTheReason show; COM1 and COM2 name files that do not exist.
        qputenv("PONDERIX_COM1", m_folder->filePath(QStringLiteral("absent1")).toUtf8());
        qputenv("PONDERIX_COM2", m_folder->filePath(QStringLiteral("absent2")).toUtf8());
        qputenv("PONDERIX_COM3", programEnd.toUtf8());
    }

private slots:
    void init()
    {
        ProgramFolderFixture::Options options;
        // These tests need the configuration files only, not a database.
        options.createDatabase = false;
        m_folder = std::make_unique<ProgramFolderFixture>(options);
        // The second data module is destroyed both before and after each test, so none starts with
        // one left from another.
        destroySecondDataModule();
        Shared().Weighing.scaleCount = IndicatorCount::One;
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        destroySecondDataModule();
        m_folder.reset();
    }

    void openingState()
    {
        FakeAnalyserPort port;
        ProtocolAnalyserForm form(nullptr, &port);
        QCOMPARE(form.windowTitle(), QStringLiteral("1."));
        // Thirty-two ports are listed with the first selected, and the parameter boxes start at
        // combination 0.
        QCOMPARE(control<QComboBox>(form, "cbPort")->count(), 32);
        QCOMPARE(control<QComboBox>(form, "cbPort")->currentText(), QStringLiteral("\\\\.\\COM1"));
        QCOMPARE(control<QComboBox>(form, "cbBaudRate")->currentText(), QStringLiteral("19200"));
        QCOMPARE(control<QComboBox>(form, "cbParitys")->currentText(), QStringLiteral("None"));
        QCOMPARE(control<QComboBox>(form, "cbDataBits")->currentText(), QStringLiteral("8"));
        QCOMPARE(control<QComboBox>(form, "cbStopBits")->currentText(), QStringLiteral("1"));
        QCOMPARE(control<QComboBox>(form, "cbInsNo")->currentText(), QStringLiteral("仪表1"));
        QCOMPARE(control<QLineEdit>(form, "edtWeightInput")->text(), QStringLiteral("70.15"));
        QCOMPARE(control<QLineEdit>(form, "edtFrameLength")->text(), QString());
        QVERIFY(port.openings.isEmpty()); // the port stays closed until a step opens it
    }

    // An operator types the weight and goes through the steps; 仪表2 gets only its own keys.
    void analyseAndSaveForIndicator2()
    {
        // Indicator 1 has settings on disk, so the save for indicator 2 can be seen to leave them
        // alone.
        m_folder->writeFile(QStringLiteral("ConfigFile.ini"), indicator1Config());
        FakeAnalyserPort port;
        ProtocolAnalyserForm form(nullptr, &port);
        form.show();
        // The window must be active for the typed keys to reach the focused field.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *weight = control<QLineEdit>(form, "edtWeightInput");
        weight->setFocus();
        weight->selectAll();
        typeIntoFocus(QStringLiteral("70.15"));
        const QByteArray chunk = QByteArray::fromHex("022D00701503");

        // A save before any step succeeds is refused with a message.
        click(form, "BitBtn2"); // nothing found yet
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("请测试分析成功后再点击保存参数按钮!")});
        click(form, "BitBtn6"); // 数据格式分析 before the parameters
        QCOMPARE(MessageLayer::shownTexts().last(),
                 QStringLiteral("请先点击[通讯参数分析]按钮,通讯参数检测成功后再检测数据格式"));
        QVERIFY(!form.analyser().analysing());

        // The port test runs on the listen timer; tryNextPort with data pending stops it.
        click(form, "BitBtn5");
        QVERIFY(form.listenTimer().isActive());
        form.receiveData(chunk);
        form.tryNextPort();
        QVERIFY(!form.listenTimer().isActive());
        click(form, "BitBtn1");
        // Three reads settle the parameter search at the first combination.
        for (int i = 0; i < 3; ++i)
            form.receiveData(chunk);
        QCOMPARE(control<QLabel>(form, "Label_Hint")->text(),
                 QStringLiteral("串口参数分析成功，BCD 码. 顺序"));
        QVERIFY(form.flashOn());
        click(form, "BitBtn6");
        for (int i = 0; i < 3; ++i)
            form.receiveData(chunk);
        // The analysed layout: frame 6, valid 4, skipped 0, start byte 2.
        QCOMPARE(control<QLineEdit>(form, "edtFrameLength")->text(), QStringLiteral("6"));
        QCOMPARE(control<QLineEdit>(form, "edtValidLength")->text(), QStringLiteral("4"));
        QCOMPARE(control<QLineEdit>(form, "edtInvalidLength")->text(), QStringLiteral("0"));
        QCOMPARE(control<QLineEdit>(form, "edtStartChar")->text(), QStringLiteral("2"));
        click(form, "BitBtn8");
        form.receiveData(chunk);
        QCOMPARE(control<QLabel>(form, "lblWeight")->text(), QStringLiteral("+70.15"));
        // The hex label shows each byte followed by a space, trailing one included.
        QCOMPARE(control<QLabel>(form, "Label_ReceivedDataHEX")->text(),
                 QStringLiteral("02 2D 00 70 15 03 "));
        QCOMPARE(control<QLabel>(form, "Label_Length")->text(), QStringLiteral(" 接受长度: 6"));

        // Index 1 selects the second indicator, so the save writes the keys with the 2 suffix.
        control<QComboBox>(form, "cbInsNo")->setCurrentIndex(1);
        MessageLayer::clearShown();
        click(form, "BitBtn2");
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("参数保存成功!")});
        QCOMPARE(MessageLayer::shown().last().caption, QStringLiteral("提示"));

        const IniFile ini(IndicatorSettingsModule::configFilePath());
        const QString sp = QStringLiteral("SysPort"), df = QStringLiteral("DataFormat");
        QCOMPARE(ini.readString(sp, QStringLiteral("gybbh1")), QStringLiteral("#00"));
        QCOMPARE(ini.readString(sp, QStringLiteral("gybbh2")), QStringLiteral("#01"));
        QCOMPARE(ini.readString(sp, QStringLiteral("Port2")), QStringLiteral("\\\\.\\COM1"));
        QCOMPARE(ini.readString(sp, QStringLiteral("Protocl2")), QStringLiteral("19200,None,8,1"));
        // Read interval and read count are 30 and 5, not copied from indicator 1's 50 and 3.
        QCOMPARE(ini.readString(sp, QStringLiteral("TimeOut2")), QStringLiteral("30"));
        QCOMPARE(ini.readString(sp, QStringLiteral("ReadNum2")), QStringLiteral("5"));
        // The analysed valid 4 and skipped 0 are stored as skipped 1 and valid 3 with store format
        // 1: the sign byte is saved as a skipped byte before three value bytes.
        QCOMPARE(ini.readString(df, QStringLiteral("ReceiveNumber2")), QStringLiteral("6"));
        QCOMPARE(ini.readString(df, QStringLiteral("StartTag2")), QStringLiteral("2"));
        QCOMPARE(ini.readString(df, QStringLiteral("SpaceNumber2")), QStringLiteral("1"));
        QCOMPARE(ini.readString(df, QStringLiteral("ValidNumber2")), QStringLiteral("3"));
        QCOMPARE(ini.readString(df, QStringLiteral("StoreFormat2")), QStringLiteral("1"));
        QCOMPARE(ini.readString(df, QStringLiteral("Serial2")), QStringLiteral("1"));
        // Indicator 1 keeps what it had.
        QCOMPARE(ini.readString(sp, QStringLiteral("Port")), QStringLiteral("\\\\.\\COM5"));
        QCOMPARE(ini.readString(sp, QStringLiteral("Protocl")), QStringLiteral("4800,Even,7,1"));
        QCOMPARE(ini.readString(df, QStringLiteral("ReceiveNumber")), QStringLiteral("12"));
        QCOMPARE(ini.readString(df, QStringLiteral("ValidNumber")), QStringLiteral("7"));
        // The station keeps its one indicator, and the form says so.
        QCOMPARE(Shared().Weighing.scaleCount, IndicatorCount::One);
        // LocPara.ini, if present, has no type section, so nothing on disk changes the indicator
        // count.
        QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("LocPara.ini"))) ||
                !IniFile(m_folder->filePath(QStringLiteral("LocPara.ini")))
                     .sectionExists(QStringLiteral("type")));
        QVERIFY(control<QLabel>(form, "Label_Hint")->text().contains(QStringLiteral("单仪表")));
    }

    void indicator1WritesOnlyItsKeys()
    {
        FakeAnalyserPort port;
        ProtocolAnalyserForm form(nullptr, &port);
        // The +0070.15 frame gives eight valid bytes, the ValidNumber checked below.
        analyse(form, QByteArray("\x02+0070.15\x03"), QStringLiteral("70.15"));
        QVERIFY(form.saveSettings());
        const IniFile ini(IndicatorSettingsModule::configFilePath());
        QCOMPARE(ini.readString(QStringLiteral("SysPort"), QStringLiteral("gybbh1")), QStringLiteral("#00"));
        // Read with a default of none, gybbh2 comes back empty: the key exists with an empty
        // value.
        QCOMPARE(ini.readString(QStringLiteral("SysPort"), QStringLiteral("gybbh2"), QStringLiteral("none")),
                 QString());
        QCOMPARE(ini.readString(QStringLiteral("SysPort"), QStringLiteral("Port")),
                 QStringLiteral("\\\\.\\COM1"));
        QCOMPARE(ini.readString(QStringLiteral("DataFormat"), QStringLiteral("ValidNumber")),
                 QStringLiteral("8"));
        // Saving indicator 1 writes none of indicator 2's keys.
        QVERIFY(!ini.valueExists(QStringLiteral("SysPort"), QStringLiteral("Port2")));
        QVERIFY(!ini.valueExists(QStringLiteral("DataFormat"), QStringLiteral("ValidNumber2")));
    }

    void aFieldThatCannotBeStoredWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        // The start byte and the stable count must fit in 0 to 255; the other fields must be plain
        // non-negative numbers.
        QTest::newRow("start byte above 255") << QByteArray("edtStartChar") << "300";
        QTest::newRow("negative frame length") << QByteArray("edtFrameLength") << "-1";
        QTest::newRow("skipped count no number") << QByteArray("edtInvalidLength") << "x";
        QTest::newRow("valid length empty") << QByteArray("edtValidLength") << "";
        QTest::newRow("stable count above 255") << QByteArray("edtStableTimes") << "256";
        QTest::newRow("read interval no number") << QByteArray("edtReadInterval") << "30ms";
    }
    void aFieldThatCannotBeStoredWritesNothing()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        m_folder->writeFile(QStringLiteral("ConfigFile.ini"), indicator1Config());
        FakeAnalyserPort port;
        ProtocolAnalyserForm form(nullptr, &port);
        // A full analysis first, so the save would succeed but for the one bad field.
        analyse(form, QByteArray("\x02+0070.15\x03"), QStringLiteral("70.15"));
        setText(form, field.constData(), text);
        MessageLayer::clearShown();
        QVERIFY(!form.saveSettings());
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("设置没有保存")));
        // The file is unchanged byte for byte: a refused save writes not even part of the keys.
        QCOMPARE(m_folder->readFile(QStringLiteral("ConfigFile.ini")), indicator1Config());
    }

    void weightThatIsNoNumberIsRefusedOnTheForm()
    {
        FakeAnalyserPort port;
        ProtocolAnalyserForm form(nullptr, &port);
        form.testPorts();
        // A single byte is enough to find the port.
        form.receiveData("x");
        form.tryNextPort();
        setText(form, "edtWeightInput", QStringLiteral("-70.15"));
        const int opened = port.openings.size();
        form.analyseParameters();
        // The refusal quotes the typed text.
        QVERIFY(MessageLayer::shownTexts().last().contains(QStringLiteral("“-70.15”不是一个数")));
        QCOMPARE(port.openings.size(), opened);
    }

    // What the analyser saves, the weighing screen reads: each simulator format through the frame parser.
    void savedSettingsReadByTheFrameParser_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<double>("weight");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("framesPerChunk");
        QTest::addColumn<QString>("indicator");
        // framesPerChunk sets how many frames each read carries; indicator chooses which key set
        // the save writes.
        QTest::newRow("stx") << Format::StxSign << 12000.0 << 0 << "12000" << 1 << "仪表1";
        QTest::newRow("stx, decimals") << Format::StxSign << 70.15 << 2 << "70.15" << 2 << "仪表1";
        QTest::newRow("equals") << Format::EqualsReversed << 70.15 << 2 << "70.15" << 1 << "仪表2";
        QTest::newRow("equals, whole") << Format::EqualsReversed << 12000.0 << 0 << "12000" << 3 << "仪表1";
        QTest::newRow("packed") << Format::Packed << 70.15 << 2 << "70.15" << 1 << "仪表1";
        QTest::newRow("packed, whole") << Format::Packed << 12340.0 << 0 << "12340" << 2 << "仪表2";
        QTest::newRow("wg") << Format::WeighGross << 12000.0 << 0 << "12000" << 1 << "仪表1";
        QTest::newRow("wg, decimals") << Format::WeighGross << 70.15 << 2 << "70.15" << 1 << "仪表2";
        QTest::newRow("toledo") << Format::Toledo << 12000.0 << 0 << "12000" << 1 << "仪表1";
        QTest::newRow("toledo, decimals") << Format::Toledo << 70.15 << 2 << "70.15" << 2 << "仪表1";
    }
    void savedSettingsReadByTheFrameParser()
    {
        QFETCH(Format, format);
        QFETCH(double, weight);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(int, framesPerChunk);
        QFETCH(QString, indicator);
        const QByteArray chunk = IndicatorFrames::encode(format, weight, decimals).repeated(framesPerChunk);
        FakeAnalyserPort port;
        ProtocolAnalyserForm form(nullptr, &port);
        analyse(form, chunk, typed);
        // The indicator is chosen after the analysis and before the save, which is when the form
        // reads it.
        control<QComboBox>(form, "cbInsNo")->setCurrentText(indicator);
        QVERIFY(form.saveSettings());

        // Re-reads the configuration file so ScalePort1 and ScalePort2 hold what the save wrote.
        indicatorSettingsModule().ReadPortSettings();
        const ScalePortSettings &saved = indicator == QStringLiteral("仪表1")
                                             ? indicatorSettingsModule().ScalePort1
                                             : indicatorSettingsModule().ScalePort2;
        // The layout rebuilt from the saved settings must equal the simulator's own layout for
        // this format.
        const FrameFormat found = FrameFormat::fromSettings(saved);
        QVERIFY(found == IndicatorFrames::frameFormat(format));
        // The reading the parser should produce: 12000 with 0 decimals gives 12000, 70.15 with 2
        // gives 70.15.
        const QString expected = QString::asprintf("%.*f", decimals, weight);
        // Two chunks hold 2 * framesPerChunk frames, and each must give one reading.
        const QStringList readings = FrameParser::parseChunk(chunk.repeated(2), found, decimals);
        QCOMPARE(readings.size(), 2 * framesPerChunk);
        for (const QString &r : readings)
            QCOMPARE(r, expected);

        // As the screen reads a line: a stream taken up in the middle of a frame, in reads of 4 bytes.
        const QByteArray line = IndicatorFrames::encode(format, weight, decimals).repeated(6).mid(3);
        FrameStream stream(found);
        QStringList streamed;
        for (int at = 0; at < line.size(); at += 4) {
            // feed hands back each complete frame it has gathered; decodeFrame reports whether the
            // frame decoded.
            for (const uchar *frame : stream.feed(line.mid(at, 4))) {
                Reading r;
                if (FrameParser::decodeFrame(frame, found, decimals, r))
                    streamed << r.toString();
            }
        }
        QVERIFY(streamed.size() >= 4);
        for (const QString &r : streamed)
            QCOMPARE(r, expected);
    }

    // Frames that follow each other closely leave the line silent for less than the read interval:
    // every read still reaches the steps, so the port and the format are found.
    void closeFramesFoundOnALiveLine_data()
    {
        QTest::addColumn<QStringList>("pace");
        QTest::newRow("40 frames a second") << QStringList{QStringLiteral("--rate"), QStringLiteral("40")};
        QTest::newRow("back to back at 9600 baud")
            << QStringList{QStringLiteral("--rate"), QStringLiteral("200"), QStringLiteral("--paced"),
                           QStringLiteral("--baud"), QStringLiteral("9600")};
    }
    void closeFramesFoundOnALiveLine()
    {
        QFETCH(QStringList, pace);
        // Needs socat at that path to make the line; the test is skipped without it.
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/socat")))
            QSKIP("socat is not installed");
        QProcess simulator;
        startOnCom3(simulator, pace);
        // QVERIFY inside startOnCom3 returns only from that helper, so its failure is checked here
        // before going on.
        if (QTest::currentTestFailed())
            return;
        {
            // Without a fake port the form opens the real devices named by the variables.
            ProtocolAnalyserForm form;
            form.show();
            setText(form, "edtWeightInput", QStringLiteral("70.15"));
            click(form, "BitBtn5");
            // Each step waits up to 8 seconds on the form's own timers.
            QVERIFY2(QTest::qWaitFor([&] { return form.analyser().portFound(); }, 8000),
                     qPrintable(form.analyser().hint()));
            QCOMPARE(form.analyser().foundPort(), 3);
            click(form, "BitBtn1");
            QVERIFY2(QTest::qWaitFor([&] { return form.analyser().paramsFound(); }, 8000),
                     qPrintable(form.analyser().hint()));
            click(form, "BitBtn6");
            QVERIFY2(QTest::qWaitFor([&] { return form.analyser().formatFound(); }, 8000),
                     qPrintable(form.analyser().hint()));
            QCOMPARE(control<QLineEdit>(form, "edtStartChar")->text(), QStringLiteral("2"));
        }
        // The variables are cleared so later tests do not open the simulator's line.
        qunsetenv("PONDERIX_COM1");
        qunsetenv("PONDERIX_COM2");
        qunsetenv("PONDERIX_COM3");
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));
    }

    // A port that cannot be opened is shown with the system's own reason, never "No error".
    void portThatCannotBeOpenedShowsTheReason_data()
    {
        QTest::addColumn<QString>("device"); // in the program folder unless absolute
        QTest::addColumn<int>("reason");
        QTest::newRow("absent") << QStringLiteral("absent") << ENOENT;
        QTest::newRow("not a terminal") << QStringLiteral("/dev/null") << ENOTTY;
        QTest::newRow("a folder") << QString() << EISDIR;
    }
    void portThatCannotBeOpenedShowsTheReason()
    {
        QFETCH(QString, device);
        QFETCH(int, reason);
        // An empty device name gives the program folder itself, a directory, hence EISDIR.
        const QString path = device.startsWith(QLatin1Char('/')) ? device : m_folder->filePath(device);
        qputenv("PONDERIX_COM1", path.toUtf8());
        {
            ProtocolAnalyserForm form;
            form.show();
            click(form, "BitBtn5");
            const QString hint = control<QLabel>(form, "Label_Hint")->text();
            // The hint begins with the port and the quoted path that failed.
            QVERIFY2(hint.startsWith(QStringLiteral("Com1 Exception: \"%1").arg(path)), qPrintable(hint));
            // The expected reason is the system's text for that error number, in local encoding.
            QVERIFY2(hint.contains(QString::fromLocal8Bit(std::strerror(reason))), qPrintable(hint));
            QVERIFY2(!hint.contains(QStringLiteral("No error")), qPrintable(hint));
        }
        qunsetenv("PONDERIX_COM1");
    }

    // A packed value after a sign byte (2D plus, 2E minus): saved as a skipped byte and three value bytes,
    // which the weighing screen reads with the sign the live test shows.
    void signedPackedFrameReadOnTheScreen_data()
    {
        QTest::addColumn<QByteArray>("analysed");
        QTest::addColumn<QString>("live");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("reading");
        const QByteArray plus = QByteArray::fromHex("022D00701503");
        QTest::newRow("2D plus") << plus << "+70.15" << plus << "70.15";
        // The analysis sees the plus frame, while the screen later reads a minus frame with the
        // same layout.
        QTest::newRow("then 2E minus") << plus << "+70.15" << QByteArray::fromHex("022E00701503") << "-70.15";
        QTest::newRow("2B no sign") << QByteArray::fromHex("022B00701503") << "70.15"
                                    << QByteArray::fromHex("022B00701503") << "70.15";
    }
    void signedPackedFrameReadOnTheScreen()
    {
        QFETCH(QByteArray, analysed);
        QFETCH(QString, live);
        QFETCH(QByteArray, frame);
        QFETCH(QString, reading);
        FakeAnalyserPort port;
        ProtocolAnalyserForm form(nullptr, &port);
        // Three frames per read during the analysis.
        analyse(form, analysed.repeated(3), QStringLiteral("70.15"));
        click(form, "BitBtn8");
        form.receiveData(analysed.repeated(2));
        QCOMPARE(control<QLabel>(form, "lblWeight")->text(), live);
        QVERIFY(form.saveSettings());
        // The decimals are set after reading the settings, so the link places the point before the
        // last two digits.
        indicatorSettingsModule().ReadPortSettings();
        indicatorSettingsModule().SysSetDecimal = 2;
        const ScalePortSettings &saved = indicatorSettingsModule().ScalePort1;
        // The saved layout: one skipped sign byte before three value bytes, store format 1.
        QCOMPARE(int(saved.ValidNumber), 3);
        QCOMPARE(int(saved.SpaceNumber), 1);
        QCOMPARE(int(saved.StoreFormat), 1);
        IndicatorLink link;
        QStringList shown;
        // Collects every reading the link emits for either indicator.
        connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) { shown << r; });
        const QByteArray line = frame.repeated(8);
        // Eight frames fed four bytes at a time from byte 3, so the line is taken up mid-frame.
        for (int at = 3; at < line.size(); at += 4)
            link.receivePort1Data(line.mid(at, 4));
        QVERIFY(!shown.isEmpty());
        // Every reading equals the expected one, its sign taken from the frame's sign byte.
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), QSet<QString>{reading});
    }

    // Over a real line: COM1 and COM2 are absent, the simulator is on COM3.
    void simulatorOnCom3IsFoundAnalysedAndSaved()
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/socat")))
            QSKIP("socat is not installed");
        QProcess simulator;
        // The simulator sends 20 frames a second.
        startOnCom3(simulator, {QStringLiteral("--rate"), QStringLiteral("20")});
        if (QTest::currentTestFailed())
            return;

        {
            ProtocolAnalyserForm form;
            form.show();
            click(form, "BitBtn5");
            QVERIFY(QTest::qWaitFor([&] { return form.analyser().portFound(); }, 8000));
            QCOMPARE(form.analyser().foundPort(), 3);
            // Finding the port also selects it in the port box.
            QCOMPARE(control<QComboBox>(form, "cbPort")->currentText(), QStringLiteral("\\\\.\\COM3"));
            click(form, "BitBtn1");
            QVERIFY(QTest::qWaitFor([&] { return form.analyser().paramsFound(); }, 8000));
            // "70.15" is never sent as such: the frame carries +007015.
            QCOMPARE(form.analyser().encodingIndex(), 2);
            click(form, "BitBtn6");
            QVERIFY(QTest::qWaitFor([&] { return form.analyser().formatFound(); }, 8000));
            click(form, "BitBtn8");
            auto *shown = control<QLabel>(form, "lblWeight");
            QVERIFY(QTest::qWaitFor([&] { return shown->text() == QLatin1String("+70.15"); }, 5000));
            QVERIFY(form.saveSettings());
            // Stopping the test ends the live display.
            click(form, "BitBtn9");
            QVERIFY(!form.analyser().testDisplay());
        }
        qunsetenv("PONDERIX_COM1");
        qunsetenv("PONDERIX_COM2");
        qunsetenv("PONDERIX_COM3");
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));

        indicatorSettingsModule().ReadPortSettings();
        const ScalePortSettings &saved = indicatorSettingsModule().ScalePort1;
        QCOMPARE(saved.Port, QStringLiteral("\\\\.\\COM3"));
        // The saved parameters are the first combination, the one the simulator's line uses.
        QCOMPARE(saved.Protocl, QStringLiteral("19200,None,8,1"));
        const FrameFormat stx = IndicatorFrames::frameFormat(Format::StxSign);
        QCOMPARE(saved.StartTag, stx.StartTag);
        QCOMPARE(saved.ValidNumber, stx.ValidNumber);
        QCOMPARE(saved.SpaceNumber, stx.SpaceNumber);
        // The saved layout decodes two simulator frames into two readings of 70.15.
        QCOMPARE(FrameParser::parseChunk(IndicatorFrames::encode(Format::StxSign, 70.15, 2).repeated(2),
                                         FrameFormat::fromSettings(saved), 2),
                 (QStringList{"70.15", "70.15"}));
    }
};

// Runs the tests under a full QApplication, which the widgets need.
QTEST_MAIN(TestProtocolAnalyserForm)
#include "test_protocolanalyserform.moc"

#include "controls.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "weighing/indicator/frameparser.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/portsetup/protocolanalyserform.h"
#include "weighing/portsetup/protocolanalyserport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>
#include <vector>

// The protocol analyser on live lines: every format the station ships a layout for, sent by the
// simulator at 1200, 2400, 4800 and 9600 baud, back to back and at ten frames a second, is found, shown
// by the live test and saved as the layout that reads it.
class TestProtocolAnalyserLine : public QObject
{
    Q_OBJECT

    // The analyser's own port, its "Com1" being the line of one simulator: the device is named the
    // moment a port opens, so that several analysers run side by side.
    class LinePort : public AnalyserPort
    {
    public:
        explicit LinePort(const QString &device) : m_device(device) {}
        bool open(int portNumber, const ProtocolAnalysis::Combination &combination) override
        {
            const QByteArray name = QStringLiteral("PONDERIX_COM%1").arg(portNumber).toLatin1();
            qputenv(name.constData(), portNumber == 1 ? m_device.toUtf8() : QByteArray("/nonexistent"));
            const bool opened = port.open(portNumber, combination);
            qunsetenv(name.constData());
            return opened;
        }
        void close() override { port.close(); }
        bool isOpen() const override { return port.isOpen(); }
        QString errorText() const override { return port.errorText(); }
        void setReadInterval(int ms) override { port.setReadInterval(ms); }

        SerialAnalyserPort port;

    private:
        QString m_device;
    };

    struct Run
    {
        IndicatorFrames::Format format;
        bool backToBack = false;
        QString path;
        std::unique_ptr<QProcess> simulator;
        std::unique_ptr<LinePort> port;
        std::unique_ptr<ProtocolAnalyserForm> form;
        int stage = 0; // 0 port test, 1 parameters, 2 format, 3 live test, 4 done
        int retries = 0;
        // The weight the indicator shows, as the operator types it.
        QString weight = QStringLiteral("70.15");
        QString name() const
        {
            return QStringLiteral("%1 %2").arg(IndicatorFrames::formatName(format),
                                               backToBack ? QStringLiteral("back to back")
                                                          : QStringLiteral("10 frames/s"));
        }
    };

    std::unique_ptr<ProgramFolderFixture> m_folder;
    int m_lines = 0;

    static QPushButton *button(QWidget &form, const char *name)
    {
        return requireControl<QPushButton>(form, name);
    }

    // One step further where the one before has come through. A step that ended without its result
    // (on a busy machine the port test's second on COM1 can pass before the first bytes are read) is
    // clicked again, as the analyser's "…请检查串口连线再试" asks the operator to; a few times at most.
    static void advance(Run &r)
    {
        ProtocolAnalyser &a = r.form->analyser();
        static const char *const stepButtons[] = {"BitBtn5", "BitBtn1", "BitBtn6"};
        const bool stepEnded = !a.listening() && !a.analysing();
        const bool resultIn = (r.stage == 0 && a.portFound()) || (r.stage == 1 && a.paramsFound()) ||
                              (r.stage == 2 && a.formatFound());
        if (r.stage < 3 && stepEnded && !resultIn && r.retries < 3) {
            ++r.retries;
            qInfo("%s: step %d tried again after \"%s\"", qPrintable(r.name()), r.stage,
                  qPrintable(a.hint()));
            QTest::mouseClick(button(*r.form, stepButtons[r.stage]), Qt::LeftButton);
            return;
        }
        switch (r.stage) {
        case 0:
            if (a.portFound()) {
                QTest::mouseClick(button(*r.form, "BitBtn1"), Qt::LeftButton);
                r.stage = 1;
            }
            break;
        case 1:
            if (a.paramsFound()) {
                QTest::mouseClick(button(*r.form, "BitBtn6"), Qt::LeftButton);
                r.stage = 2;
            }
            break;
        case 2:
            if (a.formatFound()) {
                QTest::mouseClick(button(*r.form, "BitBtn8"), Qt::LeftButton);
                r.stage = 3;
            }
            break;
        case 3:
            if (qAbs(requireControl<QLabel>(*r.form, "lblWeight")->text().toDouble() - r.weight.toDouble()) <
                1e-9)
                r.stage = 4;
            break;
        default:
            break;
        }
    }

    // The simulator showing the run's weight with `decimals` places at `baud`, back to back or at ten
    // frames a second, begun inside a frame.
    bool startSimulator(Run &r, int baud, int decimals)
    {
        const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
        if (!QFileInfo::exists(sim))
            return false;
        r.path = m_folder->filePath(QStringLiteral("line%1").arg(m_lines++));
        r.simulator = std::make_unique<QProcess>();
        r.simulator->start(
            sim, QStringList{QStringLiteral("--link"), r.path, QStringLiteral("--format"),
                             IndicatorFrames::formatName(r.format), QStringLiteral("--weight"), r.weight,
                             QStringLiteral("--decimals"), QString::number(decimals),
                             QStringLiteral("--baud"), QString::number(baud), QStringLiteral("--mid-frame")} +
                     (r.backToBack ? QStringList{QStringLiteral("--back-to-back")}
                                   : QStringList{QStringLiteral("--paced"), QStringLiteral("--rate"),
                                                 QStringLiteral("10")}));
        return r.simulator->waitForReadyRead(30000) && r.simulator->readLine().trimmed() == r.path.toUtf8();
    }

    // Every run's analyser opened on its line and taken through its steps, as the operator clicks them,
    // until its live test shows the typed weight; false (and what each run that did not get there says)
    // when one does not within two minutes.
    static bool driveToTheLiveTest(std::vector<Run> &runs)
    {
        for (Run &r : runs) {
            r.port = std::make_unique<LinePort>(r.path);
            r.form = std::make_unique<ProtocolAnalyserForm>(nullptr, r.port.get());
            connect(&r.port->port, &SerialAnalyserPort::chunkReceived, r.form.get(),
                    &ProtocolAnalyserForm::receiveData);
            r.form->show();
            requireControl<QLineEdit>(*r.form, "edtWeightInput")->setText(r.weight);
            QTest::mouseClick(button(*r.form, "BitBtn5"), Qt::LeftButton);
        }
        const bool allDone = QTest::qWaitFor(
            [&] {
                bool all = true;
                for (Run &r : runs) {
                    advance(r);
                    all = all && r.stage == 4;
                }
                return all;
            },
            120000);
        for (Run &r : runs) {
            if (r.stage < 4)
                qWarning("%s: stage %d, %s", qPrintable(r.name()), r.stage,
                         qPrintable(r.form->analyser().hint()));
        }
        return allDone;
    }

    // 保存设置 with the run's results, read back as the weighing screen reads its settings.
    static FrameFormat saveAndReadBack(Run &r)
    {
        r.form->analyser().stopTest();
        if (!r.form->saveSettings())
            return {};
        indicatorSettingsModule().ReadPortSettings();
        return FrameFormat::fromSettings(indicatorSettingsModule().ScalePort1);
    }

private slots:
    void init()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        ProgramFolderFixture::Options options;
        options.createDatabase = false;
        m_folder = std::make_unique<ProgramFolderFixture>(options);
        Shared().Weighing.scaleCount = IndicatorCount::One;
        MessageLayer::clearShown();
    }
    void cleanup() { m_folder.reset(); }

    void everyFormatFoundAndSaved_data()
    {
        QTest::addColumn<int>("baud");
        for (const int baud : {1200, 2400, 4800, 9600})
            QTest::addRow("%d baud", baud) << baud;
    }

    void everyFormatFoundAndSaved()
    {
        QFETCH(int, baud);
        std::vector<Run> runs;
        for (const IndicatorFrames::Format format : IndicatorFrames::allFormats()) {
            for (const bool backToBack : {true, false}) {
                Run r;
                r.format = format;
                r.backToBack = backToBack;
                runs.push_back(std::move(r));
            }
        }
        for (Run &r : runs)
            QVERIFY(startSimulator(r, baud, 2));
        QVERIFY(driveToTheLiveTest(runs));

        // Saved one after the other, each read back as the weighing screen reads its settings.
        for (Run &r : runs) {
            const FrameFormat saved = saveAndReadBack(r);
            QVERIFY2(saved == IndicatorFrames::frameFormat(r.format), qPrintable(r.name()));
            const QByteArray frames = IndicatorFrames::encode(r.format, 70.15, 2).repeated(8);
            QCOMPARE(FrameParser::parseChunk(frames, saved, 2), QStringList(8, QStringLiteral("70.15")));
            r.simulator->kill();
            r.simulator->waitForFinished(5000);
        }
    }

    // The WG frame as indicators send it (57 47 30 30 34 2E 31 33 39 6B 67 33 44 0D 0A: "WG004.139kg",
    // the XOR check "3D", CR LF) found by the analyser, shown by its live test and saved; the weighing
    // screen's link then reads 4.139 from the line with the saved settings.
    void realWeighGrossFrameSetUpAndRead()
    {
        QCOMPARE(IndicatorFrames::encode(IndicatorFrames::Format::WeighGross, 4.139, 3),
                 QByteArray::fromHex("5747303034 2E3133396B67 3344 0D0A"));
        std::vector<Run> runs(1);
        Run &r = runs.front();
        r.format = IndicatorFrames::Format::WeighGross;
        r.weight = QStringLiteral("4.139");
        QVERIFY(startSimulator(r, 9600, 3));
        QVERIFY(driveToTheLiveTest(runs));
        QCOMPARE(saveAndReadBack(r), IndicatorFrames::frameFormat(IndicatorFrames::Format::WeighGross));

        ScalePortSettings &port = indicatorSettingsModule().ScalePort1;
        port.Port = r.path;
        indicatorSettingsModule().SysSetDecimal = 3;
        IndicatorLink link;
        QStringList shown;
        connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &w) {
            if (!w.isEmpty())
                shown << w;
        });
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, 10000);
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), QSet<QString>{QStringLiteral("4.139")});
        link.closePort(1);
        r.simulator->kill();
        r.simulator->waitForFinished(5000);
    }
};

QTEST_MAIN(TestProtocolAnalyserLine)
#include "test_protocolanalyserline.moc"

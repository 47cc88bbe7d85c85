#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "weighing/indicator/frameparser.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/indicator/readingstate.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

// The port of 1# opened again and again on standing weights, as the simulator sends them at the line's
// pace: back to back and with pauses, clean and with noise. Weights whose packed bytes repeat the start
// and end bytes (20350, 10203, 203, 30203 fit a second place too) are among them. An opening reads the
// weight, reads another one (never allowed), or reads nothing; it reads nothing only where the frames
// come back to back and fit two places alike, and then the link says so.
class TestIndicatorReopen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    struct Line
    {
        int weight = 0;
        QString path;
        std::unique_ptr<QProcess> simulator;
        std::unique_ptr<IndicatorLink> link;
        // This opening: readings seen, when it began, and whether it is over.
        QStringList readings;
        QElapsedTimer opened;
        qint64 undecidedSince = -1;
        bool done = false;
        int right = 0;
        int wrong = 0;
        int nothing = 0;
        QStringList wrongReadings;
    };

    // Weights whose frames fit a second place of the start byte in these layouts.
    static bool fitsTwoPlaces(IndicatorFrames::Format format, int weight)
    {
        const FrameFormat f = IndicatorFrames::frameFormat(format);
        const QByteArray frames =
            IndicatorFrames::encode(format, weight, 0).repeated(FrameStream::SyncFrames + 2);
        for (int from = 1; from < f.frameLength(); ++from) {
            FrameStream s(f);
            s.feed(frames.mid(from));
            if (s.undecided())
                return true;
        }
        return false;
    }

    bool startSimulator(Line &line, const QString &format, const QStringList &pace)
    {
        const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
        if (!QFileInfo::exists(sim))
            return false;
        line.simulator = std::make_unique<QProcess>();
        line.simulator->start(sim,
                              QStringList{QStringLiteral("--link"), line.path, QStringLiteral("--format"),
                                          format, QStringLiteral("--weight"), QString::number(line.weight)} +
                                  pace);
        return line.simulator->waitForReadyRead(5000) &&
               line.simulator->readLine().trimmed() == line.path.toUtf8();
    }

    // Every line's port opened `openings` times at once; an opening lasts until the weight is read, or
    // until (back to back) the link has said for a while that it cannot tell where frames begin, or at
    // most `longest`.
    void runTrials(std::vector<Line> &lines, int openings, qint64 longest, bool backToBack)
    {
        for (int round = 0; round < openings; ++round) {
            for (Line &l : lines) {
                l.readings.clear();
                l.undecidedSince = -1;
                l.done = false;
                indicatorSettingsModule().ScalePort1.Port = l.path;
                QCOMPARE(l.link->togglePort(1, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
                l.opened.start();
            }
            [[maybe_unused]] const bool settled = QTest::qWaitFor(
                [&] {
                    bool all = true;
                    for (Line &l : lines) {
                        if (l.link->isUndecided(1) && l.undecidedSince < 0)
                            l.undecidedSince = l.opened.elapsed();
                        // A reading is read several times over, so that a wrong one would show too.
                        l.done = l.readings.size() >= 3 || l.opened.elapsed() >= longest ||
                                 (backToBack && l.undecidedSince >= 0 &&
                                  l.opened.elapsed() - l.undecidedSince >= 400);
                        all = all && l.done;
                    }
                    return all;
                },
                int(longest + 1000));
            for (Line &l : lines) {
                l.link->closePort(1);
                QStringList others;
                for (const QString &r : std::as_const(l.readings)) {
                    if (r != QString::number(l.weight))
                        others << r;
                }
                if (!others.isEmpty()) {
                    ++l.wrong;
                    l.wrongReadings << others;
                } else if (!l.readings.isEmpty()) {
                    ++l.right;
                } else {
                    ++l.nothing;
                }
            }
        }
    }

private slots:
    void init()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        resetSharedState();
        resetReadingStates();
        ProgramFolderFixture::Options options;
        options.createDatabase = false;
        m_folder = std::make_unique<ProgramFolderFixture>(options);
        indicatorSettingsModule() = IndicatorSettingsModule();
        indicatorSettingsModule().SysSetDecimal = 0;
    }

    void cleanup() { m_folder.reset(); }

    void reopenedOnStandingWeights_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<int>>("weights");
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("backToBack");
        QTest::addColumn<QString>("noise");
        QTest::addColumn<QString>("bitFlips");
        QTest::addColumn<int>("openings");
        const QList<int> packed{20350, 10203, 203, 30203, 12000};
        const QList<int> forward{302, 10302, 30203, 12000};
        const QList<int> plain{20350, 10203, 12000};
        // Many openings at a fast line, the shipped layout of 1200 baud at its own pace.
        for (const bool b2b : {true, false}) {
            const char *pace = b2b ? "back to back" : "pauses";
            for (const char *noise : {"0", "0.1"}) {
                QTest::addRow("packed, 38400, %s, noise %s", pace, noise)
                    << "packed" << packed << 38400 << b2b << noise << "0" << 10;
                QTest::addRow("packed-forward, 38400, %s, noise %s", pace, noise)
                    << "packed-forward" << forward << 38400 << b2b << noise << "0" << 4;
            }
            QTest::addRow("packed, 1200, %s, noise 0.05", pace) << "packed" << packed << 1200 << b2b << "0.05"
                                                                << "0" << 3;
            for (const char *format : {"stx", "equals", "wg", "toledo", "packed-signed", "toledo-nocheck"})
                QTest::addRow("%s, 9600, %s, noise 0.1", format, pace)
                    << format << plain << 9600 << b2b << "0.1"
                    << "0" << 3;
        }
        // A single bit flipped in a tenth of the frames, and nothing else: in a layout without check
        // characters the flipped frame reads as a weight that was never sent unless the next frame must
        // repeat it.
        for (const IndicatorFrames::Format kind : IndicatorFrames::allFormats()) {
            const QString format = IndicatorFrames::formatName(kind);
            const QList<int> &weights = kind == IndicatorFrames::Format::Packed          ? packed
                                        : kind == IndicatorFrames::Format::PackedForward ? forward
                                                                                         : plain;
            QTest::addRow("%s, 9600, pauses, bit flips 0.1", qPrintable(format))
                << format << weights << 9600 << false << "0"
                << "0.1" << 3;
        }
    }

    void reopenedOnStandingWeights()
    {
        QFETCH(QString, format);
        QFETCH(QList<int>, weights);
        QFETCH(int, baud);
        QFETCH(bool, backToBack);
        QFETCH(QString, noise);
        QFETCH(QString, bitFlips);
        QFETCH(int, openings);
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        IndicatorFrames::frameFormat(kind).applyTo(indicatorSettingsModule().ScalePort1);
        indicatorSettingsModule().ScalePort1.Protocl = QStringLiteral("%1,None,8,1").arg(baud);
        indicatorSettingsModule().ScalePort1.TimeOut = QStringLiteral("50");
        // With pauses: 25 frames a second leave the line silent long enough between them at any rate here
        // but 1200 baud, where the indicator's own 10 frames a second are taken.
        const QStringList pace =
            QStringList{QStringLiteral("--baud"),      QString::number(baud),
                        QStringLiteral("--noise"),     noise,
                        QStringLiteral("--bit-flips"), bitFlips,
                        QStringLiteral("--mid-frame")} +
            (backToBack ? QStringList{QStringLiteral("--back-to-back")}
                        : QStringList{QStringLiteral("--paced"), QStringLiteral("--rate"),
                                      baud <= 1200 ? QStringLiteral("10") : QStringLiteral("25")});
        std::vector<Line> lines(size_t(weights.size()));
        for (int i = 0; i < weights.size(); ++i) {
            Line &l = lines[size_t(i)];
            l.weight = weights.at(i);
            l.path = m_folder->filePath(QStringLiteral("com%1").arg(i + 1));
            QVERIFY(startSimulator(l, format, pace));
            l.link = std::make_unique<IndicatorLink>();
            connect(l.link.get(), &IndicatorLink::readingChanged, this, [&l](int, const QString &r) {
                if (!r.isEmpty() && r != FrameParser::kNoNumberText && r != FrameParser::kOverloadText)
                    l.readings << r;
            });
        }
        runTrials(lines, openings, baud <= 1200 ? 8000 : 4000, backToBack);

        for (Line &l : lines) {
            const bool undecidable = backToBack && fitsTwoPlaces(kind, l.weight);
            qInfo("%s %d: right %d, wrong %d, nothing %d%s", qPrintable(QTest::currentDataTag()), l.weight,
                  l.right, l.wrong, l.nothing,
                  l.wrongReadings.isEmpty()
                      ? ""
                      : qPrintable(QStringLiteral(" (%1)").arg(l.wrongReadings.join(','))));
            QVERIFY2(
                l.wrong == 0,
                qPrintable(QStringLiteral("%1 read as %2").arg(l.weight).arg(l.wrongReadings.join(','))));
            if (undecidable) {
                // Nothing tells the two places apart while the weight stands and the line never pauses.
                QCOMPARE(l.right, 0);
            } else if (noise == QLatin1String("0") && bitFlips == QLatin1String("0")) {
                QCOMPARE(l.right, openings);
            } else {
                QVERIFY2(l.right > 0, qPrintable(QString::number(l.weight)));
            }
            l.simulator->kill();
            l.simulator->waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestIndicatorReopen)
#include "test_indicatorreopen.moc"

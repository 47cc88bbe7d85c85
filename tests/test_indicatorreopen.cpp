#include "programfolderfixture.h"
#include "ptypair.h"
#include "standingline.h"
#include "weighing/indicator/indicatorframes.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// The port of 1# opened again and again on standing weights, as the simulator sends them at the line's
// pace: back to back and with pauses, clean, with noise and with single bits flipped. Weights whose packed
// bytes repeat the start and end bytes (20350, 10203, 203, 30203 fit a second place too) are among them.
// An opening reads the weight, reads another one (never allowed), or reads nothing; it reads nothing only
// where the frames come back to back and fit two places alike, and then the link says so.
class TestIndicatorReopen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    struct Tally
    {
        int right = 0;
        int wrong = 0;
        int nothing = 0;
    };

    // Every line's port opened `openings` times at once; an opening lasts until the weight is read
    // several times over (so that a wrong one would show too), or until (back to back) the link has said
    // for a while that it cannot tell where frames begin, or at most `longest`.
    static void runTrials(std::vector<std::unique_ptr<StandingLine>> &lines, std::vector<Tally> &tallies,
                          int openings, int baud, int timeOutMs, qint64 longest, bool backToBack)
    {
        for (int round = 0; round < openings; ++round) {
            std::vector<qint64> undecidedSince(lines.size(), -1);
            for (auto &l : lines)
                QVERIFY2(l->open(baud, timeOutMs), qPrintable(l->name()));
            [[maybe_unused]] const bool settled = QTest::qWaitFor(
                [&] {
                    bool all = true;
                    for (size_t i = 0; i < lines.size(); ++i) {
                        StandingLine &l = *lines[i];
                        if (l.link().isUndecided(1) && undecidedSince[i] < 0)
                            undecidedSince[i] = l.openMs();
                        all =
                            all &&
                            (l.readings().size() >= 3 || l.openMs() >= longest ||
                             (backToBack && undecidedSince[i] >= 0 && l.openMs() - undecidedSince[i] >= 400));
                    }
                    return all;
                },
                int(longest + 1000));
            for (size_t i = 0; i < lines.size(); ++i) {
                StandingLine &l = *lines[i];
                l.close();
                const bool wrong =
                    std::any_of(l.readings().begin(), l.readings().end(),
                                [&](const QString &r) { return r != QString::number(l.weight()); });
                if (wrong)
                    ++tallies[i].wrong;
                else if (!l.readings().isEmpty())
                    ++tallies[i].right;
                else
                    ++tallies[i].nothing;
            }
        }
    }

private slots:
    void init()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        m_folder = StandingLine::freshStation();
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
        const auto weightsOf = [&](IndicatorFrames::Format kind) -> const QList<int> & {
            return kind == IndicatorFrames::Format::Packed          ? packed
                   : kind == IndicatorFrames::Format::PackedForward ? forward
                                                                    : plain;
        };
        for (const bool b2b : {true, false}) {
            const char *pace = b2b ? "back to back" : "pauses";
            // Many openings at a fast line, the shipped layout of 1200 baud at its own pace.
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
            // A single bit flipped in a tenth of the frames, and nothing else: in a layout without check
            // characters the flipped frame reads as a weight that was never sent unless the next frames
            // must repeat it.
            for (const IndicatorFrames::Format kind : IndicatorFrames::allFormats()) {
                const QString format = IndicatorFrames::formatName(kind);
                QTest::addRow("%s, 9600, %s, bit flips 0.1", qPrintable(format), pace)
                    << format << weightsOf(kind) << 9600 << b2b << "0"
                    << "0.1" << 3;
            }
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
        openings *= StandingLine::soak();
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        // With pauses: 25 frames a second leave the line silent long enough between them at any rate here
        // but 1200 baud, where the indicator's own 10 frames a second are taken.
        const QStringList pace =
            QStringList{QStringLiteral("--baud"),      QString::number(baud),
                        QStringLiteral("--noise"),     noise,
                        QStringLiteral("--bit-flips"), bitFlips} +
            (backToBack ? QStringList{QStringLiteral("--back-to-back")}
                        : QStringList{QStringLiteral("--paced"), QStringLiteral("--rate"),
                                      baud <= 1200 ? QStringLiteral("10") : QStringLiteral("25")});
        std::vector<std::unique_ptr<StandingLine>> lines;
        for (const int weight : weights) {
            lines.push_back(std::make_unique<StandingLine>(
                kind, weight, m_folder->filePath(QStringLiteral("com%1").arg(lines.size() + 1))));
            QVERIFY(lines.back()->start(pace));
        }
        std::vector<Tally> tallies(lines.size());
        runTrials(lines, tallies, openings, baud, 50, 8000, backToBack);
        if (QTest::currentTestFailed())
            return;

        for (size_t i = 0; i < lines.size(); ++i) {
            StandingLine &l = *lines[i];
            const Tally &t = tallies[i];
            const bool undecidable = backToBack && StandingLine::fitsTwoPlaces(kind, l.weight());
            qInfo("%s %d: openings right %d, wrong %d, nothing %d; %s", qPrintable(QTest::currentDataTag()),
                  l.weight(), t.right, t.wrong, t.nothing, qPrintable(l.told()));
            QVERIFY2(l.wrongReads() == 0, qPrintable(l.name() + QStringLiteral(": ") + l.told()));
            if (undecidable) {
                // Nothing tells the two places apart while the weight stands and the line never pauses.
                QCOMPARE(t.right, 0);
                QVERIFY2(l.undecidedSeen(), qPrintable(l.name()));
            } else {
                // The bytes tell where frames begin: every opening reads the weight.
                QVERIFY2(t.right == openings, qPrintable(QStringLiteral("%1: %2 of %3 openings read it")
                                                             .arg(l.name())
                                                             .arg(t.right)
                                                             .arg(openings)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestIndicatorReopen)
#include "test_indicatorreopen.moc"

#include "programfolderfixture.h"
#include "ptypair.h"
#include "standingline.h"
#include "weighing/indicator/indicatorframes.h"

#include <QTest>

#include <memory>
#include <vector>

// 1# held open for a while on standing weights of one shipped layout, the same weights back to back and
// with the indicator's pauses at once, each line with a share of its frames damaged (a bit flipped, a
// byte changed, lost or doubled, random bytes before a frame) and another share with one bit flipped:
// every weight shown is one the indicator sent, and each weight is read once its frames tell where they
// begin, at the shipped packed model's own 1200 baud too.
class TestIndicatorStanding : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

private slots:
    void init()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        m_folder = StandingLine::freshStation();
    }

    void cleanup() { m_folder.reset(); }

    void heldOpenOnNoisyLines_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("timeOut");
        for (const IndicatorFrames::Format kind : IndicatorFrames::allFormats()) {
            QTest::newRow(qPrintable(IndicatorFrames::formatName(kind))) << int(kind) << 9600 << 50;
            // The shipped packed model reads every 200 ms.
            if (kind == IndicatorFrames::Format::Packed)
                QTest::newRow("packed 1200") << int(kind) << 1200 << 200;
        }
    }

    void heldOpenOnNoisyLines()
    {
        QFETCH(int, format);
        QFETCH(int, baud);
        QFETCH(int, timeOut);
        const auto kind = IndicatorFrames::Format(format);
        const qint64 heldMs = 6000LL * StandingLine::soak();
        std::vector<std::unique_ptr<StandingLine>> lines;
        std::vector<bool> backToBack;
        for (const bool b2b : {true, false}) {
            for (const int weight : {20350, 10203, 203, 30203, 12000}) {
                lines.push_back(std::make_unique<StandingLine>(
                    kind, weight, m_folder->filePath(QStringLiteral("com%1").arg(lines.size() + 1))));
                backToBack.push_back(b2b);
                QVERIFY(
                    lines.back()->start(QStringList{QStringLiteral("--baud"), QString::number(baud),
                                                    QStringLiteral("--noise"), QStringLiteral("0.05"),
                                                    QStringLiteral("--bit-flips"), QStringLiteral("0.05")} +
                                        (b2b ? QStringList{QStringLiteral("--back-to-back")}
                                             : QStringList{QStringLiteral("--paced"),
                                                           QStringLiteral("--rate"), QStringLiteral("10")})));
            }
        }
        for (auto &l : lines)
            QVERIFY2(l->open(baud, timeOut), qPrintable(l->name()));
        QTest::qWait(int(heldMs));
        for (auto &l : lines)
            l->close();

        for (size_t i = 0; i < lines.size(); ++i) {
            StandingLine &l = *lines[i];
            const bool undecidable = backToBack[i] && StandingLine::fitsTwoPlaces(kind, l.weight());
            qInfo("%s %s %d: %s, first after %lld ms", qPrintable(QTest::currentDataTag()),
                  backToBack[i] ? "back to back" : "pauses", l.weight(), qPrintable(l.told()),
                  l.firstReadingMs());
            QVERIFY2(l.wrongReads() == 0, qPrintable(l.name() + QStringLiteral(": ") + l.told()));
            if (undecidable) {
                QCOMPARE(l.reads(), qint64(0));
                QVERIFY2(l.undecidedSeen(), qPrintable(l.name()));
            } else {
                QVERIFY2(l.reads() > 0, qPrintable(l.name()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestIndicatorStanding)
#include "test_indicatorstanding.moc"

#include "weighing/records/takerules.h"

#include <QTest>

Q_DECLARE_METATYPE(TakeKind)
Q_DECLARE_METATYPE(TakeFollowUp)

class TestTakeRules : public QObject
{
    Q_OBJECT

private slots:
    void take_data();
    void take();
    void refusals_data();
    void refusals();
    void countingTake();
};

void TestTakeRules::take_data()
{
    QTest::addColumn<TakeKind>("kind");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("expectedGross");
    QTest::addColumn<QString>("expectedTare");
    QTest::addColumn<QString>("expectedNet"); // "" when cleared

    const TakeKind decide = TakeKind::Decide;
    // The four cases of 取重量.
    QTest::newRow("empty entry: first weight is the gross") << decide << ""
                                                            << ""
                                                            << "32000"
                                                            << "32000.000"
                                                            << "0"
                                                            << "";
    QTest::newRow("gross present, lighter reading is the tare") << decide << "32000.000"
                                                                << "0"
                                                                << "12000"
                                                                << "32000.000"
                                                                << "12000.000"
                                                                << "20000.000";
    QTest::newRow("gross present, heavier reading swaps") << decide << "12000.000"
                                                          << "0"
                                                          << "32000"
                                                          << "32000.000"
                                                          << "12000.000"
                                                          << "20000.000";
    QTest::newRow("stored tare, heavier reading is the gross") << decide << ""
                                                               << "12000"
                                                               << "32000"
                                                               << "32000.000"
                                                               << "12000"
                                                               << "20000.000";
    QTest::newRow("stored tare, lighter reading swaps") << decide << "0"
                                                        << "12000"
                                                        << "8000"
                                                        << "12000"
                                                        << "8000.000"
                                                        << "4000.000";
    QTest::newRow("both present, heavier reading") << decide << "30000"
                                                   << "12000"
                                                   << "35000"
                                                   << "35000.000"
                                                   << "12000"
                                                   << "23000.000";
    QTest::newRow("both present, lighter reading") << decide << "30000"
                                                   << "12000"
                                                   << "10000"
                                                   << "30000"
                                                   << "10000.000"
                                                   << "20000.000";
    QTest::newRow("both present, between them is the gross") << decide << "30000"
                                                             << "12000"
                                                             << "20000"
                                                             << "20000.000"
                                                             << "12000"
                                                             << "8000.000";
    QTest::newRow("reading equal to the only weight") << decide << "32000"
                                                      << "0"
                                                      << "32000"
                                                      << "32000"
                                                      << "0"
                                                      << "";
    QTest::newRow("reading equal to the stored tare") << decide << ""
                                                      << "12000"
                                                      << "12000"
                                                      << ""
                                                      << "12000"
                                                      << "";
    QTest::newRow("zero reading taken") << decide << ""
                                        << ""
                                        << "0"
                                        << "0.000"
                                        << "0"
                                        << "";

    const TakeKind gross = TakeKind::Gross;
    QTest::newRow("as gross over a tare") << gross << ""
                                          << "12000"
                                          << "32000"
                                          << "32000.000"
                                          << "12000"
                                          << "20000.000";
    QTest::newRow("as gross equal to the tare recalculates") << gross << ""
                                                             << "12000"
                                                             << "12000"
                                                             << "12000.000"
                                                             << "12000"
                                                             << "0.000";
    QTest::newRow("as gross below the tare keeps the net") << gross << ""
                                                           << "12000"
                                                           << "8000"
                                                           << "8000.000"
                                                           << "12000"
                                                           << "old";
    QTest::newRow("as gross alone") << gross << ""
                                    << ""
                                    << "8000"
                                    << "8000.000"
                                    << ""
                                    << "";

    const TakeKind tare = TakeKind::Tare;
    QTest::newRow("as tare under a gross") << tare << "32000"
                                           << ""
                                           << "12000"
                                           << "32000"
                                           << "12000.000"
                                           << "20000.000";
    QTest::newRow("as tare equal to the gross clears deductions") << tare << "12000"
                                                                  << ""
                                                                  << "12000"
                                                                  << "12000"
                                                                  << "12000.000"
                                                                  << "old";
    QTest::newRow("as tare alone") << tare << ""
                                   << ""
                                   << "12000"
                                   << ""
                                   << "12000.000"
                                   << "";
}

void TestTakeRules::take()
{
    QFETCH(TakeKind, kind);
    EntryNumbers e;
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, reading);
    e.gross = gross;
    e.tare = tare;
    e.net = QStringLiteral("old");
    e.packaging = QStringLiteral("30");
    CalcSettings s;
    s.weightDecimals = 3;
    PlanProgress plan;
    const TakeResult r =
        TakeWeight(kind, QStringLiteral("1"), QStringLiteral("京A12345"), reading, e, s, plan);
    QVERIFY(r.taken);
    QVERIFY(r.refusal.isEmpty());
    QTEST(e.gross.trimmed(), "expectedGross");
    QTEST(e.tare.trimmed(), "expectedTare");
    QFETCH(QString, expectedNet);
    QCOMPARE(e.net.trimmed(), expectedNet);
    // Whenever the net is not worked out, the deductions do not survive either.
    if (expectedNet.isEmpty() || expectedNet == QLatin1String("old"))
        QVERIFY(e.packaging.isEmpty());
}

void TestTakeRules::refusals_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("focusPlate");
    QTest::newRow("no plate") << "1"
                              << "  "
                              << "12000"
                              << "车号不能为空，请输入!" << true;
    QTest::newRow("no 1# reading") << "1"
                                   << "京A1"
                                   << ""
                                   << "1#没有称重数据，请先称重!" << false;
    QTest::newRow("no 2# reading") << "2"
                                   << "京A1"
                                   << " "
                                   << "2#没有称重数据，请先称重!" << false;
    QTest::newRow("no number") << "1"
                               << "京A1"
                               << "12a"
                               << "'12a' is not a valid floating point value" << false;
}

void TestTakeRules::refusals()
{
    QFETCH(QString, scale);
    QFETCH(QString, plate);
    QFETCH(QString, reading);
    EntryNumbers e;
    e.gross = QStringLiteral("30000");
    e.tare = QStringLiteral("12000");
    CalcSettings s;
    PlanProgress plan;
    for (TakeKind kind : {TakeKind::Decide, TakeKind::Gross, TakeKind::Tare}) {
        const TakeResult r = TakeWeight(kind, scale, plate, reading, e, s, plan);
        QVERIFY(!r.taken);
        QTEST(r.refusal, "refusal");
        QTEST(r.focusPlate, "focusPlate");
        QCOMPARE(e.gross, QStringLiteral("30000"));
        QCOMPARE(e.tare, QStringLiteral("12000"));
    }
}

void TestTakeRules::countingTake()
{
    QCOMPARE(TakeForCounting(QString(), 3).refusal, QStringLiteral("没有称重数据，请先称重!"));
    const SampleTake t = TakeForCounting(QStringLiteral("10.5"), 3);
    QVERIFY(t.refusal.isEmpty());
    QCOMPARE(t.value.trimmed(), QStringLiteral("10.500"));
}

QTEST_APPLESS_MAIN(TestTakeRules)
#include "test_takerules.moc"

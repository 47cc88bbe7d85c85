#include "weighing/records/weighingcalc.h"

#include <QTest>

using namespace WeighingCalc;

class TestWeighingCalc : public QObject
{
    Q_OBJECT

private slots:
    void formatFixed_data();
    void formatFixed();
    void plainNumber_data();
    void plainNumber();
    void amountDecimals_data();
    void amountDecimals();
    void storedNet_data();
    void storedNet();
    void recalculate_data();
    void recalculate();
    void planProgress_data();
    void planProgress();
    void resultInWordsIsInTonnes();
    void counting_data();
    void counting();
    void keyUpInGrossWithoutTareClearsThenPackagingRecalculates();
    void unitPriceKeyUpReplacesThePrice();
};

void TestWeighingCalc::formatFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tie of an exact binary value") << 0.125 << 2 << "    0.13";
    QTest::newRow("tie below its binary value") << 2.675 << 2 << "    2.68";
    QTest::newRow("negative tie") << -0.125 << 2 << "   -0.13";
    QTest::newRow("half to whole") << 2.5 << 0 << "       3";
    QTest::newRow("carry through nines") << 999.995 << 2 << " 1000.00";
    QTest::newRow("below the half") << 0.0049 << 2 << "    0.00";
    QTest::newRow("tiny negative has no sign") << -0.001 << 2 << "    0.00";
    QTest::newRow("three decimals") << 32000.0 << 3 << "32000.000";
    QTest::newRow("wider than eight") << 123456789.125 << 2 << "123456789.13";
    QTest::newRow("far below") << 1e-9 << 3 << "   0.000";
    QTest::newRow("first digit rounds") << 0.6 << 0 << "       1";
}

void TestWeighingCalc::formatFixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(WeighingCalc::formatFixed(value, decimals), expected);
}

void TestWeighingCalc::plainNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 19950.0 << "19950";
    QTest::newRow("sum with binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative") << -1000.0 << "-1000";
    QTest::newRow("small, no exponent") << 1e-7 << "0.0000001";
    QTest::newRow("difference") << 32000.46 - 12000.0 << "20000.46";
    QTest::newRow("zero") << 0.0 << "0";
}

void TestWeighingCalc::plainNumber()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(WeighingCalc::plainNumber(value), expected);
}

void TestWeighingCalc::amountDecimals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("decimals");
    QTest::newRow("to the yuan") << "1" << 0;
    QTest::newRow("to the jiao") << "2" << 1;
    QTest::newRow("to the fen") << "3" << 2;
}

void TestWeighingCalc::amountDecimals()
{
    QFETCH(QString, code);
    QFETCH(int, decimals);
    QCOMPARE(amountDecimalsFor(code), decimals);
}

void TestWeighingCalc::storedNet_data()
{
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("net");
    QTest::newRow("both weights") << "30000"
                                  << "12000"
                                  << "18000.00";
    QTest::newRow("gross only") << "30000"
                                << "0"
                                << "0";
    QTest::newRow("tare typed as 0.00") << "30000"
                                        << "0.00"
                                        << "0";
    QTest::newRow("empty tare") << "30000"
                                << ""
                                << "0";
    QTest::newRow("tare above gross") << "12000"
                                      << "30000"
                                      << "0";
    QTest::newRow("rounded before subtracting") << "32000.456"
                                                << "12000"
                                                << "20000.46";
}

void TestWeighingCalc::storedNet()
{
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, net);
    QCOMPARE(WeighingCalc::storedNet(gross, tare, 2).trimmed(), net);
}

void TestWeighingCalc::recalculate_data()
{
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("packaging");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<QString>("goodsWeight");
    QTest::addColumn<QString>("basis");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<int>("amountDecimals");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("amount"); // the entry held "77" before

    QTest::newRow("gross rounded first") << "32000.456"
                                         << "12000"
                                         << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "1"
                                         << "0"
                                         << "" << 2 << "20000.46"
                                         << "20000.46"
                                         << "";
    QTest::newRow("deductions") << "32000"
                                << "12000"
                                << "30"
                                << "20"
                                << ""
                                << ""
                                << "7"
                                << "0"
                                << "" << 2 << "20000.00"
                                << "19950"
                                << "77";
    QTest::newRow("deductions above the net") << "32000"
                                              << "12000"
                                              << "30000"
                                              << ""
                                              << ""
                                              << ""
                                              << "7"
                                              << "0"
                                              << "" << 2 << "20000.00"
                                              << ""
                                              << "77";
    QTest::newRow("negative net keeps the net") << "10000"
                                                << "12000"
                                                << "30"
                                                << "20"
                                                << ""
                                                << ""
                                                << "2"
                                                << "1"
                                                << "" << 2 << "x"
                                                << ""
                                                << "77";
    QTest::newRow("basis 1 clears") << "32000"
                                    << "12000"
                                    << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "1"
                                    << "2"
                                    << "8" << 2 << "20000.00"
                                    << "20000"
                                    << "";
    QTest::newRow("basis 2 net") << "32000"
                                 << "12000"
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "2"
                                 << "0.5"
                                 << "" << 2 << "20000.00"
                                 << "20000"
                                 << "10000.00";
    QTest::newRow("basis 3 gross") << "32000"
                                   << "12000"
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "3"
                                   << "0.5"
                                   << "" << 2 << "20000.00"
                                   << "20000"
                                   << "16000.00";
    QTest::newRow("basis 4 settlement") << "32000"
                                        << "12000"
                                        << "30"
                                        << "20"
                                        << ""
                                        << ""
                                        << "4"
                                        << "0.5"
                                        << "" << 2 << "20000.00"
                                        << "19950"
                                        << "9975.00";
    QTest::newRow("basis 4 minimum") << "32000"
                                     << "12000"
                                     << "30"
                                     << "20"
                                     << ""
                                     << ""
                                     << "4"
                                     << "0.5"
                                     << "10000" << 2 << "20000.00"
                                     << "19950"
                                     << "10000";
    QTest::newRow("basis 5 goods weight") << "32000"
                                          << "12000"
                                          << ""
                                          << ""
                                          << ""
                                          << "2100"
                                          << "5"
                                          << "2"
                                          << "" << 1 << "20000.00"
                                          << "20000"
                                          << "4200.0";
    QTest::newRow("basis 5 without goods weight") << "32000"
                                                  << "12000"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "0"
                                                  << "5"
                                                  << "2"
                                                  << "8" << 2 << "20000.00"
                                                  << "20000"
                                                  << "77";
    QTest::newRow("basis 6 pieces") << "32000"
                                    << "12000"
                                    << ""
                                    << ""
                                    << "12"
                                    << ""
                                    << "6"
                                    << "2.5"
                                    << "" << 2 << "20000.00"
                                    << "20000"
                                    << "30.00";
    QTest::newRow("basis 6 no pieces typed") << "32000"
                                             << "12000"
                                             << ""
                                             << ""
                                             << ""
                                             << ""
                                             << "6"
                                             << "2.5"
                                             << "" << 2 << "20000.00"
                                             << "20000"
                                             << "77";
    QTest::newRow("unknown basis") << "32000"
                                   << "12000"
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "9"
                                   << "2"
                                   << "" << 2 << "20000.00"
                                   << "20000"
                                   << "77";
    QTest::newRow("amount tie to the fen") << "1"
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "2"
                                           << "0.125"
                                           << "" << 2 << "1.00"
                                           << "1"
                                           << "0.13";
    QTest::newRow("amount tie to the yuan") << "5"
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "2"
                                            << "0.5"
                                            << "" << 0 << "5.00"
                                            << "5"
                                            << "3";
    QTest::newRow("minimum on a small weighing") << "5"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "2"
                                                 << "0.5"
                                                 << "8" << 0 << "5.00"
                                                 << "5"
                                                 << "8";
    QTest::newRow("no gross") << ""
                              << "12000"
                              << ""
                              << ""
                              << ""
                              << ""
                              << "2"
                              << "1"
                              << "" << 2 << "0.00"
                              << "0"
                              << "0.00";
}

void TestWeighingCalc::recalculate()
{
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, packaging);
    QFETCH(QString, deduction);
    QFETCH(QString, pieces);
    QFETCH(QString, goodsWeight);
    QFETCH(QString, basis);
    QFETCH(QString, unitPrice);
    QFETCH(QString, minimum);
    QFETCH(int, amountDecimals);
    EntryNumbers e;
    e.gross = gross;
    e.tare = tare;
    e.packaging = packaging;
    e.deduction = deduction;
    e.pieces = pieces;
    e.goodsWeight = goodsWeight;
    e.net = QStringLiteral("x");
    e.amount = QStringLiteral("77");
    CalcSettings s;
    s.weightDecimals = 2;
    s.amountBasis = basis;
    s.unitPrice = unitPrice;
    s.minimumAmount = minimum;
    s.amountDecimals = amountDecimals;
    PlanProgress plan;
    RecalculateEntry(e, s, plan);
    QTEST(e.net.trimmed(), "net");
    QTEST(e.result, "result");
    QTEST(e.amount.trimmed(), "amount");
}

void TestWeighingCalc::planProgress_data()
{
    QTest::addColumn<QString>("planNo");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("willDone");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("warning");
    QTest::newRow("exceeded") << "JH1001"
                              << "50000"
                              << "45000"
                              << "51000"
                              << "-1000"
                              << "2" << true;
    QTest::newRow("still open") << "JH1001"
                                << "50000"
                                << ""
                                << "6000"
                                << "44000"
                                << "1" << false;
    QTest::newRow("exactly reached") << "JH1001"
                                     << "51000"
                                     << "45000"
                                     << "51000"
                                     << "0"
                                     << "2" << true;
    QTest::newRow("no planned quantity") << "JH1001"
                                         << ""
                                         << "100"
                                         << "6100"
                                         << "-6100"
                                         << "1" << false;
    QTest::newRow("decimals of the plan") << "JH1001"
                                          << "6100"
                                          << "70.15"
                                          << "6070.15"
                                          << "29.85"
                                          << "1" << false;
    QTest::newRow("plan number 0") << "0"
                                   << "50000"
                                   << "45000"
                                   << ""
                                   << ""
                                   << "" << false;
    QTest::newRow("no plan number") << ""
                                    << "50000"
                                    << "45000"
                                    << ""
                                    << ""
                                    << "" << false;
}

void TestWeighingCalc::planProgress()
{
    QFETCH(QString, planNo);
    QFETCH(QString, quantity);
    QFETCH(QString, done);
    EntryNumbers e;
    e.gross = QStringLiteral("18000");
    e.tare = QStringLiteral("12000");
    e.planNo = planNo;
    e.planQuantity = quantity;
    CalcSettings s;
    PlanProgress plan;
    plan.PlanDone = done;
    const RecalcOutcome out = RecalculateEntry(e, s, plan);
    QCOMPARE(e.result, QStringLiteral("6000"));
    QTEST(e.planWillDone, "willDone");
    QTEST(e.planRemaining, "remaining");
    QTEST(plan.PlanState, "state");
    QTEST(out.planWarning, "warning");
}

void TestWeighingCalc::resultInWordsIsInTonnes()
{
    EntryNumbers e;
    e.gross = QStringLiteral("31950");
    e.tare = QStringLiteral("12000");
    CalcSettings s;
    s.weightToCapitalTons = [](double tonnes) { return WeighingCalc::plainNumber(tonnes); };
    PlanProgress plan;
    s.weightUnitKg = true;
    RecalculateEntry(e, s, plan);
    QCOMPARE(e.resultInWords, QStringLiteral("19.95"));
    s.weightUnitKg = false;
    RecalculateEntry(e, s, plan);
    QCOMPARE(e.resultInWords, QStringLiteral("19950"));
}

void TestWeighingCalc::counting_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("sampleWeight");
    QTest::addColumn<QString>("sampleCount");
    QTest::addColumn<QString>("unitWeight");
    QTest::addColumn<QString>("goodsWeight");
    QTest::addColumn<QString>("expectedUnitWeight");
    QTest::addColumn<QString>("expectedGoodsCount");
    const int sample = int(EntryChange::SampleWeight);
    const int count = int(EntryChange::SampleCount);
    const int unit = int(EntryChange::UnitWeight);
    const int goods = int(EntryChange::GoodsWeight);
    QTest::newRow("sample gives piece and goods") << sample << "10.5"
                                                  << "50"
                                                  << "0"
                                                  << "2100"
                                                  << "0.210"
                                                  << "10000";
    QTest::newRow("sample count empty counts one") << sample << "10.5"
                                                   << ""
                                                   << "0"
                                                   << "21"
                                                   << "10.500"
                                                   << "2";
    QTest::newRow("sample of no pieces") << sample << "10.5"
                                         << "0"
                                         << "0.5"
                                         << "100"
                                         << "0.5"
                                         << "200";
    QTest::newRow("sample count change") << count << "10"
                                         << "4"
                                         << ""
                                         << "25"
                                         << "2.500"
                                         << "10";
    QTest::newRow("unit weight reformatted") << unit << ""
                                             << ""
                                             << "0.25"
                                             << "100"
                                             << "0.250"
                                             << "400";
    QTest::newRow("unit weight 0 stays") << unit << ""
                                         << ""
                                         << "0"
                                         << "100"
                                         << "0"
                                         << "old";
    QTest::newRow("goods weight with unit") << goods << ""
                                            << ""
                                            << "0.5"
                                            << "1001"
                                            << "0.5"
                                            << "2002";
    QTest::newRow("goods count rounds half up") << goods << ""
                                                << ""
                                                << "2"
                                                << "5"
                                                << "2"
                                                << "3";
    QTest::newRow("goods weight 0") << goods << ""
                                    << ""
                                    << "0.5"
                                    << "0"
                                    << "0.5"
                                    << "0";
    QTest::newRow("goods weight without unit") << goods << ""
                                               << ""
                                               << ""
                                               << "100"
                                               << ""
                                               << "old";
}

void TestWeighingCalc::counting()
{
    QFETCH(int, change);
    EntryNumbers e;
    QFETCH(QString, sampleWeight);
    QFETCH(QString, sampleCount);
    QFETCH(QString, unitWeight);
    QFETCH(QString, goodsWeight);
    e.sampleWeight = sampleWeight;
    e.sampleCount = sampleCount;
    e.unitWeight = unitWeight;
    e.goodsWeight = goodsWeight;
    e.goodsCount = QStringLiteral("old");
    CalcSettings s;
    s.weightDecimals = 3;
    PlanProgress plan;
    ApplyEntryChange(EntryChange(change), e, s, plan);
    QTEST(e.unitWeight.trimmed(), "expectedUnitWeight");
    QTEST(e.goodsCount.trimmed(), "expectedGoodsCount");
}

void TestWeighingCalc::keyUpInGrossWithoutTareClearsThenPackagingRecalculates()
{
    EntryNumbers e;
    e.gross = QStringLiteral("20000");
    e.tare = QStringLiteral("0");
    e.net = QStringLiteral("1");
    e.result = QStringLiteral("1");
    e.amount = QStringLiteral("55");
    CalcSettings s;
    s.weightDecimals = 3;
    s.amountBasis = QStringLiteral("7");
    PlanProgress plan;
    ApplyEntryChange(EntryChange::Gross, e, s, plan);
    QVERIFY(e.net.isEmpty());
    QVERIFY(e.result.isEmpty());
    QCOMPARE(e.amount, QStringLiteral("55"));
    ApplyEntryChange(EntryChange::Packaging, e, s, plan);
    QCOMPARE(e.net.trimmed(), QStringLiteral("20000.000"));
}

void TestWeighingCalc::unitPriceKeyUpReplacesThePrice()
{
    EntryNumbers e;
    e.gross = QStringLiteral("1000");
    CalcSettings s;
    s.amountBasis = QStringLiteral("2");
    s.amountDecimals = 2;
    s.unitPrice = QStringLiteral("2");
    PlanProgress plan;
    ApplyEntryChange(EntryChange::UnitPrice, e, s, plan, QStringLiteral(" 3 "));
    QCOMPARE(s.unitPrice, QStringLiteral("3"));
    QCOMPARE(e.amount.trimmed(), QStringLiteral("3000.00"));
    // Emptying the field is no price of 0: the kept price stays and the amount follows it.
    ApplyEntryChange(EntryChange::UnitPrice, e, s, plan, QString());
    QCOMPARE(s.unitPrice, QStringLiteral("3"));
    QCOMPARE(e.amount.trimmed(), QStringLiteral("3000.00"));
}

QTEST_APPLESS_MAIN(TestWeighingCalc)
#include "test_weighingcalc.moc"

/*
 * Tests the calculation layer for weighing entries with no widgets or database. It covers
 * fixed-point decimal values parsed from text and from doubles, their exact arithmetic and
 * formatting, the figures CalculateEntry derives from one entry's values under CalcRules, plan
 * progress, the settlement weight in words, and piece counting. Every input value is built through
 * at(), which parses text at a set number of decimals, so each row's inputs are already rounded to
 * their column before the calculation sees them. Each data table feeds the test slot of the same
 * name, which Qt Test runs once per row.
 */
#include "weighing/records/weighingcalc.h"

#include <QTest>

using namespace WeighingCalc;

namespace {

// Parses text at the given decimals and treats an empty string as zero, so a blank table cell
// stands for an unset value. value() requires the text to parse. The rounding happens here:
// "32000.456" at two decimals becomes 32000.46.
FixedPoint at(const QString &text, int decimals)
{
    return FixedPoint::fromText(text.isEmpty() ? QStringLiteral("0") : text, decimals).value();
}

} // namespace

class TestWeighingCalc : public QObject
{
    Q_OBJECT

private slots:
    // Each _data function builds the rows for the slot of the same name; Qt Test runs that slot
    // once per row and fetches the columns by name.
    void formatFixed_data();
    void formatFixed();
    void plainNumber_data();
    void plainNumber();
    void amountDecimals_data();
    void amountDecimals();
    void fixedPointFromText_data();
    void fixedPointFromText();
    void fixedPointArithmetic();
    void figures_data();
    void figures();
    void planProgress_data();
    void planProgress();
    void settlementInWordsIsInTonnes_data();
    void settlementInWordsIsInTonnes();
    void counting_data();
    void counting();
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
    // 999.995 carries into a new digit, giving 1000.00, which is still padded to eight characters.
    QTest::newRow("carry through nines") << 999.995 << 2 << " 1000.00";
    QTest::newRow("below the half") << 0.0049 << 2 << "    0.00";
    QTest::newRow("tiny negative has no sign") << -0.001 << 2 << "    0.00";
    QTest::newRow("three decimals") << 32000.0 << 3 << "32000.000";
    QTest::newRow("wider than eight") << 123456789.125 << 2 << "123456789.13";
    QTest::newRow("far below") << 1e-9 << 3 << "   0.000";
    QTest::newRow("first digit rounds") << 0.6 << 0 << "       1";
}

// Checks two routes to the same text: the free function, and FixedPoint::fromDouble followed by
// toText at the same width.
void TestWeighingCalc::formatFixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(WeighingCalc::formatFixed(value, decimals), expected);
    // The value type reads a stored double the same way.
    QCOMPARE(FixedPoint::fromDouble(value, decimals).toText(8), expected);
}

// Rows for plainNumber: the shortest decimal text of a double, with no trailing zeros, no exponent
// and no padding. 0.1 + 0.2 is not exactly 0.3 as a double but still prints as 0.3, and 32000.46 −
// 12000.0 prints as 20000.46.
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

// Codes "1", "2" and "3" map to 0, 1 and 2 amount decimals, one less than the code in each row.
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

// Rows for FixedPoint::fromText. The text is rounded half away from zero to the requested
// decimals. Surrounding spaces, a leading plus and a point at either end are accepted. Two points,
// a lone point, a letter, an exponent or a value too large for the type give no value, and then
// expected is not used. For example, "0.0005" at three decimals is a tie and gives 0.001, while
// "0.0004999" gives 0.000.
void TestWeighingCalc::fixedPointFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("expected"); // toText()
    QTest::newRow("whole at kilograms") << "18000" << 0 << true << "18000";
    QTest::newRow("packaging of 0.4 kg at kilograms") << "0.4" << 0 << true << "0";
    QTest::newRow("half a kilogram rounds up") << "0.5" << 0 << true << "1";
    QTest::newRow("0.125 t at two decimals") << "0.125" << 2 << true << "0.13";
    QTest::newRow("0.0005 t at three decimals") << "0.0005" << 3 << true << "0.001";
    QTest::newRow("0.0004999 t at three decimals") << "0.0004999" << 3 << true << "0.000";
    QTest::newRow("negative tie away from zero") << "-2.345" << 2 << true << "-2.35";
    QTest::newRow("padded and signed") << "  +12.5 " << 3 << true << "12.500";
    QTest::newRow("point first") << ".5" << 1 << true << "0.5";
    QTest::newRow("point last") << "12." << 2 << true << "12.00";
    QTest::newRow("carry through nines") << "999.995" << 2 << true << "1000.00";
    QTest::newRow("long price kept to the column") << "0.12345678" << 6 << true << "0.123457";
    QTest::newRow("two points") << "1.2.3" << 2 << false << "";
    QTest::newRow("a lone point") << "." << 2 << false << "";
    // The capital letter O among the digits must be refused, not read as zero.
    QTest::newRow("a letter") << "12O00" << 0 << false << "";
    QTest::newRow("exponent") << "1e5" << 0 << false << "";
    QTest::newRow("beyond any column") << QString(40, QLatin1Char('9')) << 0 << false << "";
}

// A parsed value must keep exactly the decimals it was asked for, so toText shows trailing zeros
// such as "12.500".
void TestWeighingCalc::fixedPointFromText()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(bool, number);
    const std::optional<FixedPoint> v = FixedPoint::fromText(text, decimals);
    QCOMPARE(v.has_value(), number);
    if (number) {
        QTEST(v->toText(), "expected");
        QCOMPARE(v->decimals(), decimals);
    }
}

void TestWeighingCalc::fixedPointArithmetic()
{
    // Exact where doubles are not: 20.46 - 0.13 is 20.33, not 20.329999...
    QCOMPARE((at("20.46", 2) - at("0.13", 2)).toText(), QStringLiteral("20.33"));
    QCOMPARE((at("0.1", 1) + at("0.2", 1)).toText(), QStringLiteral("0.3"));
    // Values compare across decimals.
    QCOMPARE(at("1.50", 2), at("1.5", 1));
    QVERIFY(at("1.5", 1) < at("1.51", 2));
    // A product is rounded once, ties away from zero.
    QCOMPARE(FixedPoint::product(at("18000", 0), at("0.5", 6), 2)->toText(), QStringLiteral("9000.00"));
    // 5 × 0.5 is 2.5 at zero decimals, a tie, so it gives 3.
    QCOMPARE(FixedPoint::product(at("5", 0), at("0.5", 6), 0)->toText(), QStringLiteral("3"));
    // 25.37 × 123.456789 is exactly 3132.09873693, rounded once to 3132.10.
    QCOMPARE(FixedPoint::product(at("25.37", 2), at("123.456789", 6), 2)->toText(),
             QStringLiteral("3132.10"));
    // 10.5 / 50 is 0.21, given at the three requested decimals; a zero divisor gives an empty
    // optional instead of a value.
    QCOMPARE(FixedPoint::quotient(at("10.5", 3), at("50", 3), 3)->toText(), QStringLiteral("0.210"));
    QVERIFY(!FixedPoint::quotient(at("1", 0), at("0", 0), 2));
    // toPlainText drops trailing zeros and a bare point, so 19950.000 prints as 19950.
    QCOMPARE(at("20000.46", 2).toPlainText(), QStringLiteral("20000.46"));
    QCOMPARE(at("19950", 3).toPlainText(), QStringLiteral("19950"));
    QCOMPARE(at("-1000", 2).toPlainText(), QStringLiteral("-1000"));
    QCOMPARE(at("2.675", 3).toDouble(), 2.675);
    // toText(8) pads on the left to eight characters, as formatFixed does; a longer text keeps all
    // its digits.
    QCOMPARE(at("32000", 3).toText(8), QStringLiteral("32000.000"));
    QCOMPARE(at("0.13", 2).toText(8), QStringLiteral("    0.13"));
}

// The figures of one entry from its values. The stored columns that follow from them, and that they
// add up as stored, are checked through the save (test_weighingsave).
void TestWeighingCalc::figures_data()
{
    // In figures(), weights are parsed at weightDecimals, the typed amount at amountDecimals, and
    // the price, pieces and minimum at six decimals. An empty cell is zero, except for pieces,
    // typedAmount and minimum, which stay unset.
    QTest::addColumn<int>("weightDecimals");
    QTest::addColumn<int>("amountDecimals");
    QTest::addColumn<QString>("basis");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("packaging");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<QString>("goodsWeight");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("typedAmount");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("amount"); // "refused: ..." for a refusal
    QTest::addColumn<bool>("amountTyped");

    // 32000.456 is rounded to 32000.46 when parsed at two decimals, so the net is 32000.46 − 12000
    // = 20000.46, and with a price of 1 the amount equals it.
    QTest::newRow("gross rounded before subtracting") << 2 << 2 << "2"
                                                      << "32000.456"
                                                      << "12000"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "1"
                                                      << ""
                                                      << ""
                                                      << "20000.46"
                                                      << "20000.46"
                                                      << "20000.46" << false;
    // Basis 4 prices the settlement weight. The net 20000.00, minus packaging 30 and deduction 20,
    // gives 19950.00, and 19950.00 × 0.5 gives 9975.00.
    QTest::newRow("deductions") << 2 << 2 << "4"
                                << "32000"
                                << "12000"
                                << "30"
                                << "20"
                                << ""
                                << ""
                                << "0.5"
                                << ""
                                << ""
                                << "20000.00"
                                << "19950.00"
                                << "9975.00" << false;
    // The same figures with a minimum of 10000: the computed 9975 is raised to the minimum,
    // 10000.00.
    QTest::newRow("basis 4 minimum") << 0 << 2 << "4"
                                     << "32000"
                                     << "12000"
                                     << "30"
                                     << "20"
                                     << ""
                                     << ""
                                     << "0.5"
                                     << ""
                                     << "10000"
                                     << "20000"
                                     << "19950"
                                     << "10000.00" << false;
    // Basis 3 prices the gross weight: 32000 × 0.5 = 16000.00, although the net is 20000.
    QTest::newRow("basis 3 gross") << 0 << 2 << "3"
                                   << "32000"
                                   << "12000"
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "0.5"
                                   << ""
                                   << ""
                                   << "20000"
                                   << "20000"
                                   << "16000.00" << false;
    // Basis 5 prices the goods weight: 2100 × 2 = 4200.0, at the one amount decimal this row sets.
    QTest::newRow("basis 5 goods weight") << 0 << 1 << "5"
                                          << "32000"
                                          << "12000"
                                          << ""
                                          << ""
                                          << ""
                                          << "2100"
                                          << "2"
                                          << ""
                                          << ""
                                          << "20000"
                                          << "20000"
                                          << "4200.0" << false;
    // A goods weight of 0 leaves nothing to price, so the typed 77 is kept and flagged as typed.
    // The minimum of 8 is below it and does not replace it.
    QTest::newRow("basis 5 without goods weight keeps the amount") << 0 << 2 << "5"
                                                                   << "32000"
                                                                   << "12000"
                                                                   << ""
                                                                   << ""
                                                                   << ""
                                                                   << "0"
                                                                   << "2"
                                                                   << "77"
                                                                   << "8"
                                                                   << "20000"
                                                                   << "20000"
                                                                   << "77.00" << true;
    // Basis 6 prices the pieces: 12 × 2.5 = 30.00.
    QTest::newRow("basis 6 pieces") << 0 << 2 << "6"
                                    << "32000"
                                    << "12000"
                                    << ""
                                    << ""
                                    << "12"
                                    << ""
                                    << "2.5"
                                    << ""
                                    << ""
                                    << "20000"
                                    << "20000"
                                    << "30.00" << false;
    // With no pieces the optional stays unset, and the typed amount is kept.
    QTest::newRow("basis 6 no pieces typed keeps the amount") << 0 << 2 << "6"
                                                              << "32000"
                                                              << "12000"
                                                              << ""
                                                              << ""
                                                              << ""
                                                              << ""
                                                              << "2.5"
                                                              << "77"
                                                              << ""
                                                              << "20000"
                                                              << "20000"
                                                              << "77.00" << true;
    // Basis 1 keeps the typed amount. 2250.125 is already rounded to 2250.13 when parsed at two
    // decimals.
    QTest::newRow("typed by hand") << 0 << 2 << "1"
                                   << "32000"
                                   << "12000"
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "2"
                                   << "2250.125"
                                   << "8"
                                   << "20000"
                                   << "20000"
                                   << "2250.13" << true;
    // Basis code 9 computes nothing and keeps the typed amount.
    QTest::newRow("unknown basis") << 0 << 2 << "9"
                                   << "32000"
                                   << "12000"
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "2"
                                   << "77"
                                   << ""
                                   << "20000"
                                   << "20000"
                                   << "77.00" << true;
    // The net is 1.001 − 0.001 = 1.000, and 1.000 × 0.125 is 0.125, a tie at two decimals that
    // rounds away from zero to 0.13.
    QTest::newRow("amount tie to the fen") << 3 << 2 << "2"
                                           << "1.001"
                                           << "0.001"
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "0.125"
                                           << ""
                                           << ""
                                           << "1.000"
                                           << "1.000"
                                           << "0.13" << false;
    // 5 × 0.5 = 2.5, which rounds to 3 at zero amount decimals.
    QTest::newRow("amount tie to the yuan") << 0 << 0 << "2"
                                            << "15"
                                            << "10"
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "0.5"
                                            << ""
                                            << ""
                                            << "5"
                                            << "5"
                                            << "3" << false;
    // The same 3 is below the minimum of 8, so the amount becomes 8.
    QTest::newRow("minimum on a small weighing") << 0 << 0 << "2"
                                                 << "15"
                                                 << "10"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "0.5"
                                                 << ""
                                                 << "8"
                                                 << "5"
                                                 << "5"
                                                 << "8" << false;
    // An empty tare parses as zero, and then the net, settlement and amount are all zero. Neither
    // basis 3, which would price the gross, nor the minimum of 8 applies.
    QTest::newRow("no tare: no net, no amount") << 0 << 2 << "3"
                                                << "20000"
                                                << ""
                                                << "30"
                                                << ""
                                                << ""
                                                << ""
                                                << "0.5"
                                                << ""
                                                << "8"
                                                << "0"
                                                << "0"
                                                << "0.00" << false;
    // With no gross the net is zero as well, not −12000.
    QTest::newRow("no gross: no net") << 0 << 2 << "2"
                                      << ""
                                      << "12000"
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "1"
                                      << ""
                                      << ""
                                      << "0"
                                      << "0"
                                      << "0.00" << false;
    // A zero net gives a zero amount, and the minimum of 8 is not applied to it.
    QTest::newRow("zero net: no amount, no minimum") << 0 << 2 << "2"
                                                     << "12000"
                                                     << "12000"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "1"
                                                     << ""
                                                     << "8"
                                                     << "0"
                                                     << "0"
                                                     << "0.00" << false;
    // A gross below the tare is refused with a message naming both weights; the net and settlement
    // are reported as 0.
    QTest::newRow("gross below the tare")
        << 0 << 2 << "4"
        << "12000"
        << "30000"
        << ""
        << ""
        << ""
        << ""
        << "0.5"
        << ""
        << ""
        << "0"
        << "0"
        << "refused: 毛重 12000 小于皮重 30000，净重不能为负数，请改正！" << false;
    // Packaging of 30000 plus a zero deduction exceeds the net of 20000.00, so the settlement
    // would be negative and is refused. The net is still given, and the settlement is 0.00.
    QTest::newRow("deductions above the net")
        << 2 << 2 << "4"
        << "32000"
        << "12000"
        << "30000"
        << ""
        << ""
        << ""
        << "0.5"
        << ""
        << ""
        << "20000.00"
        << "0.00"
        << "refused: 包装物重量 30000.00 加另扣量 0.00 超过净重 20000.00，结算重量不能为负数，请改正！"
        << false;
    // 999999999998 × 999999 is about 10^18 and is refused with a message quoting both factors.
    QTest::newRow("an amount no column holds")
        << 0 << 2 << "2"
        << "999999999999"
        << "1"
        << ""
        << ""
        << ""
        << ""
        << "999999"
        << ""
        << ""
        << "999999999998"
        << "999999999998"
        << "refused: 金额超出范围（999999999998 × 单价 999999），请核对单价！" << false;
}

// Pieces, the typed amount and the minimum are set only when their cell is non-empty, so an empty
// cell means unset rather than zero.
void TestWeighingCalc::figures()
{
    QFETCH(int, weightDecimals);
    QFETCH(int, amountDecimals);
    QFETCH(QString, basis);
    QFETCH(QString, pieces);
    QFETCH(QString, typedAmount);
    QFETCH(QString, minimum);
    CalcRules r;
    r.weightDecimals = weightDecimals;
    r.amountDecimals = amountDecimals;
    r.amountBasis = amountBasisFor(basis);
    if (!minimum.isEmpty())
        r.minimumAmount = at(minimum, 6);
    EntryValues v;
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, packaging);
    QFETCH(QString, deduction);
    QFETCH(QString, goodsWeight);
    QFETCH(QString, price);
    v.gross = at(gross, weightDecimals);
    v.tare = at(tare, weightDecimals);
    v.packaging = at(packaging, weightDecimals);
    v.deduction = at(deduction, weightDecimals);
    v.goodsWeight = at(goodsWeight, weightDecimals);
    v.unitPrice = at(price, 6);
    if (!pieces.isEmpty())
        v.pieces = at(pieces, 6);
    if (!typedAmount.isEmpty())
        v.typedAmount = at(typedAmount, amountDecimals);
    const EntryFigures f = CalculateEntry(v, r);
    QTEST(f.net.toText(), "net");
    QTEST(f.settlement.toText(), "settlement");
    // A refused entry is compared through its message with the refused: prefix; an accepted one
    // through its amount text.
    QTEST(f.ok() ? f.amount.toText() : QStringLiteral("refused: ") + f.message, "amount");
    QTEST(f.amountTyped, "amountTyped");
    // The consistency checks below apply only to accepted entries.
    if (!f.ok())
        return;
    // The figures add up as they are kept.
    if (f.complete)
        QCOMPARE(f.settlement, f.net - v.packaging - v.deduction);
    // The price is carried only when there is a net; otherwise it is a default FixedPoint.
    QCOMPARE(f.price, f.hasNet ? v.unitPrice : FixedPoint());
    // Every accepted row has amount words, including those with a zero amount.
    QCOMPARE(f.amountInWords.isEmpty(), false);
}

// Rows for plan progress, with the settlement fixed at 18000 − 12000 = 6000. willDone is done plus
// 6000, and remaining is quantity minus willDone. In the rows with a quantity, the plan counts as
// reached when remaining is zero or below. An empty quantity parses as zero and is not reached
// even though remaining is −6100. When no plan is chosen, nothing is worked out.
void TestWeighingCalc::planProgress_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("done");
    QTest::addColumn<bool>("workedOut");
    QTest::addColumn<QString>("willDone");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<bool>("reached");
    QTest::newRow("exceeded") << true << "50000"
                              << "45000" << true << "51000"
                              << "-1000" << true;
    QTest::newRow("still open") << true << "50000"
                                << "" << true << "6000"
                                << "44000" << false;
    QTest::newRow("exactly reached") << true << "51000"
                                     << "45000" << true << "51000"
                                     << "0" << true;
    QTest::newRow("no planned quantity") << true << ""
                                         << "100" << true << "6100"
                                         << "-6100" << false;
    // 70.15 + 6000 = 6070.15, and 6100 − 6070.15 = 29.85.
    QTest::newRow("decimals of the plan") << true << "6100"
                                          << "70.15" << true << "6070.15"
                                          << "29.85" << false;
    QTest::newRow("no plan chosen") << false << "50000"
                                    << "45000" << false << ""
                                    << "" << false;
}

void TestWeighingCalc::planProgress()
{
    QFETCH(bool, chosen);
    QFETCH(QString, quantity);
    QFETCH(QString, done);
    EntryValues v;
    v.gross = at(QStringLiteral("18000"), 0);
    v.tare = at(QStringLiteral("12000"), 0);
    v.planChosen = chosen;
    // Quantity and done are read at six decimals; toPlainText then drops the trailing zeros for
    // the comparison.
    v.planQuantity = at(quantity, 6);
    v.planDone = at(done, 6);
    CalcRules r;
    r.weightDecimals = 0;
    const EntryFigures f = CalculateEntry(v, r);
    QCOMPARE(f.settlement.toText(), QStringLiteral("6000"));
    QTEST(f.planWorkedOut, "workedOut");
    // When no plan is chosen, willDone and remaining are not compared.
    if (f.planWorkedOut) {
        QTEST(f.planWillDone.toPlainText(), "willDone");
        QTEST(f.planRemaining.toPlainText(), "remaining");
    }
    QTEST(f.planReached, "reached");
}

// Rows for the settlement in words, given at two decimals of a tonne. A settlement in kilograms is
// divided by 1000 first, so 31950 − 12000 = 19950 kg and 31.95 − 12 = 19.95 t give the same words.
void TestWeighingCalc::settlementInWordsIsInTonnes_data()
{
    QTest::addColumn<bool>("kg");
    QTest::addColumn<int>("weightDecimals");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("words");
    QTest::newRow("kilograms") << true << 0 << "31950"
                               << "12000"
                               << "壹拾玖点玖伍吨";
    QTest::newRow("tonnes") << false << 2 << "31.95"
                            << "12"
                            << "壹拾玖点玖伍吨";
    // Two decimals of a tonne, ties away from zero whatever the binary value: 18.005 and 20.455 lie just
    // below their ties as doubles.
    QTest::newRow("kilograms on a tie") << true << 0 << "30005"
                                        << "12000"
                                        << "壹拾捌点零壹吨";
    // 32.455 − 12 = 20.455 t rounds to 20.46; in the next row, 20.454 rounds down to 20.45.
    QTest::newRow("tonnes on a tie") << false << 3 << "32.455"
                                     << "12"
                                     << "贰拾点肆陆吨";
    QTest::newRow("tonnes below a tie") << false << 3 << "32.454"
                                        << "12"
                                        << "贰拾点肆伍吨";
    // No settlement weight has no words (a bare "吨" would print).
    QTest::newRow("no settlement weight") << false << 3 << "12"
                                          << "12"
                                          << "";
}

// Only the gross, the tare and the unit are set; every other value stays at its default.
void TestWeighingCalc::settlementInWordsIsInTonnes()
{
    QFETCH(bool, kg);
    QFETCH(int, weightDecimals);
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    EntryValues v;
    v.gross = at(gross, weightDecimals);
    v.tare = at(tare, weightDecimals);
    CalcRules r;
    r.weightDecimals = weightDecimals;
    r.weightUnitKg = kg;
    QTEST(CalculateEntry(v, r).settlementInWords, "words");
}

// Rows for counting. PieceWeight divides the sample weight by the sample count: 10.5 / 50 = 0.210.
// An empty count counts as one, giving 10.500, while a zero count or a zero sample weight gives no
// piece weight. GoodsCount divides the goods weight by the unit weight: 2100 / 0.21 = 10000.000,
// and 5 / 2 = 2.5 rounds up to 3.000. An empty unit weight counts as one; a zero goods weight or a
// zero unit weight gives no count.
void TestWeighingCalc::counting_data()
{
    QTest::addColumn<QString>("sampleWeight");
    QTest::addColumn<QString>("sampleCount");
    QTest::addColumn<QString>("pieceWeight"); // "" for none
    QTest::addColumn<QString>("goodsWeight");
    QTest::addColumn<QString>("unitWeight");
    QTest::addColumn<QString>("goodsCount");
    QTest::newRow("sample of 50 pieces") << "10.5"
                                         << "50"
                                         << "0.210"
                                         << "2100"
                                         << "0.21"
                                         << "10000.000";
    QTest::newRow("empty sample count counts one") << "10.5"
                                                   << ""
                                                   << "10.500"
                                                   << "21"
                                                   << "10.5"
                                                   << "2.000";
    QTest::newRow("sample of no pieces") << "10.5"
                                         << "0"
                                         << ""
                                         << "100"
                                         << "0.5"
                                         << "200.000";
    QTest::newRow("goods count rounds half up") << ""
                                                << ""
                                                << ""
                                                << "5"
                                                << "2"
                                                << "3.000";
    QTest::newRow("empty unit weight counts one") << ""
                                                  << ""
                                                  << ""
                                                  << "100"
                                                  << ""
                                                  << "100.000";
    QTest::newRow("no goods weight") << ""
                                     << ""
                                     << ""
                                     << "0"
                                     << "0.5"
                                     << "";
    QTest::newRow("unit weight 0") << ""
                                   << ""
                                   << ""
                                   << "100"
                                   << "0"
                                   << "";
}

void TestWeighingCalc::counting()
{
    QFETCH(QString, sampleWeight);
    QFETCH(QString, sampleCount);
    QFETCH(QString, goodsWeight);
    QFETCH(QString, unitWeight);
    // An empty cell becomes std::nullopt rather than zero, which is what lets an empty count act
    // as one while an explicit 0 does not.
    const auto optional = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<FixedPoint>(at(text, 3));
    };
    // All counting inputs are parsed at three decimals, and both results are asked for at three;
    // pieceWeight is not fed into GoodsCount, which takes unitWeight instead.
    const std::optional<FixedPoint> piece = PieceWeight(at(sampleWeight, 3), optional(sampleCount), 3);
    QTEST(piece ? piece->toText() : QString(), "pieceWeight");
    const std::optional<FixedPoint> count = GoodsCount(at(goodsWeight, 3), optional(unitWeight), 3);
    QTEST(count ? count->toText() : QString(), "goodsCount");
}

// QTEST_APPLESS_MAIN runs the tests without a QApplication, since nothing here creates a widget.
QTEST_APPLESS_MAIN(TestWeighingCalc)
#include "test_weighingcalc.moc"

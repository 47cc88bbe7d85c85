/*
 * Turns a weighing's entered numbers into the figures that are shown, stored and printed, and
 * reads the settings codes that steer that work. CalculateEntry is the only computation: it brings
 * each weight to the station's weight decimals, checks gross against tare and the deductions
 * against the net, then works out the settlement words, the plan progress and the amount.
 * amountBasisFor and the decimals readers turn settings texts into CalcRules fields. PieceWeight
 * and GoodsCount do count-by-weight division on FixedPoint values. The WeighingCalc helpers format
 * and read doubles for figures that are not a record's.
 */
#include "weighing/records/weighingcalc.h"

#include "frame/capitalnumerals.h"
#include "platform/apperror.h"

#include <algorithm>
#include <cmath>

const char *const PlanNearlyDoneMessage = "注意：此单计划任务号即将完成或超额完成！";

namespace WeighingCalc {

QString formatFixed(double value, int decimals, int width)
{
    return DecimalText::fixed(value, decimals, width);
}

// Blank text is a valid 0, so an untouched field reads as zero and not as an error; a non-finite
// parse result is treated the same as text that is no number.
double readNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        if (ok)
            *ok = true;
        return 0;
    }
    bool isNumber = false;
    const double v = t.toDouble(&isNumber);
    if (ok)
        *ok = isNumber && std::isfinite(v);
    return isNumber && std::isfinite(v) ? v : 0;
}

QString plainNumber(double value)
{
    return DecimalText::shortest(value);
}

// The rounding places come from the terms' own shortest texts: for 100, -70.15 and -20 they are 0,
// 2 and 0, so the sum 9.8499… is fixed at 2 places as "9.85", read back and printed plain.
QString plainSum(std::initializer_list<double> terms)
{
    double sum = 0;
    int decimals = 0;
    for (double t : terms) {
        sum += t;
        const QString text = plainNumber(t);
        const int point = text.indexOf(QLatin1Char('.'));
        decimals = std::max(decimals, point < 0 ? 0 : int(text.size()) - point - 1);
    }
    return plainNumber(readNumber(formatFixed(sum, decimals, 0)));
}

// "7" clamps to 5, "-1" to 0, and "x" or an empty text gives 2.
int weightDecimalsFor(const QString &code0404)
{
    bool ok = false;
    const int n = code0404.trimmed().toInt(&ok);
    return ok ? std::clamp(n, 0, 5) : 2;
}

// Any text other than "1" or "2", including empty, gives 2 places.
int amountDecimalsFor(const QString &code0413)
{
    const QString c = code0413.trimmed();
    if (c == QLatin1String("1"))
        return 0;
    if (c == QLatin1String("2"))
        return 1;
    return 2;
}

} // namespace WeighingCalc

AmountBasis amountBasisFor(const QString &code0410)
{
    // The codes "1" to "6" in the order of the bases.
    static const AmountBasis bases[] = {AmountBasis::Typed,       AmountBasis::Net,
                                        AmountBasis::Gross,       AmountBasis::Settlement,
                                        AmountBasis::GoodsWeight, AmountBasis::Pieces};
    const QString c = code0410.trimmed();
    // Only a single character from "1" to "6" maps to an index: "3" gives 2 (Gross), while "0",
    // "10" and "" give -1 and fall through to Unchanged.
    const int n = c.size() == 1 ? c.at(0).unicode() - u'1' : -1;
    return n >= 0 && n < 6 ? bases[n] : AmountBasis::Unchanged;
}

namespace {

// What DECIMAL(18,6) holds before the point.
constexpr qint64 LargestWhole = 999999999999;

// The capital-numeral texts refuse values no ticket shows; the words stay empty then.
template <typename Convert> QString wordsOf(Convert convert, double value)
{
    try {
        return convert(value);
    } catch (const AppError &) {
        return {};
    }
}

// Whether the basis keeps the entry's own amount rather than working one out.
bool keepsTypedAmount(const EntryValues &v, AmountBasis basis)
{
    // GoodsWeight and Pieces work out an amount only when their figure is there; a goods weight of
    // 0 or no pieces typed keeps the entry's own amount. Pieces typed as 0 still count as entered,
    // so the amount works out to 0.
    switch (basis) {
    case AmountBasis::Net:
    case AmountBasis::Gross:
    case AmountBasis::Settlement:
        return false;
    case AmountBasis::GoodsWeight:
        return !v.goodsWeight.isPositive();
    case AmountBasis::Pieces:
        return !v.pieces;
    case AmountBasis::Typed:
    case AmountBasis::Unchanged:
        return true;
    }
    return true;
}

// The figure the amount is worked out from, for a basis that works one out.
FixedPoint amountBase(const EntryValues &v, const EntryFigures &f, AmountBasis basis)
{
    // Only reached for the bases for which keepsTypedAmount is false, so the Typed and Unchanged
    // branches give an empty value that is never multiplied.
    switch (basis) {
    case AmountBasis::Net:
        return f.net;
    case AmountBasis::Gross:
        return v.gross;
    case AmountBasis::Settlement:
        return f.settlement;
    case AmountBasis::GoodsWeight:
        return v.goodsWeight;
    case AmountBasis::Pieces:
        return v.pieces.value_or(FixedPoint());
    case AmountBasis::Typed:
    case AmountBasis::Unchanged:
        break;
    }
    return {};
}

// The figures computed so far are kept, so the caller still sees the net and settlement that led
// to the refusal.
EntryFigures refused(EntryFigures f, EntryFigures::Refusal refusal, const QString &message)
{
    f.refusal = refusal;
    f.message = message;
    return f;
}

void workOutPlan(const EntryValues &v, EntryFigures &f)
{
    // With the plan quantity 100, 80 already done and a settlement of 25: 105 will be done, -5
    // remains, and the plan counts as reached. A plan quantity of 0 is never reached.
    if (!v.planChosen || !f.settlement.isPositive())
        return;
    f.planWorkedOut = true;
    f.planWillDone = f.settlement + v.planDone;
    f.planRemaining = v.planQuantity - v.planDone - f.settlement;
    f.planReached = !f.planRemaining.isPositive() && v.planQuantity.isPositive();
}

} // namespace

bool operator==(const EntryValues &a, const EntryValues &b)
{
    // Covers every EntryValues field, the shown plan figures included, so any change to an entered
    // or shown number makes two entries differ.
    return a.gross == b.gross && a.tare == b.tare && a.packaging == b.packaging &&
           a.deduction == b.deduction && a.pieces == b.pieces && a.unitPrice == b.unitPrice &&
           a.typedAmount == b.typedAmount && a.unitWeight == b.unitWeight && a.goodsWeight == b.goodsWeight &&
           a.goodsCount == b.goodsCount && a.moisture == b.moisture && a.oil == b.oil &&
           a.impurity == b.impurity && a.addition == b.addition && a.planChosen == b.planChosen &&
           a.planQuantity == b.planQuantity && a.planDone == b.planDone && a.planWillDone == b.planWillDone &&
           a.planRemaining == b.planRemaining;
}

EntryFigures CalculateEntry(const EntryValues &v, const CalcRules &rules)
{
    // The zeros are set at their column decimals first, so an incomplete or refused entry still
    // carries correctly scaled figures.
    const int wd = rules.weightDecimals;
    const int ad = rules.amountDecimals;
    EntryFigures f;
    f.net = FixedPoint::zero(wd);
    f.settlement = FixedPoint::zero(wd);
    f.price = FixedPoint::zero(FixedPoint::ColumnDecimals);
    f.amount = FixedPoint::zero(ad);
    f.amountInWords = QStringLiteral("0");
    const FixedPoint gross = v.gross.at(wd);
    const FixedPoint tare = v.tare.at(wd);
    const FixedPoint packaging = v.packaging.at(wd);
    const FixedPoint deduction = v.deduction.at(wd);
    // Completeness depends only on both weights being above 0; one weight alone is a first pass
    // and returns here with zero figures and no refusal.
    f.complete = gross.isPositive() && tare.isPositive();
    f.amountTyped = keepsTypedAmount(v, rules.amountBasis);
    if (!f.complete)
        return f;
    if (gross < tare) {
        return refused(f, EntryFigures::Refusal::GrossBelowTare,
                       QStringLiteral("毛重 %1 小于皮重 %2，净重不能为负数，请改正！")
                           .arg(gross.toText(), tare.toText()));
    }
    // With gross 30.00, tare 10.00, packaging 0.50 and deduction 1.00, the net is 20.00 and the
    // settlement 18.50.
    f.net = gross - tare;
    f.settlement = f.net - packaging - deduction;
    if (f.settlement.isNegative()) {
        // The settlement is reset to 0 before refusing, so a negative weight is never handed on.
        f.settlement = FixedPoint::zero(wd);
        return refused(f, EntryFigures::Refusal::DeductionsAboveNet,
                       QStringLiteral("包装物重量 %1 加另扣量 %2 超过净重 %3，结算重量不能为负数，请改正！")
                           .arg(packaging.toText(), deduction.toText(), f.net.toText()));
    }
    // The words always name tonnes, whatever unit the station weighs in; no settlement weight has none
    // (a bare "吨" would print on the ticket). They word two decimals of a tonne, rounded here by the
    // records' rule (18005 kg is 18.01 t), not by the binary value's.
    if (f.settlement.isPositive()) {
        // Kilograms become tonnes by moving the point three places over the same units, with no
        // binary division: 18005 kg becomes 18.005 t.
        const FixedPoint tonnes =
            rules.weightUnitKg ? FixedPoint::fromUnits(f.settlement.units(), f.settlement.decimals() + 3)
                               : f.settlement;
        f.settlementInWords = wordsOf(&WeightToCapitalTons, tonnes.at(2).toDouble());
    }
    workOutPlan(v, f);

    f.hasNet = f.net.isPositive();
    if (!f.hasNet)
        return f;
    f.price = v.unitPrice.at(FixedPoint::ColumnDecimals);
    // The price is stored only once there is a net; a typed amount that is missing stores as 0.
    if (f.amountTyped) {
        f.amount = v.typedAmount.value_or(FixedPoint::zero(ad)).at(ad);
    } else {
        const FixedPoint base = amountBase(v, f, rules.amountBasis);
        const std::optional<FixedPoint> amount = FixedPoint::product(base, f.price, ad);
        // A product that cannot be formed, or whose whole part passes what the column holds,
        // refuses the record rather than storing a cut value.
        if (!amount || amount->at(0).units() > LargestWhole) {
            return refused(f, EntryFigures::Refusal::AmountTooLarge,
                           QStringLiteral("金额超出范围（%1 × 单价 %2），请核对单价！")
                               .arg(base.toPlainText(), f.price.toPlainText()));
        }
        f.amount = *amount;
        // The minimum also raises an amount of 0 from a zero price.
        if (rules.minimumAmount && f.amount < *rules.minimumAmount)
            f.amount = rules.minimumAmount->at(ad);
    }
    f.amountInWords = wordsOf(&MoneyToCapital, f.amount.toDouble());
    return f;
}

std::optional<FixedPoint> PieceWeight(const FixedPoint &sampleWeight,
                                      const std::optional<FixedPoint> &sampleCount, int weightDecimals)
{
    if (!sampleWeight.isPositive())
        return std::nullopt;
    // With a sample of 10.00 and a count of 4, one piece weighs 2.50; a quotient that cannot be
    // formed is passed on as nothing.
    const FixedPoint count = sampleCount.value_or(FixedPoint::fromUnits(1, 0)).at(weightDecimals);
    return FixedPoint::quotient(sampleWeight.at(weightDecimals), count, weightDecimals);
}

std::optional<FixedPoint> GoodsCount(const FixedPoint &goodsWeight,
                                     const std::optional<FixedPoint> &unitWeight, int weightDecimals)
{
    if (!goodsWeight.isPositive())
        return std::nullopt;
    const FixedPoint unit = unitWeight.value_or(FixedPoint::fromUnits(1, 0)).at(weightDecimals);
    // Divided to whole pieces and then widened back to the weight decimals: 100.00 over 3.00 gives
    // 33, stored as 33.00.
    const std::optional<FixedPoint> count = FixedPoint::quotient(goodsWeight.at(weightDecimals), unit, 0);
    if (!count)
        return std::nullopt;
    return count->at(weightDecimals);
}

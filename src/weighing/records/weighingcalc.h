#pragma once

#include "weighing/records/fixedpoint.h"

#include <QString>

#include <initializer_list>
#include <optional>

// Decimal texts of doubles, for what is shown and printed of numbers that are not a record's figures.
namespace WeighingCalc {

// printf-style "%<width>.<decimals>f", with ties rounded away from zero on the value's shortest
// decimal text (0.125 -> "0.13", 2.675 -> "2.68"), whatever the binary value underneath is.
QString formatFixed(double value, int decimals, int width = 8);
// The field text read as a number: blanks trimmed, an empty text counts as 0. Text that is no
// number gives 0 and *ok false.
double readNumber(const QString &text, bool *ok = nullptr);
// The shortest decimal text of up to 15 significant digits, no exponent, no trailing zeros.
QString plainNumber(double value);
// The sum of the terms in plain format, rounded to the most decimals any term carries, so that
// 100 - 70.15 - 20 is 9.85 and not the binary 9.849999....
QString plainSum(std::initializer_list<double> terms);

// Settings code "0404" as a number of decimals (0 to 5; anything unreadable gives 2, the default).
int weightDecimalsFor(const QString &code0404);
// Settings code "0413": "1" to the yuan, "2" to the jiao, "3" to the fen.
int amountDecimalsFor(const QString &code0413);

} // namespace WeighingCalc

// What the amount of a weighing is worked out from (settings code "0410").
enum class AmountBasis {
    Typed,       // "1": typed by hand
    Net,         // "2": 净重 × 单价
    Gross,       // "3": 毛重 × 单价
    Settlement,  // "4": 结算重量 × 单价
    GoodsWeight, // "5": 货物重量 × 单价, when there is a goods weight
    Pieces,      // "6": 件数 × 单价, when pieces are entered
    Unchanged,   // any other value: the amount is the entry's own
};
AmountBasis amountBasisFor(const QString &code0410);

// The settings the figures of a weighing follow, read once.
struct CalcRules
{
    int weightDecimals = 2; // "0404"
    int amountDecimals = 2; // "0413"
    AmountBasis amountBasis = AmountBasis::Unchanged;
    std::optional<FixedPoint> minimumAmount; // "6002"; none when blank or no number
    bool weightUnitKg = false;               // "0403" = "1"; the words always name tonnes
};

// The numbers of the entry being weighed, as the operator typed or took them: weights at the station's
// weight decimals, the price and the other stored numbers at the decimals their columns keep.
struct EntryValues
{
    FixedPoint gross;                      // 毛重
    FixedPoint tare;                       // 皮重
    FixedPoint packaging;                  // 包装物重量
    FixedPoint deduction;                  // 另扣量
    std::optional<FixedPoint> pieces;      // 件数; none when nothing is typed
    FixedPoint unitPrice;                  // 单价, or the station's price when none is typed
    std::optional<FixedPoint> typedAmount; // 金额 as the field holds it, for the bases that keep it
    FixedPoint unitWeight, goodsWeight, goodsCount; // 单件重量, 货物重量, 货物数量
    FixedPoint moisture, oil, impurity, addition;   // 水份, 含油, 杂质, 另增
    // The chosen plan order, as the plan panel shows it.
    bool planChosen = false;                // 计划单号 neither empty nor "0"
    FixedPoint planQuantity, planDone;      // 计划数量, 已完成
    FixedPoint planWillDone, planRemaining; // 将完成, 剩余 as shown before
};

// The same numbers: each weight, price and amount the same value (1.50 is 1.5), the same ones absent.
bool operator==(const EntryValues &a, const EntryValues &b);
inline bool operator!=(const EntryValues &a, const EntryValues &b)
{
    return !(a == b);
}

// The figures of a weighing: what the screen shows, the save stores and the ticket prints.
struct EntryFigures
{
    enum class Refusal { None, GrossBelowTare, DeductionsAboveNet, AmountTooLarge };
    Refusal refusal = Refusal::None;
    QString message; // for the operator, naming the figures; empty without a refusal

    bool complete = false; // both weights above 0: 是否完成 是
    bool hasNet = false;   // a net weight above 0: an amount and a price are stored
    FixedPoint net;        // 净重, 0 without both weights
    FixedPoint settlement; // 结算重量 = 净重 − 包装物重量 − 另扣量, 0 without both weights
    FixedPoint price;      // 单价 as stored: 0 without a net
    FixedPoint amount;     // 金额 as stored: 0 without a net
    bool amountTyped = false;  // the amount is the entry's own, not worked out
    QString amountInWords;     // 备用字段6: "0" without a net
    QString settlementInWords; // 备用字段7: empty without a settlement weight

    // The plan order's progress with this weighing; only worked out for a settlement weight on a
    // chosen plan, otherwise the shown figures stay.
    bool planWorkedOut = false;
    FixedPoint planWillDone, planRemaining;
    bool planReached = false; // completed or exceeded: "注意：此单计划任务号即将完成或超额完成！"

    bool ok() const { return refusal == Refusal::None; }
};

extern const char *const PlanNearlyDoneMessage;

// The one computation of a weighing's figures, from its values alone. Net = gross − tare when both
// are above 0; settlement = net − packaging − deduction, each deduction at the weight decimals; the
// amount = basis × price rounded once to the amount's decimals, raised to the minimum amount; the
// words from the amount and the settlement weight. A gross below the tare, or deductions above the
// net, make a record that cannot be stored: the figures then carry the refusal.
EntryFigures CalculateEntry(const EntryValues &values, const CalcRules &rules);

// Counting by weight: the weight of one piece from the sample (an empty count counting one), and the
// number of goods from the goods weight (an empty unit weight counting one), rounded to whole pieces.
// Nothing when there is nothing to count from (no weight, a count or unit weight of 0).
std::optional<FixedPoint> PieceWeight(const FixedPoint &sampleWeight,
                                      const std::optional<FixedPoint> &sampleCount, int weightDecimals);
std::optional<FixedPoint> GoodsCount(const FixedPoint &goodsWeight,
                                     const std::optional<FixedPoint> &unitWeight, int weightDecimals);

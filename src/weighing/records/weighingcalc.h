#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

// The number rules of the weighing entry: every value is read from its field's text, formatted,
// read back and written as text, so the screen, the save and the ticket all agree on the digits.
namespace WeighingCalc {

// printf-style "%<width>.<decimals>f", with ties rounded away from zero on the value's shortest
// decimal text (0.125 -> "0.13", 2.675 -> "2.68"), whatever the binary value underneath is.
QString formatFixed(double value, int decimals, int width = 8);
// The field text read as a number: blanks trimmed, an empty text counts as 0. Text that is no
// number gives 0 and *ok false.
double readNumber(const QString &text, bool *ok = nullptr);
// A value formatted with `decimals` and read back.
double fmt(double value, int decimals);
double fmtText(const QString &text, int decimals);
// The shortest decimal text of up to 15 significant digits, no exponent, no trailing zeros.
QString plainNumber(double value);
// The sum of the terms in plain format, rounded to the most decimals any term carries, so that
// 100 - 70.15 - 20 is 9.85 and not the binary 9.849999....
QString plainSum(std::initializer_list<double> terms);

// Settings code "0404" as a number of decimals (0 to 5; anything unreadable gives 2, the default).
int weightDecimalsFor(const QString &code0404);
// Settings code "0413": "1" to the yuan, "2" to the jiao, "3" to the fen.
int amountDecimalsFor(const QString &code0413);

// Gross minus tare, each rounded to the weight decimals first. One computation for the screen
// and the save, so the stored net is the one the operator saw.
double netDifference(const QString &gross, const QString &tare, int decimals);
// The net weight a record stores: only a weighing with both weights above 0 has one; "0" otherwise.
QString storedNet(const QString &gross, const QString &tare, int decimals);

} // namespace WeighingCalc

// The number fields of the entry, as texts (the controls named in brackets).
struct EntryNumbers
{
    QString gross;         // 毛重 db_maozhong
    QString tare;          // 皮重 db_pizhong
    QString net;           // 净重 db_jinzhong
    QString packaging;     // 包装物重 db_baozhuang
    QString deduction;     // 另扣 db_lingkou
    QString result;        // 结果重量 db_jgzl
    QString pieces;        // 件数 db_jieshu
    QString amount;        // 金额 db_jine
    QString sampleWeight;  // 样本重量 db_yangben
    QString sampleCount;   // 样本数量 db_ybsl
    QString unitWeight;    // 单件重量 db_djzl
    QString goodsWeight;   // 货物重量 db_hwzl
    QString goodsCount;    // 货物数量 db_hwsl
    QString planNo;        // 计划单号 db_jhdh
    QString resultInWords; // 备用字段7 db_by7
    QString planQuantity;  // 计划数量 ed_jhsl
    QString planWillDone;  // 将完成 ed_jwc
    QString planRemaining; // 剩余 ed_sy
};

struct CalcSettings
{
    int weightDecimals = 2;                  // "0404"
    QString amountBasis;                     // "0410"
    int amountDecimals = 0;                  // "0413"
    QString unitPrice = QStringLiteral("0"); // "6001", replaced by a typed 单价
    QString minimumAmount;                   // "6002"
    bool weightUnitKg = false;               // "0403" = "1"
    std::function<QString(double tonnes)> weightToCapitalTons;
};

// The chosen plan order's progress; it outlives one entry (the save moves PlanWillDone into PlanDone).
struct PlanProgress
{
    QString PlanQuantity;
    QString PlanDone;
    QString PlanWillDone;
    QString PlanRemaining;
    QString PlanState; // "1" still open after this weighing, "2" completed or exceeded
};

struct RecalcOutcome
{
    bool planWarning = false; // show "注意：此单计划任务号即将完成或超额完成！"
};

extern const char *const PlanNearlyDoneMessage;

RecalcOutcome RecalculateEntry(EntryNumbers &e, const CalcSettings &s, PlanProgress &plan);

// Counting by weight.
void CountPieceWeight(EntryNumbers &e, const CalcSettings &s); // 单件重量 from the sample
void CountGoods(EntryNumbers &e, const CalcSettings &s);       // 货物数量 from the goods weight

// Clears what follows from the two weights when there is no net weight to work from.
void clearDeductions(EntryNumbers &e);     // 包装物重, 另扣, 结果重量
void clearDerivedWeights(EntryNumbers &e); // the same and 净重

// Which field the operator changed (a key-up in it, or a reading written into it).
enum class EntryChange {
    Gross,
    PlanNo,
    Tare,
    Packaging,
    Deduction,
    UnitPrice,
    Pieces,
    GoodsCount,
    SampleWeight,
    SampleCount,
    UnitWeight,
    GoodsWeight,
};

// Runs what a change of that field recomputes. `unitPriceText` is the 单价 field, read only for
// EntryChange::UnitPrice (a price typed there becomes the unit price of later computations; an empty
// field leaves the kept price as it is).
RecalcOutcome ApplyEntryChange(EntryChange change, EntryNumbers &e, CalcSettings &s, PlanProgress &plan,
                               const QString &unitPriceText = {});

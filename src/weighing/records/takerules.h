#pragma once

#include "weighing/records/weighingcalc.h"

#include <QString>

// How a taken reading enters the entry. No stability is required: any reading that is not
// empty can be taken, a zero one included.
enum class TakeKind {
    Decide, // 取重量: the rules decide whether the reading is the gross or the tare
    Gross,  // a click on the caption 毛重
    Tare,   // a click on the caption 皮重
};

// What the take leaves for the entry to do.
enum class TakeFollowUp {
    Recalculate,     // RecalculateEntry
    ClearDeductions, // clear 包装物重, 另扣, 结果重量
    ClearDerived,    // clear those and 净重
};

struct TakeResult
{
    bool taken = false;
    QString refusal; // the warning for the operator when nothing was taken
    bool focusPlate = false;
    TakeFollowUp followUp = TakeFollowUp::Recalculate;
};

// The checks and the rules of one take. `scale` is "1" or "2", `reading` that indicator's text.
// On success the entry's 毛重 and 皮重 hold the result and the follow-up has been applied.
TakeResult TakeWeight(TakeKind kind, const QString &scale, const QString &plate, const QString &reading,
                      EntryNumbers &e, const CalcSettings &s, PlanProgress &plan,
                      RecalcOutcome *recalc = nullptr);

// The bare rules on two weights (texts) and the formatted reading; returns the follow-up.
TakeFollowUp TakeAsGross(QString &gross, QString &tare, const QString &w, int decimals);
TakeFollowUp TakeAsTare(QString &gross, QString &tare, const QString &w, int decimals);
TakeFollowUp TakeScaleWeight(QString &gross, QString &tare, const QString &w, int decimals);

// The 1# reading for 样本重量 or 货物重量: the formatted reading, or the refusal text.
struct SampleTake
{
    QString value;
    QString refusal;
};
SampleTake TakeForCounting(const QString &reading, int decimals);

extern const char *const PlateMissingMessage;

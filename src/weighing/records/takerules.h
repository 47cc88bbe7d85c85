#pragma once

#include "weighing/records/fixedpoint.h"

#include <QString>

#include <optional>

// How a taken reading enters the entry. No stability is required: any reading that is not
// empty can be taken, a zero one included.
enum class TakeKind {
    Decide, // 取重量: the rules decide whether the reading is the gross or the tare
    Gross,  // a click on the caption 毛重
    Tare,   // a click on the caption 皮重
};

// An indicator's reading as the screen read it from its display, at the weight decimals.
struct ScaleReading
{
    enum class State { Empty, NotANumber, Value };
    State state = State::Empty;
    FixedPoint value;
    QString unreadable; // the conversion's message for a display that holds no number
};

// The two weights of the entry, before and after a take; an empty field counts as 0.
struct TakenWeights
{
    FixedPoint gross;
    FixedPoint tare;
    bool grossChanged = false;
    bool tareChanged = false;
};

struct TakeResult
{
    bool taken = false;
    QString refusal; // the warning for the operator when nothing was taken
    bool focusPlate = false;
    // No net is left to work from: the packaging and the deduction typed for the last one go.
    bool clearsDeductions = false;
};

// The checks and the rules of one take. `scale` is "1" or "2", `reading` that indicator's. On success
// `weights` holds the entry's gross and tare after the take.
TakeResult TakeWeight(TakeKind kind, const QString &scale, const QString &plate, const ScaleReading &reading,
                      TakenWeights &weights);

// The 1# reading for 样本重量 or 货物重量, or the refusal text.
struct SampleTake
{
    std::optional<FixedPoint> value;
    QString refusal;
};
SampleTake TakeForCounting(const ScaleReading &reading);

extern const char *const PlateMissingMessage;

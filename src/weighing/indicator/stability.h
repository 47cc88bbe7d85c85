#pragma once

#include "weighing/indicator/readingstate.h"

#include <QDateTime>
#include <QString>

#include <optional>

#include "frame/weighingsettings.h"

enum class LightColour { Unchanged, Yellow, Red, Green };

// What automatic weighing sees on one indicator: no vehicle it may take (below the start weight, taken
// already, no reading), a vehicle above the start weight still settling, or one ready to be taken.
enum class AutoStanding { None, Settling, Ready };

// What one frame's reading means for the screen.
struct ReadingOutcome
{
    QString stabilityText;
    LightColour largeLights = LightColour::Unchanged;
    bool sourceLightsOff = false;
    // Take the weight now; with pressTakeWeight the screen presses 取重量, otherwise it writes the
    // reading into the gross weight field itself. Either way it then presses 保存. Asked on every
    // reading while the vehicle stands ready and is not stored yet.
    bool autoTake = false;
    bool pressTakeWeight = false;
    // Automatic mode, disarmed and still above the start weight: nothing is taken until it falls below.
    bool waitingForEmpty = false;
};

namespace Stability {
inline const QString kUnstable = QStringLiteral("未稳定...");
inline const QString kStable = QStringLiteral("稳定...");
inline const QString kStableAuto = QStringLiteral("稳定");

// Counts the reading into `state` and decides the stability text, the lights and the automatic
// taking for indicator 1# or 2#. `takeState`: what the screen did last with a weight.
// A start weight or dwell time that cannot be read as a number means no automatic taking (and no
// lights) rather than a guess; the readings still come in.
ReadingOutcome applyReading(int indicator, ScaleReadingState &state, const QString &reading,
                            const WeighingSettings &settings, TakeState takeState, const QDateTime &now);

// Where the indicator's vehicle stands for automatic weighing at `now`, from the state its last reading
// left.
AutoStanding standing(const ScaleReadingState &state, const WeighingSettings &settings, const QDateTime &now);

// The vehicle of `weight` was stored: nothing is taken until the weight falls below the start weight.
void stored(ScaleReadingState &state, std::optional<double> weight);

// The link to the indicator was lost: whatever stands on the scale when frames come again may be another
// vehicle than the one taken last.
void linkLost(ScaleReadingState &state);
} // namespace Stability

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Where automatic weighing stands on one indicator: armed, or its vehicle taken and the weight not yet
// back below the start weight.
enum class AutoTakeFlag { Armed, Taken };

// What the weighing screen did last with a weight: nothing since it was created, a weight taken into the
// entry, a record saved.
enum class TakeState { Created, Taken, Saved };

// What the link remembers of one indicator between frames; the link keeps one for each indicator.
struct ScaleReadingState
{
    QString LastReading;
    int StableCount = 0;   // equal readings in a row; 1 for a reading that differs from the one before
    QDateTime StableSince; // when the run last reached 3 or 4 equal readings
    AutoTakeFlag autoTake = AutoTakeFlag::Armed;
    // The weight taken automatically last, and whether the link was lost since: a vehicle that drove on
    // while no frame came in shows up with a weight of its own.
    std::optional<double> AutoTakenWeight;
    bool LostSinceAutoTake = false;
};

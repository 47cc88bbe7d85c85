#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// What the link remembers of one indicator between frames. It lives from the first frame to the end
// of the program: opening the weighing screen again does not reset it.
struct ScaleReadingState
{
    QString LastReading;
    int StableCount = 0;   // equal readings in a row; 1 for a reading that differs from the one before
    QDateTime StableSince; // when the run last reached 3 or 4 equal readings
    QString AutoTakeFlag =
        QStringLiteral("0"); // "0" armed, "2" taken and not yet back below the start weight
    // The weight taken automatically last, and whether the link was lost since: a vehicle that drove on
    // while no frame came in shows up with a weight of its own.
    std::optional<double> AutoTakenWeight;
    bool LostSinceAutoTake = false;
};

// The state of indicator 1# or 2#.
ScaleReadingState &readingState(int indicator);
// Back to a program start; tests use it between cases.
void resetReadingStates();

#include "weighing/indicator/stability.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Stability {

void linkLost(ScaleReadingState &state)
{
    if (state.AutoTakeFlag.trimmed() == QLatin1String("2"))
        state.LostSinceAutoTake = true;
}

ReadingOutcome applyReading(int indicator, ScaleReadingState &state, const QString &reading,
                            const WeighingSettings &settings, const QString &takeState, const QDateTime &now)
{
    ReadingOutcome out;
    if (reading == state.LastReading)
        ++state.StableCount;
    else
        state.StableCount = 1;
    state.LastReading = reading;

    const bool automatic = settings.mode == WeighingMode::Automatic;
    const std::optional<double> weight = WeighingSettings::weightOf(reading);
    const std::optional<double> start = settings.startWeight;
    const bool comparable = weight && start;
    const int count = state.StableCount;

    if (settings.mode == WeighingMode::Normal && (indicator == 2 || takeState == QLatin1String("2")))
        out.sourceLightsOff = true;

    out.stabilityText = count < 6 ? kUnstable : kStable;

    if (automatic && count < 3 && comparable) {
        if (*weight < *start)
            out.largeLights = LightColour::Yellow;
        else if (*weight > *start)
            out.largeLights = LightColour::Red;
    }
    if (automatic && count > 3 && comparable && *weight > *start)
        out.largeLights = LightColour::Green;
    if (automatic && (count == 3 || count == 4))
        state.StableSince = now;

    if (automatic && count > 6) {
        out.stabilityText = kStableAuto;
        const std::optional<double> dwell = settings.dwellMs;
        const bool dwelt = comparable && *weight > *start && dwell && *dwell > 0 &&
                           state.StableSince.isValid() && double(state.StableSince.msecsTo(now)) > *dwell;
        // After an outage a standing weight that differs from the one taken by more than the start
        // weight is another vehicle; one within it is the same vehicle still standing.
        if (dwelt && state.LostSinceAutoTake && state.AutoTakenWeight &&
            std::abs(*weight - *state.AutoTakenWeight) > std::max(*start, 1.0)) {
            state.AutoTakeFlag = QStringLiteral("0");
            state.LostSinceAutoTake = false;
        }
        bool flagOk = false;
        const bool armed = state.AutoTakeFlag.trimmed().toInt(&flagOk) == 0 && flagOk;
        if (dwelt && armed) {
            out.autoTake = true;
            state.AutoTakenWeight = weight;
            out.pressTakeWeight =
                settings.scaleCount == (indicator == 2 ? IndicatorCount::Two : IndicatorCount::One);
            // Disarmed before the screen saves: a dialog during the save lets further frames in,
            // and they must not take the same vehicle again.
            state.AutoTakeFlag = QStringLiteral("2");
        }
    }

    if (indicator == 2) {
        if (weight && *weight <= 0)
            state.AutoTakeFlag = QStringLiteral("0");
    } else if (comparable && *weight < *start) {
        state.AutoTakeFlag = QStringLiteral("0");
    }
    if (state.AutoTakeFlag.trimmed() == QLatin1String("0"))
        state.LostSinceAutoTake = false;
    out.waitingForEmpty = automatic && !out.autoTake && state.AutoTakeFlag.trimmed() == QLatin1String("2");
    return out;
}

} // namespace Stability

#include "weighing/indicator/stability.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Stability {

namespace {

bool armed(const ScaleReadingState &state)
{
    return state.autoTake == AutoTakeFlag::Armed;
}

// Stable longer than the dwell time above the start weight.
bool dwelt(const ScaleReadingState &state, const WeighingSettings &settings, const QDateTime &now)
{
    const std::optional<double> weight = WeighingSettings::weightOf(state.LastReading);
    const std::optional<double> start = settings.startWeight;
    const std::optional<double> dwell = settings.dwellMs;
    return state.StableCount > 6 && weight && start && *weight > *start && dwell && *dwell > 0 &&
           state.StableSince.isValid() && double(state.StableSince.msecsTo(now)) > *dwell;
}

} // namespace

AutoStanding standing(const ScaleReadingState &state, const WeighingSettings &settings, const QDateTime &now)
{
    const std::optional<double> weight = WeighingSettings::weightOf(state.LastReading);
    if (settings.mode != WeighingMode::Automatic || !weight || !settings.startWeight ||
        *weight <= *settings.startWeight || !armed(state))
        return AutoStanding::None;
    return dwelt(state, settings, now) ? AutoStanding::Ready : AutoStanding::Settling;
}

void stored(ScaleReadingState &state, std::optional<double> weight)
{
    state.autoTake = AutoTakeFlag::Taken;
    state.AutoTakenWeight = weight;
    state.LostSinceAutoTake = false;
}

void linkLost(ScaleReadingState &state)
{
    if (state.autoTake == AutoTakeFlag::Taken)
        state.LostSinceAutoTake = true;
}

ReadingOutcome applyReading(int indicator, ScaleReadingState &state, const QString &reading,
                            const WeighingSettings &settings, TakeState takeState, const QDateTime &now)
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

    if (settings.mode == WeighingMode::Normal && (indicator == 2 || takeState == TakeState::Saved))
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
        const bool ready = dwelt(state, settings, now);
        // After an outage a standing weight that differs from the one taken by more than the start
        // weight is another vehicle; one within it is the same vehicle still standing.
        if (ready && state.LostSinceAutoTake && state.AutoTakenWeight &&
            std::abs(*weight - *state.AutoTakenWeight) > std::max(*start, 1.0)) {
            state.autoTake = AutoTakeFlag::Armed;
            state.LostSinceAutoTake = false;
        }
        // Still armed while the screen takes and saves: only a stored record disarms (stored()), so a
        // take that was refused or a save that failed is asked for again on the readings that follow.
        if (ready && armed(state)) {
            out.autoTake = true;
            out.pressTakeWeight =
                settings.scaleCount == (indicator == 2 ? IndicatorCount::Two : IndicatorCount::One);
        }
    }

    if (indicator == 2) {
        if (weight && *weight <= 0)
            state.autoTake = AutoTakeFlag::Armed;
    } else if (comparable && *weight < *start) {
        state.autoTake = AutoTakeFlag::Armed;
    }
    if (state.autoTake == AutoTakeFlag::Armed)
        state.LostSinceAutoTake = false;
    out.waitingForEmpty = automatic && !out.autoTake && state.autoTake == AutoTakeFlag::Taken;
    return out;
}

} // namespace Stability

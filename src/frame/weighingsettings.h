#pragma once

#include <QString>

#include <optional>

// How the station weighs (settings code 5105).
enum class WeighingMode { Unknown, Normal, Automatic, Command };

// How many indicators the station weighs with ([DB] type: "1" or "2"). Any other text is neither count:
// such a station applies no stored layout, shows the 2# panel without opening its port and presses
// 取重量 on no automatic take.
enum class IndicatorCount { Unknown, One, Two };

// The weighing settings the indicator link reads for every frame (settings codes 5105, 5101, 5102 and
// the station's number of indicators), read once from their stored texts.
struct WeighingSettings
{
    WeighingMode mode = WeighingMode::Unknown;
    // Nothing where the stored text is no number: then nothing is taken automatically and no lights
    // are shown, rather than a guess.
    std::optional<double> startWeight;
    std::optional<double> dwellMs;
    IndicatorCount scaleCount = IndicatorCount::Unknown;

    // The one reading of the stored texts.
    static WeighingMode modeOf(const QString &stored);
    static std::optional<double> weightOf(const QString &stored);
    // Seconds as the settings form and the seed give them ("5"); a value above 60 is an older station's
    // milliseconds, since nobody waits a minute on a scale.
    static std::optional<double> dwellMsOf(const QString &stored);
    // Exactly "1" or "2", as the port set-up writes them; a hand-edited " 2" is neither.
    static IndicatorCount scaleCountOf(const QString &stored);
};

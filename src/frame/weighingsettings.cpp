/*
 * Turns stored setting texts into the weighing mode, numbers and indicator count; mode and count
 * match exact texts only, and anything else gives Unknown.
 */
#include "frame/weighingsettings.h"

WeighingMode WeighingSettings::modeOf(const QString &stored)
{
    if (stored == QLatin1String("1"))
        return WeighingMode::Normal;
    if (stored == QLatin1String("2"))
        return WeighingMode::Automatic;
    if (stored == QLatin1String("3"))
        return WeighingMode::Command;
    return WeighingMode::Unknown;
}

std::optional<double> WeighingSettings::weightOf(const QString &stored)
{
    bool ok = false;
    // Surrounding spaces are trimmed before parsing; empty or non-numeric text gives nothing.
    const double v = stored.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<double> WeighingSettings::dwellMsOf(const QString &stored)
{
    const std::optional<double> v = weightOf(stored);
    if (!v)
        return std::nullopt;
    // Example: "5" gives 5000 ms; "1500" is above 60 and stays 1500; exactly 60 becomes 60000.
    return *v > 60 ? *v : *v * 1000;
}

IndicatorCount WeighingSettings::scaleCountOf(const QString &stored)
{
    if (stored == QLatin1String("1"))
        return IndicatorCount::One;
    if (stored == QLatin1String("2"))
        return IndicatorCount::Two;
    return IndicatorCount::Unknown;
}

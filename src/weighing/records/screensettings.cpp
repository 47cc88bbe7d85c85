#include "weighing/records/screensettings.h"

#include "frame/sharedstate.h"
#include "frame/systemsettings.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"
#include "platform/programfolder.h"

#include <functional>
#include <map>

WeighingScreenSettings &ScreenSettings()
{
    static WeighingScreenSettings settings;
    return settings;
}

void resetScreenSettings()
{
    ScreenSettings() = WeighingScreenSettings();
}

namespace ScreenSettingCodes {

const QStringList &beforeRights()
{
    static const QStringList codes = {QStringLiteral("0302"), QStringLiteral("0401"), QStringLiteral("0403"),
                                      QStringLiteral("0404"), QStringLiteral("0410"), QStringLiteral("0413"),
                                      QStringLiteral("6001"), QStringLiteral("6002")};
    return codes;
}

const QStringList &afterRights()
{
    static const QStringList codes = {QStringLiteral("0409"), QStringLiteral("5101"), QStringLiteral("5102"),
                                      QStringLiteral("5105"), QStringLiteral("5110"), QStringLiteral("5106"),
                                      QStringLiteral("0406")};
    return codes;
}

} // namespace ScreenSettingCodes

namespace {

using Apply = std::function<void(const QString &)>;

const std::map<QString, Apply> &appliers()
{
    static const std::map<QString, Apply> map = [] {
        WeighingScreenSettings &w = ScreenSettings();
        SharedState &s = Shared();
        const auto oneOrTwo = [](const QString &v) { return v == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2"); };
        return std::map<QString, Apply>{
            {QStringLiteral("0302"), [&w](const QString &v) { w.TicketCompanyName = v; }},
            {QStringLiteral("0401"),
             [&s](const QString &v) {
                 s.TicketTemplatePath = SystemSettings::ticketTemplatePath(v);
             }},
            {QStringLiteral("0403"),
             [&w](const QString &v) { w.WeightUnitText = v == QLatin1String("1") ? QStringLiteral("kg") : QStringLiteral("吨"); }},
            {QStringLiteral("0404"), [&w](const QString &v) { w.WeightDecimals = v; }},
            {QStringLiteral("0410"), [&w](const QString &v) { w.AmountBasis = v; }},
            {QStringLiteral("0413"), [&w](const QString &v) { w.AmountDecimals = v; }},
            {QStringLiteral("6001"),
             [&w](const QString &v) { w.UnitPrice = v.trimmed().isEmpty() ? QStringLiteral("0") : v; }},
            {QStringLiteral("6002"), [&w](const QString &v) { w.MinimumAmount = v; }},
            {QStringLiteral("0409"), [&w, oneOrTwo](const QString &v) { w.ClearMode = oneOrTwo(v); }},
            {QStringLiteral("5101"), [&s](const QString &v) { s.StartWeightThreshold = v; }},
            {QStringLiteral("5102"), [&s](const QString &v) { s.AutoStableSeconds = v; }},
            {QStringLiteral("5105"), [&s](const QString &v) { s.WeighingMode = v; }},
            {QStringLiteral("5110"), [&w](const QString &v) { w.PrintSwitch = v; }},
            {QStringLiteral("5106"), [&w](const QString &v) { w.TypeAheadSwitch = v; }},
            {QStringLiteral("0406"), [&w](const QString &v) { w.PassMode = v; }},
        };
    }();
    return map;
}

} // namespace

void ReadScreenSetting(const QString &code)
{
    const auto applier = appliers().find(code);
    if (applier == appliers().end())
        return;
    std::optional<QString> value;
    try {
        value = SystemSettings::readCode(code);
    } catch (const DbError &e) {
        MessageLayer::showMessage(nullptr, e.message());
        return;
    }
    if (value)
        applier->second(*value);
}

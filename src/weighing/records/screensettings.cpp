/*
 * Keeps the weighing screen's settings in one program-wide object. It turns each setting code's
 * stored text into a typed value, either there or in the shared weighing values. A table built
 * once maps each code to a setter. ReadScreenSetting fetches a code's text through SystemSettings
 * and hands it to that setter, while ApplyScreenSetting does the same with text already in hand.
 * The code lists say which codes are read before and after rights are applied, and which feed the
 * weighing figures.
 */
#include "weighing/records/screensettings.h"

#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "frame/systemsettings.h"
#include "platform/apperror.h"
#include "platform/operatormessages.h"
#include "platform/programfolder.h"
#include "weighing/records/weighingcalc.h"

#include <functional>
#include <map>

WeighingScreenSettings &ScreenSettings()
{
    // A function-local static, so the object exists from first use and the setters' references to
    // it stay valid for the life of the program.
    static WeighingScreenSettings settings;
    return settings;
}

void resetScreenSettings()
{
    // Assigns into the same object rather than replacing it, so the references held by the setters
    // still reach it. The shared weighing values are not reset.
    ScreenSettings() = WeighingScreenSettings();
}

CalcRules WeighingScreenSettings::calcRules() const
{
    // Copies only the five fields the calculation codes set; company name, price and the display
    // flags stay out.
    CalcRules r;
    r.weightDecimals = weightDecimals;
    r.amountDecimals = amountDecimals;
    r.amountBasis = amountBasis;
    r.minimumAmount = minimumAmount;
    r.weightUnitKg = weightUnitKg;
    return r;
}

namespace ScreenSettingCodes {

const QStringList &beforeRights()
{
    static const QStringList codes = {SettingCode::CompanyName, SettingCode::TicketTemplate,
                                      SettingCode::WeightUnit,  SettingCode::WeightDecimals,
                                      SettingCode::AmountBasis, SettingCode::AmountRounding,
                                      SettingCode::PricePerTon, SettingCode::MinimumCharge};
    return codes;
}

const QStringList &calculation()
{
    // The codes behind those five fields: the before-rights list without company name, ticket
    // template and price per ton.
    static const QStringList codes = {SettingCode::WeightUnit, SettingCode::WeightDecimals,
                                      SettingCode::AmountBasis, SettingCode::AmountRounding,
                                      SettingCode::MinimumCharge};
    return codes;
}

const QStringList &afterRights()
{
    static const QStringList codes = {SettingCode::KeepScreenEntries, SettingCode::StartWeight,
                                      SettingCode::AutoStableSeconds, SettingCode::WeighingMode,
                                      SettingCode::PrintTicket,       SettingCode::TypeAheadCodes,
                                      SettingCode::PassCount};
    return codes;
}

} // namespace ScreenSettingCodes

namespace {

using Apply = std::function<void(const QString &)>;

const std::map<QString, Apply> &appliers()
{
    // Built on the first call, capturing both singletons by reference. A code absent from this map
    // is ignored by both entry points.
    static const std::map<QString, Apply> map = [] {
        WeighingScreenSettings &w = ScreenSettings();
        SharedState &s = Shared();
        return std::map<QString, Apply>{
            {SettingCode::CompanyName, [&w](const QString &v) { w.ticketCompanyName = v; }},
            {SettingCode::TicketTemplate,
             [&s](const QString &v) {
                 s.TicketTemplateName = v;
                 s.TicketTemplatePath = SystemSettings::ticketTemplatePath(v);
             }},
            {SettingCode::WeightUnit, [&w](const QString &v) { w.weightUnitKg = v == QLatin1String("1"); }},
            {SettingCode::WeightDecimals,
             [&w](const QString &v) { w.weightDecimals = WeighingCalc::weightDecimalsFor(v); }},
            {SettingCode::AmountBasis, [&w](const QString &v) { w.amountBasis = amountBasisFor(v); }},
            {SettingCode::AmountRounding,
             [&w](const QString &v) { w.amountDecimals = WeighingCalc::amountDecimalsFor(v); }},
            {SettingCode::PricePerTon,
             [&w](const QString &v) {
                 // Text that is not a number gives zero here, whereas MinimumCharge below keeps an
                 // empty value instead.
                 w.unitPrice = FixedPoint::fromText(v, FixedPoint::ColumnDecimals)
                                   .value_or(FixedPoint::zero(FixedPoint::ColumnDecimals));
             }},
            {SettingCode::MinimumCharge,
             [&w](const QString &v) {
                 w.minimumAmount = FixedPoint::fromText(v, FixedPoint::ColumnDecimals);
             }},
            {SettingCode::KeepScreenEntries,
             [&w](const QString &v) { w.keepDescriptions = v == QLatin1String("1"); }},
            {SettingCode::StartWeight,
             [&s](const QString &v) { s.Weighing.startWeight = WeighingSettings::weightOf(v); }},
            {SettingCode::AutoStableSeconds,
             [&s](const QString &v) { s.Weighing.dwellMs = WeighingSettings::dwellMsOf(v); }},
            {SettingCode::WeighingMode,
             [&s](const QString &v) { s.Weighing.mode = WeighingSettings::modeOf(v); }},
            {SettingCode::PrintTicket, [&w](const QString &v) { w.printTicket = v == QLatin1String("1"); }},
            {SettingCode::TypeAheadCodes, [&w](const QString &v) { w.typeAhead = v == QLatin1String("1"); }},
            {SettingCode::PassCount,
             [&w](const QString &v) {
                 using P = WeighingScreenSettings::Passes;
                 // Example: "1" gives One and "2" gives Two. " 2" or any other text gives Unknown,
                 // since the text is compared as it stands.
                 w.passes = v == QLatin1String("1") ? P::One : v == QLatin1String("2") ? P::Two : P::Unknown;
             }},
        };
    }();
    return map;
}

} // namespace

void ReadScreenSetting(const QString &code)
{
    const auto applier = appliers().find(code);
    // Unknown codes return before any read, so they cost no database access.
    if (applier == appliers().end())
        return;
    std::optional<QString> value;
    try {
        value = SystemSettings::readCode(code);
    } catch (const DbError &e) {
        OperatorMessages::showMessage(nullptr, e.message());
        return;
    }
    // A code with no stored row leaves the earlier value in place.
    if (value)
        applier->second(*value);
}

void ApplyScreenSetting(const QString &code, const QString &value)
{
    const auto applier = appliers().find(code);
    if (applier != appliers().end())
        applier->second(value);
}

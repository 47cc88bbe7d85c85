#pragma once

#include "weighing/records/weighingcalc.h"

#include <QString>
#include <QStringList>

#include <optional>

// The settings codes of InforCode that the weighing screen reads when it is created, and the screen's
// own values they set, each read once into its type. The values live as long as the program: a code
// without a row keeps what an earlier opening (or the start-up, for the shared weighing values) left.
struct WeighingScreenSettings
{
    // How a plate look-up fills the entry (PassCount).
    enum class Passes {
        Unknown, // any other value: the look-up fills nothing
        One,     // "1": one pass with stored tares
        Two,     // "2": two passes, the second completing the first
    };

    QString ticketCompanyName;                        // CompanyName, the ticket's company name
    bool weightUnitKg = false;                        // WeightUnit "1"; otherwise tonnes
    int weightDecimals = 2;                           // WeightDecimals: 0 to 5, anything unreadable 2
    AmountBasis amountBasis = AmountBasis::Unchanged; // AmountBasis
    int amountDecimals = 2; // AmountRounding: "1" to the yuan, "2" to the jiao, otherwise the fen
    // PricePerTon, 0 when blank or no number; a typed 单价 replaces it.
    FixedPoint unitPrice = FixedPoint::zero(FixedPoint::ColumnDecimals);
    std::optional<FixedPoint> minimumAmount; // MinimumCharge; none when blank or no number
    bool keepDescriptions = false;           // KeepScreenEntries "1": 新增 keeps the descriptive fields
    bool printTicket = false;                // PrintTicket "1" ticks 是否打印
    bool typeAhead = false;                  // TypeAheadCodes "1"
    Passes passes = Passes::Unknown;

    QString weightUnitText() const { return weightUnitKg ? QStringLiteral("kg") : QStringLiteral("吨"); }
    // What the figures of a weighing follow.
    CalcRules calcRules() const;
};

WeighingScreenSettings &ScreenSettings();
void resetScreenSettings();

namespace ScreenSettingCodes {
// The codes read before the rights are applied, and those read after, in their order.
const QStringList &beforeRights();
const QStringList &afterRights();
// The codes the figures of a weighing follow (CalcRules), for forms that work them out apart from the
// weighing screen.
const QStringList &calculation();
} // namespace ScreenSettingCodes

// Reads one code into the value it sets (ScreenSettings() or the shared weighing values). A missing row
// changes nothing; a failing read shows the database's message and changes nothing.
void ReadScreenSetting(const QString &code);
// Applies the stored text of one code as ReadScreenSetting does after reading it.
void ApplyScreenSetting(const QString &code, const QString &value);

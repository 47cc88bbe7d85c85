#pragma once

#include <QString>
#include <QStringList>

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

    QString ticketCompanyName; // CompanyName, the ticket's company name
    bool weightUnitKg = false; // WeightUnit "1"; otherwise tonnes
    int weightDecimals = 2;    // WeightDecimals: 0 to 5, anything unreadable 2
    QString amountBasis;       // AmountBasis, trimmed
    int amountDecimals = 2;    // AmountRounding: "1" to the yuan, "2" to the jiao, otherwise the fen
    QString unitPrice = QStringLiteral("0"); // PricePerTon, trimmed, "0" when blank; a typed 单价 replaces it
    QString minimumAmount;                   // MinimumCharge
    bool keepDescriptions = false;           // KeepScreenEntries "1": 新增 keeps the descriptive fields
    bool printTicket = false;                // PrintTicket "1" ticks 是否打印
    bool typeAhead = false;                  // TypeAheadCodes "1"
    Passes passes = Passes::Unknown;

    QString weightUnitText() const { return weightUnitKg ? QStringLiteral("kg") : QStringLiteral("吨"); }
};

WeighingScreenSettings &ScreenSettings();
void resetScreenSettings();

namespace ScreenSettingCodes {
// The codes read before the rights are applied, and those read after, in their order.
const QStringList &beforeRights();
const QStringList &afterRights();
} // namespace ScreenSettingCodes

// Reads one code into the value it sets (ScreenSettings() or the shared weighing values). A missing row
// changes nothing; a failing read shows the database's message and changes nothing.
void ReadScreenSetting(const QString &code);
// Applies the stored text of one code as ReadScreenSetting does after reading it.
void ApplyScreenSetting(const QString &code, const QString &value);

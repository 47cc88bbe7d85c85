#pragma once

#include <QString>
#include <QStringList>

// The settings codes of InforCode that the weighing screen reads when it is created, and the screen's
// own values they set. The values live as long as the program: a code without a row keeps what an
// earlier opening (or the start-up, for the shared weighing values) left.
struct WeighingScreenSettings {
    QString TicketCompanyName;  // "0302", the ticket's company name
    QString WeightUnitText = QStringLiteral("吨"); // "0403": "kg" for "1", otherwise "吨"
    QString WeightDecimals;     // "0404"
    QString AmountBasis;        // "0410"
    QString AmountDecimals;     // "0413"
    QString UnitPrice;          // "6001", "0" when blank
    QString MinimumAmount;      // "6002"
    QString ClearMode;          // "0409": "1" for "1", otherwise "2"
    QString PrintSwitch;        // "5110": "1" ticks 是否打印
    QString TypeAheadSwitch;    // "5106"
    QString PassMode;           // "0406": "1" one pass with stored tares, "2" two passes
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

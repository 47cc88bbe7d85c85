#pragma once

#include "weighing/records/entryfields.h"
#include "weighing/records/takerules.h"
#include "weighing/records/weighingcalc.h"
#include "weighing/records/weighingsave.h"

#include <QString>
#include <QVariant>

#include <optional>

// Where the weighing screen's texts meet the entry's values: every number of the entry is read from
// its field here, and every figure worked out from them is written back here. Below this boundary a
// weight, a price or an amount is a FixedPoint, never a text.
namespace EntryBoundary {

using EntryFields::Reader;
using EntryFields::Writer;

struct ValuesReading
{
    EntryValues values;
    QString refusal; // the message naming the first field that holds no number (a strict reading only)
    QString control; // that field
    bool ok() const { return refusal.isEmpty(); }
};

// The entry's numbers, each at its decimals (weights at the station's, the amount at the amount's).
// `keptPrice` stands for an empty 单价. A strict reading (the save's) refuses a field that holds no
// number; otherwise (while typing) such a field counts as empty.
ValuesReading readValues(const Reader &read, const CalcRules &rules, const FixedPoint &keptPrice,
                         bool strict);

struct EntryReading
{
    WeighingEntry entry;
    QString refusal;
    QString control;
};
// What the screen hands to the save: the texts of the stored text fields, the numbers read strictly, the
// record under edit.
EntryReading readEntry(const Reader &read, const CalcRules &rules, const FixedPoint &keptPrice);

// Writes the figures into their fields (净重, 结果重量, 金额 unless it is the entry's own, 备用字段6,
// 备用字段7, the plan's 将完成 and 剩余). A figure there is no record for (no net, a gross below the tare)
// leaves its field empty. Only fields whose text changes are written.
void showFigures(const EntryFigures &figures, const Reader &read, const Writer &write);

// A weight as the entry shows it: fixed-point, eight wide, with the station's decimals.
QString weightText(const FixedPoint &weight);
// A number of the plan panel or the words' figures as the entry shows it: no trailing zeros.
QString plainText(const FixedPoint &value);

// A record's stored value as its entry field shows it, for a second pass and the mirror of another
// station's record: NULL is empty, a number in its shortest form (30000, 12.345), a text as stored.
QString recordText(const QVariant &value);

// A field's text as a value at `decimals`; nothing when it is empty or no number.
std::optional<FixedPoint> numberOf(const QString &text, int decimals);

// An indicator's display text as a reading at the weight decimals.
ScaleReading readingOf(const QString &display, int weightDecimals);

} // namespace EntryBoundary

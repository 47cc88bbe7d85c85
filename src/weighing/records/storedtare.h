#pragma once

#include "frame/loadedrow.h"
#include "weighing/records/fixedpoint.h"

#include <QDate>
#include <QString>

#include <optional>

// The stored tares of dict_pz as the stored-tare form keeps them, apart from its window: one row per
// vehicle, keyed by its plate (编号), the tare as text (written as the weighing screen's 存皮 writes it,
// at the station's weight decimals) and the date of the entry "yyyy-mm-dd".
namespace StoredTares {

QString listStatement();

struct Row
{
    QString plate; // 编号 as stored
    QString tare;
    QString recordTime;
    QVariant storedTare; // 皮重 and 记录时间 as stored (NULL where empty)
    QVariant storedTime;
};
// The row whose plate, without surrounding blanks, is `plate` trimmed. Nothing when there is none or
// the read failed; `error` then holds the database's message, if any.
std::optional<Row> read(const QString &plate, QString *error = nullptr);

// The picker's date for a stored 记录时间: its first ten characters as "yyyy-MM-dd", today when blank
// or no such date.
QDate recordDate(const QString &recordTime, const QDate &today = QDate::currentDate());

struct SaveOutcome
{
    enum class Status { Inserted, Updated, Refused, Missing, Failed };
    Status status = Status::Failed;
    QString message;
    bool warning = true;  // a refusal as a warning, else as information
    QString focusControl; // suiEdit1 or suiEdit2 after a refusal
    // Whether the form lists again: every save that passed its checks does, whether or not it stored.
    bool relist() const { return status != Status::Refused; }
};

// The row as the form took it: 皮重 as the tare edit showed it, 记录时间 as the date picker did.
LoadedRow::Snapshot snapshotOf(const Row &row, const QString &shownTare, const QDate &shownDate);

// `editKey` empty: a new row for `plate` (refused when the vehicle has one); otherwise the tare and date
// of the row whose 编号 is `editKey` change, whatever `plate` now says, each only when it was changed
// since the form took the row as `loaded` (the weighing screen's 存皮 writes them too); `ask` decides
// where another station changed it meanwhile. `typedTare` is the tare field's text, `tare` its value at
// the station's weight decimals (none for a text that is empty or no number by the rule of 皮重); the
// value is stored, as 存皮 stores it ("12.35"). The plate is stored trimmed.
SaveOutcome save(const QString &plate, const QString &typedTare, const std::optional<FixedPoint> &tare,
                 const QDate &date, const QString &editKey, const LoadedRow::Snapshot &loaded = {},
                 const LoadedRow::Asker &ask = {});

// Deletes the row whose 编号 is `editKey`; false with the database's message.
bool remove(const QString &editKey, QString *error);

} // namespace StoredTares

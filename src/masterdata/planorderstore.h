#pragma once

#include "frame/loadedrow.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The plan orders of dict_jhgl as the plan form reads and writes them, apart from its window.
namespace PlanOrders {

// The thirteen columns in the order of the form's fields (and of the insert).
const QStringList &columns();
// Positions in columns() of the three number columns.
bool isNumberColumn(int index);

// One plan as the fields hold it, at the positions of columns().
using Fields = QStringList;

// The row with `serial` (流水号): its thirteen values as the fields show them (numbers as text) and as
// stored; nothing when there is no such row or it could not be read (the data-set message has been
// shown).
struct Loaded
{
    Fields fields;
    QVariantList stored;
};
std::optional<Loaded> load(qlonglong serial);
// The plan as the form loaded it: each column as stored and the text its field showed.
LoadedRow::Snapshot snapshotOf(qlonglong serial, const QVariantList &stored, const Fields &shown);

// A refusal before anything is written: the message to show and the field (index in columns()) to focus.
struct Refusal
{
    QString message;
    int field = -1;
};
// The plan and task numbers are required; a number field must be empty (stored as 0) or a number.
std::optional<Refusal> check(const Fields &fields);

struct SaveOutcome
{
    enum class Status { Inserted, Updated, Refused, Missing, Failed };
    Status status = Status::Failed;
    qlonglong serial = 0; // 流水号 of the row written
    Fields stored;        // the values as written: numbers "0" where empty, a reserved plan number
    QString message;      // for Refused, Missing and Failed
    int field = -1;       // for Refused: the field to focus (index in columns())
};

// How a new plan is numbered: `reserve` when the plan number is the one 添加 showed from the counter;
// the counter is then advanced in the same transaction as the insert, and the number stored is the
// one drawn there (another station may have taken the one shown). `taskFollows` when the task number
// is still the one 添加 derived from the plan number: it is derived again there, the first one of the
// plan number that no plan holds.
struct Numbering
{
    bool reserve = false;
    bool taskFollows = false;
};

// `loadedKey` empty: insert (numbered as `numbering` says); otherwise change the row with that 流水号,
// which the form loaded as `loaded`: only the fields changed since are written, and `ask` decides where
// another station changed such a field meanwhile. A task number that another plan holds is refused
// (Refused, naming that plan). Run check() first.
SaveOutcome save(const Fields &fields, const QString &loadedKey, const Numbering &numbering,
                 const QDate &today = QDate::currentDate(), const LoadedRow::Snapshot &loaded = {},
                 const LoadedRow::Asker &ask = {});

// Deletes the row with `serial`; false with the database's message.
bool remove(qlonglong serial, QString *error);

// A loaded-key text as the number it stands for.
std::optional<qlonglong> serialOf(const QString &key);

} // namespace PlanOrders

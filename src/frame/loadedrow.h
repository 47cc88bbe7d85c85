#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QObject;

// Saving a row that a form loaded earlier, the one way every form does it.
//
// The form keeps the row as it was loaded: each column's stored value and the text it showed for it.
// At 保存 the row is read again and only what the operator changed is written: a field left as it was
// loaded is not written at all, so whatever another station or the weighing screen stored there since
// (a plan's credited 完成数量, a goods name's 单件重量) stays, and an untouched value stays exactly as it
// was ('' stays '', NULL stays NULL). Where another station changed a field that the operator changed
// too, the operator is asked, with the field's name, the value stored now and the value typed. The write
// names the values it was decided on, so a change landing between that read and the write is seen and
// the save decides again; a row deleted meanwhile is refused with a message.
namespace LoadedRow {

// How a field's texts compare: a number field counts "2.5" and "2.50" as the same value, and where the
// form stores an empty number as 0, empty and 0 too.
enum class Kind { Text, Number, NumberOrZero };

// The row: its table and the columns and values that name it.
struct Key
{
    QString table;
    QStringList columns;
    QVariantList values;
};

// The row as the form loaded it.
class Snapshot
{
public:
    Snapshot() = default;
    explicit Snapshot(const Key &key) : m_key(key) {}

    bool isEmpty() const { return m_key.table.isEmpty(); }
    const Key &key() const { return m_key; }
    // Another row of the same columns (a key typed over the loaded one).
    void setKey(const Key &key) { m_key = key; }

    // A column as stored when loaded and the text its field showed then.
    void take(const QString &column, const QVariant &stored, const QString &shown);
    // Every column of `row`, each shown as its stored text.
    void takeRecord(const QSqlRecord &row);
    bool has(const QString &column) const { return m_stored.contains(column); }
    QVariant stored(const QString &column) const { return m_stored.value(column); }
    QString shown(const QString &column) const { return m_shown.value(column); }

private:
    Key m_key;
    QHash<QString, QVariant> m_stored;
    QHash<QString, QString> m_shown;
};

// A field as the form holds it at 保存.
struct Edit
{
    QString column;
    QString name;   // the field's name on the form: the question names it so
    QString typed;  // the field's text now
    QVariant value; // what that text is stored as
    Kind kind = Kind::Text;
    bool secret = false; // a password: the question shows neither value
    // Written only along with another field of the save (who changed the row, and when): a save whose
    // every change the operator gave up for another station's value writes none of these either.
    bool follows = false;
};

// A field of `column`, named `name`, holding `typed`, stored as `value`.
Edit edit(const QString &column, const QString &name, const QString &typed, const QVariant &value,
          Kind kind = Kind::Text);

// Whether the operator changed the field since it was loaded (a column the form did not load counts as
// changed: it is the operator's own value).
bool changed(const Snapshot &loaded, const Edit &edit);

// A field the operator changed that another station changed too.
struct Conflict
{
    QString column;
    QString name;
    QString stored; // as the database holds it now
    QString typed;
};
QString conflictQuestion(const Conflict &conflict);
// True: store the typed value; false: keep the stored one.
using Asker = std::function<bool(const Conflict &)>;
// Asks the operator, over the form `context`, with `caption`.
Asker askOver(QObject *context, const QString &caption);

// What a save that found no row tells the operator.
QString goneMessage();

// The answers given during one save, so that a field is asked about once for each value stored there.
using Answers = QHash<QString, QPair<QString, bool>>;

// What to write, decided from the row as it stands now.
struct Plan
{
    enum class Status { Ready, Gone, Failed };
    Status status = Status::Failed;
    QString error;
    QList<QPair<QString, QVariant>> writes; // column, value
    QHash<QString, QVariant> seen;          // each written column's value as read, which the write expects
    QSqlRecord current;                     // the row as read
};
// Reads the row again and decides; asks through `ask` where another station changed a changed field
// (without `ask`, the stored value is kept).
Plan plan(QSqlDatabase db, const Snapshot &loaded, const QList<Edit> &edits, const Asker &ask,
          Answers *answers = nullptr);

// The condition that holds while every column of `seen` still has the value read: " and 毛重=? and
// 备注 is null"; values appended to `binds`.
QString stillAsSeen(const QHash<QString, QVariant> &seen, QVariantList *binds);

// The guarded write of a plan, for a caller that writes inside a transaction of its own (several rows,
// or more statements that belong to the same save).
enum class Written { Yes, ChangedMeanwhile, Failed };
Written write(QSqlDatabase db, const Key &key, const Plan &plan, QString *error);

// A form's save of its loaded row: decides, writes, and decides again while another station keeps
// changing the row (a few rounds).
struct Outcome
{
    enum class Status { Saved, Gone, Failed };
    Status status = Status::Failed;
    QString error;
    QStringList written; // the columns written; empty when nothing was changed
    QSqlRecord row;      // the row as it stands after the save
};
Outcome save(QSqlDatabase db, const Snapshot &loaded, const QList<Edit> &edits, const Asker &ask);
// Whether any of `edits` was changed since the row was loaded.
bool anyChanged(const Snapshot &loaded, const QList<Edit> &edits);

// The same for several loaded rows that are stored together, in one transaction: all of them or none.
// `alongside`, when given, runs in that transaction after the rows are written (a log row that belongs
// to the change); false (with its message) undoes everything.
struct RowEdits
{
    Snapshot loaded;
    QList<Edit> edits;
};
using Alongside = std::function<bool(QString *error)>;
Outcome saveAll(QSqlDatabase db, const QList<RowEdits> &rows, const Asker &ask,
                const Alongside &alongside = {});

// The row with `key` as it stands; an empty record when there is none. False when the read failed.
bool read(QSqlDatabase db, const Key &key, QSqlRecord *row, QString *error);

// A stored value as a field shows it: numbers without trailing zeros, NULL as empty.
QString shownText(const QVariant &stored, Kind kind = Kind::Text);

} // namespace LoadedRow

#pragma once

#include "weighing/records/weighingcalc.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

// What the weighing screen hands to the save: the entry's texts keyed by the column each is stored
// in (车号, 业务类别, 运货单位, 任务号, 备用字段1, ...), its numbers as values, and the record under edit.
// The figures worked out from the numbers (net, settlement, amount, their words) are the save's own.
struct WeighingEntry
{
    QMap<QString, QString> fields;
    EntryValues values;
    QString ticketNo;     // Edit42: 磅单号 of the record of a second pass, empty for a first pass
    QString serialNo;     // Edit41: its 流水号
    QString operatorName; // Edit39
    // A second pass: the first pass as the plate look-up loaded it. The update writes only while the
    // row still holds this plate and these weights and is not complete.
    QString loadedPlate;
    QVariant loadedGross;
    QVariant loadedTare;

    QString value(const QString &column) const { return fields.value(column).trimmed(); }
};

class QSqlQuery;
struct sqlite3_stmt;

// Statements a save keeps prepared between saves on one connection, and the widths of the record's
// text columns read once: whoever owns the connection owns these and drops them before it.
class SaveStatements
{
public:
    explicit SaveStatements(QSqlDatabase db);
    ~SaveStatements();
    SaveStatements(const SaveStatements &) = delete;
    SaveStatements &operator=(const SaveStatements &) = delete;

    QSqlDatabase database() const { return m_db; }
    // The statement prepared on first use; nothing when it cannot be prepared (`error` says why).
    QSqlQuery *prepared(const QString &sql, QString *error);
    // The widths of the text columns a save checks, in the order it checks them (0: not told).
    const QList<int> &checkedTextWidths();

    // Runs `sql` with `binds` on the kept statement when a save on this thread keeps statements for
    // `query`'s connection, otherwise prepares `query` itself; returns the query that ran, for its
    // rows and counts, or nothing on failure (`error` says why).
    static QSqlQuery *run(QSqlQuery &query, const QString &sql, const QVariantList &binds, QString *error);
    // The same for a statement that writes: the rows it changed, or -1 on failure. On an embedded
    // connection a kept statement is bound and stepped on the engine's handle.
    static int write(QSqlQuery &query, const QString &sql, const QVariantList &binds, QString *error);
    // The same for a statement that reads: `rows` gets every row's values; false on failure.
    static bool read(QSqlQuery &query, const QString &sql, const QVariantList &binds, QString *error,
                     QList<QVariantList> &rows);

    // For its lifetime the save on this thread runs its statements on these.
    class Scope
    {
    public:
        explicit Scope(SaveStatements *statements);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        SaveStatements *m_previous;
    };

private:
    // The engine's statement kept for `sql`, when the save on this thread keeps statements for `query`'s
    // embedded connection; null otherwise (`failed` when it could not be prepared).
    static sqlite3_stmt *keptHandle(const QSqlQuery &query, const QString &sql, QString *error, bool *failed);

    QSqlDatabase m_db;
    QHash<QString, QSqlQuery *> m_queries;
    // The same statements by the string that first brought them, which this list keeps alive: a save
    // passes the same string every time, and its buffer names it without hashing the whole text.
    QList<QPair<QString, QSqlQuery *>> m_byBuffer;
    std::optional<QList<int>> m_widths;
};

struct SaveContext
{
    CalcRules rules;
    QString weightUnitText = QStringLiteral("吨");
    QString planState; // "2" when the operator was told the plan is reached
    QDateTime now = QDateTime::currentDateTime();
    QSqlDatabase db;                      // the central connection unless set
    SaveStatements *statements = nullptr; // kept statements of `db`, when its owner keeps them
};

struct SaveOutcome
{
    enum class Status { Saved, Refused, Failed };
    Status status = Status::Failed;
    bool firstPass = true;
    QString ticketNo;
    FixedPoint net;             // the stored net weight
    QString message;            // why it was refused, or the database's message
    QString focusColumn;        // the entry field to correct after a refusal
    bool planCompleted = false; // the credited plan order has now reached (or passed) its quantity
    bool ok() const { return status == Status::Saved; }
};

// Saves the entry as one transaction: the record (insert of a first pass with a newly reserved
// ticket number, or update of the second pass's own row), the ticket counters, the cyclic counter
// and the plan order's progress all commit together, or nothing changes.
SaveOutcome SaveWeighing(const WeighingEntry &entry, const SaveContext &context);

// The columns of a first-pass insert, in order: 60, or 59 in the second build, which leaves 司磅员2 to
// the second pass.
const QStringList &firstPassColumns();

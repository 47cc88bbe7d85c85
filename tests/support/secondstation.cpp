/*
 * Gives a test a second SQLite connection on the database file, named by a process-wide counter,
 * to run single statements or whole transactions as another station, and reads rows back on the
 * data module's main connection to check what a save left in them. storedRow and rowIsAsExpected
 * go together: a test reads a row, acts, reads it again and lists which columns should now hold
 * what. storedColumns lists each column with its storage type for a finer comparison.
 */
#include "secondstation.h"

#include "frame/datamodule.h"
#include "tablecolumns.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString described(const QVariant &v)
{
    // NULL is shown bare and a value in quotes, so an empty text shows as “” and is told apart
    // from NULL.
    return v.isNull() ? QStringLiteral("NULL") : QStringLiteral("“%1”").arg(v.toString());
}

// Texts compare as texts; where either side is a number, as numbers.
bool same(const QVariant &a, const QVariant &b)
{
    // A NULL equals only another NULL, so NULL against an empty text is a difference.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Two texts compare as texts even when both read as numbers ("1.0" differs from "1"); where
    // either side is not a text and both read as numbers, they compare as numbers (1 equals
    // "1.0"); otherwise, e.g. 5 against "abc", as texts.
    const bool texts = a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString;
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (!texts && aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

SecondStation::SecondStation(const QString &databasePath)
{
    // The atomic counter gives each instance a distinct connection name, even when made on several
    // threads, and no name is reused in the process.
    static QAtomicInt made;
    m_name = QStringLiteral("second station %1").arg(made.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(databasePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // A failed open ends the test at once with the driver's error.
    if (!db.open())
        qFatal("second station: %s", qPrintable(db.lastError().text()));
}

SecondStation::~SecondStation()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void SecondStation::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("second station: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    // Finishing the query leaves no statement open on this connection once exec returns.
    q.finish();
}

QString SecondStation::write(const QList<QPair<QString, QVariantList>> &statements)
{
    QSqlDatabase connection = db();
    // A failed begin returns its error before any statement runs.
    if (!connection.transaction())
        return connection.lastError().text();
    for (const auto &[sql, binds] : statements) {
        QSqlQuery q(connection);
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            const QString error = sql + QStringLiteral(": ") + q.lastError().text();
            // The statement is finished, then the batch rolled back, so nothing of it is
            // committed; the error begins with the failing SQL.
            q.finish();
            connection.rollback();
            return error;
        }
        q.finish();
    }
    return connection.commit() ? QString() : connection.lastError().text();
}

QString SecondStation::write(const QString &sql, const QVariantList &binds)
{
    return write(QList<QPair<QString, QVariantList>>{{sql, binds}});
}

QVariantMap storedRow(const QString &table, const QString &where, const QVariantList &binds)
{
    QSqlQuery q(DM().mainConnect());
    // `where` is pasted after the keyword and only its ? marks come from `binds`; when several
    // rows match, only the first is read.
    q.prepare(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + where);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(table), qPrintable(q.lastError().text()));
    QVariantMap row;
    // No matching row leaves the map empty, which rowIsAsExpected reports as the row being gone.
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
    q.finish();
    return row;
}

bool rowIsAsExpected(const QVariantMap &before, const QVariantMap &after, const QVariantMap &changed,
                     QString *why)
{
    // `why` is written on every failure, so it must point to a string.
    if (after.isEmpty()) {
        *why = QStringLiteral("the row is gone");
        return false;
    }
    // Each column of `before` is checked against the value given in `changed` if listed there,
    // else its old value: before {数量: 5}, changed {数量: "6"}, after {数量: 6.0} passes, since a
    // number and a numeric text compare as numbers.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QVariant want = changed.contains(it.key()) ? changed.value(it.key()) : it.value();
        const QVariant got = after.value(it.key());
        if (!same(want, got)) {
            *why =
                QStringLiteral("%1: stored %2, expected %3").arg(it.key(), described(got), described(want));
            return false;
        }
    }
    // A changed column missing from `before` fails as "no column", so a misspelt name cannot pass
    // unchecked; this runs after the value checks, so a value difference is reported first.
    // Columns only in `after` are not checked.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        if (!before.contains(it.key())) {
            *why = QStringLiteral("no column %1").arg(it.key());
            return false;
        }
    return true;
}

QStringList storedColumns(const QString &table, const QString &where, const QVariantList &binds,
                          const QString &order)
{
    const QStringList columns = tableColumns(table);
    QStringList shown;
    for (const QString &c : columns)
        shown << QStringLiteral("typeof(%1) || ':' || coalesce(quote(%1), '')").arg(c);
    // Read on the main connection, so it shows what this station sees, including the other
    // station's commits.
    QSqlQuery q(DM().mainConnect());
    q.prepare(QStringLiteral("select %1 from %2 %3 %4")
                  .arg(shown.join(QStringLiteral(", ")), table, where,
                       order.isEmpty() ? QString() : QStringLiteral("order by ") + order));
    for (const QVariant &v : binds)
        q.addBindValue(v);
    QStringList stored;
    if (!q.exec())
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        for (int i = 0; i < columns.size(); ++i)
            stored << columns.at(i) + QLatin1Char('=') + q.value(i).toString();
    }
    // The query is finished before returning so it leaves nothing open on the main connection.
    q.finish();
    return stored;
}

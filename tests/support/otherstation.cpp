/*
 * Opens a second named SQLite connection on the database file so a test can write as another
 * station in transactions of its own, and lists rows of a table as typed column texts read on the
 * data module's main connection. The connection is named after the object's address, so two live
 * instances get different connections.
 */
#include "otherstation.h"

#include "frame/datamodule.h"
#include "tablecolumns.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

OtherStation::OtherStation(const QString &databasePath)
    : m_name(QStringLiteral("otherStation-%1").arg(quintptr(this), 0, 16))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(databasePath);
    // With the busy timeout, a statement that meets a lock held by the other connection waits up
    // to 5 s before failing as busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // The result of open is not checked here; write reports the open error, or "not open", when it
    // finds the connection closed.
    db.open();
}

OtherStation::~OtherStation()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString OtherStation::write(const QList<QPair<QString, QVariantList>> &statements)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // A closed connection without error text still yields "not open", so a failure is never
    // returned as the empty text that means success.
    if (!db.isOpen())
        return db.lastError().text().isEmpty() ? QStringLiteral("not open") : db.lastError().text();
    if (!db.transaction())
        return db.lastError().text();
    for (const auto &[sql, binds] : statements) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            const QString error = sql + QStringLiteral(": ") + q.lastError().text();
            // The query is finished before the rollback so no active statement stays on the
            // connection; nothing of the batch is committed and the error begins with the failing
            // SQL.
            q.finish();
            db.rollback();
            return error;
        }
        q.finish();
    }
    return db.commit() ? QString() : db.lastError().text();
}

QString OtherStation::write(const QString &sql, const QVariantList &binds)
{
    return write(QList<QPair<QString, QVariantList>>{{sql, binds}});
}

QStringList storedColumns(const QString &table, const QString &where, const QVariantList &binds,
                          const QString &order)
{
    // Each column comes back as its storage type and quoted value, e.g. integer 5 as "integer:5",
    // text '5' as "text:'5'" and NULL as "null:NULL", so a type change shows even when the value
    // reads the same.
    const QStringList columns = tableColumns(table);
    QStringList shown;
    for (const QString &c : columns)
        shown << QStringLiteral("typeof(%1) || ':' || coalesce(quote(%1), '')").arg(c);
    QSqlQuery q(DM().mainConnect());
    // `table`, `where` and `order` are pasted into the SQL text, so `where` carries its own
    // "where" keyword; only its ? marks are filled from `binds`.
    q.prepare(QStringLiteral("select %1 from %2 %3 %4")
                  .arg(shown.join(QStringLiteral(", ")), table, where,
                       order.isEmpty() ? QString() : QStringLiteral("order by ") + order));
    for (const QVariant &v : binds)
        q.addBindValue(v);
    QStringList stored;
    // A failed query gives a one-entry list starting "error: ", which differs from any list of
    // stored columns.
    if (!q.exec())
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        // Rows follow one another in a flat list, each adding one entry per column in the table's
        // column order.
        for (int i = 0; i < columns.size(); ++i)
            stored << columns.at(i) + QLatin1Char('=') + q.value(i).toString();
    }
    return stored;
}

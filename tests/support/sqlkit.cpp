/*
 * Runs SQL statements for tests. Every value is bound in order, and statements go to the main
 * connection from DM() unless a database is passed. run prepares, binds and executes, handing the
 * error text back to its caller. ran wraps run: on failure it fails the running test at the
 * caller's file and line, with the statement and its values. The public helpers build on ran,
 * except tryExec, which uses run so that a refused statement only returns false.
 */
#include "sqlkit.h"

#include "frame/datamodule.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace SqlKit {

namespace {

// Prepare and exec failures take the same path, so the error text comes from lastError either way.
// Values are added in list order and fill the ? placeholders left to right.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString *error)
{
    if (q.prepare(sql)) {
        for (const QVariant &v : binds)
            q.addBindValue(v);
        if (q.exec())
            return true;
    }
    if (error)
        *error = q.lastError().text();
    // Finishing here leaves no active statement on a query that failed.
    q.finish();
    return false;
}

bool ran(QSqlQuery &q, const QString &sql, const QVariantList &binds, const Caller &at)
{
    QString error;
    if (run(q, sql, binds, &error))
        return true;
    QStringList values;
    for (const QVariant &v : binds)
        values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    const QString message = QStringLiteral("%1\n   statement: %2\n   values: (%3)")
                                .arg(error, sql, values.join(QStringLiteral(", ")));
    // qFail records the failure at the Caller's file and line but does not stop the test function;
    // the false return lets the caller stop.
    QTest::qFail(qPrintable(message), at.file, at.line);
    return false;
}

} // namespace

bool exec(const QString &sql, const QVariantList &binds, Caller at)
{
    return exec(DM().mainConnect(), sql, binds, at);
}

bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, Caller at)
{
    QSqlQuery q(db);
    if (!ran(q, sql, binds, at))
        return false;
    q.finish();
    return true;
}

bool tryExec(const QString &sql, const QVariantList &binds, QString *error)
{
    QSqlQuery q(DM().mainConnect());
    if (!run(q, sql, binds, error))
        return false;
    q.finish();
    return true;
}

QVariant first(const QString &sql, const QVariantList &binds, Caller at)
{
    QSqlQuery q(DM().mainConnect());
    // A failed statement and a statement that returns no row both give an invalid QVariant.
    if (!ran(q, sql, binds, at) || !q.next())
        return {};
    const QVariant value = q.value(0);
    q.finish();
    return value;
}

QString text(const QString &sql, const QVariantList &binds, Caller at)
{
    return first(sql, binds, at).toString();
}

int count(const QString &table, const QString &where, const QVariantList &binds, Caller at)
{
    // The table and the where text are pasted in, not bound; only values behind ? in where are
    // bound. For example, count("t", "a = ?", {1}) runs select count(*) from t where a = ?.
    QString sql = QStringLiteral("select count(*) from ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    // A failed statement or no row gives an invalid QVariant, whose toInt is 0.
    return first(sql, binds, at).toInt();
}

QList<QVariantList> rows(const QString &sql, const QVariantList &binds, Caller at)
{
    QSqlQuery q(DM().mainConnect());
    QList<QVariantList> out;
    if (!ran(q, sql, binds, at))
        return out;
    while (q.next()) {
        QVariantList row;
        // Each row holds as many values as the result record has fields.
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    q.finish();
    return out;
}

} // namespace SqlKit

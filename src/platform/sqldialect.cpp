/*
 * Builds SQL text in either the SQLite or the SQL Server form, choosing by the connection's driver
 * name or by a Kind the caller already holds. Paging helpers wrap a caller's select into one
 * window of rows or a row count. Schema expansion turns placeholder tokens into each engine's key
 * and text types and into change-counting triggers. The remaining functions quote names, name
 * temporary objects, expose the embedded engine handle and read declared text widths. Nothing here
 * keeps state between calls.
 */
#include "platform/sqldialect.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace SqlDialect {

Kind kindOf(const QSqlDatabase &db)
{
    // Only the ODBC driver counts as SQL Server; any other driver name, an invalid connection
    // included, is treated as SQLite.
    return db.driverName() == QLatin1String("QODBC") ? Kind::SqlServer : Kind::Sqlite;
}

QString topPrefix(const QSqlDatabase &db, int n)
{
    return kindOf(db) == Kind::SqlServer ? QStringLiteral("TOP %1 ").arg(n) : QString();
}

QString limitSuffix(const QSqlDatabase &db, int n)
{
    return kindOf(db) == Kind::Sqlite ? QStringLiteral(" LIMIT %1").arg(n) : QString();
}

QString selectTop(const QSqlDatabase &db, int n, const QString &selectWithoutKeyword)
{
    // For n = 5 and "name from t": SQLite gives "select name from t LIMIT 5", SQL Server "select
    // TOP 5 name from t".
    return QStringLiteral("select ") + topPrefix(db, n) + selectWithoutKeyword + limitSuffix(db, n);
}

QString windowSelect(Kind kind, const QString &selectList, const QString &rest, bool ordered, qint64 offset,
                     int rows)
{
    // SQLite pages with LIMIT and OFFSET and needs no order by; an offset of 0 writes no OFFSET
    // clause.
    if (kind == Kind::Sqlite) {
        QString sql = QStringLiteral("select ") + selectList + QLatin1Char(' ') + rest +
                      QStringLiteral(" LIMIT %1").arg(rows);
        if (offset > 0)
            sql += QStringLiteral(" OFFSET %1").arg(offset);
        return sql;
    }
    // With nothing to skip, SQL Server uses TOP, which needs no order by.
    if (offset <= 0)
        return QStringLiteral("select TOP %1 ").arg(rows) + selectList + QLatin1Char(' ') + rest;
    // Skipping needs OFFSET ... FETCH, valid only after an order by. Offset 40 with 20 rows ends
    // in "OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY".
    return QStringLiteral("select ") + selectList + QLatin1Char(' ') + rest +
           (ordered ? QString() : QStringLiteral(" order by (select null)")) +
           QStringLiteral(" OFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY").arg(offset).arg(rows);
}

QString windowSelect(const QSqlDatabase &db, const QString &selectList, const QString &rest, bool ordered,
                     qint64 offset, int rows)
{
    return windowSelect(kindOf(db), selectList, rest, ordered, offset, rows);
}

QString windowOfStatement(Kind kind, const QString &statement, bool ordered, qint64 offset, int rows)
{
    // Unlike windowSelect, the offset clause is always written, even for offset 0, and SQL Server
    // gets no TOP form.
    if (kind == Kind::Sqlite)
        return statement + QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(offset);
    return statement + (ordered ? QString() : QStringLiteral(" order by (select null)")) +
           QStringLiteral(" OFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY").arg(offset).arg(rows);
}

QString derivedTable(Kind kind, const QString &statement, bool ordered, const QString &alias)
{
    // OFFSET 0 ROWS makes the order by legal inside the derived table without dropping a row;
    // SQLite accepts the order by as it is.
    const bool skip = kind == Kind::SqlServer && ordered;
    return QLatin1Char('(') + statement + (skip ? QStringLiteral(" OFFSET 0 ROWS") : QString()) +
           QStringLiteral(") ") + alias;
}

QString countOfStatement(Kind kind, const QString &statement, bool ordered)
{
    // The derived table gets an alias, which SQL Server requires.
    return QStringLiteral("select count(*) from ") +
           derivedTable(kind, statement, ordered, QStringLiteral("lw_count"));
}

QString nowTextExpression(const QSqlDatabase &db)
{
    if (kindOf(db) == Kind::SqlServer)
        return QStringLiteral("CONVERT(varchar(19), GETDATE(), 120)");
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
}

QString leftExpression(const QSqlDatabase &db, const QString &column, int count)
{
    if (kindOf(db) == Kind::SqlServer)
        return QStringLiteral("LEFT(%1,%2)").arg(column).arg(count);
    // substr counts from 1, so this takes the same leading characters as LEFT.
    return QStringLiteral("substr(%1,1,%2)").arg(column).arg(count);
}

QString nextCycleValue(Kind kind, const QString &column, int last)
{
    // A whole number is an optional sign and digits within int's range; anything else starts the cycle again.
    if (kind == Kind::SqlServer) {
        // %1 is the trimmed text and %2 its number. With last = 999: "998" gives "999", "999"
        // gives "1", and "abc", "" or NULL give "1".
        const QString t = QStringLiteral("ltrim(rtrim(coalesce(%1, '')))").arg(column);
        const QString n = QStringLiteral("try_cast(%1 as bigint)").arg(t);
        // Shape test: at most 11 characters, only digits and signs, and only digits after the
        // first character. So "+12" and "-7" pass, while "1-2" fails.
        return QStringLiteral(
                   "case when %1 <> '' and len(%1) <= 11 and %1 not like '%[^0-9+-]%' "
                   "and substring(%1, 2, 11) not like '%[^0-9]%' and %2 between -2147483648 and 2147483647 "
                   "then case when %2 + 1 > %3 then '1' else cast(%2 + 1 as varchar(12)) end else '1' end")
            .arg(t, n)
            .arg(last);
    }
    // Trimming spaces and the control characters 9 to 13 drops tabs and line breaks around the
    // number too.
    const QString t = QStringLiteral("trim(coalesce(%1, ''), ' ' || char(9, 10, 11, 12, 13))").arg(column);
    const QString n = QStringLiteral("cast(%1 as integer)").arg(t);
    // Digits only, or a sign followed by at least one digit. The length of 11 admits
    // "-2147483648", and the range test rejects anything beyond int.
    return QStringLiteral("case when %1 <> '' and length(%1) <= 11 "
                          "and (%1 not glob '*[^0-9]*' or (length(%1) > 1 and substr(%1, 1, 1) in ('+', '-') "
                          "and substr(%1, 2) not glob '*[^0-9]*')) and %2 between -2147483648 and 2147483647 "
                          "then case when %2 + 1 > %3 then '1' else cast(%2 + 1 as text) end else '1' end")
        .arg(t, n)
        .arg(last);
}

namespace {

// The triggers that add one to `table`'s row of record_changes in the transaction of every statement
// that inserts, updates or deletes its rows, whichever program runs it. SQLite's triggers fire for each
// row, SQL Server's once for each statement that changed any.
QString changeCountingTriggers(Kind kind, const QString &table)
{
    const QString count =
        QStringLiteral("UPDATE record_changes SET changes = changes + 1 WHERE table_name = '") + table +
        QLatin1Char('\'');
    // One trigger covers all three events; it returns when the statement changed no row, and
    // NOCOUNT keeps its own update from reporting a row count.
    if (kind == Kind::SqlServer)
        return QStringLiteral("CREATE TRIGGER TR_%1_changes ON %1 AFTER INSERT, UPDATE, DELETE AS BEGIN "
                              "IF @@ROWCOUNT = 0 RETURN SET NOCOUNT ON %2 END")
            .arg(table, count);
    QStringList triggers;
    // SQLite needs one trigger per event, named TR_<table>_INSERT and so on.
    for (const char *event : {"INSERT", "UPDATE", "DELETE"})
        triggers << QStringLiteral("CREATE TRIGGER TR_%1_%2 AFTER %2 ON %1 BEGIN %3; END")
                        .arg(table, QString::fromLatin1(event), count);
    // One statement a line, as the schema files end theirs; the file gives the last its end.
    return triggers.join(QStringLiteral(";\n"));
}

} // namespace

QString expandSchema(Kind kind, const QString &text)
{
    QString out = text;
    static const QRegularExpression counted(QStringLiteral("@COUNT_CHANGES\\((\\w+)\\)@"));
    // The search restarts from the start after each replacement; the inserted triggers contain no
    // token, so the loop ends when none is left.
    for (QRegularExpressionMatch m = counted.match(out); m.hasMatch(); m = counted.match(out))
        out.replace(m.capturedStart(), m.capturedLength(), changeCountingTriggers(kind, m.captured(1)));
    if (kind == Kind::SqlServer) {
        out.replace(QLatin1String("@IDENTITY@"), QLatin1String("INT IDENTITY(1,1) PRIMARY KEY"));
        // @CI@ is simply removed on SQL Server.
        out.replace(QLatin1String("@CI@"), QString());
        // Chinese texts need the server's Unicode character types.
        static const QRegularExpression varchar(QStringLiteral("\\bVARCHAR\\("),
                                                QRegularExpression::CaseInsensitiveOption);
        // The word boundary leaves an existing NVARCHAR( alone, as no boundary falls between its N
        // and V.
        out.replace(varchar, QStringLiteral("NVARCHAR("));
    } else {
        out.replace(QLatin1String("@IDENTITY@"), QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
        out.replace(QLatin1String("@CI@"), QLatin1String("COLLATE NOCASE"));
    }
    return out;
}

QString temporaryTable(const QSqlDatabase &db, const QString &name)
{
    return (kindOf(db) == Kind::SqlServer ? QStringLiteral("#") : QStringLiteral("temp.")) + name;
}

QString temporaryIndex(const QSqlDatabase &db, const QString &index, const QString &table,
                       const QString &columns)
{
    // `table` is the bare name, not temporaryTable()'s result. SQL Server needs # before it;
    // SQLite qualifies the index name with temp. and leaves the table unqualified.
    if (kindOf(db) == Kind::SqlServer)
        return QStringLiteral("create index ") + index + QStringLiteral(" on #") + table +
               QStringLiteral(" (") + columns + QLatin1Char(')');
    return QStringLiteral("create index temp.") + index + QStringLiteral(" on ") + table +
           QStringLiteral(" (") + columns + QLatin1Char(')');
}

sqlite3 *embeddedHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type name is checked before the QVariant's data is read as a pointer, so other drivers
    // give null.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString quoteIdentifier(const QSqlDatabase &db, const QString &name)
{
    // Quoted by hand rather than by the driver: Qt's SQLite driver splits names at "." (schema.table),
    // which would break a caption such as "No." used as an alias.
    if (kindOf(db) == Kind::SqlServer)
        return QLatin1Char('[') + QString(name).replace(QLatin1String("]"), QLatin1String("]]")) +
               QLatin1Char(']');
    // Quote characters are doubled: a]b becomes [a]]b] on SQL Server, and "No." stays one name in
    // SQLite.
    return QLatin1Char('"') + QString(name).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QHash<QString, int> textColumnWidths(const QSqlDatabase &db, const QString &table)
{
    QHash<QString, int> widths;
    if (kindOf(db) == Kind::Sqlite) {
        // Matches declared types starting like VARCHAR(20), NVARCHAR(20), CHAR(10) or NCHAR(10);
        // other types give no width.
        static const QRegularExpression declared(
            QStringLiteral("^\\s*(?:n?var)?n?char\\s*\\(\\s*(\\d+)\\s*\\)"),
            QRegularExpression::CaseInsensitiveOption);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select name, type from pragma_table_info(?)"));
        q.addBindValue(table);
        if (q.exec()) {
            while (q.next()) {
                const QRegularExpressionMatch m = declared.match(q.value(1).toString());
                if (m.hasMatch())
                    widths.insert(q.value(0).toString(), m.captured(1).toInt());
            }
        }
        q.finish();
        return widths;
    }
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        // Only string fields for which the driver reports a positive length are taken.
        if (field.metaType().id() == QMetaType::QString && field.length() > 0)
            widths.insert(field.name(), field.length());
    }
    return widths;
}

} // namespace SqlDialect

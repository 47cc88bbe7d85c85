#pragma once

#include <QHash>
#include <QString>

class QSqlDatabase;
struct sqlite3;

// The few places where the embedded SQLite file and SQL Server speak differently. Statement text
// everywhere else is portable; anything dialect-specific is asked of this file.
namespace SqlDialect {

enum class Kind { Sqlite, SqlServer };

Kind kindOf(const QSqlDatabase &db);

// "select <top>... <limit>": SQL Server puts "TOP n" after SELECT, SQLite "LIMIT n" at the end.
QString topPrefix(const QSqlDatabase &db, int n);
QString limitSuffix(const QSqlDatabase &db, int n);
// Wraps "select ..." so that at most n rows come back.
QString selectTop(const QSqlDatabase &db, int n, const QString &selectWithoutKeyword);

// One window of a list: "select <selectList> <rest>" with at most `rows` rows after the first `offset`.
// `rest` is the from, where and order by part; `ordered` says whether it ends with an order by
// (SQL Server can skip rows only in an ordered select and is given the neutral "order by (select null)").
QString windowSelect(Kind kind, const QString &selectList, const QString &rest, bool ordered, qint64 offset,
                     int rows);
QString windowSelect(const QSqlDatabase &db, const QString &selectList, const QString &rest, bool ordered,
                     qint64 offset, int rows);
// The same for a whole select statement given as it stands.
QString windowOfStatement(Kind kind, const QString &statement, bool ordered, qint64 offset, int rows);
// The statement as a derived table: SQL Server refuses an order by there unless rows are skipped.
QString derivedTable(Kind kind, const QString &statement, bool ordered, const QString &alias);
// The number of rows a whole select statement gives.
QString countOfStatement(Kind kind, const QString &statement, bool ordered);

// Current date and time as text "yyyy-mm-dd hh:mm:ss" computed by the database.
QString nowTextExpression(const QSqlDatabase &db);
// The expression that takes the first ten characters of a text column ("yyyy-mm-dd").
QString leftExpression(const QSqlDatabase &db, const QString &column, int count);

// The text a counter column holds after one more step: its number plus one, back to 1 above `last`, and
// 1 when it holds no whole number (as QString::toInt reads one). For an update that advances the counter
// in one statement.
QString nextCycleValue(Kind kind, const QString &column, int last);

// Schema tokens: @IDENTITY@ (a growing integer key), @CI@ (text compared without regard to case),
// @COUNT_CHANGES(table)@ (the triggers that count every write of the table in its record_changes row).
QString expandSchema(Kind kind, const QString &text);

// A table of this connection only, gone when it closes: "temp.name" in SQLite, "#name" in SQL Server.
QString temporaryTable(const QSqlDatabase &db, const QString &name);
// The statement that indexes such a table.
QString temporaryIndex(const QSqlDatabase &db, const QString &index, const QString &table,
                       const QString &columns);

// The engine's own handle of an embedded connection, for the few paths that step statements on it
// directly; null for other drivers and for a closed connection.
sqlite3 *embeddedHandle(const QSqlDatabase &db);

// Names of tables and columns that come from the program or from checked dictionary rows.
QString quoteIdentifier(const QSqlDatabase &db, const QString &name);

// The declared width of every text column of `table` ("VARCHAR(20)" gives 20); columns whose width the
// database does not tell are missing. SQL Server's driver reports widths itself; SQLite keeps only the
// declared type, which is read back from the table's definition.
QHash<QString, int> textColumnWidths(const QSqlDatabase &db, const QString &table);

} // namespace SqlDialect

#pragma once

#include <QHash>
#include <QString>

class QSqlDatabase;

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

// Current date and time as text "yyyy-mm-dd hh:mm:ss" computed by the database.
QString nowTextExpression(const QSqlDatabase &db);
// The expression that takes the first ten characters of a text column ("yyyy-mm-dd").
QString leftExpression(const QSqlDatabase &db, const QString &column, int count);

// Schema tokens: @IDENTITY@ (a growing integer key), @CI@ (text compared without regard to case).
QString expandSchema(Kind kind, const QString &text);

// Names of tables and columns that come from the program or from checked dictionary rows.
QString quoteIdentifier(const QSqlDatabase &db, const QString &name);

// The declared width of every text column of `table` ("VARCHAR(20)" gives 20); columns whose width the
// database does not tell are missing. SQL Server's driver reports widths itself; SQLite keeps only the
// declared type, which is read back from the table's definition.
QHash<QString, int> textColumnWidths(const QSqlDatabase &db, const QString &table);

} // namespace SqlDialect

#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// Builds a new database from the project's schema and seed files (db/schema/*.sql, then db/seed/*.sql,
// each folder in name order). Statements end with ";" at the end of a line; "--" lines are comments.
namespace SchemaBuilder {

QStringList statements(const QString &fileText);
// Runs every schema and seed statement on `db` in one transaction.
bool build(QSqlDatabase &db, QString *error);
// A database made before `schemaFile` (a file of the schema folder) came gets what the file makes, in
// one transaction, when `table` (which the file creates) is missing; nothing when it is there. False
// with the database's message when it could not be made.
bool addMissingTable(QSqlDatabase &db, const QString &table, const QString &schemaFile, QString *error);
// The same for a file that adds rows to a table that is there: run when `rowCheck` (a select) finds no
// row.
bool addMissingRows(QSqlDatabase &db, const QString &rowCheck, const QString &schemaFile, QString *error);
// Creates a new SQLite file at `path` (refusing to replace an existing one) and builds it. With an
// `adminPassword` the seeded administrators ("0000", "0001") get it, hashed; without one they have no
// password and the first login makes them set one.
bool createSqliteFile(const QString &path, QString *error, const QString &adminPassword = {});

} // namespace SchemaBuilder

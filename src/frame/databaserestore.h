#pragma once

#include <QString>

// Restoring the central database from a backup file.
namespace DatabaseRestore {

// Whether `path` is an intact SQLite database file (header, integrity check, readable schema).
bool isSqliteDatabase(const QString &path, QString *error);

// The embedded database: the backup is checked and its content written into `databaseFile` in place,
// while every connection on the file stays open and sees the restored data. A file that cannot be had
// (another connection writing past the wait) is reported, and the database stays as it was.
// `waitMs`: how long a writer elsewhere is waited for, as the stations' connections wait.
bool restoreEmbedded(const QString &backupFile, const QString &databaseFile, QString *error, int waitMs = 15000);

// SQL Server's own restore of `databaseName` from `backupFile` on the central connection; both names are
// bound values. False when the statement failed (the error log has it).
bool restoreSqlServer(const QString &backupFile, const QString &databaseName);

} // namespace DatabaseRestore

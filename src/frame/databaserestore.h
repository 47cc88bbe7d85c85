#pragma once

#include <QString>

class QObject;

// Restoring the central database from a backup file.
namespace DatabaseRestore {

// Asks before anything is replaced, naming the backup, its date and the database whose data it replaces.
bool confirmReplacing(QObject *context, const QString &backupFile, const QString &database);

// Whether `path` is an intact database of this system (header, integrity check, the system's tables);
// `error` says why not.
bool isSqliteDatabase(const QString &path, QString *error);
// Whether `path` begins as an SQLite database does (a missing, empty or overwritten file does not).
bool isIntactDatabaseFile(const QString &path);

// The embedded database: the backup is checked and its content written into `databaseFile` in place,
// while every connection on the file stays open and sees the restored data. A file that cannot be had
// (another connection writing past the wait) is reported, and the database stays as it was. A missing,
// empty or damaged file is replaced by a copy of the backup (this station's connection on it is closed).
// `waitMs`: how long a writer elsewhere is waited for, as the stations' connections wait.
bool restoreEmbedded(const QString &backupFile, const QString &databaseFile, QString *error,
                     int waitMs = 15000);

// SQL Server's own restore of `databaseName` from `backupFile` on the central connection; both names are
// bound values. False when the statement failed (the error log has it).
bool restoreSqlServer(const QString &backupFile, const QString &databaseName);

} // namespace DatabaseRestore

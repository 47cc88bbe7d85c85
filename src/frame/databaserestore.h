#pragma once

#include <QString>

// Restoring the central database from a backup file.
namespace DatabaseRestore {

// Whether `path` is an intact SQLite database file (header, integrity check, readable schema).
bool isSqliteDatabase(const QString &path, QString *error);

// The embedded database: the backup is checked, the central connection (and the local one when it
// names the same file) closed, the file replaced by a copy of the backup, and the connections opened
// again. On any failure the old file is put back and reopened. `databaseFile` is the central file.
bool restoreEmbedded(const QString &backupFile, const QString &databaseFile, QString *error);

// SQL Server's own restore of `databaseName` from `backupFile` on the central connection; both names are
// bound values. False when the statement failed (the error log has it).
bool restoreSqlServer(const QString &backupFile, const QString &databaseName);

} // namespace DatabaseRestore

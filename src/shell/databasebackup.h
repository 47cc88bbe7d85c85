#pragma once

#include <QString>

// Backing up the central database to a file, and restoring it from one.
namespace DatabaseBackup {

// SQL Server: the server's own backup of `databaseName` to `backupFile` (a path on the server's side), both
// bound. The embedded database: a consistent copy of the central file (the name is not used), written
// beside `backupFile` first and put in its place only when complete; no partial file is left behind,
// whatever the outcome. False with the reason in `error`; the error log has it too.
bool backupCentral(const QString &databaseName, const QString &backupFile, QString *error = nullptr);

// The partial files of an embedded backup that did not end (the program was killed while it copied):
// removed here, at the start of the program, and by the next backup.
void removeLeftovers();

// SQL Server: the server's restore of `databaseName` from `backupFile`. The embedded database: the central
// file is replaced by the checked backup and the connections opened again.
bool restoreCentral(const QString &backupFile, const QString &databaseName, QString *error = nullptr);

// Whether the central database is the embedded file (not SQL Server).
bool centralIsEmbedded();
// The embedded central database's file name without its folder; empty on SQL Server.
QString embeddedFileName();

} // namespace DatabaseBackup

#pragma once

#include "frame/sharedstate.h"

#include <QString>

class IniFile;

// The station's INI file LocPara.ini in the program folder and the connection strings built from it.
namespace LocPara {

QString filePath();

// The stored texts of [DB] dbtype and 主控机 as the program reads them.
bool isSqlServerType(const QString &dbtype);
StationRole stationRoleOf(const QString &masterPc);
// [ThisSoft] 网站, 传真, 联系人 and 联系电话 as stored (empty when missing).
StationContacts contactsOf(const IniFile &locPara);

// The central connection string for SQL Server through "SQLOLEDB.1", exactly in the stations' form.
QString sqlServerConnectionString(const QString &userName, const QString &password,
                                  const QString &databaseName, const QString &serverName);
// The nineteen-pair string for an Access file (the embedded database here): central or local.
QString accessConnectionString(const QString &dataSource, const QString &databasePassword);

// The installation's Access database password ([DB] MdbPassword, enciphered; empty by default).
QString accessDatabasePassword();

// The central connection string from the connection values in the shared state, with `accessFile`
// as the central file unless the central database is SQL Server.
QString centralConnectionString(const QString &accessFile);

} // namespace LocPara

// Reads [DB] ServerName, DatabaseName, UserName, Password (deciphered), dbtype and the [ThisSoft] station
// values into the shared state. Raises AppError when SoftComm is no integer.
// `passwordError` receives why [DB] Password could not be deciphered (DbPassword is then empty); the
// caller shows it, so that the operator enters the password again in the connection form.
void ReadLocPara(QString *passwordError = nullptr);

/*
 * Reads LocPara.ini from the program folder and builds database connection strings from it.
 * ReadLocPara copies the [DB] connection values and the [ThisSoft] station values into the shared
 * state, deciphering the stored password on the way. centralConnectionString then picks SQL Server
 * or Access from that state, so ReadLocPara must have run before it. The Access password is read
 * from the file again on each call and is not kept. Stored codes are compared as exact texts, with
 * no trimming.
 */
#include "frame/locpara.h"

#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/cipher.h"
#include "platform/connectionstring.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"

namespace LocPara {

QString filePath()
{
    return ProgramFolder::filePath(QStringLiteral("LocPara.ini"));
}

QString sqlServerConnectionString(const QString &userName, const QString &password,
                                  const QString &databaseName, const QString &serverName)
{
    using ConnectionString::quoteValue;
    // Each value goes through quoteValue, and the keys always come in this order: provider, user,
    // password, catalog, server.
    return QStringLiteral("Provider=SQLOLEDB.1;User ID=") + quoteValue(userName) +
           QStringLiteral(";Password=") + quoteValue(password) + QStringLiteral(";Initial Catalog=") +
           quoteValue(databaseName) + QStringLiteral(";Data Source=") + quoteValue(serverName);
}

QString accessConnectionString(const QString &dataSource, const QString &databasePassword)
{
    // Two double quotes stand for the empty values that the pair list still carries.
    const QString empty = QStringLiteral("\"\"");
    QString quotedPassword = databasePassword;
    // The password is wrapped in single quotes with each inner quote doubled, so ab'c becomes
    // 'ab''c'. It does not go through quoteValue, as Data Source does.
    quotedPassword.replace(QLatin1String("'"), QLatin1String("''"));
    const ConnectionString::Pairs pairs{
        {QStringLiteral("Provider"), QStringLiteral("Microsoft.Jet.OLEDB.4.0")},
        {QStringLiteral("password"), empty},
        {QStringLiteral("User ID"), QStringLiteral("Admin")},
        {QStringLiteral("Data Source"), ConnectionString::quoteValue(dataSource)},
        {QStringLiteral("Mode"), QStringLiteral("Share Deny None")},
        {QStringLiteral("Extended Properties"), empty},
        {QStringLiteral("Jet OLEDB:System database"), empty},
        {QStringLiteral("Jet OLEDB:Registry Path"), empty},
        {QStringLiteral("Jet OLEDB:Database Password"),
         QLatin1Char('\'') + quotedPassword + QLatin1Char('\'')},
        {QStringLiteral("Jet OLEDB:Engine Type"), QStringLiteral("1")},
        {QStringLiteral("Jet OLEDB:Database Locking Mode"), QStringLiteral("1")},
        {QStringLiteral("Jet OLEDB:Global Partial Bulk Ops"), QStringLiteral("2")},
        {QStringLiteral("Jet OLEDB:Global Bulk Transactions"), QStringLiteral("1")},
        {QStringLiteral("Jet OLEDB:New Database Password"), empty},
        {QStringLiteral("Jet OLEDB:Create System Database"), QStringLiteral("False")},
        {QStringLiteral("Jet OLEDB:Encrypt Database"), QStringLiteral("False")},
        {QStringLiteral("Jet OLEDB:Don't Copy Locale on Compact"), QStringLiteral("False")},
        {QStringLiteral("Jet OLEDB:Compact Without Replica Repair"), QStringLiteral("False")},
        {QStringLiteral("Jet OLEDB:SFP"), QStringLiteral("False")},
    };
    return ConnectionString::compose(pairs);
}

QString accessDatabasePassword()
{
    const IniFile ini(filePath());
    // No error output is passed here, unlike the Password read in ReadLocPara, so the caller gets
    // no reason when deciphering fails.
    return OpenSealedText(ini.readString(QStringLiteral("DB"), QStringLiteral("MdbPassword")));
}

bool isSqlServerType(const QString &dbtype)
{
    // Only the exact text "1" counts; " 1" or an empty value does not. ReadLocPara supplies "2"
    // when the key is missing, which means Access.
    return dbtype == QLatin1String("1");
}

StationRole stationRoleOf(const QString &masterPc)
{
    // Any other text, including an empty one, gives Unset.
    if (masterPc == QLatin1String("1"))
        return StationRole::Master;
    if (masterPc == QLatin1String("2"))
        return StationRole::Other;
    return StationRole::Unset;
}

StationContacts contactsOf(const IniFile &locPara)
{
    const QString soft = QStringLiteral("ThisSoft");
    StationContacts c;
    c.website = locPara.readString(soft, QStringLiteral("网站"));
    c.fax = locPara.readString(soft, QStringLiteral("传真"));
    c.person = locPara.readString(soft, QStringLiteral("联系人"));
    c.phone = locPara.readString(soft, QStringLiteral("联系电话"));
    return c;
}

QString centralConnectionString(const QString &accessFile)
{
    const SharedState &s = Shared();
    // The SQL Server values come from the shared state as ReadLocPara left them, not from the
    // file.
    if (s.SqlServerCentral)
        return sqlServerConnectionString(s.DbUserName, s.DbPassword, s.DbDatabaseName, s.DbServerName);
    return accessConnectionString(accessFile, accessDatabasePassword());
}

} // namespace LocPara

void ReadLocPara(QString *passwordError)
{
    const IniFile ini(LocPara::filePath());
    SharedState &s = Shared();
    const QString db = QStringLiteral("DB");
    const QString soft = QStringLiteral("ThisSoft");
    s.DbServerName = ini.readString(db, QStringLiteral("ServerName"));
    s.DbDatabaseName = ini.readString(db, QStringLiteral("DatabaseName"));
    s.DbUserName = ini.readString(db, QStringLiteral("UserName"));
    s.DbPassword = OpenSealedText(ini.readString(db, QStringLiteral("Password")), passwordError);
    s.SqlServerCentral =
        LocPara::isSqlServerType(ini.readString(db, QStringLiteral("dbtype"), QStringLiteral("2")));
    s.CurSoftNo = ini.readString(soft, QStringLiteral("SoftNo"));
    s.CurSoftName = ini.readString(soft, QStringLiteral("SoftName"));
    s.CurSoftType = ini.readString(soft, QStringLiteral("SoftType"));
    s.CurSoftUnit = ini.readString(soft, QStringLiteral("SoftUnit"));
    const QString comm = ini.readString(soft, QStringLiteral("SoftComm"), QStringLiteral("0"));
    bool ok = false;
    // The text is trimmed before conversion, so " 3 " reads as 3. A missing key gives "0", while a
    // text such as "COM3" fails.
    const int commNumber = comm.trimmed().toInt(&ok);
    // The throw comes after the [DB] values and the four station texts were stored. Those stay
    // updated, while CurSoftComm and Contacts keep their previous values.
    if (!ok)
        throw AppError(
            QStringLiteral("“%1”中 [ThisSoft] SoftComm 的值“%2”不是整数").arg(LocPara::filePath(), comm));
    s.CurSoftComm = commNumber;
    s.Contacts = LocPara::contactsOf(ini);
}

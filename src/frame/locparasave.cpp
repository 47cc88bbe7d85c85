/*
 * Writes the connection keys under [DB] and the station keys under [ThisSoft] of LocPara.ini
 * through IniFile. Each function opens the file, sets all of its keys and saves once at the end,
 * reporting the save's outcome.
 */
#include "frame/locparasave.h"

#include "frame/locpara.h"
#include "platform/cipher.h"
#include "platform/inifile.h"

bool SaveConnection(const QString &server, const QString &database, const QString &user,
                    const QString &password, QString *error)
{
    QString reason;
    const QString sealed = SealText(password, &reason);
    // A non-empty reason, not the sealed text, marks the failure. Checking it before any write
    // leaves the file untouched.
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    IniFile ini(LocPara::filePath());
    const QString db = QStringLiteral("DB");
    ini.writeString(db, QStringLiteral("ServerName"), server);
    ini.writeString(db, QStringLiteral("DatabaseName"), database);
    ini.writeString(db, QStringLiteral("UserName"), user);
    ini.writeString(db, QStringLiteral("Password"), sealed);
    // On a failed save the caller gets the IniFile's own error text.
    if (!ini.save()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

bool SaveStationToLocPara(const QString &softNo, const QString &softName, const QString &port,
                          const QString &unitNo, const QString &typeNo)
{
    IniFile ini(LocPara::filePath());
    const QString soft = QStringLiteral("ThisSoft");
    ini.writeString(soft, QStringLiteral("SoftNo"), softNo);
    ini.writeString(soft, QStringLiteral("SoftName"), softName);
    ini.writeString(soft, QStringLiteral("SoftType"), typeNo);
    ini.writeString(soft, QStringLiteral("SoftUnit"), unitNo);
    // The port text is stored as given, but ReadLocPara rejects a SoftComm that is not an integer.
    ini.writeString(soft, QStringLiteral("SoftComm"), port);
    return ini.save();
}

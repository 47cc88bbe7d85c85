#pragma once

#include <QString>

// The writers of LocPara.ini's connection and station keys. Each returns false when the file could not
// be written; the file on disk is then unchanged.

// [DB] ServerName, DatabaseName, UserName and Password (enciphered). The shared values stay as they are.
// When the password cannot be enciphered nothing is written and `error` says why.
bool SaveConnection(const QString &server, const QString &database, const QString &user,
                    const QString &password, QString *error = nullptr);

// [ThisSoft] SoftNo, SoftName, SoftType, SoftUnit and SoftComm, in this order.
bool SaveStationToLocPara(const QString &softNo, const QString &softName, const QString &port,
                          const QString &unitNo, const QString &typeNo);

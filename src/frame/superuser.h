#pragma once

#include <QString>

// The built-in super user: a login name and a password that belong to the installation, kept in
// LocPara.ini [Login] SuperUserName (default "super") and SuperUserPassword (enciphered). Without a
// password setting the super user cannot log in at all.
struct SuperUser {
    QString loginName;
    QString password; // deciphered, in memory only
};

SuperUser ReadSuperUser();
// Writes both settings (the password enciphered); false when LocPara.ini cannot be written.
bool WriteSuperUser(const QString &loginName, const QString &password);

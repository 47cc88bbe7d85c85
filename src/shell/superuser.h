#pragma once

#include <QString>

// The built-in super user: a login name and a password that belong to the installation, kept in
// LocPara.ini [Login] SuperUserName (default "super") and SuperUserPassword (a salted hash, as operator
// passwords are). Without a password setting the super user cannot log in at all.
struct SuperUser
{
    QString loginName;
    QString storedPassword; // the hash text (or, written before hashing, the enciphered text)
};

SuperUser ReadSuperUser();
// Whether `typed` is the super user's password. An enciphered setting that matches is re-stored as a hash.
bool SuperUserPasswordMatches(const SuperUser &user, const QString &typed);
// Writes both settings (the password hashed); false with `error` set when the hash cannot be made or
// LocPara.ini cannot be written. An empty password switches the super user off.
bool WriteSuperUser(const QString &loginName, const QString &password, QString *error = nullptr);

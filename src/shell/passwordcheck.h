#pragma once

#include <QString>

// Operator passwords as they are stored: a salted slow hash (platform/passwordhash.h), which every
// station verifies alike. Rows written before hashing hold the password sealed with a station's key
// ("v1:..."); such a text is still accepted where it deciphers, and the caller then stores the hash in
// its place, so it is accepted in that form once.
enum class PasswordMatch {
    No,
    Yes,
    YesEnciphered, // matched an old enciphered text: store StoredPasswordText(typed) in its place
};

// An empty stored password matches nothing: an operator without a password must first set one.
PasswordMatch CheckStoredPassword(const QString &stored, const QString &typed);
// Shorthand for CheckStoredPassword(...) != No.
bool StoredPasswordMatches(const QString &stored, const QString &typed);

// The text to store for a new password; empty and `error` set when it cannot be made.
QString StoredPasswordText(const QString &plain, QString *error = nullptr);

/*
 * Matches a typed password against a stored text, tried first as a hash and otherwise as a sealed
 * text, and makes the hash text stored for a new password.
 */
#include "shell/passwordcheck.h"

#include "platform/cipher.h"
#include "platform/passwordhash.h"

PasswordMatch CheckStoredPassword(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return PasswordMatch::No;
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(stored, typed) ? PasswordMatch::Yes : PasswordMatch::No;
    const QString plain = OpenSealedText(stored);
    // An empty deciphered text counts as no match, whatever was typed.
    return !plain.isEmpty() && plain == typed ? PasswordMatch::YesEnciphered : PasswordMatch::No;
}

bool StoredPasswordMatches(const QString &stored, const QString &typed)
{
    return CheckStoredPassword(stored, typed) != PasswordMatch::No;
}

QString StoredPasswordText(const QString &plain, QString *error)
{
    return PasswordHash::make(plain, error);
}

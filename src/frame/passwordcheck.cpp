/*
 * Checks a typed password against a stored one by deciphering the stored text and comparing it.
 */
#include "frame/passwordcheck.h"

#include "platform/cipher.h"

bool StoredPasswordMatches(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    const QString plain = DecryStrDES(stored);
    return !plain.isEmpty() && plain == typed;
}

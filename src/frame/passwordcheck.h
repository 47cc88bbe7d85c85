#pragma once

#include <QString>

// Whether a typed password matches a stored (enciphered) one. The cipher seals with a fresh nonce each
// time, so the stored text is deciphered and compared, never the typed one enciphered again. An empty
// stored password matches only an empty typed one; a stored text that does not decipher matches nothing.
bool StoredPasswordMatches(const QString &stored, const QString &typed);

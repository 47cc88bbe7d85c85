#pragma once

#include <QString>

// Salted slow hashes of operator passwords. The stored text describes itself:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>", so any station verifies it with no key of
// its own, and a later cost can be chosen without breaking the texts stored before.
namespace PasswordHash {

// The hash of `plain` with a fresh random salt; empty (and `error` set) when no random salt can be had.
QString make(const QString &plain, QString *error = nullptr);
// Whether `stored` is a hash text of this form (not whether it matches anything).
bool isHash(const QString &stored);
// Whether `typed` gives `stored`; a text that is no well-formed hash matches nothing.
bool verify(const QString &stored, const QString &typed);

} // namespace PasswordHash

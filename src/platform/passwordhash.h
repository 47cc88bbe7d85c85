#pragma once

#include <QString>

// Salted slow hashes of operator passwords. The stored text describes itself:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>", so any station verifies it with no key of
// its own, and a later cost can be chosen without breaking the texts stored before.
namespace PasswordHash {

// One rule for every password that can be set (forms, tools, first login) and for the login field:
// at most MaxLength characters, blanks kept as typed (only a password of blanks alone is empty), and no
// control characters (a line break cannot be typed into the login field).
constexpr int MaxLength = 32;
// Why `plain` cannot be a password, or empty when it can.
QString problem(const QString &plain);

// The hash of `plain` with a fresh random salt; empty (and `error` set) when `plain` breaks the rule
// above or no random salt can be had.
QString make(const QString &plain, QString *error = nullptr);
// Whether `stored` is a hash text of this form (not whether it matches anything).
bool isHash(const QString &stored);
// Whether `typed` gives `stored`; a text that is no well-formed hash matches nothing.
bool verify(const QString &stored, const QString &typed);

} // namespace PasswordHash

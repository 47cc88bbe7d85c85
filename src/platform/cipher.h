#pragma once

#include <QString>

// The reversible cipher, kept only for what must be read back (the database password in LocPara.ini,
// the initial operator password shown by user management); operator passwords are hashed instead
// (platform/passwordhash.h). Text is sealed with AES-256-GCM under a key of this installation, kept in
// the program folder (file "Secu.key", made owner-only when a text is first sealed; a key file that the
// group or others may read is refused, with a message naming it).
// The result is "v1:" and base64; OpenSealedText(SealText(x)) == x. An empty text stays empty both ways.
// Any failure (key file missing when deciphering, unreadable, of the wrong size; a text that does not
// decipher) gives an empty result and a reason in `error`, which the caller shows; `error` is emptied on
// success, so a non-empty `error` is the one sign of failure.
QString SealText(const QString &plain, QString *error = nullptr);
QString OpenSealedText(const QString &sealed, QString *error = nullptr);

namespace Cipher {
// The key file in use; tests point it into their own program folder through ProgramFolder.
QString keyFilePath();
} // namespace Cipher

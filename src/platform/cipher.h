#pragma once

#include <QString>

// The string cipher for stored passwords (the database password in LocPara.ini, operator passwords).
// Text is sealed with AES-256-GCM under a key of this installation, kept in the program folder
// (file "Secu.key", readable by its owner only, made on first use). The result is "v1:" and base64.
// DecryStrDES(EncryStrDES(x)) == x; text that does not decipher (tampered, another installation's,
// or no cipher text at all) gives an empty result. An empty text stays empty both ways.
QString EncryStrDES(const QString &plain);
QString DecryStrDES(const QString &sealed);

namespace Cipher {
// The key file in use; tests point it into their own program folder through ProgramFolder.
QString keyFilePath();
} // namespace Cipher

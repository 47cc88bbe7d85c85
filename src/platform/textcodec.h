#pragma once

#include <QByteArray>
#include <QString>

// The station's ANSI code page is GBK; GB18030 is its superset and decodes every GBK file.
namespace TextCodec {

QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

// True when `bytes` is well-formed UTF-8 (plain ASCII is too).
bool isValidUtf8(const QByteArray &bytes);

// Strict forms for files that must keep their bytes: false (and nothing half-converted) when `text` holds a
// character that GBK has no code for (GB18030's four-byte codes are not GBK), or when `bytes` is no
// well-formed GB18030.
bool encodeGbk(const QString &text, QByteArray *out);
bool decodeGb18030(const QByteArray &bytes, QString *out);

} // namespace TextCodec

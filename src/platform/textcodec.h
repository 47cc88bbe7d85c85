#pragma once

#include <QByteArray>
#include <QString>

// The station's ANSI code page is GBK; GB18030 is its superset and decodes every GBK file.
namespace TextCodec {

QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

// True when `bytes` is well-formed UTF-8 (plain ASCII is too).
bool isValidUtf8(const QByteArray &bytes);

} // namespace TextCodec

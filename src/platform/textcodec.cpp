#include "platform/textcodec.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace {

// iconv from glibc carries GB18030 on every Debian system, unlike Qt's ICU-dependent codecs.
QByteArray convert(const QByteArray &in, const char *from, const char *to)
{
    if (in.isEmpty())
        return {};
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char *dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            continue;
        if (errno == EILSEQ || errno == EINVAL) {
            // An unmappable or cut-off byte: keep going with a substitute instead of losing the rest.
            ++src;
            --srcLeft;
            if (dstLeft > 0) {
                *dst++ = '?';
                --dstLeft;
            }
        } else {
            break;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - static_cast<int>(dstLeft));
    return out;
}

// Without substitutes: false at the first byte or character that has no counterpart.
bool convertStrict(const QByteArray &in, const char *from, const char *to, QByteArray *out)
{
    out->clear();
    if (in.isEmpty())
        return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray buffer;
    buffer.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char *dst = buffer.data();
    size_t dstLeft = static_cast<size_t>(buffer.size());
    bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
    // A cut-off sequence at the very end is reported only by the flushing call.
    ok = ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    buffer.resize(buffer.size() - static_cast<int>(dstLeft));
    *out = buffer;
    return true;
}

} // namespace

namespace TextCodec {

QByteArray toGbk(const QString &text)
{
    return convert(text.toUtf8(), "UTF-8", "GB18030");
}

QString fromGbk(const QByteArray &bytes)
{
    return QString::fromUtf8(convert(bytes, "GB18030", "UTF-8"));
}

bool encodeGbk(const QString &text, QByteArray *out)
{
    return convertStrict(text.toUtf8(), "UTF-8", "GBK", out);
}

bool decodeGb18030(const QByteArray &bytes, QString *out)
{
    QByteArray utf8;
    if (!convertStrict(bytes, "GB18030", "UTF-8", &utf8))
        return false;
    *out = QString::fromUtf8(utf8);
    return true;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace TextCodec

#include "platform/textcodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <limits>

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

// The decoder is opened once per thread, since opening one costs more than a line.
iconv_t threadDecoder()
{
    thread_local iconv_t decoder = iconv_open("UTF-16LE", "GB18030");
    return decoder;
}

// GB18030 to UTF-16 without substitutes, appended to `out`: false at a code without a character.
bool gbRunToUnicode(const char *data, qsizetype size, QString *out)
{
    iconv_t cd = threadDecoder();
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Converted in place at the end of `out`: never more UTF-16 units than bytes.
    const qsizetype before = out->size();
    out->resize(before + size);
    char *src = const_cast<char *>(data);
    size_t srcLeft = static_cast<size_t>(size);
    char *dst = reinterpret_cast<char *>(out->data() + before);
    size_t dstLeft = static_cast<size_t>(size) * 2;
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
    out->truncate(before + (ok ? size - qsizetype(dstLeft / 2) : 0));
    return ok;
}

bool isGbLead(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool isAsciiDigit(unsigned char b)
{
    return b >= 0x30 && b <= 0x39;
}

// One code point of well-formed UTF-8 at `i`, and its length in `n`.
char32_t utf8At(const QByteArray &bytes, qsizetype i, int *n)
{
    const auto at = [&](qsizetype k) { return char32_t(static_cast<unsigned char>(bytes.at(k))); };
    const char32_t b = at(i);
    if (b < 0x80) {
        *n = 1;
        return b;
    }
    if (b < 0xE0) {
        *n = 2;
        return ((b & 0x1F) << 6) | (at(i + 1) & 0x3F);
    }
    if (b < 0xF0) {
        *n = 3;
        return ((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
    }
    *n = 4;
    return ((b & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) | (at(i + 3) & 0x3F);
}

bool isAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What a character read as UTF-8 says for UTF-8: ideographs and their punctuation much, the symbols of
// weights and measures and accented letters inside Latin words somewhat; the letters of other scripts,
// control codes and private characters, which GBK's byte pairs turn into when read as UTF-8, against.
int utf8CharacterScore(char32_t c, char32_t before, char32_t after)
{
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF))
        return 2;
    if ((c >= 0x3040 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF))
        return 1;
    if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7)
        return isAsciiLetter(before) || isAsciiLetter(after) ? 3 : 1;
    if ((c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) || c >= 0x10000)
        return 1;
    return -1;
}

// The same for a GB18030 character by its bytes: the common ideographs of GB2312's first level most,
// those of its second level and its punctuation and full-width rows less, GBK's rarer extensions and the
// four-byte codes against.
int gbCharacterScore(unsigned char lead, unsigned char trail, int length)
{
    if (length != 2)
        return length == 1 ? 0 : -1;
    if (trail < 0xA1)
        return -1;
    if (lead >= 0xB0 && lead <= 0xD7)
        return 2;
    if ((lead >= 0xD8 && lead <= 0xF7) || (lead >= 0xA1 && lead <= 0xA9))
        return 1;
    return -1;
}

} // namespace

namespace TextCodec {

QByteArray toGbk(const QString &text)
{
    return utf8ToGbk(text.toUtf8());
}

QByteArray utf8ToGbk(const QByteArray &utf8)
{
    return convert(utf8, "UTF-8", "GB18030");
}

QString fromGbk(const QByteArray &bytes)
{
    return QString::fromUtf8(convert(bytes, "GB18030", "UTF-8"));
}

bool encodeGb18030(const QString &text, QByteArray *out)
{
    out->clear();
    // A lone surrogate would go out as a substitute and read back as another text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return convertStrict(text.toUtf8(), "UTF-8", "GB18030", out);
}

int gb18030CharacterLength(const char *data, qsizetype left)
{
    const auto at = [&](int k) { return static_cast<unsigned char>(data[k]); };
    const unsigned char b = at(0);
    if (b <= 0x80) // 0x80 is the code page's euro sign
        return 1;
    if (!isGbLead(b) || left < 2)
        return 0;
    const unsigned char t = at(1);
    if (t >= 0x40 && t <= 0xFE && t != 0x7F)
        return 2;
    if (left >= 4 && isAsciiDigit(t) && isGbLead(at(2)) && isAsciiDigit(at(3)))
        return 4;
    return 0;
}

Gb18030 decodeGb18030Checked(const char *data, qsizetype size, QString *out)
{
    for (qsizetype i = 0; i < size;) {
        const int n = gb18030CharacterLength(data + i, size - i);
        if (n == 0)
            return Gb18030::Malformed;
        i += n;
    }
    const qsizetype before = out->size();
    out->reserve(before + size);
    qsizetype from = 0;
    for (qsizetype i = 0; i <= size;) {
        // Only a 0x80 that begins a character is the euro sign; after a lead byte it is a trail byte.
        const bool euro = i < size && static_cast<unsigned char>(data[i]) == 0x80;
        if (i < size && !euro) {
            i += gb18030CharacterLength(data + i, size - i);
            continue;
        }
        if (i > from && !gbRunToUnicode(data + from, i - from, out)) {
            out->truncate(before);
            return Gb18030::Unassigned;
        }
        if (!euro)
            break;
        out->append(QChar(0x20AC));
        from = ++i;
    }
    return Gb18030::Ok;
}

bool decodeGb18030(const QByteArray &bytes, QString *out)
{
    QString text;
    if (decodeGb18030Checked(bytes.constData(), bytes.size(), &text) != Gb18030::Ok)
        return false;
    *out = text;
    return true;
}

int utf8Plausibility(const QByteArray &bytes)
{
    // Read as code points below, which only well-formed UTF-8 has.
    if (!isValidUtf8(bytes))
        return std::numeric_limits<int>::min();
    int score = 0;
    char32_t before = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        int n = 1;
        const char32_t c = utf8At(bytes, i, &n);
        i += n;
        if (c >= 0x80) {
            int m = 1;
            const char32_t after = i < bytes.size() ? utf8At(bytes, i, &m) : 0;
            score += utf8CharacterScore(c, before, after);
        }
        before = c;
    }
    return score;
}

int gb18030Plausibility(const QByteArray &bytes)
{
    int score = 0;
    const char *data = bytes.constData();
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = gb18030CharacterLength(data + i, bytes.size() - i);
        if (n == 0)
            return std::numeric_limits<int>::min();
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            score += gbCharacterScore(static_cast<unsigned char>(data[i]),
                                      n > 1 ? static_cast<unsigned char>(data[i + 1]) : 0, n);
        i += n;
    }
    return score;
}

void EncodingGuess::add(const QByteArray &piece)
{
    if (!m_utf8Valid)
        return;
    const char *data = piece.constData();
    if (std::all_of(data, data + piece.size(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return;
    const int utf8 = utf8Plausibility(piece);
    if (utf8 == std::numeric_limits<int>::min()) {
        m_utf8Valid = false;
        return;
    }
    m_utf8Score += utf8;
    const int gb = gb18030Plausibility(piece);
    if (gb == std::numeric_limits<int>::min())
        m_gbValid = false;
    else
        m_gbScore += gb;
}

bool looksLikeUtf8Text(const QByteArray &bytes)
{
    bool wide = false;
    for (const char c : bytes)
        wide = wide || static_cast<unsigned char>(c) >= 0xE0;
    return wide && utf8Plausibility(bytes) > gb18030Plausibility(bytes);
}

bool isValidUtf8(const QByteArray &bytes)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes.at(k)); };
    const auto continuation = [&](qsizetype k) { return k < bytes.size() && (at(k) & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int n = 0;
        if (b >= 0xC2 && b <= 0xDF)
            n = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            n = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            n = 4;
        else
            return false;
        for (int k = 1; k < n; ++k)
            if (!continuation(i + k))
                return false;
        // Overlong forms, surrogates and codes beyond U+10FFFF are no UTF-8.
        const unsigned char second = at(i + 1);
        if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) || (b == 0xF0 && second < 0x90) ||
            (b == 0xF4 && second > 0x8F))
            return false;
        i += n;
    }
    return true;
}

} // namespace TextCodec

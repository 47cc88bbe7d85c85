#include "masterdata/boximportreader.h"

#include "platform/textcodec.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace BoxImportReader {

namespace {

bool isLead(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}
bool isTrail(unsigned char b)
{
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}
bool isDigit(unsigned char b)
{
    return b >= 0x30 && b <= 0x39;
}

// Length of the GBK character at `i`, or 0 when the byte there begins none.
int characterLength(const QByteArray &bytes, int i)
{
    const auto at = [&](int k) { return static_cast<unsigned char>(bytes.at(k)); };
    const int left = bytes.size() - i;
    const unsigned char b = at(i);
    if (b <= 0x80) // 0x80 is the code page's euro sign
        return 1;
    if (!isLead(b) || left < 2)
        return 0;
    if (isTrail(at(i + 1)))
        return 2;
    if (left >= 4 && isDigit(at(i + 1)) && isLead(at(i + 2)) && isDigit(at(i + 3)))
        return 4;
    return 0;
}

bool isCurlyQuote(const QByteArray &bytes, int i)
{
    const unsigned char second = static_cast<unsigned char>(bytes.at(i + 1));
    return static_cast<unsigned char>(bytes.at(i)) == 0xA1 && (second == 0xB0 || second == 0xB1);
}

// GB18030 to UTF-16 without substitutes: a code without a character stops the conversion. The
// converter is opened once per thread, since opening one costs more than a line.
bool convertStrict(const char *data, qsizetype size, QString *out)
{
    thread_local iconv_t cd = iconv_open("UTF-16LE", "GB18030");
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
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    out->truncate(before + (ok ? size - qsizetype(dstLeft / 2) : 0));
    return ok;
}

bool isBlank(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 32)
            return false;
    }
    return true;
}

} // namespace

bool isUtf8Text(const QByteArray &bytes)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes.at(k)); };
    const auto continuation = [&](qsizetype k) { return k < bytes.size() && (at(k) & 0xC0) == 0x80; };
    bool wide = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            ++i;
            continue;
        }
        wide = true;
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
    return wide;
}

QByteArray dropBytes(const QByteArray &bytes, Drop drop, Encoding encoding)
{
    if (drop == Drop::Nothing)
        return bytes;
    // Most lines are plain ASCII: nothing to drop but the '"' of the product file.
    const char *data = bytes.constData();
    const char *end = data + bytes.size();
    if (std::all_of(data, end, [drop](char c) {
            return static_cast<unsigned char>(c) < 0x80 && (drop != Drop::Quotes || c != '"');
        }))
        return bytes;
    // Without any of the three bytes there is nothing to take out.
    if (drop == Drop::StrayMarks && encoding == Encoding::Gbk && std::none_of(data, end, [](char c) {
            const unsigned char b = static_cast<unsigned char>(c);
            return b == 0xA1 || b == 0xB0 || b == 0xB1;
        }))
        return bytes;
    if (encoding == Encoding::Utf8 && drop == Drop::StrayMarks) {
        QByteArray out = bytes;
        out.replace("\xE2\x80\x9C", "");
        out.replace("\xE2\x80\x9D", "");
        return out;
    }
    QByteArray out;
    out.reserve(bytes.size());
    if (drop == Drop::Quotes) {
        // '"' is ASCII and can never be the second byte of a GBK character.
        for (char c : bytes) {
            if (c != '"')
                out.append(c);
        }
        return out;
    }
    for (int i = 0; i < bytes.size();) {
        const int n = characterLength(bytes, i);
        if (n == 2 && isCurlyQuote(bytes, i)) {
            i += 2;
            continue;
        }
        if (n > 0) {
            out.append(bytes.constData() + i, n);
            i += n;
            continue;
        }
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        if (b != 0xA1 && b != 0xB0 && b != 0xB1)
            out.append(bytes.at(i));
        ++i;
    }
    return out;
}

Decoded decode(const QByteArray &bytes, QString *text, Encoding encoding)
{
    if (encoding == Encoding::Utf8) {
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                if (!isUtf8Text(bytes))
                    return Decoded::Malformed;
                *text = QString::fromUtf8(bytes);
                return Decoded::Ok;
            }
        }
        *text = QString::fromLatin1(bytes);
        return Decoded::Ok;
    }
    bool ascii = true;
    for (int i = 0; i < bytes.size();) {
        const int n = characterLength(bytes, i);
        if (n == 0)
            return Decoded::Malformed;
        ascii = ascii && static_cast<unsigned char>(bytes.at(i)) < 0x80;
        i += n;
    }
    if (ascii) {
        *text = QString::fromLatin1(bytes);
        return Decoded::Ok;
    }
    QString out;
    out.reserve(bytes.size());
    int from = 0;
    for (int i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && static_cast<unsigned char>(bytes.at(i)) != 0x80)
            continue;
        // 0x80 is never part of another character, so the text splits around it.
        if (i > from && !convertStrict(bytes.constData() + from, i - from, &out))
            return Decoded::Unassigned;
        if (i < bytes.size())
            out += QChar(0x20AC);
        from = i + 1;
    }
    *text = out;
    return Decoded::Ok;
}

QString decodeForDisplay(const QByteArray &bytes, Encoding encoding)
{
    QString text;
    if (decode(bytes, &text, encoding) == Decoded::Ok)
        return text;
    return encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : TextCodec::fromGbk(bytes);
}

int controlCharacterAt(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 32 || c == 127)
            return i;
    }
    return -1;
}

bool forEachLine(const QString &path, Drop drop, const std::function<void(const Line &)> &onLine,
                 QString *error, qint64 *bytesRead)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    int number = 1;
    qint64 total = 0;
    QByteArray pending; // the current line's bytes so far
    bool lastWasCr = false;
    bool decided = false;
    Encoding encoding = Encoding::Gbk;
    const auto emitLine = [&]() {
        if (!decided) {
            for (char c : pending) {
                if (static_cast<unsigned char>(c) >= 0x80) {
                    decided = true;
                    encoding = isUtf8Text(pending) ? Encoding::Utf8 : Encoding::Gbk;
                    break;
                }
            }
        }
        const QByteArray bytes = dropBytes(pending, drop, encoding);
        if (!isBlank(bytes))
            onLine({number, bytes, encoding});
        ++number;
        pending.clear();
    };
    QByteArray chunk;
    for (bool first = true;; first = false) {
        chunk = file.read(1 << 16);
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (first && chunk.startsWith("\xEF\xBB\xBF")) {
            // A byte-order mark says UTF-8 before any line does.
            decided = true;
            encoding = Encoding::Utf8;
            chunk.remove(0, 3);
        }
        const char *p = chunk.constData();
        const qsizetype size = chunk.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const char c = p[i];
            if (c != '\r' && c != '\n')
                continue;
            pending.append(p + start, i - start);
            start = i + 1;
            // CR LF ends one line, not two.
            if (c == '\n' && lastWasCr && pending.isEmpty()) {
                lastWasCr = false;
                continue;
            }
            emitLine();
            lastWasCr = c == '\r';
        }
        pending.append(p + start, size - start);
        if (start < size)
            lastWasCr = false;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    if (!pending.isEmpty())
        emitLine();
    if (bytesRead)
        *bytesRead = total;
    return true;
}

FileLines read(const QString &path, Drop drop)
{
    FileLines result;
    result.ok = forEachLine(
        path, drop, [&result](const Line &line) { result.lines.append(line); }, &result.error);
    return result;
}

namespace {

QStringView trimmedView(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

// A part of `whole` as a string of its own; the whole is shared rather than copied.
QString partOf(const QString &whole, QStringView part)
{
    return part.size() == whole.size() ? whole : part.toString();
}

} // namespace

QString trimmed(const QString &text)
{
    return partOf(text, trimmedView(text));
}

Fields split(const QString &line, int count)
{
    Fields result;
    result.complete = true;
    result.values.reserve(count);
    // Views into the line: only the values themselves are copied.
    QStringView rest = trimmedView(line);
    for (int i = 0; i < count - 1; ++i) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            // A value the line does not reach is empty; whatever there is goes to the last one.
            result.complete = false;
            result.values << QString();
            continue;
        }
        result.values << rest.left(comma).toString();
        rest = trimmedView(rest.mid(comma + 1));
    }
    result.values << partOf(line, rest);
    return result;
}

} // namespace BoxImportReader

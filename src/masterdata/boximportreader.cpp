#include "masterdata/boximportreader.h"

#include "platform/textcodec.h"

#include <QFile>

#include <algorithm>

namespace BoxImportReader {

namespace {

int characterLength(const QByteArray &bytes, int i)
{
    return TextCodec::gb18030CharacterLength(bytes.constData() + i, bytes.size() - i);
}

bool isCurlyQuote(const QByteArray &bytes, int i)
{
    const unsigned char second = static_cast<unsigned char>(bytes.at(i + 1));
    return static_cast<unsigned char>(bytes.at(i)) == 0xA1 && (second == 0xB0 || second == 0xB1);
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
    return !std::all_of(bytes.constData(), bytes.constData() + bytes.size(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    }) && TextCodec::isValidUtf8(bytes);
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
    if (std::all_of(bytes.constData(), bytes.constData() + bytes.size(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        *text = QString::fromLatin1(bytes);
        return Decoded::Ok;
    }
    QString out;
    switch (TextCodec::decodeGb18030Checked(bytes.constData(), bytes.size(), &out)) {
    case TextCodec::Gb18030::Malformed:
        return Decoded::Malformed;
    case TextCodec::Gb18030::Unassigned:
        return Decoded::Unassigned;
    case TextCodec::Gb18030::Ok:
        break;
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

namespace {

// Calls `onPiece` with the bytes of `file` cut at line ends, so that no piece ends inside a character;
// `onPiece` returns false to stop reading. The byte-order mark is not handed on.
template <typename OnPiece> bool readPieces(QFile &file, bool *marked, OnPiece onPiece)
{
    QByteArray carry;
    for (bool first = true;; first = false) {
        QByteArray chunk = file.read(1 << 16);
        if (chunk.isEmpty())
            break;
        if (first && chunk.startsWith("\xEF\xBB\xBF")) {
            *marked = true;
            chunk.remove(0, 3);
        }
        chunk.prepend(carry);
        qsizetype end = chunk.size();
        while (end > 0 && chunk.at(end - 1) != '\n' && chunk.at(end - 1) != '\r')
            --end;
        carry = chunk.mid(end);
        chunk.truncate(end);
        if (!chunk.isEmpty() && !onPiece(chunk, qint64(chunk.size())))
            return true;
    }
    if (!carry.isEmpty())
        onPiece(carry, qint64(carry.size()));
    return file.error() == QFileDevice::NoError;
}

} // namespace

bool forEachLine(const QString &path, Drop drop, const std::function<void(const Line &)> &onLine,
                 QString *error, qint64 *bytesRead)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // The encoding is the whole file's: a byte-order mark says UTF-8; otherwise the file is read once
    // first, and it is UTF-8 only when every line is and it reads more plausibly so. Most GBK files give
    // themselves away at their first Chinese line, which is no UTF-8.
    bool marked = false;
    TextCodec::EncodingGuess guess;
    const bool scanned = readPieces(file, &marked, [&](const QByteArray &piece, qint64) {
        if (marked)
            return false;
        guess.add(piece);
        return guess.utf8Valid();
    });
    if (!scanned || !file.seek(0)) {
        *error = file.errorString();
        return false;
    }
    const Encoding encoding = marked || guess.isUtf8() ? Encoding::Utf8 : Encoding::Gbk;
    // Lines that read as UTF-8 in a file that cannot be: pasted in from another file.
    const bool mixable = encoding == Encoding::Gbk && !guess.utf8Valid();

    int number = 1;
    qint64 total = marked ? 3 : 0;
    QByteArray pending; // the current line's bytes so far
    bool lastWasCr = false;
    const auto emitLine = [&]() {
        const QByteArray bytes = dropBytes(pending, drop, encoding);
        if (!isBlank(bytes))
            onLine({number, bytes, encoding, mixable && TextCodec::looksLikeUtf8Text(pending)});
        ++number;
        pending.clear();
    };
    bool unused = false;
    const bool read = readPieces(file, &unused, [&](const QByteArray &chunk, qint64 size) {
        total += size;
        const char *p = chunk.constData();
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
        return true;
    });
    if (!read) {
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

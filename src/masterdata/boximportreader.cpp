#include "masterdata/boximportreader.h"

#include "platform/textcodec.h"

#include <QFile>

namespace BoxImportReader {

namespace {

bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool isTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
bool isDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// Length of the GBK character at `i`, or 0 when the byte there begins none.
int characterLength(const QByteArray &bytes, int i)
{
    const auto at = [&](int k) { return static_cast<unsigned char>(bytes.at(k)); };
    const int left = bytes.size() - i;
    const unsigned char b = at(i);
    if (b < 0x80)
        return 1;
    if (!isLead(b) || left < 2)
        return 0;
    if (isTrail(at(i + 1)))
        return 2;
    if (left >= 4 && isDigit(at(i + 1)) && isLead(at(i + 2)) && isDigit(at(i + 3)))
        return 4;
    return 0;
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

QByteArray dropBytes(const QByteArray &bytes, Drop drop)
{
    if (drop == Drop::Nothing)
        return bytes;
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
        if (n > 0) {
            out.append(bytes.mid(i, n));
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

bool decode(const QByteArray &bytes, QString *text)
{
    for (int i = 0; i < bytes.size();) {
        const int n = characterLength(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    *text = TextCodec::fromGbk(bytes);
    return true;
}

QString decodeForDisplay(const QByteArray &bytes)
{
    return TextCodec::fromGbk(bytes);
}

FileLines read(const QString &path, Drop drop, const std::function<void(qint64)> &afterLineEnd)
{
    FileLines result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    file.close();

    int number = 1;
    int start = 0;
    for (int i = 0; i < all.size(); ++i) {
        const char c = all.at(i);
        if (c != '\r' && c != '\n')
            continue;
        const QByteArray bytes = dropBytes(all.mid(start, i - start), drop);
        if (!isBlank(bytes))
            result.lines.append({number, bytes});
        if (afterLineEnd)
            afterLineEnd(i + 1);
        // CR LF ends one line, not two.
        if (!(c == '\n' && i > 0 && all.at(i - 1) == '\r' && start == i))
            ++number;
        start = i + 1;
    }
    result.ok = true;
    return result;
}

QString trimmed(const QString &text)
{
    int b = 0;
    int e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

Fields split(const QString &line, int count)
{
    Fields result;
    result.complete = true;
    QString rest = trimmed(line);
    for (int i = 0; i < count - 1; ++i) {
        const int comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            // A value the line does not reach is empty; whatever there is goes to the last one.
            result.complete = false;
            result.values << QString();
            continue;
        }
        result.values << rest.left(comma);
        rest = trimmed(rest.mid(comma + 1));
    }
    result.values << rest;
    return result;
}

} // namespace BoxImportReader

/*
 * Holds the serial parameter tables and maps a search index to one combination of them. It also
 * builds the texts a typed weight is searched as, and works out a frame format from accumulated
 * bytes. combination() splits an index from 0 to 479 into four table positions, and the accessors
 * read the tables at those positions. Of the six candidate texts, the first four go to
 * analyseAscii against raw bytes and the last two go to analysePacked against hexText's output.
 * frameStartOffset finds where frames begin, and decodeLive reads a weight back out of bytes with
 * a LiveFormat, trimming it with stripLeadingZeros.
 */
#include "weighing/portsetup/protocolanalyserrules.h"

#include <algorithm>

namespace ProtocolAnalysis {

namespace {

// The order within each table is the search order, and a Combination stores positions into these
// tables.
constexpr int kBauds[] = {19200, 9600, 4800, 2400, 1200, 900, 600, 300};
constexpr const char *kParities[] = {"None", "Odd", "Even", "Mark", "Space"};
constexpr const char *kStopBits[] = {"1", "1.5", "2"};
constexpr int kDataBits[] = {8, 7, 6, 5};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isSign(char c)
{
    return c == '+' || c == '-';
}

// A character of the text, or NUL (any other character) outside it.
char at(const QByteArray &text, int i)
{
    // Because NUL is neither a digit nor a sign, reads past either end of the text fail the digit
    // and sign tests.
    return i >= 0 && i < text.size() ? text.at(i) : '\0';
}

// ok stays false; by default the format type falls back to 3, the unsigned kind without a point.
FrameAnalysis failed(std::optional<int> formatType = 3)
{
    FrameAnalysis f;
    f.FormatType = formatType;
    return f;
}

QString reversedText(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

// A point before the last `decimals` characters.
QString withDecimals(QString text, int decimals)
{
    if (decimals > 0)
        text.insert(qMax(0, int(text.size()) - decimals), QLatin1Char('.'));
    return text;
}

} // namespace

int Combination::baudRate() const
{
    // The index is not checked; values from combination() are always in range.
    return kBauds[baudIndex];
}
QString Combination::parityText() const
{
    return QString::fromLatin1(kParities[parityIndex]);
}
QString Combination::stopBitsText() const
{
    return QString::fromLatin1(kStopBits[stopIndex]);
}
int Combination::dataBits() const
{
    return kDataBits[dataIndex];
}

QSerialPort::Parity Combination::parity() const
{
    static constexpr QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                       QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                       QSerialPort::SpaceParity};
    return parities[parityIndex];
}

Combination combination(int index)
{
    // Wraps any index into 0..479, so -1 becomes 479.
    index = ((index % ComboCount) + ComboCount) % ComboCount;
    // Example: 130 gives baud 130%8 = 2 (4800), parity 16%5 = 1 (Odd), stop bits 3%3 = 0 (1), and
    // data bits 130/120 = 1 (7).
    return {index % 8, (index / 8) % 5, (index / 40) % 3, (index / 120) % 4};
}

QStringList baudTexts()
{
    QStringList l;
    for (const int b : kBauds)
        l << QString::number(b);
    return l;
}

QStringList parityTexts()
{
    QStringList l;
    for (const char *p : kParities)
        l << QString::fromLatin1(p);
    return l;
}

QStringList stopBitsTexts()
{
    QStringList l;
    for (const char *s : kStopBits)
        l << QString::fromLatin1(s);
    return l;
}

QStringList dataBitsTexts()
{
    QStringList l;
    for (const int d : kDataBits)
        l << QString::number(d);
    return l;
}

bool isPlainNumber(const QString &weight)
{
    int digits = 0;
    int points = 0;
    for (const QChar c : weight) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.'))
            ++points;
        else
            return false;
    }
    // "12.5" and "7" pass; "1.2.3", ".", "" and "-5" fail.
    return digits > 0 && points <= 1;
}

QString packedText(const QString &weight, bool reversed)
{
    QString digits = weight;
    digits.remove(QLatin1Char('.'));
    if (digits.size() > 6)
        return {};
    // "70.15" becomes "7015", then "007015", then the pairs 00 70 15; reversed, they are 15 70 00.
    digits = digits.rightJustified(6, QLatin1Char('0'));
    QStringList pairs{digits.mid(0, 2), digits.mid(2, 2), digits.mid(4, 2)};
    if (reversed)
        std::reverse(pairs.begin(), pairs.end());
    // Each pair is read as one byte and written back in hexadecimal: for decimal digits the same text.
    return pairs.join(QLatin1Char(' ')).toUpper();
}

QStringList candidateTexts(const QString &weight)
{
    QString noPoint = weight;
    noPoint.remove(QLatin1Char('.'));
    // The list position is the encodingIndex passed on: 0 and 1 keep the point, and 0 and 2 are
    // forward.
    return {weight,
            reversedText(weight),
            noPoint,
            reversedText(noPoint),
            packedText(weight, false),
            packedText(weight, true)};
}

QString hexText(const QByteArray &bytes)
{
    // Each byte takes exactly three characters, so hex positions divided by 3 give byte positions.
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char b : bytes) {
        const uchar u = uchar(b);
        text.append(QLatin1Char(digits[u >> 4]))
            .append(QLatin1Char(digits[u & 0x0F]))
            .append(QLatin1Char(' '));
    }
    return text;
}

int frameStartOffset(const QByteArray &raw, int frameLength)
{
    // At least two whole frames are needed to see which bytes repeat; a frame length of 0 or 1
    // gives 0.
    if (frameLength <= 1 || raw.size() < 2 * frameLength)
        return 0;
    // Only whole frames are compared; a trailing partial frame is ignored.
    const int cycles = int(raw.size()) / frameLength;
    // A position counts only if its byte is the same in every whole frame.
    const auto constant = [&](int p) {
        for (int k = 1; k < cycles; ++k) {
            if (raw.at(k * frameLength + p) != raw.at(p))
                return false;
        }
        return true;
    };
    const auto isEnd = [](char c) { return c == '\x03' || c == '\r' || c == '\n'; };
    const auto isStart = [](char c) { return c == '\x02' || c == '\x1b' || c == '='; };
    int firstStart = -1;
    int afterEnd = -1;
    for (int p = 0; p < frameLength; ++p) {
        if (!constant(p))
            continue;
        // Wraps around: for p = 0, the preceding byte is the frame's last position.
        const int before = (p + frameLength - 1) % frameLength;
        const bool followsEnd = constant(before) && isEnd(raw.at(before));
        if (isStart(raw.at(p))) {
            if (followsEnd)
                return p;
            if (firstStart < 0)
                firstStart = p;
        } else if (followsEnd && !isEnd(raw.at(p)) && afterEnd < 0) {
            afterEnd = p;
        }
    }
    // If no start byte follows an end byte, the first repeating start byte wins over a byte after
    // an end byte.
    if (firstStart >= 0)
        return firstStart;
    return afterEnd >= 0 ? afterEnd : 0;
}

FrameAnalysis analyseAscii(const QByteArray &candidate, int encodingIndex, const QByteArray &raw)
{
    if (candidate.isEmpty())
        return failed();
    const int pos = int(raw.indexOf(candidate));
    // The second sighting must begin at least four characters after the first; their distance
    // becomes the frame length.
    const int next = pos < 0 ? -1 : int(raw.indexOf(candidate, pos + 4));
    if (pos < 0 || next < 0)
        return failed();

    const bool withPoint = encodingIndex == 0 || encodingIndex == 1;
    const bool forward = encodingIndex == 0 || encodingIndex == 2;
    // A value field spans at most 8 characters with a point and 7 without; a candidate already
    // that long leaves FormatType unset.
    const int widest = withPoint ? 8 : 7;
    const int length = int(candidate.size());
    if (length >= widest)
        return failed(std::nullopt);

    FrameAnalysis f;
    f.FrameLength = next - pos;
    f.ValidLength = length;
    const char start = raw.at(0);

    bool signedField = false;
    // Widens the field outward from the second sighting: backwards for forward texts, past its end
    // for reversed ones. Positions up to widest-2 must be digits. At widest-1, a digit continues
    // the walk, while a sign is counted and ends it. At widest, a sign or '0' marks the field as
    // signed. For "70.15", a preceding "+0" gives ValidLength 7 and FormatType 0.
    for (int i = 1; length + i <= widest; ++i) {
        const int w = length + i;
        const char c = forward ? at(raw, next - i) : at(raw, next + length - 1 + i);
        if (w <= widest - 2) {
            if (!isDigit(c))
                return failed();
            ++f.ValidLength;
        } else if (w == widest - 1) {
            if (isDigit(c)) {
                ++f.ValidLength;
                continue;
            }
            if (isSign(c)) {
                ++f.ValidLength;
                signedField = true;
            }
            break;
        } else {
            if (isSign(c) || c == '0') {
                ++f.ValidLength;
                signedField = true;
            }
        }
    }
    // 0 means signed with a point, 1 signed without, 2 unsigned with a point, and 3 unsigned
    // without.
    f.FormatType = withPoint ? (signedField ? 0 : 2) : (signedField ? 1 : 3);

    // The start byte is taken as raw's first byte, searched again in the frame that holds the
    // second sighting.
    const int off = int(raw.indexOf(start, pos + 4));
    if (off >= 0) {
        f.StartChar = uchar(start);
        // Counts the bytes between the start byte and the widened field. For a forward text, the
        // field begins ValidLength-length before next: with off 10, next 13 and 2 extra
        // characters, the count is 13-10-2-1 = 0.
        f.InvalidLength = forward ? next - off - (f.ValidLength - length) - 1 : next - off - 1;
        // If the start byte does not recur, StartChar and InvalidLength stay 0 and the analysis
        // still succeeds.
        if (f.InvalidLength < 0)
            return failed();
    }
    f.ok = true;
    return f;
}

FrameAnalysis analysePacked(const QString &candidate, const QString &hex)
{
    if (candidate.isEmpty() || hex.size() < 2)
        return failed();
    const int pos = int(hex.indexOf(candidate));
    const int next = pos < 0 ? -1 : int(hex.indexOf(candidate, pos + 4));
    if (pos < 0 || next < 0)
        return failed();

    FrameAnalysis f;
    // The distance is in hex characters, so 36 characters make a 12-byte frame.
    f.FrameLength = (next - pos) / 3;
    const QString startHex = hex.left(2);
    // The hex text of the byte just before the second sighting.
    const QString before = next >= 3 ? hex.mid(next - 3, 2) : QString();
    // A byte 2D or 2C there counts as a sign, making four value bytes instead of three.
    if (before == QLatin1String("2D") || before == QLatin1String("2C")) {
        f.FormatType = 1;
        f.ValidLength = 4;
    } else {
        f.FormatType = 3;
        f.ValidLength = 3;
    }
    const int off = int(hex.indexOf(startHex, pos + 4));
    if (off >= 0) {
        bool ok = false;
        f.StartChar = startHex.toInt(&ok, 16);
        // Counts hex characters from the start byte to the field, with a sign byte belonging to
        // the field. With off 30, next 42 and ValidLength 4, the span is 42-30-3 = 9, so 9/3-1 = 2
        // skipped bytes.
        const int span = (next - off) - (f.ValidLength - 3) * 3;
        f.InvalidLength = span / 3 - 1;
        if (!ok || span < 0 || f.InvalidLength < 0)
            return failed();
    }
    f.ok = true;
    return f;
}

QString stripLeadingZeros(const QString &text)
{
    QString out;
    bool leading = true;
    // A sign is kept only as the first character. Zeros are dropped until a character other than
    // '0' appears, after which everything is copied.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!leading) {
            out.append(c);
        } else if (i == 0) {
            if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
                out.append(c);
            } else if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) {
                out.append(c);
                leading = false;
            }
        } else if (c != QLatin1Char('0')) {
            out.append(c);
            leading = false;
        }
    }
    return out;
}

QString decodeLive(const QByteArray &raw, const QString &hex, const LiveFormat &format)
{
    QString s;
    if (format.ValueCode == 0) {
        // The first occurrence of the start byte anchors the frame; the value begins
        // InvalidLength+1 bytes after it.
        const int p = int(raw.indexOf(char(format.StartChar)));
        if (p < 0)
            return {};
        // With ValueOrder 2, s stays empty and the result is empty.
        if (format.ValueOrder != 2) {
            s = QString::fromLatin1(raw.mid(p + format.InvalidLength + 1, format.ValidLength));
            if (format.ValueOrder == 1)
                s = reversedText(s);
        }
        // A decimal point is inserted only when the received value carries none.
        if (!s.contains(QLatin1Char('.')) && !s.isEmpty())
            s = withDecimals(s, format.decimals);
    } else if (format.ValueCode == 1) {
        // The start byte as two upper-case hex digits, so 2 becomes "02", to match hexText's form.
        const QString start =
            QStringLiteral("%1").arg(format.StartChar & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        const int p = int(hex.indexOf(start));
        if (p < 0)
            return {};
        // place counts bytes from the start byte, three hex characters each.
        auto byteAt = [&](int place) { return hex.mid(p + place * 3, 2); };
        int first = format.InvalidLength + 1;
        QString sign;
        // With four value bytes, the first one is a sign byte and only the next three are digits.
        if (format.ValidLength == 4) {
            const QString s0 = byteAt(first);
            sign = s0 == QLatin1String("2D")   ? QStringLiteral("+")
                   : s0 == QLatin1String("2E") ? QStringLiteral("-")
                                               : QString();
            ++first;
        }
        QStringList bytes{byteAt(first), byteAt(first + 1), byteAt(first + 2)};
        if (format.ValueOrder == 1)
            std::reverse(bytes.begin(), bytes.end());
        // Example: bytes 00 70 15 with 2 decimals give "0070.15", which is trimmed to "70.15".
        s = withDecimals(sign + bytes.join(QString()), format.decimals);
    } else {
        // ValueCode 2, or any unknown code, decodes nothing.
        return {};
    }
    return stripLeadingZeros(s);
}

} // namespace ProtocolAnalysis

/*
 * Turns raw bytes from a scale port into reading texts. FrameFormat copies the frame settings to
 * and from ScalePortSettings. valueTexts scans a chunk for StartTag bytes and takes each frame as
 * the tag, SpaceNumber skipped bytes and ValidNumber value bytes. valueText turns a frame's value
 * bytes into characters or hex digits, convertReading makes that a number with the given decimals,
 * and parseChunk chains the two and drops readings that do not convert.
 */
#include "weighing/frameparser.h"

#include <cmath>

FrameFormat FrameFormat::fromSettings(const ScalePortSettings &settings)
{
    FrameFormat f;
    f.ReceiveNumber = settings.ReceiveNumber;
    f.StartTag = settings.StartTag;
    f.SpaceNumber = settings.SpaceNumber;
    f.ValidNumber = settings.ValidNumber;
    f.StoreFormat = settings.StoreFormat;
    f.Serial = settings.Serial;
    return f;
}

void FrameFormat::applyTo(ScalePortSettings &settings) const
{
    settings.ReceiveNumber = ReceiveNumber;
    settings.StartTag = StartTag;
    settings.SpaceNumber = SpaceNumber;
    settings.ValidNumber = ValidNumber;
    settings.StoreFormat = StoreFormat;
    settings.Serial = Serial;
}

namespace FrameParser {

namespace {

// Empty, unparsable, infinite and NaN texts all give nullopt.
std::optional<double> readNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString withoutBlanksAndNuls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QChar(0))
            out.append(c);
    }
    return out;
}

// Indexed by the decimals, 0 to 5; convertReading checks that range before using it.
constexpr double kScale[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};

} // namespace

// Strips every character up to 0x20 at both ends, control characters included; those inside are
// kept.
QString trimBlanks(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> valueText(const QByteArray &chunk, int start, const FrameFormat &format)
{
    // e.g. tag at 3 with SpaceNumber 1 gives first 5; with ValidNumber 6 the chunk needs at least
    // 11 bytes.
    const int first = start + 1 + format.SpaceNumber;
    const int count = format.ValidNumber;
    if (start < 0 || first + count > chunk.size())
        return std::nullopt;

    QString text;
    // Format 0 takes the bytes as characters, trimmed and then reversed when not Serial. A format
    // other than 0 or 1 gives an empty text.
    if (format.StoreFormat == 0) {
        text.reserve(count);
        for (int i = 0; i < count; ++i)
            text.append(QChar(uchar(chunk.at(first + i))));
        text = trimBlanks(text);
        if (!format.Serial)
            std::reverse(text.begin(), text.end());
    } else if (format.StoreFormat == 1) {
        static const char digits[] = "0123456789ABCDEF";
        text.reserve(count * 2);
        for (int i = 0; i < count; ++i) {
            // Two hex digits per byte, e.g. 0x2A gives "2A"; when not Serial the bytes are taken
            // last to first.
            const int at = format.Serial ? first + i : first + count - 1 - i;
            const uchar b = uchar(chunk.at(at));
            text.append(QLatin1Char(digits[b >> 4]));
            text.append(QLatin1Char(digits[b & 0x0F]));
        }
    }
    return text;
}

std::optional<QString> convertReading(const QString &text, int decimals)
{
    // Decimals outside 0 to 5 pass the text through unconverted.
    if (decimals < 0 || decimals > 5)
        return text;

    std::optional<double> value = readNumber(text);
    if (!value)
        value = readNumber(withoutBlanksAndNuls(text));
    if (!value)
        return std::nullopt;

    double v = *value;
    // Text without a point is scaled: "12345" with 2 decimals gives 123.45. "12.3" keeps its value
    // and shows as "12.30".
    if (!text.contains(QLatin1Char('.')))
        v /= kScale[decimals];
    // A reading of minus nothing would otherwise show "-0.000" and break the run of equal readings.
    v += 0.0;
    return QString::asprintf("%8.*f", decimals, v).trimmed();
}

QStringList valueTexts(const QByteArray &chunk, const FrameFormat &format)
{
    QStringList texts;
    const int size = chunk.size();
    // A chunk shorter than ReceiveNumber gives no texts.
    if (size < format.ReceiveNumber)
        return texts;

    const char tag = char(format.StartTag);
    const int frameLength = 1 + format.SpaceNumber + format.ValidNumber;
    int p = 0;
    while (p < size) {
        if (chunk.at(p) != tag) {
            ++p;
            continue;
        }
        const std::optional<QString> text = valueText(chunk, p, format);
        // A frame running past the chunk's end stops the scan, so later tags are not examined.
        if (!text)
            break;
        texts.append(*text);
        // Resume after the whole frame: a value byte equal to the start byte must not open a frame.
        p += frameLength;
    }
    return texts;
}

QStringList parseChunk(const QByteArray &chunk, const FrameFormat &format, int decimals)
{
    QStringList readings;
    for (const QString &text : valueTexts(chunk, format)) {
        if (const std::optional<QString> reading = convertReading(text, decimals))
            readings.append(*reading);
    }
    return readings;
}

} // namespace FrameParser

// e.g. " 1A " gives 26. Text that is not hex gives 0, the same as "0".
int HexTextToInt(const QString &text)
{
    bool ok = false;
    const int value = FrameParser::trimBlanks(text).toInt(&ok, 16);
    return ok ? value : 0;
}

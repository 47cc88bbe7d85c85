/*
 * Builds the bytes that each named indicator output sends for a weight, for a display without a
 * weight, and damaged copies of any frame. frameFormat gives each output's layout as a
 * FrameFormat. The lengths and offsets there match what encode and encodeNoWeight write. kFormats
 * is the one table that the name lookups and allFormats walk, in its order.
 */
#include "weighing/indicator/indicatorframes.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace IndicatorFrames {

namespace {

struct Entry
{
    Format format;
    const char *name;
};
// Names are matched without regard to case by formatByName. formatName returns an empty string for
// a format that is not listed here.
constexpr Entry kFormats[] = {{Format::StxSign, "stx"},
                              {Format::EqualsReversed, "equals"},
                              {Format::Packed, "packed"},
                              {Format::WeighGross, "wg"},
                              {Format::Toledo, "toledo"},
                              {Format::PackedForward, "packed-forward"},
                              {Format::PackedSigned, "packed-signed"},
                              {Format::ToledoNoCheck, "toledo-nocheck"}};

constexpr char STX = '\x02';
constexpr char ETX = '\x03';

// Rounds to whole display steps. For example, 12.345 with 3 decimals becomes 12345, and -0.5 with
// 0 decimals becomes -1 (llround rounds halves away from zero).
qint64 scaled(double weight, int decimals)
{
    return qint64(std::llround(weight * std::pow(10.0, decimals)));
}

QByteArray digits(qint64 value, int width)
{
    // Pads with leading zeros, for example 345 at width 6 gives "000345". The value must not be
    // negative.
    return QByteArray::number(value).rightJustified(width, '0', true);
}

// The displayed value: `width` characters, a point before the last `decimals` digits.
QByteArray displayed(qint64 magnitude, int decimals, int width)
{
    if (decimals <= 0)
        return digits(magnitude, width);
    // The point takes one of the `width` characters. For example, 12345 with 3 decimals at width 7
    // gives "012345" and then "012.345".
    QByteArray d = digits(magnitude, width - 1);
    d.insert(d.size() - decimals, '.');
    return d;
}

} // namespace

QStringList formatNames()
{
    QStringList names;
    for (const Entry &e : kFormats)
        names << QString::fromLatin1(e.name);
    return names;
}

std::optional<Format> formatByName(const QString &name)
{
    for (const Entry &e : kFormats) {
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.format;
    }
    return std::nullopt;
}

QString formatName(Format format)
{
    for (const Entry &e : kFormats) {
        if (e.format == format)
            return QString::fromLatin1(e.name);
    }
    return {};
}

FrameFormat frameFormat(Format format)
{
    FrameFormat f;
    switch (format) {
    case Format::StxSign:
        // Only the first six fields are set here: ReceiveNumber, StartTag, SpaceNumber,
        // ValidNumber, StoreFormat, Serial. withKnownTrailer then adds the end byte, check and
        // status settings.
        f = {12, 0x02, 0, 7, 0, true};
        break;
    case Format::EqualsReversed:
        f = {9, '=', 0, 8, 0, false};
        break;
    case Format::Packed:
        f = {5, 0x02, 0, 3, 1, false};
        break;
    case Format::WeighGross:
        f = {15, 'W', 1, 7, 0, true};
        break;
    case Format::Toledo:
        f = {18, 0x02, 3, 6, 0, true};
        break;
    case Format::PackedForward:
        f = {5, 0x02, 0, 3, 1, true};
        break;
    case Format::PackedSigned:
        f = {6, 0x02, 1, 3, 1, true};
        break;
    case Format::ToledoNoCheck:
        f = {17, 0x02, 3, 6, 0, true};
        break;
    }
    return f.withKnownTrailer();
}

namespace {

QByteArray hexByte(unsigned value)
{
    return QByteArray::number(value & 0xFF, 16).toUpper().rightJustified(2, '0');
}

QByteArray stxFrame(const QByteArray &body)
{
    uchar check = 0;
    for (const char c : body)
        check ^= uchar(c);
    // The XOR covers only the body, never STX. For a body of sign, six digits and a decimals
    // digit, the frame is 1 + 8 + 2 + 1 = 12 bytes, the StxSign ReceiveNumber.
    return STX + body + hexByte(check) + ETX;
}

QByteArray weighGrossFrame(const QByteArray &shown)
{
    // The check covers "WG" through "kg", and the frame is 2 + 7 + 2 + 2 + 2 = 15 bytes. 'G' is
    // the one SpaceNumber byte before the seven value characters.
    QByteArray frame = "WG" + shown + "kg";
    uchar check = 0;
    for (const char c : frame)
        check ^= uchar(c);
    return frame + hexByte(check) + "\r\n";
}

QByteArray toledoFrame(char swa, char swb, const QByteArray &weight, bool withCheck = true)
{
    QByteArray frame;
    frame.append(STX).append(swa).append(swb).append(' ');
    frame.append(weight).append("000000").append('\r');
    if (!withCheck)
        return frame;
    uchar sum = 0;
    for (const char c : frame)
        sum += uchar(c);
    // The last byte makes the 7-bit sum of the whole frame zero. Without it the frame is 17 bytes,
    // which is why ToledoNoCheck has ReceiveNumber 17 and Toledo has 18.
    return frame.append(char((-sum) & 0x7F));
}

QByteArray packedFrame(const QByteArray &d, bool lowestFirst, std::optional<char> sign = std::nullopt)
{
    QByteArray frame(1, STX);
    if (sign)
        frame.append(*sign);
    for (int k = 0; k < 3; ++k) {
        // Six digit characters become three bytes of two nibbles. For example, "012345" gives 01
        // 23 45, or 45 23 01 when sent lowest first.
        const int i = lowestFirst ? 2 - k : k;
        frame.append(char(((d.at(2 * i) - '0') << 4) | (d.at(2 * i + 1) - '0')));
    }
    return frame.append(ETX);
}

} // namespace

QList<Format> allFormats()
{
    QList<Format> formats;
    for (const Entry &e : kFormats)
        formats << e.format;
    return formats;
}

QByteArray bitFlipped(QByteArray frame, QRandomGenerator &random)
{
    // The frame must not be empty. The same position may be drawn again later, so repeated calls
    // can undo a flip.
    const int at = int(random.bounded(frame.size()));
    frame[at] = char(frame.at(at) ^ (1 << random.bounded(8)));
    return frame;
}

QByteArray damaged(QByteArray frame, QRandomGenerator &random)
{
    // This picks one of five kinds of damage. Case 0 draws its own position, so `at` goes unused
    // there. The last case prepends one to four random bytes.
    const int at = int(random.bounded(frame.size()));
    switch (random.bounded(5)) {
    case 0:
        return bitFlipped(frame, random);
    case 1:
        frame[at] = char(random.bounded(256));
        break;
    case 2:
        frame.remove(at, 1);
        break;
    case 3:
        frame.insert(at, frame.at(at));
        break;
    default:
        for (int i = 1 + int(random.bounded(4)); i > 0; --i)
            frame.prepend(char(random.bounded(256)));
        break;
    }
    return frame;
}

QByteArray encode(Format format, double weight, int decimals)
{
    const qint64 value = scaled(weight, decimals);
    const qint64 magnitude = std::abs(value);
    const char sign = value < 0 ? '-' : '+';
    switch (format) {
    case Format::StxSign:
        return stxFrame(QByteArray(1, sign) + digits(magnitude, 6) + char('0' + decimals));
    case Format::EqualsReversed: {
        QByteArray shown = displayed(magnitude, decimals, 7);
        // Seven shown characters plus the leading '-' or '0' make the eight value bytes. Reversing
        // them makes the frame go lowest digit first, as Serial false expects.
        shown.prepend(value < 0 ? '-' : '0');
        std::reverse(shown.begin(), shown.end());
        return '=' + shown;
    }
    case Format::Packed:
        return packedFrame(digits(magnitude, 6), true);
    case Format::PackedForward:
        return packedFrame(digits(magnitude, 6), false);
    case Format::PackedSigned:
        return packedFrame(digits(magnitude, 6), false, value < 0 ? '\x2E' : '\x2D');
    case Format::WeighGross: {
        // A negative value gives up one digit to its '-', so the shown text stays seven characters
        // either way.
        QByteArray shown = displayed(magnitude, decimals, value < 0 ? 6 : 7);
        if (value < 0)
            shown.prepend('-');
        return weighGrossFrame(shown);
    }
    case Format::Toledo:
    case Format::ToledoNoCheck:
        // The first status byte carries the decimals, and the second differs only for a negative
        // value.
        return toledoFrame(char(0x20 | (decimals + 2)), char(value < 0 ? 0x22 : 0x20), digits(magnitude, 6),
                           format == Format::Toledo);
    }
    return {};
}

QByteArray encodeNoWeight(Format format, NoWeight kind)
{
    const bool over = kind == NoWeight::Overload;
    switch (format) {
    case Format::StxSign:
        return stxFrame(over ? QByteArray("+  OL  0") : QByteArray("+------0"));
    case Format::EqualsReversed:
        return '=' + (over ? QByteArray("   LO   ") : QByteArray("--------"));
    case Format::Packed:
    case Format::PackedForward:
        // Every nibble 0xF is above 9, so the frame holds no number.
        return QByteArray(1, STX) + QByteArray(3, '\xFF') + ETX;
    case Format::PackedSigned:
        return QByteArray(1, STX) + '\x2D' + QByteArray(3, '\xFF') + ETX;
    case Format::WeighGross:
        return weighGrossFrame(over ? QByteArray("   OL  ") : QByteArray("-------"));
    case Format::Toledo:
    case Format::ToledoNoCheck: {
        const bool withCheck = format == Format::Toledo;
        // The overload frame differs from the dashed one in its second status byte and its digits.
        // Only Toledo appends the check byte.
        return over ? toledoFrame(char(0x22), char(0x24), "999999", withCheck)
                    : toledoFrame(char(0x22), char(0x20), "------", withCheck);
    }
    }
    return {};
}

} // namespace IndicatorFrames

/*
 * Names the supported indicator frame formats, gives each its FrameFormat layout and builds a
 * frame for a weight in each format. The kFormats table serves formatNames(), formatByName() and
 * formatName(). encode() scales the weight by ten to the power of decimals, rounds it, and lays
 * out the sign, digits and check bytes as each format requires.
 */
#include "weighing/indicatorframes.h"

#include <algorithm>
#include <cmath>

namespace IndicatorFrames {

namespace {

struct Entry {
    Format format;
    const char *name;
};
constexpr Entry kFormats[] = {{Format::StxSign, "stx"},
                              {Format::EqualsReversed, "equals"},
                              {Format::Packed, "packed"},
                              {Format::WeighGross, "wg"},
                              {Format::Toledo, "toledo"}};

constexpr char STX = '\x02';
constexpr char ETX = '\x03';

qint64 scaled(double weight, int decimals)
{
    // The result is rounded half away from zero: a weight of 1.25 with 1 decimal gives 12.5 and
    // then 13.
    return qint64(std::llround(weight * std::pow(10.0, decimals)));
}

QByteArray digits(qint64 value, int width)
{
    // A longer number is cut down to its leftmost `width` characters, so 1234567 at width 6 gives
    // "123456".
    return QByteArray::number(value).rightJustified(width, '0', true);
}

// The displayed value: `width` characters, a point before the last `decimals` digits.
QByteArray displayed(qint64 magnitude, int decimals, int width)
{
    if (decimals <= 0)
        return digits(magnitude, width);
    // One place is kept back for the point: 12345 with 2 decimals at width 7 gives "012345" and
    // then "0123.45".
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
    // A name that matches no table entry, whatever its case, gives nothing.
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
        f = {12, 0x02, 0, 7, 0, true};
        break;
    case Format::EqualsReversed:
        f = {9, '=', 0, 8, 0, false};
        break;
    case Format::Packed:
        f = {5, 0x02, 0, 3, 1, false};
        break;
    case Format::WeighGross:
        f = {14, 'W', 1, 7, 0, true};
        break;
    case Format::Toledo:
        f = {18, 0x02, 3, 6, 0, true};
        break;
    }
    return f.withKnownTrailer();
}

QByteArray encode(Format format, double weight, int decimals)
{
    const qint64 value = scaled(weight, decimals);
    const qint64 magnitude = std::abs(value);
    const char sign = value < 0 ? '-' : '+';
    QByteArray frame;
    switch (format) {
    case Format::StxSign: {
        QByteArray body;
        // The body is the sign, six digits and the number of decimals as one digit.
        body.append(sign).append(digits(magnitude, 6)).append(char('0' + decimals));
        uchar check = 0;
        for (const char c : body)
            check ^= uchar(c);
        // The check is the XOR of the body bytes written as two uppercase hex digits (0x0A gives
        // "0A"), so the frame is 12 bytes long.
        frame.append(STX).append(body).append(QByteArray::number(check, 16).toUpper().rightJustified(2, '0'));
        frame.append(ETX);
        break;
    }
    case Format::EqualsReversed: {
        // 1234 with 2 decimals gives "0012.34", then "00012.34" after the sign, and the frame
        // "=43.21000" once reversed.
        QByteArray shown = displayed(magnitude, decimals, 7);
        shown.prepend(value < 0 ? '-' : '0');
        std::reverse(shown.begin(), shown.end());
        frame.append('=').append(shown);
        break;
    }
    case Format::Packed: {
        // The six digits go out as three packed BCD bytes, lowest pair first (123456 gives 0x56,
        // 0x34, 0x12); the sign and the decimals are not sent.
        const QByteArray d = digits(magnitude, 6);
        frame.append(STX);
        for (int i = 2; i >= 0; --i)
            frame.append(char(((d.at(2 * i) - '0') << 4) | (d.at(2 * i + 1) - '0')));
        frame.append(ETX);
        break;
    }
    case Format::WeighGross: {
        // A negative value gets one digit place fewer, so the shown field stays 7 characters long
        // with its '-'.
        QByteArray shown = displayed(magnitude, decimals, value < 0 ? 6 : 7);
        if (value < 0)
            shown.prepend('-');
        frame.append("WG").append(shown).append("kg");
        uchar sum = 0;
        // The sum covers every byte so far, the "WG" and "kg" included; only its low four bits are
        // sent.
        for (const char c : frame)
            sum += uchar(c);
        // One check character from '0' to '?', which can never be taken for the start 'W'.
        frame.append(char(0x30 | (sum & 0x0F))).append("\r\n");
        break;
    }
    case Format::Toledo: {
        // The first status byte carries the decimals plus 2, and the second sets 0x02 for a
        // negative value.
        const char swa = char(0x20 | (decimals + 2));
        const char swb = char(value < 0 ? 0x22 : 0x20);
        frame.append(STX).append(swa).append(swb).append(' ');
        frame.append(digits(magnitude, 6)).append("000000").append('\r');
        uchar sum = 0;
        for (const char c : frame)
            sum += uchar(c);
        // This byte brings the sum of all the frame's bytes to a multiple of 128.
        frame.append(char((-sum) & 0x7F));
        break;
    }
    }
    return frame;
}

} // namespace IndicatorFrames

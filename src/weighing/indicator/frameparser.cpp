#include "weighing/indicator/frameparser.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

FrameFormat FrameFormat::fromSettings(const ScalePortSettings &settings)
{
    FrameFormat f;
    f.ReceiveNumber = settings.ReceiveNumber;
    f.StartTag = settings.StartTag;
    f.SpaceNumber = settings.SpaceNumber;
    f.ValidNumber = settings.ValidNumber;
    f.StoreFormat = settings.StoreFormat;
    f.Serial = settings.Serial;
    return f.withKnownTrailer();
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

namespace {

using Check = FrameFormat::Check;

struct KnownTrailer
{
    uint8_t receiveNumber, startTag, spaceNumber, validNumber, storeFormat;
    bool serial;
    uint8_t endOffset, endByte;
    Check check;
    uint8_t checkFrom, checkTo, checkAt;
    uint8_t statusAt, signMask, overMask;
};

// The continuous outputs whose layouts the station's model files describe; their trailers and check
// characters tell a real frame from one that a value byte equal to the start byte seems to begin, and
// a damaged frame from a good one.
constexpr KnownTrailer kKnownTrailers[] = {
    // STX, sign, six digits, decimals digit, XOR of those eight as two hex characters, ETX
    {12, 0x02, 0, 7, 0, true, 11, 0x03, Check::XorHex, 1, 9, 9, 0, 0, 0},
    // STX, three bytes packed decimal lowest first, ETX
    {5, 0x02, 0, 3, 1, false, 4, 0x03, Check::None, 0, 0, 0, 0, 0, 0},
    // STX, three bytes packed decimal highest first, ETX
    {5, 0x02, 0, 3, 1, true, 4, 0x03, Check::None, 0, 0, 0, 0, 0, 0},
    // STX, sign byte (2D plus, 2E minus), three bytes packed decimal highest first, ETX
    {6, 0x02, 1, 3, 1, true, 5, 0x03, Check::None, 0, 0, 0, 0, 0, 0},
    // "WG", seven characters, "kg", the XOR of those eleven as two hex characters, CR LF
    {15, 'W', 1, 7, 0, true, 14, '\n', Check::XorHex, 0, 11, 11, 0, 0, 0},
    // Toledo: STX, status A, B (sign 0x02, out of range 0x04), C, weight, tare, CR, 7-bit check
    {18, 0x02, 3, 6, 0, true, 16, '\r', Check::SevenBitSum, 0, 18, 0, 2, 0x02, 0x04},
    // The same with its check byte switched off
    {17, 0x02, 3, 6, 0, true, 16, '\r', Check::None, 0, 0, 0, 2, 0x02, 0x04},
};

} // namespace

FrameFormat FrameFormat::withKnownTrailer() const
{
    FrameFormat f = *this;
    f.EndOffset = 0;
    f.EndByte = 0;
    f.FrameCheck = Check::None;
    f.CheckFrom = f.CheckTo = f.CheckAt = 0;
    f.StatusAt = f.SignMask = f.OverMask = 0;
    for (const KnownTrailer &k : kKnownTrailers) {
        if (k.receiveNumber == ReceiveNumber && k.startTag == StartTag && k.spaceNumber == SpaceNumber &&
            k.validNumber == ValidNumber && k.storeFormat == StoreFormat && k.serial == Serial) {
            f.EndOffset = k.endOffset;
            f.EndByte = k.endByte;
            f.FrameCheck = k.check;
            f.CheckFrom = k.checkFrom;
            f.CheckTo = k.checkTo;
            f.CheckAt = k.checkAt;
            f.StatusAt = k.statusAt;
            f.SignMask = k.signMask;
            f.OverMask = k.overMask;
        }
    }
    return f;
}

bool FrameFormat::operator==(const FrameFormat &o) const
{
    return ReceiveNumber == o.ReceiveNumber && StartTag == o.StartTag && SpaceNumber == o.SpaceNumber &&
           ValidNumber == o.ValidNumber && StoreFormat == o.StoreFormat && Serial == o.Serial &&
           EndOffset == o.EndOffset && EndByte == o.EndByte && FrameCheck == o.FrameCheck &&
           CheckFrom == o.CheckFrom && CheckTo == o.CheckTo && CheckAt == o.CheckAt &&
           StatusAt == o.StatusAt && SignMask == o.SignMask && OverMask == o.OverMask;
}

std::optional<double> Reading::value() const
{
    double v = 0;
    const char *begin = text + (size > 0 && text[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, text + size, v);
    if (ec != std::errc() || end != text + size)
        return std::nullopt;
    return v;
}

// --- values -------------------------------------------------------------------------------------

namespace {

constexpr int kMaxDigits = 30;
// Packed decimal writes two characters per byte.
constexpr int kMaxText = 2 * 255;

// The frame's value text in reading order: characters trimmed of blanks and control bytes around them
// (reversed when the value arrives lowest digit first), or the packed bytes as hex digits.
int gatherText(const uchar *frame, const FrameFormat &f, char *out)
{
    const uchar *v = frame + 1 + f.SpaceNumber;
    const int n = f.ValidNumber;
    if (f.StoreFormat == 0) {
        int b = 0;
        int e = n;
        while (b < e && v[b] <= 0x20)
            ++b;
        while (e > b && v[e - 1] <= 0x20)
            --e;
        if (f.Serial) {
            std::memcpy(out, v + b, size_t(e - b));
        } else {
            for (int i = 0; i < e - b; ++i)
                out[i] = char(v[e - 1 - i]);
        }
        return e - b;
    }
    if (f.StoreFormat == 1) {
        static constexpr char digits[] = "0123456789ABCDEF";
        for (int i = 0; i < n; ++i) {
            const uchar byte = f.Serial ? v[i] : v[n - 1 - i];
            out[2 * i] = digits[byte >> 4];
            out[2 * i + 1] = digits[byte & 0x0F];
        }
        return 2 * n;
    }
    return 0;
}

// Room behind the digits for copies of a fixed length, which compile to a few moves.
constexpr int kCopy = 32;

struct Number
{
    bool negative = false;
    bool point = false;
    int fraction = 0; // digits after the point
    int count = 0;
    char digits[kMaxDigits + kCopy];
    int cleanedSize = 0;
    char cleaned[Reading::Capacity];
};

// Optional sign, digits, at most one point, once blanks and NULs are out; at least one digit.
bool readNumber(const char *text, int size, Number &n, bool keepText = true)
{
    int kept = 0;
    for (int i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\0')
            continue;
        if (kept == Reading::Capacity)
            return false;
        if (keepText)
            n.cleaned[kept] = c;
        n.cleanedSize = ++kept;
        if (c >= '0' && c <= '9') {
            if (n.count == kMaxDigits)
                return false;
            n.digits[n.count++] = c;
            if (n.point)
                ++n.fraction;
        } else if (c == '.' && !n.point) {
            n.point = true;
        } else if ((c == '+' || c == '-') && n.cleanedSize == 1) {
            n.negative = c == '-';
        } else {
            return false;
        }
    }
    return n.count > 0;
}

// readNumber without keeping the text, straight from the frame's value bytes (`step` -1 when they arrive
// lowest digit first). The counters stay in locals: every store of a digit could otherwise alias them.
// At most 30 digits, a sign and a point pass, so the text's capacity is never the limit here.
bool readValueBytes(const uchar *p, int step, int size, Number &n)
{
    char *digits = n.digits;
    int count = 0;
    int pointAt = -1;
    bool sign = false;
    bool negative = false;
    for (int i = 0; i < size; ++i, p += step) {
        const uchar c = *p;
        if (unsigned(c - '0') < 10) {
            if (count == kMaxDigits)
                return false;
            digits[count++] = char(c);
        } else if (c == ' ' || c == '\0') {
            continue;
        } else if (c == '.' && pointAt < 0) {
            pointAt = count;
        } else if ((c == '+' || c == '-') && count == 0 && pointAt < 0 && !sign) {
            sign = true;
            negative = c == '-';
        } else {
            return false;
        }
    }
    n.count = count;
    n.point = pointAt >= 0;
    n.fraction = pointAt >= 0 ? count - pointAt : 0;
    n.negative = negative;
    n.cleanedSize = 0;
    return count > 0;
}

template <typename Word> Word loadWord(const uchar *p)
{
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Word> void storeWord(char *p, Word v)
{
    std::memcpy(p, &v, sizeof v);
}

// Whether every byte of the word is a decimal digit: its high nibble is 3, and stays 3 with 6 added.
template <typename Word> bool allDigits(Word x)
{
    constexpr Word highs = Word(0xF0F0F0F0F0F0F0F0ULL);
    constexpr Word threes = Word(0x3030303030303030ULL);
    constexpr Word sixes = Word(0x0606060606060606ULL);
    return (x & highs) == threes && ((x + sixes) & highs) == threes;
}

inline uint32_t reversed(uint32_t x)
{
    return __builtin_bswap32(x);
}
inline uint64_t reversed(uint64_t x)
{
    return __builtin_bswap64(x);
}

// The digits of bytes s…t-1 (4 to 16 of them, all digits) in reading order, two words that may overlap.
template <typename Word> bool copyDigits(const uchar *s, int m, bool forward, char *digits)
{
    const Word head = loadWord<Word>(s);
    const Word tail = loadWord<Word>(s + m - int(sizeof(Word)));
    if (!allDigits(head) || !allDigits(tail))
        return false;
    if (forward) {
        storeWord(digits, head);
        storeWord(digits + m - int(sizeof(Word)), tail);
    } else {
        storeWord(digits, reversed(tail));
        storeWord(digits + m - int(sizeof(Word)), reversed(head));
    }
    return true;
}

// The value as nearly every indicator sends it, digits after an optional sign, read a word at a time;
// false for anything else, which the byte-by-byte reading then decides.
bool readPlainDigits(const uchar *v, int b, int e, bool forward, Number &n)
{
    const uchar first = forward ? v[b] : v[e - 1];
    if (first == '+' || first == '-') {
        if (forward)
            ++b;
        else
            --e;
    }
    const int m = e - b;
    if (m < 4 || m > 16)
        return false;
    if (!(m >= 8 ? copyDigits<uint64_t>(v + b, m, forward, n.digits)
                 : copyDigits<uint32_t>(v + b, m, forward, n.digits)))
        return false;
    n.count = m;
    n.point = false;
    n.fraction = 0;
    n.negative = first == '-';
    n.cleanedSize = 0;
    return true;
}

// The character value of a frame as readNumber reads its gathered text, without gathering it.
bool readCharacterValue(const uchar *frame, const FrameFormat &f, Number &n)
{
    const uchar *v = frame + 1 + f.SpaceNumber;
    int b = 0;
    int e = f.ValidNumber;
    while (b < e && v[b] <= 0x20)
        ++b;
    while (e > b && v[e - 1] <= 0x20)
        --e;
    if (b < e && readPlainDigits(v, b, e, f.Serial, n))
        return true;
    return f.Serial ? readValueBytes(v + b, 1, e - b, n) : readValueBytes(v + e - 1, -1, e - b, n);
}

bool allZero(const char *digits, int count)
{
    for (int i = 0; i < count; ++i) {
        if (digits[i] != '0')
            return false;
    }
    return true;
}

// More decimals in the text than shown: rounded as "%.*f" rounds the nearest double.
bool formatRounded(const Number &n, int decimals, Reading &out)
{
    char text[kMaxDigits + 4];
    int size = 0;
    const int whole = n.count - n.fraction;
    std::memcpy(text, n.digits, size_t(whole));
    size = whole;
    if (size == 0)
        text[size++] = '0';
    text[size++] = '.';
    std::memcpy(text + size, n.digits + whole, size_t(n.fraction));
    size += n.fraction;
    double v = 0;
    if (std::from_chars(text, text + size, v).ec != std::errc())
        return false;
    if (n.negative)
        v = -v;
    const auto [end, ec] =
        std::to_chars(out.text, out.text + Reading::Capacity, v, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return false;
    out.size = uint8_t(end - out.text);
    if (out.text[0] == '-') {
        // A reading of minus nothing would break the run of equal readings.
        bool zero = true;
        for (int i = 1; i < out.size; ++i)
            zero = zero && (out.text[i] == '0' || out.text[i] == '.');
        if (zero) {
            std::memmove(out.text, out.text + 1, out.size - 1);
            --out.size;
        }
    }
    return true;
}

[[gnu::always_inline]] inline bool formatNumber(const Number &n, int decimals, Reading &out)
{
    if (decimals < 0 || decimals > 5) {
        std::memcpy(out.text, n.cleaned, size_t(n.cleanedSize));
        out.size = uint8_t(n.cleanedSize);
        return true;
    }
    const int count = n.count;
    // Without a point the indicator's last `decimals` digits are the fraction.
    const int fraction = n.point ? n.fraction : decimals;
    if (fraction > decimals)
        return formatRounded(n, decimals, out);

    const char *digits = n.digits;
    const int whole = count - fraction; // may be negative: "5" with three decimals is 0.005
    int first = 0;
    while (first < whole - 1 && digits[first] == '0')
        ++first;
    // Built in a buffer with room for whole fixed-length copies, then moved out in one.
    char text[Reading::Capacity + kCopy];
    char *o = text;
    if (n.negative && !allZero(digits, count))
        *o++ = '-';
    if (whole <= 0) {
        *o++ = '0';
    } else {
        std::memcpy(o, digits + first, kCopy);
        o += whole - first;
    }
    if (decimals > 0) {
        *o++ = '.';
        for (int i = whole; i < 0; ++i)
            *o++ = '0';
        const int from = std::max(whole, 0);
        std::memcpy(o, digits + from, kCopy);
        o += count - from;
        for (int i = fraction; i < decimals; ++i)
            *o++ = '0';
    }
    std::memcpy(out.text, text, Reading::Capacity);
    out.size = uint8_t(o - text);
    return true;
}

// The two digit characters of every packed byte as they lie in memory (the high digit first), 0 where
// a nibble is above 9.
struct PackedTable
{
    uint16_t pairs[256];
    constexpr PackedTable() : pairs()
    {
        for (int i = 0; i < 256; ++i) {
            if ((i >> 4) <= 9 && (i & 0x0F) <= 9)
                pairs[i] = uint16_t((('0' + (i & 0x0F)) << 8) | ('0' + (i >> 4)));
        }
    }
};
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "packed digit pairs are laid out little-endian");
constexpr PackedTable kPacked;

// formatNumber for up to eight digits without a point, held in a word (the first digit in its lowest
// byte) with at least one whole digit: the parts are shifted out of the word instead of copied.
bool formatDigitWord(uint64_t word, int count, int decimals, bool negative, Reading &out)
{
    const int whole = count - decimals;
    const uint64_t mask = count == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * count)) - 1;
    const uint64_t nonZero = (word ^ 0x3030303030303030ULL) & mask;
    const int first = nonZero ? std::min(__builtin_ctzll(nonZero) / 8, whole - 1) : whole - 1;
    char *o = out.text;
    if (negative && nonZero)
        *o++ = '-';
    const uint64_t wholeDigits = word >> (8 * first);
    std::memcpy(o, &wholeDigits, sizeof wholeDigits);
    o += whole - first;
    if (decimals > 0) {
        *o++ = '.';
        const uint64_t fraction = word >> (8 * whole);
        std::memcpy(o, &fraction, sizeof fraction);
        o += decimals;
    }
    out.size = uint8_t(o - out.text);
    return true;
}

bool outOfRange(const uchar *frame, const FrameFormat &f)
{
    return f.StatusAt > 0 && (frame[f.StatusAt] & f.OverMask);
}

bool negativeByStatus(const uchar *frame, const FrameFormat &f)
{
    return f.StatusAt > 0 && (frame[f.StatusAt] & f.SignMask);
}

// Signed packed outputs send a sign byte just before the packed bytes: 2D for plus, 2E for minus;
// any other byte there carries no sign.
bool packedSignNegative(const uchar *frame, const FrameFormat &f)
{
    return f.SpaceNumber > 0 && frame[f.SpaceNumber] == 0x2E;
}

// The value text gathered first, as shown above five decimals or in the rarer layouts; apart from the
// common reading so that its buffer and registers stay out of it.
[[gnu::noinline]] bool readGatheredText(const uchar *frame, const FrameFormat &format, bool asText, Number &n)
{
    char text[kMaxText];
    return readNumber(text, gatherText(frame, format, text), n, asText);
}

} // namespace

namespace FrameParser {

bool decodeFrame(const uchar *frame, const FrameFormat &format, int decimals, Reading &out)
{
    Number n;
    if (outOfRange(frame, format))
        return false;
    // The text itself is shown only above five decimals.
    const bool asText = decimals < 0 || decimals > 5;
    if (format.StoreFormat == 1 && 2 * format.ValidNumber <= kMaxDigits) {
        // Packed decimal straight from the nibbles: two digits a byte, nothing else is a reading.
        const int count = format.ValidNumber;
        const int step = format.Serial ? 1 : -1;
        const uchar *v = frame + 1 + format.SpaceNumber + (format.Serial ? 0 : count - 1);
        char *digits = n.digits;
        if (count <= 4) {
            // Gathered in a register and stored at once, so the copies after it read one store.
            uint64_t word = 0;
            for (int i = 0; i < count; ++i, v += step) {
                const uint16_t pair = kPacked.pairs[*v];
                if (pair == 0)
                    return false;
                word |= uint64_t(pair) << (16 * i);
            }
            std::memcpy(digits, &word, sizeof word);
            const int shown = 2 * count;
            if (count > 0 && !asText && shown - decimals >= 1) {
                const bool negative = packedSignNegative(frame, format) || negativeByStatus(frame, format);
                return formatDigitWord(word, shown, decimals, negative, out);
            }
        } else {
            for (int i = 0; i < count; ++i, v += step) {
                const uint16_t pair = kPacked.pairs[*v];
                if (pair == 0)
                    return false;
                std::memcpy(digits + 2 * i, &pair, 2);
            }
        }
        if (count == 0)
            return false;
        n.count = 2 * count;
        n.cleanedSize = asText ? n.count : 0;
        if (asText)
            std::memcpy(n.cleaned, n.digits, size_t(n.count));
        if (packedSignNegative(frame, format) && !allZero(n.digits, n.count))
            n.negative = true;
        if (n.negative || negativeByStatus(frame, format)) {
            n.negative = true;
            if (asText) {
                std::memmove(n.cleaned + 1, n.cleaned, size_t(n.cleanedSize));
                n.cleaned[0] = '-';
                ++n.cleanedSize;
            }
        }
    } else {
        if (format.StoreFormat == 0 && !asText) {
            if (!readCharacterValue(frame, format, n))
                return false;
        } else if (!readGatheredText(frame, format, asText, n)) {
            return false;
        }
        if (negativeByStatus(frame, format) && !n.negative) {
            n.negative = true;
            if (asText && n.cleanedSize < Reading::Capacity) {
                std::memmove(n.cleaned + 1, n.cleaned, size_t(n.cleanedSize));
                n.cleaned[0] = '-';
                ++n.cleanedSize;
            }
        }
    }
    return formatNumber(n, decimals, out);
}

bool frameHoldsNumber(const uchar *frame, const FrameFormat &format)
{
    if (outOfRange(frame, format))
        return false;
    if (format.StoreFormat == 1) {
        const uchar *v = frame + 1 + format.SpaceNumber;
        for (int i = 0; i < format.ValidNumber; ++i) {
            if ((v[i] >> 4) > 9 || (v[i] & 0x0F) > 9)
                return false;
        }
        return format.ValidNumber > 0;
    }
    Number n;
    if (format.StoreFormat == 0)
        return readCharacterValue(frame, format, n);
    char text[kMaxText];
    return readNumber(text, gatherText(frame, format, text), n);
}

QString noWeightText(const uchar *frame, const FrameFormat &format)
{
    if (outOfRange(frame, format))
        return kOverloadText;
    char text[kMaxText];
    const QByteArray value = QByteArray(text, gatherText(frame, format, text)).toUpper();
    // Indicators spell an overload "OL", "OF", "OVER" or with a run of H (reversed: "LO", "FO").
    for (const char *word : {"OL", "LO", "OF", "FO", "OVER", "HHH"}) {
        if (value.contains(word))
            return kOverloadText;
    }
    return kNoNumberText;
}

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
    if (start < 0 || start + format.minimalLength() > chunk.size())
        return std::nullopt;
    char text[kMaxText];
    const int size = gatherText(reinterpret_cast<const uchar *>(chunk.constData()) + start, format, text);
    return QString::fromLatin1(text, size);
}

std::optional<QString> convertReading(const QString &text, int decimals)
{
    const QByteArray latin = text.toLatin1();
    if (latin.size() > kMaxText || QString::fromLatin1(latin) != text)
        return std::nullopt;
    Number n;
    Reading r;
    if (!readNumber(latin.constData(), int(latin.size()), n) || !formatNumber(n, decimals, r))
        return std::nullopt;
    return r.toString();
}

namespace {

// Every frame of one chunk seen alone: what the stream takes at once, then what waited for a successor.
template <typename OnFrame>
void eachFrameOf(const QByteArray &chunk, const FrameFormat &format, OnFrame &&onFrame)
{
    FrameStream stream(format);
    for (const uchar *frame : stream.feed(chunk))
        onFrame(frame);
    for (const uchar *frame : stream.finish())
        onFrame(frame);
}

} // namespace

QStringList valueTexts(const QByteArray &chunk, const FrameFormat &format)
{
    QStringList texts;
    eachFrameOf(chunk, format, [&](const uchar *frame) {
        char text[kMaxText];
        texts.append(QString::fromLatin1(text, gatherText(frame, format, text)));
    });
    return texts;
}

QStringList parseChunk(const QByteArray &chunk, const FrameFormat &format, int decimals)
{
    QStringList readings;
    eachFrameOf(chunk, format, [&](const uchar *frame) {
        Reading r;
        if (decodeFrame(frame, format, decimals, r))
            readings.append(r.toString());
    });
    return readings;
}

} // namespace FrameParser

// --- the stream ---------------------------------------------------------------------------------

void FrameStream::setFormat(const FrameFormat &format)
{
    if (format == m_format)
        return;
    m_format = format;
    reset();
}

void FrameStream::reset()
{
    m_buf.clear();
    m_consumed = 0;
    m_inStep = false;
    m_undecided = false;
    m_frames.clear();
    m_breaks.clear();
    m_base = 0;
    m_nextFrame = -1;
    m_pauseCount = 0;
    m_pauseNext = 0;
    m_brokenAt.fill(-1);
    m_run = 0;
    m_lastFrame.clear();
}

namespace {

// Hex digit values by byte, -1 for anything else: one look-up per check character.
struct HexTable
{
    int8_t value[256];
    constexpr HexTable() : value()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        for (int i = 0; i < 10; ++i)
            value['0' + i] = int8_t(i);
        for (int i = 0; i < 6; ++i) {
            value['A' + i] = int8_t(10 + i);
            value['a' + i] = int8_t(10 + i);
        }
    }
};
constexpr HexTable kHex;

bool hexByteIs(const uchar *at, unsigned value)
{
    const int high = kHex.value[at[0]];
    const int low = kHex.value[at[1]];
    return (high | low) >= 0 && unsigned(high * 16 + low) == (value & 0xFF);
}

uint64_t load8(const uchar *p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Word> bool wordHolds(Word x, uchar c)
{
    constexpr Word ones = Word(0x0101010101010101ULL);
    constexpr Word highs = Word(0x8080808080808080ULL);
    x ^= ones * c;
    return ((x - ones) & ~x & highs) != 0;
}

// Whether byte `c` occurs among the `n` bytes at `p`, a word at a time (the last word overlapping the
// one before), as every frame in step is looked through.
bool containsByte(const uchar *p, int n, uchar c)
{
    if (n >= 8) {
        for (int i = 0; i + 8 <= n; i += 8) {
            if (wordHolds(load8(p + i), c))
                return true;
        }
        return (n % 8) != 0 && wordHolds(load8(p + n - 8), c);
    }
    if (n >= 4) {
        uint32_t a;
        uint32_t b;
        std::memcpy(&a, p, sizeof a);
        std::memcpy(&b, p + n - 4, sizeof b);
        return wordHolds(a, c) || wordHolds(b, c);
    }
    for (int i = 0; i < n; ++i) {
        if (p[i] == c)
            return true;
    }
    return false;
}

unsigned sumOf(const uchar *p, int n)
{
    constexpr uint64_t lanes = 0x00FF00FF00FF00FFULL;
    unsigned sum = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = load8(p + i);
        uint64_t pairs = (x & lanes) + ((x >> 8) & lanes); // four 16-bit sums of two bytes
        pairs += pairs >> 16;
        pairs += pairs >> 32;
        sum += unsigned(pairs & 0xFFFF);
    }
    for (; i < n; ++i)
        sum += p[i];
    return sum;
}

unsigned xorOf(const uchar *p, int n)
{
    uint64_t acc = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8)
        acc ^= load8(p + i);
    acc ^= acc >> 32;
    acc ^= acc >> 16;
    acc ^= acc >> 8;
    unsigned x = unsigned(acc & 0xFF);
    for (; i < n; ++i)
        x ^= p[i];
    return x;
}

// Inline in the scan: a call for every frame costs more than the check.
[[gnu::always_inline]] inline bool trailerOk(const FrameFormat &m_format, const uchar *frame)
{
    const int length = m_format.frameLength();
    if (m_format.EndOffset > 0 &&
        (m_format.EndOffset >= length || frame[m_format.EndOffset] != m_format.EndByte))
        return false;
    if (m_format.FrameCheck == FrameFormat::Check::None)
        return true;
    const int to = std::min<int>(m_format.CheckTo, length);
    unsigned acc = 0;
    switch (m_format.FrameCheck) {
    case FrameFormat::Check::None:
        return true;
    case FrameFormat::Check::SevenBitSum:
        acc = sumOf(frame, length);
        return (acc & 0x7F) == 0;
    case FrameFormat::Check::XorHex:
        acc = to > m_format.CheckFrom ? xorOf(frame + m_format.CheckFrom, to - m_format.CheckFrom) : 0;
        return m_format.CheckAt + 2 <= length && hexByteIs(frame + m_format.CheckAt, acc);
    }
    return false;
}

} // namespace

FrameStream::Fit FrameStream::frameFits(const uchar *b, qsizetype q, qsizetype size, bool atEnd) const
{
    const qsizetype length = m_format.frameLength();
    if (q + length > size)
        return atEnd ? Fit::No : Fit::Wait;
    if (b[q] != m_format.StartTag)
        return Fit::No;
    if (m_format.hasTrailerCheck())
        return trailerOk(m_format, b + q) ? Fit::Yes : Fit::No;
    // Without a trailer only the next start byte tells where the frame ends.
    if (q + length == size)
        return atEnd ? Fit::Yes : Fit::Wait;
    return b[q + length] == m_format.StartTag ? Fit::Yes : Fit::No;
}

FrameStream::Fit FrameStream::movedElsewhere(const uchar *b, qsizetype pos, qsizetype size, bool atEnd) const
{
    if (!FrameParser::frameHoldsNumber(b + pos, m_format))
        return otherPositionHoldsNumbers(b, pos, size, atEnd);
    const qsizetype length = m_format.frameLength();
    const uchar *last = m_last;
    if (!last)
        return Fit::No;
    if (pos + 2 * length > size)
        return atEnd ? Fit::Yes : Fit::Wait;
    const uchar *next = b + pos + length;
    // One byte changed in a frame between two equal ones moved nothing.
    if (std::memcmp(last, next, size_t(length)) == 0) {
        int changed = 0;
        for (qsizetype i = 0; i < length; ++i)
            changed += last[i] != b[pos + i];
        if (changed == 1)
            return Fit::No;
    }
    // Where no other place fits the frames from here, they stand where they are.
    const Fit other = otherPositionFits(b, pos, size, atEnd);
    if (other != Fit::Yes)
        return other;
    // The frame before stands again at another place: the frames moved there, by bytes lost or added
    // that took just the distance between the two places (a glitch over the end of one frame and the
    // start of the next takes two), and the frames here are the other reading of the same weight.
    const Fit moved = lastFrameElsewhere(b, pos, size, atEnd);
    if (moved != Fit::No)
        return moved;
    // Another place fits them too: a weight that stood and now stands at another value has changed;
    // anything else may be the same frames moved there by bytes lost or added around a damaged frame.
    return m_run >= 2 && std::memcmp(b + pos, next, size_t(length)) == 0 ? Fit::No : Fit::Yes;
}

FrameStream::Fit FrameStream::lastFrameElsewhere(const uchar *b, qsizetype pos, qsizetype size,
                                                 bool atEnd) const
{
    const qsizetype length = m_format.frameLength();
    bool wait = false;
    for (qsizetype q = pos + 1; q < pos + 2 * length; ++q) {
        if (q == pos + length || b[q] != m_format.StartTag)
            continue;
        if (q + length > size) {
            wait = wait || !atEnd;
            break;
        }
        if (std::memcmp(b + q, m_last, size_t(length)) == 0)
            return Fit::Yes;
    }
    return wait ? Fit::Wait : Fit::No;
}

FrameStream::Fit FrameStream::otherPositionHoldsNumbers(const uchar *b, qsizetype pos, qsizetype size,
                                                        bool atEnd) const
{
    const qsizetype length = m_format.frameLength();
    bool wait = false;
    for (qsizetype r = pos + 1; r < pos + length && r < size; ++r) {
        if (b[r] != m_format.StartTag)
            continue;
        int fitted = 0;
        for (int k = 0; k < QuietSyncFrames; ++k) {
            const Fit f = frameFits(b, r + k * length, size, atEnd);
            if (f == Fit::Wait)
                wait = true;
            if (f != Fit::Yes || !FrameParser::frameHoldsNumber(b + r + k * length, m_format))
                break;
            ++fitted;
        }
        if (fitted == QuietSyncFrames)
            return Fit::Yes;
    }
    return wait ? Fit::Wait : Fit::No;
}

int FrameStream::framesToSkip(const uchar *b, qsizetype pos, qsizetype size, bool atEnd) const
{
    const qsizetype length = m_format.frameLength();
    const bool checked = m_format.hasCheckCharacters();
    for (int n = 1; n <= MaxSkippedFrames; ++n) {
        const qsizetype next = pos + n * length;
        const Fit first = frameFits(b, next, size, atEnd);
        if (first == Fit::Wait)
            return -1;
        if (first == Fit::No)
            continue;
        // A frame whose check characters agree stands by itself.
        if (checked)
            return n;
        const Fit second = frameFits(b, next + length, size, atEnd);
        if (second == Fit::Wait)
            return -1;
        if (second == Fit::No)
            continue;
        // Bytes added or lost may have moved the frames by just the distance at which a steady weight
        // fits a second time: the frames after the damage keep the position only where no other place
        // fits them, or where the damage changed one byte of a frame between two equal ones.
        if (n == 1 && pos >= length && std::memcmp(b + pos - length, b + next, size_t(length)) == 0) {
            int changed = 0;
            for (qsizetype i = 0; i < length; ++i)
                changed += b[pos + i] != b[next + i];
            if (changed == 1)
                return n;
        }
        const Fit rival = otherPositionFits(b, next, size, atEnd);
        if (rival == Fit::Wait)
            return -1;
        return rival == Fit::No ? n : 0;
    }
    return 0;
}

FrameStream::Fit FrameStream::otherPositionFits(const uchar *b, qsizetype pos, qsizetype size,
                                                bool atEnd) const
{
    const qsizetype length = m_format.frameLength();
    bool wait = false;
    for (qsizetype r = pos + 1; r < pos + length; ++r) {
        if (r >= size) {
            wait = wait || !atEnd;
            break;
        }
        if (b[r] != m_format.StartTag)
            continue;
        const Fit first = frameFits(b, r, size, atEnd);
        const Fit second = first == Fit::Yes ? frameFits(b, r + length, size, atEnd) : first;
        if (first == Fit::Yes && second == Fit::Yes)
            return Fit::Yes;
        wait = wait || first == Fit::Wait || second == Fit::Wait;
    }
    return wait ? Fit::Wait : Fit::No;
}

qsizetype FrameStream::pausedPosition(const qsizetype *fitting, int count) const
{
    if (m_pauseCount < PauseVotes)
        return -1;
    const qsizetype length = m_format.frameLength();
    for (int i = 0; i < count; ++i) {
        const qint64 start = (m_base + fitting[i]) % length;
        int on = 0;
        for (const qint64 p : m_pauses)
            on += p % length == start && p > m_brokenAt[size_t(start)];
        if (on >= PauseVotes - 1)
            return fitting[i];
    }
    return -1;
}

qsizetype FrameStream::provenPosition(const uchar *b, qsizetype pos, qsizetype size, bool atEnd, bool &slide)
{
    const qsizetype length = m_format.frameLength();
    const uchar tag = m_format.StartTag;
    const bool checked = m_format.hasCheckCharacters();
    const int wanted = checked ? 1 : SyncFrames;
    // Frames in view at every place from `pos` on (the last one's successor start byte included where it
    // is needed); at the end of the stream, and where a checked frame proves itself, a place whose frame
    // is cut off does not fit it.
    const qsizetype tail = m_format.hasTrailerCheck() || atEnd ? 0 : 1;
    const qsizetype room = size - pos - tail - (atEnd || checked ? 0 : length - 1);
    const int inView = int(std::min<qsizetype>(wanted, room > 0 ? room / length : 0));
    // At the end of the stream a place whose frame is cut off may still fit it: that frame tells nothing.
    const bool cutOffUnknown = atEnd && !checked;
    slide = false;
    if (inView == 0)
        return -1;

    constexpr int MaxFitting = 64;
    qsizetype fitting[MaxFitting];
    int fits = 0;
    // A rival: a position with a frame in view that fits and holds a number, without fitting them all.
    bool rivalFits = false;
    bool cutOff = false;
    int positionsWithStarts = 0;
    for (qsizetype r = pos; r < pos + length && r < size; ++r) {
        int fitted = 0;
        int complete = 0;
        int withNumbers = 0;
        bool starts = false;
        for (int k = 0; k < inView; ++k) {
            const qsizetype q = r + k * length;
            if (q >= size)
                break;
            starts = starts || b[q] == tag;
            if (cutOffUnknown && q + length > size)
                break;
            ++complete;
            const Fit fit = frameFits(b, q, size, atEnd);
            if (fit == Fit::Yes) {
                ++fitted;
                withNumbers += FrameParser::frameHoldsNumber(b + q, m_format);
            } else if (fit == Fit::No) {
                noteBroken(q, q + 1);
            }
        }
        positionsWithStarts += starts;
        // A start byte whose frame the stream cut off may begin the frames as well as any other.
        cutOff = cutOff || (cutOffUnknown && complete == 0 && b[r] == tag);
        // The first frame must hold a number; later ones may not (an indicator showing an overload).
        if (complete > 0 && fitted == complete && (complete == inView || cutOffUnknown) &&
            FrameParser::frameHoldsNumber(b + r, m_format)) {
            if (fits < MaxFitting)
                fitting[fits++] = r;
        } else if (withNumbers > 0) {
            rivalFits = true;
        }
    }
    // A start byte in view anywhere but at the frame starts of one position.
    const bool otherStartBytes = positionsWithStarts > 1;
    m_undecided = fits > 1 && !rivalFits;
    if (cutOff)
        return -1;
    if (fits == 1 && !rivalFits) {
        // Check characters prove a frame by themselves; otherwise frames in a row must, and more of them
        // where a start byte stands elsewhere too (a steady weight may repeat it in its value bytes, and a
        // damaged byte may take away the real one).
        if (checked || inView >= SyncFrames || (inView >= QuietSyncFrames && !otherStartBytes) || atEnd)
            return fitting[0];
    }
    if (fits > 1 && !rivalFits) {
        const qsizetype paused = pausedPosition(fitting, fits);
        if (paused >= 0)
            return paused;
    }
    // Every frame in view is there and none proves a position: the oldest goes, the next ones may.
    slide = inView == wanted || fits == 0 || rivalFits || (atEnd && fits < 2);
    return -1;
}

void FrameStream::noteBroken(qsizetype from, qsizetype to)
{
    const qsizetype length = m_format.frameLength();
    for (qsizetype q = std::max(from, to - length); q < to; ++q)
        m_brokenAt[size_t((m_base + q) % length)] = m_base + q;
}

void FrameStream::notePauses(const int *pauses, int count, qint64 firstOffset)
{
    for (int i = 0; i < count; ++i) {
        m_pauses[m_pauseNext] = firstOffset + pauses[i];
        m_pauseNext = (m_pauseNext + 1) % PauseVotes;
        m_pauseCount = std::min(m_pauseCount + 1, PauseVotes);
    }
}

void FrameStream::push(const uchar *frame, qint64 offset)
{
    if (offset != m_nextFrame)
        m_breaks.push_back(m_frames.size());
    m_frames.push_back(frame);
    m_nextFrame = offset + m_format.frameLength();
}

qsizetype FrameStream::scan(const uchar *b, qsizetype size, bool atEnd)
{
    m_last = m_inStep && !m_lastFrame.empty() ? reinterpret_cast<const uchar *>(m_lastFrame.data()) : nullptr;
    const qsizetype length = m_format.frameLength();
    const uchar tag = m_format.StartTag;
    const bool checked = m_format.hasTrailerCheck();
    qsizetype pos = 0;
    while (pos < size) {
        if (m_inStep) {
            // Frame after frame with the layout in locals, which the stores of the frame list could
            // otherwise make the compiler read again for every frame.
            const FrameFormat format = m_format;
            const bool lookInside = !format.hasCheckCharacters();
            if (pos + length <= size && m_base + pos != m_nextFrame)
                m_breaks.push_back(m_frames.size());
            bool good = true;
            bool otherPosition = false;
            while (good) {
                if (pos + length > size) {
                    m_nextFrame = m_base + pos;
                    return pos;
                }
                good = b[pos] == tag && (!checked || trailerOk(format, b + pos));
                if (good && !checked) {
                    if (pos + length == size) {
                        if (!atEnd) {
                            m_nextFrame = m_base + pos;
                            return pos;
                        }
                    } else {
                        good = b[pos + length] == tag;
                    }
                }
                // Only a start byte inside the frame can offer another position, and where check
                // characters agree the frame stands where it is.
                if (good && lookInside) {
                    const bool same = m_last && std::memcmp(m_last, b + pos, size_t(length)) == 0;
                    if (!same && containsByte(b + pos + 1, int(length - 1), tag)) {
                        const Fit other = movedElsewhere(b, pos, size, atEnd);
                        if (other == Fit::Wait) {
                            m_nextFrame = m_base + pos;
                            return pos;
                        }
                        otherPosition = other == Fit::Yes;
                        good = !otherPosition;
                    }
                    m_run = same ? m_run + 1 : 1;
                }
                if (good) {
                    m_frames.push_back(b + pos);
                    m_last = b + pos;
                    pos += length;
                }
            }
            m_nextFrame = m_base + pos;
            if (otherPosition) {
                // Taken up again from this frame, on evidence alone.
                m_inStep = false;
                m_pauseCount = 0;
                m_last = nullptr;
                continue;
            }
            const int skip = framesToSkip(b, pos, size, atEnd);
            if (skip < 0)
                return pos;
            if (checked && b[pos] == tag)
                ++m_dropped;
            if (skip > 0) {
                // A damaged frame between frames that still fit: the position holds.
                pos += skip * length;
                continue;
            }
            m_inStep = false;
            // Bytes were lost or added: the pauses seen before tell nothing of the new position.
            m_pauseCount = 0;
            m_last = nullptr;
            ++pos;
            continue;
        }

        const void *next = std::memchr(b + pos, tag, size_t(size - pos));
        const qsizetype start = next ? static_cast<const uchar *>(next) - b : size;
        noteBroken(pos, start);
        if (!next)
            return size;
        pos = start;
        bool slide = false;
        const qsizetype at = provenPosition(b, pos, size, atEnd, slide);
        if (at >= 0) {
            pos = at;
            m_inStep = true;
            m_undecided = false;
            m_last = nullptr;
            m_run = 0;
        } else if (slide) {
            pos += length;
        } else {
            return pos;
        }
    }
    return pos;
}

qsizetype FrameStream::scanLoose(const uchar *b, qsizetype size)
{
    const qsizetype length = m_format.frameLength();
    qsizetype pos = 0;
    while (pos < size) {
        const void *next = std::memchr(b + pos, m_format.StartTag, size_t(size - pos));
        if (!next)
            return size;
        pos = static_cast<const uchar *>(next) - b;
        if (pos + length > size)
            return pos;
        push(b + pos, m_base + pos);
        pos += length;
    }
    return pos;
}

const std::vector<const uchar *> &FrameStream::feed(const char *data, qsizetype size, const int *pauses,
                                                    int pauseCount)
{
    m_frames.clear();
    m_breaks.clear();
    if (m_consumed > 0) {
        m_buf.erase(0, size_t(m_consumed));
        m_base += m_consumed;
        m_consumed = 0;
    }
    notePauses(pauses, pauseCount, m_base + qint64(m_buf.size()));
    if (m_buf.empty()) {
        const auto *b = reinterpret_cast<const uchar *>(data);
        const qsizetype used = m_format.lengthKnown() ? scan(b, size, false) : scanLoose(b, size);
        keepLastFrame();
        m_buf.assign(data + used, size_t(size - used));
        m_base += used;
    } else {
        m_buf.append(data, size_t(size));
        const auto *b = reinterpret_cast<const uchar *>(m_buf.data());
        const qsizetype total = qsizetype(m_buf.size());
        m_consumed = m_format.lengthKnown() ? scan(b, total, false) : scanLoose(b, total);
        keepLastFrame();
    }
    return m_frames;
}

void FrameStream::keepLastFrame()
{
    if (!m_inStep || !m_last)
        m_lastFrame.clear();
    else if (m_last != reinterpret_cast<const uchar *>(m_lastFrame.data()))
        m_lastFrame.assign(reinterpret_cast<const char *>(m_last), size_t(m_format.frameLength()));
    m_last = nullptr;
}

const std::vector<const uchar *> &FrameStream::finish()
{
    m_frames.clear();
    m_breaks.clear();
    if (m_consumed > 0) {
        m_buf.erase(0, size_t(m_consumed));
        m_base += m_consumed;
        m_consumed = 0;
    }
    const auto *b = reinterpret_cast<const uchar *>(m_buf.data());
    const qsizetype total = qsizetype(m_buf.size());
    m_consumed = m_format.lengthKnown() ? scan(b, total, true) : scanLoose(b, total);
    keepLastFrame();
    return m_frames;
}

int HexTextToInt(const QString &text)
{
    bool ok = false;
    const int value = FrameParser::trimBlanks(text).toInt(&ok, 16);
    return ok ? value : 0;
}

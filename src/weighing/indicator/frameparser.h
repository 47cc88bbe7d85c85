#pragma once

#include "frame/scaleportsettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How one indicator's frames are laid out: a start byte, SpaceNumber bytes of any value, then
// ValidNumber value bytes, the whole frame ReceiveNumber bytes from one start byte to the next.
struct FrameFormat
{
    uint8_t ReceiveNumber = 8; // the frame's length: the next start byte stands this far on
    uint8_t StartTag = 27;
    uint8_t SpaceNumber = 0;
    uint8_t ValidNumber = 7;
    uint8_t StoreFormat = 0; // 0 ASCII characters, 1 packed decimal, anything else takes no characters
    bool Serial = true;      // false: the value arrives lowest digit first
    // What a well-known output's own trailer tells (see withKnownTrailer): the byte at EndOffset is
    // EndByte (EndOffset 0: no end byte), and the frame's check characters agree with its bytes.
    uint8_t EndOffset = 0;
    uint8_t EndByte = 0;
    enum class Check : uint8_t {
        None,
        SevenBitSum, // the 7-bit sum of the whole frame is zero
        XorHex,      // XOR of bytes CheckFrom…CheckTo-1, as two hex characters at CheckAt
        SumHex,      // their 8-bit sum, as two hex characters at CheckAt
    };
    Check FrameCheck = Check::None;
    uint8_t CheckFrom = 0;
    uint8_t CheckTo = 0;
    uint8_t CheckAt = 0;
    // A status byte (offset 0: none) whose SignMask bit marks a negative value and whose OverMask bit
    // marks a display out of range, which is no weight.
    uint8_t StatusAt = 0;
    uint8_t SignMask = 0;
    uint8_t OverMask = 0;

    static FrameFormat fromSettings(const ScalePortSettings &settings);
    void applyTo(ScalePortSettings &settings) const;

    // The same layout with the trailer checks of the common indicator output it is the layout of
    // (STX … check … ETX, packed decimal in either order with ETX, "WG … check CR LF", Toledo's status,
    // CR and check byte); unchanged otherwise.
    FrameFormat withKnownTrailer() const;

    int minimalLength() const { return 1 + SpaceNumber + ValidNumber; }
    // A ReceiveNumber shorter than the value bytes cannot be the frame's length; the frame is then
    // taken as ending with its value and no distance between start bytes can be checked.
    bool lengthKnown() const { return ReceiveNumber >= minimalLength(); }
    int frameLength() const { return lengthKnown() ? ReceiveNumber : minimalLength(); }
    bool hasTrailerCheck() const { return EndOffset > 0 || FrameCheck != Check::None; }
    bool hasCheckCharacters() const { return FrameCheck != Check::None; }

    bool operator==(const FrameFormat &o) const;
    bool operator!=(const FrameFormat &o) const { return !(*this == o); }
};

// One reading as the screen shows it ("12.345", "-560"), kept without allocating.
struct Reading
{
    static constexpr int Capacity = 40;
    char text[Capacity];
    uint8_t size = 0;

    std::string_view view() const { return {text, size}; }
    QString toString() const { return QString::fromLatin1(text, size); }
    // The reading as a number for the live weight; nothing when the text stands unconverted and is no number.
    std::optional<double> value() const;
    bool operator==(const Reading &o) const { return view() == o.view(); }
};

// The frames of one indicator's byte stream, whatever reads they arrive in. Bytes of an incomplete frame
// wait for the next read. A frame counts only when its structure checks: the start byte, the next start
// byte ReceiveNumber bytes on (for the newest frame: its end byte where the layout has one, otherwise
// it waits for the next read), the trailer and check characters. Out of step (at the beginning or after
// a bad frame) the stream is taken up only at a position where every frame in view checks and the first
// holds a number, so a read that begins inside a frame yields nothing from that frame. Where two
// positions fit every frame (a steady weight whose value bytes repeat the start and end bytes), the
// reads decide: an indicator pauses between frames, so reads end at its frame ends far more often than
// anywhere else; the position whose frames the reads keep ending on is taken. In step, a frame that
// holds no number while another position holds numbers puts the stream out of step again: a start byte
// that also occurs inside the frame never keeps it on the wrong one.
class FrameStream
{
public:
    // Frames looked at ahead when getting into step; while two positions both fit, the stream waits
    // for bytes that tell them apart, dropping whole frames beyond this window.
    static constexpr int SyncFrames = 4;
    // Reads that must end on one position's frame ends, the share of the undecided reads they must be
    // and their lead over any other position, before it is taken over another that fits as well.
    static constexpr int VotesNeeded = 4;
    static constexpr int VotePercent = 40;
    static constexpr int VotesAhead = 3;

    explicit FrameStream(const FrameFormat &format = {}) : m_format(format) {}

    const FrameFormat &format() const { return m_format; }
    // A different layout starts afresh.
    void setFormat(const FrameFormat &format);
    void reset();
    bool inStep() const { return m_inStep; }
    // Frames dropped in step because their trailer or check characters did not agree, since the start.
    quint64 droppedFrames() const { return m_dropped; }
    qsizetype buffered() const { return qsizetype(m_buf.size()) - m_consumed; }

    // Takes the bytes of one read and returns the start of every complete frame that checks, oldest
    // first. The pointers stay valid until the next call and as long as `data` does.
    const std::vector<const uchar *> &feed(const char *data, qsizetype size);
    const std::vector<const uchar *> &feed(const QByteArray &bytes)
    {
        return feed(bytes.constData(), bytes.size());
    }
    // The stream ends here (a single chunk seen alone, or the line fell silent): a newest frame in step
    // is taken without its successor, and of two positions that fit, the one whose frame ends here.
    const std::vector<const uchar *> &finish();

private:
    enum class Chain { Fits, Fails, Undecided };
    qsizetype scan(const uchar *b, qsizetype size, bool atEnd);
    qsizetype scanLoose(const uchar *b, qsizetype size);
    Chain chainAt(const uchar *b, qsizetype at, qsizetype size, bool atEnd) const;
    bool trailerChecks(const uchar *frame) const;
    // Of several positions that fit, the one the reads decide for; -1 while undecided.
    qsizetype decide(const qsizetype *fitting, int count, qsizetype size, bool atEnd);
    // In step on a frame without a number: whether another position holds numbers.
    Chain otherPositionFits(const uchar *b, qsizetype pos, qsizetype size, bool atEnd) const;

    FrameFormat m_format;
    std::string m_buf;
    qsizetype m_consumed = 0;
    bool m_inStep = false;
    std::vector<const uchar *> m_frames;
    // Stream offset of the buffer's first byte, so that votes keep their position across reads.
    qint64 m_base = 0;
    std::vector<uint16_t> m_votes; // by stream offset modulo the frame length
    int m_undecidedReads = 0;
    bool m_votedThisRead = false;
    quint64 m_dropped = 0;
};

namespace FrameParser {

// The reading of one frame (its start byte at `frame`), formatted with `decimals` places ("%8.3f" for
// three, trimmed). The value text must be an optional sign, digits and at most one point once blanks
// and NULs are removed; anything else (exponents, hexadecimal, "inf", a packed nibble above 9) is no
// reading. A text without a point is scaled down by 10^decimals; above five decimals the text is used
// as it is.
bool decodeFrame(const uchar *frame, const FrameFormat &format, int decimals, Reading &out);
// Whether the frame's value text is a number in the sense above.
bool frameHoldsNumber(const uchar *frame, const FrameFormat &format);
// What the display shows for a frame that holds no number: "超载" for an overload, "----" otherwise.
QString noWeightText(const uchar *frame, const FrameFormat &format);
inline const QString kOverloadText = QStringLiteral("超载");
inline const QString kNoNumberText = QStringLiteral("----");

// The value text of the frame whose start byte is at `start`, as the port monitors show it; nothing when
// the chunk ends before the frame does. Packed decimal is written as two upper-case hex digits per byte;
// with Serial false whole bytes are taken in reverse, so a packed value sent lowest byte first reads in
// normal order.
std::optional<QString> valueText(const QByteArray &chunk, int start, const FrameFormat &format);

// The reading a value text stands for, by the rules of decodeFrame.
std::optional<QString> convertReading(const QString &text, int decimals);

// The value text of every frame of one chunk seen alone, in order, before conversion.
QStringList valueTexts(const QByteArray &chunk, const FrameFormat &format);

// Every reading of one chunk seen alone, in order; a frame whose value is no number is skipped.
QStringList parseChunk(const QByteArray &chunk, const FrameFormat &format, int decimals);

// Trims as the station's tools always have: every character up to the blank counts as white space,
// so NULs and control bytes around a value go too.
QString trimBlanks(const QString &text);

} // namespace FrameParser

// The value of a text read as a hexadecimal number ("1B" → 27); 0 for an empty or unreadable text.
int HexTextToInt(const QString &text);

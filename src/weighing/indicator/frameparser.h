#pragma once

#include "frame/scaleportsettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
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
    // (STX … check … ETX, packed decimal in either order with ETX, signed packed decimal, "WG … check
    // CR LF", Toledo's status and CR with or without its check byte); unchanged otherwise.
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
// wait for the next read. A frame counts only when its structure checks: the start byte, its trailer
// and check characters, and where the layout has no end byte the next start byte ReceiveNumber bytes on
// (for the newest frame: it waits for the next read).
//
// Out of step (at the beginning, or after bytes were lost or added) the stream never guesses where
// frames begin. It takes a position only on evidence: a frame whose check characters agree; frames in a
// row that fit one position while no other position fits any of them (SyncFrames of them where a start
// byte stands elsewhere too, QuietSyncFrames where none does); or, where two positions fit every frame
// (a steady weight whose value bytes repeat the start and end bytes), the line's own pauses: the last
// PauseVotes silences the reads report fall on one position's frame starts, all but one of them, where
// every frame at that position fits from the silence on (bytes lost or added in between may have moved
// the frames just where a second position fits). Until then it reads nothing and says so (undecided()).
//
// In step, a damaged frame is dropped and the position kept when the frames after it still fit it (the
// next one where check characters prove it; otherwise the next two, and no other place fits them unless
// the damage only changed one byte of a steady weight, since added or lost bytes can move the frames by
// just the distance at which a steady weight fits again);
// otherwise the stream is out of step again, as it is where a frame holds no number while frames at
// another position hold numbers (a start byte that also stands inside the frame never keeps it there),
// and where frames change into ones that another place fits as well, unless a steady weight changed
// into another steady one (bytes lost or added around a damaged frame may have moved them just there).
class FrameStream
{
public:
    static constexpr int SyncFrames = 6;
    static constexpr int QuietSyncFrames = 3;
    static constexpr int PauseVotes = 8;
    // Damaged frames in a row that are passed over in step.
    static constexpr int MaxSkippedFrames = 2;

    explicit FrameStream(const FrameFormat &format = {}) : m_format(format) { m_brokenAt.fill(-1); }

    const FrameFormat &format() const { return m_format; }
    // A different layout starts afresh.
    void setFormat(const FrameFormat &format);
    void reset();
    bool inStep() const { return m_inStep; }
    // Out of step while two positions fit every frame in view and nothing has told them apart yet.
    bool undecided() const { return m_undecided; }
    // Frames dropped because their trailer or check characters did not agree, since the start.
    quint64 droppedFrames() const { return m_dropped; }
    qsizetype buffered() const { return qsizetype(m_buf.size()) - m_consumed; }

    // Takes the bytes of one read and returns the start of every complete frame that checks, oldest
    // first. The pointers stay valid until the next call and as long as `data` does. `pauses` are the
    // offsets in `data` of bytes that came after the line had been silent for a while (0: the read
    // began after a silence), ascending; they count only where frames must be told apart.
    const std::vector<const uchar *> &feed(const char *data, qsizetype size, const int *pauses = nullptr,
                                           int pauseCount = 0);
    const std::vector<const uchar *> &feed(const QByteArray &bytes, const QList<int> &pauses = {})
    {
        return feed(bytes.constData(), bytes.size(), pauses.constData(), int(pauses.size()));
    }
    // The stream ends here (a single chunk seen alone): a newest frame in step is taken without its
    // successor, and the frames in view decide a position on their own where nothing else can fit.
    const std::vector<const uchar *> &finish();
    // Whether frame `i` of the last call directly follows the frame returned before it (in this call or
    // the one before); false after a dropped frame or a new position.
    bool followsPrevious(size_t i) const
    {
        return std::find(m_breaks.begin(), m_breaks.end(), i) == m_breaks.end();
    }

private:
    enum class Fit { Yes, No, Wait };
    qsizetype scan(const uchar *b, qsizetype size, bool atEnd);
    qsizetype scanLoose(const uchar *b, qsizetype size);
    Fit frameFits(const uchar *b, qsizetype q, qsizetype size, bool atEnd) const;
    // In step at a frame that fits but holds no number: whether frames at another position hold numbers.
    Fit otherPositionHoldsNumbers(const uchar *b, qsizetype pos, qsizetype size, bool atEnd) const;
    // In step at a frame with a start byte inside that differs from the one before: whether the frames
    // may have moved to another place that fits them too.
    Fit movedElsewhere(const uchar *b, qsizetype pos, qsizetype size, bool atEnd) const;
    // In step at a changed frame that another place fits too: whether the frame before it stands at such
    // a place within this frame or the next.
    Fit lastFrameElsewhere(const uchar *b, qsizetype pos, qsizetype size, bool atEnd) const;
    void keepLastFrame();
    // Whether two frames in a row fit at another place within the frame at `pos`.
    Fit otherPositionFits(const uchar *b, qsizetype pos, qsizetype size, bool atEnd) const;
    // In step at a damaged frame: how many frames to pass over (0: the position is lost, -1: wait).
    int framesToSkip(const uchar *b, qsizetype pos, qsizetype size, bool atEnd) const;
    // Out of step at the start byte `pos`: the position the frames in view prove, -1 when they prove
    // none; `slide` tells whether looking a frame further on can help now.
    qsizetype provenPosition(const uchar *b, qsizetype pos, qsizetype size, bool atEnd, bool &slide);
    // Of positions that all fit, the one the line's pauses fall on; -1 while they do not tell.
    qsizetype pausedPosition(const qsizetype *fitting, int count) const;
    void notePauses(const int *pauses, int count, qint64 firstOffset);
    // No frame that fits begins at the buffer offsets from…to-1: a pause before them votes for nothing.
    void noteBroken(qsizetype from, qsizetype to);
    void push(const uchar *frame, qint64 offset);

    FrameFormat m_format;
    std::string m_buf;
    qsizetype m_consumed = 0;
    bool m_inStep = false;
    bool m_undecided = false;
    std::vector<const uchar *> m_frames;
    std::vector<size_t> m_breaks;
    // Stream offset of the buffer's first byte, so that pauses keep their position across reads.
    qint64 m_base = 0;
    // Stream offset just after the last frame returned, and its bytes (in step).
    qint64 m_nextFrame = -1;
    std::string m_lastFrame;
    const uchar *m_last = nullptr; // the last frame returned in step since the position was taken
    int m_run = 0;                 // equal frames in a row up to it, where the layout has no check characters
    qint64 m_pauses[PauseVotes] = {};
    int m_pauseCount = 0; // up to PauseVotes, the newest at (m_pauseNext - 1)
    int m_pauseNext = 0;
    // Per place of the frame (stream offset modulo its length): the newest stream offset of that place at
    // which no frame that fits begins, -1 for none yet.
    std::array<qint64, 256> m_brokenAt;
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

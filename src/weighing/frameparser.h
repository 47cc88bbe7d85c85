#pragma once

#include "frame/scaleportsettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// How one indicator's frames are laid out: a start byte, SpaceNumber bytes of any value, then
// ValidNumber value bytes. Bytes between frames are skipped.
struct FrameFormat {
    uint8_t ReceiveNumber = 8; // a chunk shorter than this is ignored whole
    uint8_t StartTag = 27;
    uint8_t SpaceNumber = 0;
    uint8_t ValidNumber = 7;
    uint8_t StoreFormat = 0; // 0 ASCII characters, 1 packed decimal, anything else takes no characters
    bool Serial = true;      // false: the value arrives lowest digit first

    static FrameFormat fromSettings(const ScalePortSettings &settings);
    void applyTo(ScalePortSettings &settings) const;
};

namespace FrameParser {

// The value text of the frame whose start byte is at `start`; nothing when the chunk ends before
// the frame does. Packed decimal is written as two upper-case hex digits per byte; with Serial false
// whole bytes are taken in reverse, so a packed value sent lowest byte first reads in normal order.
std::optional<QString> valueText(const QByteArray &chunk, int start, const FrameFormat &format);

// The reading a value text stands for, formatted with `decimals` places ("%8.3f" for three, trimmed).
// A text without a point is scaled down by 10^decimals. Above five decimals the text is used as it is.
// Nothing when the text cannot be read as a number even with its blanks and NULs removed.
std::optional<QString> convertReading(const QString &text, int decimals);

// The value text of every complete frame of the chunk, in order, before conversion. A chunk shorter than
// ReceiveNumber yields none and an incomplete frame at the end is dropped.
QStringList valueTexts(const QByteArray &chunk, const FrameFormat &format);

// Every reading of the chunk, in order. A chunk shorter than ReceiveNumber yields none, an incomplete
// frame at the end is dropped, a frame whose value cannot be read is skipped.
QStringList parseChunk(const QByteArray &chunk, const FrameFormat &format, int decimals);

// Trims as the station's tools always have: every character up to the blank counts as white space,
// so NULs and control bytes around a value go too.
QString trimBlanks(const QString &text);

} // namespace FrameParser

// The value of a text read as a hexadecimal number ("1B" → 27); 0 for an empty or unreadable text.
int HexTextToInt(const QString &text);

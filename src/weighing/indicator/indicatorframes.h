#pragma once

#include "weighing/indicator/frameparser.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

// Frames as common indicators send them in continuous output, with the frame settings that read them.
// The indicator simulator streams these, and tests build their chunks from them.
namespace IndicatorFrames {

enum class Format {
    StxSign,        // STX, sign, 6 digits, decimals digit, XOR check as two hex characters, ETX
    EqualsReversed, // "=", the displayed value lowest digit first, sign last
    Packed,         // STX, 3 bytes packed decimal lowest byte first, ETX
    WeighGross,     // "WG", 7 characters, "kg", two check characters (XOR), CR LF
    Toledo, // STX, three status bytes (the second carries the sign), 6 digits weight, 6 digits tare, CR,
            // check
    PackedForward, // STX, 3 bytes packed decimal highest byte first, ETX
    PackedSigned,  // STX, sign byte (2D plus, 2E minus), 3 bytes packed decimal highest byte first, ETX
    ToledoNoCheck, // Toledo's frame with its check byte switched off: 17 bytes ending in CR
};

QStringList formatNames();
std::optional<Format> formatByName(const QString &name);
QString formatName(Format format);

// The frame settings under which the station reads this format.
FrameFormat frameFormat(Format format);

// One frame showing `weight` with `decimals` places (the indicator's own display decimals).
QByteArray encode(Format format, double weight, int decimals);

// What an indicator sends while it shows no weight: an overload ("OL", or its status bit) or dashes.
enum class NoWeight { Overload, Dashes };
QByteArray encodeNoWeight(Format format, NoWeight kind);

// Every format the station ships a layout for.
QList<Format> allFormats();

// The frame as a noisy line damages it, one way of `random`'s choosing: a bit flipped, a byte changed, lost
// or doubled, or a few random bytes before it.
QByteArray damaged(QByteArray frame, QRandomGenerator &random);
// The frame with one bit flipped.
QByteArray bitFlipped(QByteArray frame, QRandomGenerator &random);

} // namespace IndicatorFrames

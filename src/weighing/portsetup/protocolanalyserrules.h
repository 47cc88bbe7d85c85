#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the protocol analyser that need no port: the serial parameter combinations in the order
// they are tried, the texts a typed weight may arrive as, and the frame analyses of received bytes.
namespace ProtocolAnalysis {

inline constexpr int ComboCount = 480;
inline constexpr int PortCount = 32;

// One combination of serial parameters, as positions in the analyser's lists.
struct Combination
{
    int baudIndex = 0;   // 19200, 9600, 4800, 2400, 1200, 900, 600, 300
    int parityIndex = 0; // None, Odd, Even, Mark, Space
    int stopIndex = 0;   // 1, 1.5, 2
    int dataIndex = 0;   // 8, 7, 6, 5

    int baudRate() const;
    QString parityText() const;
    QString stopBitsText() const;
    int dataBits() const;
    QSerialPort::Parity parity() const;

    bool operator==(const Combination &o) const
    {
        return baudIndex == o.baudIndex && parityIndex == o.parityIndex && stopIndex == o.stopIndex &&
               dataIndex == o.dataIndex;
    }
};

// The baud rate changes fastest, then parity, stop bits and data bits.
Combination combination(int index);

QStringList baudTexts();
QStringList parityTexts();
QStringList stopBitsTexts();
QStringList dataBitsTexts();

// Digits with at most one point and at least one digit: the only weights the analyser searches for.
bool isPlainNumber(const QString &weight);

// The six texts a weight is searched as: as typed, reversed, without points, without points reversed
// (searched in the received characters), then packed decimal and packed decimal with its bytes
// reversed (searched in the hexadecimal text). A packed text is empty for more than six digits.
QStringList candidateTexts(const QString &weight);
QString packedText(const QString &weight, bool reversed);

// Each byte as two upper-case hexadecimal digits and a blank.
QString hexText(const QByteArray &bytes);

// The frame format found from the accumulated bytes.
struct FrameAnalysis
{
    bool ok = false;
    int FrameLength = 0;
    int ValidLength = 0;
    int InvalidLength = 0;
    int StartChar = 0;
    // 0 to 3 the four sign/point kinds of the value field; nothing: the analysis left it as it was.
    std::optional<int> FormatType;
};

// Where the frames of the accumulated bytes begin, as an offset into `raw`: reads hand over bytes as
// they come, so on a line without pauses the accumulation may begin inside a frame. `frameLength` is
// the distance between two sightings of the value. The start is a start byte (STX, ESC, "=") that
// stands at the same place in every frame, preferably one right after a frame's end byte (ETX, CR, LF);
// failing that the byte after such an end byte; failing that the accumulation's first byte (0).
int frameStartOffset(const QByteArray &raw, int frameLength);

// Texts 0 to 3 searched in the received characters. A position outside the text counts as any other
// character, and a frame whose skipped-byte count comes out negative is no frame.
FrameAnalysis analyseAscii(const QByteArray &candidate, int encodingIndex, const QByteArray &raw);
// Texts 4 and 5 searched in the hexadecimal text.
FrameAnalysis analysePacked(const QString &candidate, const QString &hex);

// The settings the live test decodes with.
struct LiveFormat
{
    int ValueCode = 2;  // 0 ASCII, 1 packed decimal, 2 none
    int ValueOrder = 2; // 0 forward, 1 reverse, 2 none
    int ValidLength = 0;
    int InvalidLength = 0;
    int StartChar = 0;
    int decimals = 2;
};

// The weight shown by the live test for the accumulated bytes; empty when no frame start is found.
QString decodeLive(const QByteArray &raw, const QString &hex, const LiveFormat &format);

// "0070.15" → "70.15", "+0070.15" → "+70.15", "0000.15" → ".15", "000000" → "".
QString stripLeadingZeros(const QString &text);

} // namespace ProtocolAnalysis

/*
 * Turns received chunks into display lines for the port set-up's receive test. Each byte becomes "
 * XX" hex text or a character, and completed lines are appended to a list that is emptied once it
 * grows past MaximumLines. In hex mode, FrameParser's value texts and the last reading follow the
 * bytes.
 */
#include "weighing/portsetup/portsetupmonitor.h"

namespace {

// Hexadecimal lines hold seven bytes; what is left of a chunk shows only when it is longer than three.
constexpr int kHexLineLength = 20;
constexpr int kHexRestLength = 10;
constexpr int kCharacterLineLength = 128;

} // namespace

bool ReceiveMonitor::overflowed()
{
    // The list may hold MaximumLines lines; on the next line it is emptied, and the caller is told
    // so it can refocus the box.
    if (m_lines.size() <= MaximumLines)
        return false;
    m_lines.clear();
    return true;
}

ReceiveMonitor::Result ReceiveMonitor::receive(const QByteArray &chunk, const FrameFormat &format,
                                               bool hexadecimal, int decimals)
{
    Result result;
    if (chunk.size() < format.ReceiveNumber)
        return result;

    const int lineLength = hexadecimal ? kHexLineLength : kCharacterLineLength;
    QString line;
    for (const char byte : chunk) {
        if (hexadecimal)
            line += QStringLiteral(" %1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
        else
            line += QChar(uchar(byte));
        // A hex line is flushed after seven bytes (21 characters, more than 20); a character line
        // is flushed after 129 characters.
        if (line.size() > lineLength) {
            m_lines.append(line);
            line.clear();
        }
        // The check runs after each byte, so one long chunk can empty the list more than once.
        if (overflowed())
            result.cleared = true;
    }
    if (line.size() > (hexadecimal ? kHexRestLength : 0))
        m_lines.append(line);
    if (!hexadecimal)
        return result;

    // Readings are parsed from this chunk alone, so a frame split across two chunks yields no
    // value here.
    for (const QString &text : FrameParser::valueTexts(chunk, format)) {
        if (text.isEmpty())
            continue;
        m_lines.append(text);
        // Each successful reading overwrites the previous one, so the result holds the chunk's
        // last value.
        if (const std::optional<QString> reading = FrameParser::convertReading(text, decimals))
            result.value = FrameParser::trimBlanks(*reading);
    }
    return result;
}

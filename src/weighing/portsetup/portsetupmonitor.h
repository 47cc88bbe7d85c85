#pragma once

#include "weighing/indicator/frameparser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The receive test of the port set-up forms: what a received chunk adds to the received-data box and
// the value parsed from it. Nothing is stored and no stability is counted here.
class ReceiveMonitor
{
public:
    static constexpr int MaximumLines = 100;

    struct Result
    {
        bool cleared = false;         // the box ran full and was emptied (the form focuses it)
        std::optional<QString> value; // the last value parsed from the chunk, for the "数值：" field
    };

    // A chunk shorter than the format's ReceiveNumber shows nothing. In hexadecimal display every byte is
    // written as " XX" and the frames' value texts and readings follow; in decimal display the bytes are
    // shown as characters and nothing is parsed.
    Result receive(const QByteArray &chunk, const FrameFormat &format, bool hexadecimal, int decimals);

    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    bool overflowed();

    QStringList m_lines;
};

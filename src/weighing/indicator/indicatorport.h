#pragma once

#include "frame/scaleportsettings.h"
#include "platform/serialtransport.h"

#include <QByteArray>
#include <QString>

#include <optional>

// "baud,parity,data bits,stop bits" as the indicator settings keep it.
struct ProtoclText
{
    QString baud;
    QString parity;
    QString dataBits;
    QString stopBits; // everything after the third comma

    static ProtoclText split(const QString &protocl);
    QString join() const;
};

// The indicator's part of the port parameters: the line its settings ask for and the port opened on it.
namespace PortParameters {

inline constexpr int MinimumBaud = 110;
inline constexpr int MaximumBaud = 921600;

// The line settings a Protocl text asks for; nothing when its baud rate is unreadable or out of range.
// A parity, data-bits or stop-bits field that names no known value is left empty (the port keeps
// what it had).
std::optional<SerialLineSettings> parseProtocl(const QString &protocl);

// Puts the indicator's port name, line settings, poll interval (TimeOut) and time-outs on the port and
// opens it afresh; false (the reason in port.errorText()) when it does not open.
bool openPort(SerialTransport &port, const ScalePortSettings &settings, const SerialLineSettings &line);

// The 7 bytes that wake an indicator that only talks when asked.
QByteArray wakeUpCommand();

} // namespace PortParameters

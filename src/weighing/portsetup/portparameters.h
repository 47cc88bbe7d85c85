#pragma once

#include "frame/scaleportsettings.h"
#include "platform/serialtransport.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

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

// The screen's hidden port controls for one indicator, as the screen shows them.
struct PortParameterFields
{
    QString Port;
    QString Baud;
    QString Parity;
    QString DataBits;
    QString StopBits;
    QString TimeOut;
    QString ReadNum;
    QString ReceiveNumber;
    QString StartTag;
    QString SpaceNumber;
    QString ValidNumber;
    bool normalOrder = true; // 正序 selected
    bool ascii = true;       // ASCII码 selected

    static PortParameterFields fromSettings(const ScalePortSettings &settings);
};

// 保存参数: the 1# fields into `port1`, then `writePortSettings` (the data module's). A field that holds
// no integer is shown as an error and nothing is changed or written. False when nothing was written.
bool savePortFields(QWidget *parent, const PortParameterFields &fields, ScalePortSettings &port1,
                    const std::function<bool()> &writePortSettings);

// Reads [PortParams] of an indicator parameter file into `port1`; missing keys (or a missing file) get
// the defaults of an unknown indicator. False when the file does not exist.
bool readParameterFile(const QString &path, ScalePortSettings &port1);

// 导入参数: asks for a .Pam file and imports it into `port1` and the 1# fields. Cancelling changes nothing.
bool importParameterFile(QWidget *parent, ScalePortSettings &port1, PortParameterFields &fields);

} // namespace PortParameters

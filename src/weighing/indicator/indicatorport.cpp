/*
 * Turns the comma-separated port text (baud, parity, data bits, stop bits) into serial line
 * settings and opens a transport with them. IndicatorLink parses the text first and only opens the
 * port when parsing succeeds; it sends the wake-up bytes through port 1#.
 */
#include "weighing/indicator/indicatorport.h"

#include <QStringList>

ProtoclText ProtoclText::split(const QString &protocl)
{
    ProtoclText t;
    // Missing fields come out empty through value(), so a text with fewer than four parts still
    // splits.
    const QStringList parts = protocl.split(QLatin1Char(','));
    t.baud = parts.value(0);
    t.parity = parts.value(1);
    t.dataBits = parts.value(2);
    // Parts past the third are joined back with commas, so "9600,None,8,1,x" keeps "1,x" as stop
    // bits.
    if (parts.size() > 3)
        t.stopBits = parts.mid(3).join(QLatin1Char(','));
    return t;
}

QString ProtoclText::join() const
{
    // Always writes four fields: an empty stopBits still leaves a trailing comma.
    return baud + QLatin1Char(',') + parity + QLatin1Char(',') + dataBits + QLatin1Char(',') + stopBits;
}

namespace PortParameters {

std::optional<SerialLineSettings> parseProtocl(const QString &protocl)
{
    const ProtoclText t = ProtoclText::split(protocl);
    bool ok = false;
    int baud = t.baud.trimmed().toInt(&ok);
    // A non-numeric baud becomes -1, so the range check below refuses it along with rates out of
    // range.
    if (!ok)
        baud = -1;
    if (baud < MinimumBaud || baud > MaximumBaud)
        return std::nullopt;

    SerialLineSettings s;
    s.baudRate = baud;
    static const struct
    {
        const char *name;
        QSerialPort::Parity parity;
    } parities[] = {{"None", QSerialPort::NoParity},
                    {"Odd", QSerialPort::OddParity},
                    {"Even", QSerialPort::EvenParity},
                    {"Mark", QSerialPort::MarkParity},
                    {"Space", QSerialPort::SpaceParity}};
    // Matching ignores case; a parity, data-bit or stop-bit text that matches nothing leaves that
    // field of `s` as it was initialised.
    for (const auto &p : parities) {
        if (t.parity.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            s.parity = p.parity;
    }
    if (t.dataBits == QLatin1String("5"))
        s.dataBits = QSerialPort::Data5;
    else if (t.dataBits == QLatin1String("6"))
        s.dataBits = QSerialPort::Data6;
    else if (t.dataBits == QLatin1String("7"))
        s.dataBits = QSerialPort::Data7;
    else if (t.dataBits == QLatin1String("8"))
        s.dataBits = QSerialPort::Data8;
    if (t.stopBits == QLatin1String("1"))
        s.stopBits = SerialLineSettings::StopBits::One;
    else if (t.stopBits == QLatin1String("1.5"))
        s.stopBits = SerialLineSettings::StopBits::OneAndHalf;
    else if (t.stopBits == QLatin1String("2"))
        s.stopBits = SerialLineSettings::StopBits::Two;
    return s;
}

bool openPort(SerialTransport &port, const ScalePortSettings &settings, const SerialLineSettings &line)
{
    port.setPortName(settings.Port);
    port.setLineSettings(line);
    // Empty or non-numeric timing text gives 0 through toInt.
    port.setPollInterval(settings.TimeOut.trimmed().toInt());
    port.setTimeouts(settings.intime.trimmed().toInt(), settings.outime.trimmed().toInt());
    // Closing first lets an already open port open again under the new name and settings.
    port.close();
    return port.open();
}

QByteArray wakeUpCommand()
{
    static const char bytes[] = {'\x1B', '\x30', '\x00', '\x00', '\x00', '\x00', '\xFF'};
    // sizeof counts all seven bytes, so the zero bytes are kept rather than ending the array.
    return QByteArray(bytes, sizeof bytes);
}

} // namespace PortParameters

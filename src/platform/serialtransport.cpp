#include "platform/serialtransport.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QRegularExpression>

SerialTransport::SerialTransport(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SerialTransport::poll);
    m_clock.start();
}

SerialTransport::~SerialTransport()
{
    close();
}

QString SerialTransport::devicePath(const QString &portName)
{
    QString name = portName.trimmed();
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name = name.mid(4);
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    if (!m.hasMatch())
        return name;

    const int number = m.captured(1).toInt();
    const QString key = QStringLiteral("COM%1").arg(number);
    const QString fromEnv = qEnvironmentVariable(qPrintable(QStringLiteral("PONDERIX_") + key)).trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
    const IniFile map(ProgramFolder::filePath(QStringLiteral("SerialPorts.ini")));
    const QString fromFile = map.readString(QStringLiteral("Ports"), key).trimmed();
    if (!fromFile.isEmpty())
        return fromFile;
    return QStringLiteral("/dev/ttyS%1").arg(number > 0 ? number - 1 : 0);
}

void SerialTransport::setLineSettings(const SerialLineSettings &settings)
{
    if (settings.parity)
        m_line.parity = settings.parity;
    if (settings.dataBits)
        m_line.dataBits = settings.dataBits;
    if (settings.stopBits)
        m_line.stopBits = settings.stopBits;
    m_line.baudRate = settings.baudRate;
}

void SerialTransport::setPollInterval(int ms)
{
    m_pollMs = qMax(ms, MinimumPollMs);
    if (m_timer.isActive())
        m_timer.start(m_pollMs);
}

void SerialTransport::setTimeouts(int inputMs, int outputMs)
{
    m_inputTimeout = inputMs;
    m_outputTimeout = outputMs;
}

bool SerialTransport::open()
{
    close();
    m_error.clear();
    const QString device = devicePath(m_portName);
    if (device.isEmpty()) {
        fail(tr("No serial port is set."));
        return false;
    }
    if (m_line.stopBits == SerialLineSettings::StopBits::OneAndHalf) {
        fail(tr("%1: 1.5 stop bits cannot be set on this system (Linux offers 1 or 2 stop bits).")
                 .arg(device));
        return false;
    }

    m_port = new QSerialPort(this);
    m_port->setPortName(device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        fail(tr("%1 cannot be opened: %2").arg(device, m_port->errorString()));
        close();
        return false;
    }
    // The first setting the line refuses is named with the driver's reason as it stands then: a later
    // setting that succeeds resets the port's error to "No error".
    QString refused;
    const auto apply = [&](bool ok, const QString &setting) {
        if (ok || !refused.isEmpty())
            return;
        const QString reason = m_port->error() == QSerialPort::NoError ? tr("not supported by the device")
                                                                       : m_port->errorString();
        refused = tr("%1 (%2)").arg(setting, reason);
    };
    apply(m_port->setBaudRate(m_line.baudRate), tr("baud rate %1").arg(m_line.baudRate));
    if (m_line.parity)
        apply(m_port->setParity(*m_line.parity), tr("parity %1").arg(int(*m_line.parity)));
    if (m_line.dataBits)
        apply(m_port->setDataBits(*m_line.dataBits), tr("%1 data bits").arg(int(*m_line.dataBits)));
    if (m_line.stopBits)
        apply(m_port->setStopBits(*m_line.stopBits == SerialLineSettings::StopBits::Two
                                      ? QSerialPort::TwoStop
                                      : QSerialPort::OneStop),
              tr("stop bits"));
    apply(m_port->setFlowControl(m_flow), tr("flow control"));
    if (!refused.isEmpty()) {
        fail(tr("%1 does not accept its settings: %2").arg(device, refused));
        close();
        return false;
    }
    // Errors are followed only from here on: the handler clears the port's error, and the messages
    // above name the reason it holds.
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialTransport::onError);
    m_port->clear();
    m_openedNs = m_clock.nsecsElapsed();
    m_lastArrivalNs = -1;
    m_unread = 0;
    m_pendingPauses.clear();
    m_arrivals.clear();
    connect(m_port, &QSerialPort::readyRead, this, &SerialTransport::arrived);
    m_timer.start(m_pollMs);
    return true;
}

void SerialTransport::close()
{
    m_timer.stop();
    if (!m_port)
        return;
    QSerialPort *port = m_port;
    m_port = nullptr;
    port->disconnect(this);
    if (port->isOpen())
        port->close();
    // The port may be closing from inside one of its own signals.
    port->deleteLater();
}

bool SerialTransport::isOpen() const
{
    return m_port && m_port->isOpen();
}

void SerialTransport::purge()
{
    if (!isOpen())
        return;
    m_port->clear(QSerialPort::AllDirections);
    m_port->readAll();
    m_unread = 0;
    m_pendingPauses.clear();
}

bool SerialTransport::sendBytes(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    for (const char byte : bytes) {
        if (m_port->write(&byte, 1) != 1) {
            fail(tr("%1: writing failed: %2").arg(m_port->portName(), m_port->errorString()));
            return false;
        }
        m_port->flush();
    }
    return true;
}

namespace {

constexpr qint64 kNsPerMs = 1000000;
constexpr qint64 kLoadWindowNs = 1000 * kNsPerMs;

} // namespace

int SerialTransport::bitsPerByte() const
{
    return 1 + int(m_line.dataBits.value_or(QSerialPort::Data8)) +
           (m_line.parity.value_or(QSerialPort::NoParity) == QSerialPort::NoParity ? 0 : 1) +
           (m_line.stopBits == SerialLineSettings::StopBits::Two ? 2 : 1);
}

double SerialTransport::pauseMs() const
{
    const double byteMs = 1000.0 * bitsPerByte() / qMax(1, m_line.baudRate);
    return qMax(double(PauseFloorMs), 3 * byteMs);
}

double SerialTransport::lineLoad() const
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 span = qMin(kLoadWindowNs, now - m_openedNs);
    if (!isOpen() || span < kLoadWindowNs / 10)
        return 1;
    qint64 bytes = 0;
    for (const auto &[at, count] : m_arrivals) {
        if (at >= now - span)
            bytes += count;
    }
    const double capacity = double(qMax(1, m_line.baudRate)) / bitsPerByte() * double(span) / 1e9;
    return double(bytes) / capacity;
}

void SerialTransport::arrived()
{
    if (!isOpen())
        return;
    const qint64 available = m_port->bytesAvailable();
    if (available <= m_unread)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    if (m_lastArrivalNs >= 0 && double(now - m_lastArrivalNs) >= pauseMs() * kNsPerMs)
        m_pendingPauses.append(int(m_unread));
    m_arrivals.emplace_back(now, available - m_unread);
    while (!m_arrivals.empty() && m_arrivals.front().first < now - kLoadWindowNs)
        m_arrivals.pop_front();
    m_unread = available;
    m_lastArrivalNs = now;
}

void SerialTransport::poll()
{
    if (!isOpen())
        return;
    const QByteArray chunk = m_port->readAll();
    m_unread = 0;
    if (chunk.isEmpty())
        return;
    m_chunkPauses.clear();
    for (const int at : std::as_const(m_pendingPauses)) {
        if (at < chunk.size())
            m_chunkPauses.append(at);
    }
    m_pendingPauses.clear();
    emit chunkReceived(chunk);
    m_chunkPauses.clear();
}

void SerialTransport::onError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || !m_port)
        return;
    const QString text = tr("%1: %2").arg(m_port->portName(), m_port->errorString());
    m_port->clearError();
    fail(text);
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
        error == QSerialPort::PermissionError) {
        close();
        emit dropped(text);
    }
}

void SerialTransport::fail(const QString &text)
{
    m_error = text;
}

/*
 * Wraps a QSerialPort that is read by a timer rather than on each readyRead. open() maps the port
 * name to a device, opens it and applies the stored line settings. Between polls, arrived() notes
 * when bytes came and how many. poll() then hands over everything waiting as one chunk, along with
 * the pause offsets found since the last poll. m_unread, m_pendingPauses and m_arrivals are shared
 * by arrived(), poll() and purge(), and open() resets them. Failures never throw: fail() stores
 * them in m_error, and errors that lose the device also close the port and emit dropped().
 */
#include "platform/serialtransport.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QRegularExpression>

namespace {

// A port's failure as the operator reads it: what failed, in Chinese, and the system's own words after
// it, which name the cause ("Permission denied", "No such file or directory").
QString portReason(const QSerialPort &port)
{
    QString kind;
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        kind = QStringLiteral("设备不存在");
        break;
    case QSerialPort::PermissionError:
        kind = QStringLiteral("没有访问权限，或已被其他程序占用");
        break;
    case QSerialPort::OpenError:
        kind = QStringLiteral("设备已经打开");
        break;
    case QSerialPort::WriteError:
        kind = QStringLiteral("写入出错");
        break;
    case QSerialPort::ReadError:
        kind = QStringLiteral("读取出错");
        break;
    case QSerialPort::ResourceError:
        kind = QStringLiteral("设备已断开或不可用");
        break;
    case QSerialPort::UnsupportedOperationError:
        kind = QStringLiteral("设备不支持此操作");
        break;
    case QSerialPort::TimeoutError:
        kind = QStringLiteral("操作超时");
        break;
    case QSerialPort::NotOpenError:
        kind = QStringLiteral("设备没有打开");
        break;
    // NoError returns its own text at once, without the system's words.
    case QSerialPort::NoError:
        return QStringLiteral("原因不明");
    default:
        kind = QStringLiteral("系统错误");
        break;
    }
    // The system's words are added in full-width parentheses only when errorString() has any;
    // otherwise the category stands alone.
    const QString system = port.errorString();
    return system.isEmpty() ? kind : kind + QStringLiteral("（") + system + QStringLiteral("）");
}

// Parity as the port set-ups name it.
QString parityName(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::NoParity:
        return QStringLiteral("None");
    case QSerialPort::OddParity:
        return QStringLiteral("Odd");
    case QSerialPort::EvenParity:
        return QStringLiteral("Even");
    case QSerialPort::MarkParity:
        return QStringLiteral("Mark");
    case QSerialPort::SpaceParity:
        return QStringLiteral("Space");
    }
    // Reached only for a value outside the named cases, which is then shown as its number.
    return QString::number(int(parity));
}

} // namespace

SerialTransport::SerialTransport(QObject *parent) : QObject(parent)
{
    // A precise timer keeps polls to the millisecond, which matters for intervals as short as
    // MinimumPollMs.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SerialTransport::poll);
    // The clock runs from construction; arrival times and m_openedNs are all nanoseconds on it.
    m_clock.start();
}

SerialTransport::~SerialTransport()
{
    close();
}

QString SerialTransport::devicePath(const QString &portName)
{
    QString name = portName.trimmed();
    // Strips the Windows device prefix, so "\\.\COM3" is read as "COM3".
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name = name.mid(4);
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    if (!m.hasMatch())
        return name;

    // The key is rebuilt from the number, so "com03" and "COM3" both look up "COM3".
    const int number = m.captured(1).toInt();
    const QString key = QStringLiteral("COM%1").arg(number);
    // The environment variable formed from the key wins over the ini file; values are trimmed, and
    // an empty one falls through.
    const QString fromEnv = qEnvironmentVariable(qPrintable(QStringLiteral("PONDERIX_") + key)).trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
    const IniFile map(ProgramFolder::filePath(QStringLiteral("SerialPorts.ini")));
    const QString fromFile = map.readString(QStringLiteral("Ports"), key).trimmed();
    if (!fromFile.isEmpty())
        return fromFile;
    // The default counts from zero: COM1 is /dev/ttyS0, COM3 /dev/ttyS2, and COM0 is clamped to
    // /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(number > 0 ? number - 1 : 0);
}

void SerialTransport::setLineSettings(const SerialLineSettings &settings)
{
    // Optional fields change only when the new settings carry a value; the baud rate is always
    // replaced.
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
    // Clamped upwards, so 5 becomes 15. A running timer is restarted so the new interval takes
    // effect at once.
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
    // Closing first lets open() act as a reopen, and clearing the error makes errorText() describe
    // this attempt only.
    close();
    m_error.clear();
    const QString device = devicePath(m_portName);
    if (device.isEmpty()) {
        fail(QStringLiteral("没有设置串口。"));
        return false;
    }
    // Refused before the device is touched, so this setting never leaves a port open.
    if (m_line.stopBits == SerialLineSettings::StopBits::OneAndHalf) {
        fail(QStringLiteral("%1：本系统不能设置1.5位停止位（Linux只有1位或2位停止位）。").arg(device));
        return false;
    }

    m_port = new QSerialPort(this);
    m_port->setPortName(device);
    // On any failure below, close() releases the port object so the next open() starts clean.
    if (!m_port->open(QIODevice::ReadWrite)) {
        fail(QStringLiteral("%1 无法打开：%2").arg(device, portReason(*m_port)));
        close();
        return false;
    }
    // The first setting the line refuses is named with the driver's reason as it stands then: a later
    // setting that succeeds resets the port's error to "No error".
    QString refused;
    // Every setting is still attempted after a refusal; only the message is kept to the first.
    // NoError with a refusal means the driver rejected the value without a system error.
    const auto apply = [&](bool ok, const QString &setting) {
        if (ok || !refused.isEmpty())
            return;
        const QString reason =
            m_port->error() == QSerialPort::NoError ? QStringLiteral("设备不支持") : portReason(*m_port);
        refused = QStringLiteral("%1（%2）").arg(setting, reason);
    };
    apply(m_port->setBaudRate(m_line.baudRate), QStringLiteral("波特率 %1").arg(m_line.baudRate));
    if (m_line.parity)
        apply(m_port->setParity(*m_line.parity), QStringLiteral("校验位 %1").arg(parityName(*m_line.parity)));
    if (m_line.dataBits)
        apply(m_port->setDataBits(*m_line.dataBits), QStringLiteral("数据位 %1").arg(int(*m_line.dataBits)));
    if (m_line.stopBits) {
        const bool two = *m_line.stopBits == SerialLineSettings::StopBits::Two;
        apply(m_port->setStopBits(two ? QSerialPort::TwoStop : QSerialPort::OneStop),
              QStringLiteral("停止位 %1").arg(two ? 2 : 1));
    }
    // Always applied; hardware control unless setFlowControl() chose otherwise.
    apply(m_port->setFlowControl(m_flow), QStringLiteral("流控制"));
    if (!refused.isEmpty()) {
        fail(QStringLiteral("%1 不接受所设参数：%2").arg(device, refused));
        close();
        return false;
    }
    // Errors are followed only from here on: the handler clears the port's error, and the messages
    // above name the reason it holds.
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialTransport::onError);
    // Drops whatever reached the driver before set-up, so the first chunk holds only bytes that
    // came after opening.
    m_port->clear();
    m_openedNs = m_clock.nsecsElapsed();
    // -1 means no arrival yet, so the first bytes after opening never count as following a pause.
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
    // Stopped even without a port, so a failed open leaves nothing polling.
    m_timer.stop();
    if (!m_port)
        return;
    QSerialPort *port = m_port;
    // m_port is nulled before the port closes, so isOpen() and the handlers already see a closed
    // transport; disconnect stops its signals reaching this object.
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
    // clear() empties the driver's queues, and readAll() drops what Qt had buffered. m_arrivals is
    // kept, so lineLoad() still counts purged bytes.
    m_port->clear(QSerialPort::AllDirections);
    m_port->readAll();
    m_unread = 0;
    m_pendingPauses.clear();
}

bool SerialTransport::sendBytes(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    // Each byte is written and flushed alone; on a failure, the bytes before it have already gone
    // to the driver.
    for (const char byte : bytes) {
        if (m_port->write(&byte, 1) != 1) {
            fail(QStringLiteral("%1：写入失败：%2").arg(m_port->portName(), portReason(*m_port)));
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
    // Start bit, data bits, a parity bit if any, and stop bits; unset fields count as 8, none and
    // one. 8N1 gives 10; 7E2 gives 1+7+1+2 = 11.
    return 1 + int(m_line.dataBits.value_or(QSerialPort::Data8)) +
           (m_line.parity.value_or(QSerialPort::NoParity) == QSerialPort::NoParity ? 0 : 1) +
           (m_line.stopBits == SerialLineSettings::StopBits::Two ? 2 : 1);
}

double SerialTransport::pauseMs() const
{
    // At 9600 baud and 10 bits, a byte takes about 1.04 ms and three take 3.1 ms, so the 20 ms
    // floor applies. At 1200 baud three take 25 ms, which is used. qMax guards a zero baud rate.
    const double byteMs = 1000.0 * bitsPerByte() / qMax(1, m_line.baudRate);
    return qMax(double(PauseFloorMs), 3 * byteMs);
}

double SerialTransport::lineLoad() const
{
    const qint64 now = m_clock.nsecsElapsed();
    // The span is the one-second window, shortened while the port has been open for less than
    // that.
    const qint64 span = qMin(kLoadWindowNs, now - m_openedNs);
    if (!isOpen() || span < kLoadWindowNs / 10)
        return 1;
    qint64 bytes = 0;
    for (const auto &[at, count] : m_arrivals) {
        if (at >= now - span)
            bytes += count;
    }
    // What the line could carry in the span. At 9600 baud and 10 bits a byte, that is 960 bytes a
    // second, so 480 bytes over a full second give 0.5.
    const double capacity = double(qMax(1, m_line.baudRate)) / bitsPerByte() * double(span) / 1e9;
    return double(bytes) / capacity;
}

void SerialTransport::arrived()
{
    if (!isOpen())
        return;
    // bytesAvailable() counts everything since the last poll; only the part beyond m_unread is
    // new, and a notification bringing nothing new is ignored.
    const qint64 available = m_port->bytesAvailable();
    if (available <= m_unread)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    // A silence of at least pauseMs() records a pause at m_unread, the offset where these bytes
    // will start in the next chunk.
    if (m_lastArrivalNs >= 0 && double(now - m_lastArrivalNs) >= pauseMs() * kNsPerMs)
        m_pendingPauses.append(int(m_unread));
    m_arrivals.emplace_back(now, available - m_unread);
    // Times only grow, so entries older than the window are all at the front.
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
    // Every counted byte has now been handed over, even when the read is empty.
    m_unread = 0;
    if (chunk.isEmpty())
        return;
    m_chunkPauses.clear();
    // Only offsets inside this chunk are kept; the rest go with the pending list.
    for (const int at : std::as_const(m_pendingPauses)) {
        if (at < chunk.size())
            m_chunkPauses.append(at);
    }
    m_pendingPauses.clear();
    emit chunkReceived(chunk);
    // Cleared after the emission, so chunkPauses() never shows stale offsets.
    m_chunkPauses.clear();
}

void SerialTransport::onError(QSerialPort::SerialPortError error)
{
    // Ignores NoError, and anything arriving after close() has nulled m_port.
    if (error == QSerialPort::NoError || !m_port)
        return;
    // Built before clearError(), since portReason() reads the port's current error.
    const QString text = QStringLiteral("%1：%2").arg(m_port->portName(), portReason(*m_port));
    m_port->clearError();
    fail(text);
    // Other errors are only recorded, and the port stays open.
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

#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <deque>
#include <optional>
#include <utility>

// Line settings of a serial port. A field left empty keeps the value the port had before.
struct SerialLineSettings
{
    qint32 baudRate = 57600;
    std::optional<QSerialPort::Parity> parity;
    std::optional<QSerialPort::DataBits> dataBits;
    // 1.5 stop bits is a setting some indicators ask for; Linux cannot produce it, so it is kept here
    // and refused clearly when the port opens.
    enum class StopBits { One, OneAndHalf, Two };
    std::optional<StopBits> stopBits;
};

// A polled serial port on the message thread: what arrived since the last poll is handed over as one
// chunk every poll interval. Opening a missing device or losing the device (an unplugged adapter, a
// peer that goes away) is reported through lastError() and errorText(); it never blocks or throws.
class SerialTransport : public QObject
{
    Q_OBJECT
public:
    // Below this a poll would cut frames into single bytes.
    static constexpr int MinimumPollMs = 15;

    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    // "COM3" and "\\.\COM3" name /dev/ttyS2 unless SerialPorts.ini in the program folder ([Ports]
    // COM3=/dev/ttyUSB0) or the variable PONDERIX_COM3 names another device; a path is used as it is.
    static QString devicePath(const QString &portName);

    void setPortName(const QString &name) { m_portName = name; }
    QString portName() const { return m_portName; }
    void setLineSettings(const SerialLineSettings &settings);
    SerialLineSettings lineSettings() const { return m_line; }
    // The receive poll in milliseconds ("TimeOut"); values below MinimumPollMs poll at MinimumPollMs.
    void setPollInterval(int ms);
    int pollInterval() const { return m_pollMs; }
    // Kept for the indicator settings; reads and writes here never wait, so they bound nothing.
    void setTimeouts(int inputMs, int outputMs);
    void setFlowControl(QSerialPort::FlowControl flow) { m_flow = flow; }

    bool open();
    void close();
    bool isOpen() const;

    // Drops whatever is waiting in both directions, in the driver and here.
    void purge();
    // Writes the bytes one at a time; false when the port is closed or a write fails.
    bool sendBytes(const QByteArray &bytes);

    QString errorText() const { return m_error; }

    // The silence on the line after which the next byte counts as following a pause: three byte times,
    // and never less than PauseFloorMs (adapters deliver a continuous line in packets that far apart).
    static constexpr int PauseFloorMs = 20;
    double pauseMs() const;
    // While chunkReceived runs: the offsets in the chunk of the bytes that came after a pause (0: the
    // chunk began after one), ascending.
    const QList<int> &chunkPauses() const { return m_chunkPauses; }
    // The share of the line's capacity that its bytes took over about the last second (1 for a line
    // sending back to back); 1 until a tenth of a second has passed since the port opened.
    double lineLoad() const;

signals:
    void chunkReceived(const QByteArray &chunk);
    // The port closed by itself: the device went away or failed.
    void dropped(const QString &reason);

private:
    void poll();
    void arrived();
    int bitsPerByte() const;
    void onError(QSerialPort::SerialPortError error);
    void fail(const QString &text);

    QSerialPort *m_port = nullptr;
    QTimer m_timer;
    QString m_portName;
    SerialLineSettings m_line;
    QSerialPort::FlowControl m_flow = QSerialPort::HardwareControl;
    int m_pollMs = MinimumPollMs;
    int m_inputTimeout = 200;
    int m_outputTimeout = 200;
    QString m_error;
    // When the bytes not yet handed over came, for the pauses and the load.
    QElapsedTimer m_clock;
    qint64 m_openedNs = 0;
    qint64 m_lastArrivalNs = -1;
    qint64 m_unread = 0;
    QList<int> m_pendingPauses;
    QList<int> m_chunkPauses;
    std::deque<std::pair<qint64, qint64>> m_arrivals; // (ns, bytes) over the last second
};

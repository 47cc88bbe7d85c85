/*
 * Reassembles the transport's incoming bytes into reads. arrived appends them to a pending buffer,
 * emits every whole 4096-byte chunk at once, and restarts a single-shot silence timer on any
 * remainder; that timer's timeout emits the remainder through flush. open and close both stop the
 * timer and drop whatever is pending, so a chunk never mixes bytes received under two line
 * settings.
 */
#include "weighing/protocolanalyserport.h"

SerialAnalyserPort::SerialAnalyserPort(QObject *parent) : QObject(parent) {
    m_transport.setFlowControl(QSerialPort::NoFlowControl);
    m_transport.setPollInterval(SerialTransport::MinimumPollMs);
    m_silence.setSingleShot(true);
    m_silence.setTimerType(Qt::PreciseTimer);
    connect(&m_silence, &QTimer::timeout, this, &SerialAnalyserPort::flush);
    connect(&m_transport, &SerialTransport::chunkReceived, this, &SerialAnalyserPort::arrived);
}

SerialAnalyserPort::~SerialAnalyserPort() {
    close();
}

bool SerialAnalyserPort::open(int portNumber, const ProtocolAnalysis::Combination &combination) {
    close();
    SerialLineSettings line;
    line.baudRate = combination.baudRate();
    line.parity = combination.parity();
    line.dataBits = QSerialPort::DataBits(combination.dataBits());
    static constexpr SerialLineSettings::StopBits stops[] = {SerialLineSettings::StopBits::One,
                                                             SerialLineSettings::StopBits::OneAndHalf,
                                                             SerialLineSettings::StopBits::Two};
    // stopIndex must be 0, 1 or 2, picking One, OneAndHalf or Two by position.
    line.stopBits = stops[combination.stopIndex];
    m_transport.setPortName(QStringLiteral("Com%1").arg(portNumber));
    m_transport.setLineSettings(line);
    return m_transport.open();
}

void SerialAnalyserPort::close() {
    m_silence.stop();
    m_pending.clear();
    m_transport.close();
}

bool SerialAnalyserPort::isOpen() const {
    return m_transport.isOpen();
}

QString SerialAnalyserPort::errorText() const {
    return m_transport.errorText();
}

void SerialAnalyserPort::setReadInterval(int ms) {
    // Clamped to at least 1 ms, so the silence timer always waits a positive interval.
    m_readInterval = qMax(1, ms);
}

void SerialAnalyserPort::arrived(const QByteArray &bytes) {
    m_pending += bytes;
    // Example: 5000 pending bytes emit one 4096-byte chunk and leave 904 bytes waiting for
    // silence.
    while (m_pending.size() >= MaximumChunk) {
        const QByteArray chunk = m_pending.left(MaximumChunk);
        m_pending.remove(0, MaximumChunk);
        emit chunkReceived(chunk);
    }
    // Each arrival restarts the wait, so a remainder goes out only after a full read interval with
    // no new bytes.
    if (m_pending.isEmpty())
        m_silence.stop();
    else
        m_silence.start(m_readInterval);
}

void SerialAnalyserPort::flush() {
    if (m_pending.isEmpty())
        return;
    const QByteArray chunk = m_pending;
    m_pending.clear();
    emit chunkReceived(chunk);
}

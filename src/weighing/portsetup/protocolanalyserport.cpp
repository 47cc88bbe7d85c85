/*
 * Collects bytes from a serial transport into reads and hands each read to listeners in chunks.
 * open first closes any earlier session, turns a Combination into a "Com<n>" port name and line
 * settings, records the baud rate and bits per byte, and starts the silence check only if the
 * transport opens. Each arriving chunk is appended to the pending read and restarts the silence
 * clock. The read is handed over once it reaches readBytes(), or once the check finds it silent
 * for silenceMs(). close stops the check and drops the pending read, so no partial read is emitted
 * afterwards.
 */
#include "weighing/portsetup/protocolanalyserport.h"

#include <utility>

SerialAnalyserPort::SerialAnalyserPort(QObject *parent) : QObject(parent)
{
    m_transport.setFlowControl(QSerialPort::NoFlowControl);
    m_transport.setPollInterval(SerialTransport::MinimumPollMs);
    connect(&m_transport, &SerialTransport::chunkReceived, this, &SerialAnalyserPort::arrived);
    m_silence.setInterval(SilenceCheckMs);
    // Runs every SilenceCheckMs while the port is open; an empty pending read is never handed
    // over, and the silence is measured from the last arrival.
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (!m_read.isEmpty() && double(m_sinceBytes.elapsed()) >= silenceMs())
            handOver();
    });
}

SerialAnalyserPort::~SerialAnalyserPort()
{
    close();
}

bool SerialAnalyserPort::open(int portNumber, const ProtocolAnalysis::Combination &combination)
{
    close();
    SerialLineSettings line;
    line.baudRate = combination.baudRate();
    line.parity = combination.parity();
    line.dataBits = QSerialPort::DataBits(combination.dataBits());
    static constexpr SerialLineSettings::StopBits stops[] = {SerialLineSettings::StopBits::One,
                                                             SerialLineSettings::StopBits::OneAndHalf,
                                                             SerialLineSettings::StopBits::Two};
    // stopIndex must be 0 to 2; the array holds three values and the index is not checked.
    line.stopBits = stops[combination.stopIndex];
    m_transport.setPortName(QStringLiteral("Com%1").arg(portNumber));
    m_transport.setLineSettings(line);
    m_baud = combination.baudRate();
    // Start bit, data bits, a parity bit if any, and stop bits, with 1.5 counted as 2: 8N1 gives
    // 1+8+0+1 = 10, and 7E2 gives 1+7+1+2 = 11.
    m_bitsPerByte = 1 + combination.dataBits() + (combination.parityIndex == 0 ? 0 : 1) +
                    (combination.stopIndex == 0 ? 1 : 2);
    // On failure the silence timer stays stopped; the reason is available through errorText().
    if (!m_transport.open())
        return false;
    m_silence.start();
    return true;
}

void SerialAnalyserPort::close()
{
    m_silence.stop();
    m_read.clear();
    m_transport.close();
}

bool SerialAnalyserPort::isOpen() const
{
    return m_transport.isOpen();
}

QString SerialAnalyserPort::errorText() const
{
    return m_transport.errorText();
}

void SerialAnalyserPort::setReadInterval(int ms)
{
    m_readInterval = qMax(1, ms);
}

double SerialAnalyserPort::silenceMs() const
{
    // Three byte times in milliseconds, but never below the read interval. At 9600 baud and 10
    // bits this is 3.125 ms, so 30 ms applies; at 300 baud and 11 bits it is 110 ms.
    return qMax(double(m_readInterval), 3 * 1000.0 * m_bitsPerByte / qMax(1, m_baud));
}

int SerialAnalyserPort::readBytes() const
{
    // One second of bytes, clamped to 24..64. For example, 9600/10 = 960 gives 64, and 300/11 = 27
    // gives 27.
    return qBound(MinimumRead, m_baud / m_bitsPerByte, FullRead);
}

void SerialAnalyserPort::arrived(const QByteArray &bytes)
{
    m_read += bytes;
    m_sinceBytes.start();
    // A line whose frames follow each other closely is never silent for a whole read interval.
    if (m_read.size() >= readBytes())
        handOver();
}

void SerialAnalyserPort::handOver()
{
    // The pending read is emptied before any emit, so bytes that arrive while a slot runs start a
    // new read.
    const QByteArray read = std::exchange(m_read, QByteArray());
    // A 10000-byte read goes out as chunks of 4096, 4096 and 1808 bytes.
    for (qsizetype at = 0; at < read.size(); at += MaximumChunk)
        emit chunkReceived(read.mid(at, MaximumChunk));
}

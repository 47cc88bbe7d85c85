#include "weighing/portsetup/protocolanalyserport.h"

SerialAnalyserPort::SerialAnalyserPort(QObject *parent) : QObject(parent)
{
    m_transport.setFlowControl(QSerialPort::NoFlowControl);
    m_transport.setPollInterval(SerialTransport::MinimumPollMs);
    connect(&m_transport, &SerialTransport::chunkReceived, this, &SerialAnalyserPort::arrived);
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
    line.stopBits = stops[combination.stopIndex];
    m_transport.setPortName(QStringLiteral("Com%1").arg(portNumber));
    m_transport.setLineSettings(line);
    return m_transport.open();
}

void SerialAnalyserPort::close()
{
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

void SerialAnalyserPort::arrived(const QByteArray &bytes)
{
    // Every read goes to the steps as it comes: a line whose frames follow each other closely is never
    // silent for a whole read interval, and would otherwise hand over nothing until 4096 bytes.
    for (qsizetype at = 0; at < bytes.size(); at += MaximumChunk)
        emit chunkReceived(bytes.mid(at, MaximumChunk));
}

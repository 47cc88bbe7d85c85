#pragma once

#include "platform/serialtransport.h"
#include "weighing/portsetup/protocolanalyser.h"

#include <QByteArray>
#include <QObject>

// The analyser's serial port: "Com<n>" (mapped to a device as every port of the station is). What each
// poll reads is handed over at once as one chunk (of at most 4096 bytes), whether the line fell silent
// or not. The read interval is kept for the settings it is saved into.
class SerialAnalyserPort : public QObject, public AnalyserPort
{
    Q_OBJECT
public:
    static constexpr int MaximumChunk = 4096;
    static constexpr int DefaultReadInterval = 30;

    explicit SerialAnalyserPort(QObject *parent = nullptr);
    ~SerialAnalyserPort() override;

    bool open(int portNumber, const ProtocolAnalysis::Combination &combination) override;
    void close() override;
    bool isOpen() const override;
    QString errorText() const override;
    void setReadInterval(int ms) override;
    int readInterval() const { return m_readInterval; }

    SerialTransport &transport() { return m_transport; }

signals:
    void chunkReceived(const QByteArray &chunk);

private:
    void arrived(const QByteArray &bytes);

    SerialTransport m_transport;
    int m_readInterval = DefaultReadInterval;
};

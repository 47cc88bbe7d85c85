#pragma once

#include "platform/serialtransport.h"
#include "weighing/protocolanalyser.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

// The analyser's serial port: "Com<n>" (mapped to a device as every port of the station is) read as
// the indicator's serial component reads it: a read ends when the line has been silent for the read
// interval, or at 4096 bytes, and each read is handed over as one chunk.
class SerialAnalyserPort : public QObject, public AnalyserPort {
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
    void flush();

    SerialTransport m_transport;
    QTimer m_silence;
    QByteArray m_pending;
    int m_readInterval = DefaultReadInterval;
};

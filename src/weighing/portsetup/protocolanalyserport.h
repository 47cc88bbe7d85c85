#pragma once

#include "platform/serialtransport.h"
#include "weighing/portsetup/protocolanalyser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The analyser's serial port: "Com<n>" (mapped to a device as every port of the station is). A read ends
// where the line falls silent for the read interval (never less than three byte times, so that a slow
// line is not cut into single bytes), or once it holds the bytes the line carries in a second, between
// MinimumRead and FullRead: three reads then hold the frames a step needs whatever the baud rate, and
// a step comes well within the search's four seconds. A read is handed over in chunks of at most
// 4096 bytes.
class SerialAnalyserPort : public QObject, public AnalyserPort
{
    Q_OBJECT
public:
    static constexpr int MaximumChunk = 4096;
    static constexpr int DefaultReadInterval = 30;
    static constexpr int MinimumRead = 24;
    static constexpr int FullRead = 64;
    static constexpr int SilenceCheckMs = 5;

    explicit SerialAnalyserPort(QObject *parent = nullptr);
    ~SerialAnalyserPort() override;

    bool open(int portNumber, const ProtocolAnalysis::Combination &combination) override;
    void close() override;
    bool isOpen() const override;
    QString errorText() const override;
    void setReadInterval(int ms) override;
    int readInterval() const { return m_readInterval; }
    // The silence that ends a read and the bytes after which one ends anyway, at the open line's rate.
    double silenceMs() const;
    int readBytes() const;

    SerialTransport &transport() { return m_transport; }

signals:
    void chunkReceived(const QByteArray &chunk);

private:
    void arrived(const QByteArray &bytes);
    void handOver();

    SerialTransport m_transport;
    int m_readInterval = DefaultReadInterval;
    int m_baud = 9600;
    int m_bitsPerByte = 10;
    QByteArray m_read;
    QElapsedTimer m_sinceBytes;
    QTimer m_silence;
};

#pragma once

#include "weighing/portsetup/protocolanalyserrules.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// What the analyser needs of a serial port: opening port "Com<n>" with a combination, closing it, the
// reason of a failed opening, and the silence that ends one read. Received chunks come back through
// ProtocolAnalyser::receive.
class AnalyserPort
{
public:
    virtual ~AnalyserPort() = default;
    virtual bool open(int portNumber, const ProtocolAnalysis::Combination &combination) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString errorText() const = 0;
    virtual void setReadInterval(int ms) = 0;
};

// The four steps of the protocol analyser: find the port that delivers data, the serial parameters under
// which the typed weight shows up, the frame format around it, and the live decoded weight. It is fed
// the port's chunks and the ticks of the listen (1 s) and monitor (500 ms) timers, so every step runs
// without a real port and no step ever waits.
class ProtocolAnalyser : public QObject
{
    Q_OBJECT
public:
    // Reads the format analysis waits at most while the weight is seen but its frame is not all in.
    static constexpr int MaxFormatChunks = 16;
    // Bytes that hold three frames of any layout an indicator sends (up to 40 bytes): the analysis reads
    // on until it has them, or three frames of the distance at which the weight repeats.
    static constexpr int FormatEvidenceBytes = 128;
    static constexpr int StallTicks = 8; // monitor ticks without a step before the search moves on

    explicit ProtocolAnalyser(AnalyserPort &port, QObject *parent = nullptr);

    // 测试端口号.
    void startPortTest();
    // 通讯参数分析: false (with a notice) when no port was found yet or the weight is no plain number.
    bool startParameterSearch(const QString &weight);
    // 数据格式分析: false (with a notice) before the parameters were found or for a weight that is no
    // plain number.
    bool startFormatAnalysis(const QString &weight);
    // 测试分析结果: reopens the port with the read interval and decodes every chunk into the weight.
    void startLiveTest(int readIntervalMs, int decimals);
    // 停止分析测试: whatever runs stops (port test, search, format step, live display); the port closes.
    void stopTest();
    // 停止显示.
    void stopDisplay();
    // 重测全部.
    void restartAll();

    void receive(const QByteArray &chunk);
    void listenTick();
    void monitorTick();

    // --- state, as the form shows it ---
    bool listening() const { return m_listening; }
    bool analysing() const { return m_analysing; }
    bool portFound() const { return m_portFound; }
    bool paramsFound() const { return m_paramsFound; }
    bool formatFound() const { return m_formatFound; }
    bool testDisplay() const { return m_testDisplay; }
    int portUnderTest() const { return m_portUnderTest; }
    int foundPort() const { return m_foundPort; }
    int comboIndex() const { return m_comboIndex; }
    ProtocolAnalysis::Combination current() const { return m_current; }
    int encodingIndex() const { return m_encodingIndex; }
    int valueOrder() const { return m_valueOrder; }
    int valueCode() const { return m_valueCode; }
    int formatType() const { return m_formatType; }
    const ProtocolAnalysis::FrameAnalysis &frame() const { return m_frame; }
    const QByteArray &rawAccum() const { return m_raw; }
    const QString &hexAccum() const { return m_hex; }
    int chunkCount() const { return m_chunkCount; }
    QString hint() const { return m_hint; }
    QString weight() const { return m_weight; }

signals:
    void hintChanged(const QString &text, bool blink);
    void notice(const QString &text); // a message box
    void parametersChanged();         // SetPara
    void formatChanged();             // SetDataFormat
    void chunkShown(int size, const QString &hex, const QByteArray &bytes);
    void accumulationsChanged();
    void weightChanged(const QString &text);

private:
    // Opens the port under test with the current combination; false (and the exception hint) when it
    // cannot be opened.
    bool ComInit();
    void setHint(const QString &text, bool blink = false);
    void clearAccumulations();
    void parameterStep();
    void formatStep();
    // The search moves to the next combination; combinations the port refuses are passed over at once.
    void nextCombination();
    void searchFailed();

    AnalyserPort &m_port;
    int m_portUnderTest = 1;
    bool m_dataReceived = false;
    bool m_listening = false;
    int m_foundPort = 1;
    bool m_portFound = false;
    bool m_paramsFound = false;
    bool m_formatFound = false;
    bool m_analysing = false;
    int m_comboIndex = 0;
    int m_lastSeenIndex = 0;
    int m_stallTicks = 0;
    ProtocolAnalysis::Combination m_current;
    int m_encodingIndex = 0;
    int m_valueOrder = 2;
    int m_valueCode = 2;
    int m_formatType = 4;
    ProtocolAnalysis::FrameAnalysis m_frame;
    QByteArray m_raw;
    QString m_hex;
    int m_chunkCount = 0;
    bool m_testDisplay = false;
    int m_testDecimals = 2;
    QString m_hint;
    QString m_weight;
};

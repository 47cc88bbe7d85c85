#pragma once

#include "platform/operatormessages.h"
#include "platform/serialtransport.h"
#include "weighing/indicator/frameparser.h"
#include "weighing/indicator/liveweightwriter.h"
#include "weighing/indicator/stability.h"

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// The weighing screen's link to its indicators 1# and 2#: it opens their ports, keeps each line's bytes
// until its frames are complete, turns the frames of every read into readings, keeps the reading state
// and tells the screen what to show and when to take a weight. A port that delivers no frame for a while
// counts as lost until frames come again; while lost the link tries to reopen it by itself.
// The screen only connects to the signals; the settings come from indicatorSettingsModule() and Shared() as
// they stand when a port opens (port) or a chunk arrives (frame, weighing settings).
class IndicatorLink : public QObject
{
    Q_OBJECT
public:
    static inline const QString kCaptionReceive = QStringLiteral("接收");
    static inline const QString kCaptionStop = QStringLiteral("停止");
    // The stability text while no frame arrives.
    static inline const QString kLostText = QStringLiteral("通讯中断");
    // The stability text while the indicator shows an overload or dashes.
    static inline const QString kNoWeightText = QStringLiteral("无有效重量");
    // The stability text while frames come back to back and two places of the start byte fit them all.
    static inline const QString kUndecidedText = QStringLiteral("帧起点不明");
    // Pauses tell where frames begin only on a line that is idle a good share of the time: a line
    // sending back to back has no pauses, whatever gaps its adapter leaves.
    static constexpr double MaxPauseLoad = 0.7;
    // A backlog (a read held up by a dialog) is counted from its newest frames only, whole frames.
    static constexpr int NewestFramesPerRead = 16;
    // A link counts as lost after this many read intervals without a frame, and never before LostAfterMs.
    static constexpr int LostAfterReads = 4;
    static constexpr int LostAfterMs = 2000;
    static constexpr int WatchMs = 200;
    static constexpr int ReopenMs = 1000;

    explicit IndicatorLink(QObject *parent = nullptr);
    ~IndicatorLink() override;

    SerialTransport &transport1() { return m_channels[0].port; }
    // What the link remembers of indicator 1# or 2# between frames: the run of equal readings and where
    // the automatic take stands.
    ScaleReadingState &readingState(int indicator) { return channel(indicator).state; }
    const ScaleReadingState &readingState(int indicator) const { return channel(indicator).state; }
    SerialTransport &transport2() { return m_channels[1].port; }

    // The open/close toggle behind the hidden buttons BitBtn1 (1#) and BitBtn2 (2#), after the screen has
    // stored its port controls (saveParameters). Returns the button's new caption; a 2# port without a
    // name or a readable baud rate is not opened, and `refusal` says why (1#'s stays silent).
    QString togglePort(int indicator, const QString &caption, OperatorMessage *refusal = nullptr);
    void closePort(int indicator);

    // Sends the bytes through 1#'s port, one at a time.
    void SendStrCmm(const QByteArray &bytes);

    // The receive handlers; a test hands them chunks without a port.
    void receivePort1Data(const QByteArray &chunk);
    void receivePort2Data(const QByteArray &chunk);

    // Whether the newest frame holds no number (an overload, dashes).
    bool showsNoWeight(int indicator) const { return channel(indicator).noWeight; }
    // Whether frames arrive that two places of the start byte explain alike, so no weight is read.
    bool isUndecided(int indicator) const { return channel(indicator).undecided; }
    // Whether the indicator's port is meant to be open but no frame has come for a while.
    bool isLost(int indicator) const { return channel(indicator).lost; }
    // The message with which a weight take is refused, empty while the indicator's frames arrive.
    QString refusal(int indicator) const;
    // How long the indicator may stay silent before it counts as lost.
    int lostAfterMs(int indicator) const;

    LiveWeightWriter &liveWeight() { return m_liveWeight; }

    // Where the indicator's vehicle stands for automatic weighing now; None while its port is closed or
    // lost or it shows no number.
    AutoStanding autoTakeStanding(int indicator) const;
    // A record holding `reading` of the indicator was stored: its vehicle is not taken again until the
    // weight falls below the start weight.
    void autoTakeStored(int indicator, const QString &reading);

    TakeState takeState = TakeState::Created;

    static QColor colourOf(LightColour colour);

signals:
    void readingChanged(int indicator, const QString &reading);
    void stabilityTextChanged(int indicator, const QString &text);
    // An invalid colour puts the lights out: no reading stands behind them.
    void largeLightsChanged(int indicator, const QColor &colour);
    // Both small source lights go off.
    void sourceLightsOff();
    // Take the reading now (pressTakeWeight: press 取重量; otherwise put the reading into the gross weight
    // field directly), then press 保存. Raised on every read while the vehicle stands ready, until the
    // screen tells that its record was stored (autoTakeStored).
    void autoTakeRequested(int indicator, bool pressTakeWeight, const QString &reading);
    // A port could not be opened or went away; the program goes on without its readings.
    void portProblem(int indicator, const QString &text);
    // No frame arrives any more (lost) or frames arrive again.
    void linkLostChanged(int indicator, bool lost);
    // Automatic taking has taken this vehicle (or one it cannot tell from it) and waits for the weight
    // to fall below the start weight before it takes again.
    void autoTakeWaitingChanged(int indicator, bool waiting);

private:
    // What one frame shows: a reading, or the text of an overload or dashes.
    struct FrameOutcome
    {
        bool weight = false;
        Reading reading;
        QString noWeightShown;
        bool operator==(const FrameOutcome &o) const
        {
            return weight == o.weight && (weight ? reading == o.reading : noWeightShown == o.noWeightShown);
        }
    };
    struct Channel
    {
        SerialTransport port;
        FrameStream stream;
        ScaleReadingState state;
        bool wanted = false; // the port is meant to be open
        bool lost = false;
        QElapsedTimer sinceFrame;
        QElapsedTimer sinceBytes;
        bool bytesWhileLost = false;
        QElapsedTimer sinceReopen;
        bool noWeight = false;  // the newest frame holds no number
        bool undecided = false; // frames fit two places of the start byte alike
        QElapsedTimer undecidedSince;
        // What the newest frame showed, how many frames in a row showed it, and what counted last: the
        // frames that must repeat an outcome before it counts.
        std::optional<FrameOutcome> previous;
        int agreeing = 0;
        std::optional<FrameOutcome> counted;
        // Where the layout has check characters: the newest weight, waiting for the frame after it, the
        // frame in step before it, and whether it lies in a backlog's older frames.
        std::optional<FrameOutcome> held;
        std::optional<FrameOutcome> beforeHeld;
        bool heldInBacklog = false;
        quint64 droppedSeen = 0; // the stream's dropped frames already told
        bool dropBurst = false;  // frames are being dropped; logged once until good frames come again
        bool waitingForEmpty = false;
    };
    // Bytes come but no frame checks: the line works, the frame settings do not fit the indicator.
    bool bytesArriving(const Channel &c) const;

    void receive(int indicator, const QByteArray &chunk);
    void setUndecided(int indicator, bool undecided);
    // Frames whose checks failed are written to the error log once per burst.
    void noteDroppedFrames(int indicator, bool framesCame);
    void reportProblem(int indicator, const QString &text);
    void portDropped(int indicator, const QString &text);
    void watch();
    void setLost(int indicator, bool lost);
    void reopen(int indicator);
    void wakeUp();
    void postLiveWeight(std::optional<double> weight);
    Channel &channel(int indicator) { return m_channels[indicator == 2 ? 1 : 0]; }
    const Channel &channel(int indicator) const { return m_channels[indicator == 2 ? 1 : 0]; }

    Channel m_channels[2];
    QTimer m_watch;
    LiveWeightWriter m_liveWeight;
    bool m_livePosted = false;
    std::optional<double> m_lastLive;
};

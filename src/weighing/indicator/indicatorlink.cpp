#include "weighing/indicator/indicatorlink.h"

#include "frame/errorlog.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "weighing/indicator/indicatorport.h"
#include "weighing/indicator/readingstate.h"

#include <QDateTime>

IndicatorLink::IndicatorLink(QObject *parent) : QObject(parent)
{
    connect(&transport1(), &SerialTransport::chunkReceived, this, &IndicatorLink::receivePort1Data);
    connect(&transport2(), &SerialTransport::chunkReceived, this, &IndicatorLink::receivePort2Data);
    connect(&transport1(), &SerialTransport::dropped, this,
            [this](const QString &why) { portDropped(1, why); });
    connect(&transport2(), &SerialTransport::dropped, this,
            [this](const QString &why) { portDropped(2, why); });
    connect(&m_liveWeight, &LiveWeightWriter::writeFailed, this, [](const QString &error) {
        WriteErrorLog(error, QStringLiteral("IndicatorLink=>temp_weight"),
                      QStringLiteral("实时重量写入本地数据库失败（重试中，恢复前不再记录）"));
    });
    m_watch.setInterval(WatchMs);
    connect(&m_watch, &QTimer::timeout, this, &IndicatorLink::watch);
}

IndicatorLink::~IndicatorLink() = default;

QString IndicatorLink::togglePort(int indicator, const QString &caption, OperatorMessage *refusal)
{
    Channel &c = channel(indicator);
    if (caption != kCaptionReceive) {
        closePort(indicator);
        return kCaptionReceive;
    }

    const ScalePortSettings &s =
        indicator == 2 ? indicatorSettingsModule().ScalePort2 : indicatorSettingsModule().ScalePort1;
    if (s.Port.isEmpty()) {
        if (indicator == 2 && refusal)
            *refusal = {OperatorMessage::Kind::Error, QStringLiteral("Error"),
                        QStringLiteral("Please, enter a valid port name.")};
        return kCaptionStop;
    }
    const std::optional<SerialLineSettings> line = PortParameters::parseProtocl(s.Protocl);
    if (!line) {
        if (indicator == 2 && refusal)
            *refusal = {OperatorMessage::Kind::Error, QStringLiteral("Error"),
                        QStringLiteral("Please, enter a valid baud rate.")};
        return kCaptionStop;
    }

    // From here on the port is meant to be open: one that does not open now is tried again while lost.
    c.wanted = true;
    c.stream.reset();
    c.sinceFrame.start();
    c.sinceReopen.start();
    if (c.lost)
        setLost(indicator, false);
    m_watch.start();
    if (!PortParameters::openPort(c.port, s, *line)) {
        reportProblem(indicator, c.port.errorText());
        return kCaptionStop;
    }
    if (indicator == 1)
        wakeUp();
    return kCaptionStop;
}

void IndicatorLink::closePort(int indicator)
{
    Channel &c = channel(indicator);
    c.wanted = false;
    c.port.close();
    c.stream.reset();
    c.noWeight = false;
    c.undecided = false;
    c.counted.reset();
    c.held.reset();
    if (c.lost)
        setLost(indicator, false);
}

void IndicatorLink::wakeUp()
{
    if (transport1().isOpen() && indicatorSettingsModule().UserLoginInfo.cmmtype == QLatin1String("1"))
        SendStrCmm(PortParameters::wakeUpCommand());
}

void IndicatorLink::SendStrCmm(const QByteArray &bytes)
{
    if (!transport1().sendBytes(bytes) && transport1().isOpen())
        reportProblem(1, transport1().errorText());
}

void IndicatorLink::receivePort1Data(const QByteArray &chunk)
{
    receive(1, chunk);
}

void IndicatorLink::receivePort2Data(const QByteArray &chunk)
{
    receive(2, chunk);
}

void IndicatorLink::receive(int indicator, const QByteArray &chunk)
{
    Channel &c = channel(indicator);
    if (!chunk.isEmpty()) {
        c.sinceBytes.start();
        c.bytesWhileLost = c.lost;
    }
    const ScalePortSettings &s =
        indicator == 2 ? indicatorSettingsModule().ScalePort2 : indicatorSettingsModule().ScalePort1;
    c.stream.setFormat(FrameFormat::fromSettings(s));
    const FrameFormat &format = c.stream.format();
    static const QList<int> kNoPauses;
    const QList<int> &pauses = c.port.lineLoad() < MaxPauseLoad ? c.port.chunkPauses() : kNoPauses;
    const std::vector<const uchar *> &frames = c.stream.feed(chunk, pauses);
    noteDroppedFrames(indicator, !frames.empty());
    if (frames.empty()) {
        if (c.stream.undecided()) {
            // The line carries frames of the layout; they only do not tell where they begin yet.
            c.sinceFrame.start();
            if (c.lost)
                setLost(indicator, false);
            setUndecided(indicator, true);
        }
        return;
    }
    c.sinceFrame.start();
    if (c.lost)
        setLost(indicator, false);
    setUndecided(indicator, false);

    const int decimals = indicatorSettingsModule().SysSetDecimal;
    const WeighingSettings &settings = Shared().Weighing;
    const QDateTime now = QDateTime::currentDateTime();
    ScaleReadingState &state = readingState(indicator);
    const size_t first =
        frames.size() > size_t(NewestFramesPerRead) ? frames.size() - NewestFramesPerRead : 0;
    // Without check characters one damaged byte can make another weight of a frame: a frame counts
    // only when the frame right after it shows the same, and a new value only once a third one does (two
    // frames in a row damaged alike are rare, three are not to be expected). Check characters of one byte
    // let two damaged bits through now and then (a digit and the check character flipped alike): there a
    // weight waits for the frame after it and is passed over only as a lone frame between two that agree
    // with each other and not with it, unless it is the weight that counted last. A vehicle driving on
    // is shown one frame late, a standing one never shows a weight the indicator did not send. An
    // overload or dashes must be shown twice in any layout: a damaged digit that a weak check lets
    // through is no reason to refuse a take.
    const bool confirmWeights = !format.hasCheckCharacters();

    Reading newest;
    bool any = false;
    bool noWeight = false;
    QString noWeightShown;
    QString stabilityText;
    LightColour lights = LightColour::Unchanged;
    bool lightsOff = false;
    bool take = false;
    bool pressTakeWeight = false;
    QString taken;
    const auto count = [&](const FrameOutcome &o) {
        c.counted = o;
        if (!o.weight) {
            // An overload or dashes: no weight at all. The run of equal readings ends, and the last
            // number is not offered to a take after it.
            noWeight = true;
            noWeightShown = o.noWeightShown;
            state.LastReading.clear();
            state.StableCount = 0;
            return;
        }
        noWeight = false;
        const QString reading = o.reading.toString();
        const ReadingOutcome outcome =
            Stability::applyReading(indicator, state, reading, settings, takeState, now);
        any = true;
        newest = o.reading;
        stabilityText = outcome.stabilityText;
        lightsOff = lightsOff || outcome.sourceLightsOff;
        if (outcome.largeLights != LightColour::Unchanged)
            lights = outcome.largeLights;
        // The newest reading decides: a vehicle that moved within the read is not ready any more.
        take = outcome.autoTake;
        pressTakeWeight = outcome.pressTakeWeight;
        taken = reading;
        if (outcome.waitingForEmpty != c.waitingForEmpty) {
            c.waitingForEmpty = outcome.waitingForEmpty;
            emit autoTakeWaitingChanged(indicator, c.waitingForEmpty);
        }
    };
    for (size_t i = first > 0 ? first - 1 : first; i < frames.size(); ++i) {
        FrameOutcome o;
        o.weight = FrameParser::decodeFrame(frames[i], format, decimals, o.reading);
        if (!o.weight)
            o.noWeightShown = FrameParser::noWeightText(frames[i], format);
        const bool inStep = c.stream.followsPrevious(i);
        const std::optional<FrameOutcome> before = inStep ? c.previous : std::nullopt;
        c.agreeing = before && *before == o ? c.agreeing + 1 : 1;
        c.previous = o;
        if (!confirmWeights) {
            if (c.held) {
                const FrameOutcome held = *c.held;
                c.held.reset();
                const bool lone = !(c.counted == held) && !(inStep && o == held) &&
                                  !(inStep && c.beforeHeld && !(o == *c.beforeHeld));
                if (!lone && !c.heldInBacklog)
                    count(held);
            }
            if (o.weight) {
                c.held = o;
                c.heldInBacklog = i < first;
                c.beforeHeld = before;
                continue;
            }
            if (i >= first && c.agreeing >= 2)
                count(o);
            continue;
        }
        const bool counts = c.agreeing >= 3 || (c.agreeing >= 2 && (!o.weight || c.counted == o));
        if (i >= first && counts)
            count(o);
    }
    if (noWeight) {
        c.noWeight = true;
        emit readingChanged(indicator, noWeightShown);
        emit stabilityTextChanged(indicator, kNoWeightText);
        if (indicator == 1)
            postLiveWeight(std::nullopt);
        return;
    }
    if (!any)
        return;
    c.noWeight = false;

    emit readingChanged(indicator, newest.toString());
    if (indicator == 1) {
        if (const std::optional<double> weight = newest.value())
            postLiveWeight(weight);
    }
    if (lightsOff)
        emit sourceLightsOff();
    emit stabilityTextChanged(indicator, stabilityText);
    if (lights != LightColour::Unchanged)
        emit largeLightsChanged(indicator, colourOf(lights));
    if (take)
        emit autoTakeRequested(indicator, pressTakeWeight, taken);
}

void IndicatorLink::setUndecided(int indicator, bool undecided)
{
    Channel &c = channel(indicator);
    if (c.undecided == undecided)
        return;
    c.undecided = undecided;
    if (!undecided) {
        // A damaged frame that moved the frames costs a standing vehicle its run of equal readings only
        // when the frames stay undecided as long as a lost link would: the readings after it are taken
        // on evidence again, and a vehicle that changed reads differently.
        if (c.undecidedSince.elapsed() >= lostAfterMs(indicator)) {
            ScaleReadingState &state = readingState(indicator);
            state.LastReading.clear();
            state.StableCount = 0;
        }
        return;
    }
    c.undecidedSince.start();
    // Whatever was read before may be the other reading of these frames: nothing is shown or taken
    // until they are told apart, and the first reading after must be repeated by the frames after it.
    c.counted.reset();
    c.held.reset();
    c.noWeight = false;
    emit readingChanged(indicator, QString());
    emit stabilityTextChanged(indicator, kUndecidedText);
    emit largeLightsChanged(indicator, QColor());
    if (indicator == 1)
        postLiveWeight(std::nullopt);
}

void IndicatorLink::noteDroppedFrames(int indicator, bool framesCame)
{
    Channel &c = channel(indicator);
    const quint64 dropped = c.stream.droppedFrames();
    if (dropped < c.droppedSeen)
        c.droppedSeen = 0; // the stream started afresh
    if (dropped > c.droppedSeen) {
        if (!c.dropBurst)
            WriteErrorLog(
                std::nullopt, QStringLiteral("IndicatorLink %1#").arg(indicator),
                QStringLiteral("仪表数据校验不符，已丢弃 %1 帧（线路干扰或数据格式不符；恢复前不再记录）")
                    .arg(dropped - c.droppedSeen));
        c.dropBurst = true;
        c.droppedSeen = dropped;
    } else if (framesCame) {
        c.dropBurst = false;
    }
}

void IndicatorLink::postLiveWeight(std::optional<double> weight)
{
    // Written only when it changed: a standing vehicle costs the database nothing.
    if (m_livePosted && m_lastLive == weight)
        return;
    m_livePosted = true;
    m_lastLive = weight;
    m_liveWeight.post(weight);
}

AutoStanding IndicatorLink::autoTakeStanding(int indicator) const
{
    const Channel &c = channel(indicator);
    if (c.lost || c.noWeight || c.undecided || !c.wanted)
        return AutoStanding::None;
    return Stability::standing(readingState(indicator), Shared().Weighing, QDateTime::currentDateTime());
}

void IndicatorLink::autoTakeStored(int indicator, const QString &reading)
{
    Stability::stored(readingState(indicator), WeighingSettings::weightOf(reading));
}

int IndicatorLink::lostAfterMs(int indicator) const
{
    return qMax(LostAfterMs, LostAfterReads * channel(indicator).port.pollInterval());
}

bool IndicatorLink::bytesArriving(const Channel &c) const
{
    return c.lost && c.bytesWhileLost && c.sinceBytes.isValid() && c.sinceBytes.elapsed() < LostAfterMs;
}

QString IndicatorLink::refusal(int indicator) const
{
    if (!isLost(indicator) && channel(indicator).undecided)
        return QStringLiteral("%1#仪表连续发送的数据帧有两种读法都相符，无法确定数据帧的起点，没有称重数据，"
                              "请待重量变化后再取!")
            .arg(indicator == 2 ? 2 : 1);
    if (!isLost(indicator) && channel(indicator).noWeight)
        return QStringLiteral("%1#仪表显示超载或没有重量（不是数字），不能取重量，请待仪表显示重量后再取!")
            .arg(indicator == 2 ? 2 : 1);
    if (!isLost(indicator))
        return {};
    if (bytesArriving(channel(indicator)))
        return QStringLiteral("%1#仪表有数据但不符合设定的数据格式，没有称重数据，请检查仪表参数!")
            .arg(indicator == 2 ? 2 : 1);
    return QStringLiteral("%1#仪表通讯中断，没有收到称重数据，请检查仪表和串口!").arg(indicator == 2 ? 2 : 1);
}

void IndicatorLink::watch()
{
    for (const int indicator : {1, 2}) {
        Channel &c = channel(indicator);
        if (!c.wanted)
            continue;
        if (!c.lost && c.sinceFrame.elapsed() >= lostAfterMs(indicator))
            setLost(indicator, true);
        // A line that brings bytes is open and alive; opening it again would not mend its frame settings.
        if (c.lost && c.sinceReopen.elapsed() >= ReopenMs && !bytesArriving(c))
            reopen(indicator);
    }
}

void IndicatorLink::reopen(int indicator)
{
    Channel &c = channel(indicator);
    c.sinceReopen.start();
    // A port that is still open but silent is opened afresh too: the device may have been made anew
    // (an adapter plugged in again) while the old handle hears nothing.
    c.stream.reset();
    if (c.port.open() && indicator == 1)
        wakeUp();
}

void IndicatorLink::setLost(int indicator, bool lost)
{
    Channel &c = channel(indicator);
    if (c.lost == lost)
        return;
    c.lost = lost;
    c.bytesWhileLost = false;
    if (lost) {
        // The run of equal readings ends with the link; the automatic taking stays as it was, since
        // only a real reading below the start weight re-arms it.
        ScaleReadingState &state = readingState(indicator);
        state.LastReading.clear();
        state.StableCount = 0;
        Stability::linkLost(state);
        c.noWeight = false;
        c.undecided = false;
        c.counted.reset();
        c.held.reset();
        c.stream.reset();
        if (indicator == 1)
            postLiveWeight(std::nullopt);
        WriteErrorLog(std::nullopt, QStringLiteral("IndicatorLink %1#").arg(indicator),
                      QStringLiteral("%1 毫秒没有收到仪表数据，通讯中断").arg(lostAfterMs(indicator)));
    }
    emit linkLostChanged(indicator, lost);
}

void IndicatorLink::portDropped(int indicator, const QString &text)
{
    reportProblem(indicator, text);
    Channel &c = channel(indicator);
    // A port that went away has lost its peer at once; no need to wait out the silence.
    if (c.wanted && !c.lost) {
        setLost(indicator, true);
        c.sinceReopen.start();
    }
}

void IndicatorLink::reportProblem(int indicator, const QString &text)
{
    WriteErrorLog(std::nullopt, QStringLiteral("IndicatorLink %1#").arg(indicator), text);
    emit portProblem(indicator, text);
}

QColor IndicatorLink::colourOf(LightColour colour)
{
    switch (colour) {
    case LightColour::Yellow:
        return QColor(Qt::yellow);
    case LightColour::Red:
        return QColor(Qt::red);
    case LightColour::Green:
        return QColor(Qt::green);
    case LightColour::Unchanged:
        break;
    }
    return {};
}

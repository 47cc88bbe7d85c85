/*
 * Links two serial transports to the weighing screen. Every chunk goes through receive(), which
 * cuts it into readings by the frame format in the port's settings, runs each reading through
 * Stability::applyReading on that indicator's shared reading state and raises the signals the
 * screen shows. togglePort() opens or closes a port from the dmFrm() settings. Open failures and
 * dropped ports go to reportProblem(), which logs them and emits portProblem. SendStrCmm() writes
 * through 1#'s port only.
 */
#include "weighing/indicatorlink.h"

#include "frame/dmfrm.h"
#include "frame/errorlog.h"
#include "frame/mdpublic.h"
#include "platform/messagelayer.h"
#include "weighing/frameparser.h"
#include "weighing/portparameters.h"
#include "weighing/readingstate.h"

#include <QDateTime>

IndicatorLink::IndicatorLink(QObject *parent) : QObject(parent)
{
    connect(&m_cpDrv, &SerialTransport::chunkReceived, this, &IndicatorLink::cpDrvReceiveData);
    connect(&m_cpDrv2, &SerialTransport::chunkReceived, this, &IndicatorLink::cpDrv2ReceiveData);
    connect(&m_cpDrv, &SerialTransport::dropped, this, [this](const QString &why) { reportProblem(1, why); });
    connect(&m_cpDrv2, &SerialTransport::dropped, this, [this](const QString &why) { reportProblem(2, why); });
}

IndicatorLink::~IndicatorLink() = default;

QString IndicatorLink::togglePort(int indicator, const QString &caption, QWidget *parent)
{
    SerialTransport &port = transport(indicator);
    // Any caption other than kCaptionReceive means the port runs, so it is closed and the caption
    // turns back to receive.
    if (caption != kCaptionReceive) {
        port.close();
        return kCaptionReceive;
    }

    const ScalePortSettings &s = indicator == 2 ? dmFrm().ScalePort2 : dmFrm().ScalePort1;
    // With no port name or no readable line settings the port is left as it was and kCaptionStop
    // is still returned; only 2# shows a message.
    if (s.Port.isEmpty()) {
        if (indicator == 2)
            MessageLayer::error(parent, QStringLiteral("Error"), QStringLiteral("Please, enter a valid port name."));
        return kCaptionStop;
    }
    const std::optional<SerialLineSettings> line = PortParameters::parseProtocl(s.Protocl);
    if (!line) {
        if (indicator == 2)
            MessageLayer::error(parent, QStringLiteral("Error"), QStringLiteral("Please, enter a valid baud rate."));
        return kCaptionStop;
    }

    if (!PortParameters::openPort(port, s, *line)) {
        reportProblem(indicator, port.errorText());
        return kCaptionStop;
    }
    // The wake-up command goes only to 1#, and only when cmmtype is "1".
    if (indicator == 1 && dmFrm().UserLoginInfo.cmmtype == QLatin1String("1"))
        SendStrCmm(PortParameters::wakeUpCommand());
    return kCaptionStop;
}

void IndicatorLink::closePort(int indicator)
{
    transport(indicator).close();
}

void IndicatorLink::SendStrCmm(const QByteArray &bytes)
{
    // A failed send is reported only while the port is open, so a send on a closed port passes
    // silently.
    if (!m_cpDrv.sendBytes(bytes) && m_cpDrv.isOpen())
        reportProblem(1, m_cpDrv.errorText());
}

void IndicatorLink::cpDrvReceiveData(const QByteArray &chunk)
{
    receive(1, chunk);
}

void IndicatorLink::cpDrv2ReceiveData(const QByteArray &chunk)
{
    receive(2, chunk);
}

void IndicatorLink::receive(int indicator, const QByteArray &chunk)
{
    const ScalePortSettings &s = indicator == 2 ? dmFrm().ScalePort2 : dmFrm().ScalePort1;
    const FrameFormat format = FrameFormat::fromSettings(s);
    // A chunk shorter than ReceiveNumber is dropped whole, before any purge or parse.
    if (chunk.size() < format.ReceiveNumber)
        return;
    // 1# always works on the newest frames: what queued up while this chunk is handled is dropped.
    if (indicator == 1)
        m_cpDrv.purge();

    const QStringList readings = FrameParser::parseChunk(chunk, format, dmFrm().SysSetDecimal);
    const WeighingSettings settings = WeighingSettings::fromShared();
    for (const QString &reading : readings) {
        // The state is shared per indicator across chunks and outlives this object;
        // resetReadingStates() clears it.
        ScaleReadingState &state = readingState(indicator);
        const ReadingOutcome outcome =
            Stability::applyReading(indicator, state, reading, settings, TakeState, QDateTime::currentDateTime());
        emit readingChanged(indicator, reading);
        if (indicator == 1) {
            bool isNumber = false;
            // Only a reading that reads as a number updates temp_weight; any other reading leaves
            // the row as it was.
            const double weight = reading.toDouble(&isNumber);
            if (isNumber)
                LocExecSQLStr(QStringLiteral("update temp_weight set weight = ?"), {weight});
        }
        if (outcome.sourceLightsOff)
            emit sourceLightsOff();
        // The stability text goes out for every reading, and the large lights only when the
        // outcome changes them.
        emit stabilityTextChanged(indicator, outcome.stabilityText);
        if (outcome.largeLights != LightColour::Unchanged)
            emit largeLightsChanged(indicator, colourOf(outcome.largeLights));
        // This is raised again on each reading while the vehicle stands ready and is not yet
        // stored.
        if (outcome.autoTake)
            emit autoTakeRequested(indicator, outcome.pressTakeWeight, reading);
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
    // LightColour::Unchanged gives an invalid QColor.
    return {};
}

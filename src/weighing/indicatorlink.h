#pragma once

#include "platform/serialtransport.h"
#include "weighing/stability.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>

class QWidget;

// The weighing screen's link to its indicators 1# and 2#: it opens their ports, cuts every chunk into
// readings, keeps the reading state and tells the screen what to show and when to take a weight.
// The screen only connects to the signals; the settings come from dmFrm() and Shared() as they stand
// when a port opens (port) or a chunk arrives (frame, weighing settings).
class IndicatorLink : public QObject
{
    Q_OBJECT
public:
    static inline const QString kCaptionReceive = QStringLiteral("接收");
    static inline const QString kCaptionStop = QStringLiteral("停止");

    explicit IndicatorLink(QObject *parent = nullptr);
    ~IndicatorLink() override;

    SerialTransport &cpDrv() { return m_cpDrv; }
    SerialTransport &cpDrv2() { return m_cpDrv2; }

    // The open/close toggle behind the hidden buttons BitBtn1 (1#) and BitBtn2 (2#), after the screen has
    // stored its port controls (StopBtnClick). Returns the button's new caption.
    QString togglePort(int indicator, const QString &caption, QWidget *parent = nullptr);
    void closePort(int indicator);

    // Sends the bytes through 1#'s port, one at a time.
    void SendStrCmm(const QByteArray &bytes);

    // The receive handlers; a test hands them chunks without a port.
    void cpDrvReceiveData(const QByteArray &chunk);
    void cpDrv2ReceiveData(const QByteArray &chunk);

    // "3" after the screen's creation, "1" after a weight was taken, "2" after a save.
    QString TakeState = QStringLiteral("3");

    static QColor colourOf(LightColour colour);

signals:
    void readingChanged(int indicator, const QString &reading);
    void stabilityTextChanged(int indicator, const QString &text);
    void largeLightsChanged(int indicator, const QColor &colour);
    // Both small source lights go off.
    void sourceLightsOff();
    // Take the reading now (pressTakeWeight: press 取重量; otherwise put the reading into the gross weight
    // field directly), then press 保存. The reading state is already disarmed when this is raised.
    void autoTakeRequested(int indicator, bool pressTakeWeight, const QString &reading);
    // A port could not be opened or went away; the program goes on without its readings.
    void portProblem(int indicator, const QString &text);

private:
    void receive(int indicator, const QByteArray &chunk);
    void reportProblem(int indicator, const QString &text);
    SerialTransport &transport(int indicator) { return indicator == 2 ? m_cpDrv2 : m_cpDrv; }

    SerialTransport m_cpDrv;
    SerialTransport m_cpDrv2;
};

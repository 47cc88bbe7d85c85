#pragma once

#include "frame/scaleportsettings.h"
#include "platform/serialtransport.h"
#include "weighing/portsetup/portparameters.h"
#include "weighing/portsetup/portsetupmonitor.h"

#include <QDialog>

#include <memory>

namespace Ui {
class PortSetupForm;
}
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// 通迅端口设置（详细）: the port and frame settings of indicators 1# and 2#, a model's parameter file
// for 1#, and a receive test per indicator that shows the bytes received and the value read from them.
class PortSetupForm : public QDialog
{
    Q_OBJECT
public:
    explicit PortSetupForm(QWidget *parent = nullptr);
    ~PortSetupForm() override;

    void loadSettings();
    void matchTabsToScaleCount();
    // 确定: the parameter file named in the model box into ScalePort1 and the 1# tab; nothing is written.
    virtual bool importParameters();
    // 保存仪表参数: both tabs into ScalePort1/ScalePort2 and ConfigFile.ini. False when nothing was written.
    virtual bool saveParameters();
    void closeForm();
    // 接收 / 停止.
    void toggleReceive1();
    void toggleReceive2();
    void receivePort1Data(const QByteArray &chunk);
    void receivePort2Data(const QByteArray &chunk);
    void matchMeterNumber1();
    void matchMeterNumber2();
    void rematchMeterNumber1();

    SerialTransport &transport1() { return m_transport1; }
    SerialTransport &transport2() { return m_transport2; }

    static inline const QString kCaptionReceive = QStringLiteral("接收");
    static inline const QString kCaptionStop = QStringLiteral("停止");

protected:
    // The simple set-up builds on this page and runs its own opening when it is shown.
    PortSetupForm(QWidget *parent, bool runFormCreate);
    void showEvent(QShowEvent *event) override;

    // Fills both tabs from ScalePort1 and ScalePort2 (meter boxes, ports, protocols, intervals, frame
    // numbers, storage format, order) and ticks the hexadecimal display.
    void showPortSettings();
    // Puts both indicators into memory and ConfigFile.ini and confirms; a failed write restores memory.
    bool writeSettings(const ScalePortSettings &port1, const ScalePortSettings &port2);

    Ui::PortSetupForm *ui;

private:
    struct Tab
    {
        QComboBox *port, *baud, *parity, *dataBits, *stopBits;
        QLineEdit *receiveNumber, *startTag, *spaceNumber, *validNumber, *timeOut, *inTime, *outTime,
            *readNum;
        QRadioButton *ascii, *bcd, *normalOrder, *reverseOrder, *decimal, *hexadecimal;
        QLineEdit *value;
        QPushButton *receive;
        QPlainTextEdit *incoming;
    };
    Tab tab(int indicator) const;
    static ScalePortSettings &settings(int indicator);
    PortParameters::PortParameterFields fieldsOf(int indicator) const;
    void showFrameFields(int indicator, const PortParameters::PortParameterFields &fields);
    void toggleReceive(int indicator);
    void receive(int indicator, const QByteArray &chunk);
    void portDropped(int indicator, const QString &reason);

    SerialTransport m_transport1;
    SerialTransport m_transport2;
    ReceiveMonitor m_monitor1;
    ReceiveMonitor m_monitor2;
};

// Runs the detailed port set-up modally (the main window's "串口通迅设置（详细）").
void ShowPortSetup(QWidget *parent);

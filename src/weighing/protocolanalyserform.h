#pragma once

#include "weighing/protocolanalyser.h"
#include "weighing/protocolanalyserport.h"
#include "weighing/protocolanalysersave.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// 串口通迅设置（自动）: finds a new indicator's port, serial parameters and frame format from the weight
// its display shows, shows the weight decoded live with them, and saves them for indicator 1 or 2.
// The work itself is ProtocolAnalyser's; this form shows it and hands it the port's chunks and the ticks.
class TForm_Parser : public QDialog {
    Q_OBJECT
public:
    // A test hands its own port; without one the form reads the serial port itself.
    explicit TForm_Parser(QWidget *parent = nullptr, AnalyserPort *port = nullptr);
    ~TForm_Parser() override;

    void FormCreate();
    void Comm1ReceiveData(const QByteArray &chunk);
    void BitBtn5Click();  // 测试端口号
    void BitBtn1Click();  // 通讯参数分析
    void BitBtn6Click();  // 数据格式分析
    void BitBtn8Click();  // 测试分析结果
    void BitBtn9Click();  // 停止分析测试
    bool BitBtn2Click();  // 保存设置; true when the settings were written
    void BitBtn3Click();  // 停止显示
    void BitBtn4Click();  // 清除显示
    void BitBtn7Click();  // 重测全部
    void BitBtn10Click(); // 操作说明
    void Timer_Data_ListenTimer();
    void TimerMonitorTimer();
    void TimerFlashTimer();

    ProtocolAnalyser &analyser() { return m_analyser; }
    QTimer &listenTimer() { return m_listen; }
    bool flashOn() const { return m_flashOn; }
    // The fields 保存设置 reads.
    AnalyserResultFields resultFields() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void SetPara();
    void SetDataFormat();
    void showHint(const QString &text, bool blink);
    void showChunk(int size, const QString &hex, const QByteArray &bytes);
    void showAccumulations();
    static void selectRadio(QButtonGroup *group, int id);

    std::unique_ptr<SerialAnalyserPort> m_ownPort;
    AnalyserPort &m_port;
    ProtocolAnalyser m_analyser;
    QTimer m_listen, m_monitor, m_flash;
    bool m_flashOn = false;
    int m_flashCount = 1;

    QComboBox *cbPort, *cbBaudRate, *cbDataBits, *cbStopBits, *cbParitys, *cbInsNo;
    QButtonGroup *m_order, *m_code;
    QLineEdit *edtFrameLength, *edtValidLength, *edtInvalidLength, *edtStartChar;
    QLineEdit *edtReadInterval, *edtStableTimes, *edtDigits, *edtWeightInput;
    QLabel *Label_Length, *lblWeight, *Label_ReceivedDataDEC, *Label_ReceivedDataHEX, *Label_Hint;
    QPlainTextEdit *Memo1, *Memo2;
};

// Runs the protocol analyser modally (the main window's "串口通迅设置（自动）").
void ShowProtocolAnalyser(QWidget *parent);

#pragma once

#include "weighing/portsetup/protocolanalyser.h"
#include "weighing/portsetup/protocolanalyserport.h"
#include "weighing/portsetup/protocolanalysersave.h"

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
class ProtocolAnalyserForm : public QDialog
{
    Q_OBJECT
public:
    // A test hands its own port; without one the form reads the serial port itself.
    explicit ProtocolAnalyserForm(QWidget *parent = nullptr, AnalyserPort *port = nullptr);
    ~ProtocolAnalyserForm() override;

    void setUpAnalyser();
    void receiveData(const QByteArray &chunk);
    void testPorts();            // 测试端口号
    void analyseParameters();    // 通讯参数分析
    void analyseFormat();        // 数据格式分析
    void testAnalysedSettings(); // 测试分析结果
    void stopTest();             // 停止分析测试
    bool saveSettings();         // 保存设置; true when the settings were written
    void stopDisplay();          // 停止显示
    void clearDisplay();         // 清除显示
    void retestAll();            // 重测全部
    void openInstructions();     // 操作说明
    void tryNextPort();
    void skipStalledCombination();
    void blinkHint();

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

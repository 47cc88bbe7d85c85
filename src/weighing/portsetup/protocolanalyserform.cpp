/*
 * Builds the dialog that drives ProtocolAnalyser and shows its state in widgets. The constructor
 * connects the analyser's signals to the form's display slots and sets up three timers: listen (1
 * s) calls listenTick, monitor (500 ms) calls monitorTick, and flash (200 ms) blinks the hint.
 * Buttons are bound by object name once the layout is built, so each name given to a widget in
 * build() must match the binding table. Without a supplied port, the form owns a
 * SerialAnalyserPort and passes its chunks to the analyser through receiveData. Saving reads the
 * values shown in the widgets; from the analyser it only checks formatFound and formatType.
 */
#include "weighing/portsetup/protocolanalyserform.h"

#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/sharedstate.h"
#include "frame/siblingprograms.h"
#include "platform/widgets/messagelayer.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace ProtocolAnalysis;

namespace {

// Each chunk adds one line to each memo, so the memos keep the last 500 chunks and
// setMaximumBlockCount drops older lines.
constexpr int kMemoLines = 500;

// The object name lets bindHandlers find the widget after build(). The same pointer is returned so
// the call can wrap a `new` expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLineEdit *edit(const char *name, const QString &text = {})
{
    return named(new QLineEdit(text), name);
}

// Each item's position is its combo index, so SetPara can use the combination's indexes directly
// as indexes into these lists.
QComboBox *list(const char *name, const QStringList &items)
{
    auto *box = named(new QComboBox, name);
    box->addItems(items);
    return box;
}

QPushButton *button(const char *name, const QString &caption)
{
    return named(new QPushButton(caption), name);
}

// Bytes as characters; control bytes would break the lines of the memo, so they show as dots.
QString printable(const QByteArray &bytes)
{
    // Latin-1 turns each byte into exactly one character, so the shown text has the same length as
    // the chunk. For example, CR LF (0x0D 0x0A) shows as "..", and bytes 0x80–0xFF stay as Latin-1
    // letters.
    QString s = QString::fromLatin1(bytes);
    for (QChar &c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('.');
    }
    return s;
}

// The text is trimmed first, so " 30 " gives 30. An empty field or "3o" gives the fallback.
int numberOr(const QLineEdit *field, int fallback)
{
    bool ok = false;
    const int v = field->text().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

// Members are initialised in declaration order (m_ownPort, m_port, m_analyser). That order lets
// m_port bind to the port just created when none was passed, and the analyser then gets a
// reference that is already valid.
ProtocolAnalyserForm::ProtocolAnalyserForm(QWidget *parent, AnalyserPort *port)
    : QDialog(parent), m_ownPort(port ? nullptr : new SerialAnalyserPort), m_port(port ? *port : *m_ownPort),
      m_analyser(m_port)
{
    build();
    // Only the owned port is connected here. When a port is passed in, chunks reach the analyser
    // only if the caller calls receiveData.
    if (m_ownPort)
        connect(m_ownPort.get(), &SerialAnalyserPort::chunkReceived, this,
                &ProtocolAnalyserForm::receiveData);
    connect(&m_analyser, &ProtocolAnalyser::hintChanged, this, &ProtocolAnalyserForm::showHint);
    connect(&m_analyser, &ProtocolAnalyser::notice, this,
            [this](const QString &text) { MessageLayer::showMessage(this, text); });
    connect(&m_analyser, &ProtocolAnalyser::parametersChanged, this, &ProtocolAnalyserForm::SetPara);
    connect(&m_analyser, &ProtocolAnalyser::formatChanged, this, &ProtocolAnalyserForm::SetDataFormat);
    connect(&m_analyser, &ProtocolAnalyser::chunkShown, this, &ProtocolAnalyserForm::showChunk);
    connect(&m_analyser, &ProtocolAnalyser::accumulationsChanged, this,
            &ProtocolAnalyserForm::showAccumulations);
    connect(&m_analyser, &ProtocolAnalyser::weightChanged, lblWeight, &QLabel::setText);

    // These periods are the tick rates the analyser assumes. With StallTicks = 8, a combination
    // that makes no progress for 8 × 500 ms = 4 s is skipped.
    m_listen.setInterval(1000);
    m_monitor.setInterval(500);
    // Each flash tick toggles the hint's visibility while a blink is active (see blinkHint).
    m_flash.setInterval(200);
    connect(&m_listen, &QTimer::timeout, this, &ProtocolAnalyserForm::tryNextPort);
    connect(&m_monitor, &QTimer::timeout, this, &ProtocolAnalyserForm::skipStalledCombination);
    connect(&m_flash, &QTimer::timeout, this, &ProtocolAnalyserForm::blinkHint);
    // setUpAnalyser starts only the monitor and flash timers. The listen timer runs only between
    // testPorts and the point where listening ends.
    setUpAnalyser();
}

// The port is closed before the members are destroyed (the analyser first, the owned port last, in
// reverse declaration order).
ProtocolAnalyserForm::~ProtocolAnalyserForm()
{
    m_port.close();
}

void ProtocolAnalyserForm::build()
{
    setObjectName(QStringLiteral("Form_Parser"));
    setWindowTitle(QStringLiteral("1."));

    QStringList ports;
    // Entry i-1 holds COM i in the Windows device-path form, which is why SetPara selects
    // foundPort() - 1.
    for (int i = 1; i <= PortCount; ++i)
        ports << QStringLiteral("\\\\.\\COM%1").arg(i);
    cbPort = list("cbPort", ports);
    cbBaudRate = list("cbBaudRate", baudTexts());
    cbDataBits = list("cbDataBits", dataBitsTexts());
    cbStopBits = list("cbStopBits", stopBitsTexts());
    cbParitys = list("cbParitys", parityTexts());

    // Button ids are the item positions, so id 0 is the first caption. resultFields reads
    // checkedId() == 1 as 逆序 or 组合BCD码.
    auto radioGroup = [](const char *name, const QString &title, const QStringList &items,
                         QButtonGroup *&group) {
        auto *box = named(new QGroupBox(title), name);
        auto *layout = new QHBoxLayout(box);
        group = new QButtonGroup(box);
        for (int i = 0; i < items.size(); ++i) {
            auto *rb = new QRadioButton(items.at(i));
            rb->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
            group->addButton(rb, i);
            layout->addWidget(rb);
        }
        return box;
    };
    QGroupBox *order =
        radioGroup("RadioGroup1", QString(), {QStringLiteral("顺序"), QStringLiteral("逆序")}, m_order);
    QGroupBox *code = radioGroup("RadioGroup2", QString(),
                                 {QStringLiteral("ASCII码"), QStringLiteral("组合BCD码")}, m_code);

    auto *serial = named(new QGroupBox(QStringLiteral("串口分析结果")), "GroupBox1");
    auto *sg = new QGridLayout(serial);
    // The row counter carries on past these rows, so the two radio groups span both columns
    // beneath the serial rows.
    const std::pair<const char *, QWidget *> serialRows[] = {{"端口号", cbPort},
                                                             {"波特率", cbBaudRate},
                                                             {"数据位", cbDataBits},
                                                             {"停止位", cbStopBits},
                                                             {"校验", cbParitys}};
    int row = 0;
    for (const auto &[caption, widget] : serialRows) {
        sg->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        sg->addWidget(widget, row++, 1);
    }
    sg->addWidget(order, row++, 0, 1, 2);
    sg->addWidget(code, row, 0, 1, 2);

    edtFrameLength = edit("edtFrameLength");
    edtValidLength = edit("edtValidLength");
    edtInvalidLength = edit("edtInvalidLength");
    edtStartChar = edit("edtStartChar");
    auto *format = named(new QGroupBox(QStringLiteral("数据格式分析结果")), "GroupBox2");
    auto *fg = new QGridLayout(format);
    const std::pair<const char *, QLineEdit *> formatRows[] = {{"缓冲区字符下限数", edtFrameLength},
                                                               {"有效字符数", edtValidLength},
                                                               {"中间无效字符数", edtInvalidLength},
                                                               {"起始标记ASCII码", edtStartChar}};
    row = 0;
    for (const auto &[caption, widget] : formatRows) {
        fg->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        fg->addWidget(widget, row++, 1);
    }

    // Defaults: 30 ms read interval, 5 stable readings and 2 decimals. The stable-readings field
    // is only read when saving.
    edtReadInterval = edit("edtReadInterval", QStringLiteral("30"));
    edtStableTimes = edit("edtStableTimes", QStringLiteral("5"));
    edtDigits = edit("edtDigits", QStringLiteral("2"));
    auto *manual = named(new QGroupBox(QStringLiteral("为获得的效果，请手动输入以下内容")), "GroupBox3");
    auto *mg = new QGridLayout(manual);
    mg->addWidget(new QLabel(QStringLiteral("内部读数时间间隔")), 0, 0);
    mg->addWidget(edtReadInterval, 0, 1);
    mg->addWidget(new QLabel(QStringLiteral("ms")), 0, 2);
    mg->addWidget(new QLabel(QStringLiteral("端口稳定值读数次数")), 1, 0);
    mg->addWidget(edtStableTimes, 1, 1);
    mg->addWidget(new QLabel(QStringLiteral("小数位数")), 2, 0);
    mg->addWidget(edtDigits, 2, 1);

    // This text is the weight the parameter and format searches look for if the user does not
    // change it.
    edtWeightInput = edit("edtWeightInput", QStringLiteral("70.15"));
    edtWeightInput->setToolTip(QStringLiteral("请输入仪表显示的重量值"));
    Label_Length = named(new QLabel(QStringLiteral("接受长度:")), "Label_Length");
    lblWeight = named(new QLabel(QStringLiteral("0.0")), "lblWeight");
    QFont big = lblWeight->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblWeight->setFont(big);
    auto *weightPanel = new QHBoxLayout;
    weightPanel->addWidget(new QLabel(QStringLiteral("输入仪表重量")));
    weightPanel->addWidget(edtWeightInput);
    weightPanel->addWidget(Label_Length);
    weightPanel->addStretch();
    weightPanel->addWidget(new QLabel(QStringLiteral("重量")));
    weightPanel->addWidget(lblWeight);

    cbInsNo = list("cbInsNo", {QStringLiteral("仪表1"), QStringLiteral("仪表2")});
    auto *steps = named(new QGroupBox, "GroupBox4");
    auto *st = new QGridLayout(steps);
    auto *bPort = button("BitBtn5", QStringLiteral("测试端口号"));
    auto *bFormat = button("BitBtn6", QStringLiteral("数据格式分析"));
    auto *bAgain = button("BitBtn7", QStringLiteral("重测全部"));
    auto *bLive = button("BitBtn8", QStringLiteral("测试分析结果"));
    auto *bStop = button("BitBtn9", QStringLiteral("停止分析测试"));
    auto *bParams = button("BitBtn1", QStringLiteral("通讯参数分析"));
    auto *bSave = button("BitBtn2", QStringLiteral("保存设置"));
    auto *bNoShow = button("BitBtn3", QStringLiteral("停止显示"));
    auto *bClear = button("BitBtn4", QStringLiteral("清除显示"));
    auto *bHelp = button("BitBtn10", QStringLiteral("操作说明"));
    st->addWidget(bPort, 0, 0);
    st->addWidget(bParams, 0, 1);
    st->addWidget(bFormat, 0, 2);
    st->addWidget(bLive, 0, 3);
    st->addWidget(bStop, 0, 4);
    st->addWidget(bAgain, 1, 0);
    st->addWidget(cbInsNo, 1, 1);
    st->addWidget(bSave, 1, 2);
    st->addWidget(bNoShow, 1, 3);
    st->addWidget(bClear, 1, 4);
    st->addWidget(bHelp, 1, 5);
    // 保存设置 is connected directly instead of through the handler table, and the bool that
    // saveSettings returns is dropped here.
    connect(bSave, &QPushButton::clicked, this, [this] { saveSettings(); });

    Memo1 = named(new QPlainTextEdit, "Memo1");
    Memo2 = named(new QPlainTextEdit, "Memo2");
    for (QPlainTextEdit *memo : {Memo1, Memo2}) {
        memo->setReadOnly(true);
        // A line that keeps sending would otherwise fill memory while the form stays open.
        memo->setMaximumBlockCount(kMemoLines);
    }
    auto *memos = new QGridLayout;
    memos->addWidget(new QLabel(QStringLiteral("ASCII 码")), 0, 0);
    memos->addWidget(new QLabel(QStringLiteral("十六进制")), 0, 1);
    memos->addWidget(Memo1, 1, 0);
    memos->addWidget(Memo2, 1, 1);

    Label_ReceivedDataDEC = named(new QLabel, "Label_ReceivedDataDEC");
    Label_ReceivedDataHEX = named(new QLabel, "Label_ReceivedDataHEX");
    for (QLabel *l : {Label_ReceivedDataDEC, Label_ReceivedDataHEX}) {
        // One line, cut at the window's edge: a long accumulation must not widen the form.
        l->setTextFormat(Qt::PlainText);
        l->setMinimumWidth(200);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    Label_Hint = named(new QLabel(QStringLiteral("提示:")), "Label_Hint");
    Label_Hint->setWordWrap(true);
    // Keeping the hint's space while it is hidden stops the layout below from jumping on each
    // blink.
    QSizePolicy keep = Label_Hint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Label_Hint->setSizePolicy(keep);
    QPalette red = Label_Hint->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label_Hint->setPalette(red);

    auto *top = new QHBoxLayout;
    top->addWidget(serial);
    auto *middle = new QVBoxLayout;
    middle->addWidget(format);
    middle->addWidget(manual);
    top->addLayout(middle);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(weightPanel);
    root->addWidget(steps);
    root->addLayout(memos, 1);
    root->addWidget(Label_ReceivedDataDEC);
    root->addWidget(Label_ReceivedDataHEX);
    root->addWidget(Label_Hint);
    root->addWidget(new QLabel(QStringLiteral(
        "操作提示:1.输入仪表重量2.点如下按钮:测试端口号/通讯参数分析/数据格式分析/保存设置按钮")));
    resize(860, 700);

    // The buttons are the form's own once the layouts hold them.
    bindHandlers<ProtocolAnalyserForm>(this, {{"BitBtn5", &ProtocolAnalyserForm::testPorts},
                                              {"BitBtn1", &ProtocolAnalyserForm::analyseParameters},
                                              {"BitBtn6", &ProtocolAnalyserForm::analyseFormat},
                                              {"BitBtn8", &ProtocolAnalyserForm::testAnalysedSettings},
                                              {"BitBtn9", &ProtocolAnalyserForm::stopTest},
                                              {"BitBtn3", &ProtocolAnalyserForm::stopDisplay},
                                              {"BitBtn4", &ProtocolAnalyserForm::clearDisplay},
                                              {"BitBtn7", &ProtocolAnalyserForm::retestAll},
                                              {"BitBtn10", &ProtocolAnalyserForm::openInstructions}});
}

// The analyser is reset, its reset combination and found port are copied into the combos and
// radios at once, the format fields are emptied, and the background timers start.
void ProtocolAnalyserForm::setUpAnalyser()
{
    m_analyser.restartAll();
    SetPara();
    for (QLineEdit *f : {edtFrameLength, edtValidLength, edtInvalidLength, edtStartChar})
        f->clear();
    m_monitor.start();
    m_flash.start();
}

// An exclusive group will not uncheck its checked button. Exclusivity is turned off so that an id
// matching no button leaves all of them unchecked, then it is turned back on.
void ProtocolAnalyserForm::selectRadio(QButtonGroup *group, int id)
{
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(group->id(b) == id);
    group->setExclusive(true);
}

// The baud, parity, data-bit and stop-bit indexes go straight into combos filled from the matching
// text lists. foundPort is 1-based.
void ProtocolAnalyserForm::SetPara()
{
    const Combination c = m_analyser.current();
    cbBaudRate->setCurrentIndex(c.baudIndex);
    cbParitys->setCurrentIndex(c.parityIndex);
    cbDataBits->setCurrentIndex(c.dataIndex);
    cbStopBits->setCurrentIndex(c.stopIndex);
    selectRadio(m_code, m_analyser.valueCode());
    selectRadio(m_order, m_analyser.valueOrder());
    cbPort->setCurrentIndex(m_analyser.foundPort() - 1);
}

// StartChar is shown as its numeric code, as the field's caption 起始标记ASCII码 asks.
void ProtocolAnalyserForm::SetDataFormat()
{
    const FrameAnalysis &f = m_analyser.frame();
    edtFrameLength->setText(QString::number(f.FrameLength));
    edtValidLength->setText(QString::number(f.ValidLength));
    edtInvalidLength->setText(QString::number(f.InvalidLength));
    edtStartChar->setText(QString::number(f.StartChar));
}

// A blinking hint restarts the flash cycle from count 1. A plain hint leaves a blink that is
// already running unchanged.
void ProtocolAnalyserForm::showHint(const QString &text, bool blink)
{
    Label_Hint->setText(text);
    if (blink) {
        m_flashOn = true;
        m_flashCount = 1;
    }
}

// The hex text arrives already formatted by the analyser. The same chunk is added as one line to
// each memo.
void ProtocolAnalyserForm::showChunk(int size, const QString &hex, const QByteArray &bytes)
{
    Label_Length->setText(QStringLiteral(" 接受长度: %1").arg(size));
    Memo2->appendPlainText(hex);
    Memo1->appendPlainText(printable(bytes));
}

// Both labels are replaced with the whole accumulation each time. They are plain text and one
// line, so long data is cut at the edge.
void ProtocolAnalyserForm::showAccumulations()
{
    Label_ReceivedDataDEC->setText(printable(m_analyser.rawAccum()));
    Label_ReceivedDataHEX->setText(m_analyser.hexAccum());
}

void ProtocolAnalyserForm::receiveData(const QByteArray &chunk)
{
    m_analyser.receive(chunk);
}

// The analyser is prepared first so that the first tick, 1 s later, already has a port to check.
void ProtocolAnalyserForm::testPorts()
{
    m_analyser.startPortTest();
    m_listen.start();
}

// The result is ignored; a refusal reaches the user through the analyser's notice signal.
void ProtocolAnalyserForm::analyseParameters()
{
    m_analyser.startParameterSearch(edtWeightInput->text());
}

void ProtocolAnalyserForm::analyseFormat()
{
    m_analyser.startFormatAnalysis(edtWeightInput->text());
}

// Text that does not parse falls back to the port's default read interval and to 2 decimals.
void ProtocolAnalyserForm::testAnalysedSettings()
{
    const int interval = numberOr(edtReadInterval, SerialAnalyserPort::DefaultReadInterval);
    m_analyser.startLiveTest(interval, numberOr(edtDigits, 2));
}

// Only the listen timer stops here. The monitor and flash timers keep ticking, and the analyser
// ignores what no longer applies.
void ProtocolAnalyserForm::stopTest()
{
    m_listen.stop();
    m_analyser.stopTest();
}

// The texts are copied as shown, so a user's manual edits are saved as well. packed means id 1
// (组合BCD码) and reversed means id 1 (逆序). packedSign is set only when packed is true and formatType
// is 1.
AnalyserResultFields ProtocolAnalyserForm::resultFields() const
{
    AnalyserResultFields f;
    f.indicator = cbInsNo->currentText();
    f.port = cbPort->currentText();
    f.baud = cbBaudRate->currentText();
    f.parity = cbParitys->currentText();
    f.dataBits = cbDataBits->currentText();
    f.stopBits = cbStopBits->currentText();
    f.readInterval = edtReadInterval->text();
    f.stableTimes = edtStableTimes->text();
    f.frameLength = edtFrameLength->text();
    f.startChar = edtStartChar->text();
    f.invalidLength = edtInvalidLength->text();
    f.validLength = edtValidLength->text();
    f.packed = m_code->checkedId() == 1;
    f.reversed = m_order->checkedId() == 1;
    f.packedSign = f.packed && m_analyser.formatType() == 1;
    return f;
}

// Saving is refused until the format step has succeeded. AnalyserSave::save returns an empty
// string on success, otherwise the text of the problem, which is shown as a warning.
bool ProtocolAnalyserForm::saveSettings()
{
    if (!m_analyser.formatFound()) {
        MessageLayer::information(this, QStringLiteral("提示"),
                                  QStringLiteral("请测试分析成功后再点击保存参数按钮!"));
        return false;
    }
    const AnalyserResultFields fields = resultFields();
    const QString problem = AnalyserSave::save(fields);
    if (!problem.isEmpty()) {
        MessageLayer::warning(this, QStringLiteral("提示"), problem);
        return false;
    }
    MessageLayer::information(this, QStringLiteral("提示"), QStringLiteral("参数保存成功!"));
    // Saving indicator 2 does not make this a two-indicator station: the station's count stays as it is.
    if (fields.indicator != QStringLiteral("仪表1") && Shared().Weighing.scaleCount != IndicatorCount::Two)
        showHint(
            QStringLiteral("仪表2的参数已保存。本站设为单仪表（LocPara.ini [DB] type），称重画面只读仪表1。"),
            false);
    return true;
}

void ProtocolAnalyserForm::stopDisplay()
{
    m_analyser.stopDisplay();
}

// Only the display is cleared; the analyser's accumulations and results stay unchanged.
void ProtocolAnalyserForm::clearDisplay()
{
    Memo1->clear();
    Memo2->clear();
    Label_ReceivedDataDEC->clear();
    Label_ReceivedDataHEX->clear();
    Label_Hint->clear();
}

// Unlike setUpAnalyser, the combos and radios are not reset here and no timer is restarted.
void ProtocolAnalyserForm::retestAll()
{
    m_analyser.restartAll();
    for (QLineEdit *f : {edtFrameLength, edtValidLength, edtInvalidLength, edtStartChar})
        f->clear();
}

void ProtocolAnalyserForm::openInstructions()
{
    SiblingPrograms::openDocument(QStringLiteral("使用说明.doc"));
}

// The timer stops itself once listenTick has ended listening, so no further ticks reach the
// analyser.
void ProtocolAnalyserForm::tryNextPort()
{
    m_analyser.listenTick();
    if (!m_analyser.listening())
        m_listen.stop();
}

// This runs every 500 ms from construction on, whatever step is active. The analyser decides
// whether the tick counts towards a stall.
void ProtocolAnalyserForm::skipStalledCombination()
{
    m_analyser.monitorTick();
}

// m_flashCount starts at 1 and stops at 10, so a blink is 9 toggles, about 1.8 s. The label is
// then made visible so it never stays hidden after an odd number of toggles.
void ProtocolAnalyserForm::blinkHint()
{
    if (!m_flashOn)
        return;
    Label_Hint->setHidden(!Label_Hint->isHidden());
    if (++m_flashCount >= 10) {
        m_flashOn = false;
        m_flashCount = 1;
        Label_Hint->setVisible(true);
    }
}

// The listen timer stops first so that no tick opens a port after it has been closed here.
void ProtocolAnalyserForm::closeEvent(QCloseEvent *event)
{
    m_listen.stop();
    m_port.close();
    QDialog::closeEvent(event);
}

// The form lives on the stack, so its destructor closes the port as soon as the modal run returns.
void ShowProtocolAnalyser(QWidget *parent)
{
    ProtocolAnalyserForm form(parent);
    ModalRunner::run(form);
}

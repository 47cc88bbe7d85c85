/*
 * Dialog for the detailed port set-up of indicators 1# and 2#. tab() gathers each tab's widgets.
 * settings() returns the matching ScalePortSettings held in the indicator settings module, so both
 * tabs work directly on that shared state. Values flow from the module to the widgets through
 * PortParameterFields (showPortSettings, showFrameFields). They flow back through fieldsOf and
 * savePortFields, and writeSettings then stores both indicators at once. Each tab's receive test
 * opens its own SerialTransport with the stored settings and feeds the chunks through its own
 * ReceiveMonitor into the tab's text box.
 */
#include "weighing/portsetup/portsetupform.h"

#include "ui_portsetupform.h"

#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/portsetup/portsetupfiles.h"

#include <QScrollBar>

PortSetupForm::PortSetupForm(QWidget *parent) : PortSetupForm(parent, true) {}

// With runFormCreate false no settings are read or shown here, leaving that to the subclass when
// it is shown.
PortSetupForm::PortSetupForm(QWidget *parent, bool runFormCreate) : QDialog(parent), ui(new Ui::PortSetupForm)
{
    ui->setupUi(this);
    connect(ui->ForwardBtn, &QToolButton::clicked, this, [this] { importParameters(); });
    connect(ui->StopBtn, &QToolButton::clicked, this, [this] { saveParameters(); });
    bindHandlers<PortSetupForm>(this, {{"ToolButton4", &PortSetupForm::closeForm},
                                       {"BitBtn1", &PortSetupForm::toggleReceive1},
                                       {"BitBtn2", &PortSetupForm::toggleReceive2}});
    connect(ui->cb_ybmc, &QComboBox::activated, this, &PortSetupForm::matchMeterNumber1);
    connect(ui->cb_ybmc2, &QComboBox::activated, this, &PortSetupForm::matchMeterNumber2);
    connect(ui->cb_ybbh2, &QComboBox::activated, this, &PortSetupForm::rematchMeterNumber1);
    // Each indicator has its own transport and monitor, so each tab keeps its own connection and
    // received lines while the dialog lives.
    connect(&m_transport1, &SerialTransport::chunkReceived, this, &PortSetupForm::receivePort1Data);
    connect(&m_transport2, &SerialTransport::chunkReceived, this, &PortSetupForm::receivePort2Data);
    // The indicator number is captured here because one handler serves both transports.
    connect(&m_transport1, &SerialTransport::dropped, this,
            [this](const QString &why) { portDropped(1, why); });
    connect(&m_transport2, &SerialTransport::dropped, this,
            [this](const QString &why) { portDropped(2, why); });
    if (runFormCreate)
        loadSettings();
}

PortSetupForm::~PortSetupForm()
{
    // ui is owned by the form; it is created in the constructor's initializer list.
    delete ui;
}

PortSetupForm::Tab PortSetupForm::tab(int indicator) const
{
    // Any indicator other than 2 gets the 1# widgets. The braces fill Tab by position, so both
    // lists must follow Tab's member order; reordering the struct's fields would silently swap
    // widgets.
    if (indicator == 2)
        return {ui->PortComboBox2,
                ui->BaudRateComboBox2,
                ui->ParityComboBox2,
                ui->DataBitsComboBox2,
                ui->StopBitsComboBox2,
                ui->Edit6,
                ui->Edit7,
                ui->Edit8,
                ui->Edit9,
                ui->Edit15,
                ui->Edit16,
                ui->Edit17,
                ui->Edit5,
                ui->rb_ascii2,
                ui->rb_bcd2,
                ui->rb_zx2,
                ui->rb_fx2,
                ui->rb_dec2,
                ui->rb_hex2,
                ui->Edit13,
                ui->BitBtn2,
                ui->RichEdit2};
    return {ui->PortComboBox,
            ui->BaudRateComboBox,
            ui->ParityComboBox,
            ui->DataBitsComboBox,
            ui->StopBitsComboBox,
            ui->Edit4,
            ui->Edit10,
            ui->Edit11,
            ui->Edit12,
            ui->Edit21,
            ui->Edit18,
            ui->Edit19,
            ui->Edit3,
            ui->rb_ascii,
            ui->rb_bcd,
            ui->rb_zx,
            ui->rb_fx,
            ui->rb_dec,
            ui->rb_hex,
            ui->Edit14,
            ui->BitBtn1,
            ui->IncomingRichEdit};
}

ScalePortSettings &PortSetupForm::settings(int indicator)
{
    // Returns a reference into the module, so writing through it changes the in-memory settings
    // before anything is saved to file.
    return indicator == 2 ? indicatorSettingsModule().ScalePort2 : indicatorSettingsModule().ScalePort1;
}

namespace {

// A list box shows a text only when it is one of its items; otherwise nothing is selected.
void selectItem(QComboBox *box, const QString &text)
{
    // An editable box takes any text as it is. For a list box, findText gives -1 when the text is
    // missing, and setting index -1 clears the selection.
    if (box->isEditable())
        box->setCurrentText(text);
    else
        box->setCurrentIndex(box->findText(text));
}

} // namespace

void PortSetupForm::loadSettings()
{
    // The file is read first so that the widgets show what it holds. Tab visibility is set last,
    // from the shared scale count.
    indicatorSettingsModule().ReadPortSettings();
    showPortSettings();
    matchTabsToScaleCount();
}

void PortSetupForm::matchTabsToScaleCount()
{
    // The 2# tab is hidden only when exactly one indicator is configured.
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabSheet2),
                                    Shared().Weighing.scaleCount != IndicatorCount::One);
}

void PortSetupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The visibility is applied again on each show, so it follows the shared count at that moment
    // rather than at construction.
    matchTabsToScaleCount();
}

void PortSetupForm::showPortSettings()
{
    // The meter lists are empty, so the boxes end up empty whatever the file holds.
    const int meter1 = ui->cb_ybbh->findText(indicatorSettingsModule().ScalePort1.gybbh);
    ui->cb_ybbh->setCurrentIndex(meter1);
    ui->cb_ybmc->setCurrentIndex(meter1);
    const int meter2 = ui->cb_ybbh2->findText(indicatorSettingsModule().ScalePort2.gybbh);
    ui->cb_ybbh2->setCurrentIndex(meter2);
    ui->cb_ybmc2->setCurrentIndex(meter2);

    // Both tabs are refilled on every call, and the display is reset to hexadecimal each time.
    for (int indicator : {1, 2}) {
        const ScalePortSettings &s = settings(indicator);
        const PortParameters::PortParameterFields f = PortParameters::PortParameterFields::fromSettings(s);
        const Tab t = tab(indicator);
        t.port->setCurrentText(f.Port);
        showFrameFields(indicator, f);
        // intime and outime come straight from the settings, because PortParameterFields has no
        // fields for them.
        t.inTime->setText(s.intime);
        t.outTime->setText(s.outime);
        t.readNum->setText(f.ReadNum);
        t.hexadecimal->setChecked(true);
    }
}

void PortSetupForm::showFrameFields(int indicator, const PortParameters::PortParameterFields &fields)
{
    // Only the frame part is set; port, intervals and ReadNum are left alone, so importParameters
    // can refresh the 1# tab without losing them.
    const Tab t = tab(indicator);
    selectItem(t.baud, fields.Baud);
    selectItem(t.parity, fields.Parity);
    selectItem(t.dataBits, fields.DataBits);
    selectItem(t.stopBits, fields.StopBits);
    t.timeOut->setText(fields.TimeOut);
    t.receiveNumber->setText(fields.ReceiveNumber);
    t.startTag->setText(fields.StartTag);
    t.spaceNumber->setText(fields.SpaceNumber);
    t.validNumber->setText(fields.ValidNumber);
    (fields.ascii ? t.ascii : t.bcd)->setChecked(true);
    (fields.normalOrder ? t.normalOrder : t.reverseOrder)->setChecked(true);
}

PortParameters::PortParameterFields PortSetupForm::fieldsOf(int indicator) const
{
    const Tab t = tab(indicator);
    PortParameters::PortParameterFields f;
    f.Port = t.port->currentText();
    f.Baud = t.baud->currentText();
    f.Parity = t.parity->currentText();
    f.DataBits = t.dataBits->currentText();
    f.StopBits = t.stopBits->currentText();
    f.TimeOut = t.timeOut->text();
    f.ReadNum = t.readNum->text();
    f.ReceiveNumber = t.receiveNumber->text();
    f.StartTag = t.startTag->text();
    f.SpaceNumber = t.spaceNumber->text();
    f.ValidNumber = t.validNumber->text();
    // With neither order button checked this reads false, which means reverse order. The same
    // holds for the format, which then reads as BCD.
    f.normalOrder = t.normalOrder->isChecked();
    f.ascii = t.ascii->isChecked();
    return f;
}

bool PortSetupForm::importParameters()
{
    // The file is loaded into a copy, so a rejected file leaves both ScalePort1 and the tab
    // unchanged. The file name is whatever text the model box currently shows.
    ScalePortSettings port1 = indicatorSettingsModule().ScalePort1;
    if (!CommSetupFiles::loadParameterFile(
            this, CommSetupFiles::parameterFilePath(ui->ComboBox1->currentText()), port1))
        return false;
    // Only memory is updated; ConfigFile.ini changes on the next save.
    indicatorSettingsModule().ScalePort1 = port1;
    showFrameFields(1, PortParameters::PortParameterFields::fromSettings(port1));
    return true;
}

bool PortSetupForm::writeSettings(const ScalePortSettings &port1, const ScalePortSettings &port2)
{
    IndicatorSettingsModule &dm = indicatorSettingsModule();
    const ScalePortSettings before1 = dm.ScalePort1;
    const ScalePortSettings before2 = dm.ScalePort2;
    dm.ScalePort1 = port1;
    dm.ScalePort2 = port2;
    // What is in memory must be what the file holds: a failed write leaves both as they were.
    if (!dm.WritePortSettings()) {
        dm.ScalePort1 = before1;
        dm.ScalePort2 = before2;
        return false;
    }
    MessageLayer::information(this, QStringLiteral("提示"), QStringLiteral("参数保存成功!"));
    return true;
}

bool PortSetupForm::saveParameters()
{
    ScalePortSettings port1 = indicatorSettingsModule().ScalePort1;
    ScalePortSettings port2 = indicatorSettingsModule().ScalePort2;
    port1.gybbh = ui->cb_ybbh->currentText();
    // The 2# meter number is kept only when the 2# name box shows text; otherwise it is stored
    // empty.
    port2.gybbh = ui->cb_ybmc2->currentText().isEmpty() ? QString() : ui->cb_ybbh2->currentText();
    // Both tabs are read before anything changes, so a slip on 2# does not leave 1# half stored.
    if (!PortParameters::savePortFields(this, fieldsOf(1), port1, {}) ||
        !PortParameters::savePortFields(this, fieldsOf(2), port2, {}))
        return false;
    return writeSettings(port1, port2);
}

void PortSetupForm::closeForm()
{
    close();
}

void PortSetupForm::toggleReceive1()
{
    toggleReceive(1);
}

void PortSetupForm::toggleReceive2()
{
    toggleReceive(2);
}

// Every press, whether it starts or stops a test, first saves both tabs. The timing fields are put
// into memory beforehand because saveParameters starts from the in-memory settings.
void PortSetupForm::toggleReceive(int indicator)
{
    const Tab t = tab(indicator);
    ScalePortSettings &s = settings(indicator);
    const ScalePortSettings before = s;
    s.TimeOut = t.timeOut->text();
    s.intime = t.inTime->text();
    s.outime = t.outTime->text();
    // A failed save restores this indicator's in-memory settings and leaves the port as it was.
    if (!saveParameters()) {
        s = before;
        return;
    }

    SerialTransport &port = indicator == 2 ? m_transport2 : m_transport1;
    // Any caption other than kCaptionReceive means a test is running, so this press closes the
    // port instead of opening it.
    if (t.receive->text() != kCaptionReceive) {
        port.close();
        t.receive->setText(kCaptionReceive);
        return;
    }
    t.receive->setText(kCaptionStop);
    t.incoming->setFocus();

    if (s.Port.isEmpty()) {
        MessageLayer::error(this, QStringLiteral("Error"),
                            QStringLiteral("Please, enter a valid port name."));
        return;
    }
    // The line settings come from the Protocl text just saved; a text that does not parse is
    // reported as a bad baud rate.
    const std::optional<SerialLineSettings> line = PortParameters::parseProtocl(s.Protocl);
    if (!line) {
        MessageLayer::error(this, QStringLiteral("Error"),
                            QStringLiteral("Please, enter a valid baud rate."));
        return;
    }
    if (!PortParameters::openPort(port, s, *line)) {
        // The reason (no such device, busy, a setting the line cannot take) tells the fitter what to change.
        MessageLayer::error(this, QStringLiteral("错误信息"),
                            QStringLiteral("串口连接失败\n请检查串口通讯参数设置是否正确...\n") +
                                port.errorText());
        return;
    }
    // After opening, only indicator 1 with communication type "1" is sent the wake-up bytes.
    if (indicator == 1 && indicatorSettingsModule().UserLoginInfo.cmmtype == QLatin1String("1"))
        port.sendBytes(PortParameters::wakeUpCommand());
}

void PortSetupForm::portDropped(int indicator, const QString &reason)
{
    // Resetting the caption makes the next press start a new test instead of trying to stop one.
    tab(indicator).receive->setText(kCaptionReceive);
    MessageLayer::error(this, QStringLiteral("错误信息"), QStringLiteral("串口连接中断\n") + reason);
}

void PortSetupForm::receivePort1Data(const QByteArray &chunk)
{
    receive(1, chunk);
}

void PortSetupForm::receivePort2Data(const QByteArray &chunk)
{
    receive(2, chunk);
}

void PortSetupForm::receive(int indicator, const QByteArray &chunk)
{
    const Tab t = tab(indicator);
    ReceiveMonitor &monitor = indicator == 2 ? m_monitor2 : m_monitor1;
    // Comparing the line count before and after the chunk decides whether the box needs redrawing.
    const qsizetype linesBefore = monitor.lines().size();
    const ReceiveMonitor::Result result =
        monitor.receive(chunk, FrameFormat::fromSettings(settings(indicator)), t.hexadecimal->isChecked(),
                        indicatorSettingsModule().SysSetDecimal);
    // Redrawing replaces the whole text and scrolls to the bottom so that the newest bytes are in
    // view.
    if (result.cleared || monitor.lines().size() != linesBefore) {
        t.incoming->setPlainText(monitor.lines().join(QLatin1Char('\n')));
        t.incoming->verticalScrollBar()->setValue(t.incoming->verticalScrollBar()->maximum());
    }
    if (result.cleared)
        t.incoming->setFocus();
    // The value field keeps its last text when a chunk yields no reading.
    if (result.value)
        t.value->setText(*result.value);
}

void PortSetupForm::matchMeterNumber1()
{
    // The name and number boxes are kept in step by index, so their item lists must be in the same
    // order.
    ui->cb_ybbh->setCurrentIndex(ui->cb_ybmc->currentIndex());
}

void PortSetupForm::matchMeterNumber2()
{
    ui->cb_ybbh2->setCurrentIndex(ui->cb_ybmc2->currentIndex());
}

void PortSetupForm::rematchMeterNumber1()
{
    ui->cb_ybbh->setCurrentIndex(ui->cb_ybmc->currentIndex());
}

void ShowPortSetup(QWidget *parent)
{
    // The form lives on the stack and is destroyed when ModalRunner::run returns.
    PortSetupForm form(parent);
    ModalRunner::run(form);
}

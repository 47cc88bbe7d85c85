// The weighing screen's indicator panel: the live weights of 1# and 2#, their lights, the lost line,
// and the hidden port buttons with the port settings they show.
#include "weighing/screen/weighingscreen.h"

#include "ui_weighingscreen.h"

#include "frame/indicatorsettingsmodule.h"
#include "platform/messagelayer.h"
#include "weighing/portsetup/portparameters.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>

// Draws a round light: a transparent square pixmap `diameter` wide holds a circle filled with
// `colour` and outlined in dark grey. The ellipse spans 0 to diameter - 1 so the outline stays
// inside the pixmap; for example, 30 gives a 30 by 30 pixmap with a circle from 0 to 29.
void WeighingScreen::setLight(QLabel *light, const QColor &colour, int diameter)
{
    QPixmap pixmap(diameter, diameter);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::darkGray);
    painter.setBrush(colour);
    painter.drawEllipse(0, 0, diameter - 1, diameter - 1);
    painter.end();
    light->setPixmap(pixmap);
}

void WeighingScreen::wireIndicatorLink()
{
    // Each indicator signal is routed by its number: 2 goes to the 2# controls, and any other
    // number goes to the 1# controls.
    connect(&m_link, &IndicatorLink::readingChanged, this, [this](int indicator, const QString &reading) {
        (indicator == 2 ? ui->Edit17 : ui->Edit14)->setText(reading);
    });
    connect(&m_link, &IndicatorLink::stabilityTextChanged, this, [this](int indicator, const QString &text) {
        (indicator == 2 ? ui->lb_wd2 : ui->lb_wd)->setText(text);
    });
    connect(&m_link, &IndicatorLink::largeLightsChanged, this, [this](int indicator, const QColor &colour) {
        // An invalid colour means the lights are off, so they are painted in the palette's
        // HighlightedText colour. Both large lights of the indicator (Image and Image1 for 1#,
        // Image2 and Image3 for 2#) take the same colour.
        const QColor shown = colour.isValid() ? colour : palette().color(QPalette::HighlightedText);
        setLight(indicator == 2 ? ui->Image2 : ui->Image, shown, 30);
        setLight(indicator == 2 ? ui->Image3 : ui->Image1, shown, 30);
    });
    connect(&m_link, &IndicatorLink::sourceLightsOff, this, [this] {
        // The two source lights are drawn at 15 pixels and go to the off colour together.
        setLight(ui->Image4, palette().color(QPalette::HighlightedText), 15);
        setLight(ui->Image5, palette().color(QPalette::HighlightedText), 15);
    });
    connect(&m_link, &IndicatorLink::autoTakeWaitingChanged, this, [this](int indicator, bool waiting) {
        const QString text =
            QStringLiteral("%1#自动称重：本车已取重，等待重量低于起始重量后再自动取重").arg(indicator);
        // Only this indicator's own waiting text is cleared, so a message shown since by anything
        // else stays.
        if (waiting)
            m_statusBar->showMessage(text);
        else if (m_statusBar->currentMessage() == text)
            m_statusBar->clearMessage();
    });
    // A lost indicator shows no weight at all rather than its last one; readings take over when frames
    // come again.
    connect(&m_link, &IndicatorLink::linkLostChanged, this, [this](int indicator, bool lost) {
        if (!lost)
            return;
        (indicator == 2 ? ui->Edit17 : ui->Edit14)->clear();
        (indicator == 2 ? ui->lb_wd2 : ui->lb_wd)->setText(IndicatorLink::kLostText);
        const QColor off = palette().color(QPalette::HighlightedText);
        setLight(indicator == 2 ? ui->Image2 : ui->Image, off, 30);
        setLight(indicator == 2 ? ui->Image3 : ui->Image1, off, 30);
    });
}

bool WeighingScreen::linkRefusesTake(const QString &scale)
{
    // Any scale text but "2" asks about 1#. An empty refusal allows the take and returns false;
    // otherwise the operator is warned with the refusal and true is returned.
    const QString refusal = m_link.refusal(scale == QLatin1String("2") ? 2 : 1);
    if (refusal.isEmpty())
        return false;
    MessageLayer::warning(this, QString(), refusal);
    return true;
}

void WeighingScreen::showPortSettings()
{
    // Both indicators' controls are filled, their object names taking the indicator number as a
    // suffix, so cb_port2 is filled from ScalePort2.
    for (int indicator : {1, 2}) {
        const PortParameters::PortParameterFields f = PortParameters::PortParameterFields::fromSettings(
            indicator == 2 ? indicatorSettingsModule().ScalePort2 : indicatorSettingsModule().ScalePort1);
        const QString n = QString::number(indicator);
        combo(QStringLiteral("cb_port") + n)->setEditText(f.Port);
        combo(QStringLiteral("cb_baud") + n)->setEditText(f.Baud);
        combo(QStringLiteral("cb_parity") + n)->setEditText(f.Parity);
        combo(QStringLiteral("cb_databits") + n)->setEditText(f.DataBits);
        combo(QStringLiteral("cb_stopbits") + n)->setEditText(f.StopBits);
        edit(QStringLiteral("ed_timeout") + n)->setText(f.TimeOut);
        edit(QStringLiteral("ed_readnum") + n)->setText(f.ReadNum);
        edit(QStringLiteral("ed_receivenumber") + n)->setText(f.ReceiveNumber);
        edit(QStringLiteral("ed_starttag") + n)->setText(f.StartTag);
        edit(QStringLiteral("ed_spacenumber") + n)->setText(f.SpaceNumber);
        edit(QStringLiteral("ed_validnumber") + n)->setText(f.ValidNumber);
        // The matching button of each radio pair is checked; for example, ascii false for
        // indicator 2 checks rb_bcd2.
        findChild<QRadioButton *>((f.ascii ? QStringLiteral("rb_ascii") : QStringLiteral("rb_bcd")) + n)
            ->setChecked(true);
        findChild<QRadioButton *>((f.normalOrder ? QStringLiteral("rb_zx") : QStringLiteral("rb_fx")) + n)
            ->setChecked(true);
    }
}

void WeighingScreen::togglePort(int indicator)
{
    // The 1# parameters shown on the screen are stored back before a port opens, as 保存参数 does.
    PortParameters::PortParameterFields f;
    // Whichever port is toggled, the fields are read from the 1# controls and saved into
    // ScalePort1 only.
    f.Port = ui->cb_port1->currentText();
    f.Baud = ui->cb_baud1->currentText();
    f.Parity = ui->cb_parity1->currentText();
    f.DataBits = ui->cb_databits1->currentText();
    f.StopBits = ui->cb_stopbits1->currentText();
    f.TimeOut = ui->ed_timeout1->text();
    f.ReadNum = ui->ed_readnum1->text();
    f.ReceiveNumber = ui->ed_receivenumber1->text();
    f.StartTag = ui->ed_starttag1->text();
    f.SpaceNumber = ui->ed_spacenumber1->text();
    f.ValidNumber = ui->ed_validnumber1->text();
    f.normalOrder = ui->rb_zx1->isChecked();
    f.ascii = ui->rb_ascii1->isChecked();
    PortParameters::savePortFields(this, f, indicatorSettingsModule().ScalePort1,
                                   [] { return indicatorSettingsModule().WritePortSettings(); });
    QPushButton *button = indicator == 2 ? ui->BitBtn2 : ui->BitBtn1;
    OperatorMessage refusal;
    // The link is given the button's current caption and returns the next one, which is set either
    // way; `refusal` is filled with anything the operator must be told.
    button->setText(m_link.togglePort(indicator, button->text(), &refusal));
    if (!refusal.isEmpty())
        MessageLayer::tell(this, refusal);
}

void WeighingScreen::togglePort1()
{
    togglePort(1);
}

void WeighingScreen::togglePort2()
{
    togglePort(2);
}

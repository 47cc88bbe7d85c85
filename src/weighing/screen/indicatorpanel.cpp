/*
 * Drives the screen's indicator controls from the IndicatorLink's signals. The constructor finds
 * each control by object name once and puts every light out. It then connects the link's reading,
 * stability, light and lost signals to the controls of the indicator they name: indicator 2 maps
 * to the second slot and any other number to the first. The port buttons call togglePort, which
 * stores the 1# parameters and lets the link open or close the port.
 */
#include "weighing/screen/indicatorpanel.h"

#include "frame/indicatorsettingsmodule.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/portsetup/portparameters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

IndicatorPanel::IndicatorPanel(QWidget *screen, IndicatorLink &link)
    : QObject(screen), m_screen(screen), m_link(link)
{
    m_weight[0] = edit("Edit14");
    m_weight[1] = edit("Edit17");
    m_stability[0] = label("lb_wd");
    m_stability[1] = label("lb_wd2");
    m_largeLight[0][0] = label("Image");
    m_largeLight[0][1] = label("Image1");
    m_largeLight[1][0] = label("Image2");
    m_largeLight[1][1] = label("Image3");
    m_sourceLight[0] = label("Image4");
    m_sourceLight[1] = label("Image5");
    m_portButton[0] = screen->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
    m_portButton[1] = screen->findChild<QPushButton *>(QStringLiteral("BitBtn2"));
    // Both large lights of each indicator start in the off colour, 30 pixels across, before any
    // reading arrives.
    for (const auto &lights : m_largeLight)
        for (QLabel *light : lights)
            setLight(light, offColour(), 30);
    showSource(0);

    connect(&m_link, &IndicatorLink::readingChanged, this, [this](int indicator, const QString &reading) {
        m_weight[indicator == 2 ? 1 : 0]->setText(reading);
    });
    connect(&m_link, &IndicatorLink::stabilityTextChanged, this, [this](int indicator, const QString &text) {
        m_stability[indicator == 2 ? 1 : 0]->setText(text);
    });
    connect(&m_link, &IndicatorLink::largeLightsChanged, this, [this](int indicator, const QColor &colour) {
        // An invalid colour from the link means off, so the palette's off colour is drawn instead.
        const QColor shown = colour.isValid() ? colour : offColour();
        for (QLabel *light : m_largeLight[indicator == 2 ? 1 : 0])
            setLight(light, shown, 30);
    });
    connect(&m_link, &IndicatorLink::sourceLightsOff, this, [this] { showSource(0); });
    // A lost indicator shows no weight at all rather than its last one; readings take over when frames
    // come again.
    connect(&m_link, &IndicatorLink::linkLostChanged, this, [this](int indicator, bool lost) {
        // Regaining the link changes nothing here by itself.
        if (!lost)
            return;
        const int i = indicator == 2 ? 1 : 0;
        m_weight[i]->clear();
        m_stability[i]->setText(IndicatorLink::kLostText);
        for (QLabel *light : m_largeLight[i])
            setLight(light, offColour(), 30);
    });
    connect(m_portButton[0], &QPushButton::clicked, this, [this] { togglePort(1); });
    connect(m_portButton[1], &QPushButton::clicked, this, [this] { togglePort(2); });
}

QLabel *IndicatorPanel::label(const char *name) const
{
    return m_screen->findChild<QLabel *>(QLatin1String(name));
}

QLineEdit *IndicatorPanel::edit(const char *name) const
{
    return m_screen->findChild<QLineEdit *>(QLatin1String(name));
}

QColor IndicatorPanel::offColour() const
{
    // The off colour follows the screen's palette rather than a fixed colour.
    return m_screen->palette().color(QPalette::HighlightedText);
}

void IndicatorPanel::setLight(QLabel *light, const QColor &colour, int diameter)
{
    QPixmap pixmap(diameter, diameter);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::darkGray);
    painter.setBrush(colour);
    // The ellipse spans diameter − 1 so the pen stays inside the pixmap; at 30 it covers pixels 0
    // to 29.
    painter.drawEllipse(0, 0, diameter - 1, diameter - 1);
    painter.end();
    light->setPixmap(pixmap);
}

void IndicatorPanel::showSource(int indicator)
{
    // Any value other than 1 or 2, such as 0, leaves both lights in the off colour; 1 lights only
    // the first.
    setLight(m_sourceLight[0], indicator == 1 ? QColor(Qt::red) : offColour(), 15);
    setLight(m_sourceLight[1], indicator == 2 ? QColor(Qt::red) : offColour(), 15);
}

bool IndicatorPanel::refusesTake(int indicator)
{
    const QString refusal = m_link.refusal(indicator);
    // An empty refusal from the link lets the take go ahead; otherwise the operator sees it as a
    // warning and the caller is told to stop.
    if (refusal.isEmpty())
        return false;
    MessageLayer::warning(m_screen, QString(), refusal);
    return true;
}

void IndicatorPanel::showPortSettings()
{
    for (int indicator : {1, 2}) {
        // Each indicator's stored parameters come from its own ScalePort setting and go to the
        // controls named with its number appended, e.g. "cb_port" + "2" is cb_port2.
        const PortParameters::PortParameterFields f = PortParameters::PortParameterFields::fromSettings(
            indicator == 2 ? indicatorSettingsModule().ScalePort2 : indicatorSettingsModule().ScalePort1);
        const QString n = QString::number(indicator);
        const auto combo = [this, &n](const char *name) {
            return m_screen->findChild<QComboBox *>(QLatin1String(name) + n);
        };
        const auto field = [this, &n](const char *name) {
            return m_screen->findChild<QLineEdit *>(QLatin1String(name) + n);
        };
        combo("cb_port")->setEditText(f.Port);
        combo("cb_baud")->setEditText(f.Baud);
        combo("cb_parity")->setEditText(f.Parity);
        combo("cb_databits")->setEditText(f.DataBits);
        combo("cb_stopbits")->setEditText(f.StopBits);
        field("ed_timeout")->setText(f.TimeOut);
        field("ed_readnum")->setText(f.ReadNum);
        field("ed_receivenumber")->setText(f.ReceiveNumber);
        field("ed_starttag")->setText(f.StartTag);
        field("ed_spacenumber")->setText(f.SpaceNumber);
        field("ed_validnumber")->setText(f.ValidNumber);
        // One radio button of each pair is checked: rb_ascii or rb_bcd by the ascii flag, rb_zx or
        // rb_fx by the order flag.
        m_screen
            ->findChild<QRadioButton *>((f.ascii ? QStringLiteral("rb_ascii") : QStringLiteral("rb_bcd")) + n)
            ->setChecked(true);
        m_screen
            ->findChild<QRadioButton *>((f.normalOrder ? QStringLiteral("rb_zx") : QStringLiteral("rb_fx")) +
                                        n)
            ->setChecked(true);
    }
}

void IndicatorPanel::togglePort(int indicator)
{
    const auto combo = [this](const char *name) {
        return m_screen->findChild<QComboBox *>(QLatin1String(name))->currentText();
    };
    const auto field = [this](const char *name) { return edit(name)->text(); };
    const auto checked = [this](const char *name) {
        return m_screen->findChild<QRadioButton *>(QLatin1String(name))->isChecked();
    };
    // The 1# parameters shown on the screen are stored back before a port opens, as 保存参数 does.
    PortParameters::PortParameterFields f;
    // Only the 1# controls are read here, whichever button was pressed, and they are stored into
    // ScalePort1.
    f.Port = combo("cb_port1");
    f.Baud = combo("cb_baud1");
    f.Parity = combo("cb_parity1");
    f.DataBits = combo("cb_databits1");
    f.StopBits = combo("cb_stopbits1");
    f.TimeOut = field("ed_timeout1");
    f.ReadNum = field("ed_readnum1");
    f.ReceiveNumber = field("ed_receivenumber1");
    f.StartTag = field("ed_starttag1");
    f.SpaceNumber = field("ed_spacenumber1");
    f.ValidNumber = field("ed_validnumber1");
    f.normalOrder = checked("rb_zx1");
    f.ascii = checked("rb_ascii1");
    PortParameters::savePortFields(m_screen, f, indicatorSettingsModule().ScalePort1,
                                   [] { return indicatorSettingsModule().WritePortSettings(); });
    QPushButton *button = m_portButton[indicator == 2 ? 1 : 0];
    OperatorMessage refusal;
    // The link gets the button's current caption and returns the caption to show; any refusal it
    // fills in is told after the caption has changed.
    button->setText(m_link.togglePort(indicator, button->text(), &refusal));
    if (!refusal.isEmpty())
        MessageLayer::tell(m_screen, refusal);
}

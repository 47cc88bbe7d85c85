#pragma once

#include <QObject>

class IndicatorLink;
class QColor;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The weighing screen's indicator panel: the live weights of 1# and 2# (Edit14, Edit17) with their
// stability texts and large lights, the red source light of the last take, the lost line, and the
// hidden port buttons BitBtn1 and BitBtn2 with the port settings they show. Its controls are found
// under the screen by name; it follows the screen's indicator link.
class IndicatorPanel : public QObject
{
    Q_OBJECT
public:
    IndicatorPanel(QWidget *screen, IndicatorLink &link);

    // The stored port settings of both indicators into the hidden port fields.
    void showPortSettings();
    // Opens or closes the indicator's port; the 1# fields are stored first, as 保存参数 does.
    void togglePort(int indicator);
    // The red source light of indicator 1# or 2#; 0 puts both out.
    void showSource(int indicator);
    // True (after a warning) when the indicator's link is lost and no weight may be taken from it.
    bool refusesTake(int indicator);

private:
    void setLight(QLabel *light, const QColor &colour, int diameter);
    QColor offColour() const;
    QLabel *label(const char *name) const;
    QLineEdit *edit(const char *name) const;

    QWidget *m_screen;
    IndicatorLink &m_link;
    QLineEdit *m_weight[2] = {};
    QLabel *m_stability[2] = {};
    QLabel *m_largeLight[2][2] = {};
    QLabel *m_sourceLight[2] = {};
    QPushButton *m_portButton[2] = {};
};

/*
 * Builds the plate in db_biahao from the on-screen key panel p_sscx. The constructor finds the
 * plate field, the panel and its keys by name. Each key click passes the plate's current text
 * through PlateKeyboard::press and writes the result back, while bt_biahao and SpeedButton1 open
 * and close the panel.
 */
#include "weighing/screen/weighingscreenkeyboard.h"

#include "frame/forms/handlertable.h"
#include "weighing/screen/platekeyboard.h"

#include <QComboBox>
#include <QToolButton>

PlateKeyboardPanel::PlateKeyboardPanel(QWidget *screen) : QObject(screen), m_screen(screen)
{
    m_plate = screen->findChild<QComboBox *>(QStringLiteral("db_biahao"));
    m_panel = screen->findChild<QWidget *>(QStringLiteral("p_sscx"));
    // The operator types with the mouse into a field that keeps the focus.
    for (int key = 1; key <= PlateKeyboard::KeyCount; ++key) {
        auto *button = screen->findChild<QToolButton *>(QStringLiteral("spt_%1").arg(key));
        // A key number with no button on the screen is skipped.
        if (!button)
            continue;
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, key] { pressKey(key); });
    }
    screen->findChild<QWidget *>(QStringLiteral("SpeedButton1"))->setFocusPolicy(Qt::NoFocus);
    bindHandlers<PlateKeyboardPanel>(screen, this,
                                     {{"SpeedButton1", &PlateKeyboardPanel::closeKeyboard},
                                      {"bt_biahao", &PlateKeyboardPanel::togglePlateKeyboard}});
}

void PlateKeyboardPanel::togglePlateKeyboard()
{
    m_plate->setEditText(QString());
    // The panel is placed right under the plate field, the point being mapped into the coordinates
    // of the panel's parent.
    m_panel->move(m_plate->mapTo(m_panel->parentWidget(), QPoint(0, m_plate->height())));
    // Visibility is judged relative to the screen, so the toggle flips the panel's own state even
    // while the screen is hidden.
    m_panel->setVisible(!m_panel->isVisibleTo(m_screen));
    if (m_panel->isVisibleTo(m_screen))
        m_panel->raise();
}

void PlateKeyboardPanel::pressKey(int key)
{
    m_plate->setEditText(PlateKeyboard::press(key, m_plate->currentText()));
}

void PlateKeyboardPanel::closeKeyboard()
{
    m_panel->hide();
    if (m_plate->isVisibleTo(m_screen))
        m_plate->setFocus();
}

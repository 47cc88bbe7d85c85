#include "weighing/screen/weighingscreenkeyboard.h"

#include "ui_weighingscreen.h"

#include "frame/handlertable.h"
#include "weighing/screen/platekeyboard.h"
#include "weighing/screen/weighingscreen.h"

#include <QComboBox>
#include <QToolButton>

PlateKeyboardPanel::PlateKeyboardPanel(WeighingScreen &form) : QObject(&form), m_form(form)
{
    Ui::Tfmweight_check_bf *ui = form.form();
    // The operator types with the mouse into a field that keeps the focus.
    for (int key = 1; key <= PlateKeyboard::KeyCount; ++key) {
        auto *button = form.findChild<QToolButton *>(QStringLiteral("spt_%1").arg(key));
        if (!button)
            continue;
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, key] { pressKey(key); });
    }
    ui->SpeedButton1->setFocusPolicy(Qt::NoFocus);
    bindHandlers<PlateKeyboardPanel>(&form, this,
                                     {{"SpeedButton1", &PlateKeyboardPanel::closeKeyboard},
                                      {"bt_biahao", &PlateKeyboardPanel::togglePlateKeyboard}});
}

void PlateKeyboardPanel::togglePlateKeyboard()
{
    Ui::Tfmweight_check_bf *ui = m_form.form();
    QComboBox *plate = ui->db_biahao;
    QWidget *panel = ui->p_sscx;
    plate->setEditText(QString());
    panel->move(plate->mapTo(panel->parentWidget(), QPoint(0, plate->height())));
    panel->setVisible(!panel->isVisibleTo(&m_form));
    if (panel->isVisibleTo(&m_form))
        panel->raise();
}

void PlateKeyboardPanel::pressKey(int key)
{
    QComboBox *plate = m_form.form()->db_biahao;
    plate->setEditText(PlateKeyboard::press(key, plate->currentText()));
}

void PlateKeyboardPanel::closeKeyboard()
{
    Ui::Tfmweight_check_bf *ui = m_form.form();
    ui->p_sscx->hide();
    if (ui->db_biahao->isVisibleTo(&m_form))
        ui->db_biahao->setFocus();
}

PlateKeyboardPanel &WeighingScreen::plateKeyboard()
{
    return *m_plateKeyboard;
}

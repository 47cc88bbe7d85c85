#pragma once

#include <QObject>

class QComboBox;
class QWidget;

// The plate keyboard p_sscx of the weighing screen: opened and closed by the plate picker bt_biahao
// below the plate field, its keys build the plate in db_biahao without taking the focus.
class PlateKeyboardPanel : public QObject
{
    Q_OBJECT
public:
    // The panel, its keys and the plate field are found under `screen` by name.
    explicit PlateKeyboardPanel(QWidget *screen);

    // The plate picker: empties the plate field and opens or closes the keyboard beneath it.
    void togglePlateKeyboard();
    // spt_1Click ... spt_78Click.
    void pressKey(int key);
    // "OK": closes the keyboard and gives the plate field the focus.
    void closeKeyboard();

private:
    QWidget *m_screen;
    QComboBox *m_plate = nullptr;
    QWidget *m_panel = nullptr;
};

#pragma once

#include <QObject>

class WeighingScreen;

// The plate keyboard p_sscx of the weighing screen: opened and closed by the plate picker bt_biahao
// below the plate field, its keys build the plate in db_biahao without taking the focus.
class PlateKeyboardPanel : public QObject
{
    Q_OBJECT
public:
    explicit PlateKeyboardPanel(WeighingScreen &form);

    // The plate picker: empties the plate field and opens or closes the keyboard beneath it.
    void togglePlateKeyboard();
    // spt_1Click ... spt_78Click.
    void pressKey(int key);
    // "OK": closes the keyboard and gives the plate field the focus.
    void closeKeyboard();

private:
    WeighingScreen &m_form;
};

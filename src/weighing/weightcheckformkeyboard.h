#pragma once

#include <QObject>

class Tfmweight_check_bf;

// The plate keyboard p_sscx of the weighing screen: opened and closed by the plate picker bt_biahao
// below the plate field, its keys build the plate in db_biahao without taking the focus.
class PlateKeyboardPanel : public QObject {
    Q_OBJECT
public:
    explicit PlateKeyboardPanel(Tfmweight_check_bf &form);

    // The plate picker: empties the plate field and opens or closes the keyboard beneath it.
    void bt_biahaoClick();
    // spt_1Click ... spt_78Click.
    void spt_Click(int key);
    // "OK": closes the keyboard and gives the plate field the focus.
    void SpeedButton1Click();

private:
    Tfmweight_check_bf &m_form;
};

#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class StationSettingsForm;
}

// The station form: the free stations of the installation and this station's port.
class StationSettingsForm : public QDialog
{
    Q_OBJECT
public:
    explicit StationSettingsForm(QWidget *parent = nullptr);
    ~StationSettingsForm() override;

    // Opening: fills the station list and shows this station's values.
    void listFreeStations();
    // A station chosen in the list.
    void showChosenStation();
    // Saving (no control of the form invokes it).
    void saveStation();

    QString selectedSoftNo() const { return m_softNo; }
    QString selectedUnitNo() const { return m_unitNo; }
    QString selectedTypeNo() const { return m_typeNo; }

private:
    std::unique_ptr<Ui::StationSettingsForm> ui;
    QString m_softNo;
    QString m_unitNo;
    QString m_typeNo;
};

void ShowStationSettingsForm(QWidget *parent);

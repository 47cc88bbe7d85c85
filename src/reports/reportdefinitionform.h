#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class ReportDefinitionSet;

namespace Ui {
class ReportDefinitionForm;
}

// The report definition form: name, description and the shown columns of one jl_bbgl row, which the
// report manager has put into insert or edit state. "确  定" composes the column list and the stored
// statement and stores the row; "取  消" drops what is not stored and closes.
class ReportDefinitionForm : public QDialog
{
    Q_OBJECT
public:
    explicit ReportDefinitionForm(ReportDefinitionSet &definitions, QWidget *parent = nullptr);
    ~ReportDefinitionForm() override;

    void labelColumnBoxes();
    void storeDefinition();  // 确  定
    void cancelDefinition(); // 取  消

    QCheckBox *columnBox(const QString &column) const;

    void reject() override;

private:
    void loadRow();
    void storeEdits();

    std::unique_ptr<Ui::ReportDefinitionForm> ui;
    ReportDefinitionSet &m_definitions;
    bool m_loading = false;
};

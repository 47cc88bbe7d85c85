#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace Ui {
class DatabaseMaintenanceForm;
}

// Database maintenance: backing the central database up to a file and restoring it from one.
class DatabaseMaintenanceForm : public QDialog
{
    Q_OBJECT
public:
    explicit DatabaseMaintenanceForm(QWidget *parent = nullptr);
    ~DatabaseMaintenanceForm() override;

    void backUpDatabase();          // 确 定 of 数据库备份
    void restoreDatabase();         // 确 定 of 数据库恢复
    void chooseBackupDestination(); // ... of the backup file
    void chooseBackupToRestore();   // ... of the file to restore
    void exitForm();                // 关闭

private:
    // Backup and restore run the same way: two fields that must be filled, a status text while the
    // server works, and one message for the outcome.
    struct Step
    {
        QLineEdit *first;
        QString firstMissing;
        QLineEdit *second;
        QString secondMissing;
        QLabel *status;
        QString busy;
        std::function<bool(QString *why)> work;
        QString done;
        QString failed;
    };
    void runStep(const Step &step);
    void setStatus(QLabel *label, const QString &text);
    void error(const QString &text);

    std::unique_ptr<Ui::DatabaseMaintenanceForm> ui;
};

// Creates the form, shows it modally and frees it (the settings form's button and the main window).
void ShowDatabaseMaintenanceForm(QWidget *parent);

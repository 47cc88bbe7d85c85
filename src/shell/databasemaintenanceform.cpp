/*
 * A modal dialog that backs the central database up to a file or restores it from one, both
 * through DatabaseBackup. The constructor binds the five buttons by object name to the member
 * handlers. Backup and restore each describe their two required fields, status label, messages and
 * work as a Step. runStep checks the fields, shows the busy text, runs the work and reports the
 * outcome together with the reason the work returned. On the embedded database both name fields
 * are fixed to the database's file name and made read-only.
 */
#include "shell/databasemaintenanceform.h"

#include "ui_databasemaintenanceform.h"

#include "frame/databaserestore.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "platform/widgets/messagelayer.h"
#include "shell/databasebackup.h"

namespace {
const QString Filter = QStringLiteral("备份文件(*.bak);;全部文件(*.*)");
} // namespace

DatabaseMaintenanceForm::DatabaseMaintenanceForm(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::DatabaseMaintenanceForm>())
{
    ui->setupUi(this);
    // The dialog keeps the size it was designed with and cannot be resized.
    setFixedSize(size());
    bindHandlers(this, {{"Button1", &DatabaseMaintenanceForm::backUpDatabase},
                        {"Button2", &DatabaseMaintenanceForm::restoreDatabase},
                        {"Button3", &DatabaseMaintenanceForm::chooseBackupDestination},
                        {"Button4", &DatabaseMaintenanceForm::chooseBackupToRestore},
                        {"BitBtn1", &DatabaseMaintenanceForm::exitForm}});
    // The embedded database has no name of its own to choose: its file is the one backed up and restored.
    const QString file = DatabaseBackup::embeddedFileName();
    // embeddedFileName is empty on SQL Server or without a main connection, so there both name
    // fields stay editable.
    if (!file.isEmpty()) {
        ui->Edit1->setText(file);
        ui->Edit4->setText(file);
        ui->Edit1->setReadOnly(true);
        ui->Edit4->setReadOnly(true);
    }
}

DatabaseMaintenanceForm::~DatabaseMaintenanceForm() = default;

void DatabaseMaintenanceForm::setStatus(QLabel *label, const QString &text)
{
    label->setText(text);
    // The work that follows runs on this thread before the event loop gets control again, so the
    // busy text is painted now rather than scheduled.
    label->repaint();
}

void DatabaseMaintenanceForm::error(const QString &text)
{
    MessageLayer::show(this, QString(), text, MessageLayer::Icon::Critical, QMessageBox::Ok);
}

void DatabaseMaintenanceForm::runStep(const Step &step)
{
    // Fields are checked in order: with both empty only the first field's message is shown, and no
    // work runs.
    for (const auto &[field, missing] :
         {std::pair{step.first, step.firstMissing}, std::pair{step.second, step.secondMissing}}) {
        if (field->text().isEmpty()) {
            error(missing);
            return;
        }
    }
    setStatus(step.status, step.busy);
    QString why;
    // The reason is filled by the work; a failure message adds it on a line of its own only when
    // it is not empty, e.g. 数据库备份失败！ followed by a newline and the server's reason.
    if (step.work(&why))
        MessageLayer::show(this, QString(), step.done, MessageLayer::Icon::Information, QMessageBox::Ok);
    else
        error(step.failed + (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
    setStatus(step.status, QString());
}

void DatabaseMaintenanceForm::backUpDatabase()
{
    runStep({ui->Edit1, QStringLiteral("请输入备份的数据库名！"), ui->Edit2,
             QStringLiteral("请输入备份路径和文件名！"), ui->Label3,
             QStringLiteral("正在备份数据库，请稍候..."),
             [this](QString *why) {
                 return DatabaseBackup::backupCentral(ui->Edit1->text(), ui->Edit2->text(), why);
             },
             QStringLiteral("数据库备份成功！"), QStringLiteral("数据库备份失败！")});
}

void DatabaseMaintenanceForm::restoreDatabase()
{
    // The replacement is confirmed only when both fields are filled; with one empty, runStep
    // reports the missing field instead of asking. Declining ends here without touching the
    // database.
    if (!ui->Edit3->text().isEmpty() && !ui->Edit4->text().isEmpty() &&
        !DatabaseRestore::confirmReplacing(this, ui->Edit3->text(), ui->Edit4->text()))
        return;
    runStep({ui->Edit3, QStringLiteral("请输入已经备份的文件名！"), ui->Edit4,
             QStringLiteral("请输入将要恢复的数据库名！"), ui->Label6,
             QStringLiteral("正在恢复数据库，请稍候..."),
             [this](QString *why) {
                 return DatabaseBackup::restoreCentral(ui->Edit3->text(), ui->Edit4->text(), why);
             },
             QStringLiteral("数据库恢复成功！"), QStringLiteral("数据库恢复失败！")});
}

void DatabaseMaintenanceForm::chooseBackupDestination()
{
    ui->Edit2->setText(
        MessageLayer::getSaveFileName(this, QStringLiteral("请输入备份路径和文件名"), QString(), Filter));
}

void DatabaseMaintenanceForm::chooseBackupToRestore()
{
    ui->Edit3->setText(
        MessageLayer::getOpenFileName(this, QStringLiteral("请选择备份文件"), QString(), Filter));
}

void DatabaseMaintenanceForm::exitForm()
{
    reject();
}

void ShowDatabaseMaintenanceForm(QWidget *parent)
{
    // The form lives on the stack, so it is freed as soon as ModalRunner::run returns.
    DatabaseMaintenanceForm form(parent);
    ModalRunner::run(form);
}

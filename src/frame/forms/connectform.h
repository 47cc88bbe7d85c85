#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class ConnectForm;
}

// The connection form: the central SQL Server connection values, tested on a connection of their own
// and saved, and the restore of the central database from a backup file.
class ConnectForm : public QDialog
{
    Q_OBJECT
public:
    explicit ConnectForm(QWidget *parent = nullptr);
    ~ConnectForm() override;

    // 数据库连接
    void connectDatabase();
    // "..."
    void chooseBackupFile();
    // 确定: restore
    void restoreDatabase();
    // 退出
    void exitForm();

    // Opens a connection for `connectionString` apart from the central one and closes it again; false
    // with the reason in `error` when it did not open. Tests replace it (an empty one restores it).
    using Tester = std::function<bool(const QString &connectionString, QString *error)>;
    static void setConnectionTester(Tester tester);

private:
    // The central file of the embedded database: the open one, else the one LocPara.ini names.
    QString embeddedFile() const;
    bool restoreEmbedded(const QString &file, QString *why);
    bool restoreSqlServer(QString *why);
    void setStatus(const QString &text);

    std::unique_ptr<Ui::ConnectForm> ui;
};

// Shows the connection form modally and discards it when it closes.
void ShowConnectForm(QWidget *parent);

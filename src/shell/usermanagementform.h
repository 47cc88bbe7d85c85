#pragma once

#include "shell/usermanagementdata.h"

#include <QWidget>

#include <memory>

class QModelIndex;
class QStandardItemModel;
class QTableView;
class QTreeWidgetItem;
class MainWindow;

namespace Ui {
class UserManagementForm;
}

// User management: operators with their menu and function rights. The one form that the main window
// keeps open as a child window.
class UserManagementForm : public QWidget
{
    Q_OBJECT
public:
    explicit UserManagementForm(QWidget *parent = nullptr);
    ~UserManagementForm() override;

    void loadUsers();
    void showSelectedUser(QTreeWidgetItem *item);
    void addUser();        // 添加
    void saveUser();       // 保存
    void deleteUser();     // 删除
    void explainEditing(); // 修改
    void exitForm();       // 结束
    void toggleInitialPassword();
    void switchMenuRight(const QModelIndex &index);
    void switchFunctionRight(const QModelIndex &index);

    // The rows the grids hold now, as 保存 would store them.
    QList<OperatorStore::RightRow> menuRows() const;
    QList<OperatorStore::RightRow> functionRows() const;

private:
    void fillTree();
    void showRights(QStandardItemModel *model, const QList<OperatorStore::RightRow> &rows);
    static QList<OperatorStore::RightRow> rowsOf(const QStandardItemModel *model);
    static void switchAllowed(QStandardItemModel *model, const QModelIndex &index);
    void warn(const QString &text, QWidget *focus);
    void inform(const QString &text);
    void clearEdits();
    // Shows the operator as stored and remembers it as the operator loaded.
    void showOperator(const QString &opNo);

    std::unique_ptr<Ui::UserManagementForm> ui;
    QStandardItemModel *m_menu = nullptr;
    QStandardItemModel *m_functions = nullptr;
    QList<OperatorStore::OperatorRow> m_operators;
    OperatorStore::LoadedOperator m_loaded;
    QString m_initialPassword;
    QString m_initialPasswordError;
};

// Menu code D1: opens the form as a maximised child window of the main window, or brings the open one
// forward. Nothing opens for an operator without the right.
void ShowUserManagementForm(MainWindow *mainWindow);

#pragma once

#include "frame/forms/recordtoolbar.h"
#include "frame/loadedrow.h"
#include "weighing/records/storedtare.h"

#include <QDialog>

#include <memory>

class QModelIndex;
class QSqlQueryModel;
class QTableView;

namespace Ui {
class StoredTareForm;
}

// The stored tares (dict_pz): list, add, change, delete and find by plate. The form tests no function
// right; the weighing screen's 存皮 is the guarded way of storing a tare.
class StoredTareForm : public QDialog, public RecordToolBar
{
    Q_OBJECT
public:
    explicit StoredTareForm(QWidget *parent = nullptr);
    ~StoredTareForm() override;

    void setUpList();
    void showChosenTare(const QModelIndex &index);
    void closeForm();       // 退出
    void refreshList();     // 刷新
    void toggleFindPanel(); // 查找: shows or hides the find panel
    void addTare();         // 添加
    void deleteTare();      // 删除
    void saveTare();        // 保存
    // Moves the list to the row of the plate typed into the find edit.
    void findTypedPlate();

    QSqlQueryModel *list() const { return m_list; }
    QTableView *grid() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearEdits();
    void takeRow(const StoredTares::Row &row);

    std::unique_ptr<Ui::StoredTareForm> ui;
    QSqlQueryModel *m_list = nullptr; // ADOQuery11
    LoadedRow::Snapshot m_loaded;     // the row taken into the edits
};

// Creates the stored-tare form, shows it modally and frees it (the main window's 皮重信息设置 and the
// weighing screen's 皮重查询设置).
int ShowStoredTareForm(QWidget *parent);

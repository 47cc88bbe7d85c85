#pragma once

#include <QDialog>

#include <memory>

class QModelIndex;
class QSqlQueryModel;
class QTableView;

namespace Ui {
class Tfmunitpizong;
}

// The stored tares (dict_pz): list, add, change, delete and find by plate. The form tests no function
// right; the weighing screen's 存皮 is the guarded way of storing a tare.
class Tfmunitpizong : public QDialog {
    Q_OBJECT
public:
    explicit Tfmunitpizong(QWidget *parent = nullptr);
    ~Tfmunitpizong() override;

    void FormCreate();
    void suiDBGrid1CellClick(const QModelIndex &index);
    void ToolButton1Click();  // 退出
    void ToolButton13Click(); // 刷新
    void ToolButton14Click(); // 首项
    void ToolButton15Click(); // 前项
    void ToolButton16Click(); // 后项
    void ToolButton17Click(); // 末项
    void ToolButton11Click(); // 查找: shows or hides the find panel
    void ToolButton4Click();  // 添加
    void ToolButton6Click();  // 删除
    void ToolButton8Click();  // 保存
    // Moves the list to the row of the plate typed into the find edit.
    void suiEdit5KeyUp();

    QSqlQueryModel *list() const { return m_list; }
    QTableView *grid() const;
    int currentRow() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relist();
    void moveTo(int row);
    void clearEdits();

    std::unique_ptr<Ui::Tfmunitpizong> ui;
    QSqlQueryModel *m_list = nullptr; // ADOQuery11
};

// Creates the stored-tare form, shows it modally and frees it (the main window's 皮重信息设置 and the
// weighing screen's 皮重查询设置).
int ShowStoredTareForm(QWidget *parent);

#pragma once

#include <QDialog>

#include <memory>

class QSqlQueryModel;

namespace ColumnChooser {
struct Outcome;
}

namespace Ui {
class Tfmbrush;
}

// The column chooser: which columns of the current list are shown, and in which order. Each
// double-click and move is stored in dict_sz at once; "确定" applies the choice to the caller's list.
class ColumnChooserForm : public QDialog
{
    Q_OBJECT
public:
    explicit ColumnChooserForm(QWidget *parent = nullptr);
    ~ColumnChooserForm() override;

    void listColumns();
    void toggleColumnShown();
    void moveColumnUp();   // 上移
    void moveColumnDown(); // 下移
    void applyColumns();   // 确定
    void cancel();         // 取消

    QSqlQueryModel *rowsModel() const { return m_rows; }
    // The row of the grid showing `column` (jdywmc), or -1.
    int rowOf(const QString &column) const;
    void setCurrentRow(int row);
    int currentRow() const;

private:
    bool listRows();
    void moveCurrent(bool up);
    void followOutcome(const ColumnChooser::Outcome &outcome, const QString &column);
    QString cell(int row, int column) const;

    std::unique_ptr<Ui::Tfmbrush> ui;
    QSqlQueryModel *m_rows = nullptr;
};

// Creates the column chooser over the current list, shows it modally and frees it.
int ShowColumnChooser(QWidget *parent);

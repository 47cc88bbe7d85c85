#pragma once

#include <QDialog>

#include <memory>

class QSqlQueryModel;
class WindowedListModel;
struct ListSource;

namespace ColumnChooser {
struct Outcome;
}

namespace Ui {
class ColumnChooserForm;
}

// The column chooser: which columns of the caller's list are shown, and in which order. Each
// double-click and move is stored in dict_sz at once; "确定" hands the chosen columns back into the
// caller's source and lists them in its list model.
class ColumnChooserForm : public QDialog
{
    Q_OBJECT
public:
    ColumnChooserForm(ListSource *source, WindowedListModel *list, QWidget *parent = nullptr);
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
    void setUp();
    QString table() const;
    QString keyColumn() const;

    std::unique_ptr<Ui::ColumnChooserForm> ui;
    QSqlQueryModel *m_rows = nullptr;
    ListSource *m_source = nullptr;
    WindowedListModel *m_list = nullptr;
};

// Creates the column chooser over the caller's list, shows it modally and frees it. `source` holds the
// chosen columns and titles afterwards.
int ShowColumnChooser(QWidget *parent, ListSource *source, WindowedListModel *list);

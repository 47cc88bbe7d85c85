#pragma once

#include "frame/conditiongrid.h"

#include <QDialog>

#include <memory>

class WindowedListModel;

namespace Ui {
class ConditionGridForm;
}

// The condition grid: conditions over the finished weighing records, row by row, stored in t_zhcx_t
// and run into the caller's list model. Opening it fills the caller's source with DICT_CZJL and leaves
// it so. The grid's additions, changes and deletions stay pending until "开始查询" stores them.
class ConditionGridForm : public QDialog
{
    Q_OBJECT
public:
    enum Column { Relation, Item, Operator, Value };

    ConditionGridForm(ListSource *source, WindowedListModel *list, QWidget *parent = nullptr);
    ~ConditionGridForm() override;

    void loadDefaultConditions();
    void reloadStoredConditions();
    void goToFirst();
    void goToPrevious();
    void goToNext();
    void goToLast();
    void addCondition();
    void deleteCondition();
    void runQuery();
    void exitForm();
    // Entering a cell of `row`: the calendar floats over the 取值 of date and time items.
    void placeDatePicker(int row);
    // The calendar closed on a date: it goes into the current row's 取值.
    void takePickedDate();

    QList<ConditionGrid::Condition> rows() const;
    void setRows(const QList<ConditionGrid::Condition> &rows);
    // The choices a cell offers; empty for free text.
    QStringList choicesFor(int row, int column) const;
    // The condition "开始查询" ran; empty while none ran.
    const LastCondition &condition() const { return m_condition; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp();
    void appendRow(const ConditionGrid::Condition &condition);
    QString cellText(int row, int column) const;
    void moveTo(int row);
    void warn(const QString &text);

    std::unique_ptr<Ui::ConditionGridForm> ui;
    QStringList m_items;
    LastCondition m_condition;
    ListSource *m_source = nullptr;
    WindowedListModel *m_list = nullptr;
};

// Creates the condition grid over the caller's source and list, shows it modally and frees it; Accepted
// when a query ran.
int ShowConditionGrid(QWidget *parent, ListSource *source, WindowedListModel *list);

#pragma once

#include "frame/forms/handlertable.h"

class QAbstractItemView;

// The record forms' tool bar over their list grid (dictionaries, plan orders, box lists, stored tares,
// the analyses and the weighing browser). Each form names its buttons alike: 退出 ToolButton1, 刷新
// ToolButton13, 首项 to 末项 ToolButton14 to ToolButton17, 查找 ToolButton11, 筛选 ToolButton12, 添加
// ToolButton4, 修改 ToolButton5, 删除 ToolButton6, 保存 ToolButton8. The moves are the same on every
// form and live here; the other buttons call the form's own handlers, which keep its right checks.
class RecordToolBar
{
public:
    void goToFirst();    // 首项
    void goToPrevious(); // 前项
    void goToNext();     // 后项
    void goToLast();     // 末项
    // The grid's current row, -1 when none.
    int currentRow() const;

    // The form's handlers of the other buttons; a button left empty is not bound (the form may not show
    // it, or binds it otherwise).
    template <class Form> struct Handlers
    {
        void (Form::*exit)() = nullptr;    // ToolButton1
        void (Form::*refresh)() = nullptr; // ToolButton13
        void (Form::*find)() = nullptr;    // ToolButton11
        void (Form::*columns)() = nullptr; // ToolButton12
        void (Form::*add)() = nullptr;     // ToolButton4
        void (Form::*edit)() = nullptr;    // ToolButton5
        void (Form::*remove)() = nullptr;  // ToolButton6
        void (Form::*save)() = nullptr;    // ToolButton8
    };

    // How a move marks the row it reaches: as the grid's own selection behaviour does, or by selecting the
    // whole row from its first shown column (the lists whose rows are read as a whole).
    enum class Marking { Current, WholeRow };

protected:
    template <class Form>
    void bindRecordToolBar(Form *form, QAbstractItemView *grid, const Handlers<Form> &handlers,
                           Marking marking = Marking::Current);

    // Moves to `row`, kept inside the list, in the column the cursor is in; nothing on an empty list.
    void moveTo(int row);

private:
    QAbstractItemView *m_listGrid = nullptr;
    Marking m_marking = Marking::Current;
};

template <class Form>
void RecordToolBar::bindRecordToolBar(Form *form, QAbstractItemView *grid, const Handlers<Form> &handlers,
                                      Marking marking)
{
    m_listGrid = grid;
    m_marking = marking;
    bindHandlers<Form>(form, {{"ToolButton14", &Form::goToFirst},
                              {"ToolButton15", &Form::goToPrevious},
                              {"ToolButton16", &Form::goToNext},
                              {"ToolButton17", &Form::goToLast}});
    const HandlerRow<Form> rows[] = {{"ToolButton1", handlers.exit},   {"ToolButton13", handlers.refresh},
                                     {"ToolButton11", handlers.find},  {"ToolButton12", handlers.columns},
                                     {"ToolButton4", handlers.add},    {"ToolButton5", handlers.edit},
                                     {"ToolButton6", handlers.remove}, {"ToolButton8", handlers.save}};
    for (const HandlerRow<Form> &row : rows)
        if (row.handler)
            bindHandlers<Form>(form, {row});
}

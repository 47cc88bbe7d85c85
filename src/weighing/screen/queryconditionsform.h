#pragma once

#include "platform/windowedlistmodel.h"
#include "weighing/records/queryconditions.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class WindowedListModel;

namespace Ui {
class QueryConditionsForm;
}

// The query-conditions dialog: narrows a list of weighing records by weighing times, ticket numbers,
// field values and completion, runs the statement into the caller's list model and records it as the last
// condition. The caller hands in the list (its table with the loaded columns and titles).
class QueryConditionsForm : public QDialog
{
    Q_OBJECT
public:
    QueryConditionsForm(const ListSource &list, WindowedListModel *model, QWidget *parent = nullptr);
    // Without a list: for a twin whose "确定" composes its own statement.
    explicit QueryConditionsForm(QWidget *parent = nullptr);
    ~QueryConditionsForm() override;

    // The list "确定" narrows.
    const ListSource &list() const { return m_list; }

    void setUpConditionFields();
    // A field row's label button: its value box on or off.
    void switchField(int row);
    // A field row's toggle: "且" and "或" in turn.
    void switchAndOr(int row);
    // A field row's "---": picks the value from the lookup list.
    void pickFieldValue(int row);
    void switchTimeFrom1();
    void switchTimeTo1();
    void switchTimeFrom2();
    void switchTimeTo2();
    void switchTicketFrom();
    void switchTicketTo();
    virtual void applyConditions(); // 确定 (the report twin adds its conditions to a stored statement)

    // What the controls hold now, as "确定" composes it.
    QueryConditions::Conditions conditions() const;
    // The condition "确定" ran or recorded; empty while none.
    const LastCondition &condition() const { return m_condition; }

    QWidget *valueBox(int row) const;
    QString boxText(int row) const;
    void setBoxText(int row, const QString &text);

protected:
    void setCondition(const LastCondition &condition) { m_condition = condition; }

private:
    // A control that takes part or not: enabled on a window-coloured ground, or disabled on grey.
    static void setOn(QWidget *control, bool on);
    void switchRangeEnd(QWidget *date, QWidget *time);
    void switchBound(QLineEdit *edit);

    std::unique_ptr<Ui::QueryConditionsForm> ui;
    QList<QPushButton *> m_labels;
    QList<QPushButton *> m_toggles;
    QList<QWidget *> m_boxes;
    QList<QPushButton *> m_pickers;
    LastCondition m_condition;
    ListSource m_list;
    WindowedListModel *m_model = nullptr;
};

// Creates the dialog over `list` showing in `model`, shows it modally and frees it; Accepted when it ran.
int ShowQueryConditions(QWidget *parent, const ListSource &list, WindowedListModel *model);

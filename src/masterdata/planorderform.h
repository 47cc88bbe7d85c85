#pragma once

#include "masterdata/planorderstore.h"
#include "masterdata/recordlistform.h"

#include <QVector>

#include <memory>

class QLineEdit;
class QModelIndex;

namespace Ui {
class PlanOrderForm;
}

// The plan orders (dict_jhgl): the list on the left, the entry panel on the right. The four function
// rights 111 to 114 are read each time their command runs; nothing is hidden. A new plan's number is
// shown by 添加 and reserved by 保存, in the transaction that inserts the plan.
class PlanOrderForm : public RecordListForm
{
    Q_OBJECT
public:
    explicit PlanOrderForm(QWidget *parent = nullptr);
    ~PlanOrderForm() override;

    void setUpList();
    void loadClickedRow(int row) override;
    void loadClickedRow(const QModelIndex &index);
    void exitForm();             // 退出
    void findRecords() override; // 查找
    void addRecord();            // 添加
    void deleteRecord();         // 删除
    // 保存; true when the plan was stored.
    bool save();
    // The "---" buttons beside the fields, by the field's column (业务类别, 货物名称 ...).
    void lookUp(const QString &column);
    // Enter in a field of the entry panel, by its position in PlanOrders::columns().
    void advanceFromField(int field);

    // The field of a column of PlanOrders::columns(); 是否完成 is the drop-down's edit.
    QLineEdit *field(int index) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool enterPressed(QObject *watched) override;
    void rowDeleted() override;

private:
    void relabel();
    // Shows the stored plan and remembers it as the plan loaded; false when it could not be read.
    bool showPlan(qlonglong serial);
    PlanOrders::Fields fields() const;
    void setFields(const PlanOrders::Fields &values);
    QWidget *fieldWidget(int index) const;

    std::unique_ptr<Ui::PlanOrderForm> ui;
    // The plan and task numbers that the last 添加 showed; empty otherwise.
    QString m_shownPlanNo;
    QString m_shownTaskNo;
    bool m_shownFromCounter = false; // the plan number is the counter's next one
    QVector<int> m_designedLimits;   // the fields' limits for typing, 0 for none
};

// Creates the plan form, shows it modally and frees it.
int ShowPlanOrderForm(QWidget *parent);

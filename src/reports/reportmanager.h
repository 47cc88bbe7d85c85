#pragma once

#include "platform/reportrunner.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QTreeWidgetItem;

namespace Ui {
class TF_Main;
}

// The report manager: report types as a tree, the definitions of the chosen type as a list, and the
// commands add, delete, choose columns, design and run. ReportMode "1" allows every command, any other
// mode only running and help. Every activation re-reads LocPara.ini and connects the central database.
class TF_Main : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Main(QWidget *parent = nullptr);
    ~TF_Main() override;

    // False when the program is to end (the operator refused to go on without the central database).
    bool FormActivate();
    void FormShow();
    void TreeView1Click();
    void PopupMenu1Popup();

    void ToolButton5Click();  // No1：增加报表
    void ToolButton12Click(); // No5：删除报表
    void ToolButton6Click();  // No2：选择报表显示字段
    void ToolButton4Click();  // No3：设计报表字段排放
    void ToolButton3Click();  // No4：报表执行查询 (also a double-click on the list)
    void ToolButton2Click();  // 帮助
    void ToolButton1Click();  // 退出

    // The grid report that the design command and the report runs print through.
    Report::ReportRunner &RMReport1() { return m_report; }
    QMenuBar *mainMenu() const { return m_mainMenu; }
    QMenu *popupMenu() const { return m_popup; }
    QAction *menuItem(const QString &name) const;
    QTreeWidgetItem *treeRoot() const;

    // What ends the program when the operator refuses to run offline; tests replace it (empty restores).
    static void setProgramEnd(std::function<void()> end);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool designMode() const;
    bool refuseInQueryMode() const;
    void runModal(QDialog &dialog);
    void openDefinitionForm();
    void openReportConditions();
    void endProgram();

    std::unique_ptr<Ui::TF_Main> ui;
    Report::ReportRunner m_report;
    QMenuBar *m_mainMenu = nullptr;
    QMenu *m_popup = nullptr;
    bool m_shown = false;
    bool m_ending = false;
};

// Creates the report manager, runs it modally and discards it.
int ShowReportManager(QWidget *parent);

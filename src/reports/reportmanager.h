#pragma once

#include "platform/widgets/reportrunner.h"
#include "reports/reportrunstate.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QTreeWidgetItem;

namespace Ui {
class ReportManager;
}

// What the report manager allows: every command for report settings, only running and help for report
// queries.
enum class ReportManagerMode { Query, Design };

// The report manager: report types as a tree, the definitions of the chosen type as a list, and the
// commands add, delete, choose columns, design and run. The design mode allows every command, the query
// mode only running and help. Every activation re-reads LocPara.ini and connects the central database.
class ReportManager : public QDialog
{
    Q_OBJECT
public:
    explicit ReportManager(ReportManagerMode mode = ReportManagerMode::Query, QWidget *parent = nullptr);
    ~ReportManager() override;

    // False when the program is to end (the operator refused to go on without the central database).
    bool connectCentralDatabase();
    void loadReportTypes();
    void listReportsOfType();
    void enablePopupCommands();

    void addReport();           // No1：增加报表
    void deleteReport();        // No5：删除报表
    void chooseReportColumns(); // No2：选择报表显示字段
    void designReport();        // No3：设计报表字段排放
    void runReport();           // No4：报表执行查询 (also a double-click on the list)
    void openHelp();            // 帮助
    void exitForm();            // 退出

    ReportManagerMode mode() const { return m_mode; }
    // What the last run command handed to its period selector or query conditions.
    const ReportRunState &reportRun() const { return m_run; }

    // The grid report that the design command and the report runs print through.
    Report::ReportRunner &reportRunner() { return m_report; }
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

    ReportManagerMode m_mode;
    std::unique_ptr<Ui::ReportManager> ui;
    Report::ReportRunner m_report;
    ReportRunState m_run;
    QMenuBar *m_mainMenu = nullptr;
    QMenu *m_popup = nullptr;
    bool m_shown = false;
    bool m_ending = false;
};

// Creates the report manager in `mode`, runs it modally and discards it.
int ShowReportManager(QWidget *parent, ReportManagerMode mode);

#pragma once

#include "reports/periodselector.h"
#include "reports/reportrun.h"
#include "reports/reportrunstate.h"

#include <QDialog>

#include <memory>

class QDateEdit;
class QPushButton;
class QSpinBox;

namespace Report {
class ReportRunner;
}

namespace Ui {
class PeriodSelectorForm;
}

// The four period selectors of the report runs share one layout; each shows the controls of its period.
// "查询" runs the report it is given for the chosen period through the report manager's grid
// report and closes after the preview; "关闭" closes without running.
class PeriodSelectorForm : public QDialog
{
    Q_OBJECT
public:
    ~PeriodSelectorForm() override;

    void setPeriodToToday();
    // 查询; the outcome tells whether the selector closed (after a preview) or stays open.
    ReportRuns::Outcome runQuery();
    ReportPeriod period() const;

    QDateEdit *dateEdit() const;
    QSpinBox *yearEdit() const;
    QSpinBox *partEdit() const;
    QPushButton *runButton() const;
    QPushButton *closeButton() const;

protected:
    PeriodSelectorForm(ReportPeriod::Kind kind, const ReportRunState &run, Report::ReportRunner &report,
                       QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::PeriodSelectorForm> ui;
    ReportPeriod::Kind m_kind;
    ReportRunState m_run;
    Report::ReportRunner &m_report;
};

// "选择日期查询": one day.
class DayPeriodForm : public PeriodSelectorForm
{
    Q_OBJECT
public:
    DayPeriodForm(const ReportRunState &run, Report::ReportRunner &report, QWidget *parent = nullptr);
    void runReportForPeriod() { runQuery(); }
};

// "选择月份查询": a month of a year.
class MonthPeriodForm : public PeriodSelectorForm
{
    Q_OBJECT
public:
    MonthPeriodForm(const ReportRunState &run, Report::ReportRunner &report, QWidget *parent = nullptr);
    void runReportForPeriod() { runQuery(); }
};

// "选择季度查询": a quarter of a year.
class QuarterPeriodForm : public PeriodSelectorForm
{
    Q_OBJECT
public:
    QuarterPeriodForm(const ReportRunState &run, Report::ReportRunner &report, QWidget *parent = nullptr);
    void runReportForPeriod() { runQuery(); }
};

// "选择年查询": a year.
class YearPeriodForm : public PeriodSelectorForm
{
    Q_OBJECT
public:
    YearPeriodForm(const ReportRunState &run, Report::ReportRunner &report, QWidget *parent = nullptr);
    void runReportForPeriod() { runQuery(); }
};

#pragma once

#include "frame/listbuilders.h"
#include "reports/reportrunstate.h"
#include "weighing/screen/queryconditionsform.h"

namespace Report {
class ReportRunner;
}

namespace ReportConditions {

// A report's stored statement with the dialog's conditions: a stored where part is kept in parentheses
// and the conditions added in parentheses with "and", so that an "或" row cannot widen the stored
// condition; the group part follows. Every value is bound. Empty, with the reason in `error`, when the
// stored statement is not a single select.
BoundStatement statement(const QString &stored, const QueryConditions::Conditions &conditions,
                         QString *error = nullptr);

} // namespace ReportConditions

// "查询条件" of a report by query conditions: the query-conditions dialog's controls (the record range
// starting on "完成"), whose "确定" runs the report's stored statement with them and previews it
// through the report's template. It neither reads nor changes a form's list.
class ReportConditionsForm : public QueryConditionsForm
{
    Q_OBJECT
public:
    ReportConditionsForm(const ReportRunState &run, Report::ReportRunner &report, QWidget *parent = nullptr);

    void runReportWithConditions(); // 确定
    void applyConditions() override { runReportWithConditions(); }

private:
    ReportRunState m_run;
    Report::ReportRunner &m_report;
};

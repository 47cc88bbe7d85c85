/*
 * Runs a report's stored statement under the conditions picked in the query-conditions dialog.
 * ReportConditions::statement checks and rewrites the statement. runReportWithConditions reads the
 * rows apart from the window under a progress window, loads the report's template and previews it.
 * The dialog closes only after a preview.
 */
#include "reports/reportconditions.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportrunner.h"
#include "reports/reportdefinition.h"
#include "reports/reportrun.h"
#include "reports/reportrunstate.h"

#include <QRadioButton>

namespace ReportConditions {

BoundStatement statement(const QString &stored, const QueryConditions::Conditions &conditions, QString *error)
{
    // The check comes before any rewriting, so a statement with a second command or a comment
    // never gets the conditions appended.
    if (!IsSingleSelect(stored)) {
        if (error)
            *error = QStringLiteral("报表语句不是单条查询语句");
        return {};
    }
    const BoundStatement terms = QueryConditions::conditionTerms(conditions);
    const QString condition = QStringLiteral("(") + terms.sql.trimmed() + QStringLiteral(")");
    return {QStringLiteral(" ") + RestrictReportStatement(stored, condition) + QStringLiteral(" "),
            terms.binds};
}

} // namespace ReportConditions

ReportConditionsForm::ReportConditionsForm(const ReportRunState &run, Report::ReportRunner &report,
                                           QWidget *parent)
    : QueryConditionsForm(parent), m_run(run), m_report(report)
{
    setObjectName(QStringLiteral("fmzhacx_fz"));
    if (auto *finished = findChild<QRadioButton *>(QStringLiteral("spt_wc")))
        finished->setChecked(true);
}

void ReportConditionsForm::runReportWithConditions()
{
    QString reason;
    const BoundStatement s = ReportConditions::statement(m_run.ReportStatement, conditions(), &reason);
    // An empty statement is the only failure sign from statement(); the reason it filled goes into
    // the warning.
    if (s.sql.isEmpty()) {
        MessageLayer::warning(this, QStringLiteral("提示"), ReportRuns::RunFailedText(reason));
        return;
    }
    // A year of records is read and spooled apart from the window, under the reports' progress window.
    Report::ReportData rows;
    // When the main connection is shown as closed, no rows are read, yet the template still loads
    // and previews with empty data.
    if (!ClosedConnectionShown(DM().mainConnect())) {
        QString why;
        const ReportRuns::FillResult read = ReportRuns::RunWithProgress(
            this, [&](const std::function<void(int)> &progress, const std::atomic<bool> *stop) {
                return ReportRuns::SpoolApart(DM().mainConnect(), s.sql, s.binds, &rows, &why, progress,
                                              stop);
            });
        if (read == ReportRuns::FillResult::Stopped) {
            // Nothing was previewed or changed: the form stays open for other conditions.
            MessageLayer::information(this, QStringLiteral("提示"), ReportRuns::RunStoppedText());
            return;
        }
        // A failed read is reported but does not stop the run: the preview still opens with
        // whatever SpoolApart left in rows.
        if (read == ReportRuns::FillResult::Failed)
            MessageLayer::warning(this, QStringLiteral("提示"), ReportRuns::RunFailedText(why));
    }
    // Only a cancel at the missing-template question stops here; every other load result goes on
    // to the preview.
    if (m_report.loadOrCreate(this, m_run.ReportTemplatePath, MissingTemplateQuestion()) ==
        Report::ReportRunner::LoadResult::Cancelled)
        return;
    m_report.setData(rows);
    m_report.preview(this);
    accept();
}

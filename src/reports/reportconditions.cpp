#include "reports/reportconditions.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"
#include "platform/report/reportrunner.h"
#include "reports/reportdefinition.h"
#include "reports/reportrunstate.h"

#include <QRadioButton>
#include <QSqlQuery>

namespace ReportConditions {

BoundStatement statement(const QString &stored, const QueryConditions::Conditions &conditions, QString *error)
{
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

ReportConditionsForm::ReportConditionsForm(Report::ReportRunner &report, QWidget *parent)
    : QueryConditionsForm(parent), m_report(report)
{
    setObjectName(QStringLiteral("fmzhacx_fz"));
    if (auto *finished = findChild<QRadioButton *>(QStringLiteral("spt_wc")))
        finished->setChecked(true);
}

void ReportConditionsForm::runReportWithConditions()
{
    const ReportRunState &state = ReportRun();
    QString reason;
    const BoundStatement s = ReportConditions::statement(state.ReportStatement, conditions(), &reason);
    if (s.sql.isEmpty()) {
        MessageLayer::warning(this, QStringLiteral("提示"), QStringLiteral("报表查询失败：") + reason);
        return;
    }
    Report::ReportData rows;
    QSqlQuery query(DM().mainConnect());
    query.setForwardOnly(true);
    try {
        QString why;
        if (!OpenQueryShowError(query, s.sql, s.binds) && !Report::ReportData::spoolQuery(query, &rows, &why))
            MessageLayer::warning(this, QStringLiteral("提示"), QStringLiteral("报表查询失败：") + why);
    } catch (const DbError &e) {
        MessageLayer::warning(this, QStringLiteral("提示"), QStringLiteral("报表查询失败：") + e.message());
    }
    query.finish();
    if (m_report.loadOrCreate(this, state.ReportTemplatePath, MissingTemplateQuestion()) ==
        Report::ReportRunner::LoadResult::Cancelled)
        return;
    m_report.setData(rows);
    m_report.preview(this);
    accept();
}

#include "reports/reportrun.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"
#include "platform/reportrunner.h"
#include "platform/sqldialect.h"
#include "reports/reportdefinition.h"
#include "reports/reportrunstate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace ReportRuns {

namespace {

const QString ScratchTable = QStringLiteral("dict_czjl_cx");
const QString StationMark = QStringLiteral("cx_soft");
const QString RunMark = QStringLiteral("cx_run");

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString *error)
{
    QString reason;
    if (execBound(q, sql, binds, &reason))
        return true;
    return fail(error, reason);
}

// The scratch table's report columns: all of its columns but the marks of a run.
QStringList reportColumns(const QStringList &tableColumns)
{
    QStringList out;
    for (const QString &c : tableColumns)
        if (c.compare(StationMark, Qt::CaseInsensitive) != 0 && c.compare(RunMark, Qt::CaseInsensitive) != 0)
            out << c;
    return out;
}

QString quotedList(const QSqlDatabase &db, const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << SqlDialect::quoteIdentifier(db, n);
    return quoted.join(QLatin1Char(','));
}

} // namespace

bool FillScratchTable(const QSqlDatabase &db, const PeriodStatement &statement, const QString &columnList,
                      const QString &station, Report::ReportData *rows, QString *error)
{
    const QStringList available = reportColumns(TableColumns(db, ScratchTable));
    if (available.isEmpty())
        return fail(error, QStringLiteral("数据表 dict_czjl_cx 无法读取"));
    if (columnList.trimmed().isEmpty())
        return fail(error, QStringLiteral("报表没有选择显示字段"));
    QStringList columns;
    for (const QString &name : columnList.split(QLatin1Char(','))) {
        if (!available.contains(name, Qt::CaseInsensitive))
            return fail(error, QStringLiteral("报表字段“%1”不存在").arg(name));
        columns << name;
    }
    const QString targets = quotedList(db, columns);
    const QString runKey = QUuid::createUuid().toString(QUuid::WithoutBraces);

    QSqlDatabase conn = db;
    if (!conn.transaction())
        return fail(error, conn.lastError().text());
    QSqlQuery q(db);
    QVariantList fillBinds{station, runKey};
    fillBinds += statement.binds;
    // The stored statement is read as a derived table, so that the run's marks join its columns whatever
    // shape its select list has.
    const QString fill = QStringLiteral("insert into ") + ScratchTable + QStringLiteral("(") + targets
                         + QStringLiteral(",") + StationMark + QStringLiteral(",") + RunMark + QStringLiteral(") select ")
                         + targets + QStringLiteral(", ?, ? from (") + statement.sql + QStringLiteral(") cx_rows");
    if (!run(q, QStringLiteral("delete from ") + ScratchTable + QStringLiteral(" where ") + StationMark
                    + QStringLiteral("=?"),
             {station}, error)
        || !run(q, fill, fillBinds, error)) {
        q.finish();
        conn.rollback();
        return false;
    }
    q.finish();
    if (!conn.commit()) {
        const QString reason = conn.lastError().text();
        conn.rollback();
        return fail(error, reason);
    }

    // Only the definition's columns come back: the others of the scratch table are empty in this run.
    QString read = QStringLiteral("select ") + targets + QStringLiteral(" from ") + ScratchTable
                   + QStringLiteral(" where ") + RunMark + QStringLiteral("=?");
    if (statement.orderByTime)
        read += QStringLiteral(" order by 称重时间1 ");
    QSqlQuery &report = DM().adqreport();
    try {
        if (OpenQueryShowError(report, read, {runKey}))
            return fail(error, QStringLiteral("数据库连接没有打开"));
    } catch (const DbError &e) {
        return fail(error, e.message());
    }
    *rows = Report::ReportData::fromQuery(report);
    report.finish();
    return true;
}

QString RunFailedText(const QString &reason)
{
    return QStringLiteral("报表查询失败：") + reason;
}

Outcome RunPeriodReport(QWidget *parent, QWidget *previewParent, Report::ReportRunner &runner,
                        const ReportPeriod &period)
{
    const ReportRunState &state = ReportRun();
    const QSqlDatabase db = DM().mainConnect();
    QString reason;
    if (!IsSingleSelect(state.ReportStatement)) {
        reason = QStringLiteral("报表语句不是单条查询语句");
    } else {
        const PeriodStatement statement = RestrictToPeriod(state.ReportStatement, MakePeriodCondition(db, period));
        Report::ReportData rows;
        if (FillScratchTable(db, statement, state.ReportColumnList, Shared().CurSoftNo, &rows, &reason)) {
            if (runner.loadOrCreate(parent, state.ReportTemplatePath, MissingTemplateQuestion())
                == Report::ReportRunner::LoadResult::Cancelled)
                return Outcome::Cancelled;
            runner.setData(rows);
            runner.preview(previewParent);
            return Outcome::Previewed;
        }
    }
    MessageLayer::warning(parent, QStringLiteral("提示"), RunFailedText(reason));
    return Outcome::Failed;
}

} // namespace ReportRuns

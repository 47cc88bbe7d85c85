/*
 * Runs report queries away from the window thread and hands their rows to the grid report. A
 * period report goes through fillJob, which works in one transaction: it clears this station's
 * rows from the shared scratch table, inserts the period-restricted statement's rows under a new
 * run key, spools exactly that key's rows back, and only then commits; any stop or failure rolls
 * the whole run back. runJobApart runs either fillJob or the plain spoolJob through
 * CheckAnalysis::RunApart and feeds the shared rowsRead counter to the progress callback.
 * RunWithProgress supplies that callback and the stop flag from a modal progress window, and
 * RunPeriodReport chains restriction, fill, template loading and preview.
 */
#include "reports/reportrun.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/sqldialect.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportrunner.h"
#include "reports/checkanalysis.h"
#include "reports/reportdefinition.h"
#include "reports/reportrunstate.h"

#include <QProgressDialog>

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace ReportRuns {

namespace {

// The scratch table is shared by every station; StationMark and RunMark name the columns that tag
// each stored row with its station and its run.
const QString ScratchTable = QStringLiteral("dict_czjl_cx");
const QString StationMark = QStringLiteral("cx_soft");
const QString RunMark = QStringLiteral("cx_run");

// The reason is written only when the caller gave a place for it; the constant false lets a check
// end with a single return.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// The scratch table's report columns: all of its columns but the marks of a run.
QStringList reportColumns(const QStringList &tableColumns)
{
    // Names are compared ignoring case, so the table columns (a, CX_SOFT, b, cx_run) give (a, b).
    QStringList out;
    for (const QString &c : tableColumns)
        if (c.compare(StationMark, Qt::CaseInsensitive) != 0 && c.compare(RunMark, Qt::CaseInsensitive) != 0)
            out << c;
    return out;
}

// The FillResult form of fail: it stores the reason and gives Failed.
FillResult failed(QString *error, const QString &reason)
{
    fail(error, reason);
    return FillResult::Failed;
}

// Each name is quoted by SqlDialect for this connection before joining, so the insert and select
// lists carry the same quoted names.
QString quotedList(const QSqlDatabase &db, const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << SqlDialect::quoteIdentifier(db, n);
    return quoted.join(QLatin1Char(','));
}

} // namespace

namespace {

// The fill and read-back of one run over `reader`'s connection. The rows are read back before the commit,
// so a run stopped at any step is rolled back whole and the station's earlier rows stay as they were.
FillResult fillJob(CheckAnalysis::Reader &reader, const PeriodStatement &statement, const QString &columnList,
                   const QString &station, Report::ReportData *rows, std::atomic<int> *rowsRead,
                   QString *error)
{
    const QSqlDatabase &db = reader.database();
    // An empty list means the scratch table's columns could not be read, so the run stops before
    // any transaction starts.
    const QStringList available = reportColumns(TableColumns(db, ScratchTable));
    if (available.isEmpty())
        return failed(error, QStringLiteral("数据表 dict_czjl_cx 无法读取"));
    if (columnList.trimmed().isEmpty())
        return failed(error, QStringLiteral("报表没有选择显示字段"));
    QStringList columns;
    // The list is split on commas without trimming, so "a, b" looks up " b" and fails unless such
    // a column exists; a match ignores case, but the name is kept as written.
    for (const QString &name : columnList.split(QLatin1Char(','))) {
        if (!available.contains(name, Qt::CaseInsensitive))
            return failed(error, QStringLiteral("报表字段“%1”不存在").arg(name));
        columns << name;
    }
    const QString targets = quotedList(db, columns);
    // The read-back selects by this key alone, so rows that other stations store in the shared
    // table never join this run.
    const QString runKey = QUuid::createUuid().toString(QUuid::WithoutBraces);

    QSqlDatabase conn = db;
    if (!conn.transaction())
        return failed(error, conn.lastError().text());
    // Every exit after the transaction starts goes through undo, so the delete and the insert are
    // discarded together.
    const auto undo = [&conn](FillResult result) {
        conn.rollback();
        return result;
    };
    // The binds follow the placeholders in order: the two in the outer select list (station, run
    // key) come before the stored statement's own, e.g. binds (t1, t2) give (station, key, t1,
    // t2).
    QVariantList fillBinds{station, runKey};
    fillBinds += statement.binds;
    // The stored statement is read as a derived table, so that the run's marks join its columns whatever
    // shape its select list has.
    const QString fill = QStringLiteral("insert into ") + ScratchTable + QStringLiteral("(") + targets +
                         QStringLiteral(",") + StationMark + QStringLiteral(",") + RunMark +
                         QStringLiteral(") select ") + targets + QStringLiteral(", ?, ? from (") +
                         statement.sql + QStringLiteral(") cx_rows");
    // A failed delete skips the insert; a stop is reported as Stopped rather than as the reader's
    // error.
    if (!reader.run(QStringLiteral("delete from ") + ScratchTable + QStringLiteral(" where ") + StationMark +
                        QStringLiteral("=?"),
                    {station}) ||
        !reader.run(fill, fillBinds)) {
        if (reader.stopped())
            return undo(FillResult::Stopped);
        return undo(failed(error, reader.error()));
    }

    // Only the definition's columns come back: the others of the scratch table are empty in this run.
    QString read = QStringLiteral("select ") + targets + QStringLiteral(" from ") + ScratchTable +
                   QStringLiteral(" where ") + RunMark + QStringLiteral("=?");
    if (statement.orderByTime)
        read += QStringLiteral(" order by 称重时间1 ");
    {
        // Forward-only, because the rows are read once, in order.
        QSqlQuery report(db);
        report.setForwardOnly(true);
        QString reason;
        if (!execBound(report, read, {runKey}, &reason))
            return undo(failed(error, reason));
        // Spooled as they are read, so that a year of records holds a few blocks of rows, not all.
        Report::ReportData spooled;
        // The callback publishes the running count for the progress window and returns false to
        // end the spool once the reader is stopped.
        const bool read = Report::ReportData::spoolQuery(report, &spooled, &reason, [&](int count) {
            rowsRead->store(count);
            return !reader.stopped();
        });
        // The result set is released before the transaction is committed or rolled back.
        report.finish();
        // A stop is checked before the read's outcome, so a spool cut short by it gives Stopped,
        // not Failed.
        if (reader.stopped())
            return undo(FillResult::Stopped);
        if (!read)
            return undo(failed(error, reason));
        *rows = std::move(spooled);
    }
    // A stop that arrives after the read-back still rolls the run back instead of committing.
    if (reader.stopped())
        return undo(FillResult::Stopped);
    if (!conn.commit())
        return undo(failed(error, conn.lastError().text()));
    return FillResult::Filled;
}

} // namespace

bool FillScratchTable(const QSqlDatabase &db, const PeriodStatement &statement, const QString &columnList,
                      const QString &station, Report::ReportData *rows, QString *error)
{
    // This form runs on the caller's thread and connection; the row counter is only a local
    // target, and Stopped and Failed both give false.
    CheckAnalysis::Reader reader(db);
    std::atomic<int> rowsRead{0};
    return fillJob(reader, statement, columnList, station, rows, &rowsRead, error) == FillResult::Filled;
}

namespace {

using ApartJob = std::function<FillResult(CheckAnalysis::Reader &reader, Report::ReportData *rows,
                                          std::atomic<int> *rowsRead, QString *error)>;

// Runs `job` on a connection and thread of its own; `*rows` gets its rows only when it filled them.
FillResult runJobApart(const QSqlDatabase &db, const ApartJob &job, Report::ReportData *rows, QString *error,
                       const std::function<void(int rowsRead)> &progress, const std::atomic<bool> *stop)
{
    // The result stays Failed unless the job runs and sets it.
    FillResult result = FillResult::Failed;
    std::atomic<int> rowsRead{0};
    QString reason;
    Report::ReportData read;
    CheckAnalysis::RunApart(
        db,
        [&](CheckAnalysis::Reader &reader) {
            result = job(reader, &read, &rowsRead, &reason);
            return result == FillResult::Filled;
        },
        [&](int) {
            if (progress)
                progress(rowsRead.load());
        },
        nullptr, stop);
    // Rows reach the caller only on Filled, so Stopped or Failed leave `*rows` as it was; the
    // reason is copied out only on Failed.
    if (result == FillResult::Filled)
        *rows = std::move(read);
    else if (result == FillResult::Failed)
        failed(error, reason);
    return result;
}

// A plain read of `sql` with no transaction; a stop before it starts skips the statement entirely.
FillResult spoolJob(CheckAnalysis::Reader &reader, const QString &sql, const QVariantList &binds,
                    Report::ReportData *rows, std::atomic<int> *rowsRead, QString *error)
{
    QSqlQuery query(reader.database());
    query.setForwardOnly(true);
    QString reason;
    Report::ReportData spooled;
    const bool read = !reader.stopped() && execBound(query, sql, binds, &reason) &&
                      Report::ReportData::spoolQuery(query, &spooled, &reason, [&](int count) {
                          rowsRead->store(count);
                          return !reader.stopped();
                      });
    query.finish();
    // A stop outranks a failed read, as in fillJob.
    if (reader.stopped())
        return FillResult::Stopped;
    if (!read)
        return failed(error, reason);
    *rows = std::move(spooled);
    return FillResult::Filled;
}

} // namespace

FillResult FillScratchTableApart(const QSqlDatabase &db, const PeriodStatement &statement,
                                 const QString &columnList, const QString &station, Report::ReportData *rows,
                                 QString *error, const std::function<void(int rowsRead)> &progress,
                                 const std::atomic<bool> *stop)
{
    return runJobApart(
        db,
        [&](CheckAnalysis::Reader &reader, Report::ReportData *read, std::atomic<int> *rowsRead,
            QString *why) { return fillJob(reader, statement, columnList, station, read, rowsRead, why); },
        rows, error, progress, stop);
}

FillResult SpoolApart(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                      Report::ReportData *rows, QString *error,
                      const std::function<void(int rowsRead)> &progress, const std::atomic<bool> *stop)
{
    return runJobApart(
        db,
        [&](CheckAnalysis::Reader &reader, Report::ReportData *read, std::atomic<int> *rowsRead,
            QString *why) { return spoolJob(reader, sql, binds, read, rowsRead, why); },
        rows, error, progress, stop);
}

FillResult RunWithProgress(QWidget *parent, const ApartRun &run)
{
    // A year's rows take long: they are read apart from the window, which paints and can stop them.
    QProgressDialog progress(FillProgressText(0), QStringLiteral("取消"), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("报表"));
    progress.setWindowModality(Qt::ApplicationModal);
    // Auto close and auto reset are off, so the window stays up until the run returns and the
    // dialog is destroyed.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    std::atomic<bool> stop{false};
    // The stop flag is set on the window thread and read by the job's thread, hence the atomic.
    QObject::connect(&progress, &QProgressDialog::canceled, [&stop] { stop = true; });
    progress.show();
    return run([&progress](int rowsRead) { progress.setLabelText(FillProgressText(rowsRead)); }, &stop);
}

QString RunFailedText(const QString &reason)
{
    return QStringLiteral("报表查询失败：") + reason;
}

QString RunStoppedText()
{
    return QStringLiteral("报表查询已取消，报表数据没有改变。");
}

QString FillProgressText(int rowsRead)
{
    // Zero covers the fill phase before any row is read back; 1200 gives "正在读取报表数据……（1200行）".
    if (rowsRead <= 0)
        return QStringLiteral("正在统计报表数据……");
    return QStringLiteral("正在读取报表数据……（%1行）").arg(rowsRead);
}

Outcome RunPeriodReport(QWidget *parent, QWidget *previewParent, const ReportRunState &state,
                        Report::ReportRunner &runner, const ReportPeriod &period)
{
    const QSqlDatabase db = DM().mainConnect();
    QString reason;
    // Only a single select can serve as the derived table that the fill wraps.
    if (!IsSingleSelect(state.ReportStatement)) {
        reason = QStringLiteral("报表语句不是单条查询语句");
    } else {
        // The period becomes a condition on the stored statement, with its values carried as
        // binds.
        const PeriodStatement statement =
            RestrictToPeriod(state.ReportStatement, MakePeriodCondition(db, period));
        Report::ReportData rows;
        const FillResult filled = RunWithProgress(
            parent, [&](const std::function<void(int)> &progress, const std::atomic<bool> *stop) {
                return FillScratchTableApart(db, statement, state.ReportColumnList, Shared().CurSoftNo, &rows,
                                             &reason, progress, stop);
            });
        if (filled == FillResult::Stopped) {
            MessageLayer::information(parent, QStringLiteral("提示"), RunStoppedText());
            return Outcome::Cancelled;
        }
        if (filled == FillResult::Filled) {
            // The template is loaded only after the fill, so cancelling the question drops the
            // rows already read and committed.
            if (runner.loadOrCreate(parent, state.ReportTemplatePath, MissingTemplateQuestion()) ==
                Report::ReportRunner::LoadResult::Cancelled)
                return Outcome::Cancelled;
            runner.setData(rows);
            runner.preview(previewParent);
            return Outcome::Previewed;
        }
    }
    // A statement that is not a single select and a failed fill both end here with their reason.
    MessageLayer::warning(parent, QStringLiteral("提示"), RunFailedText(reason));
    return Outcome::Failed;
}

} // namespace ReportRuns

// A year's period report through the shared scratch table, with 10 000, 100 000 and 1 000 000 records
// in the year (the years 2019, 2020 and 2021 of one database), side by side with the sqlite3 shell
// running the same statements on the same file in one run (begin, delete, fill, read back, commit):
//   summed    the goods' summed net weights (40 rows back)
//   records   the demo day report's statement and columns for every record of the year, by time
// "run" is the fill and read-back apart from the window as the report command does it (worker
// connection, the window's event loop turning, rows spooled as they come); "preview" adds what the
// preview needs before it shows: the demo day report's template laid out over the rows (columns
// measured, page breaks found) and its first and last pages. peak_MiB is the process's peak resident
// memory over the run and the preview. gap_ms is the window thread's longest pause during the run
// (gap_thread_ms its own processor time in that pause), against the same window left idle for as long
// right after (idle_gap_ms), which shows the machine's load.
// Beside them, a report by query conditions over the same years (the records' statement with the year as
// its 称重时间1 range and "完成") against the shell running its statement.
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/report/reportdata.h"
#include "platform/widgets/reportrunner.h"
#include "reports/periodselector.h"
#include "reports/reportconditions.h"
#include "reports/reportrun.h"

#include "benchfigures.h"
#include "benchfolder.h"
#include "benchrun.h"
#include "sqlite3shell.h"
#include "windowgaps.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

struct BenchDatabase
{
    BenchFolder folder;
    QString path = folder.databasePath();
    BenchDatabase()
    {
        if (!folder.ok())
            qFatal("cannot open the database: %s", qPrintable(folder.error()));
        const QString columns = QStringLiteral(
            "称重时间2, 称重时间1, 称重日期, 磅单号, 车号, 业务类别, 品名, 规格, 供货单位, 重量单位, "
            "毛重, 净重, 皮重, 司磅员1, 班次, 是否完成");
        const QString values = QStringLiteral(
            "d || ' 09:30:00', d || ' ' || time(i % 86400, 'unixepoch'), d, 'B' || (? + i), '苏A' || "
            "(10000 + i % 90000), '采购', '螺纹钢' || (i % 40), 'HRB400', '供货单位' || (i % 300), '吨', "
            "30 + i % 20, 20 + i % 15, 10 + i % 5, '司磅员' || (i % 8), '白班', '是'");
        const bool filled =
            fillWeighingsOverDays(columns, values, 10000, 365, QStringLiteral("2019-01-01"), {19000000}) &&
            fillWeighingsOverDays(columns, values, 100000, 366, QStringLiteral("2020-01-01"), {20000000}) &&
            fillWeighingsOverDays(columns, values, 1000000, 365, QStringLiteral("2021-01-01"), {21000000});
        if (!filled)
            qFatal("cannot fill the weighing records");
    }
};

BenchDatabase &database()
{
    static BenchDatabase db;
    return db;
}

int yearOf(int records)
{
    return records == 10000 ? 2019 : records == 100000 ? 2020 : 2021;
}

// The statement with its bound texts written in, for the shell.
QString withLiterals(const PeriodStatement &statement)
{
    QString out;
    int next = 0;
    for (const QChar ch : statement.sql) {
        if (ch == QLatin1Char('?'))
            out += QLatin1Char('\'') + statement.binds.value(next++).toString() + QLatin1Char('\'');
        else
            out += ch;
    }
    return out;
}

// The same window idle for as long as the run took: the gaps the machine's load makes.
void addIdleGaps(BenchFigures &figures, double runMs)
{
    const Gaps idle = WindowGaps::idleFor(int(runMs));
    figures.add("idle_gap_ms", idle.longestMs);
    figures.add("idle_gap_thread_ms", idle.threadBusyMs);
}

void yearReport(benchmark::State &state, const QString &stored, const QString &columns, bool everyRecord)
{
    BenchDatabase &db = database();
    const int records = int(state.range(0));
    const PeriodStatement statement = RestrictToPeriod(
        stored, MakePeriodCondition(DM().mainConnect(), ReportPeriod::ofYear(yearOf(records))));
    QString shellSql =
        QStringLiteral("begin; delete from dict_czjl_cx where cx_soft='1'; insert into dict_czjl_cx(") +
        columns + QStringLiteral(",cx_soft,cx_run) select ") + columns + QStringLiteral(",'1','r' from (") +
        withLiterals(statement) + QStringLiteral(") cx_rows; select ") + columns +
        QStringLiteral(" from dict_czjl_cx where cx_run='r'");
    if (statement.orderByTime)
        shellSql += QStringLiteral(" order by 称重时间1");
    shellSql += QStringLiteral("; commit;");
    Report::ReportRunner runner;
    QString error;
    if (!runner.load(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report/称重日报表.rls"), &error))
        state.SkipWithError(qPrintable(error));
    BenchFigures figures;
    int pages = 0;
    for (auto _ : state) {
        resetPeakResident();
        QElapsedTimer t;
        t.start();
        Report::ReportData rows;
        WindowGaps gaps;
        if (ReportRuns::FillScratchTableApart(
                DM().mainConnect(), statement, columns, QStringLiteral("1"), &rows, &error, [](int) {},
                nullptr) != ReportRuns::FillResult::Filled)
            state.SkipWithError(qPrintable(error));
        const double run = double(t.nsecsElapsed()) / 1e6;
        const Gaps running = gaps.stop();
        figures.add("gap_ms", running.longestMs);
        figures.add("gap_thread_ms", running.threadBusyMs);
        if (rows.rowCount() != (everyRecord ? records : 40))
            state.SkipWithError("the report does not have its rows");
        runner.setData(rows);
        rows = {};
        const Report::ReportDocument doc = runner.prepare();
        pages = doc.pageCount();
        if (doc.page(0).items.isEmpty() || doc.page(pages - 1).items.isEmpty())
            state.SkipWithError("the preview has no pages");
        const double preview = double(t.nsecsElapsed()) / 1e6;
        figures.add("peak_MiB", peakResidentMiB());
        runner.setData({});

        figures.add("run_ms", run);
        figures.add("preview_ms", preview);
        figures.add("sqlite3_ms", sqlite3Milliseconds(db.path, shellSql));
        addIdleGaps(figures, run);
    }
    figures.report(state,
                   {{"run_ms", "sqlite3_ms"}, {"preview_ms", "sqlite3_ms"}, {"gap_ms", "idle_gap_ms"}});
    state.counters["pages"] = pages;
}

void BM_YearSummedVsSqlite3(benchmark::State &state)
{
    yearReport(state,
               QStringLiteral(
                   "  select  品名,sum(净重) as 净重,count (车号) as 车数  from dict_czjl  group by 品名"),
               QStringLiteral("品名,净重,车数"), false);
}
BENCHMARK(BM_YearSummedVsSqlite3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000);

void BM_YearRecordsVsSqlite3(benchmark::State &state)
{
    yearReport(
        state,
        QStringLiteral("  select  \"车号\",\"毛重\",\"皮重\",\"净重\",\"品名\",\"称重时间1\",\"磅单号\"  "
                       "from dict_czjl "),
        QStringLiteral("车号,毛重,皮重,净重,品名,称重时间1,磅单号"), true);
}
BENCHMARK(BM_YearRecordsVsSqlite3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000);

// A report by query conditions ("确定" of its 查询条件): the stored statement with a year's 称重时间1 range
// and "完成", its rows read and spooled apart from the window as the form reads them, and the preview's
// layout; against the shell running the same statement with its rows read whole; its gaps as above.
void BM_ConditionReportVsSqlite3(benchmark::State &state)
{
    BenchDatabase &db = database();
    const int records = int(state.range(0));
    const int year = yearOf(records);
    QueryConditions::Conditions conditions;
    conditions.range1 = {true, QDate(year, 1, 1), QTime(0, 0), QDate(year, 12, 31), QTime(23, 59, 59)};
    conditions.records = QueryConditions::RecordRange::Finished;
    const BoundStatement statement = ReportConditions::statement(
        QStringLiteral("  select  \"车号\",\"毛重\",\"皮重\",\"净重\",\"品名\",\"称重时间1\",\"磅单号\"  "
                       "from dict_czjl "),
        conditions);
    const QString shellSql = withLiterals({statement.sql, statement.binds, false});
    Report::ReportRunner runner;
    QString error;
    if (!runner.load(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report/称重日报表.rls"), &error))
        state.SkipWithError(qPrintable(error));
    BenchFigures figures;
    for (auto _ : state) {
        resetPeakResident();
        QElapsedTimer t;
        t.start();
        Report::ReportData rows;
        WindowGaps gaps;
        if (ReportRuns::SpoolApart(
                DM().mainConnect(), statement.sql, statement.binds, &rows, &error, [](int) {}, nullptr) !=
            ReportRuns::FillResult::Filled)
            state.SkipWithError(qPrintable(error));
        const double runMs = double(t.nsecsElapsed()) / 1e6;
        figures.add("run_ms", runMs);
        const Gaps running = gaps.stop();
        figures.add("gap_ms", running.longestMs);
        figures.add("gap_thread_ms", running.threadBusyMs);
        if (rows.rowCount() != records)
            state.SkipWithError("the report does not have its rows");
        runner.setData(rows);
        rows = {};
        const Report::ReportDocument doc = runner.prepare();
        if (doc.page(0).items.isEmpty() || doc.page(doc.pageCount() - 1).items.isEmpty())
            state.SkipWithError("the preview has no pages");
        figures.add("preview_ms", double(t.nsecsElapsed()) / 1e6);
        figures.add("peak_MiB", peakResidentMiB());
        runner.setData({});
        figures.add("sqlite3_ms", sqlite3Milliseconds(db.path, shellSql));
        addIdleGaps(figures, runMs);
    }
    figures.report(state,
                   {{"run_ms", "sqlite3_ms"}, {"preview_ms", "sqlite3_ms"}, {"gap_ms", "idle_gap_ms"}});
}
BENCHMARK(BM_ConditionReportVsSqlite3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Widgets;
    run.needsSqlite3 = true;
    run.answeredMessages = true;
    return runBenchmarks(argc, argv, run);
}

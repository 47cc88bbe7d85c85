// A year's period report through the shared scratch table, over 1 000 000 weighing records (800 a day from
// 2020-01-01 on, so the year 2021 holds 292 000), side by side with the sqlite3 shell running the same
// statements on the same file in one run (begin, delete, fill, read back, commit):
//   summed    the goods' summed net weights (40 rows back)
//   records   the demo day report's statement and columns for every record of the year, by time
// "ours" is the run apart from the window as the report command does it (worker connection, the window's
// event loop turning, rows handed back); "in_place" the same statements on the window's own connection.
#include "frame/datamodule.h"
#include "platform/report/reportdata.h"
#include "reports/periodselector.h"
#include "reports/reportrun.h"

#include "benchfolder.h"
#include "benchrun.h"
#include "sqlite3shell.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int KRecords = 1000000;

struct BenchDatabase
{
    BenchFolder folder;
    QString path = folder.databasePath();
    BenchDatabase()
    {
        if (!folder.ok())
            qFatal("cannot open the database: %s", qPrintable(folder.error()));
        const bool filled = fillWeighingsByDay(
            QStringLiteral(
                "称重时间2, 称重时间1, 称重日期, 磅单号, 车号, 业务类别, 品名, 规格, 供货单位, 重量单位, "
                "毛重, 净重, 皮重, 司磅员1, 班次, 是否完成"),
            QStringLiteral(
                "d || ' 09:30:00', d || ' 09:10:00', d, 'B' || (20000000 + i), '苏A' || (10000 + i % "
                "90000), '采购', '螺纹钢' || (i % 40), 'HRB400', '供货单位' || (i % 300), '吨', 30 + i "
                "% 20, 20 + i % 15, 10 + i % 5, '司磅员' || (i % 8), '白班', '是'"),
            KRecords);
        if (!filled)
            qFatal("cannot fill the weighing records");
    }
};

BenchDatabase &database()
{
    static BenchDatabase db;
    return db;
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

void yearReport(benchmark::State &state, const QString &stored, const QString &columns, int expectedRows)
{
    BenchDatabase &db = database();
    const PeriodStatement statement =
        RestrictToPeriod(stored, MakePeriodCondition(DM().mainConnect(), ReportPeriod::ofYear(2021)));
    QString shellSql =
        QStringLiteral("begin; delete from dict_czjl_cx where cx_soft='1'; insert into dict_czjl_cx(") +
        columns + QStringLiteral(",cx_soft,cx_run) select ") + columns + QStringLiteral(",'1','r' from (") +
        withLiterals(statement) + QStringLiteral(") cx_rows; select ") + columns +
        QStringLiteral(" from dict_czjl_cx where cx_run='r'");
    if (statement.orderByTime)
        shellSql += QStringLiteral(" order by 称重时间1");
    shellSql += QStringLiteral("; commit;");
    double ours = 0, inPlace = 0, shell = 0;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Report::ReportData rows;
        QString error;
        if (ReportRuns::FillScratchTableApart(
                DM().mainConnect(), statement, columns, QStringLiteral("1"), &rows, &error, [](int) {},
                nullptr) != ReportRuns::FillResult::Filled)
            state.SkipWithError(qPrintable(error));
        ours += double(t.nsecsElapsed()) / 1e6;
        if (rows.rowCount() != expectedRows)
            state.SkipWithError("the report does not have its rows");
        rows = {};

        t.restart();
        if (!ReportRuns::FillScratchTable(DM().mainConnect(), statement, columns, QStringLiteral("1"), &rows,
                                          &error))
            state.SkipWithError(qPrintable(error));
        inPlace += double(t.nsecsElapsed()) / 1e6;
        rows = {};

        shell += sqlite3Milliseconds(db.path, shellSql);
        ++rounds;
    }
    state.counters["ours_ms"] = ours / rounds;
    state.counters["in_place_ms"] = inPlace / rounds;
    state.counters["sqlite3_ms"] = shell / rounds;
    state.counters["ratio"] = ours / shell;
    state.counters["in_place_ratio"] = inPlace / shell;
}

void BM_YearSummedVsSqlite3(benchmark::State &state)
{
    yearReport(state,
               QStringLiteral(
                   "  select  品名,sum(净重) as 净重,count (车号) as 车数  from dict_czjl  group by 品名"),
               QStringLiteral("品名,净重,车数"), 40);
}
BENCHMARK(BM_YearSummedVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_YearRecordsVsSqlite3(benchmark::State &state)
{
    yearReport(
        state,
        QStringLiteral("  select  \"车号\",\"毛重\",\"皮重\",\"净重\",\"品名\",\"称重时间1\",\"磅单号\"  "
                       "from dict_czjl "),
        QStringLiteral("车号,毛重,皮重,净重,品名,称重时间1,磅单号"), 292000);
}
BENCHMARK(BM_YearRecordsVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Widgets;
    run.needsSqlite3 = true;
    run.answeredMessages = true;
    return runBenchmarks(argc, argv, run);
}

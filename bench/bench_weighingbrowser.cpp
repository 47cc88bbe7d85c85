// The finished-records browser and a year's report over 1 000 000 finished weighing records, side by side
// with the sqlite3 shell doing the same work on the same file, in one run:
//   first window   the browser opens, the query-conditions dialog selects every record, the grid shows
//                  its first 100 rows (shell: the same statement with "limit 100"), and the list is
//                  counted (shell: the same window and the count's statement)
//   opening        the same opening in process against the raw engine's best form of its first window:
//                  one prepared forward-only statement of the window's 200 rows read whole; "counted_ms"
//                  is the time until the list's count is known too, against that statement and the
//                  count's statement, "relist" the list alone opened
//                  anew by 刷新 in the open browser, "form" and "dialog" the browser form and its
//                  conditions dialog each created alone
//   title click    a click on the 车号 title sorts the list in the database and the grid shows its first
//                  100 rows again (shell: the statement ordered by 车号 with "limit 100")
//   year report    a summed report of one year through the shared scratch table and back (shell: the
//                  same delete, fill and read in one transaction)
#include "frame/datamodule.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "platform/report/reportdata.h"
#include "platform/windowedlistmodel.h"
#include "reports/periodselector.h"
#include "reports/reportrun.h"
#include "reports/weighingbrowseredit.h"
#include "reports/weighingbrowserform.h"
#include "weighing/screen/queryconditionsform.h"

#include "benchfigures.h"
#include "benchfolder.h"
#include "benchrun.h"
#include "sqlite3shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <functional>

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
        // 800 weighings a day from 2020-01-01 on: about three and a half years.
        const bool filled = fillEveryFieldWeighingsByDay(KRecords, QStringLiteral("1#"));
        if (!filled)
            qFatal("cannot fill the weighing records");
    }
};

BenchDatabase &database()
{
    static BenchDatabase db;
    return db;
}

// The browser's shown columns as the shell selects them, under their captions.
QString shellSelect(const WeighingBrowserForm &form)
{
    const ListSource &s = form.listSource();
    QStringList items;
    for (int i = 0; i < s.columns.size(); ++i)
        items << s.columns.at(i) + QStringLiteral(" as \"") + s.titles.at(i) + QLatin1Char('"');
    return QStringLiteral("select ") + items.join(QLatin1Char(',')) +
           QStringLiteral(",流水号 from DICT_CZJL ");
}

void readRows(const WeighingBrowserForm &form, int count)
{
    const QAbstractItemModel *grid = form.grid()->model();
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            benchmark::DoNotOptimize(grid->index(r, c).data());
}

// A browser that lists every record, as the operator gets it after 查找 without a time range.
std::unique_ptr<WeighingBrowserForm> openBrowser()
{
    ModalRunner::setRunner([](QDialog &d) {
        if (auto *dialog = qobject_cast<QueryConditionsForm *>(&d)) {
            dialog->switchTimeFrom1();
            dialog->applyConditions();
        }
        return d.result();
    });
    auto form = std::make_unique<WeighingBrowserForm>(FinishedBrowser());
    form->askConditionsOnStart();
    return form;
}

// Opens a browser over every record: `shown` gets the time to its first 100 rows, `counted` the time until
// its count is known too (both added up over rounds).
std::unique_ptr<WeighingBrowserForm> openTimed(benchmark::State &state, double *shown,
                                               double *counted = nullptr)
{
    QElapsedTimer t;
    t.start();
    auto form = openBrowser();
    readRows(*form, 100);
    *shown += double(t.nsecsElapsed()) / 1e6;
    while (form->list()->counting())
        QCoreApplication::processEvents();
    if (counted)
        *counted += double(t.nsecsElapsed()) / 1e6;
    if (form->list()->rowCount() != KRecords)
        state.SkipWithError("the browser does not list every record");
    return form;
}

// The opening as the operator waits for it: the first rows shown, and the list counted (the scroll bar
// and "末项" need the count), against the shell reading the same window, and the same window and count.
void BM_BrowserFirstWindowVsSqlite3(benchmark::State &state)
{
    BenchDatabase &db = database();
    BenchFigures figures;
    for (auto _ : state) {
        double shown = 0, counted = 0;
        const auto form = openTimed(state, &shown, &counted);
        figures.add("shown_ms", shown);
        figures.add("counted_ms", counted);
        const QString window =
            shellSelect(*form) + QStringLiteral("where 磅单号<>'' order by 流水号 desc limit 100");
        const QString count = QStringLiteral("select count(*) from DICT_CZJL where 磅单号<>''");
        figures.add("sqlite3_window_ms", sqlite3Milliseconds(db.path, window));
        figures.add("sqlite3_counted_ms", sqlite3Milliseconds(db.path, window + QStringLiteral(";") + count));
    }
    figures.report(state, {{"shown_ms", "sqlite3_window_ms"}, {"counted_ms", "sqlite3_counted_ms"}});
}
BENCHMARK(BM_BrowserFirstWindowVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BrowserOpensVsFirstWindowStatement(benchmark::State &state)
{
    database();
    BenchFigures figures;
    for (auto _ : state) {
        double ours = 0, counted = 0;
        auto form = openTimed(state, &ours, &counted);
        figures.add("ours_ms", ours);
        figures.add("counted_ms", counted);
        // The list alone, opened anew by 刷新 in the open browser: every record, its first rows shown.
        QElapsedTimer r;
        r.start();
        form->refreshList();
        readRows(*form, 100);
        figures.add("relist_ms", double(r.nsecsElapsed()) / 1e6);
        while (form->list()->counting())
            QCoreApplication::processEvents();
        const QString select = shellSelect(*form);
        form.reset();

        // Its parts: the browser form alone, and the conditions dialog alone.
        QElapsedTimer f;
        f.start();
        auto alone = std::make_unique<WeighingBrowserForm>(FinishedBrowser());
        figures.add("form_ms", double(f.nsecsElapsed()) / 1e6);
        f.restart();
        {
            QueryConditionsForm conditions(alone.get());
        }
        figures.add("dialog_ms", double(f.nsecsElapsed()) / 1e6);
        alone.reset();

        QElapsedTimer c;
        c.start();
        {
            QSqlQuery count(DM().mainConnect());
            count.setForwardOnly(true);
            count.exec(QStringLiteral("select count(*) from DICT_CZJL where 磅单号<>''"));
            count.next();
            benchmark::DoNotOptimize(count.value(0));
            count.finish();
        }
        const double countMs = double(c.nsecsElapsed()) / 1e6;
        QElapsedTimer b;
        b.start();
        QSqlQuery q(DM().mainConnect());
        q.setForwardOnly(true);
        q.prepare(select + QStringLiteral("where 磅单号<>'' order by 流水号 desc limit 200"));
        q.exec();
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
        q.finish();
        const double statementMs = double(b.nsecsElapsed()) / 1e6;
        figures.add("statement_ms", statementMs);
        // The opening until the count is known against the window's statement and the count's statement.
        figures.add("statement_and_count_ms", statementMs + countMs);
    }
    figures.report(state, {{"ours_ms", "statement_ms"},
                           {"counted_ms", "statement_and_count_ms"},
                           {"relist_ms", "statement_ms"}});
}
BENCHMARK(BM_BrowserOpensVsFirstWindowStatement)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TitleClickSortVsSqlite3(benchmark::State &state)
{
    BenchDatabase &db = database();
    auto form = openBrowser();
    int plate = -1;
    for (int c = 0; c < form->list()->columnCount(); ++c)
        if (form->editModel()->columnNames().value(c) == QStringLiteral("车号"))
            plate = c;
    BenchFigures figures;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        form->sortByTitle(plate); // ascending, then descending on the next round
        readRows(*form, 100);
        figures.add("ours_ms", double(t.nsecsElapsed()) / 1e6);
        figures.add(
            "sqlite3_ms",
            sqlite3Milliseconds(
                db.path, shellSelect(*form) + QStringLiteral("where 磅单号<>'' order by 车号 ") +
                             (rounds % 2 ? QStringLiteral("desc, 流水号 desc") : QStringLiteral(", 流水号")) +
                             QStringLiteral(" limit 100")));
        ++rounds;
    }
    figures.report(state, {{"ours_ms", "sqlite3_ms"}});
}
BENCHMARK(BM_TitleClickSortVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_YearReportVsSqlite3(benchmark::State &state)
{
    BenchDatabase &db = database();
    const QString stored = QStringLiteral(
        "  select  品名,sum(净重) as 净重,count (车号) as 车数  from dict_czjl  group by 品名");
    const PeriodStatement statement =
        RestrictToPeriod(stored, MakePeriodCondition(DM().mainConnect(), ReportPeriod::ofYear(2021)));
    const QString shellSql = QStringLiteral(
        "begin; delete from dict_czjl_cx where cx_soft='1'; "
        "insert into dict_czjl_cx(品名,净重,车数,cx_soft,cx_run) select 品名,净重,车数,'1','r' from "
        "(select 品名,sum(净重) as 净重,count (车号) as 车数 from dict_czjl where "
        "substr(称重日期,1,4)='2021' "
        "group by 品名) cx_rows; commit; select * from dict_czjl_cx where cx_run='r';");
    BenchFigures figures;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Report::ReportData rows;
        QString error;
        if (!ReportRuns::FillScratchTable(DM().mainConnect(), statement, QStringLiteral("品名,净重,车数"),
                                          QStringLiteral("1"), &rows, &error))
            state.SkipWithError(qPrintable(error));
        figures.add("ours_ms", double(t.nsecsElapsed()) / 1e6);
        if (rows.rowCount() != 40)
            state.SkipWithError("the report does not sum 40 goods");
        figures.add("sqlite3_ms", sqlite3Milliseconds(db.path, shellSql));
    }
    figures.report(state, {{"ours_ms", "sqlite3_ms"}});
}
BENCHMARK(BM_YearReportVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Widgets;
    run.needsSqlite3 = true;
    run.answeredMessages = true;
    return runBenchmarks(argc, argv, run);
}

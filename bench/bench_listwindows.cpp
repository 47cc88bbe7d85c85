// A captioned list of 1 000 000 finished weighing records, read as a grid reads it, side by side with the
// sqlite3 shell running the same statement with "limit 100" on the same file, in one run:
//   first window      open the list (count and first window) and read the first 100 rows' every cell
//   last row          open the list and read the last row's every cell (the grid's "末项")
//   middle row        open the list and read the middle row (the scroll bar dragged half way)
//   export            write the whole list to a text file, window by window
//   sorted list       a title click on 车号 (indexed) or 供货单位 (no index) over 10 000 to 1 000 000 rows,
//                     then a jump, windows anywhere and the next window, against the shell's
//                     "order by C, 流水号 limit 200 offset N" of the same windows
//   sorted export     the list sorted by 车号 or 供货单位 written whole at 100 000 and 1 000 000 rows,
//                     against the shell writing the same sorted statement (flat per row when linear)
// The peak resident memory of the whole run is reported with each (the process's high-water mark).
#include "frame/datamodule.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "platform/gridexport.h"
#include "platform/windowedlistmodel.h"

#include "benchfigures.h"
#include "benchfolder.h"
#include "benchrun.h"
#include "sqlite3shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int KRecords = 1000000;

struct BenchDatabase
{
    BenchFolder folder;
    QString path = folder.databasePath();
    ListSource source; // the captioned list, in the database's order of its key
    QString statement; // the captioned list's own statement
    BenchDatabase()
    {
        if (!folder.ok())
            qFatal("cannot open the database: %s", qPrintable(folder.error()));
        // A day's traffic of a busy station, many days over: every field a weighing fills.
        const bool filled = fillEveryFieldWeighingsByDay(KRecords, QStringLiteral("1"));
        if (!filled)
            qFatal("cannot fill the weighing records");
        if (!folder.openMain())
            qFatal("cannot open the database: %s", qPrintable(folder.error()));
        source.table = QStringLiteral("DICT_CZJL");
        source.orderColumn = QStringLiteral("流水号");
        LoadFieldCaptions(source.table, &source);
        statement = ListStatements::captionedSelect(DM().mainConnect(), source).sql;
    }
};

BenchDatabase &database()
{
    static BenchDatabase db;
    return db;
}

// The list the benchmarks open, as a form owns its list; gone before the data module.
std::unique_ptr<WindowedListModel> &listHolder()
{
    static std::unique_ptr<WindowedListModel> list;
    return list;
}

WindowedListModel *listModel()
{
    std::unique_ptr<WindowedListModel> &list = listHolder();
    if (!list)
        list = std::make_unique<WindowedListModel>();
    return list.get();
}

void readRow(WindowedListModel &list, int row)
{
    for (int c = 0; c < list.columnCount(); ++c)
        benchmark::DoNotOptimize(list.index(row, c).data());
}

// The shell writing every row of `sql` to `file`.
double shellWritesMs(const QString &path, const QString &sql, const QString &file)
{
    QElapsedTimer t;
    t.start();
    QProcess shell;
    shell.setStandardOutputFile(file);
    shell.start(QStringLiteral("sqlite3"), {path, sql});
    shell.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e6;
}

// Ours against the shell, run by run, with the process's peak resident memory.
void report(benchmark::State &state, const BenchFigures &figures)
{
    figures.report(state, {{"ours_ms", "sqlite3_ms"}});
    state.counters["peak_MiB"] = peakMiB();
}

// Each round: our step on a freshly opened list, then the shell's "limit 100" of the same statement.
void againstShellLimit100(benchmark::State &state, const std::function<void(WindowedListModel &)> &step)
{
    BenchDatabase &db = database();
    const QString shellSql = db.statement + QStringLiteral(" limit 100");
    BenchFigures figures;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        OpenCaptionedSelect(listModel(), db.source);
        step(*listModel());
        figures.add("ours_ms", double(t.nsecsElapsed()) / 1e6);
        figures.add("sqlite3_ms", sqlite3Milliseconds(db.path, shellSql));
    }
    if (listModel()->rowCount() != KRecords)
        state.SkipWithError("the list does not hold every record");
    report(state, figures);
}

void BM_FirstWindowVsSqlite3(benchmark::State &state)
{
    againstShellLimit100(state, [](WindowedListModel &list) {
        for (int r = 0; r < 100; ++r)
            readRow(list, r);
    });
}
BENCHMARK(BM_FirstWindowVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LastRowVsSqlite3(benchmark::State &state)
{
    againstShellLimit100(state, [](WindowedListModel &list) { readRow(list, list.rowCount() - 1); });
}
BENCHMARK(BM_LastRowVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(20);

// The scroll bar dragged to the middle: the farthest any window is from both ends.
void BM_MiddleRowVsSqlite3(benchmark::State &state)
{
    againstShellLimit100(state, [](WindowedListModel &list) { readRow(list, list.rowCount() / 2); });
}
BENCHMARK(BM_MiddleRowVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole list through the export, against the shell writing the same statement's every row.
void BM_ExportWholeListVsSqlite3(benchmark::State &state)
{
    BenchDatabase &db = database();
    const QString file = db.folder.filePath(QStringLiteral("list.txt"));
    BenchFigures figures;
    for (auto _ : state) {
        OpenCaptionedSelect(listModel(), db.source);
        QElapsedTimer t;
        t.start();
        QString error;
        if (!GridExport::exportModel(*listModel(), file, GridExport::Format::Txt, &error))
            state.SkipWithError(qPrintable(error));
        figures.add("ours_ms", double(t.nsecsElapsed()) / 1e6);
        figures.add("sqlite3_ms",
                    shellWritesMs(db.path, db.statement, db.folder.filePath(QStringLiteral("shell.txt"))));
    }
    report(state, figures);
}
BENCHMARK(BM_ExportWholeListVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(3);

// The sorted column of a run: 1 the indexed plate, 0 the supplier without an index.
QString sortedName(int64_t indexed)
{
    return indexed ? QStringLiteral("车号") : QStringLiteral("供货单位");
}

int columnOf(const WindowedListModel &list, const QString &name)
{
    for (int c = 0; c < list.columnCount(); ++c)
        if (list.headerData(c, Qt::Horizontal).toString() == name)
            return c;
    qFatal("no %s column", qPrintable(name));
}

// A title click on a list of N records (流水号<=N), then what the grid does next, against the shell
// reading the same windows of the same sorted statement ("limit 200 offset K", its best form for one
// window):
//   sort         the click and the first 100 rows shown               / the shell's first window
//   first jump   right after, the scroll bar dragged to the middle    / the shell's middle window
//                (this includes waiting for the list's ordered keys, read apart just after the click)
//   jump         a window anywhere (a third, two thirds, seven eighths down), each read afresh
//                                                                      / the shell's window there
//   next         the window after one shown in the middle             / the shell's window there
//   click and first jump   both together                             / the shell reading the list's
//                keys in its order (the least the engine does to know which row stands anywhere)
void BM_SortedListVsSqlite3(benchmark::State &state)
{
    BenchDatabase &db = database();
    const int rows = int(state.range(0));
    const QString sorted = sortedName(state.range(1));
    const QString select = db.statement.left(db.statement.lastIndexOf(QStringLiteral(" order by")));
    const auto shellWindow = [&](int offset) {
        return sqlite3Milliseconds(db.path, select + QStringLiteral(" where 流水号<=") +
                                                QString::number(rows) + QStringLiteral(" order by ") +
                                                sorted + QStringLiteral(", 流水号 limit 200 offset ") +
                                                QString::number(offset));
    };
    BenchFigures figures;
    for (auto _ : state) {
        ListSource upTo = db.source;
        upTo.where = QStringLiteral(" where 流水号<=?");
        upTo.binds = {rows};
        OpenCaptionedSelect(listModel(), upTo);
        WindowedListModel &list = *listModel();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        list.sort(columnOf(list, sorted), Qt::AscendingOrder);
        for (int r = 0; r < 100; ++r)
            readRow(list, r);
        const double sortMs = double(t.nsecsElapsed()) / 1e6;
        figures.add("sort_ms", sortMs);
        t.restart();
        readRow(list, rows / 2);
        const double firstJumpMs = double(t.nsecsElapsed()) / 1e6;
        figures.add("first_jump_ms", firstJumpMs);
        figures.add("click_and_first_jump_ms", sortMs + firstJumpMs);
        double jumps = 0;
        for (const int row : {rows / 3, rows * 2 / 3, rows * 7 / 8}) {
            t.restart();
            readRow(list, row);
            jumps += double(t.nsecsElapsed()) / 1e6;
        }
        figures.add("jump_ms", jumps / 3);
        const int next = (rows / 2 / list.windowRows() + 1) * list.windowRows();
        t.restart();
        readRow(list, next);
        figures.add("next_ms", double(t.nsecsElapsed()) / 1e6);
        if (list.rowCount() != rows)
            state.SkipWithError("the sorted list does not hold the rows asked for");

        figures.add("sqlite3_sort_ms", shellWindow(0));
        figures.add("sqlite3_first_jump_ms", shellWindow(rows / 2));
        figures.add("sqlite3_jump_ms",
                    (shellWindow(rows / 3) + shellWindow(rows * 2 / 3) + shellWindow(rows * 7 / 8)) / 3);
        figures.add("sqlite3_next_ms", shellWindow(next));
        figures.add(
            "sqlite3_keys_ms",
            sqlite3Milliseconds(db.path, QStringLiteral("select 流水号 from DICT_CZJL where 流水号<=") +
                                             QString::number(rows) + QStringLiteral(" order by ") + sorted +
                                             QStringLiteral(", 流水号")));
    }
    figures.report(state, {{"sort_ms", "sqlite3_sort_ms"},
                           {"first_jump_ms", "sqlite3_first_jump_ms"},
                           {"click_and_first_jump_ms", "sqlite3_keys_ms"},
                           {"jump_ms", "sqlite3_jump_ms"},
                           {"next_ms", "sqlite3_next_ms"}});
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_SortedListVsSqlite3)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SortedExportVsSqlite3(benchmark::State &state)
{
    BenchDatabase &db = database();
    const qint64 rows = state.range(0);
    const QString sorted = sortedName(state.range(1));
    const QString file = db.folder.filePath(QStringLiteral("sorted.txt"));
    const QString select = db.statement.left(db.statement.lastIndexOf(QStringLiteral(" order by")));
    const QString shellSql = select + QStringLiteral(" where 流水号<=") + QString::number(rows) +
                             QStringLiteral(" order by ") + sorted + QStringLiteral(", 流水号");
    BenchFigures figures;
    for (auto _ : state) {
        ListSource upTo = db.source;
        upTo.where = QStringLiteral(" where 流水号<=?");
        upTo.binds = {rows};
        OpenCaptionedSelect(listModel(), upTo);
        WindowedListModel &list = *listModel();
        list.sort(columnOf(list, sorted), Qt::AscendingOrder);
        QElapsedTimer t;
        t.start();
        QString error;
        if (!GridExport::exportModel(list, file, GridExport::Format::Txt, &error))
            state.SkipWithError(qPrintable(error));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        figures.add("ours_ms", ms);
        figures.add("ours_us_per_row", ms * 1000.0 / double(rows));
        if (list.rowCount() != rows)
            state.SkipWithError("the sorted list does not hold the rows asked for");
        figures.add("sqlite3_ms",
                    shellWritesMs(db.path, shellSql, db.folder.filePath(QStringLiteral("shell.txt"))));
    }
    report(state, figures);
}
BENCHMARK(BM_SortedExportVsSqlite3)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.needsSqlite3 = true;
    run.finish = [] { listHolder().reset(); };
    return runBenchmarks(argc, argv, run);
}

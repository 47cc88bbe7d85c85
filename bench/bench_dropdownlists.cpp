// The weighing screen opened over dictionaries of 1 000 000 rows each (suppliers, carriers, consignees,
// agents, goods names, drivers), its drop-down lists one item per row, in one run with the sqlite3 shell
// reading the same lists' statements on the same file:
//   open         the screen created and shown (what the operator waits for), against the shell reading
//                every list's statement (what opening cost when it filled them all)
//   first click  a click into 供货单位 over 10 000 to 1 000 000 suppliers once the screen has read its
//                lists ahead: its items taken and its dictionary in the list grid, against the shell
//                reading the item list's statement and the grid's count and first window; ahead_ms is
//                how long after the opening every list was read, against the shell reading every
//                list's statement, gap_ms the window's longest pause meanwhile; held_MiB what the
//                screen's allocations hold then above what the process held before it opened (its
//                lists, read ahead or taken), grew_MiB the click's own peak of resident memory;
//                find_ms the box finding its last item's text (a look through every item)
//   at once      the same click as soon as the screen is shown, before its lists are read: it waits for
//                the rest of its list, or reads it itself when its turn has not come
//   conditions   the browsers' query-conditions dialog created over the same dictionaries, against the shell
//                reading its lists' statements; then its 供货单位 list at its first use, and the first
//                click into it over 10 000 to 1 000 000 suppliers against the shell reading its list
//   old way      the same million items put into the combo box's own item list, for comparison
// Each reports its time and the process's peak resident memory (a high-water mark, so they run in this
// order); "grew_MiB" is the peak's growth during that step.
#include "frame/datamodule.h"
#include "frame/forms/comboitemlist.h"
#include "frame/mdpublic.h"
#include "platform/windowedlistmodel.h"
#include "weighing/records/pickerrules.h"
#include "weighing/records/queryconditions.h"
#include "weighing/screen/queryconditionsform.h"
#include "weighing/screen/weighingpickers.h"
#include "weighing/screen/weighingscreen.h"

#include "programfolderfixture.h"
#include "weighingstation.h"

#include "benchfigures.h"
#include "benchrun.h"
#include "sqlite3shell.h"
#include "windowgaps.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int KRows = 1000000;

struct Station
{
    std::unique_ptr<ProgramFolderFixture> folder;
    Station()
    {
        folder = prepareWeighingStation();
        const struct
        {
            const char *table, *key, *name;
        } dictionaries[] = {{"Dict_DWName", "编码", "供货单位"},     {"Dict_WHName", "编码", "运货单位"},
                            {"Dict_THName", "单位编码", "提货单位"}, {"Dict_DLSName", "单位编码", "单位名称"},
                            {"Dict_HWName", "编码", "品名"},         {"Dict_Car", "车号", "执行标准"}};
        for (const auto &d : dictionaries) {
            const QString sql =
                QStringLiteral("insert into %1 (%2, %3) with recursive n(i) as (select 1 union all "
                               "select i + 1 from n where i < ?) select printf('%08d', i), '%3' || i "
                               "from n")
                    .arg(QString::fromUtf8(d.table), QString::fromUtf8(d.key), QString::fromUtf8(d.name));
            if (!ExecSQLStr(sql, {KRows}))
                qFatal("cannot fill %s", d.table);
        }
    }
};

Station &station()
{
    static Station s;
    return s;
}

double shellMilliseconds(const QString &sql)
{
    return sqlite3Milliseconds(station().folder->databasePath(), sql, false);
}

QString statementOf(const QString &combo)
{
    for (const PickerRules::DropDownList &list : PickerRules::dropDownLists())
        if (list.combo == combo)
            return list.statement;
    qFatal("no list %s", qPrintable(combo));
}

// Ours against the shell run by run, the process's peak memory and what the benchmark added to it.
void report(benchmark::State &state, const BenchFigures &figures, double before)
{
    figures.report(state, {{"ours_ms", "sqlite3_ms"}});
    state.counters["peak_MiB"] = peakMiB();
    state.counters["grew_MiB"] = peakMiB() - before;
}

void BM_ScreenOpenVsSqlite3AllLists(benchmark::State &state)
{
    station();
    const double before = peakMiB();
    BenchFigures figures;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto form = openWeighingScreen();
        QCoreApplication::processEvents();
        figures.add("ours_ms", double(t.nsecsElapsed()) / 1e6);
        form.reset();
        double shell = 0;
        for (const PickerRules::DropDownList &list : PickerRules::dropDownLists())
            shell += shellMilliseconds(list.statement);
        figures.add("sqlite3_ms", shell);
    }
    report(state, figures, before);
}
BENCHMARK(BM_ScreenOpenVsSqlite3AllLists)->Unit(benchmark::kMillisecond)->Iterations(3);

// The supplier dictionary at `rows` rows (the other dictionaries stay at a million).
void resizeSuppliers(int rows)
{
    station();
    if (!ExecSQLStr(QStringLiteral("delete from Dict_DWName")) ||
        !ExecSQLStr(
            QStringLiteral("insert into Dict_DWName (编码, 供货单位) with recursive n(i) as (select 1 "
                           "union all select i + 1 from n where i < ?) select printf('%08d', i), "
                           "'供货单位' || i from n"),
            {rows}))
        qFatal("cannot fill the suppliers");
}

// A first click into `box`: its time ("click_ms") and what it adds to the resident memory at its peak
// ("grew_MiB").
void clickTimed(QComboBox *box, BenchFigures *figures)
{
    const double before = residentMiB();
    resetPeakResident();
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    figures->add("click_ms", double(t.nsecsElapsed()) / 1e6);
    figures->add("grew_MiB", peakResidentMiB() - before);
}

// The shell doing the reads of a first click into 供货单位: the item list's statement, and the list
// grid's count and first window.
double shellFirstClickMilliseconds(const WindowedListModel &grid)
{
    const QString gridWindow = grid.statement();
    const QString count =
        QStringLiteral("select count(*) ") + gridWindow.mid(gridWindow.indexOf(QStringLiteral(" from ")));
    return shellMilliseconds(statementOf(QStringLiteral("db_ghdw")) + QStringLiteral(";") +
                             count.left(count.indexOf(QStringLiteral(" order by "))) + QStringLiteral(";") +
                             gridWindow + QStringLiteral(" limit 200;"));
}

void checkClick(benchmark::State &state, WeighingScreen &form, const QComboBox *box, int rows)
{
    if (box->count() != rows)
        state.SkipWithError("the list does not hold every row");
    if (form.pickers().listModel()->rowCount() != rows)
        state.SkipWithError("the list grid does not show the dictionary");
}

// The event loop turning until the screen has read its lists ahead: how long after `opened` that was,
// and the longest pause of the window meanwhile (a 10 ms timer's longest gap).
void waitForTheReadAhead(WeighingScreen &form, const QElapsedTimer &opened, BenchFigures *figures)
{
    WindowGaps gaps;
    while (form.pickers().readAhead()->isRunning())
        QTest::qWait(5);
    figures->add("ahead_ms", double(opened.nsecsElapsed()) / 1e6);
    figures->add("gap_ms", gaps.stop().longestMs);
}

// The first click into 供货单位 once the screen has read its lists ahead, against the shell doing the
// same reads in one run; the read-ahead against the shell reading every list.
void BM_FirstClickIntoAListVsSqlite3(benchmark::State &state)
{
    const int rows = int(state.range(0));
    resizeSuppliers(rows);
    BenchFigures figures;
    for (auto _ : state) {
        const double before = heapInUseMiB();
        QElapsedTimer opened;
        opened.start();
        auto form = openWeighingScreen();
        waitForTheReadAhead(*form, opened, &figures);
        auto *box = form->findChild<QComboBox *>(QStringLiteral("db_ghdw"));
        clickTimed(box, &figures);
        figures.add("held_MiB", heapInUseMiB() - before);
        checkClick(state, *form, box, rows);
        // What a look through every item costs (the box finding its text does one).
        QElapsedTimer find;
        find.start();
        if (box->findText(QStringLiteral("供货单位%1").arg(rows)) != rows - 1)
            state.SkipWithError("the last supplier is not found");
        figures.add("find_ms", double(find.nsecsElapsed()) / 1e6);
        const double shell = shellFirstClickMilliseconds(*form->pickers().listModel());
        form.reset();
        figures.add("sqlite3_ms", shell);
        double allLists = 0;
        for (const PickerRules::DropDownList &list : PickerRules::dropDownLists())
            allLists += shellMilliseconds(list.statement);
        figures.add("sqlite3_all_lists_ms", allLists);
    }
    figures.report(state, {{"click_ms", "sqlite3_ms"}, {"ahead_ms", "sqlite3_all_lists_ms"}});
}
BENCHMARK(BM_FirstClickIntoAListVsSqlite3)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same click as soon as the screen is shown, its lists not read yet.
void BM_FirstClickAtOnceVsSqlite3(benchmark::State &state)
{
    const int rows = int(state.range(0));
    resizeSuppliers(rows);
    BenchFigures figures;
    for (auto _ : state) {
        const double before = heapInUseMiB();
        auto form = openWeighingScreen();
        QCoreApplication::processEvents();
        auto *box = form->findChild<QComboBox *>(QStringLiteral("db_ghdw"));
        clickTimed(box, &figures);
        figures.add("held_MiB", heapInUseMiB() - before);
        checkClick(state, *form, box, rows);
        const double shell = shellFirstClickMilliseconds(*form->pickers().listModel());
        form.reset();
        figures.add("sqlite3_ms", shell);
    }
    figures.report(state, {{"click_ms", "sqlite3_ms"}});
}
BENCHMARK(BM_FirstClickAtOnceVsSqlite3)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ConditionsDialogVsSqlite3AllLists(benchmark::State &state)
{
    station();
    const double before = peakMiB();
    BenchFigures figures;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto dialog = std::make_unique<QueryConditionsForm>();
        figures.add("ours_ms", double(t.nsecsElapsed()) / 1e6);
        auto *box = dialog->findChild<QComboBox *>(QStringLiteral("db_ghdw"));
        QElapsedTimer u;
        u.start();
        ComboItemList::of(box)->ensureRead(); // the box starts disabled: what its first click reads
        figures.add("first_use_ms", double(u.nsecsElapsed()) / 1e6);
        if (box->count() != KRows)
            state.SkipWithError("the list does not hold every row");
        dialog.reset();
        double shell = 0;
        for (const QueryConditions::FieldRow &row : QueryConditions::fieldRows())
            if (!row.listSql.isEmpty())
                shell += shellMilliseconds(row.listSql);
        figures.add("sqlite3_ms", shell);
    }
    report(state, figures, before);
}
BENCHMARK(BM_ConditionsDialogVsSqlite3AllLists)->Unit(benchmark::kMillisecond)->Iterations(3);

// The conditions dialog's first click into 供货单位 over 10 000 to 1 000 000 suppliers, its row switched
// on as the operator does it, against the shell reading the box's list statement in the same run.
void BM_ConditionsFirstClickVsSqlite3(benchmark::State &state)
{
    const int rows = int(state.range(0));
    resizeSuppliers(rows);
    int supplierRow = -1;
    QString listSql;
    for (int i = 0; i < QueryConditions::fieldRows().size(); ++i)
        if (QueryConditions::fieldRows().at(i).column == QStringLiteral("供货单位")) {
            supplierRow = i;
            listSql = QueryConditions::fieldRows().at(i).listSql;
        }
    BenchFigures figures;
    for (auto _ : state) {
        auto dialog = std::make_unique<QueryConditionsForm>();
        dialog->show();
        QCoreApplication::processEvents();
        dialog->switchField(supplierRow);
        auto *box = dialog->findChild<QComboBox *>(QStringLiteral("db_ghdw"));
        clickTimed(box, &figures);
        if (box->count() != rows)
            state.SkipWithError("the list does not hold every row");
        dialog.reset();
        figures.add("sqlite3_ms", shellMilliseconds(listSql));
    }
    figures.report(state, {{"click_ms", "sqlite3_ms"}});
}
BENCHMARK(BM_ConditionsFirstClickVsSqlite3)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_OldWayItemsInTheBox(benchmark::State &state)
{
    station();
    const double before = peakMiB();
    BenchFigures figures;
    QStringList items;
    for (int i = 1; i <= KRows; ++i)
        items << QStringLiteral("供货单位%1").arg(i);
    for (auto _ : state) {
        QComboBox box;
        box.setEditable(true);
        QElapsedTimer t;
        t.start();
        box.addItems(items);
        figures.add("ours_ms", double(t.nsecsElapsed()) / 1e6);
        figures.add("sqlite3_ms", shellMilliseconds(statementOf(QStringLiteral("db_ghdw"))));
    }
    report(state, figures, before);
}
BENCHMARK(BM_OldWayItemsInTheBox)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Widgets;
    run.needsSqlite3 = true;
    return runBenchmarks(argc, argv, run);
}

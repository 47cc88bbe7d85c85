// Today's list on the weighing screen of a station that shares its records, over a file of 1 000 000
// weighing records with 2 000, 10 000 or 20 000 of them today (the argument; 0 is a day without any),
// every case beside its baseline in the same iteration, each run's ratio kept and reported with its
// minimum, median and maximum over the runs:
//
//   tick, unchanged   Timer3's handler when nothing changed (the captions, the change check, the
//                     mirror's newest record), against the same statements, as the tick's trace holds
//                     them, prepared once and stepped through the sqlite3 C interface on the same file.
//                     `whole_day_ms` is what a tick read before at the least: the day's captioned
//                     statement read whole through the C interface.
//   tick, changed     the handler after another station saved a first pass on a connection of its own:
//                     the check finds it, the list is opened again and the operator's selected row kept
//                     (sorted by 序号, or by 车号 with the second argument 1), against that tick's traced
//                     statements through the C interface. `longest_ms` is the slowest tick of the run.
//   opening           the screen created and shown with today's list, against the same screen on a day
//                     without records (the day's rows moved to yesterday meanwhile, untimed).
//   saving            the screen with its timers running for 6.5 s while another station (a program of
//                     its own) saves a first pass every second, so that every look reads the list again
//                     (sorted by 序号, or by 车号 with the second argument 1): the longest gap in the
//                     window's event loop, against the same on a day without records.
//   locked            the screen with its timers running for 6.5 s (three relists) while another station
//                     holds the database (1: its write lock, with a save of its own pending; 2: the file
//                     exclusively), the longest gap in the window's event loop, against the same on a day
//                     without records.
// For the gaps `thread_busy_ms` is the most processor time the window thread itself spent in one gap
// (on a busy machine a gap also holds the time the thread waited for a processor).
//
// `RSS_MiB` is the process's resident memory after each run; for the ticks `RSS_grew_MiB` is what the
// run's ticks added to it and `peak_grew_MiB` what they added to its high-water mark (the runs go from
// the smallest day to the largest, so a tick whose memory grew with the day would raise it): both
// should stay near 0 on any day.
#include "frame/datamodule.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "weighing/records/recordlist.h"
#include "weighing/records/weighingsave.h"
#include "weighing/screen/weighingscreen.h"

#include "programfolderfixture.h"
#include "secondstation.h"
#include "statementtrace.h"
#include "weighingstation.h"

#include "benchfigures.h"
#include "benchrun.h"
#include "sqlite3shell.h"
#include "statementreplay.h"
#include "windowgaps.h"

#include "platform/windowedlistmodel.h"

#include <QAbstractButton>
#include <QDate>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kRecords = 1000000;
constexpr int kBusiestDay = 20000;

QString day(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// The older records spread over the last two years; the last 20 000 serials are today's or yesterday's,
// as a station has them, with every field a save fills.
QByteArray fillScript()
{
    return QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;\n"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)\n"
                          "INSERT INTO DICT_CZJL_first (称重日期, 称重时间1, 称重时间2, 磅单号, 车号, "
                          "业务类别, 品名, 规格, 供货单位, 运货单位, 提货单位, 重量单位, 毛重, 净重, 皮重, "
                          "结算重量, 单价, 金额, 司磅员1, 司磅员2, 秤号1, 秤号2, 班次, 原皮重, 发货人, "
                          "批号, 是否完成, 备注)\n"
                          "SELECT d, d || ' 08:00:00', d || ' 08:30:00', printf('%08d', i), "
                          "printf('苏A%05d', i % 9973), '采购', '螺纹钢', 'HRB400', '南京钢铁有限公司', "
                          "'长江运输', '华东码头', '吨', 30 + i % 17, 17.5 + i % 17, 12.5, 17.5 + i % 17, "
                          "3.2, 56, '张三', '李四', '1#', '2#', '白班', 0, '001', '长江运输', "
                          "CASE WHEN i % 5 = 0 THEN '否' ELSE '是' END, ''\n"
                          "FROM (SELECT i, CASE WHEN i > %2 THEN '%3' ELSE date('%3', '-' || (1 + i % 730) "
                          "|| ' days') END AS d FROM n);\n"
                          "COMMIT;\n")
        .arg(kRecords)
        .arg(kRecords - kBusiestDay)
        .arg(day())
        .toUtf8();
}

struct Station
{
    std::unique_ptr<ProgramFolderFixture> folder = prepareWeighingStation();
    QString path = folder->databasePath();
    int today = kBusiestDay;
    QString error;
    Station()
    {
        Shared().SyncDbPath = QStringLiteral("LocDB\\LocDB.mdb");
        Shared().CurOpName = QStringLiteral("张三");
        folder->setSetting(QStringLiteral("0415"), QStringLiteral("2"));
        folder->setSetting(QStringLiteral("0416"), QStringLiteral("90000001"));
        runSqlite3({QStringLiteral("-batch"), path}, fillScript(), &error);
    }
    // Today holds the newest `records` of the last 20 000 serials, yesterday the others.
    void setToday(int records)
    {
        if (records == today)
            return;
        ExecSQLStr(
            QStringLiteral("update DICT_CZJL_first set 称重日期 = case when 流水号 > ? then ? else ? end "
                           "where 流水号 > ? and 称重日期 in (?, ?)"),
            {kRecords - records, day(), day(-1), kRecords - kBusiestDay, day(), day(-1)});
        today = records;
    }
    // What other stations saved during a run goes again, so that every run finds the day it asked for.
    void dropOtherStationsRecords()
    {
        ExecSQLStr(QStringLiteral("delete from DICT_CZJL_first where 流水号 > ?"), {kRecords});
    }
};

Station &station()
{
    static Station s;
    return s;
}

std::unique_ptr<WeighingScreen> openStoppedScreen()
{
    auto screen = openWeighingScreen();
    WeighingStation::stopTimers(*screen);
    return screen;
}

QTableView *grid(WeighingScreen &f)
{
    return f.findChild<QTableView *>(QStringLiteral("suiDBGrid2"));
}

void anotherStationSaves(SecondStation &other, int i)
{
    WeighingEntry entry;
    entry.fields[QStringLiteral("车号")] = QStringLiteral("苏B%1").arg(i % 9973, 5, 10, QLatin1Char('0'));
    entry.fields[QStringLiteral("品名")] = QStringLiteral("螺纹钢");
    entry.values.gross = FixedPoint::fromUnits(31000, 0);
    entry.operatorName = QStringLiteral("李四");
    SaveContext cx;
    cx.db = other.db();
    SaveWeighing(entry, cx);
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_TickUnchanged(benchmark::State &state)
{
    Station &s = station();
    s.setToday(int(state.range(0)));
    auto screen = openStoppedScreen();
    screen->refreshSharedList();
    const QStringList tick = statementsOf([&] { screen->refreshSharedList(); });
    StatementReplay replay(s.path, tick);
    const BoundStatement whole = ListStatements::captionedSelect(DM().mainConnect(), screen->todaysList());
    StatementReplay wholeDay(s.path, {QString(whole.sql).replace(QLatin1Char('?'), QLatin1Char('\'') + day() +
                                                                                       QLatin1Char('\''))});
    if (!replay.error().isEmpty() || !wholeDay.error().isEmpty()) {
        state.SkipWithError(qPrintable(replay.error() + wholeDay.error()));
        return;
    }
    const int opened = screen->todaysListModel()->statementsRun();
    const double resident = residentMiB(), peak = peakMiB();
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        screen->refreshSharedList();
        const double ms = msSince(t);
        ours += ms;
        state.SetIterationTime(ms / 1000);
        t.start();
        replay.run();
        baseline += msSince(t);
    }
    if (screen->todaysListModel()->statementsRun() != opened)
        state.SkipWithError("an unchanged list was read again");
    QElapsedTimer t;
    t.start();
    const qint64 rows = wholeDay.run();
    state.counters["whole_day_ms"] = msSince(t);
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["baseline_ms"] = baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["today"] = double(rows);
    state.counters["RSS_MiB"] = residentMiB();
    state.counters["RSS_grew_MiB"] = residentMiB() - resident;
    state.counters["peak_grew_MiB"] = peakMiB() - peak;
}

void BM_TickAfterAnotherStationSaved(benchmark::State &state)
{
    Station &s = station();
    s.setToday(int(state.range(0)));
    auto screen = openStoppedScreen();
    if (state.range(1) == 1)
        QTest::mouseClick(screen->findChild<QAbstractButton *>(QStringLiteral("rb_ch")), Qt::LeftButton, {},
                          QPoint(5, 5));
    // The operator's row, a few rows down.
    QTableView *view = grid(*screen);
    view->selectionModel()->setCurrentIndex(view->model()->index(5, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QVariant selectedKey = screen->todaysListModel()->keyOf(5);
    SecondStation other(s.path);
    int saves = 0;
    anotherStationSaves(other, ++saves);
    const QStringList tick = statementsOf([&] { screen->refreshSharedList(); });
    StatementReplay replay(s.path, tick);
    if (!replay.error().isEmpty()) {
        state.SkipWithError(qPrintable(replay.error()));
        return;
    }
    const double resident = residentMiB(), peak = peakMiB();
    double ours = 0, baseline = 0, longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        anotherStationSaves(other, ++saves);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        screen->refreshSharedList();
        const double ms = msSince(t);
        ours += ms;
        longest = qMax(longest, ms);
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        anotherStationSaves(other, ++saves);
        state.ResumeTiming();
        t.start();
        replay.run();
        baseline += msSince(t);
    }
    const QModelIndexList kept = view->selectionModel()->selectedRows();
    if (kept.size() != 1 || screen->todaysListModel()->keyOf(kept.first().row()) != selectedKey)
        state.SkipWithError("the selected row was not kept");
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["baseline_ms"] = baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["longest_ms"] = longest;
    state.counters["RSS_MiB"] = residentMiB();
    state.counters["RSS_grew_MiB"] = residentMiB() - resident;
    state.counters["peak_grew_MiB"] = peakMiB() - peak;
    screen.reset();
    s.dropOtherStationsRecords();
}

// What one measure gives: its milliseconds and, for the event-loop gaps, the window thread's own
// processor time in the longest of them.
struct Measured
{
    double ms = 0;
    double threadMs = -1; // none
};

Measured openingMs()
{
    QElapsedTimer t;
    t.start();
    auto screen = openWeighingScreen();
    QCoreApplication::processEvents();
    const double ms = msSince(t);
    WeighingStation::stopTimers(*screen);
    return {ms};
}

// Runs `measure` on a day of the benchmark's records and, as its baseline in the same iteration, on a
// day without any (the day's rows moved to yesterday meanwhile, untimed).
void againstAnEmptyDay(benchmark::State &state, const std::function<Measured()> &measure, const char *ours,
                       const char *emptyDay)
{
    Station &s = station();
    const int records = int(state.range(0));
    double measured = 0, baseline = 0, measuredThread = -1, baselineThread = -1;
    s.setToday(records);
    for (auto _ : state) {
        const Measured m = measure();
        measured += m.ms;
        measuredThread = qMax(measuredThread, m.threadMs);
        state.SetIterationTime(m.ms / 1000);
        s.setToday(0);
        const Measured b = measure();
        baseline += b.ms;
        baselineThread = qMax(baselineThread, b.threadMs);
        s.setToday(records);
    }
    const double n = double(state.iterations());
    state.counters[ours] = measured / n;
    state.counters[emptyDay] = baseline / n;
    state.counters["ratio"] = baseline > 0 ? measured / baseline : 0;
    if (measuredThread >= 0) {
        state.counters["thread_busy_ms"] = measuredThread;
        state.counters["empty_day_thread_busy_ms"] = baselineThread;
    }
    state.counters["RSS_MiB"] = residentMiB();
}

void BM_ScreenOpens(benchmark::State &state)
{
    againstAnEmptyDay(state, openingMs, "ours_ms", "empty_day_ms");
}

// The window's event loop turning for `ms` milliseconds, measured.
Measured longestGapOver(int ms)
{
    const Gaps gaps = WindowGaps::idleFor(ms);
    return {gaps.longestMs, gaps.threadBusyMs};
}

// The longest gap of the window's event loop while another station holds the database for 6.5 s.
Measured longestGapWhileLocked(int lock)
{
    auto screen = openWeighingScreen();
    QTest::qWait(300);
    SecondStation other(station().path);
    QSqlQuery hold(other.db());
    hold.exec(lock == 1 ? QStringLiteral("begin immediate") : QStringLiteral("begin exclusive"));
    if (lock == 1)
        hold.exec(QStringLiteral("insert into DICT_CZJL_first (车号, 称重日期) values ('苏C00001', '%1')")
                      .arg(day()));
    const Measured gap = longestGapOver(6500);
    hold.exec(QStringLiteral("rollback"));
    return gap;
}

void BM_TicksWhileAnotherStationHoldsTheDatabase(benchmark::State &state)
{
    const int lock = int(state.range(1));
    againstAnEmptyDay(
        state, [lock] { return longestGapWhileLocked(lock); }, "longest_gap_ms", "empty_day_gap_ms");
}

// The longest gap of the window's event loop over 6.5 s of the screen's timers while another station
// saves a first pass every second (the sqlite3 shell on the same file, a program of its own, so that its
// writes cost this window nothing): every look finds a change and reads today's list again, sorted by
// 序号 or, with `byPlate`, by 车号. What it saved goes again afterwards, untimed; nothing when the list
// was not read again.
std::optional<Measured> longestGapWhileAnotherStationSaves(bool byPlate)
{
    Station &s = station();
    auto screen = openWeighingScreen();
    if (byPlate)
        QTest::mouseClick(screen->findChild<QAbstractButton *>(QStringLiteral("rb_ch")), Qt::LeftButton, {},
                          QPoint(5, 5));
    QTest::qWait(300);
    QByteArray script = ".timeout 15000\n";
    for (int i = 1; i <= 7; ++i)
        script +=
            QStringLiteral("insert into DICT_CZJL_first (称重日期, 称重时间1, 磅单号, 车号, 毛重, 是否完成) "
                           "values ('%1', '%1 10:00:00', 'S%2', '苏C%2', 31000, '否');\n.shell sleep 1\n")
                .arg(day())
                .arg(i, 5, 10, QLatin1Char('0'))
                .toUtf8();
    const int before = screen->todaysListModel()->statementsRun();
    QProcess other;
    other.setStandardOutputFile(QProcess::nullDevice());
    other.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), s.path});
    other.waitForStarted();
    other.write(script);
    other.closeWriteChannel();
    const Measured gap = longestGapOver(6500);
    const bool relisted = screen->todaysListModel()->statementsRun() > before;
    other.waitForFinished(-1);
    screen.reset();
    s.dropOtherStationsRecords();
    return relisted ? std::optional<Measured>(gap) : std::nullopt;
}

void BM_TicksWhileAnotherStationSaves(benchmark::State &state)
{
    const bool byPlate = state.range(1) == 1;
    againstAnEmptyDay(
        state,
        [&state, byPlate] {
            const std::optional<Measured> gap = longestGapWhileAnotherStationSaves(byPlate);
            if (!gap)
                state.SkipWithError("the list was not read again");
            return gap.value_or(Measured{});
        },
        "longest_gap_ms", "empty_day_gap_ms");
}

void days(benchmark::internal::Benchmark *b)
{
    for (const int records : {2000, 10000, 20000})
        b->Arg(records);
}

} // namespace

BENCHMARK(BM_TickUnchanged)
    ->Apply(days)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(overRuns);
BENCHMARK(BM_TickAfterAnotherStationSaved)
    ->ArgsProduct({{2000, 10000, 20000}, {0, 1}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(overRuns);
BENCHMARK(BM_ScreenOpens)
    ->Apply(days)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(overRuns)
    ->Repetitions(3);
BENCHMARK(BM_TicksWhileAnotherStationSaves)
    ->ArgsProduct({{2000, 10000, 20000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(overRuns)
    ->Repetitions(3);
BENCHMARK(BM_TicksWhileAnotherStationHoldsTheDatabase)
    ->ArgsProduct({{2000, 10000, 20000}, {1, 2}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(overRuns)
    ->Repetitions(3);

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Widgets;
    run.needsSqlite3 = true;
    run.answeredMessages = true;
    run.prepare = [] { return station().error; };
    run.finish = [] { releaseWeighingStation(station().folder); };
    return runBenchmarks(argc, argv, run);
}

// The four box-check analyses (picking workload by day, picking error rates by picker and by box, product
// error rates) over 1 000, 10 000 and 100 000 shipping lines, each against the raw engine doing the same
// job in its best form: grouped statements over the stored tables, run through the sqlite3 C API on the
// same database file and read to their last row, in the same run. Reported per analysis and size: both
// times and their ratio (ours / grouped), and the rows each gave.
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "reports/checkanalyses.h"

#include "benchfolder.h"
#include "benchrun.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>

namespace {

// Fills one SQLite file per size through databaseOf, then each benchmark iteration runs one
// CheckAnalyses function through a fresh Reader on the main connection and times it. With the
// framework's timing paused, it then runs the same analysis as the statement list from
// groupedStatements on a separate read-only sqlite3 handle. Both sides query the window from kFrom
// to kTo over the same stored rows. The constants set how many boxes, days, pickers and places the
// fill produces. The reported counters hold the last iteration's figures, not an average.
constexpr int kLinesPerBox = 4;
// Dates cycle over ten days from 2007-03-01, so every stored date falls on or before 2007-03-10
// and inside both the exclusive `< kTo` window and the inclusive `between` window.
constexpr int kDays = 10;
constexpr int kPickers = 20;
// 20 pickers with 25 places each give 500 places, K0 to K499; picker p owns places 25p to 25p+24.
constexpr int kPlacesPerPicker = 25;
const QString kFrom = QStringLiteral("2007-03-01");
const QString kTo = QStringLiteral("2007-03-11");

QString day(int i)
{
    // Wraps the index onto the ten days, so day(23) is 2007-03-04 and day(3) gives the same date.
    return QDate(2007, 3, 1).addDays(i % kDays).toString(QStringLiteral("yyyy-MM-dd"));
}

QString note(int box)
{
    // The box's shipping note is "order-position", three boxes to an order. For example, box 7
    // gives "2-1" and no other box gives that note.
    return QStringLiteral("%1-%2").arg(box / 3).arg(box % 3);
}

bool insertRows(const QString &sql, int count, const std::function<QVariantList(int)> &row)
{
    // Prepares once and binds each row's values positionally, so row(i) must return one value per
    // placeholder in statement order. It stops with false at the first failing prepare or exec and
    // leaves the rollback to the caller's transaction.
    QSqlQuery q(DM().mainConnect());
    if (!q.prepare(sql))
        return false;
    for (int i = 0; i < count; ++i) {
        for (const QVariant &v : row(i))
            q.addBindValue(v);
        if (!q.exec())
            return false;
    }
    return true;
}

// One database file per size: assignments of every place for every day, `lines` shipping lines in boxes
// of four, half as many check results (one in three through a turnover box), and wrong products.
struct BenchDatabase
{
    BenchFolder folder{BenchFolder::Open::None};
    QString error;
    explicit BenchDatabase(int lines)
    {
        // A failed open is kept in `error`, and databaseOf then returns this object unchanged, so
        // every later run of this size is skipped.
        if (!folder.openMain()) {
            error = folder.error();
            return;
        }
        // With 1 000 lines this gives 250 boxes, 500 places, 500 check results and 166 of those
        // through turnover boxes.
        const int boxes = lines / kLinesPerBox;
        const int places = kPickers * kPlacesPerPicker;
        const int checks = lines / 2;
        const int turnovers = checks / 3;
        QSqlDatabase db = DM().mainConnect();
        db.transaction();
        const bool ok =
            insertRows(
                QStringLiteral("insert into t_agein_emp_t (库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) "
                               "values (?,?,?,?,?)"),
                places * kDays,
                [](int i) {
                    // i runs over 5 000 rows, 500 places for each of ten days. For i = 1234, this
                    // gives place 234, day 2 (2007-03-03) and picker 9, stored as "009". Start and
                    // end time are both that day.
                    const int place = i % (kPickers * kPlacesPerPicker);
                    const QString d = day(i / (kPickers * kPlacesPerPicker));
                    const int picker = place / kPlacesPerPicker;
                    return QVariantList{QStringLiteral("K%1").arg(place),
                                        QStringLiteral("%1").arg(picker, 3, 10, QLatin1Char('0')),
                                        QStringLiteral("拣货员%1").arg(picker), d, d};
                }) &&
            insertRows(
                QStringLiteral(
                    "insert into t_pd_packing_check_t (发货单号, 产品编号, 产品数量, 库位, 订单号, 箱号, "
                    "导入时间, 合格标志) values (?,?,?,?,?,?,?,?)"),
                lines,
                [places](int i) {
                    // Four consecutive lines share a box. Products cycle over 300 and quantities
                    // run from 1 to 9. Multiplying by 7919 spreads the lines across all places,
                    // and every eleventh line (i % 11 == 0) is stored with flag "0".
                    const int box = i / kLinesPerBox;
                    return QVariantList{note(box),
                                        QStringLiteral("P%1").arg(i % 300),
                                        1 + i % 9,
                                        QStringLiteral("K%1").arg((i * 7919) % places),
                                        QString::number(box / 3),
                                        QString::number(box % 3),
                                        day(box),
                                        i % 11 ? QStringLiteral("1") : QStringLiteral("0")};
                }) &&
            insertRows(QStringLiteral("insert into t_boxsweep_t (周转箱箱号, 标准箱箱号) values (?,?)"),
                       turnovers,
                       [boxes](int i) {
                           // Turnover box Z i sweeps the standard box with index (i*5) % boxes, so
                           // Z3 stands for box 15.
                           return QVariantList{QStringLiteral("Z%1").arg(i), note((i * 5) % boxes)};
                       }) &&
            insertRows(
                QStringLiteral("insert into t_weght_list_t (发货单号, 验货日期, 判断结果) values (?,?,?)"),
                checks,
                [boxes, turnovers](int i) {
                    const QString result = i % 13 ? QStringLiteral("合格") : QStringLiteral("不合格");
                    if (i < turnovers)
                        return QVariantList{QStringLiteral("Z%1").arg(i), day((i * 5) % boxes), result};
                    const int box = (i - turnovers) % boxes;
                    return QVariantList{note(box), day(box), result};
                }) &&
            insertRows(
                QStringLiteral("insert into t_weght_check_t (发货单号, 验货日期, 产品编码, 出错数量) values "
                               "(?,?,?,?)"),
                lines / 20, [](int i) {
                    // lines/20 wrong-product rows fall on every fifth box, so i*5 stays below
                    // boxes (with 1 000 lines, 50 rows on boxes 0 to 245), and each row names one
                    // of that box's shipping note and date.
                    const int box = i * 5;
                    return QVariantList{note(box), day(box), QStringLiteral("P%1").arg(i % 300), 1 + i % 3};
                });
        // The && chain stops at the first failing insert, so a partial fill is rolled back and the
        // size is reported as an error rather than measured.
        if (!ok || !db.commit()) {
            db.rollback();
            error = QStringLiteral("the rows cannot be stored");
        }
    }
};

BenchDatabase &databaseOf(int lines)
{
    // Each size is filled once per process. The main connection holds one file at a time, so
    // returning to a size that was already built opens its file again.
    static std::map<int, std::unique_ptr<BenchDatabase>> made;
    auto &d = made[lines];
    if (!d) {
        d = std::make_unique<BenchDatabase>(lines);
    } else if (d->error.isEmpty() && !d->folder.openMain()) {
        d->error = d->folder.error();
    }
    return *d;
}

// The raw engine's form of each analysis: the figures of every picker and day (or product) in a few
// grouped statements over the stored tables, both paths joined as they stand.
const char *const kDirect = "t_weght_list_t w join t_pd_packing_check_t p on p.发货单号=w.发货单号";
const char *const kTurnover = "t_weght_list_t w join t_boxsweep_t s on s.周转箱箱号=w.发货单号 "
                              "join t_pd_packing_check_t p on p.发货单号=s.标准箱箱号";

QStringList bothPaths(const QString &statement)
{
    // The statement carries one %1, and it is filled once with the direct join and once with the
    // join through t_boxsweep_t. Each list therefore reads checks made on the box itself and on a
    // turnover box.
    return {statement.arg(QString::fromUtf8(kDirect)), statement.arg(QString::fromUtf8(kTurnover))};
}

QStringList groupedStatements(int analysis)
{
    // Quoted pair for the `between` clauses, which include kTo, unlike the `>= kFrom and < kTo`
    // conditions elsewhere.
    const QString dates = QStringLiteral("'%1' and '%2'").arg(kFrom, kTo);
    const QString days =
        QStringLiteral("select distinct 验货日期 from t_weght_list_t where 验货日期>='%1' and 验货日期<'%2'")
            .arg(kFrom, kTo);
    const QString pickers =
        QStringLiteral(
            "select distinct 验货日期, 摆货人姓名, 摆货人编号 from t_view_bhry_t where 验货日期>='%1' "
            "and 验货日期<'%2' order by 1, 3")
            .arg(kFrom, kTo);
    // Requiring start >= check date and end <= check date matches the assignment whose start and
    // end both equal that date, which is how the fill stores every assignment.
    const QString responsible =
        QStringLiteral(" join t_agein_emp_t a on a.库位=p.库位 and a.起始时间>=w.验货日期 and "
                       "a.结束时间<=w.验货日期 where w.验货日期>='%1' and w.验货日期<'%2'")
            .arg(kFrom, kTo);
    // Each case returns statements that groupedSeconds runs in order, summing their rows. Case 1
    // splices the t_weght_check_t join in front of the where clause, so its error sum covers the
    // same responsible pickers as the quantity sum.
    switch (analysis) {
    case 0: // workload by day
        return QStringList{
                   days, pickers,
                   QStringLiteral("select d.验货日期, a.摆货人编号, count(*) from (") + days +
                       QStringLiteral(
                           ") d join t_agein_emp_t a on a.起始时间>=d.验货日期 and a.结束时间<=d.验货日期 "
                           "group by 1, 2")} +
               bothPaths(
                   QStringLiteral("select w.验货日期, a.摆货人编号, count(distinct a.库位), sum(p.产品数量), "
                                  "sum(case when p.合格标志='1' then p.产品数量 else 0 end) from %1") +
                   responsible + QStringLiteral(" group by 1, 2"));
    case 1: // error rates by picker
        return QStringList{days, pickers} +
               bothPaths(QStringLiteral("select w.验货日期, a.摆货人编号, sum(p.产品数量) from %1") +
                         responsible + QStringLiteral(" and p.合格标志='1' group by 1, 2")) +
               bothPaths(
                   QStringLiteral("select w.验货日期, a.摆货人编号, sum(c.出错数量) from %1") +
                   QString(responsible)
                       .replace(QStringLiteral(" where "),
                                QStringLiteral(" join t_weght_check_t c on c.发货单号=w.发货单号 where ")) +
                   QStringLiteral(" and p.合格标志='1' group by 1, 2"));
    case 2: // error rates by box
        return QStringList{
                   days,
                   QStringLiteral(
                       "select p.导入时间, count(distinct p.订单号), count(p.订单号) from "
                       "t_pd_packing_check_t p join t_agein_emp_t a on a.库位=p.库位 where p.导入时间>='%1' "
                       "and p.导入时间<'%2' group by 1")
                       .arg(kFrom, kTo)} +
               bothPaths(
                   QStringLiteral("select p.导入时间, count(distinct p.订单号), count(distinct case when "
                                  "w.判断结果='不合格' then p.订单号 end) from %1 where p.导入时间>='") +
                   kFrom + QStringLiteral("' and p.导入时间<'") + kTo +
                   QStringLiteral(
                       "' and exists (select 1 from t_agein_emp_t a where a.库位=p.库位) group by 1"));
    default: // product error rates
        return QStringList{
                   QStringLiteral(
                       "select 产品编码, sum(出错数量) from t_weght_check_t where 验货日期 between ") +
                       dates + QStringLiteral(" group by 1 order by 1"),
                   QStringLiteral("select b.产品编号, b.产品名称 from t_base_pd_t b")} +
               bothPaths(
                   QStringLiteral("select p.产品编号, sum(p.产品数量) from %1 join t_weght_check_t c on "
                                  "c.发货单号=w.发货单号 and c.产品编码=p.产品编号 and c.验货日期 between ") +
                   dates + QStringLiteral(" group by 1")) +
               QStringList{
                   QStringLiteral("select distinct p.产品编号, p.库位 from ") + QString::fromUtf8(kDirect) +
                       QStringLiteral(" where p.导入时间 between ") + dates +
                       QStringLiteral(
                           " and exists (select 1 from t_weght_check_t c where c.发货单号=w.发货单号 and "
                           "c.产品编码=p.产品编号 and c.验货日期 between ") +
                       dates + QStringLiteral(") order by 1, 2"),
                   QStringLiteral("select distinct 库位, 摆货人姓名 from t_agein_emp_t where 起始时间>='") +
                       kFrom + QStringLiteral("' and 结束时间<='") + kTo + QStringLiteral("' order by 1, 2")};
    }
}

// Seconds for the grouped statements, read to their last row; negative when one failed.
double groupedSeconds(const QString &database, int analysis, qint64 *rows)
{
    // A handle of its own, read-only, so the grouped side shares nothing with the Qt connection
    // the analysis uses. Failing to open reports -1.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    QElapsedTimer t;
    t.start();
    *rows = 0;
    for (const QString &sql : groupedStatements(analysis)) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return -1;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Each column is fetched as text so that the engine converts every value, as a reader
            // would. The results are discarded.
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sqlite3_column_text(statement, c);
            ++*rows;
        }
        sqlite3_finalize(statement);
    }
    // Taken before the handle is closed, so closing is not counted.
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return seconds;
}

using Analysis = bool (*)(CheckAnalysis::Reader &, const CheckAnalysis::Range &, CheckAnalysis::ResultRows *);
// Indexed by state.range(0) in the same order as the cases of groupedStatements and as kNames.
const Analysis kAnalyses[] = {CheckAnalyses::WorkloadDaily, CheckAnalyses::ErrorRatesByPicker,
                              CheckAnalyses::ErrorRatesByBox, CheckAnalyses::ProductErrorRates};
const char *const kNames[] = {"workload_daily", "rates_by_picker", "rates_by_box", "product_rates"};

void BM_AnalysisAgainstGroupedStatements(benchmark::State &state)
{
    // ArgsProduct gives 12 runs, each of the four analyses at 1 000, 10 000 and 100 000 lines,
    // each run with three iterations.
    const int analysis = int(state.range(0));
    const int lines = int(state.range(1));
    BenchDatabase &b = databaseOf(lines);
    if (!b.error.isEmpty()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    state.SetLabel(kNames[analysis]);
    const CheckAnalysis::Range range{kFrom, kTo, {}, {}};
    double ours = 0, grouped = 0;
    qint64 groupedRows = 0;
    CheckAnalysis::ResultRows result;
    for (auto _ : state) {
        // A new Reader each iteration, so no reader state carries from one timed run to the next.
        CheckAnalysis::Reader reader(DM().mainConnect());
        QElapsedTimer t;
        t.start();
        if (!kAnalyses[analysis](reader, range, &result)) {
            state.SkipWithError(reader.error().toStdString().c_str());
            return;
        }
        ours = double(t.nsecsElapsed()) / 1e9;
        // The grouped side has its own timer. Pausing keeps it out of the framework's iteration
        // time, which then measures the analysis alone.
        state.PauseTiming();
        grouped = groupedSeconds(b.folder.databasePath(), analysis, &groupedRows);
        if (grouped < 0) {
            state.SkipWithError("the grouped statements did not run");
            return;
        }
        state.ResumeTiming();
    }
    // Only the last iteration's figures are reported. For example, 12 ms ours against 8 ms grouped
    // gives a ratio of 1.5, and the ratio is 0 when the grouped time is 0.
    state.counters["analysis_s"] = ours;
    state.counters["grouped_s"] = grouped;
    state.counters["ratio"] = grouped > 0 ? ours / grouped : 0;
    state.counters["result_rows"] = double(result.rows.size());
    state.counters["grouped_rows"] = double(groupedRows);
}
BENCHMARK(BM_AnalysisAgainstGroupedStatements)
    ->ArgsProduct({{0, 1, 2, 3}, {1000, 10000, 100000}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}

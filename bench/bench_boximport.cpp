// A 100 000-line shipping import through BoxImport::run against the sqlite3 shell's .import of the
// same rows into the same table of the same database file, side by side in one run. The file is
// generated first; the switches 5001, 5002 and 5009 are on, with a few tolerance, box and extra-weight
// rows, so every line goes through all of its look-ups. Reported: both times, their ratio, and the
// process's peak memory before and after the import.
// The same for a 100 000-line turnover-box file as the form runs it: the check pass (a number already
// stored, or twice in the file) and the import pass with its operation-log row per box, in one reading,
// against the shell's .import of the boxes into the keyed table (which refuses a repeated number as the
// check does) followed by one statement that writes the log rows.
// Beside the elapsed ratio, `cpu_ratio` compares the CPU seconds of the import with the shell's.
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "masterdata/boximport.h"
#include "platform/textcodec.h"

#include "benchfolder.h"
#include "benchrun.h"
#include "sqlite3shell.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kLines = 100000;

// CPU seconds of this process, or of its finished children (the shell), so far. On a shared machine they
// vary far less than the elapsed times.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A database or file that cannot be made is reported by the benchmark, which then ends normally.
struct BenchFiles
{
    BenchFolder folder;
    QString database, shipping, csv, turnover, turnoverCsv;
    QString error;
    BenchFiles()
    {
        if (!folder.ok()) {
            error = folder.error();
            return;
        }
        database = folder.databasePath();
        for (const char *code : {"5001", "5002", "5009"})
            ExecSQLStr(QStringLiteral("update InforCode set Infor='1' where Code=?"),
                       {QString::fromLatin1(code)});
        ExecSQLStr(QStringLiteral("insert into t_dict_tscpwc_t values ('P7', 10, 'P'), ('P9', 0.5, 'W')"));
        ExecSQLStr(QStringLiteral("insert into t_standard_set_t values ('B1', 0.3, 0.05), ('B2', 0.5, 0)"));
        ExecSQLStr(QStringLiteral("insert into t_other_product_set_t (是非, 箱号, 附加重量) values "
                                  "('是', '0007', 0.1), ('非', '0003', 0.02)"));

        // Written line by line, so that making the file does not raise the peak being measured.
        shipping = folder.filePath(QStringLiteral("ship.txt"));
        csv = folder.filePath(QStringLiteral("ship.csv"));
        QFile ship(shipping), rows(csv);
        if (!ship.open(QIODevice::WriteOnly) || !rows.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("the files cannot be written");
            return;
        }
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        for (int i = 0; i < kLines; ++i) {
            const QString note =
                QStringLiteral("%1-%2").arg(100000 + i / 4).arg(i % 10, 4, 10, QLatin1Char('0'));
            const QString product = QStringLiteral("P%1").arg(i % 50);
            const QString box = i % 3 ? QStringLiteral("B1") : QStringLiteral("B2");
            const int quantity = 1 + i % 5;
            ship.write(TextCodec::toGbk(QStringLiteral("%1,%2,%3,库位%4,%5,%6,帐号%7\r\n")
                                            .arg(note, product)
                                            .arg(quantity)
                                            .arg(i % 200)
                                            .arg(12.5 + i % 7)
                                            .arg(box)
                                            .arg(i % 1000)));
            rows.write(QStringLiteral("%1,%2,%3,库位%4,%5,%6,%7,%8,%9,帐号%10,%11,0,0,,,\n")
                           .arg(note, product)
                           .arg(quantity)
                           .arg(i % 200)
                           .arg(12.85 + i % 7)
                           .arg(box)
                           .arg((12.85 + i % 7) / quantity)
                           .arg(note.section(QLatin1Char('-'), 0, 0), note.section(QLatin1Char('-'), 1))
                           .arg(i % 1000)
                           .arg(today)
                           .toUtf8());
        }
        turnover = folder.filePath(QStringLiteral("boxes.csv"));
        turnoverCsv = folder.filePath(QStringLiteral("boxes-shell.csv"));
        QFile boxes(turnover), boxRows(turnoverCsv);
        if (!boxes.open(QIODevice::WriteOnly) || !boxRows.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("the files cannot be written");
            return;
        }
        for (int i = 0; i < kLines; ++i) {
            const QByteArray line = QByteArray("ZZX") + QByteArray::number(1000000 + i) + "," +
                                    QByteArray::number(1.25 + i % 9) + "\n";
            boxes.write(line);
            boxRows.write(line);
        }
    }
};

BenchFiles &files()
{
    static BenchFiles f;
    return f;
}

void clearTable()
{
    ExecSQLStr(QStringLiteral("delete from t_pd_packing_check_t"));
}

// Seconds, or a negative number when the shell could not import.
double sqliteShellSeconds(const BenchFiles &f)
{
    QElapsedTimer t;
    t.start();
    if (!runSqlite3({f.database, QStringLiteral(".mode csv"),
                     QStringLiteral(".import ") + f.csv + QStringLiteral(" t_pd_packing_check_t")}))
        return -1;
    return double(t.nsecsElapsed()) / 1e9;
}

int rowCount()
{
    QSqlQuery q(DM().mainConnect());
    q.exec(QStringLiteral("select count(*) from t_pd_packing_check_t"));
    const int n = q.next() ? q.value(0).toInt() : -1;
    q.finish();
    return n;
}

void BM_ShippingImportAgainstSqliteShell(benchmark::State &state)
{
    BenchFiles &f = files();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    const double before = peakMiB();
    double ours = 0, shell = 0, oursCpu = 0, shellCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearTable();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const double cpu = cpuSeconds(RUSAGE_SELF);
        const BoxImport::Outcome out = BoxImport::run(BoxImport::Kind::Shipping, f.shipping);
        ours = double(t.nsecsElapsed()) / 1e9;
        oursCpu = cpuSeconds(RUSAGE_SELF) - cpu;
        if (!out.ok || rowCount() != kLines) {
            state.SkipWithError(out.message.toStdString().c_str());
            return;
        }
        state.PauseTiming();
        clearTable();
        const double childCpu = cpuSeconds(RUSAGE_CHILDREN);
        shell = sqliteShellSeconds(f);
        shellCpu = cpuSeconds(RUSAGE_CHILDREN) - childCpu;
        if (shell < 0 || rowCount() != kLines) {
            state.SkipWithError("the sqlite3 shell did not import the rows");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["import_s"] = ours;
    state.counters["sqlite3_import_s"] = shell;
    state.counters["ratio"] = shell > 0 ? ours / shell : 0;
    state.counters["cpu_ratio"] = shellCpu > 0 ? oursCpu / shellCpu : 0;
    state.counters["peak_MiB_before"] = before;
    state.counters["peak_MiB_after"] = peakMiB();
}
BENCHMARK(BM_ShippingImportAgainstSqliteShell)->Iterations(2)->Unit(benchmark::kSecond);

int boxCount()
{
    QSqlQuery q(DM().mainConnect());
    q.exec(QStringLiteral("select (select count(*) from t_boxreturn_t) + (select count(*) from OperateLog)"));
    const int n = q.next() ? q.value(0).toInt() : -1;
    q.finish();
    return n;
}

void clearBoxes()
{
    ExecSQLStr(QStringLiteral("delete from t_boxreturn_t"));
    ExecSQLStr(QStringLiteral("delete from OperateLog"));
}

double shellBoxesSeconds(const BenchFiles &f)
{
    QElapsedTimer t;
    t.start();
    if (!runSqlite3(
            {QStringLiteral("-bail"), f.database, QStringLiteral(".mode csv"),
             QStringLiteral(".import ") + f.turnoverCsv + QStringLiteral(" t_boxreturn_t"),
             QStringLiteral("insert into OperateLog (OpNo, TypeNo, DealTime, Remark, SoftNo, AccountNo) "
                            "select '0001', '0409', date('now'), '8 ', 1, NULL from t_boxreturn_t")}))
        return -1;
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_TurnoverImportAgainstSqliteShell(benchmark::State &state)
{
    BenchFiles &f = files();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    Shared().CurOpNo = QStringLiteral("0001");
    Shared().CurSoftNo = QStringLiteral("1");
    double ours = 0, shell = 0, checkSeconds = 0, oursCpu = 0, shellCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearBoxes();
        state.ResumeTiming();
        // The check pass alone, for reference: the form checks and imports in one reading.
        QElapsedTimer t;
        t.start();
        if (!BoxImport::check(BoxImport::Kind::TurnoverBox, f.turnover).ok) {
            state.SkipWithError("the check pass found problems");
            return;
        }
        checkSeconds = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        const double cpu = cpuSeconds(RUSAGE_SELF);
        const BoxImport::Outcome out = BoxImport::checkAndRun(BoxImport::Kind::TurnoverBox, f.turnover);
        ours = double(t.nsecsElapsed()) / 1e9;
        oursCpu = cpuSeconds(RUSAGE_SELF) - cpu;
        if (!out.ok || boxCount() != 2 * kLines) {
            state.SkipWithError(out.message.toStdString().c_str());
            return;
        }
        state.PauseTiming();
        clearBoxes();
        const double childCpu = cpuSeconds(RUSAGE_CHILDREN);
        shell = shellBoxesSeconds(f);
        shellCpu = cpuSeconds(RUSAGE_CHILDREN) - childCpu;
        if (shell < 0 || boxCount() != 2 * kLines) {
            state.SkipWithError("the sqlite3 shell did not import the boxes");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["import_s"] = ours;
    state.counters["sqlite3_import_s"] = shell;
    state.counters["check_s"] = checkSeconds;
    state.counters["ratio"] = shell > 0 ? ours / shell : 0;
    state.counters["cpu_ratio"] = shellCpu > 0 ? oursCpu / shellCpu : 0;
}
BENCHMARK(BM_TurnoverImportAgainstSqliteShell)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}

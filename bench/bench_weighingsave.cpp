// One weighing save (ticket reservation, counters, the 60-column insert, one transaction) against the
// least a save could cost: a bare one-row insert in its own transaction, on the same database file.
// The screen's save keeps its statements prepared on its own connection (SaveWeighingKept); the bare
// save prepares everything anew. The database lies in TMPDIR: run once on a disk and once on tmpfs.
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "weighing/records/weighingsave.h"

#include "benchfolder.h"
#include "benchrun.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// Made before the benchmarks run, so that a database that cannot be made or opened ends the program
// with its reason instead of an abort.
struct BenchDatabase
{
    BenchFolder folder;
    BenchDatabase()
    {
        if (folder.ok())
            ExecSQLStr(QStringLiteral("update InforCode set Infor = '2' where Code = '0415'"));
    }
};

BenchDatabase &database()
{
    static BenchDatabase db;
    return db;
}

WeighingEntry firstPass()
{
    WeighingEntry entry;
    entry.fields[QStringLiteral("车号")] = QStringLiteral("京A12345");
    entry.values.gross = FixedPoint::fromUnits(30000, 0);
    entry.fields[QStringLiteral("品名")] = QStringLiteral("煤");
    entry.operatorName = QStringLiteral("bench");
    return entry;
}

void BM_SaveWeighing(benchmark::State &state)
{
    database();
    const WeighingEntry entry = firstPass();
    for (auto _ : state) {
        const SaveOutcome r = SaveWeighing(entry, SaveContext());
        if (!r.ok())
            state.SkipWithError(r.message.toStdString().c_str());
    }
}
BENCHMARK(BM_SaveWeighing);

void BM_SaveWeighingKept(benchmark::State &state)
{
    database();
    const WeighingEntry entry = firstPass();
    SaveStatements statements(DM().mainConnect());
    SaveContext cx;
    cx.db = DM().mainConnect();
    cx.statements = &statements;
    for (auto _ : state) {
        cx.now = QDateTime::currentDateTime();
        const SaveOutcome r = SaveWeighing(entry, cx);
        if (!r.ok())
            state.SkipWithError(r.message.toStdString().c_str());
    }
}
BENCHMARK(BM_SaveWeighingKept);

void BM_BareInsertTransaction(benchmark::State &state)
{
    database();
    QSqlDatabase db = DM().mainConnect();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into DICT_CZJL_first (车号, 毛重) values (?, ?)"));
    for (auto _ : state) {
        db.transaction();
        q.bindValue(0, QStringLiteral("京A12345"));
        q.bindValue(1, 30000.0);
        q.exec();
        db.commit();
    }
}
BENCHMARK(BM_BareInsertTransaction);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.prepare = [] { return database().folder.error(); };
    return runBenchmarks(argc, argv, run);
}

// One weighing save (ticket reservation, counters, the 60-column insert, one transaction) against the
// least a save could cost: a bare one-row insert in its own transaction, on the same database file.
// The screen's save keeps its statements prepared on its own connection (SaveWeighingKept); the bare
// save prepares everything anew. The database lies in TMPDIR: run once on a disk and once on tmpfs.
#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "platform/programfolder.h"
#include "platform/schemabuilder.h"
#include "weighing/records/weighingsave.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Made before the benchmarks run, so that a database that cannot be made or opened ends the program
// with its reason instead of an abort.
struct BenchDatabase {
    QTemporaryDir dir;
    QString error;
    bool ok = false;
    BenchDatabase()
    {
        createDataModule();
        if (!dir.isValid()) {
            error = QStringLiteral("no temporary folder: ") + dir.errorString();
            return;
        }
        ProgramFolder::setOverride(dir.path());
        const QString path = dir.filePath(QStringLiteral("LocDB.mdb"));
        if (!SchemaBuilder::createSqliteFile(path, &error))
            return;
        if (!DM().openMain(LocPara::accessConnectionString(path, QString()), &error))
            return;
        ExecSQLStr(QStringLiteral("update InforCode set Infor = '2' where Code = '0415'"));
        ok = true;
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
    entry.fields[QStringLiteral("毛重")] = QStringLiteral("30000");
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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int status = 0;
    if (database().ok) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        fprintf(stderr, "bench_weighingsave: %s\n", qPrintable(database().error));
        status = 1;
    }
    benchmark::Shutdown();
    // Connections close while the application and its driver plugins are still there.
    destroyDataModule();
    return status;
}

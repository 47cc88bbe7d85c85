// One weighing save (ticket reservation, counters, the 60-column insert, one transaction) against the
// least a save could cost: a bare insert of the same record (its 60 columns with the values a save
// stored, a ticket number of its own) in its own transaction, prepared once, on the same database file.
// The screen's save keeps its statements prepared on its own connection (SaveWeighingKept); the bare
// save prepares everything anew; BM_SaveBesideBareInsert runs the kept save and the bare insert in turn
// and gives their ratio. The database lies in TMPDIR: run once on a disk and once on tmpfs.
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "weighing/records/weighingsave.h"

#include "benchfigures.h"
#include "benchfolder.h"
#include "benchrun.h"

#include <QElapsedTimer>
#include <QSqlError>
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
BENCHMARK(BM_SaveWeighing)->Apply(overRuns);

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
BENCHMARK(BM_SaveWeighingKept)->Apply(overRuns);

// The record a save of firstPass() stores, column by column in the order of the first pass's insert.
QVariantList savedRecord()
{
    const SaveOutcome saved = SaveWeighing(firstPass(), SaveContext());
    QSqlQuery q(DM().mainConnect());
    q.prepare(QStringLiteral("select ") + firstPassColumns().join(QLatin1Char(',')) +
              QStringLiteral(" from DICT_CZJL_first where 磅单号=?"));
    q.addBindValue(saved.ticketNo);
    QVariantList values;
    if (saved.ok() && q.exec() && q.next()) {
        for (int c = 0; c < firstPassColumns().size(); ++c)
            values << q.value(c);
    }
    return values;
}

// The bare insert of the saved record, prepared once: each insert() one transaction.
class BareInsert
{
public:
    BareInsert() : m_record(savedRecord()), m_query(DM().mainConnect())
    {
        QStringList markers;
        for (int c = 0; c < m_record.size(); ++c)
            markers << QStringLiteral("?");
        m_query.prepare(QStringLiteral("insert into DICT_CZJL_first (") +
                        firstPassColumns().join(QLatin1Char(',')) + QStringLiteral(") values (") +
                        markers.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    bool ready() const { return !m_record.isEmpty(); }
    QString insert()
    {
        static qint64 n = 0; // across the runs: every insert has a ticket number of its own
        QSqlDatabase db = DM().mainConnect();
        db.transaction();
        for (int c = 0; c < m_record.size(); ++c)
            m_query.bindValue(c, c == m_ticket ? QVariant(QStringLiteral("B%1").arg(++n)) : m_record.at(c));
        const QString error = m_query.exec() ? QString() : m_query.lastError().text();
        db.commit();
        return error;
    }

private:
    QVariantList m_record;
    QSqlQuery m_query;
    int m_ticket = int(firstPassColumns().indexOf(QStringLiteral("磅单号")));
};

void BM_BareInsertTransaction(benchmark::State &state)
{
    database();
    BareInsert bare;
    if (!bare.ready()) {
        state.SkipWithError("no record was saved to copy");
        return;
    }
    for (auto _ : state) {
        const QString error = bare.insert();
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_BareInsertTransaction)->Apply(overRuns);

// The screen's save and the bare insert side by side: each run 20 of each, in turn first, on the same
// file; the ratio run by run with its minimum, median and maximum.
void BM_SaveBesideBareInsert(benchmark::State &state)
{
    constexpr int kPerRun = 20;
    database();
    BareInsert bare;
    if (!bare.ready()) {
        state.SkipWithError("no record was saved to copy");
        return;
    }
    const WeighingEntry entry = firstPass();
    SaveStatements statements(DM().mainConnect());
    SaveContext cx;
    cx.db = DM().mainConnect();
    cx.statements = &statements;
    BenchFigures figures;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            QElapsedTimer t;
            t.start();
            if ((k == 0) == (round % 2 == 0)) {
                for (int i = 0; i < kPerRun; ++i) {
                    cx.now = QDateTime::currentDateTime();
                    const SaveOutcome r = SaveWeighing(entry, cx);
                    if (!r.ok())
                        state.SkipWithError(r.message.toStdString().c_str());
                }
                figures.add("save_ms", double(t.nsecsElapsed()) / 1e6 / kPerRun);
            } else {
                for (int i = 0; i < kPerRun; ++i) {
                    const QString error = bare.insert();
                    if (!error.isEmpty())
                        state.SkipWithError(qPrintable(error));
                }
                figures.add("bare_insert_ms", double(t.nsecsElapsed()) / 1e6 / kPerRun);
            }
        }
        ++round;
    }
    figures.report(state, {{"save_ms", "bare_insert_ms"}});
}
BENCHMARK(BM_SaveBesideBareInsert)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.prepare = [] { return database().folder.error(); };
    return runBenchmarks(argc, argv, run);
}

// The plate look-up of a vehicle at the weighing screen (its newest record and its stored tare) on
// 10 000, 100 000 and 1 000 000 weighing records, side by side in one run with the best the engine
// does for the same answer: the same indexed statements (the pass by plate, then the whole record only
// for a second pass) prepared once and stepped through the sqlite3 C API on the same file, every column
// read as text. One vehicle in seven waits for its second pass. Reported per size: ours_us, sqlite3_us and
// ratio (ours / sqlite3); the ratio should stay near 1 and flat as the table grows. The look-up as it stood
// before (a function around the plate column) is timed once per size, for a vehicle never weighed, for
// comparison: before_us.
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "weighing/records/platelookup.h"

#include "benchfolder.h"
#include "benchrun.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>

namespace {

constexpr int Plates = 90000;

QString plateOf(int i)
{
    return QStringLiteral("苏A%1").arg(10000 + i % Plates);
}

// One database file per size, filled once: records of 90 000 vehicles in turn, every tenth vehicle
// with a stored tare.
struct SizedDatabase
{
    BenchFolder folder{BenchFolder::Open::None};
    QString path = folder.databasePath();
    explicit SizedDatabase(int records)
    {
        if (!folder.ok())
            qFatal("cannot create the database: %s", qPrintable(folder.error()));
        sqlite3 *db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            qFatal("cannot open the database");
        const QByteArray fill =
            QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                           "insert into DICT_CZJL_first (称重时间2, 称重时间1, 称重日期, 磅单号, 车号, "
                           "业务类别, 品名, 规格, "
                           "供货单位, 运货单位, 重量单位, 毛重, 净重, 皮重, 结算重量, 单价, 金额, 司磅员1, "
                           "司磅员2, 秤号1, 班次, "
                           "是否完成) select '2024-05-01 09:30:00', '2024-05-01 09:10:00', '2024-05-01', 'B' "
                           "|| (20000000 + i), "
                           "'苏A' || (10000 + i % %2), '采购', '螺纹钢', 'HRB400', '供货单位', '运输公司', "
                           "'吨', 30000, case when i % 7 = 0 then 0 else 18000 end, "
                           "case when i % 7 = 0 then 0 else 12000 end, 18000, 0, 0, '甲', '乙', '1#', "
                           "'白班', case when i % 7 = 0 then '否' else "
                           "'是' end from n;"
                           "with recursive n(i) as (select 0 union all select i + 10 from n where i < %2) "
                           "insert into dict_pz (编号, 皮重, 记录时间) select '苏A' || (10000 + i), '12000', "
                           "'2024-05-01' from n;")
                .arg(records - 1)
                .arg(Plates - 1)
                .toUtf8();
        char *message = nullptr;
        if (sqlite3_exec(db, fill.constData(), nullptr, nullptr, &message) != SQLITE_OK)
            qFatal("cannot fill the records: %s", message);
        sqlite3_close(db);
    }
};

SizedDatabase &databaseOf(int records)
{
    static std::map<int, std::unique_ptr<SizedDatabase>> made;
    auto &db = made[records];
    if (!db)
        db = std::make_unique<SizedDatabase>(records);
    return *db;
}

void openOurs(SizedDatabase &db)
{
    if (!db.folder.openMain())
        qFatal("cannot open the database: %s", qPrintable(db.folder.error()));
}

// The engine's own best: the same statements prepared once, the plate bound, every column read.
class RawLookup
{
public:
    // The same statement texts as ours, so that both read the same columns through the same indexes.
    explicit RawLookup(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        prepare(PlateLookup::newestRecordStatement(DM().mainConnect(), QString()).sql.toUtf8(), &m_newest);
        prepare(PlateLookup::loadedRecordStatement(QVariant()).sql.toUtf8(), &m_record);
        prepare(PlateLookup::storedTareStatement(QString()).sql.toUtf8(), &m_tare);
    }
    ~RawLookup()
    {
        sqlite3_finalize(m_newest);
        sqlite3_finalize(m_record);
        sqlite3_finalize(m_tare);
        sqlite3_close(m_db);
    }
    RawLookup(const RawLookup &) = delete;
    RawLookup &operator=(const RawLookup &) = delete;

    // The stored tare, the newest record's pass, and the whole record when it waits for its second pass.
    int lookUp(const QByteArray &plate)
    {
        sqlite3_bind_text(m_tare, 1, plate.constData(), int(plate.size()), SQLITE_TRANSIENT);
        int columns = readRows(m_tare);
        sqlite3_bind_text(m_newest, 1, plate.constData(), int(plate.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(m_newest) != SQLITE_ROW) {
            sqlite3_reset(m_newest);
            return columns;
        }
        const sqlite3_int64 serial = sqlite3_column_int64(m_newest, 0);
        columns += sqlite3_column_text(m_newest, 1) ? 1 : 0;
        const bool complete =
            sqlite3_column_double(m_newest, 2) > 0 && sqlite3_column_double(m_newest, 3) > 0;
        sqlite3_reset(m_newest);
        if (!complete) {
            sqlite3_bind_int64(m_record, 1, serial);
            columns += readRows(m_record);
        }
        return columns;
    }

private:
    void prepare(const QByteArray &sql, sqlite3_stmt **statement)
    {
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, statement, nullptr) != SQLITE_OK)
            qFatal("cannot prepare: %s", sqlite3_errmsg(m_db));
    }
    static int readRows(sqlite3_stmt *statement)
    {
        int columns = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                if (sqlite3_column_text(statement, c))
                    ++columns;
            }
        }
        sqlite3_reset(statement);
        return columns;
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_newest = nullptr;
    sqlite3_stmt *m_record = nullptr;
    sqlite3_stmt *m_tare = nullptr;
};

double oursMicroseconds(int lookups, int offset)
{
    QElapsedTimer t;
    t.start();
    int found = 0;
    for (int i = 0; i < lookups; ++i) {
        const QString plate = plateOf(offset + i * 7919);
        found += PlateLookup::readStoredTare(plate) ? 1 : 0;
        found += PlateLookup::readNewestRecord(plate).record.size() > 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    return t.nsecsElapsed() / 1000.0 / lookups;
}

double rawMicroseconds(RawLookup &raw, int lookups, int offset)
{
    QElapsedTimer t;
    t.start();
    int columns = 0;
    for (int i = 0; i < lookups; ++i)
        columns += raw.lookUp(plateOf(offset + i * 7919).toUtf8());
    benchmark::DoNotOptimize(columns);
    return t.nsecsElapsed() / 1000.0 / lookups;
}

// The statement the look-up ran before, once, for a vehicle never weighed: it reads the whole table.
double beforeMicroseconds(const QString &plate)
{
    QSqlQuery q(DM().mainConnect());
    QElapsedTimer t;
    t.start();
    q.prepare(QStringLiteral("select * from DICT_CZJL_first where UPPER(LTRIM(RTRIM(车号)))=UPPER(?) "
                             "order by 流水号 desc limit 1"));
    q.addBindValue(plate);
    q.exec();
    while (q.next()) {
    }
    q.finish();
    return t.nsecsElapsed() / 1000.0;
}

void BM_PlateLookupVsIndexedStatement(benchmark::State &state)
{
    const int records = int(state.range(0));
    SizedDatabase &db = databaseOf(records);
    openOurs(db);
    RawLookup raw(db.path);
    constexpr int Lookups = 2000;
    // Both sides warm the same pages first, then take turns so that neither gets a warmer cache.
    oursMicroseconds(200, 1);
    rawMicroseconds(raw, 200, 1);
    double ours = 0;
    double baseline = 0;
    int rounds = 0;
    for (auto _ : state) {
        ours += oursMicroseconds(Lookups, rounds * 13);
        baseline += rawMicroseconds(raw, Lookups, rounds * 13);
        ++rounds;
    }
    state.counters["ours_us"] = ours / rounds;
    state.counters["sqlite3_us"] = baseline / rounds;
    state.counters["ratio"] = ours / baseline;
    state.counters["before_us"] = beforeMicroseconds(QStringLiteral("苏Z99999"));
    DM().closeMain();
}
BENCHMARK(BM_PlateLookupVsIndexedStatement)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}

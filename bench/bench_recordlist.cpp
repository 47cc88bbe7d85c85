// Timer3's relist of today's records (the captions read, the captioned statement read to the end and
// compared with the grid, the newest record read for the mirror) over a file of 1 000 000 weighing
// records, 2 000 of them today, against the same statement run by the sqlite3 shell on the same file.
#include "frame/datamodule.h"
#include "frame/listbuilders.h"
#include "weighing/records/recordlist.h"

#include "benchfolder.h"
#include "benchrun.h"
#include "sqlite3shell.h"

#include "platform/windowedlistmodel.h"
#include <QDate>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 1000000;
constexpr int kToday = 2000;

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The older records spread over the last two years; today's are the newest serials, as a station has them.
QByteArray fillScript()
{
    const QString day = today();
    return QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;\n"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)\n"
                          "INSERT INTO DICT_CZJL_first (称重日期, 称重时间1, 称重时间2, 磅单号, 车号, "
                          "业务类别, 品名, 规格, 供货单位, "
                          "运货单位, 提货单位, 重量单位, 毛重, 净重, 皮重, 司磅员1, 司磅员2, 秤号1, 秤号2, "
                          "是否完成, 备注)\n"
                          "SELECT d, d || ' 08:00:00', d || ' 08:30:00', printf('%08d', i), "
                          "printf('苏A%05d', i % 9973), '采购', "
                          "'螺纹钢', 'HRB400', '南京钢铁有限公司', '长江运输', '华东码头', '吨', 30 + i % "
                          "17, 17.5 + i % 17, 12.5, "
                          "'张三', '李四', '1#', '2#', CASE WHEN i % 5 = 0 THEN '否' ELSE '是' END, ''\n"
                          "FROM (SELECT i, CASE WHEN i > %2 THEN '%3' ELSE date('%3', '-' || (1 + i % 730) "
                          "|| ' days') END AS d FROM n);\n"
                          "COMMIT;\n")
        .arg(kRecords)
        .arg(kRecords - kToday)
        .arg(day)
        .toUtf8();
}

struct BenchStation
{
    BenchFolder folder{BenchFolder::Open::None};
    QString path = folder.databasePath();
    QString statement; // the relist's statement with today's date written in, for the shell
    BenchStation()
    {
        QString error = folder.error();
        if (!error.isEmpty())
            qFatal("cannot create the database: %s", qPrintable(error));
        if (!runSqlite3({QStringLiteral("-batch"), path}, fillScript(), &error))
            qFatal("cannot fill the database: %s", qPrintable(error));
        if (!folder.openMain())
            qFatal("cannot open the database: %s", qPrintable(folder.error()));
        const BoundStatement s = ListStatements::captionedSelect(DM().mainConnect(), listToday());
        statement = QString(s.sql).replace(QLatin1Char('?'), QLatin1Char('\'') + today() + QLatin1Char('\''));
    }
    // Today's list as the screen keeps it at each tick: its captions read again, then the choice.
    static ListSource listToday()
    {
        ListSource list;
        list.table = QStringLiteral("DICT_CZJL_first");
        RecordList::loadCaptions(&list);
        RecordList::applyChoice(RecordList::Choice(), today(), &list);
        return list;
    }
};

BenchStation &station()
{
    static BenchStation s;
    return s;
}

// One tick of Timer3 on a list that did not change (the usual case): the grid is left alone.
void BM_Timer3Relist_Unchanged(benchmark::State &state)
{
    station();
    WindowedListModel model;
    RecordList::Relister relister;
    relister.relist(&model, BenchStation::listToday());
    for (auto _ : state) {
        relister.relist(&model, BenchStation::listToday());
        benchmark::DoNotOptimize(RecordList::newestRecord(today()));
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_Timer3Relist_Unchanged)->Unit(benchmark::kMillisecond);

// A tick after another station saved: the comparison finds the change and the grid is filled again.
void BM_Timer3Relist_Changed(benchmark::State &state)
{
    station();
    WindowedListModel model;
    for (auto _ : state) {
        state.PauseTiming();
        model.clear();
        RecordList::Relister relister;
        state.ResumeTiming();
        relister.relist(&model, BenchStation::listToday());
        benchmark::DoNotOptimize(RecordList::newestRecord(today()));
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_Timer3Relist_Changed)->Unit(benchmark::kMillisecond);

// The same statement in the sqlite3 shell, its output thrown away. The shell's start is measured
// alone and taken off, so each iteration is the statement's own time.
void BM_Sqlite3ShellSameStatement(benchmark::State &state)
{
    const QString path = station().path;
    constexpr int kRuns = 10;
    QByteArray script;
    for (int i = 0; i < kRuns; ++i)
        script += station().statement.toUtf8() + ";\n";
    QElapsedTimer timer;
    timer.start();
    runSqlite3({QStringLiteral("-batch"), path}, "select 1;\n");
    const qint64 startNs = timer.nsecsElapsed();
    for (auto _ : state) {
        timer.restart();
        QString error;
        if (!runSqlite3({QStringLiteral("-batch"), path}, script, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed() - startNs) / kRuns / 1e9);
    }
}
BENCHMARK(BM_Sqlite3ShellSameStatement)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}

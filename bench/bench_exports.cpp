// List exports against the sqlite3 shell writing the same rows in one run: the txt export beside the shell's
// ".mode tabs" output of the same select, and the xls export of 1 000 000 rows with the peak memory it
// adds (VmHWM after resetting it). Ratios are ours / the shell's.
#include "platform/gridexport.h"

#include "benchrun.h"
#include "sqlite3shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const char *const kSelect =
    "select 磅单号, 车号, 品名, 供货单位, 毛重, 皮重, 净重, 称重时间1, 备注 from rows";

bool runShell(const QString &db, const QByteArray &script)
{
    return runSqlite3({QStringLiteral("-batch"), db}, script);
}

// One file of `rows` weighing-like rows per size, made once per run.
QString database(QTemporaryDir &dir, int rows)
{
    const QString path = dir.filePath(QStringLiteral("rows%1.db").arg(rows));
    if (QFile::exists(path))
        return path;
    const QByteArray script =
        QStringLiteral(
            "PRAGMA journal_mode=OFF; BEGIN;\n"
            "CREATE TABLE rows (磅单号 TEXT, 车号 TEXT, 品名 TEXT, 供货单位 TEXT, 毛重 REAL, 皮重 REAL, "
            "净重 REAL, 称重时间1 TEXT, 备注 TEXT);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)\n"
            "INSERT INTO rows SELECT printf('20240305%06d', i), printf('苏A%05d', i % 9973), '螺纹钢', "
            "'南京钢铁有限公司', 30 + i % 17, 12.5, 17.5 + i % 17, '2024-03-05 08:01:02', "
            "CASE WHEN i % 10 = 0 THEN '备注' || char(9) || '有' || char(10) || '换行' ELSE '' END FROM n;\n"
            "COMMIT;\n")
            .arg(rows)
            .toUtf8();
    return runShell(path, script) ? path : QString();
}

// The rows of a select, read forward only, as the export loop takes them.
class QueryRows : public GridExport::ExportRows
{
public:
    QueryRows(const QSqlDatabase &db, qint64 total) : m_db(db), m_total(total) {}
    QStringList titles() const override
    {
        return {QStringLiteral("磅单号"),   QStringLiteral("车号"),      QStringLiteral("品名"),
                QStringLiteral("供货单位"), QStringLiteral("毛重"),      QStringLiteral("皮重"),
                QStringLiteral("净重"),     QStringLiteral("称重时间1"), QStringLiteral("备注")};
    }
    qint64 total() const override { return m_total; }
    bool read(const std::function<bool(const QVector<QVariant> &)> &row, QString *) override
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QString::fromUtf8(kSelect)))
            return false;
        QVector<QVariant> values(9);
        while (q.next()) {
            for (int c = 0; c < 9; ++c)
                values[c] = q.value(c);
            if (!row(values))
                return false;
        }
        return true;
    }

private:
    QSqlDatabase m_db;
    qint64 m_total;
};

qint64 peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

qint64 currentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double shellSeconds(const QString &db, const QString &out)
{
    QElapsedTimer t;
    t.start();
    const QByteArray script = QStringLiteral(".mode tabs\n.headers on\n.output %1\n%2;\n")
                                  .arg(out, QString::fromUtf8(kSelect))
                                  .toUtf8();
    if (!runShell(db, script))
        return -1;
    return t.nsecsElapsed() / 1e9;
}

void exportBench(benchmark::State &state, GridExport::Format format)
{
    static QTemporaryDir dir;
    const int rows = int(state.range(0));
    const QString path = database(dir, rows);
    if (path.isEmpty()) {
        state.SkipWithError("the sqlite3 shell did not make the rows");
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(path);
    db.open();
    const QString out = dir.filePath(QStringLiteral("out.") + GridExport::extension(format));
    double ours = 0, shell = 0, reading = 0;
    qint64 addedKiB = 0;
    for (auto _ : state) {
        QueryRows source(db, rows);
        const qint64 before = currentKiB();
        resetPeak();
        QElapsedTimer t;
        t.start();
        QString error;
        if (!GridExport::exportRows(source, out, format, &error))
            state.SkipWithError(qPrintable(error));
        ours += t.nsecsElapsed() / 1e9;
        addedKiB = qMax(addedKiB, peakKiB() - before);
        shell += shellSeconds(path, dir.filePath(QStringLiteral("shell.txt")));
        // The part of ours that is reading the rows through QtSql, for where the time goes.
        QueryRows again(db, rows);
        t.restart();
        again.read([](const QVector<QVariant> &) { return true; }, nullptr);
        reading += t.nsecsElapsed() / 1e9;
    }
    const double n = double(state.iterations());
    state.counters["ours_s"] = ours / n;
    state.counters["sqlite3_tabs_s"] = shell / n;
    state.counters["ratio"] = ours / shell;
    state.counters["reading_s"] = reading / n;
    state.counters["peak_added_MiB"] = addedKiB / 1024.0;
    state.counters["file_MiB"] = QFile(out).size() / 1048576.0;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

void BM_TxtExport(benchmark::State &state)
{
    exportBench(state, GridExport::Format::Txt);
}
BENCHMARK(BM_TxtExport)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(2);

void BM_XlsExport(benchmark::State &state)
{
    exportBench(state, GridExport::Format::Xls);
}
BENCHMARK(BM_XlsExport)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}

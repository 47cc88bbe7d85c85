// The picking error-rate analysis (per picker and check date, then per import date, each stored as this
// station's run) over 100 000 shipping lines and 50 000 check results, against the same statements, with
// the same values written in, run by the sqlite3 shell on the same database file in one script. Reported:
// both times and their ratio.
#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "platform/programfolder.h"
#include "platform/schemabuilder.h"
#include "reports/checkanalyses.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 100000;
constexpr int kLinesPerBox = 4;
constexpr int kChecks = 50000;
constexpr int kDays = 10;
constexpr int kPickers = 20;
constexpr int kPlacesPerPicker = 25;

QString day(int i) {
    return QDate(2007, 3, 1).addDays(i % kDays).toString(QStringLiteral("yyyy-MM-dd"));
}

bool insertRows(const QString &sql, int count, const std::function<QVariantList(int)> &row) {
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

struct BenchDatabase {
    QTemporaryDir dir;
    QString database;
    QString error;
    BenchDatabase() {
        createDataModule();
        ProgramFolder::setOverride(dir.path());
        database = dir.filePath(QStringLiteral("LocDB.mdb"));
        if (!SchemaBuilder::createSqliteFile(database, &error) ||
            !DM().openMain(LocPara::accessConnectionString(database, QString()), &error)) {
            if (error.isEmpty())
                error = QStringLiteral("the database cannot be opened");
            return;
        }
        const int boxes = kLines / kLinesPerBox;
        const int places = kPickers * kPlacesPerPicker;
        QSqlDatabase db = DM().mainConnect();
        db.transaction();
        // Every picker keeps the same places, assigned day by day.
        const bool ok =
            insertRows(QStringLiteral("insert into t_agein_emp_t (库位, 摆货人编号, 摆货人姓名, 起始时间, "
                                      "结束时间) values (?,?,?,?,?)"),
                       places * kDays,
                       [](int i) {
                           const int place = i % (kPickers * kPlacesPerPicker);
                           const QString d = day(i / (kPickers * kPlacesPerPicker));
                           const int picker = place / kPlacesPerPicker;
                           return QVariantList{QStringLiteral("K%1").arg(place),
                                               QStringLiteral("%1").arg(picker, 3, 10, QLatin1Char('0')),
                                               QStringLiteral("拣货员%1").arg(picker), d, d};
                       }) &&
            insertRows(QStringLiteral("insert into t_pd_packing_check_t (发货单号, 产品编号, 产品数量, 库位, "
                                      "订单号, 箱号, 导入时间, "
                                      "合格标志) values (?,?,?,?,?,?,?,?)"),
                       kLines,
                       [places](int i) {
                           const int box = i / kLinesPerBox;
                           return QVariantList{QStringLiteral("%1-%2").arg(box / 3).arg(box % 3),
                                               QStringLiteral("P%1").arg(i % 300),
                                               1 + i % 9,
                                               QStringLiteral("K%1").arg((i * 7919) % places),
                                               QString::number(box / 3),
                                               QString::number(box % 3),
                                               day(box),
                                               i % 11 ? QStringLiteral("1") : QStringLiteral("0")};
                       })
            // Boxes 0..29999 weighed by themselves (one in 30 of the numbers missing), 15 000 inside a
            // turnover box.
            && insertRows(QStringLiteral("insert into t_boxsweep_t (周转箱箱号, 标准箱箱号) values (?,?)"),
                          15000,
                          [](int i) {
                              const int box = turnoverBox(i);
                              return QVariantList{QStringLiteral("Z%1").arg(i),
                                                  QStringLiteral("%1-%2").arg(box / 3).arg(box % 3)};
                          }) &&
            insertRows(
                QStringLiteral("insert into t_weght_list_t (发货单号, 验货日期, 判断结果) values (?,?,?)"),
                kChecks,
                [boxes](int i) {
                    const QString result = i % 13 ? QStringLiteral("合格") : QStringLiteral("不合格");
                    if (i < 15000)
                        return QVariantList{QStringLiteral("Z%1").arg(i), day(turnoverBox(i)), result};
                    const int box = (i - 15000) % boxes;
                    return QVariantList{QStringLiteral("%1-%2").arg(box / 3).arg(box % 3), day(box), result};
                }) &&
            insertRows(
                QStringLiteral(
                    "insert into t_weght_check_t (发货单号, 验货日期, 产品编码, 出错数量) values (?,?,?,?)"),
                5000, [](int i) {
                    const int box = i * 5;
                    return QVariantList{QStringLiteral("%1-%2").arg(box / 3).arg(box % 3), day(box),
                                        QStringLiteral("P%1").arg(i % 300), 1 + i % 3};
                });
        if (!ok || !db.commit()) {
            db.rollback();
            error = QStringLiteral("the rows cannot be stored");
        }
    }
    static int turnoverBox(int i) { return (i * 5) % (kLines / kLinesPerBox); }
};

BenchDatabase &bench() {
    static BenchDatabase b;
    return b;
}

QString literal(const QVariant &v) {
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toString();
    return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// A statement with its values written in (none of the fixed texts hold a "?").
QString inlined(const QString &sql, const QVariantList &binds) {
    QString out;
    int next = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && next < binds.size())
            out += literal(binds.at(next++));
        else
            out += c;
    }
    return out + QStringLiteral(";\n");
}

// The store of a run as the shell does it: one transaction, the station's rows replaced.
QString storeScript(const CheckAnalysis::ResultRows &rows, const QString &runKey) {
    QString out =
        QStringLiteral("begin;\ndelete from ") + rows.table + QStringLiteral(" where cx_soft='1';\n");
    for (const QVariantList &r : rows.rows) {
        QStringList values;
        for (const QVariant &v : r)
            values << literal(v);
        out += QStringLiteral("insert into ") + rows.table + QStringLiteral(" (") +
               rows.columns.join(QLatin1Char(',')) + QStringLiteral(",cx_soft,cx_run) values (") +
               values.join(QLatin1Char(',')) + QStringLiteral(",'1','") + runKey +
               QStringLiteral("-shell');\n");
    }
    return out + QStringLiteral("commit;\n");
}

void BM_PickingErrorRatesAgainstSqliteShell(benchmark::State &state) {
    BenchDatabase &b = bench();
    if (!b.error.isEmpty()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    const CheckAnalysis::Range range{QStringLiteral("2007-03-01"), QStringLiteral("2007-03-11"), {}, {}};
    double ours = 0, shell = 0;
    qint64 statements = 0;
    for (auto _ : state) {
        QString script;
        CheckAnalysis::Reader reader(DM().mainConnect());
        reader.setTracer([&script, &statements](const QString &sql, const QVariantList &binds) {
            script += inlined(sql, binds);
            ++statements;
        });
        QElapsedTimer t;
        t.start();
        CheckAnalysis::ResultRows perPicker, perBox;
        QString runPicker, runBox, error;
        if (!CheckAnalyses::ErrorRatesByPicker(reader, range, &perPicker) ||
            !CheckAnalysis::StoreRun(DM().mainConnect(), perPicker, QStringLiteral("1"), &runPicker,
                                     &error) ||
            !CheckAnalyses::ErrorRatesByBox(reader, range, &perBox) ||
            !CheckAnalysis::StoreRun(DM().mainConnect(), perBox, QStringLiteral("1"), &runBox, &error)) {
            state.SkipWithError((reader.error() + error).toStdString().c_str());
            return;
        }
        ours = double(t.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        script = QStringLiteral(".output /dev/null\n") + script + storeScript(perPicker, runPicker) +
                 storeScript(perBox, runBox);
        const QString scriptPath = b.dir.filePath(QStringLiteral("analysis.sql"));
        QFile file(scriptPath);
        file.open(QIODevice::WriteOnly);
        file.write(script.toUtf8());
        file.close();
        QProcess p;
        p.setStandardInputFile(scriptPath);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer s;
        s.start();
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), b.database});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("the sqlite3 shell did not run the statements");
            return;
        }
        shell = double(s.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
        state.counters["rows_per_picker"] = perPicker.rows.size();
        state.counters["rows_per_box"] = perBox.rows.size();
    }
    state.counters["statements"] = double(statements) / double(state.iterations());
    state.counters["analysis_s"] = ours;
    state.counters["sqlite3_s"] = shell;
    state.counters["ratio"] = shell > 0 ? ours / shell : 0;
}
BENCHMARK(BM_PickingErrorRatesAgainstSqliteShell)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyDataModule();
    return 0;
}

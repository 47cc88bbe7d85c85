// Turnover-box scans at scanner speed: 200 scans through the scan form on screen, each label typed into
// the focused field with its Enter as a scanner sends it (prefix test, conversion, the open-pairing
// look-up, insert, operation log, the list opened again and its count, the screen painted) on a table that
// already holds 1 000 or 100 000 scans, against a minimal scanner that only inserts each converted
// label with a prepared statement into the same table. Reported: milliseconds per scan of both and
// their ratio.
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "masterdata/boxlabel.h"
#include "masterdata/boxlistform.h"

#include "benchfigures.h"
#include "benchfolder.h"
#include "benchrun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <utility>

#include <benchmark/benchmark.h>

namespace {

constexpr int kScans = 200;
const QString kPrefix = QStringLiteral("69012345");

QString label(int i)
{
    return QStringLiteral("ABC") + kPrefix + QStringLiteral("00000") +
           QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')) + QStringLiteral("000199");
}

struct BenchDatabase
{
    BenchFolder folder;
    QString error = folder.error();
    BenchDatabase()
    {
        if (!error.isEmpty())
            return;
        ExecSQLStr(QStringLiteral("update InforCode set Infor=? where Code=?"),
                   {kPrefix, BoxLabel::PrefixCode});
        Shared().CurOpNo = QStringLiteral("0001");
        Shared().CurSoftNo = QStringLiteral("1");
    }
};

BenchDatabase &database()
{
    static BenchDatabase d;
    return d;
}

// The table holds `rows` earlier scans, all of closed pairings.
void fill(int rows)
{
    QSqlDatabase db = DM().mainConnect();
    ExecSQLStr(QStringLiteral("delete from t_boxsweep_t"));
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "insert into t_boxsweep_t (周转箱箱号, 标准箱箱号, 扫描人员, 扫描时间, 标志) values (?,?,?,?,?)"));
    for (int i = 0; i < rows; ++i) {
        q.addBindValue(QStringLiteral("OLD%1").arg(i));
        q.addBindValue(QStringLiteral("%1-0001").arg(i, 8, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("0001"));
        q.addBindValue(QStringLiteral("2026-01-01"));
        q.addBindValue(QStringLiteral("1"));
        q.exec();
    }
    q.finish();
    db.commit();
}

// The scan form on screen, scanned as a scanner does it: the label's characters typed into the focused
// field and Enter, the screen painted after each scan.
double formScansMs()
{
    BoxListForm form(*BoxList::memberOf(QStringLiteral("Tfmunitsweep")));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the scan form is not shown");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kScans; ++i) {
        for (const auto &[field, text] : {std::pair{QStringLiteral("suiEdit2"), QStringLiteral("Z%1").arg(i)},
                                          std::pair{QStringLiteral("suiEdit4"), label(i)}}) {
            QLineEdit *edit = form.edit(field);
            edit->setFocus();
            edit->clear();
            QWidget *focused = QApplication::focusWidget();
            if (focused != edit)
                qFatal("the scan field does not take the focus");
            QTest::keyClicks(focused, text);
            QTest::keyClick(focused, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
    }
    return double(t.nsecsElapsed()) / 1e6 / kScans;
}

double minimalScannerMs()
{
    QSqlQuery q(DM().mainConnect());
    q.prepare(QStringLiteral(
        "insert into t_boxsweep_t (周转箱箱号, 标准箱箱号, 扫描人员, 扫描时间) values (?,?,?,?)"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kScans; ++i) {
        q.addBindValue(QStringLiteral("Z%1").arg(i));
        q.addBindValue(*BoxLabel::ConvertBoxLabel(label(i)));
        q.addBindValue(QStringLiteral("0001"));
        q.addBindValue(QStringLiteral("2026-01-01"));
        q.exec();
    }
    q.finish();
    return double(t.nsecsElapsed()) / 1e6 / kScans;
}

void BM_TurnoverBoxScans(benchmark::State &state)
{
    BenchDatabase &d = database();
    if (!d.error.isEmpty()) {
        state.SkipWithError(d.error.toStdString().c_str());
        return;
    }
    const int rows = int(state.range(0));
    BenchFigures figures;
    for (auto _ : state) {
        state.PauseTiming();
        fill(rows);
        state.ResumeTiming();
        figures.add("form_ms_per_scan", formScansMs());
        state.PauseTiming();
        fill(rows);
        figures.add("minimal_ms_per_scan", minimalScannerMs());
        state.ResumeTiming();
    }
    figures.report(state, {{"form_ms_per_scan", "minimal_ms_per_scan"}});
}
BENCHMARK(BM_TurnoverBoxScans)->Arg(1000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Widgets;
    run.answeredMessages = true;
    return runBenchmarks(argc, argv, run);
}

// The finished-records browser's export (导出) of the list the operator has on screen, every field a
// weighing fills under its caption, newest first, over 10 000, 100 000 and 1 000 000 records, side by side
// in one run with the sqlite3 shell writing the same rows (the same columns under the same captions, the
// same selection and order) with ".mode tabs" and ".headers on" to a file:
//   txt   the browser's txt export, through its save dialog's answer and its progress window
//   xls   the same list as an Excel 97 workbook, against the txt export of the same run
// txt_peak_added_MiB and xls_peak_added_MiB are the resident memory each export adds at its peak (the
// high-water mark reset just before it, against the resident memory then), the most over the runs.
#include "frame/datamodule.h"
#include "frame/forms/modalrunner.h"
#include "platform/gridexport.h"
#include "platform/sqldialect.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "reports/weighingbrowserform.h"
#include "weighing/screen/queryconditionsform.h"

#include "benchfigures.h"
#include "benchfolder.h"
#include "benchrun.h"
#include "sqlite3shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// One database of `records` records per size, made when first asked for and opened as the main
// connection.
BenchFolder &database(int records)
{
    static std::map<int, std::unique_ptr<BenchFolder>> folders;
    auto &folder = folders[records];
    if (!folder) {
        folder = std::make_unique<BenchFolder>();
        if (!folder->ok() || !fillEveryFieldWeighingsByDay(records, QStringLiteral("1#")))
            qFatal("cannot fill the weighing records: %s", qPrintable(folder->error()));
    }
    if (!folder->openMain())
        qFatal("cannot open the database: %s", qPrintable(folder->error()));
    return *folder;
}

// A browser that lists every record, as the operator gets it after 查找 without a time range.
std::unique_ptr<WeighingBrowserForm> openBrowser()
{
    ModalRunner::setRunner([](QDialog &d) {
        if (auto *dialog = qobject_cast<QueryConditionsForm *>(&d)) {
            dialog->switchTimeFrom1();
            dialog->applyConditions();
        }
        return d.result();
    });
    auto form = std::make_unique<WeighingBrowserForm>(FinishedBrowser());
    form->askConditionsOnStart();
    while (form->list()->counting())
        QCoreApplication::processEvents();
    return form;
}

// The list's own statement for the shell: the shown columns under their captions, its selection with
// the bound values written in, its order.
QString shellStatement(const WeighingBrowserForm &form)
{
    const ListSource &s = form.listSource();
    QStringList items;
    for (int i = 0; i < s.columns.size(); ++i)
        items << s.columns.at(i) + QStringLiteral(" as \"") + s.titles.at(i) + QLatin1Char('"');
    const QString statement = form.list()->statement();
    QString rest = statement.mid(statement.indexOf(QStringLiteral(" from ")));
    QString out;
    int next = 0;
    const QVariantList binds = form.list()->boundValues();
    for (const QChar ch : rest) {
        if (ch == QLatin1Char('?'))
            out += QLatin1Char('\'') + binds.value(next++).toString() + QLatin1Char('\'');
        else
            out += ch;
    }
    return QStringLiteral("select ") + items.join(QLatin1Char(',')) + out;
}

double exportMs(WeighingBrowserForm &form, const QString &path, GridExport::Format format)
{
    QFile::remove(path);
    const QStringList filters = GridExport::filters();
    MessageLayer::queueFileName(path, filters.at(format == GridExport::Format::Txt ? 1 : 0));
    QElapsedTimer t;
    t.start();
    form.exportList();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return QFile::exists(path) ? ms : -1;
}

void BM_BrowserListExportVsSqlite3Tabs(benchmark::State &state)
{
    const int records = int(state.range(0));
    BenchFolder &db = database(records);
    const auto form = openBrowser();
    if (form->list()->rowCount() != records) {
        state.SkipWithError("the browser does not list every record");
        return;
    }
    const QString txt = db.filePath(QStringLiteral("list.txt"));
    const QString xls = db.filePath(QStringLiteral("list.xls"));
    const QString shellOut = db.filePath(QStringLiteral("shell.txt"));
    const QByteArray script = (QStringLiteral(".mode tabs\n.headers on\n.output ") + shellOut +
                               QLatin1Char('\n') + shellStatement(*form) + QStringLiteral(";\n"))
                                  .toUtf8();
    BenchFigures figures;
    double txtAddedMiB = 0, xlsAddedMiB = 0;
    for (auto _ : state) {
        double before = residentMiB();
        resetPeakResident();
        const double txtMs = exportMs(*form, txt, GridExport::Format::Txt);
        txtAddedMiB = qMax(txtAddedMiB, peakResidentMiB() - before);
        if (txtMs < 0)
            state.SkipWithError("the txt export wrote no file");
        figures.add("txt_ms", txtMs);
        QElapsedTimer t;
        t.start();
        if (!runSqlite3({QStringLiteral("-batch"), db.databasePath()}, script))
            state.SkipWithError("the sqlite3 shell failed");
        figures.add("sqlite3_tabs_ms", double(t.nsecsElapsed()) / 1e6);
        before = residentMiB();
        resetPeakResident();
        const double xlsMs = exportMs(*form, xls, GridExport::Format::Xls);
        xlsAddedMiB = qMax(xlsAddedMiB, peakResidentMiB() - before);
        if (xlsMs < 0)
            state.SkipWithError("the xls export wrote no file");
        figures.add("xls_ms", xlsMs);
    }
    figures.report(state, {{"txt_ms", "sqlite3_tabs_ms"}, {"xls_ms", "txt_ms"}});
    state.counters["txt_peak_added_MiB"] = txtAddedMiB;
    state.counters["xls_peak_added_MiB"] = xlsAddedMiB;
    state.counters["txt_MiB"] = double(QFile(txt).size()) / 1048576.0;
    state.counters["shell_MiB"] = double(QFile(shellOut).size()) / 1048576.0;
    state.counters["columns"] = double(form->visibleColumns().size());
}
BENCHMARK(BM_BrowserListExportVsSqlite3Tabs)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Widgets;
    run.needsSqlite3 = true;
    run.answeredMessages = true;
    return runBenchmarks(argc, argv, run);
}

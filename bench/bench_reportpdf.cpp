#include "platform/reportengine.h"
#include "platform/reportpainter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Report;

namespace {

ReportData weighings(int rows) {
    ReportData d;
    d.fields = {QStringLiteral("磅单号"),   QStringLiteral("车号"),      QStringLiteral("品名"),
                QStringLiteral("供货单位"), QStringLiteral("毛重"),      QStringLiteral("皮重"),
                QStringLiteral("净重"),     QStringLiteral("称重时间1"), QStringLiteral("称重时间2")};
    d.rows.reserve(rows);
    for (int i = 0; i < rows; ++i)
        d.rows.append({QStringLiteral("20240305%1").arg(i, 5, 10, QLatin1Char('0')),
                       QStringLiteral("苏A%1").arg(10000 + i % 977), QStringLiteral("螺纹钢"),
                       QStringLiteral("南京钢铁有限公司"), 30.0 + i % 17, 12.5, 17.5 + i % 17,
                       QStringLiteral("2024-03-05 08:01:02"), QStringLiteral("2024-03-05 08:31:12")});
    return d;
}

// The shipped list template over 10 000 rows: layout, then rendering every page into one PDF.
void BM_GridReportToPdf(benchmark::State &state) {
    ReportTemplate tpl;
    QString error;
    // The source tree's data folder, found from this file's own path.
    const QString file = QFileInfo(QStringLiteral(__FILE__))
                             .dir()
                             .filePath(QStringLiteral("../data/Report/车号--毛皮净称重记录明细报表.rls"));
    if (!tpl.load(file, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const ReportData data = weighings(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = ReportEngine(tpl, data).layout();
        pages = doc.pageCount();
        if (!ReportExport::exportPdf(doc, path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_second"] =
        benchmark::Counter(pages * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridReportToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

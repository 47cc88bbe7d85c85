#include "platform/report/reportengine.h"
#include "platform/report/reportpainter.h"

#include "benchrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Report;

namespace {

ReportData weighings(int rows)
{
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

bool loadListTemplate(ReportTemplate *tpl, QString *error)
{
    const QString file = QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report/车号--毛皮净称重记录明细报表.rls");
    return tpl->load(file, error);
}

// The same page content drawn straight onto a QPdfWriter, as a hand-written program would: each font
// made once, texts drawn where they stand without clipping, each page's frame lines in one call.
bool drawDirectly(const ReportDocument &doc, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(
        QPageLayout(QPageSize(doc.pageSize, QPageSize::Millimeter, doc.name, QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    const double k = writer.resolution() / 25.4;
    QPainter p;
    if (!p.begin(&writer))
        return false;
    p.setRenderHint(QPainter::Antialiasing, false);
    QHash<QString, QFont> fonts;
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        QVector<QLineF> lines;
        QString current;
        for (const DrawItem &d : doc.pages[i].items) {
            const QRectF r(d.rect.x() * k, d.rect.y() * k, d.rect.width() * k, d.rect.height() * k);
            if (!d.text.isEmpty()) {
                const QString key =
                    d.font.family + QString::number(d.font.pointSize) + QLatin1Char(d.font.bold ? 'b' : 'n');
                if (key != current) {
                    auto it = fonts.find(key);
                    if (it == fonts.end()) {
                        QFont f(ReportPainter::resolvedFamily(d.font.family));
                        f.setPointSizeF(d.font.pointSize);
                        f.setBold(d.font.bold);
                        it = fonts.insert(key, f);
                    }
                    p.setFont(*it);
                    current = key;
                }
                p.drawText(r.adjusted(0.5 * k, 0, -0.5 * k, 0), int(d.alignment), d.text);
            }
            if (d.frame == FrameAll)
                lines << QLineF(r.topLeft(), r.topRight()) << QLineF(r.topRight(), r.bottomRight())
                      << QLineF(r.bottomRight(), r.bottomLeft()) << QLineF(r.bottomLeft(), r.topLeft());
        }
        QPen pen(Qt::black);
        pen.setWidthF(0.2 * k);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLines(lines);
        p.setPen(Qt::black);
    }
    return p.end();
}

// The shipped list template over 10 000 rows: layout, then rendering every page into one PDF; beside it
// in the same run the same pages drawn directly (the baseline), the ratio ours / direct.
void BM_GridReportToPdf(benchmark::State &state)
{
    ReportTemplate tpl;
    QString error;
    if (!loadListTemplate(&tpl, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const ReportData data = weighings(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    int pages = 0;
    double layout = 0, paint = 0, baseline = 0;
    QElapsedTimer t;
    int round = 0;
    for (auto _ : state) {
        ++round;
        t.start();
        const ReportDocument doc = ReportEngine(tpl, data).layout();
        layout += t.nsecsElapsed() / 1e9;
        pages = doc.pageCount();
        // Alternately first, so that neither profits from what the other left warm.
        for (int k = 0; k < 2; ++k) {
            t.restart();
            if ((k == 0) == (round % 2 == 0)) {
                if (!ReportExport::exportPdf(doc, path, &error))
                    state.SkipWithError(qPrintable(error));
                paint += t.nsecsElapsed() / 1e9;
            } else {
                if (!drawDirectly(doc, direct))
                    state.SkipWithError("direct drawing failed");
                baseline += t.nsecsElapsed() / 1e9;
            }
        }
    }
    const double n = double(state.iterations());
    state.counters["layout_s"] = layout / n;
    state.counters["pdf_s"] = paint / n;
    state.counters["direct_s"] = baseline / n;
    state.counters["ratio_pdf"] = paint / baseline;
    state.counters["ratio_with_layout"] = (layout + paint) / baseline;
    state.counters["pages"] = pages;
    state.counters["pdf_MiB"] = QFileInfo(path).size() / 1048576.0;
    state.counters["direct_MiB"] = QFileInfo(direct).size() / 1048576.0;
    state.counters["pages_per_second"] =
        benchmark::Counter(pages * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridReportToPdf)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Gui;
    return runBenchmarks(argc, argv, run);
}

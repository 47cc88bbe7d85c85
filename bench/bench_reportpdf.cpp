/*
 * Benchmarks turning a synthetic weighing list into a grid-report PDF through the report engine,
 * against a direct QPdfWriter program that lays out and draws the same grid. `weighings` builds
 * the rows and `loadListTemplate` loads the list template. The benchmark alternates the engine
 * path (layout, export, then redrawing its pages via `drawDirectly`) with `layoutAndDrawDirectly`,
 * timing each into `BenchFigures`. Page counts and file sizes of both outputs are then reported as
 * counters.
 */
#include "platform/report/reportengine.h"
#include "platform/report/reportpainter.h"

#include "benchfigures.h"
#include "benchrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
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
    // PONDERIX_SOURCE_DIR is joined to the literal at compile time; a failed load reports its
    // reason through error.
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
    // Millimetres to device dots: 600 / 25.4 ≈ 23.62 dots per millimetre, applied to every item
    // rectangle below.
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
                // Family, size and weight make the cache key; family X at 9 pt bold gives "X9b".
                const QString key =
                    d.font.family + QString::number(d.font.pointSize) + QLatin1Char(d.font.bold ? 'b' : 'n');
                // Consecutive texts in the same font skip both the hash lookup and setFont.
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
                // Half a millimetre is taken off left and right so texts keep clear of the frame
                // lines.
                p.drawText(r.adjusted(0.5 * k, 0, -0.5 * k, 0), int(d.alignment), d.text);
            }
            // Only FrameAll adds edges; items with any other frame value get no lines here.
            if (d.frame == FrameAll)
                lines << QLineF(r.topLeft(), r.topRight()) << QLineF(r.topRight(), r.bottomRight())
                      << QLineF(r.bottomRight(), r.bottomLeft()) << QLineF(r.bottomLeft(), r.topLeft());
        }
        // Lines are drawn after all texts of the page in one call, 0.2 mm wide with flat caps so
        // edges end at the cell corners. The pen is then reset for the next page's texts.
        QPen pen(Qt::black);
        pen.setWidthF(0.2 * k);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLines(lines);
        p.setPen(Qt::black);
    }
    return p.end();
}

// The grid report as a hand-written program makes it from the template and the rows alone, in its best
// form: each column as wide as its widest text (each distinct text measured once), as many rows a page
// as the heights allow, the title on the first page and the column titles on each, every cell framed, the
// totals after the rows and the page number below; texts drawn where they stand onto a QPdfWriter, each
// font made once, each page's frame lines in one call.
bool layoutAndDrawDirectly(const ReportTemplate &tpl, const ReportData &data, const QString &path,
                           int *pagesOut)
{
    // Column widths here are in millimetres; they start from the template and only grow to fit the
    // data.
    const GridLayout &g = tpl.grid;
    const int n = int(g.columns.size());
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(
        QPageLayout(QPageSize(tpl.pageSize(), QPageSize::Millimeter, tpl.name, QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    const double k = writer.resolution() / 25.4;
    const auto fontOf = [](const ReportFont &rf, bool bold) {
        QFont f(ReportPainter::resolvedFamily(rf.family));
        f.setPointSizeF(rf.pointSize);
        f.setBold(bold || rf.bold);
        return f;
    };
    const QFont cellFont = fontOf(g.cellFont, false), headerFont = fontOf(g.headerFont, true),
                totalsFont = fontOf(g.cellFont, true);
    // Metrics are taken on the writer, so advances come in its 600-dpi dots and are divided by k
    // below.
    const QFontMetricsF metrics(cellFont, &writer);
    QVector<int> fields(n);
    QVector<double> widths(n), totals(n, 0.0);
    for (int c = 0; c < n; ++c) {
        fields[c] = data.fieldIndex(g.columns[c].field);
        widths[c] = g.columns[c].width;
    }
    QHash<QString, double> measured;
    const int rows = data.rowCount();
    // One pass over the data both sums the totalled columns and widens each column to its widest
    // formatted text.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < n; ++c) {
            const QVariant v = data.at(r, fields[c]);
            double number = 0;
            if (g.columns[c].total && numericValue(v, &number))
                totals[c] += number;
            const QString text = formatValue(v, g.columns[c].format);
            auto it = measured.constFind(text);
            if (it == measured.constEnd())
                it = measured.insert(text, metrics.horizontalAdvance(text) / k + 1.6);
            widths[c] = qMax(widths[c], *it);
        }
    const QRectF area = tpl.printableRect();
    double wanted = 0;
    for (double w : std::as_const(widths))
        wanted += w;
    // Columns are only ever narrowed, all by the same factor: 300 mm wanted on a 277 mm area
    // scales each by about 0.923.
    if (wanted > area.width())
        for (double &w : widths)
            w *= area.width() / wanted;
    const ReportBand *title = tpl.band(BandKind::Title);
    const ReportBand *footer = tpl.band(BandKind::PageFooter);
    const double titleHeight = title ? title->height : 0, footerHeight = footer ? footer->height : 0;
    // Truncation keeps only whole rows; the first page also loses the title's height.
    const int firstRows = int((area.height() - titleHeight - g.headerHeight - footerHeight) / g.rowHeight);
    const int laterRows = int((area.height() - g.headerHeight - footerHeight) / g.rowHeight);
    // The totals row is one row more.
    const int pages = rows + 1 <= firstRows ? 1 : 1 + (rows + 1 - firstRows + laterRows - 1) / laterRows;
    *pagesOut = pages;
    QPainter p;
    if (!p.begin(&writer))
        return false;
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * k);
    pen.setCapStyle(Qt::FlatCap);
    int next = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        QVector<QLineF> lines;
        double y = area.top();
        // Draws one framed row across all columns at y and advances the shared y by its height, so
        // rows stack in call order.
        const auto cellRow = [&](const QStringList &texts, double height, const QFont &font) {
            p.setFont(font);
            double x = area.left();
            for (int c = 0; c < n; ++c) {
                const QRectF r(x * k, y * k, widths[c] * k, height * k);
                p.drawText(r.adjusted(0.5 * k, 0, -0.5 * k, 0), int(g.columns[c].alignment), texts.value(c));
                lines << QLineF(r.topLeft(), r.topRight()) << QLineF(r.topRight(), r.bottomRight())
                      << QLineF(r.bottomRight(), r.bottomLeft()) << QLineF(r.bottomLeft(), r.topLeft());
                x += widths[c];
            }
            y += height;
        };
        if (page == 0 && title) {
            // The title uses the first item's font for all its items. Item rectangles are relative
            // to the printable area, hence the translation.
            p.setFont(fontOf(title->items.value(0).font, false));
            for (const ReportItem &item : title->items) {
                const QRectF r = item.rect.translated(area.topLeft());
                p.drawText(QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k), int(item.alignment),
                           item.text);
            }
            y += titleHeight;
        }
        QStringList heads;
        for (const GridColumn &c : g.columns)
            heads << c.title;
        cellRow(heads, g.headerHeight, headerFont);
        const int onPage = page == 0 ? firstRows : laterRows;
        QStringList texts;
        // next carries over between pages, so each page continues where the previous one stopped.
        for (int i = 0; i < onPage && next < rows; ++i, ++next) {
            texts.clear();
            for (int c = 0; c < n; ++c)
                texts << formatValue(data.at(next, fields[c]), g.columns[c].format);
            cellRow(texts, g.rowHeight, cellFont);
        }
        // The page count reserved a row for the totals, so they always land on the last page after
        // the final data row.
        if (next == rows && page == pages - 1) {
            texts.clear();
            for (int c = 0; c < n; ++c)
                texts << (g.columns[c].total ? formatValue(totals[c], g.columns[c].format)
                                             : (c == 0 ? g.totalsCaption : QString()));
            cellRow(texts, g.rowHeight, totalsFont);
        }
        p.setFont(cellFont);
        // The page number is centred in the footer band at the bottom of the printable area;
        // without a footer band that rectangle has zero height.
        p.drawText(
            QRectF(area.left() * k, (area.bottom() - footerHeight) * k, area.width() * k, footerHeight * k),
            Qt::AlignCenter, QStringLiteral("第%1页 共%2页").arg(page + 1).arg(pages));
        p.setPen(pen);
        p.drawLines(lines);
        p.setPen(Qt::black);
    }
    return p.end();
}

// The shipped list template over the rows: ours lays the report out with the engine and renders every
// page into one PDF; beside it in the same run a hand-written program lays the same grid out itself and
// draws it (the baseline), alternately first. Ratios ours / the baseline, run by run; "drawing" is the
// engine's pages drawn straight onto the writer, for where our time goes.
void BM_GridReportToPdf(benchmark::State &state)
{
    ReportTemplate tpl;
    QString error;
    if (!loadListTemplate(&tpl, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    // state.range(0) is the row count, 10000 or 100000 as registered below.
    const ReportData data = weighings(int(state.range(0)));
    // The directory and the PDFs in it are removed when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    const QString drawn = dir.filePath(QStringLiteral("drawn.pdf"));
    int pages = 0, directPages = 0;
    BenchFigures figures;
    QElapsedTimer t;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int k = 0; k < 2; ++k) {
            t.restart();
            // Alternates which side runs first: in round 1 the baseline runs at k = 0 and ours at
            // k = 1; in round 2 the order flips.
            if ((k == 0) == (round % 2 == 0)) {
                const ReportDocument doc = ReportEngine(tpl, data).layout();
                figures.add("layout_ms", double(t.nsecsElapsed()) / 1e6);
                pages = doc.pageCount();
                if (!ReportExport::exportPdf(doc, path, &error))
                    state.SkipWithError(qPrintable(error));
                // The timer was not restarted after layout, so ours_ms covers layout and export
                // together.
                figures.add("ours_ms", double(t.nsecsElapsed()) / 1e6);
                // Restarted so drawing_ms holds only the direct drawing of the engine's pages.
                t.restart();
                if (!drawDirectly(doc, drawn))
                    state.SkipWithError("direct drawing failed");
                figures.add("drawing_ms", double(t.nsecsElapsed()) / 1e6);
            } else {
                if (!layoutAndDrawDirectly(tpl, data, direct, &directPages))
                    state.SkipWithError("direct drawing failed");
                figures.add("baseline_ms", double(t.nsecsElapsed()) / 1e6);
            }
        }
    }
    figures.report(state, {{"ours_ms", "baseline_ms"}});
    state.counters["pages"] = pages;
    state.counters["baseline_pages"] = directPages;
    // The sizes are those of the last files written, converted to MiB.
    state.counters["pdf_MiB"] = QFileInfo(path).size() / 1048576.0;
    state.counters["baseline_MiB"] = QFileInfo(direct).size() / 1048576.0;
}
// Two iterations per row count give one round with each side first.
BENCHMARK(BM_GridReportToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Runs as a Gui application, with no widgets needed; the settings go to runBenchmarks.
    BenchRun run;
    run.application = BenchRun::Application::Gui;
    return runBenchmarks(argc, argv, run);
}

/*
 * Turns a laid-out ReportDocument into pixels and files. paintPage maps a page's millimetre draw
 * items onto any QPainter at a given scale, and pageImage and paintDocument build on it to make
 * single images and to draw on paged devices such as the PDF writer. The export functions write
 * one PDF, or one image or HTML file per page with names from pageFileNames. They can also flatten
 * every page's texts into spreadsheet rows by grouping items that start at the same height. Fonts
 * go through resolvedFamily, whose process-wide cache maps each requested family to an installed
 * one.
 */
#include "platform/report/reportpainter.h"

#include "platform/jpegwriter.h"
#include "platform/xlswriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <deque>
#include <vector>

namespace Report {

namespace ReportPainter {

// Maps a report font family to an installed one: the family itself if it is present, else the
// first installed family from a fixed CJK list, else the requested name unchanged. Each answer,
// including the one for an empty family, is cached for the life of the process, so fonts installed
// later are not seen.
QString resolvedFamily(const QString &family)
{
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return *it;
    QString chosen = family;
    if (family.isEmpty() || !QFontDatabase::hasFamily(family)) {
        chosen.clear();
        for (const char *cjk :
             {"WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "AR PL UMing CN"})
            if (QFontDatabase::hasFamily(QString::fromLatin1(cjk))) {
                chosen = QString::fromLatin1(cjk);
                break;
            }
        if (chosen.isEmpty())
            chosen = family;
    }
    cache.insert(family, chosen);
    return chosen;
}

namespace {

// Builds the QFont for a report font at the scale being drawn, with the point size multiplied by
// dotsPerMm*25.4/logicalDpi. For example, 10 pt drawn at 7.56 dots/mm on a 96 dpi device becomes
// about 20 pt, while a 600 dpi device drawn at 600/25.4 keeps 10 pt. A missing or zero logical dpi
// counts as 96, and sizes never go below 1 pt.
QFont fontFor(const ReportFont &rf, QPaintDevice *device, double dotsPerMm)
{
    QFont f(resolvedFamily(rf.family));
    // Point sizes are relative to the device's logical resolution, which need not be the scale we draw at.
    const double logicalDpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96.0;
    f.setPointSizeF(qMax(1.0, rf.pointSize * dotsPerMm * 25.4 / logicalDpi));
    f.setBold(rf.bold);
    f.setItalic(rf.italic);
    f.setUnderline(rf.underline);
    return f;
}

// The pen for a line, a rectangle or a frame: the width in mm is scaled to device units but kept
// at one unit or more, so 0.2 mm at 300 dpi is about 2.4 dots. Flat caps keep line ends from
// running past the box corners.
QPen penFor(const DrawItem &d, double dotsPerMm)
{
    QPen pen(d.color);
    pen.setWidthF(qMax(1.0, d.lineWidth * dotsPerMm));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

namespace {

// The fonts of one page, made once per report font rather than once per text.
class FontCache
{
public:
    FontCache(QPaintDevice *device, double dotsPerMm) : m_device(device), m_dotsPerMm(dotsPerMm) {}
    struct Entry
    {
        ReportFont key;
        QFont font;
        QFontMetricsF metrics;
    };
    // Looks the font up by linear search on ReportFont equality. The returned reference stays
    // valid for the cache's lifetime, which paintPage relies on when it keeps a pointer to the
    // entry's key.
    const Entry &get(const ReportFont &rf)
    {
        for (const Entry &e : m_entries)
            if (e.key == rf)
                return e;
        const QFont f = fontFor(rf, m_device, m_dotsPerMm);
        m_entries.push_back({rf, f, QFontMetricsF(f, m_device)});
        return m_entries.back();
    }

private:
    QPaintDevice *m_device;
    double m_dotsPerMm;
    std::deque<Entry> m_entries; // entries stay where they are as others are added
};

// Frame lines gathered by pen, so that each page draws its borders in one call per pen.
struct BorderBatch
{
    QPen pen;
    QVector<QLineF> lines;
};

// True when the text has any whitespace character, where word wrapping can break; an empty text
// has none.
bool hasBreak(const QString &text)
{
    for (QChar ch : text)
        if (ch.isSpace())
            return true;
    return false;
}

} // namespace

// Draws one page's items in order, mapping millimetres to device units as origin + mm * dotsPerMm.
// Painter state is saved and restored around the whole page, so callers get their pen, brush and
// font back. Frames of text and picture items are gathered per pen and drawn after every item, so
// borders sit on top of the fills of later cells.
void paintPage(QPainter &painter, const ReportPage &page, double dotsPerMm, const QPointF &origin)
{
    auto toDevice = [&](const QRectF &mm) {
        return QRectF(origin.x() + mm.x() * dotsPerMm, origin.y() + mm.y() * dotsPerMm,
                      mm.width() * dotsPerMm, mm.height() * dotsPerMm);
    };
    painter.save();
    // Antialiasing is off so thin rules and cell borders land on whole device pixels; text is
    // still smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    FontCache fonts(painter.device(), dotsPerMm);
    // The report font last set on the painter, pointing at a FontCache key; it lets setFont be
    // skipped when consecutive texts share a font.
    const ReportFont *currentFont = nullptr;
    std::vector<BorderBatch> borders;
    // Returns the line list for the pen this item's frame uses, adding a new batch the first time
    // that pen is seen, so items with the same colour and width share one drawLines call.
    auto borderLines = [&](const DrawItem &d) -> QVector<QLineF> & {
        const QPen pen = penFor(d, dotsPerMm);
        for (BorderBatch &b : borders)
            if (b.pen == pen)
                return b.lines;
        borders.push_back({pen, {}});
        return borders.back().lines;
    };
    for (const DrawItem &d : page.items) {
        const QRectF r = toDevice(d.rect);
        switch (d.type) {
        case DrawItem::Line:
            painter.setPen(penFor(d, dotsPerMm));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case DrawItem::Rect:
            painter.setPen(penFor(d, dotsPerMm));
            painter.setBrush(d.fill.isValid() ? QBrush(d.fill) : Qt::NoBrush);
            painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        case DrawItem::Picture:
            if (!d.image.isNull()) {
                // The image is scaled to fit inside the box, keeping its aspect ratio, and then
                // centred. For example, a 200x100 image in a 100x100 box becomes 100x50, placed 25
                // units down.
                QSizeF s = d.image.size();
                s.scale(r.size(), Qt::KeepAspectRatio);
                const QRectF target(r.x() + (r.width() - s.width()) / 2,
                                    r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
                painter.drawImage(target, d.image);
            }
            break;
        case DrawItem::Text: {
            if (d.fill.isValid())
                painter.fillRect(r, d.fill);
            if (!d.text.isEmpty()) {
                const FontCache::Entry &font = fonts.get(d.font);
                if (!currentFont || !(*currentFont == d.font)) {
                    painter.setFont(font.font);
                    currentFont = &font.key;
                }
                painter.setPen(d.color);
                // Text is inset 0.5 mm on the left and right only; vertical alignment uses the
                // full box height.
                const double pad = 0.5 * dotsPerMm;
                const QRectF inner = r.adjusted(pad, 0, -pad, 0);
                const bool oneLine = !d.text.contains(QLatin1Char('\n'));
                // A single line whose font height and advance fit the box is drawn without
                // clipping. Anything multi-line, too wide or too tall is clipped to the box so it
                // never spills onto neighbouring cells.
                const bool fits = oneLine && font.metrics.height() <= r.height() &&
                                  font.metrics.horizontalAdvance(d.text) <= inner.width();
                int flags = int(d.alignment);
                if (fits) {
                    painter.drawText(inner, flags, d.text);
                } else {
                    // A single word wider than its box breaks anywhere rather than being cut.
                    if (d.wordWrap)
                        flags |= hasBreak(d.text) ? Qt::TextWordWrap : Qt::TextWrapAnywhere;
                    painter.save();
                    painter.setClipRect(r, Qt::IntersectClip);
                    painter.drawText(inner, flags, d.text);
                    painter.restore();
                }
            }
            break;
        }
        }
        // Lines and rectangles draw their own outline, so only text and picture items get frame
        // sides.
        if (d.frame != FrameNone && d.type != DrawItem::Line && d.type != DrawItem::Rect) {
            QVector<QLineF> &lines = borderLines(d);
            if (d.frame & FrameLeft)
                lines.append(QLineF(r.topLeft(), r.bottomLeft()));
            if (d.frame & FrameTop)
                lines.append(QLineF(r.topLeft(), r.topRight()));
            if (d.frame & FrameRight)
                lines.append(QLineF(r.topRight(), r.bottomRight()));
            if (d.frame & FrameBottom)
                lines.append(QLineF(r.bottomLeft(), r.bottomRight()));
        }
    }
    for (const BorderBatch &b : borders) {
        painter.setPen(b.pen);
        painter.drawLines(b.lines);
    }
    painter.restore();
}

// Renders one page to a white RGB32 image at `dpi`: 210x297 mm at 150 dpi gives 1240x1754 pixels,
// and no side is ever under one pixel. The dots-per-metre setting makes the image's logical dpi
// equal `dpi`, so fontFor's rescale factor is 1. An index outside the document yields the blank
// page.
QImage pageImage(const ReportDocument &doc, int pageIndex, double dpi)
{
    const double dotsPerMm = dpi / 25.4;
    QImage image(qMax(1, qRound(doc.pageSize.width() * dotsPerMm)),
                 qMax(1, qRound(doc.pageSize.height() * dotsPerMm)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    if (pageIndex >= 0 && pageIndex < doc.pageCount()) {
        QPainter p(&image);
        paintPage(p, doc.page(pageIndex), dotsPerMm);
    }
    return image;
}

// Paints every page onto a paged device, calling newPage before each page after the first.
// progress is told the pages done and the total after each page, and returning false ends the
// painter and reports failure. A failed begin or newPage also fails, and otherwise the result of
// end() is returned.
bool paintDocument(const ReportDocument &doc, QPagedPaintDevice *device, double dotsPerMm,
                   const PageProgress &progress)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !device->newPage())
            return false;
        paintPage(painter, doc.page(i), dotsPerMm);
        if (progress && !progress(i + 1, pages)) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

} // namespace ReportPainter

namespace ReportExport {

// The file name for each page: the first page uses `path` itself and later pages get _N before the
// extension, so out.pdf with 3 pages gives out.pdf, out_2.pdf and out_3.pdf. A zero page count
// still returns the one name.
QStringList pageFileNames(const QString &path, int pageCount)
{
    QStringList names{path};
    const QFileInfo fi(path);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    for (int i = 2; i <= pageCount; ++i)
        names << base + QStringLiteral("_%1").arg(i) + ext;
    return names;
}

// Writes all pages into one PDF whose pages are exactly doc.pageSize with no margins. It works at
// 600 dpi, so one millimetre is 600/25.4 device units.
bool exportPdf(const ReportDocument &doc, const QString &path, QString *error,
               const ReportPainter::PageProgress &progress)
{
    {
        // The writer lives in its own scope, so it is destroyed before the failure path removes
        // the file.
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Ponderix"));
        writer.setTitle(doc.name);
        writer.setPageLayout(
            QPageLayout(QPageSize(doc.pageSize, QPageSize::Millimeter, doc.name, QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        if (ReportPainter::paintDocument(doc, &writer, writer.resolution() / 25.4, progress))
            return true;
    }
    // A stopped or failed output leaves no half-written file to be taken for the report.
    QFile::remove(path);
    if (error)
        *error = QStringLiteral("无法写入文件“%1”").arg(path);
    return false;
}

namespace {

// Renders each page with pageImage and hands it to writePage with the matching name from
// pageFileNames. The first failure stops the loop, and files already written stay in place.
template <typename WritePage>
bool exportImages(const ReportDocument &doc, const QString &path, double dpi, WritePage writePage)
{
    const QStringList names = pageFileNames(path, doc.pageCount());
    for (int i = 0; i < doc.pageCount(); ++i)
        if (!writePage(ReportPainter::pageImage(doc, i, dpi), names[i]))
            return false;
    return true;
}

QString cssColor(const QColor &c)
{
    return c.name();
}

// Builds one page as a standalone HTML file: a row of first, previous, next and last links, then a
// relative div of the page's size in which each item is an absolutely placed div or img in
// millimetres. Pictures are written beside the HTML as JPEG files; if one cannot be written, ok
// becomes false and an empty string is returned.
QString pageHtml(const ReportDocument &doc, int index, const QStringList &names, const QString &pictureBase,
                 QString *error, bool *ok)
{
    const ReportPage page = doc.page(index);
    // A link to another page's file, or only the escaped caption when the target is this page or
    // outside the pages. On page 0 of 3, first and previous are plain text, while next points at
    // names[1].
    auto link = [&](const QString &caption, int target) {
        if (target == index || target < 0 || target >= names.size())
            return caption.toHtmlEscaped();
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QFileInfo(names[target]).fileName().toHtmlEscaped(), caption.toHtmlEscaped());
    };
    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n")
                .arg(doc.name.toHtmlEscaped());
    html += QStringLiteral("<body>\n<p>%1 %2 %3 %4</p>\n")
                .arg(link(QStringLiteral("第一页"), 0), link(QStringLiteral("上一页"), index - 1),
                     link(QStringLiteral("下一页"), index + 1),
                     link(QStringLiteral("最后一页"), names.size() - 1));
    html += QStringLiteral("<div style=\"position:relative;width:%1mm;height:%2mm;border:1px solid #ccc\">\n")
                .arg(doc.pageSize.width())
                .arg(doc.pageSize.height());
    int picture = 0;
    for (const DrawItem &d : page.items) {
        const QString box = QStringLiteral("position:absolute;left:%1mm;top:%2mm;width:%3mm;height:%4mm;")
                                .arg(d.rect.x(), 0, 'f', 2)
                                .arg(d.rect.y(), 0, 'f', 2)
                                .arg(d.rect.width(), 0, 'f', 2)
                                .arg(d.rect.height(), 0, 'f', 2);
        const QString border =
            QStringLiteral("%1mm solid %2").arg(d.lineWidth, 0, 'f', 2).arg(cssColor(d.color));
        switch (d.type) {
        case DrawItem::Text: {
            QString style = box;
            style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;overflow:hidden;")
                         .arg(d.font.family, QString::number(d.font.pointSize), cssColor(d.color));
            if (d.font.bold)
                style += QStringLiteral("font-weight:bold;");
            if (d.font.italic)
                style += QStringLiteral("font-style:italic;");
            if (d.font.underline)
                style += QStringLiteral("text-decoration:underline;");
            // AlignHCenter is tested before AlignRight, and any other alignment maps to left.
            style += QStringLiteral("text-align:%1;")
                         .arg(d.alignment & Qt::AlignHCenter ? QStringLiteral("center")
                              : d.alignment & Qt::AlignRight ? QStringLiteral("right")
                                                             : QStringLiteral("left"));
            // An unwrapped text gets a line height equal to its box height, which centres its
            // single line vertically in the box. A wrapped text uses a line height proportional to
            // its point size.
            style += QStringLiteral("line-height:%1mm;")
                         .arg(d.wordWrap ? d.font.pointSize * 0.42 : d.rect.height(), 0, 'f', 2);
            if (!d.wordWrap)
                style += QStringLiteral("white-space:nowrap;");
            if (d.fill.isValid())
                style += QStringLiteral("background:%1;").arg(cssColor(d.fill));
            // Bit s of the frame mask selects the side at index s of this list.
            const char *sides[] = {"left", "top", "right", "bottom"};
            for (int s = 0; s < 4; ++s)
                if (d.frame & (1 << s))
                    style += QStringLiteral("border-%1:%2;").arg(QLatin1String(sides[s]), border);
            style += QStringLiteral("box-sizing:border-box;");
            html += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(style, d.text.toHtmlEscaped());
            break;
        }
        case DrawItem::Line: {
            // A line is the edge of a zero-sized box; diagonal lines are drawn as their bounding box's edge.
            const bool vertical = qFuzzyIsNull(d.rect.width());
            html += QStringLiteral("<div style=\"%1border-%2:%3;\"></div>\n")
                        .arg(box, vertical ? QStringLiteral("left") : QStringLiteral("top"), border);
            break;
        }
        case DrawItem::Rect:
            html += QStringLiteral("<div style=\"%1border:%2;box-sizing:border-box;%3\"></div>\n")
                        .arg(box, border,
                             d.fill.isValid() ? QStringLiteral("background:%1;").arg(cssColor(d.fill))
                                              : QString());
            break;
        case DrawItem::Picture: {
            if (d.image.isNull())
                break;
            // Picture files share the page files' base name and are numbered per page, e.g.
            // report_p2_1.jpg for the first picture on page 2. The img refers to each by file name
            // only, so the pictures must stay beside the HTML.
            const QString file =
                QStringLiteral("%1_p%2_%3.jpg").arg(pictureBase).arg(index + 1).arg(++picture);
            if (!JpegCodec::write(d.image, file, 90, error)) {
                *ok = false;
                return {};
            }
            html += QStringLiteral("<img style=\"%1object-fit:contain\" src=\"%2\" alt=\"\">\n")
                        .arg(box, QFileInfo(file).fileName().toHtmlEscaped());
            break;
        }
        }
    }
    html += QStringLiteral("</div>\n</body>\n</html>\n");
    return html;
}

} // namespace

bool exportJpeg(const ReportDocument &doc, const QString &path, QString *error, double dpi, int quality)
{
    return exportImages(doc, path, dpi, [&](const QImage &image, const QString &file) {
        return JpegCodec::write(image, file, quality, error);
    });
}

// Each page becomes a BMP file, converted to a three-bytes-per-pixel format before saving.
bool exportBmp(const ReportDocument &doc, const QString &path, QString *error, double dpi)
{
    return exportImages(doc, path, dpi, [&](const QImage &image, const QString &file) {
        if (image.convertToFormat(QImage::Format_RGB888).save(file, "BMP"))
            return true;
        if (error)
            *error = QStringLiteral("无法写入文件“%1”").arg(file);
        return false;
    });
}

// Writes one HTML file per page, with the pictures beside them. Each file goes through QSaveFile,
// so a failed write or commit leaves no partial file under that name, though pages written before
// a failure remain.
bool exportHtml(const ReportDocument &doc, const QString &path, QString *error)
{
    const QStringList names = pageFileNames(path, doc.pageCount());
    const QFileInfo fi(path);
    const QString pictureBase = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    for (int i = 0; i < doc.pageCount(); ++i) {
        bool ok = true;
        const QString html = pageHtml(doc, i, names, pictureBase, error, &ok);
        if (!ok)
            return false;
        QSaveFile f(names[i]);
        if (!f.open(QIODevice::WriteOnly) || f.write(html.toUtf8()) < 0 || !f.commit()) {
            if (error)
                *error = QStringLiteral("无法写入文件“%1”").arg(names[i]);
            return false;
        }
    }
    return true;
}

// Flattens the document into spreadsheet rows for `take`, page by page. Only text items count,
// page headers and footers are dropped, and column-header texts are kept only from the first page
// that has any. Within a page, texts whose tops lie within 0.01 mm of the first text of a row form
// one row, ordered left to right: tops of 10.000, 10.005 and 15.0 give two rows.
void forEachSheetRow(const ReportDocument &doc, const std::function<void(const QVector<QVariant> &)> &take)
{
    bool headerShown = false;
    const int pages = doc.pageCount();
    for (int p = 0; p < pages; ++p) {
        const ReportPage page = doc.page(p);
        bool headerOnPage = false;
        std::vector<const DrawItem *> texts;
        for (const DrawItem &d : page.items) {
            if (d.type != DrawItem::Text || d.band == BandKind::PageHeader || d.band == BandKind::PageFooter)
                continue;
            if (d.band == BandKind::ColumnHeader) {
                if (headerShown)
                    continue;
                headerOnPage = true;
            }
            texts.push_back(&d);
        }
        // headerShown is updated only after the page's scan, so every header text on the first
        // header page is kept, not just the first one.
        headerShown = headerShown || headerOnPage;
        // Items in the page's order from top to bottom; those that begin at one height are one row.
        std::stable_sort(texts.begin(), texts.end(), [](const DrawItem *a, const DrawItem *b) {
            return a->rect.top() < b->rect.top() - 0.01 ||
                   (qAbs(a->rect.top() - b->rect.top()) <= 0.01 && a->rect.left() < b->rect.left());
        });
        QVector<QVariant> row;
        double rowTop = 0;
        for (const DrawItem *d : texts) {
            // A new row starts at the page's first text, or when the top moves more than 0.01 mm
            // from the current row's first top; the finished row is passed on first.
            if (d == texts.front() || qAbs(d->rect.top() - rowTop) > 0.01) {
                if (d != texts.front())
                    take(row);
                row.clear();
                rowTop = d->rect.top();
            }
            row.append(d->text);
        }
        // The page's last row is passed on here; a page with no texts yields no row.
        if (!texts.empty())
            take(row);
    }
}

// Collects every row of forEachSheetRow in order.
QVector<QVector<QVariant>> sheetRows(const ReportDocument &doc)
{
    QVector<QVector<QVariant>> rows;
    forEachSheetRow(doc, [&rows](const QVector<QVariant> &row) { rows.append(row); });
    return rows;
}

// Streams the sheet rows into a workbook and saves it through QSaveFile, so the target is replaced
// only after a successful commit. The error text adds the writer's own reason when it gives one.
bool exportXls(const ReportDocument &doc, const QString &path, QString *error)
{
    XlsWriter::Workbook book;
    forEachSheetRow(doc, [&book](const QVector<QVariant> &row) { book.addRow(row); });
    QSaveFile f(path);
    QString why;
    if (!f.open(QIODevice::WriteOnly) || !book.write(f, &why) || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”").arg(path) +
                     (why.isEmpty() ? QString() : QStringLiteral("：") + why);
        return false;
    }
    return true;
}

} // namespace ReportExport

} // namespace Report

#pragma once

#include "platform/report/reportengine.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace Report {

// Draws prepared pages with QPainter: on screen, into images, onto a printer or a PDF file (a printer
// through reportprinting.h).
namespace ReportPainter {

// `dotsPerMm` device units per millimetre; `origin` is the page's top-left corner in device units.
void paintPage(QPainter &painter, const ReportPage &page, double dotsPerMm, const QPointF &origin = {});

// A page as a white image at `dpi` dots per inch (the image carries that resolution).
QImage pageImage(const ReportDocument &doc, int pageIndex, double dpi);

// Told after each page with the pages done and the pages in all; false stops the output.
using PageProgress = std::function<bool(int done, int total)>;

// Paints every page, one device page each; the device's page size must already be the report's.
bool paintDocument(const ReportDocument &doc, QPagedPaintDevice *device, double dotsPerMm,
                   const PageProgress &progress = {});

// The family drawn for a template font: the named one when it is installed, otherwise a CJK font,
// so that templates designed with Windows fonts still print their Chinese texts.
QString resolvedFamily(const QString &family);

} // namespace ReportPainter

// The export filters of the preview. A report of several pages gives one image or HTML file per page:
// the first under the chosen name, the next ones with "_2", "_3"... before the extension.
namespace ReportExport {

QStringList pageFileNames(const QString &path, int pageCount);
bool exportPdf(const ReportDocument &doc, const QString &path, QString *error,
               const ReportPainter::PageProgress &progress = {});
bool exportJpeg(const ReportDocument &doc, const QString &path, QString *error, double dpi = 150,
                int quality = 90);
bool exportBmp(const ReportDocument &doc, const QString &path, QString *error, double dpi = 150);
// HTML pages with links "第一页", "上一页", "下一页", "最后一页"; pictures are written as JPEG files.
bool exportHtml(const ReportDocument &doc, const QString &path, QString *error);

// The texts the pages show, as rows of a sheet: the title, the column header once, every detail row
// (group headers and footers among them) and the summary with its totals, each row's cells in their
// order across the page, as printed. Page headers and footers, which repeat on every page, are left out.
QVector<QVector<QVariant>> sheetRows(const ReportDocument &doc);
// The same rows one at a time, a page laid out at a time.
void forEachSheetRow(const ReportDocument &doc, const std::function<void(const QVector<QVariant> &)> &take);
// Those rows as an Excel 97 workbook.
bool exportXls(const ReportDocument &doc, const QString &path, QString *error);

} // namespace ReportExport

} // namespace Report

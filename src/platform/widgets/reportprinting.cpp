/*
 * Prints a prepared report: the printer takes the report's exact paper size and orientation with
 * full-page mode and zero margins, so positions in millimetres land on the sheet unshifted. The
 * document is then painted at the printer's resolution in dots per millimetre, e.g. 1200 dpi gives
 * about 47.2; on failure the error names the printer.
 */
#include "platform/widgets/reportprinting.h"

#include <QPrinter>

namespace Report {

namespace ReportPainter {

bool print(const ReportDocument &doc, QPrinter *printer, QString *error, const PageProgress &progress)
{
    // For landscape the paper size is given with width and height swapped from the document's page
    // size.
    const QSizeF paper = doc.landscape ? doc.pageSize.transposed() : doc.pageSize;
    printer->setFullPage(true);
    printer->setPageSize(QPageSize(paper, QPageSize::Millimeter, doc.name, QPageSize::ExactMatch));
    printer->setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // A name already set on the printer, as by the preview's print dialog, is kept.
    if (printer->docName().isEmpty())
        printer->setDocName(doc.name);
    if (!paintDocument(doc, printer, printer->resolution() / 25.4, progress)) {
        if (error)
            *error = QStringLiteral("打印失败：无法在打印机“%1”上输出").arg(printer->printerName());
        return false;
    }
    return true;
}

} // namespace ReportPainter

} // namespace Report

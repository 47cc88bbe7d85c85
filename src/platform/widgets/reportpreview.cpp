/*
 * Shows a prepared ReportDocument one page at a time in a dialog. The toolbar's zoom box, page
 * buttons, print, export and close actions all end in showPage, which clamps the page index and
 * passes the document, page and zoom to a PageView; the view sizes itself and paints the page
 * through ReportPainter. The two fit entries in the zoom box are marked by negative item data and
 * worked out from the scroll area's viewport. Printing and PDF export run under a
 * PageProgressWindow whose callback says whether to go on. Export takes the format from the chosen
 * filter's position, so the filter list, the extension table and ExportFormat must keep the same
 * order.
 */
#include "platform/widgets/reportpreview.h"

#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportprinting.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace Report {

// Draws one page at the preview's zoom; 96 dots per inch at 100 %.
class PageView : public QWidget
{
public:
    explicit PageView(QWidget *parent) : QWidget(parent) {}
    void setPage(const ReportDocument *doc, int page, double zoom)
    {
        m_doc = doc;
        m_page = page;
        // Millimetres become pixels at 96 per inch times the zoom: at 1.0 this is 96 / 25.4 ≈ 3.78
        // dots per mm, so a 210 mm wide page is about 794 px.
        m_dotsPerMm = zoom * 96.0 / 25.4;
        // The widget is as big as the paper plus kBorder on every side, e.g. 794 + 24 px wide at
        // 100 %; the fixed size is what lets the scroll area offer scroll bars.
        setFixedSize(qRound(doc->pageSize.width() * m_dotsPerMm) + 2 * kBorder,
                     qRound(doc->pageSize.height() * m_dotsPerMm) + 2 * kBorder);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The dark fill shows around the paper as its border and is all that is painted before
        // setPage has given a document.
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!m_doc)
            return;
        const QRect paper(kBorder, kBorder, width() - 2 * kBorder, height() - 2 * kBorder);
        p.fillRect(paper, Qt::white);
        // The index is checked against the page count, so a document without pages paints a blank
        // sheet rather than reading past its pages.
        if (m_page >= 0 && m_page < m_doc->pageCount())
            ReportPainter::paintPage(p, m_doc->page(m_page), m_dotsPerMm, paper.topLeft());
    }

private:
    static constexpr int kBorder = 12;
    const ReportDocument *m_doc = nullptr;
    int m_page = 0;
    double m_dotsPerMm = 96.0 / 25.4;
};

ReportPreview::ReportPreview(const ReportDocument &doc, QWidget *parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(doc.name));
    resize(900, 700);

    auto *bar = new QToolBar(this);
    // Each action is connected to its handler and given an object name, so it can be found by that
    // name.
    auto addAction = [&](const QString &name, const QString &text, auto handler) {
        QAction *a = bar->addAction(text, this, handler);
        a->setObjectName(name);
        return a;
    };
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    // Each entry carries its factor as item data, e.g. "125%" carries 1.25, which the activated
    // handler passes to setZoom.
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Negative data marks the two fit modes, which are told apart in the activated handler rather
    // than used as factors.
    m_zoomBox->addItem(QStringLiteral("页宽"), -1.0);
    m_zoomBox->addItem(QStringLiteral("整页"), -2.0);
    // Index 2 is the 100 % entry, matching the starting m_zoom of 1.0.
    m_zoomBox->setCurrentIndex(2);
    bar->addWidget(m_zoomBox);
    addAction(QStringLiteral("firstPage"), QStringLiteral("首页"), &ReportPreview::firstPage);
    addAction(QStringLiteral("priorPage"), QStringLiteral("上一页"), &ReportPreview::priorPage);
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    bar->addWidget(m_pageLabel);
    addAction(QStringLiteral("nextPage"), QStringLiteral("下一页"), &ReportPreview::nextPage);
    addAction(QStringLiteral("lastPage"), QStringLiteral("末页"), &ReportPreview::lastPage);
    bar->addSeparator();
    addAction(QStringLiteral("printReport"), QStringLiteral("打印"), [this] { printReport(); });
    addAction(QStringLiteral("exportReport"), QStringLiteral("导出"), [this] { exportReport(); });
    addAction(QStringLiteral("closePreview"), QStringLiteral("退出"), &QDialog::accept);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll);

    // activated is emitted only when the user picks an entry, so setting the index in code does
    // not run this handler.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const double z = m_zoomBox->itemData(index).toDouble();
        // The exact comparison works because the item data holds these exact values.
        if (z == -1.0)
            fitWidth();
        else if (z == -2.0)
            fitPage();
        else
            setZoom(z);
    });
    // Showing page 0 also sizes the view and fills in the page label.
    showPage(0);
}

void ReportPreview::setZoom(double factor)
{
    // The factor is held between 0.1 and 8.0, e.g. a fit on a very small window gives 0.1 at
    // least; the current page is shown again so the view takes its new size.
    m_zoom = qBound(0.1, factor, 8.0);
    showPage(m_page);
}

void ReportPreview::fitWidth()
{
    // 30 px of the viewport are held back for the view's 2 × 12 px border; e.g. an 830 px viewport
    // and a 210 mm page give 800 / 793.7 ≈ 1.01.
    const double available = m_scroll->viewport()->width() - 30;
    setZoom(available / (m_doc.pageSize.width() * 96.0 / 25.4));
}

void ReportPreview::fitPage()
{
    // The smaller of the width and height factors makes the whole page fit; e.g. factors 1.2 and
    // 0.8 give 0.8.
    const double w = (m_scroll->viewport()->width() - 30) / (m_doc.pageSize.width() * 96.0 / 25.4);
    const double h = (m_scroll->viewport()->height() - 30) / (m_doc.pageSize.height() * 96.0 / 25.4);
    setZoom(qMin(w, h));
}

void ReportPreview::showPage(int index)
{
    // qMax(0, …) keeps the upper bound at or above zero, so an empty document leaves page 0;
    // priorPage on page 0 and nextPage on the last page stay where they are.
    m_page = qBound(0, index, qMax(0, m_doc.pageCount() - 1));
    m_view->setPage(&m_doc, m_page, m_zoom);
    updatePageLabel();
}

void ReportPreview::updatePageLabel()
{
    // The shown number is 1-based; an empty document reads page 0 of 0.
    m_pageLabel->setText(
        QStringLiteral(" 第%1页 共%2页 ").arg(m_doc.pageCount() ? m_page + 1 : 0).arg(m_doc.pageCount()));
}

namespace {

// A progress window over the pages of a long output; the window keeps painting while pages are drawn.
class PageProgressWindow
{
public:
    // The maximum is at least 1, since a range of 0 to 0 would make the dialog a busy indicator
    // instead of a bar.
    PageProgressWindow(QWidget *parent, int pages)
        : m_dialog(QStringLiteral("正在输出…"), QStringLiteral("取消"), 0, qMax(1, pages), parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("输出报表"));
        // Window-modal: the preview cannot be used while output runs, but the dialog's Cancel
        // button can.
        m_dialog.setWindowModality(Qt::WindowModal);
        // The window appears only when output takes longer than half a second, so short documents
        // show nothing.
        m_dialog.setMinimumDuration(500);
    }
    // reset hides the dialog when the window goes out of scope, on success, failure and cancel
    // alike.
    ~PageProgressWindow() { m_dialog.reset(); }
    ReportPainter::PageProgress function()
    {
        // The callback's return value tells the painter whether to go on; it is false once Cancel
        // has been pressed.
        return [this](int done, int total) {
            m_dialog.setLabelText(QStringLiteral("正在输出第%1页，共%2页…").arg(done).arg(total));
            // On a modal progress dialog setValue processes pending events, which keeps the screen
            // painting and lets the Cancel press arrive.
            m_dialog.setValue(done);
            return !m_dialog.wasCanceled();
        };
    }
    bool cancelled() const { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

} // namespace

bool ReportPreview::printReport(QPrinter *printer)
{
    // The printer made here stays alive until the method returns, so a pointer to it can be used
    // for the whole print.
    QPrinter own(QPrinter::HighResolution);
    if (!printer) {
        if (MessageLayer::testMode())
            return false; // no printer dialog can be answered in a test
        QPrintDialog dialog(&own, this);
        // The document name is set before the dialog runs, so it can show it.
        own.setDocName(m_doc.name);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        printer = &own;
    }
    QString error;
    PageProgressWindow progress(this, m_doc.pageCount());
    // The progress window lives until return, so its callback stays valid for the whole print.
    if (!ReportPainter::print(m_doc, printer, &error, progress.function())) {
        // A cancelled print returns false without a warning; only a real failure shows the error
        // text.
        if (!progress.cancelled())
            MessageLayer::warning(this, QStringLiteral("信息提示"), error);
        return false;
    }
    return true;
}

QStringList ReportPreview::exportFilters()
{
    return {QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("Excel 文档 (*.xls)"),
            QStringLiteral("HTML 文件 (*.htm *.html)"), QStringLiteral("JPEG 图像 (*.jpg *.jpeg)"),
            QStringLiteral("BMP 图像 (*.bmp)")};
}

bool ReportPreview::exportReport()
{
    QString selected;
    QString path = MessageLayer::getSaveFileName(this, QStringLiteral("导出"), m_doc.name,
                                                 exportFilters().join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return false;
    // A filter missing from the list, e.g. an empty selection, gives -1 and is taken as PDF.
    const int index = qMax(0, int(exportFilters().indexOf(selected)));
    static const char *const extensions[] = {"pdf", "xls", "htm", "jpg", "bmp"};
    const QString ext = QString::fromLatin1(extensions[index]);
    // The extension of the chosen format is added when the name lacks it; e.g. "sales" with the
    // HTML filter becomes "sales.htm", while "sales.html" is kept as typed.
    if (!path.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive) &&
        !(index == 2 && path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)) &&
        !(index == 3 && path.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive)))
        path += QLatin1Char('.') + ext;
    // The cast relies on the filters, the extension table and ExportFormat being in the same
    // order.
    return exportTo(path, ExportFormat(index));
}

bool ReportPreview::exportTo(const QString &path, ExportFormat format)
{
    QString error;
    bool ok = false;
    switch (format) {
    case ExportFormat::Pdf: {
        // Only PDF output goes page by page under a progress window; the other formats run without
        // one.
        PageProgressWindow progress(this, m_doc.pageCount());
        ok = ReportExport::exportPdf(m_doc, path, &error, progress.function());
        // A PDF export stopped by the user returns false without a warning.
        if (!ok && progress.cancelled())
            return false;
        break;
    }
    case ExportFormat::Xls:
        ok = ReportExport::exportXls(m_doc, path, &error);
        break;
    case ExportFormat::Html:
        ok = ReportExport::exportHtml(m_doc, path, &error);
        break;
    case ExportFormat::Jpeg:
        ok = ReportExport::exportJpeg(m_doc, path, &error);
        break;
    case ExportFormat::Bmp:
        ok = ReportExport::exportBmp(m_doc, path, &error);
        break;
    }
    if (!ok)
        MessageLayer::warning(this, QStringLiteral("信息提示"), error);
    return ok;
}

} // namespace Report

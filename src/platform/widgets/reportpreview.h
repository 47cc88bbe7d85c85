#pragma once

#include "platform/report/reportengine.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;

namespace Report {

class PageView;

// The preview window of a prepared report: zoom, page through, print and export.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    enum class ExportFormat { Pdf, Xls, Html, Jpeg, Bmp };

    explicit ReportPreview(const ReportDocument &doc, QWidget *parent = nullptr);

    const ReportDocument &document() const { return m_doc; }
    int currentPage() const { return m_page; } // 0-based
    double zoom() const { return m_zoom; }

    void setZoom(double factor);
    void fitWidth();
    void fitPage();
    void showPage(int index);
    void firstPage() { showPage(0); }
    void priorPage() { showPage(m_page - 1); }
    void nextPage() { showPage(m_page + 1); }
    void lastPage() { showPage(m_doc.pageCount() - 1); }

    // Asks for a printer (the given one is used as it stands); false when cancelled or failed.
    bool printReport(QPrinter *printer = nullptr);
    // Asks for a file and a format through the message layer.
    bool exportReport();
    bool exportTo(const QString &path, ExportFormat format);

    static QStringList exportFilters();

private:
    void updatePageLabel();

    ReportDocument m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
};

} // namespace Report

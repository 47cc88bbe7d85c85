/*
 * Checks report output on the ticket template shipped with the program. ticketRunner loads that
 * template and fills one data row per copy plus a station-name variable. Each test prepares a
 * document from it and writes it as PDF, JPEG, BMP or HTML, prints it, or shows it in a preview.
 * Results are checked by reading the files back, using external PDF tools for text and page data
 * and counting dark pixels in rendered images. init switches MessageLayer to test mode and clears
 * earlier messages before each test.
 */
#include "pdftext.h"
#include "platform/jpegwriter.h"
#include "platform/report/reportpainter.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportpreview.h"
#include "platform/widgets/reportrunner.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// The ticket that ships with the program, filled from one captioned row; the weighing screen hands the
// weights over as text in the station's decimals (here three).
ReportRunner ticketRunner(int copies = 1)
{
    ReportRunner runner;
    QString error;
    // A template that fails to load aborts the whole run, because every test depends on it.
    if (!runner.load(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report/过称单.rmf"), &error))
        qFatal("%s", qPrintable(error));
    ReportData data;
    data.fields = {QStringLiteral("磅单号"), QStringLiteral("车号"), QStringLiteral("供货单位"),
                   QStringLiteral("品名"),   QStringLiteral("毛重"), QStringLiteral("皮重"),
                   QStringLiteral("净重")};
    // Each copy gets its own ticket number: with copies 3 the numbers end in 0, 1 and 2. The
    // supplier name holds angle brackets so escaping can be checked.
    for (int i = 0; i < copies; ++i)
        data.rows.append({QStringLiteral("2024030500%1").arg(i), QStringLiteral("苏A12345"),
                          QStringLiteral("南京钢铁<有限>公司"), QStringLiteral("螺纹钢"),
                          QStringLiteral("35.420"), QStringLiteral("12.100"), QStringLiteral("23.320")});
    runner.setData(data);
    runner.setVariable(QStringLiteral("dwmc"), QStringLiteral("华东码头称重站"));
    return runner;
}

QString pdfText(const QString &path)
{
    // Text of the PDF, read through the shared helper with its default options.
    return PdfFileText(path);
}

int darkPixels(const QImage &image)
{
    // Counts pixels whose gray level is below 128, to tell a drawn page from a blank one.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

class TestReportOutput : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
    }

    void pdfCarriesChineseTexts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("过称单.pdf"));
        QString error;
        // The station name comes from the dwmc variable and the other texts from the data row.
        QVERIFY2(ReportExport::exportPdf(ticketRunner().prepare(), path, &error), qPrintable(error));
        // pdftotext joins characters that stand apart on the page, so spaces are not compared.
        const QString text = pdfText(path).remove(QLatin1Char(' '));
        for (const QString &expected :
             {QStringLiteral("华东码头称重站"), QStringLiteral("过 磅 单"), QStringLiteral("苏A12345"),
              QStringLiteral("南京钢铁<有限>公司"), QStringLiteral("35.420"), QStringLiteral("螺纹钢")})
            QVERIFY2(text.contains(QString(expected).remove(QLatin1Char(' '))),
                     qPrintable(expected + QStringLiteral(" not in: ") + text));
    }

    void pdfKeepsPageSizeAndCount()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("three.pdf"));
        // Three copies give three pages, each keeping the template's paper size.
        QVERIFY(ReportExport::exportPdf(ticketRunner(3).prepare(), path, nullptr));
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(p.waitForFinished(30000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))), qPrintable(info));
        // 241 x 140 mm is 683.1 x 396.9 points, which Qt rounds to whole points
        QVERIFY2(info.contains(QRegularExpression(
                     QStringLiteral("Page size:\\s+683(\\.\\d+)? x 39[67](\\.\\d+)? pts"))),
                 qPrintable(info));
    }

    // A long output tells its progress page by page; stopped, it leaves no file behind.
    void pdfTellsProgressAndStops()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("three.pdf"));
        QVector<int> told;
        // The callback packs each call as done * 10 + total, so 13, 23 and 33 are pages 1, 2 and 3
        // of 3.
        QVERIFY(ReportExport::exportPdf(ticketRunner(3).prepare(), path, nullptr, [&](int done, int total) {
            told << done * 10 + total;
            return true;
        }));
        QCOMPARE(told, (QVector<int>{13, 23, 33}));
        // Returning false at the second page stops the export, which then reports failure and
        // leaves no file at the path.
        QVERIFY(!ReportExport::exportPdf(ticketRunner(3).prepare(), path, nullptr,
                                         [](int done, int) { return done < 2; }));
        QVERIFY(!QFile::exists(path));
    }

    void printingWithoutPreview()
    {
        QTemporaryDir dir;
        // Printing to a PDF file lets the printed text be read back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        QString error;
        QVERIFY2(ticketRunner().print(&printer, &error), qPrintable(error));
        QVERIFY(pdfText(printer.outputFileName()).contains(QStringLiteral("华东码头称重站")));
    }

    void jpegPages()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("票.jpg"));
        const ReportDocument doc = ticketRunner().prepare();
        QString error;
        // At 100 dpi the 241 x 140 mm page becomes 949 x 551 pixels (241 / 25.4 * 100 = 948.8, 140
        // / 25.4 * 100 = 551.2).
        QVERIFY2(ReportExport::exportJpeg(doc, path, &error, 100), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // JPEG files begin with the bytes FF D8 FF.
        QCOMPARE(f.read(3), QByteArray("\xFF\xD8\xFF"));
        const QImage image = JpegCodec::read(path, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.width(), qRound(241 / 25.4 * 100));
        QCOMPARE(image.height(), qRound(140 / 25.4 * 100));
        QVERIFY(darkPixels(image) > 500); // frames and texts were drawn
    }

    void jpegErrorsAreReported()
    {
        // Reading non-JPEG bytes yields a null image and a numbered JPEG error. Writing an empty
        // image, or into a folder that does not exist, fails.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.jpg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no jpeg at all");
        f.close();
        QString error;
        QVERIFY(JpegCodec::read(path, &error).isNull());
        QVERIFY2(QRegularExpression(QStringLiteral("^JPEG error #\\d+$")).match(error).hasMatch(),
                 qPrintable(error));
        QVERIFY(!JpegCodec::write(QImage(), path, 90, &error));
        QVERIFY(!JpegCodec::write(QImage(8, 8, QImage::Format_RGB32),
                                  dir.filePath(QStringLiteral("no/such/dir.jpg")), 90, &error));
    }

    void bmpPagesOnePerPage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("票.bmp"));
        ReportDocument doc = ticketRunner().prepare();
        // Duplicating the prepared page makes a two-page document without running the template
        // again.
        doc.pages.append(doc.pages.first());
        QString error;
        // One file per page: the first keeps the given name and later ones add _n, e.g. 票_2.bmp.
        // At 72 dpi each page is 683 pixels wide.
        QVERIFY2(ReportExport::exportBmp(doc, path, &error, 72), qPrintable(error));
        const QStringList names = ReportExport::pageFileNames(path, 2);
        QCOMPARE(names.last(), dir.filePath(QStringLiteral("票_2.bmp")));
        for (const QString &name : names) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.read(2), QByteArray("BM"));
            const QImage image(name, "BMP");
            QCOMPARE(image.width(), qRound(241 / 25.4 * 72));
            QVERIFY(darkPixels(image) > 100);
        }
    }

    void htmlPagesLinkAndEscape()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("票.htm"));
        // Three pages give 票.htm, 票_2.htm and 票_3.htm. The first page links to the next and the
        // last but has no previous link, the middle page's first and previous links both point to
        // 票.htm, and the data text arrives HTML-escaped.
        ReportDocument doc = ticketRunner().prepare();
        doc.pages.append(doc.pages.first());
        doc.pages.append(doc.pages.first());
        QString error;
        QVERIFY2(ReportExport::exportHtml(doc, path, &error), qPrintable(error));
        QFile first(path), middle(dir.filePath(QStringLiteral("票_2.htm")));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QVERIFY(middle.open(QIODevice::ReadOnly));
        const QString a = QString::fromUtf8(first.readAll()), b = QString::fromUtf8(middle.readAll());
        QVERIFY(a.contains(QStringLiteral("南京钢铁&lt;有限&gt;公司")));
        QVERIFY(!a.contains(QStringLiteral("<有限>")));
        QVERIFY(a.contains(QStringLiteral("<a href=\"票_2.htm\">下一页</a>")));
        QVERIFY(a.contains(QStringLiteral("<a href=\"票_3.htm\">最后一页</a>")));
        QVERIFY(!a.contains(QStringLiteral(">上一页</a>")));
        QVERIFY(b.contains(QStringLiteral("<a href=\"票.htm\">第一页</a>")));
        QVERIFY(b.contains(QStringLiteral("<a href=\"票.htm\">上一页</a>")));
        QVERIFY(b.contains(QStringLiteral("<a href=\"票_3.htm\">下一页</a>")));
    }

    void previewPagesZoomsAndExports()
    {
        // Navigation stops at both ends: nextPage on the last page stays at 2, and priorPage on
        // the first stays at 0. fitPage after a zoom of 2 shrinks the view.
        ReportRunner runner = ticketRunner(1);
        ReportDocument doc = runner.prepare();
        doc.pages << doc.pages.first() << doc.pages.first();
        ReportPreview preview(doc);
        preview.show();
        auto *label = preview.findChild<QLabel *>(QStringLiteral("pageLabel"));
        QVERIFY(label);
        QCOMPARE(label->text().trimmed(), QStringLiteral("第1页 共3页"));
        preview.findChild<QAction *>(QStringLiteral("nextPage"))->trigger();
        QCOMPARE(preview.currentPage(), 1);
        preview.lastPage();
        preview.nextPage();
        QCOMPARE(preview.currentPage(), 2);
        preview.firstPage();
        preview.priorPage();
        QCOMPARE(preview.currentPage(), 0);
        preview.setZoom(2.0);
        QCOMPARE(preview.zoom(), 2.0);
        preview.fitPage();
        QVERIFY(preview.zoom() < 2.0);

        QTemporaryDir dir;
        // The name is queued without an extension; the export adds .pdf, as the check below shows.
        MessageLayer::queueFileName(dir.filePath(QStringLiteral("预览")),
                                    ReportPreview::exportFilters().at(0));
        QVERIFY(preview.exportReport());
        QVERIFY(pdfText(dir.filePath(QStringLiteral("预览.pdf"))).contains(QStringLiteral("华东码头称重站")));
        MessageLayer::queueFileName(dir.filePath(QStringLiteral("数据.xls")),
                                    ReportPreview::exportFilters().at(1));
        QVERIFY(preview.exportReport());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("数据.xls"))));
        // No file name is queued this time, so the file dialog counts as cancelled.
        QVERIFY(!preview.exportReport()); // cancelled dialog
        // A missing folder makes the export fail, and the error is shown under the 信息提示 caption.
        QVERIFY(!preview.exportTo(dir.filePath(QStringLiteral("no/such/dir/x.pdf")),
                                  ReportPreview::ExportFormat::Pdf));
        QCOMPARE(MessageLayer::shown().last().caption, QStringLiteral("信息提示"));
    }

    void runnerPreviewShowsPreparedReport()
    {
        // preview(nullptr) prepares the document and keeps the preview window, which the test
        // closes afterwards.
        ReportRunner runner = ticketRunner();
        runner.preview(nullptr);
        QVERIFY(runner.lastPreview());
        QCOMPARE(runner.lastPreview()->document().pageCount(), 1);
        QVERIFY(runner.lastPreview()->document().pages[0].texts().contains(QStringLiteral("华东码头称重站")));
        runner.lastPreview()->close();
    }
};

QTEST_MAIN(TestReportOutput)
#include "test_reportoutput.moc"

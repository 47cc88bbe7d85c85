/*
 * Drives the report designer as a user would and checks what reaches the saved file and the
 * printed layout. MessageLayer runs in test mode: dialogs are answered from a queue (an answer or
 * a file name) that is filled before the call that opens them, and shown messages are recorded
 * instead of displayed. One test goes from a ReportRunner through its designer to a reloaded
 * template. The others build a ReportDesigner directly to check canvas drags, grid column editing
 * with save-as, and a failed save.
 */
#include "platform/report/reportengine.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportdesigncanvas.h"
#include "platform/widgets/reportdesigner.h"
#include "platform/widgets/reportrunner.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// Two rows under three captions. The first row's 车号 is what the reloaded ticket must print, and
// 23.5 + 1.5 gives the 25 the grid total shows.
ReportData captionedRow()
{
    ReportData d;
    d.fields = {QStringLiteral("磅单号"), QStringLiteral("车号"), QStringLiteral("净重")};
    d.rows = {{QStringLiteral("B001"), QStringLiteral("苏A12345"), 23.5},
              {QStringLiteral("B002"), QStringLiteral("苏B1"), 1.5}};
    return d;
}

} // namespace

class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test. Clearing the recorded messages lets failedSaveIsReported expect
    // exactly one.
    void init()
    {
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
    }

    void addFieldStyleSaveReload()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("过称单.rmf"));
        ReportRunner runner;
        runner.setData(captionedRow());
        runner.setVariable(QStringLiteral("dwmc"), QStringLiteral("华东称重站"));
        // The file does not exist in the fresh directory yet. The queued Ok answers the question
        // loadOrCreate asks, so it creates an empty template.
        MessageLayer::queueAnswer(QMessageBox::Ok);
        QCOMPARE(runner.loadOrCreate(nullptr, path, QStringLiteral("是否重新创建?")),
                 ReportRunner::LoadResult::Created);
        runner.design(nullptr);
        ReportDesigner *designer = runner.lastDesigner();
        QVERIFY(designer);

        auto *fieldBox = designer->findChild<QComboBox *>(QStringLiteral("fieldBox"));
        QCOMPARE(fieldBox->count(), 3); // the data set's captions
        fieldBox->setCurrentText(QStringLiteral("车号"));
        designer->findChild<QAction *>(QStringLiteral("addField"))->trigger();
        // The new field goes into the selected band, which must be Detail and hold only this item.
        const int band = designer->selectedBand();
        QCOMPARE(designer->reportTemplate().bands[band].kind, BandKind::Detail);
        QCOMPARE(designer->reportTemplate().bands[band].items.size(), 1);

        // Style the item through the property page, as a person would.
        auto *x = designer->findChild<QDoubleSpinBox *>(QStringLiteral("itemX"));
        // The edits go through the property page's own widgets, so the reloaded item proves the
        // page writes back to the selected item. selectAll makes the typed text replace the old
        // value.
        x->setValue(12.5);
        auto *font = designer->findChild<QLineEdit *>(QStringLiteral("itemFont"));
        font->selectAll();
        QTest::keyClicks(font, QStringLiteral("SimHei"));
        // Adding the text item selects it, so the itemText edit below changes this second item,
        // not the field.
        designer->findChild<QAction *>(QStringLiteral("addText"))->trigger();
        auto *text = designer->findChild<QLineEdit *>(QStringLiteral("itemText"));
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("[var:dwmc] No.[page]"));

        auto *variableBox = designer->findChild<QComboBox *>(QStringLiteral("variableBox"));
        variableBox->setCurrentText(QStringLiteral("dwmc"));
        // Each add returns the new item's index in the band, continuing after field 0 and text 1.
        QCOMPARE(designer->addVariableItem(), 2);
        QCOMPARE(designer->addLineItem(), 3);
        QCOMPARE(designer->addRectItem(), 4);
        QImage logo(10, 10, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        const QString logoPath = dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(logo.save(logoPath));
        MessageLayer::queueFileName(logoPath);
        QCOMPARE(designer->addPictureItem(), 5);
        // Deleting the rectangle at 4 moves the picture down to 4, leaving field, text, variable,
        // line and picture.
        designer->selectItem(band, 4);
        designer->deleteSelected();
        QVERIFY(designer->isModified());

        designer->findChild<QAction *>(QStringLiteral("saveTemplate"))->trigger();
        QVERIFY(!designer->isModified());
        QCOMPARE(runner.reportTemplate().bands[band].items.size(), 5); // the runner holds what was saved

        ReportTemplate back;
        QString error;
        QVERIFY2(back.load(path, &error), qPrintable(error));
        const QVector<ReportItem> &items = back.bands[band].items;
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[0].kind, ItemKind::Field);
        QCOMPARE(items[0].text, QStringLiteral("车号"));
        QCOMPARE(items[0].rect.x(), 12.5);
        QCOMPARE(items[0].font.family, QStringLiteral("SimHei"));
        QCOMPARE(items[1].text, QStringLiteral("[var:dwmc] No.[page]"));
        QCOMPARE(items[2].kind, ItemKind::Variable);
        // The value set on the runner is not written into the template; only the variable item's
        // name is.
        QCOMPARE(back.variableValue(QStringLiteral("dwmc")), QString());
        QCOMPARE(items[3].kind, ItemKind::Line);
        QCOMPARE(items[4].kind, ItemKind::Picture);
        QVERIFY(!QImage::fromData(items[4].picture).isNull());

        // Laying out the reloaded template shows that the field item prints the first row's 车号.
        const ReportDocument doc = ReportEngine(back, captionedRow()).layout();
        QVERIFY(doc.pages[0].texts().contains(QStringLiteral("苏A12345")));
        designer->close();
    }

    void dragMovesAndResizes()
    {
        ReportTemplate t;
        t.ensureBand(BandKind::Detail).height = 30;
        ReportDesigner designer(t, QString(), captionedRow());
        designer.show();
        designer.addTextItem();
        designer.setSelectedGeometry(QRectF(10, 5, 20, 6));
        auto *canvas = designer.findChild<ReportDesignCanvas *>();
        const double s = canvas->scale();
        const int top = canvas->bandTop(0);
        // The point lies 15 mm into the band past the left margin and 8 mm down, converted to
        // pixels by the scale, so it falls inside the item spanning x 10..30 and y 5..11. Moving
        // it 10 mm and 4 mm shifts the item to (20, 9) and keeps its 20 × 6 size.
        const QPoint inside(int(10 + (t.margins.left() + 15) * s), int(top + 8 * s));
        QTest::mousePress(canvas, Qt::LeftButton, {}, inside);
        QTest::mouseMove(canvas, inside + QPoint(int(10 * s), int(4 * s)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, inside + QPoint(int(10 * s), int(4 * s)));
        QCOMPARE(designer.reportTemplate().bands[0].items[0].rect, QRectF(20, 9, 20, 6));

        // After the move the bottom-right corner is at 20 + 20 = 40 and 9 + 6 = 15. Dragging that
        // corner by 5 and 2 resizes the item to 25 × 8 with the same top-left, and the width box
        // follows.
        const QPoint corner(int(10 + (t.margins.left() + 40) * s), int(top + 15 * s));
        QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
        QTest::mouseMove(canvas, corner + QPoint(int(5 * s), int(2 * s)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(int(5 * s), int(2 * s)));
        QCOMPARE(designer.reportTemplate().bands[0].items[0].rect, QRectF(20, 9, 25, 8));
        QCOMPARE(designer.findChild<QDoubleSpinBox *>(QStringLiteral("itemWidth"))->value(), 25.0);
    }

    void gridColumnsChosenOrderedAndSavedAs()
    {
        QTemporaryDir dir;
        ReportTemplate t = ReportTemplate::emptyFor(dir.filePath(QStringLiteral("明细.rls")));
        ReportDesigner designer(t, QString(), captionedRow());
        designer.addColumn(QStringLiteral("磅单号"));
        designer.addColumn(QStringLiteral("车号"));
        designer.addColumn(QStringLiteral("净重"));
        // The columns start as 磅单号, 车号, 净重. Moving 2 to 0 gives 净重, 磅单号, 车号, and removing 2 drops
        // 车号.
        designer.moveColumn(2, 0);
        designer.removeColumn(2);
        designer.moveColumn(0, 5); // out of range: nothing
        auto *total = designer.findChild<QCheckBox *>(QStringLiteral("columnTotal"));
        // Selecting row 0 puts 净重 on the property controls, so ticking the box sets that column's
        // total.
        designer.findChild<QListWidget *>(QStringLiteral("gridColumns"))->setCurrentRow(0);
        total->setChecked(true);

        const QString target = dir.filePath(QStringLiteral("另存"));
        MessageLayer::queueFileName(target);
        QVERIFY(designer.saveAs());
        QCOMPARE(designer.filePath(), target + QStringLiteral(".rls"));
        ReportTemplate back;
        QVERIFY(back.load(designer.filePath(), nullptr));
        QCOMPARE(back.grid.columns.size(), 2);
        QCOMPARE(back.grid.columns[0].field, QStringLiteral("净重"));
        QVERIFY(back.grid.columns[0].total);
        QCOMPARE(back.grid.columns[0].alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(back.grid.columns[1].field, QStringLiteral("磅单号"));
        const ReportDocument doc = ReportEngine(back, captionedRow()).layout();
        // The totals row sums 23.5 + 1.5 = 25.
        QVERIFY(doc.pages.last().texts().contains(QStringLiteral("25")));

        MessageLayer::queueFileName(QString()); // cancelled
        QVERIFY(!designer.saveAs());
        QCOMPARE(designer.filePath(), target + QStringLiteral(".rls"));
    }

    void failedSaveIsReported()
    {
        ReportDesigner designer(ReportTemplate(), QStringLiteral("/no/such/dir/x.rmf"), captionedRow());
        QSignalSpy saved(&designer, &ReportDesigner::saved);
        // The directory does not exist, so the save fails, emits no saved signal and shows one
        // recorded message.
        QVERIFY(!designer.save());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QCOMPARE(MessageLayer::shown().last().caption, QStringLiteral("信息提示"));
    }
};

QTEST_MAIN(TestReportDesigner)
#include "test_reportdesigner.moc"

/*
 * Tests the report template's file format and its loaders. A template that uses every band, item
 * kind, variable and grid column is saved and loaded again, and it must compare equal item by
 * item, as a whole, and as XML bytes. Unreadable or refused input must fail with a message that
 * names the element, the attribute and the value. A failed load must leave the in-memory template
 * and the file on disk unchanged. ReportRunner::loadOrCreate is driven through MessageLayer's test
 * mode, where a queued answer replies to its question. Shipped templates must load and fit the
 * printable width.
 */
#include "platform/report/reportlayouts.h"
#include "platform/report/reporttemplate.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportrunner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// Returns an empty array when the file cannot be opened, so a comparison against the expected
// bytes also fails for a missing file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY here returns only from this helper. The test is marked failed, but the caller
// goes on running.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Fills every part of a template with values that are easy to lose. These include XML-special
// characters, leading and trailing spaces, bracket placeholders, a Chinese font name and binary
// picture data, so a round trip shows anything dropped or altered.
ReportTemplate fullTemplate()
{
    ReportTemplate t;
    t.kind = TemplateKind::Grid;
    t.name = QStringLiteral("称重明细");
    t.paperSize = QSizeF(233.6, 92.6);
    t.landscape = true;
    t.margins = QMarginsF(10, 8.5, 10, 7);
    // The second variable's value is empty, so an empty value must also survive saving.
    t.variables = {{QStringLiteral("dwmc"), QStringLiteral("华东<码头>&\"一号\"")},
                   {QStringLiteral("kssj"), {}}};
    // The title band is finished before the next ensureBand call, because that call inserts into
    // t.bands and can move the element this reference points to.
    ReportBand &title = t.ensureBand(BandKind::Title);
    title.height = 14;
    ReportItem text;
    text.rect = QRectF(0, 1.5, 120, 10);
    // The spaces at both ends and the doubled "[[" must come back unchanged, so the format must
    // neither trim nor interpret item text.
    text.text = QStringLiteral("  [var:dwmc] 第[page]页 [[字面]  ");
    text.alignment = Qt::AlignRight | Qt::AlignBottom;
    text.frame = FrameLeft | FrameBottom;
    text.frameWidth = 0.5;
    text.color = QColor(0x12, 0x34, 0x56);
    text.fill = QColor(Qt::yellow);
    text.font = {QStringLiteral("楷体_GB2312"), 15.5, true, true, true};
    text.wordWrap = true;
    text.format = QStringLiteral("yyyy-MM-dd");
    title.items << text;
    ReportItem line;
    line.kind = ItemKind::Line;
    line.rect = QRectF(0, 12, 200, 0);
    title.items << line;
    ReportBand &group = t.ensureBand(BandKind::GroupHeader);
    group.groupField = QStringLiteral("车号");
    ReportItem field;
    field.kind = ItemKind::Field;
    field.text = QStringLiteral("毛重");
    field.format = QStringLiteral("%8.3f");
    group.items << field;
    ReportItem variable;
    variable.kind = ItemKind::Variable;
    variable.text = QStringLiteral("kssj");
    group.items << variable;
    ReportItem rect;
    rect.kind = ItemKind::Rect;
    rect.rect = QRectF(1, 1, 5, 5);
    group.items << rect;
    ReportItem picture;
    picture.kind = ItemKind::Picture;
    // Encodes a 4×3 red PNG into the item's picture bytes, so binary content is part of the round
    // trip.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer(&picture.picture);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    group.items << picture;
    // The first column has an empty format and a false last member, the second has both set, so
    // each state of both is saved.
    t.grid.columns = {
        {QStringLiteral("车号"), QStringLiteral("车 号"), 30, Qt::AlignHCenter | Qt::AlignVCenter, {}, false},
        {QStringLiteral("净重"), QStringLiteral("净重"), 22.5, Qt::AlignRight | Qt::AlignVCenter,
         QStringLiteral("0.000"), true}};
    t.grid.rowHeight = 5.5;
    t.grid.totalsCaption = QStringLiteral("总计");
    return t;
}

} // namespace

class TestReportTemplate : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function. Clearing the shown list means shown().last() in a test can
    // only be one of that test's own messages.
    void init()
    {
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
    }

    void roundTripKeepsEverything()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("称重明细.rls"));
        const ReportTemplate original = fullTemplate();
        QString error;
        QVERIFY2(original.save(path, &error), qPrintable(error));
        ReportTemplate loaded;
        QVERIFY2(loaded.load(path, &error), qPrintable(error));
        // Compares items one by one first, so a failure reports the index of the first differing
        // item before the whole-template comparison.
        QCOMPARE(loaded.bands.size(), original.bands.size());
        for (int b = 0; b < original.bands.size(); ++b)
            for (int i = 0; i < original.bands[b].items.size(); ++i)
                QVERIFY2(loaded.bands[b].items[i] == original.bands[b].items[i],
                         qPrintable(QString::number(i)));
        QVERIFY(loaded.grid == original.grid);
        QVERIFY(loaded == original);
        // Equal XML means saving the loaded template would write the same bytes again.
        QCOMPARE(loaded.toXml(), original.toXml());
        // A save to a path where no file exists must make no backup; replacingKeepsBackup covers
        // the opposite case.
        QVERIFY(!QFile::exists(backupPathFor(path))); // nothing was replaced
    }

    // Every font style a grid report's two fonts can take comes back as saved, plain ones included.
    void gridFontsRoundTrip_data()
    {
        QTest::addColumn<QString>("styles");
        // The empty style string gets the row name "plain", because *styles is the terminating
        // zero for it.
        for (const char *styles : {"", "b", "i", "u", "bi", "biu"})
            QTest::newRow(*styles ? styles : "plain") << QString::fromLatin1(styles);
    }

    void gridFontsRoundTrip()
    {
        QFETCH(QString, styles);
        ReportTemplate original = ReportTemplate::emptyFor(QStringLiteral("日报表.rls"));
        // Both grid fonts get the same styles, so a loader that mixes up header and cell fonts
        // still passes this part; it is the bold comparisons and the full equality that check each
        // one.
        for (ReportFont *f : {&original.grid.headerFont, &original.grid.cellFont}) {
            f->bold = styles.contains(QLatin1Char('b'));
            f->italic = styles.contains(QLatin1Char('i'));
            f->underline = styles.contains(QLatin1Char('u'));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("日报表.rls"));
        QVERIFY(original.save(path, nullptr));
        ReportTemplate loaded;
        QVERIFY(loaded.load(path, nullptr));
        QCOMPARE(loaded.grid.headerFont.bold, original.grid.headerFont.bold);
        QCOMPARE(loaded.grid.cellFont.bold, original.grid.cellFont.bold);
        QVERIFY(loaded == original);
        // Saved again, the file does not change.
        QCOMPARE(loaded.toXml(), original.toXml());
    }

    // Bands are calls made in the order footer, title, detail, yet they must end up in print
    // order: Title, Detail, PageFooter.
    void bandsKeepPrintOrder()
    {
        ReportTemplate t;
        t.ensureBand(BandKind::PageFooter);
        t.ensureBand(BandKind::Title);
        t.ensureBand(BandKind::Detail);
        QCOMPARE(t.bands.size(), 3);
        QCOMPARE(t.bands[0].kind, BandKind::Title);
        QCOMPARE(t.bands[1].kind, BandKind::Detail);
        QCOMPARE(t.bands[2].kind, BandKind::PageFooter);
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The explicit length keeps the embedded zero bytes; the one-argument constructor would
        // stop at the first \x00.
        QTest::newRow("old binary template") << QByteArray("RMF\x01\x00\x00\x07TRMReport\xff\xfe", 19);
        QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><report/>");
        // The first 300 bytes of a valid file, cut off partway through the document.
        QTest::newRow("truncated") << fullTemplate().toXml().left(300);
        QTest::newRow("empty") << QByteArray();
        // Well-formed XML whose page width is not a number, so the failure comes from value
        // checking rather than parsing.
        QTest::newRow("bad number") << QByteArray(
            "<ponderix-report version=\"1\"><page width=\"x\"/></ponderix-report>");
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("过称单.rmf"));
        writeAll(path, bytes);
        ReportTemplate t = fullTemplate();
        QString error;
        QVERIFY(!t.load(path, &error));
        QVERIFY(!error.isEmpty());
        // fullTemplate() builds an equal value on each call, so this equality proves the failed
        // load changed nothing.
        QVERIFY(t == fullTemplate()); // a failed load leaves the template as it was
        // Loading must neither rewrite nor replace an unreadable file.
        QCOMPARE(readAll(path), bytes);
    }

    // A template that cannot be read says what is wrong and where: the element, the attribute and its value;
    // a kind of template this program does not know is refused, never printed as another kind.
    void refusalsSayWhatAndWhere_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QByteArray head = "<ponderix-report version=\"1\" kind=\"grid\" name=\"日报\">";
        const QByteArray band = "<band kind=\"detail\" height=\"6\"><item kind=\"text\" x=\"0\"/>";
        // Each expected message is only a prefix. Band and item numbers count from 1: the field
        // follows the text item, so it is item 2 of band 1.
        QTest::newRow("item attribute")
            << head + band +
                   "<item kind=\"field\" name=\"毛重\" w=\"1o\">毛重</item></band></ponderix-report>"
            << QStringLiteral("第1栏“detail”的第2个项目“毛重”的属性“w”的值“1o”不是数字");
        QTest::newRow("item colour")
            << head + band + "<item kind=\"text\" color=\"#12345g\">x</item></band></ponderix-report>"
            << QStringLiteral("第1栏“detail”的第2个项目的属性“color”的值“#12345g”不是颜色");
        // Malformed XML reports the parser's line and column, so only the text up to "第1行第" is
        // fixed here.
        QTest::newRow("broken inside an item")
            << head + band + "<item kind=\"text\">合计<b></item></band></ponderix-report>"
            << QStringLiteral("报表格式文件已损坏：第1行第");
        QTest::newRow("cut off inside an item")
            << head + band + "<item kind=\"text\">合计" << QStringLiteral("报表格式文件已损坏：文件不完整");
        QTest::newRow("unknown item kind") << head + band + "<item kind=\"chart\"/></band></ponderix-report>"
                                           << QStringLiteral("第1栏“detail”的第2个项目的类型“chart”未知");
        QTest::newRow("unknown band kind") << head + "<band kind=\"footer\"/></ponderix-report>"
                                           << QStringLiteral("第1栏“footer”的类型未知");
        QTest::newRow("band height") << head + "<band kind=\"title\" height=\"高\"/></ponderix-report>"
                                     << QStringLiteral("第1栏“title”的属性“height”的值“高”不是数字");
        QTest::newRow("column width")
            << head + "<grid><column field=\"车号\" title=\"车号\" width=\"wide\"/></grid></ponderix-report>"
            << QStringLiteral("表格第1列“车号”的属性“width”的值“wide”不是数字");
        // Zero is a valid number, but the width is refused because it must be greater than 0.
        QTest::newRow("page size") << head + "<page width=\"0\"/></ponderix-report>"
                                   << QStringLiteral("页面设置的属性“width”的值“0”必须大于0");
        QTest::newRow("unknown template kind")
            << QByteArray("<ponderix-report version=\"1\" kind=\"label\"/>")
            << QStringLiteral("报表格式文件的类型“label”未知（应为 grid 或 ticket）");
        // With no kind attribute, the kind check fails before the bad page width is reached, so
        // the message must be about the kind.
        QTest::newRow("no kind")
            << QByteArray("<ponderix-report version=\"1\"><page width=\"x\"/></ponderix-report>")
            << QStringLiteral("报表格式文件的类型“”未知");
        QTest::newRow("version") << QByteArray("<ponderix-report version=\"2\" kind=\"grid\"/>")
                                 << QStringLiteral("报表格式文件的版本“2”过新");
    }

    void refusalsSayWhatAndWhere()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ReportTemplate t = fullTemplate();
        QString error;
        // fromXml parses the bytes directly; no file is involved in this half of the test.
        QVERIFY(!t.fromXml(body, &error));
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY(t == fullTemplate());
        // Offered to be made afresh, the question says why the file was refused.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("日报.rls"));
        writeAll(path, body);
        ReportRunner runner;
        // The queued Cancel answers loadOrCreate's question, so the call returns Cancelled without
        // replacing the template.
        MessageLayer::queueAnswer(QMessageBox::Cancel);
        QCOMPARE(runner.loadOrCreate(nullptr, path, QStringLiteral("是否重新创建?")),
                 ReportRunner::LoadResult::Cancelled);
        // The refusal reason is added to the question text, so the operator sees why the file was
        // refused before choosing.
        QVERIFY2(MessageLayer::shown().last().text.contains(message),
                 qPrintable(MessageLayer::shown().last().text));
    }

    // A file that breaks off or is broken inside an item names the item as well as the line.
    void aFileBrokenInsideAnItemNamesTheItem_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The input stops inside the field item 净重, which is the second item of the second band
        // "summary". Both rows must therefore name that location.
        const QByteArray head = "<ponderix-report version=\"1\" kind=\"grid\" name=\"日报\">"
                                "<band kind=\"title\" height=\"6\"/><band kind=\"summary\" height=\"6\">"
                                "<item kind=\"text\">x</item><item kind=\"field\" name=\"净重\">";
        QTest::newRow("broken") << head + "合计<b></item></band></ponderix-report>";
        QTest::newRow("cut off") << head + "合计";
    }
    void aFileBrokenInsideAnItemNamesTheItem()
    {
        QFETCH(QByteArray, body);
        ReportTemplate t;
        QString error;
        QVERIFY(!t.fromXml(body, &error));
        QVERIFY2(error.startsWith(QStringLiteral("报表格式文件已损坏：")) &&
                     error.contains(QStringLiteral("第1行第")) &&
                     error.endsWith(QStringLiteral("（第2栏“summary”的第2个项目“净重”之中）")),
                 qPrintable(error));
    }

    // Saving over an existing file must first copy its old bytes to backupPathFor(path), even when
    // the old content is not a template.
    void replacingKeepsBackup()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("过称单.rmf"));
        const QByteArray old("RMF binary of an old installation");
        writeAll(path, old);
        // emptyFor chooses the kind from the path. For this .rmf path the reloaded template is a
        // Ticket.
        ReportTemplate t = ReportTemplate::emptyFor(path);
        QString error;
        QVERIFY2(t.save(path, &error), qPrintable(error));
        QCOMPARE(readAll(backupPathFor(path)), old);
        ReportTemplate back;
        QVERIFY(back.load(path, &error));
        QCOMPARE(back.kind, TemplateKind::Ticket);
    }

    void missingTemplateAsksAndCancelKeepsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报表.rls"));
        writeAll(path, "garbage");
        // The question keeps its "\r". The expected shown text is the question, then "\n\n", then
        // the reason with the path quoted.
        const QString question = QStringLiteral("磅单格式文件未找到或已被损坏 ！\r是否重新创建?");
        ReportRunner runner;
        runner.reportTemplate().name = QStringLiteral("before");
        MessageLayer::queueAnswer(QMessageBox::Cancel);
        QCOMPARE(runner.loadOrCreate(nullptr, path, question), ReportRunner::LoadResult::Cancelled);
        // Cancel must leave the runner's current template, marked by its name, exactly as it was.
        QCOMPARE(runner.reportTemplate().name, QStringLiteral("before"));
        QCOMPARE(MessageLayer::shown().last().caption, QStringLiteral("信息提示"));
        QCOMPARE(MessageLayer::shown().last().text,
                 question + QStringLiteral("\n\n“%1”：不是本系统的报表格式文件").arg(path));
        QCOMPARE(readAll(path), QByteArray("garbage"));

        MessageLayer::queueAnswer(QMessageBox::Ok);
        // With Ok, a Grid template named after the file's base name "报表" is created in memory, and
        // the file itself is left alone.
        QCOMPARE(runner.loadOrCreate(nullptr, path, question), ReportRunner::LoadResult::Created);
        QCOMPARE(runner.reportTemplate().kind, TemplateKind::Grid);
        QCOMPARE(runner.reportTemplate().name, QStringLiteral("报表"));
        QCOMPARE(runner.filePath(), path);
        QCOMPARE(readAll(path), QByteArray("garbage")); // created in memory; saved only by the designer
    }

    void shippedTemplatesLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        // PONDERIX_SOURCE_DIR is joined to the literal at compile time, so templates are read from
        // the source tree, not from an installed copy.
        const QDir data(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report"));
        for (const QString &name :
             {QStringLiteral("过称单"), QStringLiteral("过称单(横条式)"),
              QStringLiteral("过称单(横式两栏多行)"), QStringLiteral("过称单(竖式三联)")})
            QTest::newRow(qPrintable(name))
                << data.filePath(name + QStringLiteral(".rmf")) << int(TemplateKind::Ticket);
        for (const QString &name :
             {QStringLiteral("车号--毛皮净称重记录明细报表"), QStringLiteral("拣货人员工作量分析日报表"),
              QStringLiteral("拣货人员工作量分析汇总报表"), QStringLiteral("产品出错机率分析报表")})
            QTest::newRow(qPrintable(name))
                << data.filePath(name + QStringLiteral(".rls")) << int(TemplateKind::Grid);
        // The FixedLayout strings are passed to the same load call as the file paths, and each
        // must yield a Ticket.
        for (const QString &res :
             {FixedLayout::CheckWeighing, FixedLayout::PickerErrorRate, FixedLayout::BoxErrorRate})
            QTest::newRow(qPrintable(res)) << res << int(TemplateKind::Ticket);
    }

    void shippedTemplatesLoad()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        ReportTemplate t;
        QString error;
        QVERIFY2(t.load(path, &error), qPrintable(error));
        QCOMPARE(int(t.kind), kind);
        QVERIFY(!t.bands.isEmpty());
        // Everything must fit inside the printable width.
        for (const ReportBand &b : t.bands)
            for (const ReportItem &item : b.items)
                QVERIFY2(item.rect.right() <= t.printableRect().width() + 0.05,
                         qPrintable(QStringLiteral("%1 ends at %2").arg(item.text).arg(item.rect.right())));
        // The grid columns must fit as a sum. For example, fullTemplate's widths of 30 and 22.5
        // would need at least 52.5 of printable width.
        double width = 0;
        for (const GridColumn &c : t.grid.columns)
            width += c.width;
        QVERIFY(width <= t.printableRect().width() + 0.05);
    }
};

QTEST_MAIN(TestReportTemplate)
#include "test_reporttemplate.moc"

/*
 * Checks how ReportEngine turns templates and rows into pages of draw items. It covers grid
 * reports spread over several pages with page footers and a totals row, band reports with groups
 * and sums, field and variable tags, column widths measured from the printed values, value
 * formats, and progress callbacks that can stop a layout. Rows come from hand-built data, an item
 * model, or an in-memory SQLite table read either whole or through a spool. The spooled tests
 * compare a layout built page by page on demand with one built all at once, item by item, so any
 * difference in place, wrapping or text fails.
 */
#include "platform/report/reportdata.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QtTest>

#include <cmath>

using namespace Report;

namespace {

// Net weight is i + 0.5, so n rows total n(n + 1)/2 + n/2: 840 for 40 rows and 60 for 10.
ReportData weighings(int rows)
{
    ReportData d;
    d.fields = {QStringLiteral("磅单号"), QStringLiteral("车号"), QStringLiteral("净重")};
    for (int i = 1; i <= rows; ++i)
        d.rows.append({QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("苏A%1").arg(i % 3), double(i) + 0.5});
    return d;
}

// The band, column header and row heights set here are what the tests' page counts are worked
// from. Only the right-aligned net weight column is totalled.
ReportTemplate gridTemplate()
{
    ReportTemplate t;
    t.kind = TemplateKind::Grid;
    t.name = QStringLiteral("明细");
    t.paperSize = QSizeF(210, 100);
    t.margins = QMarginsF(10, 10, 10, 10); // 80 mm of printable height
    ReportBand &title = t.ensureBand(BandKind::Title);
    title.height = 10;
    ReportItem caption;
    caption.rect = QRectF(0, 0, 190, 10);
    caption.text = QStringLiteral("称重明细");
    title.items << caption;
    ReportBand &header = t.ensureBand(BandKind::PageHeader);
    header.height = 5;
    ReportItem printed;
    printed.rect = QRectF(0, 0, 190, 5);
    printed.text = QStringLiteral("页眉[date]");
    header.items << printed;
    // The 5 mm footer ends at the printable bottom of 90 mm, so no other item may reach below 85
    // mm.
    ReportBand &footer = t.ensureBand(BandKind::PageFooter);
    footer.height = 5;
    ReportItem pageNo;
    pageNo.rect = QRectF(0, 0, 190, 5);
    pageNo.text = QStringLiteral("第[page]页 共[pages]页 本页[count]行");
    footer.items << pageNo;
    t.grid.headerHeight = 6;
    t.grid.rowHeight = 5;
    t.grid.columns = {
        {QStringLiteral("磅单号"), QStringLiteral("磅单号"), 40, Qt::AlignLeft, {}, false},
        {QStringLiteral("车号"), QStringLiteral("车号"), 40, Qt::AlignLeft, {}, false},
        {QStringLiteral("净重"), QStringLiteral("净重"), 40, Qt::AlignRight, QStringLiteral("0.00"), true}};
    return t;
}

// A grid row yields one text per column, so callers divide by three to count rows.
QStringList bandTexts(const ReportPage &page, BandKind band)
{
    QStringList out;
    for (const DrawItem &d : page.items)
        if (d.band == band && d.type == DrawItem::Text)
            out << d.text;
    return out;
}

// A page as the painter sees it: each item's band, kind, place and text.
QStringList pageItems(const ReportPage &page)
{
    QStringList out;
    for (const DrawItem &d : page.items)
        out << QStringLiteral("%1|%2|%3,%4,%5,%6|%7|%8")
                   .arg(int(d.band))
                   .arg(int(d.type))
                   .arg(d.rect.x(), 0, 'f', 3)
                   .arg(d.rect.y(), 0, 'f', 3)
                   .arg(d.rect.width(), 0, 'f', 3)
                   .arg(d.rect.height(), 0, 'f', 3)
                   .arg(d.wordWrap)
                   .arg(d.text);
    return out;
}

// `rows` weighings in a table of their own database, read back by the query the report reads.
struct WeighingTable
{
    QSqlDatabase db;
    explicit WeighingTable(int rows, const QString &name)
    {
        // Each table has its own connection name, so the destructor removes only its own
        // connection.
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table w (bdh text, ch text, jz real, n integer, bz text)"));
        // One transaction around all inserts lets SQLite commit once instead of once per row.
        db.transaction();
        q.prepare(QStringLiteral("insert into w values (?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            // Groups of varying length, some longer than a block of spooled rows.
            q.addBindValue(QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')));
            // Plates run in blocks of seven rows, except where i / 7 is a multiple of five; there
            // the plate comes from i / 300. For example, i = 35..41 share 苏A0 with i = 1..6, so
            // rows far apart join one group after sorting.
            q.addBindValue(QStringLiteral("苏A%1").arg((i / 7) % 5 == 0 ? i / 300 : i / 7));
            q.addBindValue(double(i % 97) + 0.125);
            q.addBindValue(i);
            // Every eleventh remark is a null string, so nulls must pass through both reads.
            q.addBindValue(i % 11 == 0 ? QVariant(QMetaType(QMetaType::QString))
                                       : QVariant(QStringLiteral("备注")));
            q.exec();
        }
        db.commit();
    }
    ~WeighingTable()
    {
        // The handle is dropped before removeDatabase, which Qt expects to be called with no copy
        // of the connection still in use.
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    ReportData read(bool spooled)
    {
        QSqlQuery q(db);
        // The query is only read once, from start to end.
        q.setForwardOnly(true);
        // Ordering by plate then ticket keeps each plate's rows together for the group bands.
        q.exec(QStringLiteral("select bdh as \"磅单号\", ch as \"车号\", jz as \"净重\", n as \"序号\", "
                              "bz as \"备注\" from w order by ch, bdh"));
        ReportData d;
        // spoolQuery fills a spooled data set, which isSpooled reports, while fromQuery copies
        // every row into memory.
        if (spooled)
            ReportData::spoolQuery(q, &d, nullptr);
        else
            d = ReportData::fromQuery(q);
        return d;
    }
};

// A band report with everything that depends on rows beyond the page: group headers counting their
// group, group footers and page footers summing theirs, the page count, and the summary's totals.
ReportTemplate groupedTemplate()
{
    ReportTemplate t = gridTemplate();
    // Clearing the columns and switching kind makes a band report. The title, page header and page
    // footer bands carry over from gridTemplate.
    t.kind = TemplateKind::Ticket;
    t.grid.columns.clear();
    // Each text item is 5 mm high and spans the full 190 mm printable width unless a width is
    // given.
    auto text = [](const QString &s, double width = 190) {
        ReportItem i;
        i.rect = QRectF(0, 0, width, 5);
        i.text = s;
        return i;
    };
    ReportBand &gh = t.ensureBand(BandKind::GroupHeader);
    gh.groupField = QStringLiteral("车号");
    gh.height = 6;
    gh.items << text(QStringLiteral("组[field:车号] [count]车 [sum:净重|0.000]"));
    ReportBand &detail = t.ensureBand(BandKind::Detail);
    detail.height = 5;
    detail.items << text(QStringLiteral("[row] [field:磅单号] [field:净重|0.00] [field:备注]"));
    ReportBand &gf = t.ensureBand(BandKind::GroupFooter);
    gf.height = 7;
    gf.items << text(QStringLiteral("小计[sum:净重|0.000] [sum:序号]"));
    t.band(BandKind::PageFooter)->items << text(QStringLiteral("本页[sum:净重|0.000] [field:磅单号]"));
    // The page header's field and [row] take their values from the rows around the page, so a page
    // laid out alone must still find them.
    t.band(BandKind::PageHeader)->items << text(QStringLiteral("第[page]/[pages]页 [field:车号] [row]"));
    ReportBand &summary = t.ensureBand(BandKind::Summary);
    summary.height = 12;
    summary.items << text(QStringLiteral("合计[sum:净重|0.000] [count]条 共[pages]页"));
    return t;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
    // The grid's cell font as the layout measures it, on a 600 dpi device.
    static QFontMetricsF cellMetrics(const ReportTemplate &t)
    {
        // Built once. Its dots per metre equal 600 dpi, so a measured width divided by 600 / 25.4
        // (about 23.6 pixels per mm) gives millimetres.
        static const QImage probe = [] {
            QImage image(1, 1, QImage::Format_RGB32);
            image.setDotsPerMeterX(600 * 1000 / 25.4);
            image.setDotsPerMeterY(600 * 1000 / 25.4);
            return image;
        }();
        // The family goes through resolvedFamily so the metrics match the font the layout uses.
        QFont font(ReportPainter::resolvedFamily(t.grid.cellFont.family));
        font.setPointSizeF(t.grid.cellFont.pointSize);
        return QFontMetricsF(font, &probe);
    }

private slots:
    void gridOverSeveralPages()
    {
        // Page 1: header 5 + title 10 + columns 6 = 21, footer 5: (80 - 26) / 5 = 10 rows;
        // later pages: header 5 + columns 6: (80 - 16) / 5 = 12 rows (the last row is the totals row).
        const int rows = 40;
        // With 40 rows, pages 1 to 3 hold 10, 12 and 12 rows, leaving 6 rows and the totals row
        // for page 4.
        ReportEngine engine(gridTemplate(), weighings(rows));
        // A fixed print time makes the header's [date] predictable.
        engine.setPrintTime(QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
        const ReportDocument doc = engine.layout();
        QCOMPARE(doc.pageCount(), 4);

        QStringList detailOrder;
        int detailRows = 0;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const ReportPage &page = doc.pages[p];
            QCOMPARE(bandTexts(page, BandKind::PageHeader), QStringList{QStringLiteral("页眉2024-03-05")});
            QCOMPARE(bandTexts(page, BandKind::ColumnHeader),
                     (QStringList{QStringLiteral("磅单号"), QStringLiteral("车号"), QStringLiteral("净重")}));
            QCOMPARE(bandTexts(page, BandKind::Title).size(), p == 0 ? 1 : 0);
            const QStringList detail = bandTexts(page, BandKind::Detail);
            // Each grid row prints three cells, one per column.
            detailRows += detail.size() / 3;
            for (int i = 0; i < detail.size(); i += 3)
                detailOrder << detail[i];
            const QStringList footer = bandTexts(page, BandKind::PageFooter);
            QCOMPARE(footer.size(), 1);
            // [count] is the number of grid rows on that page, and [pages] is the final count on
            // every page.
            QVERIFY2(footer[0].startsWith(
                         QStringLiteral("第%1页 共4页 本页%2行").arg(p + 1).arg(detail.size() / 3)),
                     qPrintable(footer[0]));
            // Nothing crosses into the page footer's space.
            for (const DrawItem &d : page.items)
                if (d.band != BandKind::PageFooter)
                    QVERIFY(d.rect.bottom() <= 85.0 + 1e-6);
            QCOMPARE(bandTexts(page, BandKind::Summary).isEmpty(), p != doc.pageCount() - 1);
        }
        QCOMPARE(detailRows, rows);
        QCOMPARE(bandTexts(doc.pages[0], BandKind::Detail).size() / 3, 10);
        QCOMPARE(bandTexts(doc.pages[1], BandKind::Detail).size() / 3, 12);
        QCOMPARE(detailOrder.first(), QStringLiteral("B0001"));
        QCOMPARE(detailOrder.last(), QStringLiteral("B0040"));
        // The list matches its own set size only if no ticket is printed twice.
        QCOMPARE(detailOrder.size(), int(QSet<QString>(detailOrder.begin(), detailOrder.end()).size()));
        // sum of i + 0.5 for i = 1..40
        const QStringList totals = bandTexts(doc.pages.last(), BandKind::Summary);
        // The totals row prints 合计 under the first column, nothing under the untotalled 车号, and
        // the net sum in the 0.00 format.
        QCOMPARE(totals, (QStringList{QStringLiteral("合计"), QString(), QStringLiteral("840.00")}));
    }

    void fullPageMovesTotalsToNextPage()
    {
        // 10 rows fill page 1 exactly, so the totals row needs a page of its own.
        const ReportDocument doc = ReportEngine(gridTemplate(), weighings(10)).layout();
        QCOMPARE(doc.pageCount(), 2);
        QVERIFY(bandTexts(doc.pages[1], BandKind::Detail).isEmpty());
        // The totals row alone on page 2 sums 1.5 through 10.5 to 60.
        QCOMPARE(bandTexts(doc.pages[1], BandKind::Summary).last(), QStringLiteral("60.00"));
        QVERIFY(bandTexts(doc.pages[1], BandKind::PageFooter)
                    .first()
                    .startsWith(QStringLiteral("第2页 共2页 本页0行")));
    }

    void emptyDataStillPrintsOnePage()
    {
        // With no rows there is still one page, and the totals row shows a zero sum in the
        // column's format.
        const ReportDocument doc = ReportEngine(gridTemplate(), weighings(0)).layout();
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(bandTexts(doc.pages[0], BandKind::Summary).last(), QStringLiteral("0.00"));
    }

    void ticketFromCaptionedQuery()
    {
        // A named connection, removed at the end once the query in the inner scope has been
        // destroyed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ticket"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral(
                "create table DICT_CZJL_first (bdh text, ch text, mz real, pz real, sj text)")));
            QVERIFY(q.prepare(QStringLiteral("insert into DICT_CZJL_first values (?, ?, ?, ?, ?)")));
            for (const QVariant &v : QVariantList{QStringLiteral("20240305001"), QStringLiteral("苏A12345"),
                                                  35.42, 12.1, QStringLiteral("2024-03-05 08:01:02")})
                q.addBindValue(v);
            QVERIFY(q.exec());
            QVERIFY(q.exec(
                QStringLiteral("select bdh as \"磅单号\", ch as \"车号\", mz as \"毛重\", pz as \"皮重\", "
                               "sj as \"称重时间2\" from DICT_CZJL_first")));
            // fromQuery takes the column aliases as field names, so the template addresses columns
            // by caption.
            const ReportData data = ReportData::fromQuery(q);
            QCOMPARE(data.rowCount(), 1);

            ReportTemplate t;
            t.variables = {{QStringLiteral("dwmc"), QStringLiteral("模板里的名称")},
                           {QStringLiteral("备注"), QStringLiteral("原样")}};
            ReportBand &title = t.ensureBand(BandKind::Title);
            ReportItem company;
            // A variable item prints the value of the variable its text names.
            company.kind = ItemKind::Variable;
            company.text = QStringLiteral("dwmc");
            title.items << company;
            ReportItem heading;
            // [未知] is not a known tag and stays as written, and [[ prints a single [.
            heading.text = QStringLiteral("[var:dwmc]过磅单 No.[field:磅单号] [var:备注] [未知] [[x]");
            title.items << heading;
            ReportBand &detail = t.ensureBand(BandKind::Detail);
            for (const QString &f : {QStringLiteral("车号"), QStringLiteral("毛重"), QStringLiteral("皮重"),
                                     QStringLiteral("称重时间2"), QStringLiteral("没有的字段")}) {
                ReportItem item;
                item.kind = ItemKind::Field;
                item.text = f;
                // The printf format pads to eight characters, so 35.42 prints as two spaces and
                // 35.420.
                if (f == QStringLiteral("毛重"))
                    item.format = QStringLiteral("%8.3f");
                if (f == QStringLiteral("皮重"))
                    item.format = QStringLiteral("0.000");
                // The date text from the query is parsed before the date pattern applies.
                if (f == QStringLiteral("称重时间2"))
                    item.format = QStringLiteral("yyyy年MM月dd日");
                detail.items << item;
            }
            ReportEngine engine(t, data);
            QStringList asked;
            // The resolver is asked before the template's variables. dwmc takes the resolver's
            // value instead of the template's, and returning nullopt for 备注 lets the template
            // value 原样 stand.
            engine.setResolver([&asked](const QString &name) -> std::optional<QVariant> {
                asked << name;
                if (name == QStringLiteral("dwmc"))
                    return QVariant(QStringLiteral("华东称重站"));
                return std::nullopt;
            });
            const ReportDocument doc = engine.layout();
            QCOMPARE(doc.pageCount(), 1);
            QCOMPARE(bandTexts(doc.pages[0], BandKind::Title),
                     (QStringList{QStringLiteral("华东称重站"),
                                  QStringLiteral("华东称重站过磅单 No.20240305001 原样 [未知] [x]")}));
            // A field the data does not have prints as an empty string.
            QCOMPARE(bandTexts(doc.pages[0], BandKind::Detail),
                     (QStringList{QStringLiteral("苏A12345"), QStringLiteral("  35.420"),
                                  QStringLiteral("12.100"), QStringLiteral("2024年03月05日"), QString()}));
            QVERIFY(asked.contains(QStringLiteral("备注")));
        }
        // Closing and removing happen after q has gone out of scope.
        QSqlDatabase::database(QStringLiteral("ticket")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("ticket"));
    }

    void dataFromModelUsesHeaderCaptions()
    {
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("车号"), QStringLiteral("净重")});
        model.setData(model.index(0, 0), QStringLiteral("苏A1"));
        model.setData(model.index(0, 1), 1.5);
        model.setData(model.index(1, 0), QStringLiteral("苏A2"));
        model.setData(model.index(1, 1), 2);
        // Fields come from the horizontal header labels. A row past the end gives an invalid
        // value.
        const ReportData d = ReportData::fromModel(model);
        QCOMPARE(d.fields, (QStringList{QStringLiteral("车号"), QStringLiteral("净重")}));
        QCOMPARE(d.value(1, QStringLiteral("车号")).toString(), QStringLiteral("苏A2"));
        QCOMPARE(d.value(0, QStringLiteral("净重")).toDouble(), 1.5);
        QVERIFY(!d.value(2, QStringLiteral("车号")).isValid());
    }

    void groupsWithSums()
    {
        ReportData d;
        d.fields = {QStringLiteral("车号"), QStringLiteral("净重")};
        d.rows = {{QStringLiteral("A"), 1}, {QStringLiteral("A"), 2}, {QStringLiteral("B"), 10}};
        ReportTemplate t;
        ReportBand &gh = t.ensureBand(BandKind::GroupHeader);
        gh.groupField = QStringLiteral("车号");
        ReportItem h;
        h.text = QStringLiteral("组[field:车号]([count])");
        gh.items << h;
        ReportBand &detail = t.ensureBand(BandKind::Detail);
        ReportItem row;
        row.text = QStringLiteral("[row]:[field:净重]");
        detail.items << row;
        ReportBand &gf = t.ensureBand(BandKind::GroupFooter);
        ReportItem s;
        s.text = QStringLiteral("小计[sum:净重]");
        gf.items << s;
        ReportBand &summary = t.ensureBand(BandKind::Summary);
        ReportItem total;
        total.text = QStringLiteral("合计[sum:净重|0.0] 共[count]条");
        summary.items << total;
        // Rows group by 车号. A holds 1 and 2, so its header counts 2 and its footer sums 3. [row]
        // keeps counting across groups, so B's only row is 3. The summary sums all rows to 13,
        // shown as 13.0 by its format, with [count] 3.
        const ReportDocument doc = ReportEngine(t, d).layout();
        QCOMPARE(doc.pages[0].texts(),
                 (QStringList{QStringLiteral("组A(2)"), QStringLiteral("1:1"), QStringLiteral("2:2"),
                              QStringLiteral("小计3"), QStringLiteral("组B(1)"), QStringLiteral("3:10"),
                              QStringLiteral("小计10"), QStringLiteral("合计13.0 共3条")}));
    }

    // A grid column is at least as wide as the widest text it prints; where the widened columns cannot
    // all fit the page, they share its width and wrap, and the rows grow to hold the lines.
    void gridColumnsFitTheirWidestValue_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("wraps");
        // One 20 mm column widens to fit the 14-digit ticket. Nine widened columns do not fit the
        // printable width, so the test expects them to share it and wrap.
        QTest::newRow("a ticket number in a narrow column") << 1 << false;
        QTest::newRow("more than the page holds") << 9 << true;
    }

    void gridColumnsFitTheirWidestValue()
    {
        QFETCH(int, columns);
        QFETCH(bool, wraps);
        ReportTemplate t = ReportTemplate::emptyFor(QStringLiteral("日报.rls"));
        ReportData data;
        for (int c = 0; c < columns; ++c) {
            GridColumn col;
            col.field = QStringLiteral("磅单号%1").arg(c);
            col.title = col.field;
            col.width = 20;
            // Only the first column is totalled.
            col.total = c == 0;
            t.grid.columns << col;
            data.fields << col.field;
        }
        // Every row repeats one ticket across all columns, so each column's widest value is the
        // 14-digit one.
        for (const QString &ticket :
             {QStringLiteral("1"), QStringLiteral("20240305000123"), QStringLiteral("22")})
            data.rows << QVector<QVariant>(columns, ticket);
        const ReportDocument doc = ReportEngine(t, data).layout();
        const QFontMetricsF metrics = cellMetrics(t);
        // The ticket's width in millimetres: pixels at 600 dpi divided by 600 / 25.4 pixels per
        // mm.
        const double textMm = metrics.horizontalAdvance(QStringLiteral("20240305000123")) / (600 / 25.4);
        double right = 0;
        int cells = 0;
        for (const DrawItem &d : doc.pages[0].items) {
            if (d.band != BandKind::Detail || d.text != QStringLiteral("20240305000123"))
                continue;
            ++cells;
            right = qMax(right, d.rect.right());
            if (wraps) {
                QVERIFY(d.wordWrap);
                // A wrapped cell has 1 mm less than its width for text. The number of lines the
                // ticket needs, times the line spacing in millimetres, is the least height the row
                // may have.
                const int lines = int(std::ceil(textMm / (d.rect.width() - 1.0)));
                QVERIFY2(d.rect.height() >= lines * metrics.lineSpacing() / (600 / 25.4),
                         qPrintable(QString::number(d.rect.height())));
            } else {
                // An unwrapped cell leaves at least 1 mm beyond the text.
                QVERIFY2(d.rect.width() >= textMm + 1.0, qPrintable(QString::number(d.rect.width())));
            }
        }
        QCOMPARE(cells, columns);
        // The last column must end inside the printable area.
        QVERIFY(right <= t.printableRect().right() + 1e-6);
    }

    // Texts that differ only in their digits (ticket numbers, plates, times) are measured as one shape,
    // which is as wide as the widest of them, whichever comes first.
    void gridColumnsFitEveryTextOfOneShape_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("ticket numbers")
            << QStringList{QStringLiteral("11111111111111"), QStringLiteral("20240305000123"),
                           QStringLiteral("44444444444444")};
        QTest::newRow("plates") << QStringList{QStringLiteral("苏A11111"), QStringLiteral("苏A00000"),
                                               QStringLiteral("苏A84762")};
        QTest::newRow("times") << QStringList{QStringLiteral("2024-11-11 11:11:11"),
                                              QStringLiteral("2024-03-05 08:00:40")};
    }

    void gridColumnsFitEveryTextOfOneShape()
    {
        QFETCH(QStringList, texts);
        ReportTemplate t = ReportTemplate::emptyFor(QStringLiteral("日报.rls"));
        GridColumn col;
        col.field = QStringLiteral("磅单号");
        col.title = col.field;
        // A 5 mm column is narrower than any of these texts, so its width comes only from
        // measuring them.
        col.width = 5;
        t.grid.columns << col;
        ReportData data;
        data.fields << col.field;
        for (const QString &text : std::as_const(texts))
            data.rows << QVector<QVariant>{text};
        const ReportDocument doc = ReportEngine(t, data).layout();
        const QFontMetricsF metrics = cellMetrics(t);
        int cells = 0;
        for (const DrawItem &d : doc.pages[0].items) {
            if (d.band != BandKind::Detail || !texts.contains(d.text))
                continue;
            ++cells;
            const double textMm = metrics.horizontalAdvance(d.text) / (600 / 25.4);
            // Every text of one shape must fit without wrapping, also one whose digits are wider
            // than the first one's.
            QVERIFY2(!d.wordWrap && d.rect.width() >= textMm + 1.0,
                     qPrintable(d.text + QLatin1Char(' ') + QString::number(d.rect.width())));
        }
        QCOMPARE(cells, texts.size());
    }

    void spoolKeepsEveryValueAndItsType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("苏A12345 € 😀"));
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("integer") << QVariant(qlonglong(20240305000123));
        QTest::newRow("int") << QVariant(-42);
        QTest::newRow("double") << QVariant(35.425);
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 1, 2)));
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff", 3));
    }

    void spoolKeepsEveryValueAndItsType()
    {
        QFETCH(QVariant, value);
        // A spool of three columns, which must report ok before any row is added.
        RowSpool spool(3);
        QVERIFY(spool.ok());
        // Enough rows for several blocks, the value in each, read back out of order.
        const int rows = RowSpool::kBlockRows * 3 + 17;
        for (int r = 0; r < rows; ++r)
            spool.append({r, value, QStringLiteral("行%1").arg(r)});
        // finish completes the writing, after which rowCount counts every appended row.
        QVERIFY(spool.finish());
        QCOMPARE(spool.rowCount(), rows);
        // The reads jump between blocks and include the first row of the second block and of the
        // fourth, as well as the very first and last rows.
        for (int r : {rows - 1, 0, RowSpool::kBlockRows, 5, rows / 2, RowSpool::kBlockRows * 3, 1}) {
            QCOMPARE(spool.at(r, 0), QVariant(r));
            const QVariant back = spool.at(r, 1);
            // Type and null-ness are checked apart from equality, so a null string must not come
            // back as an empty one or an invalid value.
            QCOMPARE(back.metaType(), value.metaType());
            QCOMPARE(back.isNull(), value.isNull());
            QCOMPARE(back, value);
            QCOMPARE(spool.at(r, 2).toString(), QStringLiteral("行%1").arg(r));
        }
        // A row or column past the end reads as invalid.
        QVERIFY(!spool.at(rows, 0).isValid());
        QVERIFY(!spool.at(0, 3).isValid());
    }

    // Spooled rows are laid out a page at a time, as asked for, from where the first layout found each
    // page to begin; every page must show what laying out the whole report at once shows, also where a
    // total, a group or a count reaches beyond the rows held in memory.
    void pagesLaidOutWhenAskedShowWhatTheWholeLayoutShows_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("rows");
        QTest::newRow("grid report") << true << 3000;
        QTest::newRow("groups, sums and page totals") << false << 3000;
        QTest::newRow("no rows") << false << 0;
        QTest::newRow("one row") << true << 1;
    }

    void pagesLaidOutWhenAskedShowWhatTheWholeLayoutShows()
    {
        QFETCH(bool, grid);
        QFETCH(int, rows);
        // 3000 rows give many pages; the no-row and one-row cases check the edges.
        WeighingTable table(rows, QStringLiteral("paged"));
        ReportTemplate t = grid ? gridTemplate() : groupedTemplate();
        // A totalled 序号 column adds a sum over all rows to the grid case.
        if (grid)
            t.grid.columns << GridColumn{
                QStringLiteral("序号"), QStringLiteral("序号"), 20, Qt::AlignRight, {}, true};
        const QDateTime printed(QDate(2024, 3, 5), QTime(9, 0));
        // The same rows are read twice: whole holds them in memory, paged gets the spooled set.
        ReportEngine whole(t, table.read(false));
        whole.setPrintTime(printed);
        const ReportData spooledRows = table.read(true);
        QVERIFY(spooledRows.isSpooled());
        QCOMPARE(spooledRows.rowCount(), rows);
        ReportEngine paged(t, spooledRows);
        paged.setPrintTime(printed);

        const ReportDocument all = whole.layout();
        const ReportDocument each = paged.layout();
        // A paged document produces its pages through page() when they are asked for.
        QVERIFY(each.paged);
        // With 3000 rows there must be more than 50 pages, so many page starts are found and
        // reused.
        QVERIFY(all.pages.size() > (rows > 100 ? 50 : 0));
        QCOMPARE(each.pageCount(), all.pageCount());
        QCOMPARE(each.gridColumns.size(), all.gridColumns.size());
        // Column widths measured over the spooled rows must equal those measured in memory.
        for (int c = 0; c < all.gridColumns.size(); ++c)
            QCOMPARE(each.gridColumns[c].width, all.gridColumns[c].width);
        // Last page first (the totals), then from the front, then a few pages out of order.
        QList<int> order{all.pageCount() - 1};
        for (int p = 0; p < all.pageCount(); ++p)
            order << p;
        // For a one-page report pageCount() - 2 is -1, which the loop skips.
        order << all.pageCount() / 2 << 1 << all.pageCount() - 2 << 0;
        for (int p : order) {
            if (p < 0 || p >= all.pageCount())
                continue;
            QCOMPARE(pageItems(each.page(p)), pageItems(all.pages[p]));
        }
        // A page past the end comes back empty.
        QVERIFY(each.page(all.pageCount()).items.isEmpty());
        // The export's sheet rows must also agree between the two documents.
        QCOMPARE(ReportExport::sheetRows(each), ReportExport::sheetRows(all));
    }

    void pagedLayoutTellsProgressAndStops()
    {
        WeighingTable table(5000, QStringLiteral("progress"));
        ReportEngine engine(gridTemplate(), table.read(true));
        QVector<int> told;
        // The callback gets rows done and the total, and layout goes on while it returns true.
        // Continuing only when the total is 10000 checks that the total covers two passes over
        // 5000 rows.
        engine.setProgress([&](int done, int total) {
            told << done;
            return total == 10000;
        });
        const int pages = engine.layout().pageCount();
        // The columns are measured over the rows first, then the pages found.
        QCOMPARE(told, (QVector<int>{2000, 4000, 7000, 9000}));
        QVERIFY(pages > 1);
        // Stopping at 7000 cuts the page search short, leaving fewer pages.
        engine.setProgress([](int done, int) { return done < 7000; });
        QVERIFY(engine.layout().pageCount() < pages);
        // Refusing the first report, which comes while measuring, leaves no pages at all.
        engine.setProgress([](int, int) { return false; });
        QCOMPARE(engine.layout().pageCount(), 0);
    }

    void longLayoutTellsProgressAndStops()
    {
        ReportTemplate t = ReportTemplate::emptyFor(QStringLiteral("日报.rls"));
        GridColumn col;
        col.field = QStringLiteral("车号");
        col.title = col.field;
        t.grid.columns << col;
        ReportData data;
        data.fields << col.field;
        for (int r = 0; r < 5000; ++r)
            data.rows << QVector<QVariant>{QStringLiteral("苏A%1").arg(r)};
        ReportEngine engine(t, data);
        QVector<int> told;
        // Rows in memory take a single pass, so the total is the row count and reports come at
        // 2000 and 4000.
        engine.setProgress([&](int done, int total) {
            told << done;
            return total == 5000;
        });
        const int pages = engine.layout().pageCount();
        QCOMPARE(told, (QVector<int>{2000, 4000}));
        // Stopping at the first report gives fewer pages than the full layout.
        engine.setProgress([](int, int) { return false; });
        QVERIFY(engine.layout().pageCount() < pages);
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Without a format, a whole double prints with no decimals.
        QTest::newRow("plain double") << QVariant(15.0) << QString() << QStringLiteral("15");
        QTest::newRow("plain text") << QVariant(QStringLiteral("苏A")) << QString() << QStringLiteral("苏A");
        // Null prints empty even with a number format.
        QTest::newRow("null") << QVariant() << QStringLiteral("0.00") << QString();
        QTest::newRow("fixed") << QVariant(2.0 / 3) << QStringLiteral("0.000") << QStringLiteral("0.667");
        // Number patterns round: 12.5 becomes 13 with "0", and 2/3 becomes 0.667 with "0.000".
        QTest::newRow("integer pattern") << QVariant(12.5) << QStringLiteral("0") << QStringLiteral("13");
        QTest::newRow("grouped") << QVariant(1234567.891) << QStringLiteral("#,##0.00")
                                 << QStringLiteral("1,234,567.89");
        QTest::newRow("printf width")
            << QVariant(0.03) << QStringLiteral("%8.2f") << QStringLiteral("    0.03");
        // Text that reads as a number is trimmed, parsed and then formatted; %d rounds 7.6 to 8.
        QTest::newRow("printf from text")
            << QVariant(QStringLiteral(" 20.0004 ")) << QStringLiteral("%8.3f") << QStringLiteral("  20.000");
        QTest::newRow("printf int") << QVariant(7.6) << QStringLiteral("%d") << QStringLiteral("8");
        // Text that is neither a number nor a date prints unchanged whatever the format.
        QTest::newRow("number format on text")
            << QVariant(QStringLiteral("无")) << QStringLiteral("0.00") << QStringLiteral("无");
        // Date and date-time text is parsed before a date pattern applies.
        QTest::newRow("date text") << QVariant(QStringLiteral("2024-03-05 08:01:02"))
                                   << QStringLiteral("MM/dd hh:mm") << QStringLiteral("03/05 08:01");
        QTest::newRow("date only") << QVariant(QStringLiteral("2024-03-05")) << QStringLiteral("yyyy年M月d日")
                                   << QStringLiteral("2024年3月5日");
        QTest::newRow("not a date") << QVariant(QStringLiteral("abc")) << QStringLiteral("yyyy")
                                    << QStringLiteral("abc");
    }

    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, format), expected);
    }
};

QTEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"

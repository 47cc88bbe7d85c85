/*
 * Tests the grid exporter against item models. It checks the file name chosen for each of the five
 * export filters and the exact text that CSV, TXT, HTM and RTF render. It then reads XLS and TXT
 * files back through independent Python readers to confirm that every value, row and sheet
 * survives. Shared helpers build the models: fill gives a small model of mixed cells, NumberedRows
 * answers for hundreds of thousands of rows without storing items, and longMixedText makes long
 * strings with characters GBK lacks. Tests that need python3-xlrd skip themselves when HasXlrd
 * reports it missing.
 */
#include "platform/gridexport.h"
#include "platform/textcodec.h"
#include "platform/windowedlistmodel.h"
#include "platform/xlswriter.h"
#include "xlsreadback.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using GridExport::Format;

namespace {

// Titles, then a row with every kind of cell, then a row with the characters each format must escape.
void fill(QStandardItemModel &m)
{
    m.setColumnCount(5);
    m.setHorizontalHeaderLabels({QStringLiteral("车号"), QStringLiteral("件数"), QStringLiteral("净重"),
                                 QStringLiteral("备注"), QStringLiteral("空")});
    // Values go in under EditRole unchanged, so the exporter sees ints, doubles, a qlonglong, null
    // variants and empty strings as typed values, not as prepared text.
    auto row = [&m](const QVariantList &values) {
        QList<QStandardItem *> items;
        for (const QVariant &v : values) {
            auto *item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            items << item;
        }
        m.appendRow(items);
    };
    row({QStringLiteral("苏A12345"), 12, 23.32, QStringLiteral("螺纹钢"), QVariant()});
    row({QStringLiteral("say \"hi\"; ok"), -7, 1e10, QStringLiteral("<b>&{\\}</b>"), QString()});
    // The shift is done as qlonglong because 2^40 = 1 099 511 627 776 does not fit an int; the xls
    // test expects this value back exactly.
    row({QStringLiteral("大数"), qlonglong(1) << 40, 0.5, QStringLiteral("第一行\n第二行"), QVariant()});
}

// Chinese, Latin, a euro sign and a character outside GBK and outside the basic plane.
QString longMixedText(int length)
{
    // The pattern is 11 UTF-16 units, the last two being one surrogate pair, and it repeats until
    // there are at least length units.
    const QString pattern = QStringLiteral("螺纹钢Φ25€ab") + QString::fromUtf8("\xF0\xA0\x80\x80");
    QString out;
    while (out.size() < length)
        out += pattern;
    out.truncate(length);
    // Truncating can split that pair: a length of 10 keeps only the high half, which is replaced
    // by z so the string stays valid and keeps exactly length units.
    if (out.back().isHighSurrogate())
        out.back() = QLatin1Char('z');
    return out;
}

// A list of many rows without building items: 序号, 车号, 备注.
class NumberedRows : public QAbstractTableModel
{
public:
    NumberedRows(int rows, const QString &longText) : m_rows(rows), m_longText(longText) {}
    int rowCount(const QModelIndex & = {}) const override { return m_rows; }
    int columnCount(const QModelIndex & = {}) const override { return 3; }
    // The row is zero-padded to five digits, so row 42 gives 苏A00042; rows from 100000 on have six
    // digits because the width is only a minimum.
    QString plate(int row) const { return QStringLiteral("苏A%1").arg(row, 5, 10, QLatin1Char('0')); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // Column 0 returns the row as an int, so the exporter writes a number; only row 3 carries
        // the long text, so the tests know where to look for it.
        switch (index.column()) {
        case 0:
            return index.row();
        case 1:
            return plate(index.row());
        default:
            return index.row() == 3 ? m_longText : QStringLiteral("备注");
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return QStringList{QStringLiteral("序号"), QStringLiteral("车号"), QStringLiteral("备注")}.value(
            section);
    }

private:
    // Only the row count is kept and no cell is stored, so 300 000 rows cost nothing until they
    // are asked for.
    int m_rows;
    QString m_longText;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An empty array is returned when the file cannot be opened, so a missing file fails the byte
    // comparisons that follow.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void fileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("expected");
        // Filter index 1 is XLS. An extension is kept only when it matches the format after a dot,
        // in any case; otherwise the format's own extension is appended, as a.csv becoming
        // a.csv.xls shows.
        QTest::newRow("no extension") << QStringLiteral("/t/记录") << 1 << QStringLiteral("/t/记录.xls");
        QTest::newRow("capital XLS") << QStringLiteral("/t/a.XLS") << 1 << QStringLiteral("/t/a.XLS");
        QTest::newRow("small xls") << QStringLiteral("/t/a.xls") << 1 << QStringLiteral("/t/a.xls");
        QTest::newRow("csv name with xls")
            << QStringLiteral("/t/a.csv") << 1 << QStringLiteral("/t/a.csv.xls");
        QTest::newRow("ends in xls without dot")
            << QStringLiteral("/t/axls") << 1 << QStringLiteral("/t/axls");
        // Indexes 2 to 5 are TXT, CSV, HTM and RTF; .html is not taken as HTM, so it gains .htm.
        QTest::newRow("txt") << QStringLiteral("/t/a") << 2 << QStringLiteral("/t/a.txt");
        QTest::newRow("csv") << QStringLiteral("/t/a.Csv") << 3 << QStringLiteral("/t/a.Csv");
        QTest::newRow("htm") << QStringLiteral("/t/a.html") << 4 << QStringLiteral("/t/a.html.htm");
        QTest::newRow("rtf") << QStringLiteral("/t/a.doc") << 5 << QStringLiteral("/t/a.doc.rtf");
    }

    void fileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filterIndex);
        QFETCH(QString, expected);
        const auto format = GridExport::formatForFilterIndex(filterIndex);
        QVERIFY(format);
        QCOMPARE(GridExport::fileNameFor(chosen, *format), expected);
        // filters() is indexed from zero while filter indexes start at one, hence the minus one;
        // looking the filter text up again must give the same format.
        QCOMPARE(GridExport::formatForFilter(GridExport::filters().at(filterIndex - 1)), format);
    }

    void filterOutsideTheFiveExportsNothing()
    {
        // Indexes 0 and 6 fall on either side of the five filters, and an unknown filter text also
        // yields no format.
        QVERIFY(!GridExport::formatForFilterIndex(0));
        QVERIFY(!GridExport::formatForFilterIndex(6));
        QVERIFY(!GridExport::formatForFilter(QStringLiteral("All files (*)")));
    }

    void csvQuotesEveryCell()
    {
        QStandardItemModel m;
        fill(m);
        // CSV output is GBK bytes, so it is decoded before the text is compared.
        const QString text = TextCodec::fromGbk(GridExport::render(m, Format::Csv));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Every cell, the titles included, is quoted and separated by semicolons; the empty fifth
        // column, whether null or an empty string, becomes "".
        QCOMPARE(lines[0], QStringLiteral("\"车号\";\"件数\";\"净重\";\"备注\";\"空\""));
        QCOMPARE(lines[1], QStringLiteral("\"苏A12345\";\"12\";\"23.32\";\"螺纹钢\";\"\""));
        // A quote inside a cell is doubled, so the semicolon in say "hi"; ok stays inside its
        // cell; 1e10 is written as 1e+10.
        QCOMPARE(lines[2], QStringLiteral("\"say \"\"hi\"\"; ok\";\"-7\";\"1e+10\";\"<b>&{\\}</b>\";\"\""));
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        // GBK bytes, as the station's other programs read them
        QVERIFY(GridExport::render(m, Format::Csv).startsWith(TextCodec::toGbk(QStringLiteral("\"车号\""))));
    }

    void txtSeparatesByTab()
    {
        QStandardItemModel m;
        fill(m);
        // TXT adds no quotes: an empty last cell leaves nothing between the final tab and the
        // CRLF.
        const QString text = TextCodec::fromGbk(GridExport::render(m, Format::Txt));
        QVERIFY(text.startsWith(
            QStringLiteral("车号\t件数\t净重\t备注\t空\r\n苏A12345\t12\t23.32\t螺纹钢\t\r\n")));
    }

    void onlyChosenColumnsInOrder()
    {
        QStandardItemModel m;
        fill(m);
        // Columns {3, 0} put 备注 before 车号, so the order of the list, not the model's order,
        // decides the output.
        const QString text = TextCodec::fromGbk(GridExport::render(m, Format::Txt, {3, 0}));
        QVERIFY(text.startsWith(QStringLiteral("备注\t车号\r\n螺纹钢\t苏A12345\r\n")));
    }

    void htmEscapes()
    {
        QStandardItemModel m;
        fill(m);
        // HTML is decoded as UTF-8, unlike the GBK of CSV and TXT.
        const QString html = QString::fromUtf8(GridExport::render(m, Format::Htm));
        QVERIFY(html.contains(QStringLiteral("<th>车号</th>")));
        QVERIFY(html.contains(QStringLiteral("<td>&lt;b&gt;&amp;{\\}&lt;/b&gt;</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>say &quot;hi&quot;; ok</td>")));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        // Four rows are expected: the title row plus the three rows of fill.
        QCOMPARE(html.count(QStringLiteral("<tr>")), 4);
    }

    void rtfEscapes()
    {
        QStandardItemModel m;
        fill(m);
        // RTF is checked as raw bytes, because every byte must be ASCII.
        const QByteArray rtf = GridExport::render(m, Format::Rtf);
        for (uchar c : rtf)
            QVERIFY(c < 0x80); // everything beyond ASCII is written as \u
        const QString text = QString::fromLatin1(rtf);
        QVERIFY(text.startsWith(QStringLiteral("{\\rtf1")));
        // Braces and backslashes get a backslash while < and & pass through as plain RTF text: the
        // C++ literal here reads <b>&\{\\\}</b>.
        QVERIFY(text.contains(QStringLiteral("<b>&\\{\\\\\\}</b>")));
        // 车 is U+8F66, 36710; 第 is U+7B2C, 31532
        QVERIFY(text.contains(QStringLiteral("\\u-28826?")));
        QVERIFY(text.contains(QStringLiteral("\\u31532?")));
        // The line break inside 第一行\n第二行 becomes \line.
        QVERIFY(text.contains(QStringLiteral("\\line ")));
        QCOMPARE(text.count(QStringLiteral("\\row")), 4);
        // Unescaped opening and closing braces must balance, so every group the writer opens is
        // also closed.
        QCOMPARE(text.count(QLatin1Char('{')) - text.count(QStringLiteral("\\{")),
                 text.count(QLatin1Char('}')) - text.count(QStringLiteral("\\}")));
    }

    // A list of the embedded database is exported from the engine's own cells; every format writes the
    // bytes that exporting the values QtSql hands back writes, whatever the cells hold.
    void engineCellsExportAsTheirValues_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("txt") << int(Format::Txt);
        QTest::newRow("csv") << int(Format::Csv);
        QTest::newRow("xls") << int(Format::Xls);
        QTest::newRow("htm") << int(Format::Htm);
    }
    void engineCellsExportAsTheirValues()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        {
            // The connection is named so it can be removed after the block; the block lets db and
            // the queries go out of scope before removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cells"));
            db.setDatabaseName(dir.filePath(QStringLiteral("cells.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(
                q.exec(QStringLiteral("create table t (id integer primary key, 车号 text, 净重 real, 件数 "
                                      "integer, 备注 text, 图 blob)")));
            // Eight texts and nine reals cycle with coprime periods, so all 72 pairings occur
            // within the 2500 rows; the null variants become NULL cells.
            const QVariantList texts{QStringLiteral("苏A12345"), QStringLiteral("say \"hi\"; ok"),
                                     QStringLiteral("第一行\n第二行"), QStringLiteral("a\tb\r"), QString(""),
                                     QVariant(QMetaType(QMetaType::QString)), QStringLiteral("€😀Φ"),
                                     // more bytes than a cell holds characters, but not more characters
                                     QString(12000, QChar(0x87BA))};
            const QVariantList reals{23.32,   0.1 + 0.2,     1e21,
                                     -0.0,    30.0,          17.5,
                                     1.0 / 3, 123456789.125, QVariant(QMetaType(QMetaType::Double))};
            QVERIFY(q.prepare(
                QStringLiteral("insert into t (车号, 净重, 件数, 备注, 图) values (?, ?, ?, ?, ?)")));
            // 件数 is NULL on every fifth row and otherwise i shifted by i % 40 bits, up to 39 <<
            // 39. 备注 holds the text 12.50 except on multiples of 3, where it holds the integer i *
            // 7, so one column mixes cell types. 图 has a blob only on every fourth row.
            for (int i = 0; i < 2500; ++i) {
                q.addBindValue(texts.at(i % texts.size()));
                q.addBindValue(reals.at(i % reals.size()));
                q.addBindValue(i % 5 == 0 ? QVariant(QMetaType(QMetaType::LongLong))
                                          : QVariant(qlonglong(i) << (i % 40)));
                q.addBindValue(i % 3 ? QVariant(QStringLiteral("12.50")) : QVariant(i * 7));
                q.addBindValue(i % 4 ? QVariant(QMetaType(QMetaType::QByteArray))
                                     : QVariant(QByteArray("bytes")));
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            ListSource source;
            source.table = QStringLiteral("t");
            source.columns = {QStringLiteral("车号"), QStringLiteral("净重"), QStringLiteral("件数"),
                              QStringLiteral("备注"), QStringLiteral("图"),   QStringLiteral("id")};
            source.titles = {QStringLiteral("车号"), QStringLiteral("净重"), QStringLiteral("件数"),
                             QStringLiteral("备注"), QStringLiteral("图"),   QStringLiteral("序号")};
            // Both models order by id descending so their rows line up, and the list titles id as
            // 序号, matching the SQL alias.
            source.orderColumn = source.keyColumn = QStringLiteral("id");
            source.descending = true;
            WindowedListModel list;
            QString error;
            QVERIFY2(list.open(db, source, &error), qPrintable(error));
            QSqlQueryModel values;
            values.setQuery(
                QStringLiteral("select 车号, 净重, 件数, 备注, 图, id as 序号 from t order by id desc"), db);
            // QSqlQueryModel fetches lazily; without fetching everything, rowCount would stop
            // short of 2500.
            while (values.canFetchMore())
                values.fetchMore();
            QCOMPARE(values.rowCount(), 2500);
            const QVector<int> columns{0, 1, 2, 3, 4, 5};
            const QByteArray fromCells = GridExport::render(list, Format(format), columns);
            QCOMPARE(fromCells, GridExport::render(values, Format(format), columns));
            // This guards against two equally empty renders: 2500 rows must give over 25 000
            // bytes.
            QVERIFY(fromCells.size() > 2500 * 10);
            // The list is cleared while the database is still open.
            list.clear();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cells"));
    }

    void xlsReadByIndependentReader()
    {
        if (!HasXlrd())
            QSKIP("python3-xlrd is needed");
        QStandardItemModel m;
        fill(m);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("记录.xls"));
        QString error;
        QVERIFY2(GridExport::exportModel(m, path, Format::Xls, &error), qPrintable(error));
        const QByteArray bytes = readAll(path);
        QCOMPARE(bytes.left(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)); // compound document
        // The file is made of whole 512-byte sectors.
        QCOMPARE(bytes.size() % 512, 0);

        const QJsonArray sheets = XlsSheets(path);
        QCOMPARE(sheets.size(), 1);
        const QJsonArray rows = sheets[0].toObject()[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 4);
        auto cell = [&rows](int r, int c) { return rows[r].toArray()[c].toArray(); };
        // These are cell type codes as xlrd reports them; each cell arrives as a [type, value]
        // pair.
        const int text = 1, number = 2, blank = 6, empty = 0;
        QCOMPARE(cell(0, 0)[0].toInt(), text);
        QCOMPARE(cell(0, 0)[1].toString(), QStringLiteral("车号"));
        QCOMPARE(cell(1, 0)[1].toString(), QStringLiteral("苏A12345"));
        QCOMPARE(cell(1, 1)[0].toInt(), number);
        QCOMPARE(cell(1, 1)[1].toDouble(), 12.0);
        QCOMPARE(cell(1, 2)[1].toDouble(), 23.32);
        QCOMPARE(cell(1, 3)[1].toString(), QStringLiteral("螺纹钢"));
        // The empty fifth cell may come back as either a blank cell or an empty cell, and both are
        // accepted.
        QVERIFY(cell(1, 4)[0].toInt() == blank || cell(1, 4)[0].toInt() == empty);
        QCOMPARE(cell(2, 0)[1].toString(), QStringLiteral("say \"hi\"; ok"));
        QCOMPARE(cell(2, 1)[1].toDouble(), -7.0);
        QCOMPARE(cell(2, 2)[1].toDouble(), 1e10);
        QCOMPARE(cell(2, 3)[1].toString(), QStringLiteral("<b>&{\\}</b>"));
        QCOMPARE(cell(3, 1)[1].toDouble(), double(qlonglong(1) << 40)); // too big for RK, still exact
        QCOMPARE(cell(3, 3)[1].toString(), QStringLiteral("第一行\n第二行"));
    }

    // Sheets hold 65 536 rows, the title row included; every data row arrives once, in order, and a
    // long text (over the string table's record size too) arrives whole.
    void xlsLargeExportsReadBackWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<bool>("sectorTableOutgrowsHeader");
        // A sheet takes 65 535 data rows under its title, so 65 537 rows need two sheets and 300
        // 000 need five: four full sheets hold 262 140 rows and the fifth holds the remaining 37
        // 860.
        QTest::newRow("16 384 rows") << 16384 << 1 << false;
        QTest::newRow("65 535 rows, one full sheet") << 65535 << 1 << false;
        QTest::newRow("65 537 rows") << 65537 << 2 << false;
        QTest::newRow("70 000 rows") << 70000 << 2 << false;
        // Over 7 MB: the sector table no longer fits the header and continues in sectors of its own.
        QTest::newRow("300 000 rows") << 300000 << 5 << true;
    }

    void xlsLargeExportsReadBackWhole()
    {
        if (!HasXlrd())
            QSKIP("python3-xlrd is needed");
        QFETCH(int, rows);
        QFETCH(int, sheets);
        QFETCH(bool, sectorTableOutgrowsHeader);
        const QString longText = longMixedText(300);
        NumberedRows m(rows, longText);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("大表.xls"));
        QString error;
        QVERIFY2(GridExport::exportModel(m, path, Format::Xls, &error), qPrintable(error));
        // 109 × 128 × 512 = 7 143 424 bytes is the size the flag is compared against; only the 300
        // 000-row file must be larger.
        QCOMPARE(QFileInfo(path).size() > 109LL * 128 * 512, sectorTableOutgrowsHeader);

        const QJsonArray read = XlsSheets(path);
        QCOMPARE(read.size(), sheets);
        // next counts data rows across sheets, so a row that is lost, repeated or reordered at a
        // sheet boundary fails the comparison.
        int next = 0;
        for (int s = 0; s < read.size(); ++s) {
            const QJsonArray sheetRows = read[s].toObject()[QStringLiteral("rows")].toArray();
            QVERIFY(sheetRows.size() <= XlsWriter::kRowsPerSheet);
            // Each sheet repeats the title row, so its data starts at r = 1.
            QCOMPARE(sheetRows[0].toArray()[1].toArray()[1].toString(), QStringLiteral("车号"));
            for (int r = 1; r < sheetRows.size(); ++r, ++next) {
                const QJsonArray row = sheetRows[r].toArray();
                QCOMPARE(row[0].toArray()[1].toDouble(), double(next));
                QCOMPARE(row[1].toArray()[1].toString(), m.plate(next));
                if (next == 3)
                    QCOMPARE(row[2].toArray()[1].toString(), longText);
            }
        }
        QCOMPARE(next, rows);
    }

    void xlsTextsLongerThanARecordStayWhole()
    {
        if (!HasXlrd())
            QSKIP("python3-xlrd is needed");
        // Texts of 300 characters and of more than one record's worth, with characters GBK lacks.
        QStandardItemModel m(3, 1);
        m.setHeaderData(0, Qt::Horizontal, QStringLiteral("备注"));
        // The texts are 300, 9000 and 5000 units long, and the last one uses only Latin
        // characters.
        const QStringList texts = {longMixedText(300), longMixedText(9000), QString(5000, QLatin1Char('x'))};
        for (int r = 0; r < texts.size(); ++r)
            m.setData(m.index(r, 0), texts[r]);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("长.xls"));
        QString error;
        QVERIFY2(GridExport::exportModel(m, path, Format::Xls, &error), qPrintable(error));
        const QJsonArray rows = XlsSheets(path)[0].toObject()[QStringLiteral("rows")].toArray();
        for (int r = 0; r < texts.size(); ++r)
            QCOMPARE(rows[r + 1].toArray()[0].toArray()[1].toString(), texts[r]);
    }

    // Every position of an emoji around the string table's first record boundary: a character outside
    // the basic plane is never cut between two records.
    void xlsKeepsCharactersOutsideTheBasicPlaneWhole_data()
    {
        QTest::addColumn<int>("before");
        // Fifteen lengths, from 4098 to 4112, each move the emoji pair one unit further across the
        // record boundary.
        for (int before = 4098; before <= 4112; ++before)
            QTest::addRow("%d wide characters first", before) << before;
    }

    void xlsKeepsCharactersOutsideTheBasicPlaneWhole()
    {
        if (!HasXlrd())
            QSKIP("python3-xlrd is needed");
        QFETCH(int, before);
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // Two emoji come in a row and then 尾 as the final character, so a pair split at the
        // boundary would show up either in the middle or at the end.
        const QString text = QString(before, QChar(0x3A6)) + emoji + emoji + QStringLiteral("尾");
        QStandardItemModel m(2, 1);
        m.setHeaderData(0, Qt::Horizontal, QStringLiteral("备"));
        m.setData(m.index(0, 0), text);
        // The second row starts with an emoji and follows the long string.
        m.setData(m.index(1, 0), emoji + QStringLiteral("后"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("表情.xls"));
        QString error;
        QVERIFY2(GridExport::exportModel(m, path, Format::Xls, &error), qPrintable(error));
        const QJsonArray rows = XlsSheets(path).at(0).toObject()[QStringLiteral("rows")].toArray();
        // The sheet holds the title row plus two rows.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].toArray()[0].toArray()[1].toString(), text);
        QCOMPARE(rows[2].toArray()[0].toArray()[1].toString(), emoji + QStringLiteral("后"));
    }

    // Values with emoji, tabs, line breaks and quotes, read back by independent readers of each format:
    // python3-xlrd for xls, Python's csv module (tab-separated, GB18030) for txt.
    void valuesWithTabsLineBreaksAndEmojiReadBackWhole()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x9A");
        const QStringList values = {QStringLiteral("一\t二"),     QStringLiteral("第一行\r\n第二行"),
                                    QStringLiteral("只有\n换行"), QStringLiteral("\"引号\"在前"),
                                    QStringLiteral("中\"间"),     emoji + QStringLiteral("车") + emoji,
                                    QStringLiteral("\t"),         QStringLiteral("结尾\r"),
                                    QStringLiteral("普通")};
        // Column 0 numbers the rows, column 1 holds the values in order and column 2 holds them in
        // reverse, so each value also sits next to a different neighbour.
        QStandardItemModel m(values.size(), 3);
        for (int c = 0; c < 3; ++c)
            m.setHeaderData(c, Qt::Horizontal, QStringLiteral("列%1").arg(c + 1));
        for (int r = 0; r < values.size(); ++r) {
            m.setData(m.index(r, 0), r);
            m.setData(m.index(r, 1), values[r]);
            m.setData(m.index(r, 2), values[values.size() - 1 - r]);
        }
        QTemporaryDir dir;
        const QString txt = dir.filePath(QStringLiteral("行.txt"));
        QString error;
        QVERIFY2(GridExport::exportModel(m, txt, Format::Txt, &error), qPrintable(error));
        // Python's csv module reads the TXT file with tab as the delimiter and GB18030 decoding;
        // newline='' lets the reader see the \r and \r\n inside cells.
        QProcess p;
        p.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, csv, json\n"
                            "f = open(sys.argv[1], encoding='gb18030', newline='')\n"
                            "print(json.dumps(list(csv.reader(f, delimiter='\\t')), ensure_ascii=False))\n"),
             txt});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray lines = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        // One title line plus one line per value is expected, so a tab or line break inside a
        // value must not split it.
        QCOMPARE(lines.size(), values.size() + 1);
        for (int r = 0; r < values.size(); ++r) {
            const QJsonArray cells = lines[r + 1].toArray();
            QCOMPARE(cells.size(), 3);
            QCOMPARE(cells[0].toString(), QString::number(r));
            QCOMPARE(cells[1].toString(), values[r]);
            QCOMPARE(cells[2].toString(), values[values.size() - 1 - r]);
        }

        // The TXT checks above run even without xlrd; only the XLS half is skipped.
        if (!HasXlrd())
            QSKIP("python3-xlrd is needed");
        const QString xls = dir.filePath(QStringLiteral("行.xls"));
        QVERIFY2(GridExport::exportModel(m, xls, Format::Xls, &error), qPrintable(error));
        const QJsonArray rows = XlsSheets(xls).at(0).toObject()[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), values.size() + 1);
        for (int r = 0; r < values.size(); ++r) {
            QCOMPARE(rows[r + 1].toArray()[1].toArray()[1].toString(), values[r]);
            QCOMPARE(rows[r + 1].toArray()[2].toArray()[1].toString(), values[values.size() - 1 - r]);
        }
    }

    // The progress shown runs to the end, the workbook's last step included, and never goes back; a stop
    // in that last step leaves no file.
    void xlsProgressRunsToTheEnd()
    {
        NumberedRows m(200000, QStringLiteral("备注"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("进度.xls"));
        QVector<qint64> done, totals;
        QString error;
        // The callback records each done and total pair and returns true to keep going.
        QVERIFY2(GridExport::exportModel(m, path, Format::Xls, &error, {},
                                         [&](qint64 d, qint64 t) {
                                             done << d;
                                             totals << t;
                                             return true;
                                         }),
                 qPrintable(error));
        QVERIFY(!done.isEmpty());
        QCOMPARE(done.last(), totals.last());
        for (int i = 1; i < done.size(); ++i) {
            QVERIFY(done[i] >= done[i - 1]);
            QCOMPARE(totals[i], totals[0]); // the whole work is known from the start
        }
        // Values past the rows' count were told while the workbook itself was written.
        QVERIFY(std::count_if(done.begin(), done.end(), [](qint64 d) { return d > 200000; }) > 1);

        // The file is removed first so that its absence afterwards shows the stopped export left
        // none; the callback stops as soon as progress passes the row count, which is inside the
        // workbook step.
        QFile::remove(path);
        bool cancelled = false;
        QVERIFY(!GridExport::exportModel(
            m, path, Format::Xls, &error, {}, [](qint64 d, qint64) { return d <= 200000; }, &cancelled));
        QVERIFY(cancelled);
        QVERIFY(!QFile::exists(path));
    }

    void xlsThatCannotHoldARowIsReportedAndNotLeft()
    {
        QStandardItemModel m(1, XlsWriter::kMaxColumns + 1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("宽.xls"));
        QString error;
        // One column more than XlsWriter::kMaxColumns means even a single row cannot fit; the
        // export must fail, name the path in its error and leave no file.
        QVERIFY(!GridExport::exportModel(m, path, Format::Xls, &error));
        QVERIFY(error.contains(path));
        QVERIFY(!QFile::exists(path));
    }

    void unwritableFileIsReported()
    {
        QStandardItemModel m;
        fill(m);
        QString error;
        // The directory does not exist, so opening the file fails and the error must name the
        // path.
        QVERIFY(!GridExport::exportModel(m, QStringLiteral("/no/such/dir/a.xls"), Format::Xls, &error));
        QVERIFY(error.contains(QStringLiteral("/no/such/dir/a.xls")));
    }
};

QTEST_MAIN(TestGridExport)
#include "test_gridexport.moc"

// Number formats in templates: only one bounded numeric conversion ever reaches printf; anything else is
// refused in the designer and printed as the plain value from a file.
#include "platform/report/reportengine.h"
#include "platform/report/reporttemplate.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportdesigner.h"
#include "typing.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace Report;

namespace {

// The value as a report prints it without a format.
QString plain(const QVariant &v)
{
    // The plain value serves as the reference text: any refused format must print exactly this.
    return formatValue(v, QString());
}

QVariant value(double v)
{
    // Wrapped so the data table can mix doubles with text and 64-bit integer values.
    return QVariant(v);
}

// A ticket whose detail band holds the value three ways: a field item, a text expression and a
// grid-report column, each with the format under test.
QByteArray templateWith(const QString &format, bool grid)
{
    ReportTemplate t;
    if (grid) {
        // Grid templates start from emptyFor with an .rls name, and the format sits on the column
        // rather than on a band item.
        t = ReportTemplate::emptyFor(QStringLiteral("x.rls"));
        GridColumn c;
        c.field = QStringLiteral("净重");
        c.title = QStringLiteral("净重");
        c.width = 60;
        c.format = format;
        t.grid.columns << c;
    } else {
        // The non-grid template puts a field item and a text expression into the detail band, so
        // one refused format is met by two printing paths.
        ReportBand &detail = t.ensureBand(BandKind::Detail);
        ReportItem field;
        field.kind = ItemKind::Field;
        field.text = QStringLiteral("净重");
        field.format = format;
        field.rect = QRectF(0, 0, 90, 6);
        ReportItem text;
        // The format follows the bar inside the expression, so "%s" yields "[field:净重|%s]".
        text.text = QStringLiteral("[field:净重|%1]").arg(format);
        text.rect = QRectF(0, 8, 90, 6);
        detail.items << field << text;
    }
    // The template is returned as XML so the tests reach it only through loading, as the printing
    // side would.
    return t.toXml();
}

// One field and a single row holding one cell, so the detail band prints once.
ReportData oneValue(const QVariant &v)
{
    ReportData d;
    d.fields = {QStringLiteral("净重")};
    d.rows = {{v}};
    return d;
}

// sound is whether checkFormat is expected to accept the format; the same table drives the file
// tests and the designer tests.
struct FormatCase
{
    const char *name;
    const char *format;
    bool sound;
};

// Found by the fuzz pass below and by hand: what broke or hung the printing when passed on unchecked,
// with the sound formats beside them.
const FormatCase kCases[] = {
    {"string", "%s", false},
    {"two strings", "%s%s%.3f", false},
    {"write count", "%n%.3f", false},
    {"hex", "%x", false},
    {"stack dump", "%x%x%x%f", false},
    {"huge width", "%999999999f", false},
    {"huge precision", "%.999999999f", false},
    {"width 65", "%65f", false},
    {"precision 21", "%.21f", false},
    {"star width", "%*f", false},
    {"positional", "%1$f", false},
    {"long double", "%Lf", false},
    {"long", "%ld", false},
    {"pointer", "%p", false},
    {"char", "%c", false},
    {"lone percent", "%", false},
    {"trailing percent", "%.2f%", false},
    {"percent only", "%%", false},
    {"two conversions", "%d%d", false},
    {"many decimals pattern", "0.000000000000000000000000000000", false},
    {"empty", "", true},
    {"fixed", "%8.3f", true},
    {"int", "%d", true},
    {"int with precision", "%8.2d", true},
    {"width 64", "%64.20f", true},
    {"flags", "%-+08.1f", true},
    {"exponent", "%.3e", true},
    {"general", "%G", true},
    {"text around", "净重%.1f吨 %%", true},
    {"pattern", "#,##0.00", true},
    {"date", "yyyy-MM-dd", true},
};

} // namespace

// Each test checks the same accept-or-refuse split in a different place: template files, direct
// formatting, and designer edits.
class TestReportFormats : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so each message count below starts from zero.
    void init()
    {
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
    }

    // Builds one row per case, value and layout: 31 cases × 8 values × 2 layouts gives 496 rows.
    void formatsThroughTemplateFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("grid");
        // The values cover extremes: with %f, ±1e300 prints more than 300 digits, so even the
        // accepted "%64.20f" must stay under the 500-character bound checked below.
        const QVariant values[] = {value(-1e300),
                                   value(1e300),
                                   value(12.5),
                                   value(-0.0004),
                                   value(std::numeric_limits<double>::quiet_NaN()),
                                   value(std::numeric_limits<double>::infinity()),
                                   QVariant(QStringLiteral("无")),
                                   QVariant(qlonglong(9223372036854775807LL))};
        const char *const valueNames[] = {"-1e300", "1e300", "12.5", "-0.0004",
                                          "nan",    "inf",   "text", "int64 max"};
        for (const FormatCase &c : kCases)
            for (int v = 0; v < 8; ++v)
                for (bool grid : {false, true})
                    QTest::addRow("%s over %s%s", c.name, valueNames[v], grid ? ", grid" : "")
                        << QString::fromUtf8(c.format) << c.sound << values[v] << grid;
    }

    // A format is first judged directly, then written into a template file, loaded and laid out.
    void formatsThroughTemplateFiles()
    {
        QFETCH(QString, format);
        QFETCH(bool, sound);
        QFETCH(QVariant, value);
        QFETCH(bool, grid);
        // Both overloads must agree: the bool result, and an explanation that is filled in exactly
        // when the format is refused.
        QCOMPARE(checkFormat(format), sound);
        QString why;
        checkFormat(format, &why);
        QCOMPARE(why.isEmpty(), sound);

        QTemporaryDir dir;
        // The suffix matches the template kind: .rls for grid reports and .rmf for band layouts.
        const QString path = dir.filePath(grid ? QStringLiteral("t.rls") : QStringLiteral("t.rmf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(templateWith(format, grid));
        f.close();
        ReportTemplate t;
        QString error;
        QVERIFY2(t.load(path, &error), qPrintable(error)); // a bad format does not make the file unreadable
        // Loading records a refused format as a problem rather than failing the load.
        QCOMPARE(t.formatProblem().isEmpty(), sound);

        const ReportDocument doc = ReportEngine(t, oneValue(value)).layout();
        QStringList printed = doc.pages.value(0).texts();
        // In a grid the column title equals the field name, so the cell is the single text after
        // the title's first occurrence.
        if (grid)
            printed = printed.mid(printed.indexOf(QStringLiteral("净重")) + 1, 1);
        // Without a grid, both the field item and the text expression print one text each.
        QCOMPARE(printed.size(), grid ? 1 : 2);
        for (const QString &text : printed) {
            // A refused format must fall back to the plain value. An accepted one may print
            // anything, provided it is at most 500 characters, which catches runaway widths and
            // precisions.
            if (!sound)
                QCOMPARE(text, plain(value));
            else
                QVERIFY2(text.size() <= 500, qPrintable(text.left(80)));
        }
    }

    // Random formats from the characters printf reads: a refused one prints the plain value, an accepted
    // one prints a bounded text, and none crashes or hangs.
    void fuzzedFormatsNeverReachPrintfUnchecked()
    {
        // The fixed seed makes every run produce the same 20000 formats, so a failing one can be
        // reproduced.
        QRandomGenerator random(20240305);
        // The repeated % and 9 make conversions and wide numbers more likely; 吨 adds a non-ASCII
        // character.
        const QString alphabet = QStringLiteral("%%%%-+ 0#.123456789999dfeEgGisnxXlhLqjzt*$ac%p吨");
        const double values[] = {-1e300, 1e300, 0.5, -7, std::numeric_limits<double>::quiet_NaN(), 9.3e18};
        int accepted = 0;
        for (int i = 0; i < 20000; ++i) {
            QString format;
            // The upper bound is exclusive, so lengths run from 1 to 11.
            const int length = int(random.bounded(1, 12));
            for (int k = 0; k < length; ++k)
                format += alphabet[int(random.bounded(alphabet.size()))];
            const bool sound = checkFormat(format);
            accepted += sound ? 1 : 0;
            for (double v : values) {
                // Here formatValue is called directly on a double, with no template in between.
                const QString text = formatValue(v, format);
                if (!sound)
                    QVERIFY2(text == plain(v), qPrintable(format));
                else
                    QVERIFY2(text.size() <= 500, qPrintable(format));
            }
        }
        QVERIFY(accepted > 0); // the pass reached the printing path too
    }

    void designerRefusesABadItemFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sound");
        // Rows are named after the cases. Skipping the empty format leaves 30 rows.
        for (const FormatCase &c : kCases)
            if (*c.format) // typing nothing is no edit
                QTest::newRow(c.name) << QString::fromUtf8(c.format) << c.sound;
    }

    void designerRefusesABadItemFormat()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sound);
        ReportTemplate t;
        ReportItem field;
        field.kind = ItemKind::Field;
        field.text = QStringLiteral("净重");
        // The item starts with a sound format, which the designer may keep when a typed one is
        // refused.
        field.format = QStringLiteral("0.00");
        t.ensureBand(BandKind::Detail).items << field;
        QTemporaryDir dir;
        ReportDesigner designer(t, dir.filePath(QStringLiteral("t.rmf")), oneValue(12.5));
        designer.show();
        // The window must be exposed and active before focus and key events can reach the format
        // field.
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        designer.activateWindow();
        designer.selectItem(0, 0);
        auto *format = designer.findChild<QLineEdit *>(QStringLiteral("itemFormat"));
        format->setFocus();
        QCOMPARE(QApplication::focusWidget(), format);
        // Selecting everything first makes the typed text replace "0.00" instead of adding to it.
        format->selectAll();
        typeIntoFocus(typed);
        pressInFocus(Qt::Key_Return);

        const QString stored = designer.reportTemplate().bands[0].items[0].format;
        if (sound) {
            // The designer stores the trimmed text, so an accepted format is compared trimmed.
            QCOMPARE(stored, typed.trimmed());
            QVERIFY(MessageLayer::shown().isEmpty());
        } else {
            // What the template keeps is sound (the last sound text on the way, or the format before).
            QVERIFY(stored != typed);
            QVERIFY2(checkFormat(stored), qPrintable(stored));
            // The field is reset to match whatever the template kept.
            QCOMPARE(format->text(), stored);
            // Exactly one message appears, and it starts with the fixed prefix followed by the
            // typed format.
            QCOMPARE(MessageLayer::shown().size(), 1);
            QVERIFY2(MessageLayer::shown().last().text.startsWith(QStringLiteral("格式“") + typed),
                     qPrintable(MessageLayer::shown().last().text));
        }
        // A round trip through save and load shows that no refused format reaches the file.
        QVERIFY(designer.save());
        ReportTemplate back;
        QVERIFY(back.load(designer.filePath(), nullptr));
        QVERIFY(back.formatProblem().isEmpty());
    }

    void designerRefusesABadFormatInATextAndAColumn()
    {
        // For an .rls name, emptyFor gives a grid template; a single column is added and left
        // without a format.
        ReportTemplate t = ReportTemplate::emptyFor(QStringLiteral("x.rls"));
        GridColumn c;
        c.field = QStringLiteral("净重");
        c.title = QStringLiteral("净重");
        t.grid.columns << c;
        QTemporaryDir dir;
        ReportDesigner designer(t, dir.filePath(QStringLiteral("t.rls")), oneValue(12.5));
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        designer.activateWindow();

        auto *columns = designer.findChild<QListWidget *>(QStringLiteral("gridColumns"));
        columns->setCurrentRow(0);
        auto *columnFormat = designer.findChild<QLineEdit *>(QStringLiteral("columnFormat"));
        columnFormat->setFocus();
        // "%n%.3f" is refused, so the column keeps its empty format and one message is shown.
        typeIntoFocus(QStringLiteral("%n%.3f"));
        pressInFocus(Qt::Key_Return);
        QCOMPARE(designer.reportTemplate().grid.columns[0].format, QString());
        QCOMPARE(MessageLayer::shown().size(), 1);
        columnFormat->selectAll();
        // A sound format is then accepted and stored as typed, with no further message.
        typeIntoFocus(QStringLiteral("%10.3f"));
        pressInFocus(Qt::Key_Return);
        QCOMPARE(designer.reportTemplate().grid.columns[0].format, QStringLiteral("%10.3f"));
        QCOMPARE(MessageLayer::shown().size(), 1);

        designer.selectItem(0, 0); // the title's caption
        auto *text = designer.findChild<QLineEdit *>(QStringLiteral("itemText"));
        text->setFocus();
        text->selectAll();
        // A refused format inside a text expression raises a second message.
        typeIntoFocus(QStringLiteral("[var:x|%s%s]"));
        pressInFocus(Qt::Key_Return);
        QCOMPARE(MessageLayer::shown().size(), 2);
        // The text goes back to what the template holds, which carries no refused format.
        const QString stored = designer.reportTemplate().bands[0].items[0].text;
        QCOMPARE(text->text(), stored);
        // textFormatMessage returns empty when the stored text holds no refused format.
        QVERIFY(textFormatMessage(stored).isEmpty());
    }

    void designerWillNotSaveABadFormatFromAFile()
    {
        ReportTemplate t;
        // fromXml takes the template without the designer's checks, so both the field item and the
        // text expression carry "%x%x%x%f".
        QVERIFY(t.fromXml(templateWith(QStringLiteral("%x%x%x%f"), false), nullptr));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.rmf"));
        ReportDesigner designer(t, path, oneValue(12.5));
        // Saving is refused before anything is written, and the single message names the offending
        // format.
        QVERIFY(!designer.save());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shown().last().text.contains(QStringLiteral("%x%x%x%f")));
    }
};

// The Q_OBJECT class lives in this .cpp file, so its moc output is included at the end.
QTEST_MAIN(TestReportFormats)
#include "test_reportformats.moc"

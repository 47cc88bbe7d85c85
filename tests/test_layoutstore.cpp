/*
 * Tests for LayoutStore's two layout stores: the dict_sx table and kjsz.ini in the program folder.
 * Each test runs against a bare program folder connected in init. The parsers and formatters for
 * booleans, colours, integers and font styles are checked on exact texts. IniLayout is checked on
 * load, default values, saving back in GBK while keeping foreign sections, and failure when the
 * file cannot be read or written. writeTable is checked on update-only versus insert mode,
 * duplicate rows and rolling back on failure.
 */
#include "frame/datamodule.h"
#include "frame/layoutstore.h"
#include "frame/mdpublic.h"
#include "platform/inifile.h"
#include "platform/textcodec.h"
#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using LayoutStore::Row;

// Both layout stores as the page set-up form, the layout designer and the weighing screen use them.
class TestLayoutStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Flattens each row to "property=value" in the order tableRows returns them.
    QStringList rowsOf(const QString &control)
    {
        QSqlQuery q(DM().mainConnect());
        QStringList rows;
        for (const Row &r : LayoutStore::tableRows(q, control))
            rows << r.property + QLatin1Char('=') + r.value;
        return rows;
    }

private slots:
    void init()
    {
        // A bare folder holds only what the tests below rely on: a kjsz.ini without db_beizu
        // values and dict_sx rows such as db_jine's visibility.
        m_folder = std::make_unique<ProgramFolderFixture>(bareFolder());
        QVERIFY(m_folder->connect());
    }
    void cleanup() { m_folder.reset(); }

    void iniDefaults_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        // Each known property has a default text. A name that is not a property, such as the last
        // row, has an empty default, and isProperty is false for it.
        QTest::newRow("visible") << "可视"
                                 << "false";
        QTest::newRow("caption") << "标题"
                                 << "---";
        QTest::newRow("left") << "左边距"
                              << "0";
        QTest::newRow("top") << "上边距"
                             << "0";
        QTest::newRow("height") << "高度"
                                << "0";
        QTest::newRow("width") << "宽度"
                               << "0";
        QTest::newRow("font name") << "字体名称"
                                   << "MS Sans Serif";
        QTest::newRow("font size") << "字体大小"
                                   << "11";
        QTest::newRow("font colour") << "字体及颜色"
                                     << "-2147483640";
        QTest::newRow("font style") << "字体类型"
                                    << "1828304897";
        QTest::newRow("fill") << "填允颜色"
                              << "0";
        QTest::newRow("enabled") << "可用"
                                 << "false";
        QTest::newRow("read-only") << "只读"
                                   << "false";
        QTest::newRow("transparent") << "透明"
                                     << "false";
        QTest::newRow("no property") << "颜色"
                                     << "";
    }
    void iniDefaults()
    {
        QFETCH(QString, property);
        QFETCH(QString, value);
        QCOMPARE(LayoutStore::iniDefault(property), value);
        QCOMPARE(LayoutStore::isProperty(property), !value.isEmpty());
        LayoutStore::IniLayout ini;
        QVERIFY(ini.load());
        // db_beizu has no key in the bare file, so value() must return the property's default, not
        // an empty string.
        QVERIFY(!ini.hasValue(QStringLiteral("db_beizu"), property));
        QCOMPARE(ini.value(QStringLiteral("db_beizu"), property), value);
    }

    void sourceFollowsTheIndicatorCount_data()
    {
        QTest::addColumn<QString>("scaleCount");
        QTest::addColumn<int>("source");
        // Only the exact texts "1" and "2" choose a source; anything else, including " 1" with a
        // leading space, gives Source::None.
        QTest::newRow("one") << "1" << int(LayoutStore::Source::Ini);
        QTest::newRow("two") << "2" << int(LayoutStore::Source::Table);
        QTest::newRow("empty") << "" << int(LayoutStore::Source::None);
        QTest::newRow("three") << "3" << int(LayoutStore::Source::None);
        QTest::newRow("padded") << " 1" << int(LayoutStore::Source::None);
    }
    void sourceFollowsTheIndicatorCount()
    {
        QFETCH(QString, scaleCount);
        QFETCH(int, source);
        QCOMPARE(int(LayoutStore::sourceFor(WeighingSettings::scaleCountOf(scaleCount))), source);
    }

    void booleansAreExactTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1 none
        // Only the lower-case words "true" and "false" parse. "1", "True", a leading space and the
        // empty string give no value.
        QTest::newRow("true") << "true" << 1;
        QTest::newRow("false") << "false" << 0;
        QTest::newRow("one") << "1" << -1;
        QTest::newRow("capital") << "True" << -1;
        QTest::newRow("blank") << " true" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void booleansAreExactTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        const std::optional<bool> parsed = LayoutStore::parseBool(text);
        QCOMPARE(parsed.has_value() ? int(*parsed) : -1, value);
    }

    void coloursInBothForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint32>("value");
        // A colour is accepted as a decimal number or as "$" followed by hex digits, in either
        // case, and must fit in 32 bits. "$80000008" and "-2147483640" are the same 32-bit
        // pattern.
        QTest::newRow("white hex") << "$FFFFFF" << true << qint32(16777215);
        QTest::newRow("white decimal") << "16777215" << true << qint32(16777215);
        QTest::newRow("lower hex") << "$00ff00" << true << qint32(0xFF00);
        QTest::newRow("system colour") << "-2147483640" << true << qint32(-2147483640);
        QTest::newRow("system colour hex") << "$80000008" << true << qint32(-2147483640);
        QTest::newRow("zero") << "0" << true << qint32(0);
        // Refused: "$" alone, nine hex digits, a sign after "$", a word, and a decimal above
        // qint32's range.
        QTest::newRow("dollar only") << "$" << false << qint32(0);
        QTest::newRow("nine digits") << "$100000000" << false << qint32(0);
        QTest::newRow("negative hex") << "$-1" << false << qint32(0);
        QTest::newRow("word") << "red" << false << qint32(0);
        QTest::newRow("too big") << "4294967295" << false << qint32(0);
    }
    void coloursInBothForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint32, value);
        const std::optional<qint32> parsed = LayoutStore::parseColour(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void writersFormatColoursAndStyles()
    {
        // Fill colours are written as "$" with six upper-case hex digits, or eight when the high
        // byte is set. Font colours are written as signed decimal. Parsing a written fill colour
        // gives the same number back.
        QCOMPARE(LayoutStore::fillColourText(16777215), QStringLiteral("$FFFFFF"));
        QCOMPARE(LayoutStore::fillColourText(-2147483640), QStringLiteral("$80000008"));
        QCOMPARE(LayoutStore::fontColourText(-2147483640), QStringLiteral("-2147483640"));
        QCOMPARE(*LayoutStore::parseColour(LayoutStore::fillColourText(0x123456)), qint32(0x123456));
        // The expected results: 1 from "1828304897", 3 from "3", 0 from "256", and no value for a
        // non-number.
        QCOMPARE(*LayoutStore::fontStyleBits(QStringLiteral("1828304897")), 1);
        QCOMPARE(*LayoutStore::fontStyleBits(QStringLiteral("3")), 3);
        QCOMPARE(*LayoutStore::fontStyleBits(QStringLiteral("256")), 0);
        QVERIFY(!LayoutStore::fontStyleBits(QStringLiteral("bold")));
        // parseInteger takes a whole signed decimal; a trailing unit makes it fail.
        QVERIFY(!LayoutStore::parseInteger(QStringLiteral("12px")));
        QCOMPARE(*LayoutStore::parseInteger(QStringLiteral("-4")), -4);
    }

    void iniKeepsWhatItDoesNotChange()
    {
        // A station's file from an older installation, in GBK with its own sections.
        m_folder->writeFile(
            QStringLiteral("kjsz.ini"),
            TextCodec::toGbk(QStringLiteral("[db_maozhong]\r\n可视=true\r\n宽度=120\r\n[其它]\r\nx=1\r\n")));
        LayoutStore::IniLayout ini;
        QVERIFY(ini.load());
        // Section names are matched case-insensitively in the file: "DB_MAOZHONG" finds
        // [db_maozhong].
        QCOMPARE(ini.value(QStringLiteral("DB_MAOZHONG"), LayoutStore::Width), QStringLiteral("120"));
        ini.setValue(QStringLiteral("db_maozhong"), LayoutStore::Visible, QStringLiteral("false"));
        // A quote in a caption is kept as it is.
        ini.setValue(QStringLiteral("lb_by1"), LayoutStore::Caption, QStringLiteral("客户's"));
        QVERIFY(ini.save());
        IniFile reread(LayoutStore::iniPath());
        // After saving, the file is still GBK. Untouched keys (the width) and the foreign [其它]
        // section read back unchanged.
        QVERIFY(reread.isGbk());
        QCOMPARE(reread.readString(QStringLiteral("db_maozhong"), QStringLiteral("可视")),
                 QStringLiteral("false"));
        QCOMPARE(reread.readString(QStringLiteral("db_maozhong"), QStringLiteral("宽度")),
                 QStringLiteral("120"));
        QCOMPARE(reread.readString(QStringLiteral("lb_by1"), QStringLiteral("标题")),
                 QStringLiteral("客户's"));
        QCOMPARE(reread.readString(QStringLiteral("其它"), QStringLiteral("x")), QStringLiteral("1"));
    }

    void iniThatCannotBeReadIsNotOverwritten()
    {
        // A directory named kjsz.ini makes the load fail with the path in the error, and a later
        // save is refused instead of writing over it.
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("kjsz.ini")));
        LayoutStore::IniLayout ini;
        QString error;
        QVERIFY(!ini.load(&error));
        QVERIFY(error.contains(QStringLiteral("kjsz.ini")));
        ini.setValue(QStringLiteral("db_jine"), LayoutStore::Visible, QStringLiteral("false"));
        QVERIFY(!ini.save(&error));
        QVERIFY(error.contains(QStringLiteral("无法写入")));
    }

    void iniThatCannotBeWrittenSaysSo()
    {
        LayoutStore::IniLayout ini;
        // A missing file loads without error as an empty layout, but saving fails because its
        // folder does not exist.
        QVERIFY(ini.load(m_folder->filePath(QStringLiteral("missing/kjsz.ini"))));
        ini.setValue(QStringLiteral("db_jine"), LayoutStore::Visible, QStringLiteral("false"));
        QString error;
        QVERIFY(!ini.save(&error));
        QVERIFY(error.contains(QStringLiteral("无法写入")));
    }

    void tableRowsReadAndWritten()
    {
        QSqlQuery q(DM().mainConnect());
        QCOMPARE(LayoutStore::tableValue(q, QStringLiteral("db_jine"), LayoutStore::Visible),
                 QStringLiteral("true"));
        QVERIFY(!LayoutStore::tableValue(q, QStringLiteral("db_jine"), LayoutStore::Width));
        // Control names are exact texts.
        QVERIFY(!LayoutStore::tableValue(q, QStringLiteral("DB_JINE"), LayoutStore::Visible));

        QString error;
        // With the insert flag false, only rows that already exist are updated: db_jine has no
        // width row, so 80 is dropped.
        QVERIFY(LayoutStore::writeTable(
            {{QStringLiteral("db_jine"), LayoutStore::Visible, QStringLiteral("false")},
             {QStringLiteral("db_jine"), LayoutStore::Width, QStringLiteral("80")}},
            false, &error));
        QCOMPARE(rowsOf(QStringLiteral("db_jine")), QStringList{QStringLiteral("可视=false")});

        // With the flag true, missing rows are inserted, a repeated property ends with its last
        // value (90), and a quote in a value is stored as it is.
        QVERIFY(
            LayoutStore::writeTable({{QStringLiteral("db_jine"), LayoutStore::Width, QStringLiteral("80")},
                                     {QStringLiteral("db_jine"), LayoutStore::Left, QStringLiteral("O'Neil")},
                                     {QStringLiteral("db_jine"), LayoutStore::Width, QStringLiteral("90")}},
                                    true, &error));
        QCOMPARE(rowsOf(QStringLiteral("db_jine")),
                 (QStringList{QStringLiteral("可视=false"), QStringLiteral("宽度=90"),
                              QStringLiteral("左边距=O'Neil")}));
    }

    void failedTableWriteChangesNothing()
    {
        // The trigger aborts any update that sets the value to 'bad'. This needs db_danjia to
        // already have a visibility row, since update-only mode never inserts.
        SqlKit::exec(QStringLiteral("create trigger refuse before update on dict_sx when new.取值='bad' "
                                    "begin select raise(abort, 'refused'); end"));
        QString error;
        QVERIFY(!LayoutStore::writeTable(
            {{QStringLiteral("db_jine"), LayoutStore::Visible, QStringLiteral("false")},
             {QStringLiteral("db_danjia"), LayoutStore::Visible, QStringLiteral("bad")}},
            false, &error));
        QVERIFY(error.contains(QStringLiteral("refused")));
        QSqlQuery q(DM().mainConnect());
        // The second row's failure also undoes the first row's change, so db_jine is still "true"
        // and the error carries the trigger's message.
        QCOMPARE(LayoutStore::tableValue(q, QStringLiteral("db_jine"), LayoutStore::Visible),
                 QStringLiteral("true"));
    }

    void hiddenControlsAreListedByName()
    {
        SqlKit::exec(QStringLiteral(
            "update dict_sx set 取值='false' where 控件名称 in ('db_jine', 'db_beizu') and 属性='可视'"));
        const BoundStatement s = LayoutStore::Statements::hiddenControls();
        QSqlQuery q(DM().mainConnect());
        QVERIFY(execBound(q, s.sql, s.binds, nullptr));
        QStringList names;
        while (q.next())
            names << q.value(QStringLiteral("控件名称")).toString();
        // The names are sorted before comparing because the test does not rely on the statement's
        // row order.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("db_beizu"), QStringLiteral("db_jine")}));
    }
};

QTEST_MAIN(TestLayoutStore)
#include "test_layoutstore.moc"

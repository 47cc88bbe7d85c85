/*
 * Qt test cases feed input files to BoxImport and check how it reads, checks and stores them,
 * using a database and program folder that ProgramFolderFixture builds anew for each test. Each
 * test writes its bytes into the fixture's folder through write(), then calls BoxImport::run,
 * check or checkAndRun, or drives one of the import forms. It compares the returned Outcome, and
 * the table rows read back through rows(), with what it expects. init and cleanup run around every
 * test, so no test sees another's rows, switches or shared state. MessageLayer runs in test mode:
 * forms take queued answers and file names instead of opening dialogs, and the texts they would
 * show are kept for comparison.
 */
#include "operatorrows.h"
#include "programfolderfixture.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/forms/modalrunner.h"
#include "frame/locpara.h"
#include "frame/sharedstate.h"
#include "masterdata/boxchecktables.h"
#include "masterdata/boximport.h"
#include "masterdata/boximportform.h"
#include "masterdata/boximportreader.h"
#include "platform/inifile.h"
#include "platform/textcodec.h"
#include "platform/widgets/messagelayer.h"
#include "sqlkit.h"
#include "stationfile.h"
#include "typing.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

using BoxImport::Kind;

namespace {

// The rows of a statement, each as its values' texts joined by "|".
QStringList rows(const QString &sql)
{
    // Each row from SqlKit::rows becomes one string. A null QVariant gives an empty toString, so a
    // null column and an empty text look the same here; that is why the shipping test counts null
    // order numbers with SQL instead.
    QStringList out;
    for (const QVariantList &row : SqlKit::rows(sql)) {
        QStringList values;
        for (const QVariant &v : row)
            values << v.toString();
        // Joining with "|" gives expectations such as "1-1|P01|K1|B1|包北", one string per row, in
        // the order the statement returns them.
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

QString today()
{
    // The shipping expectations compare 导入时间 against this text, so they expect the import to store
    // the current date in the yyyy-MM-dd form.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void setSwitch(const char *code, const char *value)
{
    // Writes one switch value into InforCode by its code. If QVERIFY fails here, it returns only
    // from this helper: the test is marked failed while the caller goes on.
    QVERIFY(SqlKit::exec(QStringLiteral("update InforCode set Infor=? where Code=?"),
                         {QString::fromLatin1(value), QString::fromLatin1(code)}));
}

} // namespace

class TestBoxImport : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // In test mode MessageLayer answers from its queues and records shown texts instead of
        // opening dialogs; clearShown drops the texts kept from the previous test.
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
        // A new fixture for each test means the tables, files and station settings an earlier test
        // changed are not seen here.
        m_fixture = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_fixture->connect());
        // These shared values are set before any import or form runs, and resetSharedState in
        // cleanup clears them again.
        Shared().CurSoftNo = QStringLiteral("1");
        Shared().CurOpNo = QStringLiteral("0001");
        // All three switches start at "2". The tolerance and box-weight tests set "1" where they
        // need a rule on, and toleranceSwitchedOff relies on 5001 staying at "2".
        setSwitch("5001", "2");
        setSwitch("5002", "2");
        setSwitch("5009", "2");
    }
    void cleanup()
    {
        // An empty runner removes the one entryOpensTheNamedForm installs, so a later test's
        // dialogs are not routed into a lambda whose captures are gone.
        ModalRunner::setRunner({});
        m_fixture.reset();
        resetSharedState();
    }

    // --- reading and splitting ---

    void splitting_data()
    {
        // Each row gives a line, the number of fields asked for, the expected values and whether
        // the line had enough commas for every field.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("complete");
        // Leading blanks of each value go, and so does the blank at the end of the line, but
        // blanks before a comma stay: "K1 " and "E1 " keep theirs.
        QTest::newRow("blanks before commas kept")
            << QStringLiteral("K1 ,E1 ,张三, 2024-01-01,2024-01-31 ") << 5
            << QStringList{"K1 ", "E1 ", "张三", "2024-01-01", "2024-01-31"} << true;
        // Seven fields asked, eight pieces given: the seventh field takes the rest of the line,
        // comma included, so "g,h".
        QTest::newRow("rest in the last") << QStringLiteral("a,b,c,d,e,f,g,h") << 7
                                          << QStringList{"a", "b", "c", "d", "e", "f", "g,h"} << true;
        QTest::newRow("leading blanks trimmed")
            << QStringLiteral("   P1,x") << 2 << QStringList{"P1", "x"} << true;
        // Only one comma for three fields: the first piece fills the first field and the last
        // piece goes to the last field. The middle one stays empty, and complete is false.
        QTest::newRow("one comma short")
            << QStringLiteral("P1,2024-01-31") << 3 << QStringList{"P1", "", "2024-01-31"} << false;
        // With no comma, the only piece lands in the last field and every earlier one stays empty.
        QTest::newRow("no comma") << QStringLiteral("whole") << 3 << QStringList{"", "", "whole"} << false;
        // An empty value between two commas still counts as a field, so the line is complete.
        QTest::newRow("empty values") << QStringLiteral("P1,,x") << 3 << QStringList{"P1", "", "x"} << true;
    }
    void splitting()
    {
        QFETCH(QString, line);
        QFETCH(int, fields);
        QFETCH(QStringList, values);
        QFETCH(bool, complete);
        const BoxImportReader::Fields f = BoxImportReader::split(line, fields);
        QCOMPARE(f.values, values);
        QCOMPARE(f.complete, complete);
    }

    void lineEndsAndNumbers()
    {
        // Both files hold "a", an empty line, a line of two spaces, "b", and "c" with no line end
        // after it; one uses CRLF, the other LF.
        write("crlf.txt", "a\r\n\r\n  \r\nb\r\nc");
        write("lf.txt", "a\n\n  \nb\nc");
        for (const char *name : {"crlf.txt", "lf.txt"}) {
            // Drop::Nothing keeps every byte, so only the line splitting and numbering are checked
            // here.
            const BoxImportReader::FileLines f =
                BoxImportReader::read(file(name), BoxImportReader::Drop::Nothing);
            QVERIFY(f.ok);
            QCOMPARE(f.lines.size(), 3);
            QCOMPARE(f.lines.at(0).number, 1);
            QCOMPARE(f.lines.at(1).bytes, QByteArray("b"));
            QCOMPARE(f.lines.at(1).number, 4);
            // The last line has no line end and is a line all the same.
            QCOMPARE(f.lines.at(2).bytes, QByteArray("c"));
            QCOMPARE(f.lines.at(2).number, 5);
        }
    }

    void strayMarksGoCharactersStay()
    {
        // The GBK bytes of ordinary characters must pass through StrayMarks whole. Only marks
        // standing outside a character may go.
        const QByteArray gbk = TextCodec::toGbk(QStringLiteral("包装北本"));
        QCOMPARE(BoxImportReader::dropBytes(gbk, BoxImportReader::Drop::StrayMarks), gbk);
        // A high byte followed by a comma, and one at the very end, are both dropped; the digits
        // and the comma stay.
        QCOMPARE(BoxImportReader::dropBytes(QByteArray("12.5\xB1,\xA1"), BoxImportReader::Drop::StrayMarks),
                 QByteArray("12.5,"));
        // Curly quotes in GBK count as stray marks wherever they stand, around a value or inside
        // it.
        QCOMPARE(BoxImportReader::dropBytes(TextCodec::toGbk(QStringLiteral("“包”,北“")),
                                            BoxImportReader::Drop::StrayMarks),
                 TextCodec::toGbk(QStringLiteral("包,北")));
        // Drop::Quotes removes straight double quotes and leaves the rest of the line as it is.
        QCOMPARE(BoxImportReader::dropBytes(QByteArray("\"P1\",x"), BoxImportReader::Drop::Quotes),
                 QByteArray("P1,x"));
        QString text;
        // decode returns Ok, Malformed or Unassigned and writes the text through the pointer; the
        // text is compared only after the Ok cases.
        QCOMPARE(BoxImportReader::decode(gbk, &text), BoxImportReader::Decoded::Ok);
        QCOMPARE(text, QStringLiteral("包装北本"));
        // A high byte followed by a comma makes the bytes Malformed, which the import reports as
        // neither GBK nor UTF-8.
        QCOMPARE(BoxImportReader::decode(QByteArray("ab\xC0,"), &text), BoxImportReader::Decoded::Malformed);
        // A lone 0x80 decodes to the euro sign, as the "0x80 is the euro sign" import row expects
        // as well.
        QCOMPARE(BoxImportReader::decode(QByteArray("\x80 5"), &text), BoxImportReader::Decoded::Ok);
        QCOMPARE(text, QStringLiteral("€ 5"));
        // These bytes give Unassigned rather than Malformed. The import turns that into the
        // refusal that names its line, as the importRules rows show.
        QCOMPARE(BoxImportReader::decode(QByteArray("a\x84\x31\xA5\x30"), &text),
                 BoxImportReader::Decoded::Unassigned);
    }

    // The import's rules over whole files: what is stored, or the problem that stores nothing.
    void importRules_data()
    {
        // Each row holds the kind as an int, the raw file bytes, a select of the columns to
        // compare, the rows expected after "order by 1", and the start of the problem text, which
        // is empty when the import must succeed.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("problem");
        // The third and fifth fields, quantity and total weight, are not selected, so each
        // shipping row reads note, product, location, box model, account.
        const QString shipped =
            QStringLiteral("select 发货单号, 产品编号, 库位, 箱子型号, 帐号 from t_pd_packing_check_t");
        const QString special = QStringLiteral("select 产品编号, 开始时间, 结束时间 from t_product_list_t");
        // Every curly quote goes, around values and inside 包”北 alike, and only the GBK text
        // remains.
        QTest::newRow("curly quotes around fields")
            << int(Kind::Shipping)
            << TextCodec::toGbk(QStringLiteral("“1-1”,“P01”,2,“K1”,“20”,“B1”,“包”北”\r\n")) << shipped
            << QStringList{QStringLiteral("1-1|P01|K1|B1|包北")} << QString();
        // Curly quotes inside a value are dropped and the characters on both sides join up: 甲乙丙.
        QTest::newRow("curly quote inside a value")
            << int(Kind::Shipping) << TextCodec::toGbk(QStringLiteral("1-1,P01,2,K1,20,B1,甲“乙”丙\n"))
            << shipped << QStringList{QStringLiteral("1-1|P01|K1|B1|甲乙丙")} << QString();
        // Six pieces for seven fields: as split does, the last piece "B1" goes to the account and
        // the box model stays empty, which is why B1 sits last.
        QTest::newRow("short shipping line stores blanks")
            << int(Kind::Shipping) << QByteArray("1-1,P01,2,K1,20,B1\n") << shipped
            << QStringList{QStringLiteral("1-1|P01|K1||B1")} << QString();
        // "whole" has no comma, so it becomes the end time, and the code and start time stay
        // blank. These blanks read back as three and two spaces, and "order by 1" puts that row
        // first.
        QTest::newRow("short special-product line")
            << int(Kind::SpecialProduct) << QByteArray("P02,2024-01-31\nwhole\n") << special
            << QStringList{QStringLiteral("   |  |whole"), QStringLiteral("P02|  |2024-01-31")} << QString();
        // A lone 0x80 in a value is stored as the euro sign followed by the rest of the value.
        QTest::newRow("0x80 is the euro sign")
            << int(Kind::Shipping) << QByteArray("1-1,P01,2,K1,20,B1,\x80 12\n") << shipped
            << QStringList{QStringLiteral("1-1|P01|K1|B1|€ 12")} << QString();
        // The good first line is not kept: once the second line is refused for its unassigned
        // code, nothing from the file is stored.
        QTest::newRow("unassigned code refuses its line")
            << int(Kind::Shipping)
            << QByteArray("1-1,P01,2,K1,20,B1,A1\n1-2,P01,2,K1,20,B1,A\x84\x31\xA5\x30\n") << shipped
            << QStringList() << QStringLiteral("第2行含有没有分配字符的GB18030编码");
        // The picker file has five fields, but only location, number and name are compared.
        const QString pickers = QStringLiteral("select 库位, 摆货人编号, 摆货人姓名 from t_agein_emp_t");
        // The final line without a line end is imported like any other line.
        QTest::newRow("last line without its line end")
            << int(Kind::Picker) << TextCodec::toGbk(QStringLiteral("K1,E1,张三,a,b\r\nK2,E2,李四,a,b"))
            << pickers << QStringList{QStringLiteral("K1|E1|张三"), QStringLiteral("K2|E2|李四")}
            << QString();
        // A file that is valid UTF-8 throughout is read as UTF-8, so the names arrive unchanged.
        QTest::newRow("UTF-8 file read as UTF-8")
            << int(Kind::Picker) << QStringLiteral("K1,E1,张三,a,b\nK2,E2,李四,a,b\n").toUtf8() << pickers
            << QStringList{QStringLiteral("K1|E1|张三"), QStringLiteral("K2|E2|李四")} << QString();
        // The byte-order mark is not part of the first location; it reads back as plain "K1".
        QTest::newRow("UTF-8 file with a byte-order mark")
            << int(Kind::Picker) << QByteArray("\xEF\xBB\xBF") + QStringLiteral("K1,E1,张三,a,b\n").toUtf8()
            << pickers << QStringList{QStringLiteral("K1|E1|张三")} << QString();
        QTest::newRow("UTF-8 curly quotes dropped")
            << int(Kind::Shipping) << QStringLiteral("“1-1”,P01,2,K1,20,B1,包“北”\n").toUtf8() << shipped
            << QStringList{QStringLiteral("1-1|P01|K1|B1|包北")} << QString();
        // The whole file decides. Short GBK names are often well-formed UTF-8 byte pairs (叶石 is D2 B6 CA
        // AF, "Ҷʯ"; 毛 is C3 AB, "ë"): read as UTF-8 they are stray letters, so the file is GBK.
        QTest::newRow("short GBK names that are UTF-8 pairs")
            << int(Kind::Picker) << TextCodec::toGbk(QStringLiteral("K1,E1,叶石,a,b\nK2,E2,毛,a,b\n"))
            << pickers << QStringList{QStringLiteral("K1|E1|叶石"), QStringLiteral("K2|E2|毛")} << QString();
        // On its own the first line could pass as UTF-8, but the file as a whole is GBK, so the
        // first line is read as GBK as well.
        QTest::newRow("a UTF-8 pair first, then a GBK name")
            << int(Kind::Picker) << TextCodec::toGbk(QStringLiteral("K1,E1,叶石,a,b\nK2,E2,张三,a,b\n"))
            << pickers << QStringList{QStringLiteral("K1|E1|叶石"), QStringLiteral("K2|E2|张三")}
            << QString();
        // Even as the only line in the file, the name is read as GBK and not as the stray letters
        // a UTF-8 reading would give.
        QTest::newRow("叶石 alone in a GBK file")
            << int(Kind::Picker) << TextCodec::toGbk(QStringLiteral("K1,E1,叶石,a,b\r\n")) << pickers
            << QStringList{QStringLiteral("K1|E1|叶石")} << QString();
        QTest::newRow("毛 alone in a GBK file")
            << int(Kind::Picker) << TextCodec::toGbk(QStringLiteral("K2,E2,毛,a,b\r\n")) << pickers
            << QStringList{QStringLiteral("K2|E2|毛")} << QString();
        // The same whole-file decision applies to the shipping kind, where the short names sit in
        // the account column.
        QTest::newRow("short GBK names in a shipping file")
            << int(Kind::Shipping)
            << TextCodec::toGbk(QStringLiteral("1-1,P01,2,K1,20,B1,叶石\r\n1-2,P01,2,K1,20,B1,毛\r\n"))
            << shipped
            << QStringList{QStringLiteral("1-1|P01|K1|B1|叶石"), QStringLiteral("1-2|P01|K1|B1|毛")}
            << QString();
        // Written as UTF-8, the same short names are read as UTF-8; the choice of encoding follows
        // the bytes, not the characters.
        QTest::newRow("short names in UTF-8")
            << int(Kind::Picker) << QStringLiteral("K1,E1,叶石,a,b\nK2,E2,毛,a,b\n").toUtf8() << pickers
            << QStringList{QStringLiteral("K1|E1|叶石"), QStringLiteral("K2|E2|毛")} << QString();
        QTest::newRow("short names in UTF-8 with a byte-order mark")
            << int(Kind::Picker) << QByteArray("\xEF\xBB\xBF") + QStringLiteral("K2,E2,毛,a,b\n").toUtf8()
            << pickers << QStringList{QStringLiteral("K2|E2|毛")} << QString();
        // Accented Latin letters in UTF-8 stay UTF-8 and are stored as written, "Müller" and
        // "José".
        QTest::newRow("accented Latin names in UTF-8")
            << int(Kind::Picker) << QStringLiteral("K1,E1,Müller,a,b\nK2,E2,José,a,b\n").toUtf8() << pickers
            << QStringList{QStringLiteral("K1|E1|Müller"), QStringLiteral("K2|E2|José")} << QString();
        // Per the row name, this character's second GBK byte is 0x80; the euro reading of a lone
        // 0x80 must not split the character.
        QTest::newRow("0x80 as the second byte of a character")
            << int(Kind::Picker) << TextCodec::toGbk(QStringLiteral("K1,E1,亐,a,b\n")) << pickers
            << QStringList{QStringLiteral("K1|E1|亐")} << QString();
        // Neither UTF-8 throughout nor GBK throughout: the UTF-8 line is named, whichever comes first.
        QTest::newRow("UTF-8 line, then a GBK line")
            << int(Kind::Picker)
            << QStringLiteral("K1,E1,张三,a,b\n").toUtf8() +
                   TextCodec::toGbk(QStringLiteral("K2,E2,李四,a,b\n"))
            << pickers << QStringList() << QStringLiteral("第1行是UTF-8编码的文本，而文件中有不是UTF-8的行");
        QTest::newRow("GBK line, then a UTF-8 line")
            << int(Kind::Picker)
            << TextCodec::toGbk(QStringLiteral("K2,E2,李四,a,b\n")) +
                   QStringLiteral("K1,E1,张三,a,b\n").toUtf8()
            << pickers << QStringList() << QStringLiteral("第2行是UTF-8编码的文本，而文件中有不是UTF-8的行");
        // A byte-order mark makes the file UTF-8 outright, so the failing GBK line is the one
        // named, with a message that mentions the mark.
        QTest::newRow("byte-order mark, then a GBK line")
            << int(Kind::Picker)
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("K1,E1,张三,a,b\n").toUtf8() +
                   TextCodec::toGbk(QStringLiteral("K2,E2,李四,a,b\n"))
            << pickers << QStringList()
            << QStringLiteral("第2行不是有效的UTF-8文本（文件以UTF-8的字节顺序标记开头）");
        // The explicit length of 15 keeps the NUL inside the array, where a plain C string would
        // end at it. The message names the column and the code 0.
        QTest::newRow("NUL inside a value")
            << int(Kind::Picker) << QByteArray("K1,E1,Z\0S,a,b\n", 15) << pickers << QStringList()
            << QStringLiteral("第1行的摆货人姓名含有控制字符（编码0）");
        // A tab counts as a control character too; the message names the second line, the product
        // column and code 9.
        QTest::newRow("tab inside a value")
            << int(Kind::Shipping) << QByteArray("1-1,P01,2,K1,20,B1,A1\n1-2,P\t01,2,K1,20,B1,A1\n")
            << shipped << QStringList() << QStringLiteral("第2行的产品编号含有控制字符（编码9）");
        // The literal is split after \x01 so that the "2" is not read as part of the hex escape.
        // The last line has no line end and is still checked.
        QTest::newRow("control character in the last line")
            << int(Kind::Blacklist)
            << QByteArray("A1,2024-01-01,2024-01-31\nA\x01"
                          "2,2024-01-01,x")
            << QStringLiteral("select 帐号 from t_black_list_product_t") << QStringList()
            << QStringLiteral("第2行的帐号含有控制字符（编码1）");
        // A blacklist file, which has none of the shipping columns, refuses an unassigned code in
        // the same way.
        QTest::newRow("unassigned code in a plain import")
            << int(Kind::Blacklist) << QByteArray("A\xE3\x32\x9A\x36,2024-01-01,2024-01-31\n")
            << QStringLiteral("select 帐号 from t_black_list_product_t") << QStringList()
            << QStringLiteral("第1行含有没有分配字符的GB18030编码");
    }
    void importRules()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, select);
        QFETCH(QStringList, stored);
        QFETCH(QString, problem);
        write("in.txt", content);
        // The kind travels through the data table as an int and is cast back here.
        const BoxImport::Outcome out = BoxImport::run(Kind(kind), file("in.txt"));
        // A row with an empty problem must succeed; any other row must fail.
        QCOMPARE(out.ok, problem.isEmpty());
        if (!problem.isEmpty()) {
            // On failure the message starts with the problem, and at least one memo line does too,
            // so the form's memo shows it as well.
            QVERIFY2(out.message.startsWith(problem), qPrintable(out.message));
            QVERIFY(std::any_of(out.memo.cbegin(), out.memo.cend(),
                                [&](const QString &line) { return line.startsWith(problem); }));
        }
        // For every failing row, stored is empty, so this also checks that the table stayed empty.
        QCOMPARE(rows(select + QStringLiteral(" order by 1")), stored);
    }

    // --- the plain imports ---

    void plainKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("stored");
        // Each line is written as GBK with a CRLF ending. The trailing blank of "P01 " stays, and
        // the empty start time reads back as two spaces.
        QTest::newRow("special products")
            << int(Kind::SpecialProduct) << QStringLiteral("P01 ,,2024-01-31")
            << QStringLiteral("select 产品编号, 开始时间, 结束时间 from t_product_list_t")
            << QStringLiteral("P01 |  |2024-01-31");
        // Only the location loses its trailing blank. "E1 " and "张三 " keep theirs, the start date
        // loses its leading blank, and the empty end time reads back as two spaces.
        QTest::newRow("pickers")
            << int(Kind::Picker) << QStringLiteral("K1 ,E1 ,张三 , 2024-01-01,")
            << QStringLiteral("select 库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间 from t_agein_emp_t")
            << QStringLiteral("K1|E1 |张三 |2024-01-01|  ");
        // An empty account is stored as three spaces, like the empty product code in the
        // special-product row.
        QTest::newRow("blacklist") << int(Kind::Blacklist) << QStringLiteral(",2024-01-01,2024-01-31")
                                   << QStringLiteral(
                                          "select 帐号, 起始时间, 结束时间 from t_black_list_product_t")
                                   << QStringLiteral("   |2024-01-01|2024-01-31");
        // "12-1 " keeps its trailing blank, while " 李四 " loses both of its blanks as the last
        // field.
        QTest::newRow("pickers per note")
            << int(Kind::PickerPerNote) << QStringLiteral("12-1 , 李四 ")
            << QStringLiteral("select 发货单号, 捡货人员 from t_jhry_chd_t") << QStringLiteral("12-1 |李四");
    }
    void plainKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, line);
        QFETCH(QString, select);
        QFETCH(QString, stored);
        write("in.txt", TextCodec::toGbk(line + QStringLiteral("\r\n")));
        const BoxImport::Outcome out = BoxImport::run(Kind(kind), file("in.txt"));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.stored, 1);
        // The success text embeds the stored count, here 1.
        QCOMPARE(out.message, QStringLiteral("导入成功！共导入1条记录。"));
        QCOMPARE(rows(select), QStringList{stored});
    }

    void badLinesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        QTest::newRow("undecodable") << QByteArray("P01,2024-01-01,2024-01-31\n\nP0\xC0,a,b\n")
                                     << QStringLiteral("第3行既不是有效的GBK文本，也不是有效的UTF-8文本");
    }
    void badLinesChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        write("in.txt", content);
        const BoxImport::Outcome out = BoxImport::run(Kind::SpecialProduct, file("in.txt"));
        QVERIFY(!out.ok);
        QVERIFY2(out.message.startsWith(problem), qPrintable(out.message));
        // The problem also appears as a whole memo line, not only as the start of the message.
        QVERIFY(out.memo.contains(problem));
        QCOMPARE(SqlKit::count(QStringLiteral("t_product_list_t")), 0);
    }

    void failingStatementTakesBackTheWholeFile()
    {
        // The trigger aborts only the insert of P3, so P1 and P2 have already been sent when the
        // failure comes.
        QVERIFY(SqlKit::exec(QStringLiteral(
            "create trigger refuse_p3 before insert on t_product_list_t when new.产品编号='P3' "
            "begin select raise(abort, 'refused'); end")));
        write("in.txt", "P1,a,b\nP2,a,b\nP3,a,b\n");
        const BoxImport::Outcome out = BoxImport::run(Kind::SpecialProduct, file("in.txt"));
        QVERIFY(!out.ok);
        QVERIFY2(out.message.startsWith(QStringLiteral("第3行写入数据库失败")), qPrintable(out.message));
        QVERIFY(out.message.contains(QStringLiteral("refused")));
        // P1 and P2 are gone as well: a failing statement takes back everything the file had
        // stored.
        QCOMPARE(SqlKit::count(QStringLiteral("t_product_list_t")), 0);
        // The failure is also written to the error log file.
        QVERIFY(QFile::exists(ErrorLog::filePath()));
    }

    void withoutDatabaseNothingIsStored()
    {
        write("sp.txt", "P1,a,b\n");
        // With the main connection closed, the run must refuse before storing anything, and say
        // that the central database is not connected.
        DM().closeMain();
        const BoxImport::Outcome out = BoxImport::run(Kind::SpecialProduct, file("sp.txt"));
        QVERIFY(!out.ok);
        QVERIFY(out.message.startsWith(QStringLiteral("中心数据库没有连接")));
    }

    void unreadableFile()
    {
        // missing.txt is never written, so reading fails and the message says so.
        const BoxImport::Outcome out = BoxImport::run(Kind::Picker, file("missing.txt"));
        QVERIFY(!out.ok);
        QVERIFY(out.message.startsWith(QStringLiteral("无法读取文件")));
    }

    // --- the shipping file ---

    void shippingLineWithoutSwitches()
    {
        // Eight pieces on the first line put "A1,A2" into the account field. The second note has
        // no "-", and the last line has no line end.
        write("ship.txt",
              "12345678-0001, P01 ,2, K1 ,20,B1,A1,A2\n0009,P02,4,K2,10,,A3\n0010-7,P03,1,K3,5,,A4");
        const BoxImport::Outcome out = BoxImport::run(Kind::Shipping, file("ship.txt"));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.stored, 3);
        // Note "12345678-0001" splits into order 12345678 and box 0001, with 20/2 = 10 per piece.
        // "0009" gives an empty order and box 0009, 10/4 = 2.5. "0010-7" gives 0010 and 7, 5/1 =
        // 5. Blanks around " P01 " and " K1 " go, and both limits are 0 while 5001 is off.
        QCOMPARE(
            rows(QStringLiteral(
                "select 发货单号, 产品编号, 产品数量, 库位, 合计重量, 箱子型号, 单件重量, 订单号, 箱号, "
                "帐号, 导入时间, 特殊产品重量上限, 特殊产品重量下限 from t_pd_packing_check_t "
                "order by 发货单号")),
            (QStringList{
                QStringLiteral("0009|P02|4|K2|10||2.5||0009|A3|%1|0|0").arg(today()),
                QStringLiteral("0010-7|P03|1|K3|5||5|0010|7|A4|%1|0|0").arg(today()),
                QStringLiteral("12345678-0001|P01|2|K1|20|B1|10|12345678|0001|A1,A2|%1|0|0").arg(today())}));
        // A note without "-" has an empty order number, not none: the analyses count its box by it.
        QCOMPARE(rows(QStringLiteral("select count(*) from t_pd_packing_check_t where 订单号 is null")),
                 QStringList{QStringLiteral("0")});
        // Exactly one row, the one from "0009", stores an empty order number.
        QCOMPARE(rows(QStringLiteral("select count(*) from t_pd_packing_check_t where 订单号=''")),
                 QStringList{QStringLiteral("1")});
    }

    // Many lines go in many to a statement, with a shorter last one; a refused row still names its line.
    void shippingRowsAcrossStatements_data()
    {
        QTest::addColumn<int>("refused"); // 0: none
        QTest::newRow("all stored") << 0;
        QTest::newRow("first statement") << 3;
        QTest::newRow("second statement, first row") << 77;
        QTest::newRow("last, shorter statement") << 250;
    }
    void shippingRowsAcrossStatements()
    {
        QFETCH(int, refused);
        // Accounts run 帐1 to 帐250 in file order, so the trigger refuses exactly line number
        // refused.
        if (refused > 0)
            QVERIFY(SqlKit::exec(
                QStringLiteral("create trigger refuse_line before insert on t_pd_packing_check_t "
                               "when new.帐号='帐%1' begin select raise(abort, 'refused'); end")
                    .arg(refused)));
        QString text;
        // %1 appears twice and both take i. For each i the note is "i-(i%7)", the product P(i%3),
        // the quantity 1+i%4, the location 库位(i%9), the weight 2.5·i and the account 帐i.
        for (int i = 1; i <= 250; ++i)
            text += QStringLiteral("%1-%2,P%3,%4,库位%5,%6,B1,帐%1\r\n")
                        .arg(i)
                        .arg(i % 7)
                        .arg(i % 3)
                        .arg(1 + i % 4)
                        .arg(i % 9)
                        .arg(2.5 * i);
        write("ship.txt", TextCodec::toGbk(text));
        const BoxImport::Outcome out = BoxImport::run(Kind::Shipping, file("ship.txt"));
        if (refused > 0) {
            QVERIFY(!out.ok);
            // The message names the refused line, wherever it sits in its statement.
            QVERIFY2(out.message.startsWith(QStringLiteral("第%1行写入数据库失败").arg(refused)),
                     qPrintable(out.message));
            // Rows from statements that had already succeeded are taken back too.
            QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 0);
            return;
        }
        QVERIFY2(out.ok, qPrintable(out.message));
        // Quantities 1+i%4 over i = 1..250: 62 cycles of 2,3,4,1 give 620, and i = 249 and 250 add
        // 2 and 3, so the sum is 625. The rowid offset plus one must equal the account number in
        // every row.
        QCOMPARE(out.stored, 250);
        // Stored in the file's order, numbers as numbers and texts as texts, none missing.
        QCOMPARE(rows(QStringLiteral(
                     "select count(*), sum(rowid-(select min(rowid) from t_pd_packing_check_t)+1="
                     "cast(substr(帐号, 2) as integer)), sum(typeof(产品数量)='integer'), "
                     "sum(typeof(发货单号)='text'), sum(typeof(订单号)='text'), sum(产品数量), min(库位), "
                     "max(库位) from t_pd_packing_check_t")),
                 QStringList{QStringLiteral("250|250|250|250|250|625|库位0|库位8")});
    }

    // Weights are stored as their 15-digit text reads back; the short way must give the very same value.
    void weightsRoundedAsTheirText()
    {
        // The fixed values cover -0.0, the familiar 0.1+0.2, the area around 15 and 16 digits, a
        // subnormal and the largest double.
        QVector<double> values{0.0,
                               -0.0,
                               0.1 + 0.2,
                               12.85 + 0.3,
                               1234567890123.125,
                               1e-4,
                               9.9999e-5,
                               0.000100000000000000005,
                               999999999999999.0,
                               999999999999999.9,
                               1e15,
                               1e16,
                               -2.5,
                               1.0 / 3,
                               2.0 / 3 * 1e10,
                               123456789012345.6,
                               5e-324,
                               1.7976931348623157e308};
        // A fixed seed for the xorshift generator makes every run test the same 200000 values.
        quint64 state = 88172645463325252ULL;
        for (int i = 0; i < 50000; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // Sums and quotients of two-decimal weights, as the import makes them, and raw bit patterns.
            const double a = double(state % 10000000) / 100.0;
            const double b = double((state >> 24) % 997 + 1);
            values << a / b << a + 0.05 * double(i % 7) << a * 1e-6;
            double raw = 0;
            std::memcpy(&raw, &state, sizeof raw);
            // Raw bit patterns also reach NaN, the infinities and subnormals.
            values << raw;
        }
        for (const double v : values) {
            // The expected value comes from the 15-digit text read back as a double; roundedToText
            // must produce that same double without going through text.
            const double expected = BoxCheckTables::plainDecimalText(v).toDouble();
            const double got = BoxCheckTables::roundedToText(v);
            // NaN never equals itself, so a NaN only needs to stay NaN.
            if (std::isnan(expected)) {
                QVERIFY(std::isnan(got));
                continue;
            }
            // == treats 0.0 and -0.0 as equal, so the sign is compared separately.
            QVERIFY2(got == expected && std::signbit(got) == std::signbit(expected),
                     qPrintable(QString::number(v, 'g', 17)));
        }
    }

    void tolerances_data()
    {
        QTest::addColumn<double>("allowed");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("limits");
        // Each line weighs 20. P with 10 gives 10% of 20 = 2, so the limits are 2 and -2.
        QTest::newRow("percent") << 10.0 << QStringLiteral("P") << QStringLiteral("2|-2");
        // W takes the allowed value itself as the weight limit, 10 and -10, and a lowercase w does
        // the same.
        QTest::newRow("weight") << 10.0 << QStringLiteral("W") << QStringLiteral("10|-10");
        QTest::newRow("weight, small w") << 0.5 << QStringLiteral("w") << QStringLiteral("0.5|-0.5");
        // A type other than P or W counts as percent: 5% of 20 = 1.
        QTest::newRow("other type is percent") << 5.0 << QStringLiteral("X") << QStringLiteral("1|-1");
    }
    void tolerances()
    {
        QFETCH(double, allowed);
        QFETCH(QString, type);
        QFETCH(QString, limits);
        // Switch 5001 at "1" turns on the tolerance lookup for this test.
        setSwitch("5001", "1");
        // Only P01 gets a tolerance row, so the second line's P02 must store 0|0.
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_dict_tscpwc_t values ('P01', ?, ?)"),
                             {allowed, type}));
        write("ship.txt", "1-1,P01,1,K1,20,B1,A1\n1-2,P02,1,K1,20,B1,A1\n");
        QVERIFY(BoxImport::run(Kind::Shipping, file("ship.txt")).ok);
        QCOMPARE(
            rows(QStringLiteral(
                "select 特殊产品重量上限, 特殊产品重量下限 from t_pd_packing_check_t order by 发货单号")),
            (QStringList{limits, QStringLiteral("0|0")}));
    }

    void toleranceSwitchedOff()
    {
        // The tolerance row exists, but 5001 keeps its "2" from init, so the limits stay 0.
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_dict_tscpwc_t values ('P01', 10, 'W')")));
        write("ship.txt", "1-1,P01,1,K1,20,B1,A1\n");
        QVERIFY(BoxImport::run(Kind::Shipping, file("ship.txt")).ok);
        QCOMPARE(rows(QStringLiteral("select 特殊产品重量上限, 特殊产品重量下限 from t_pd_packing_check_t")),
                 QStringList{QStringLiteral("0|0")});
    }

    void boxWeights_data()
    {
        QTest::addColumn<QString>("s5002");
        QTest::addColumn<QString>("s5009");
        QTest::addColumn<QString>("boxNo");
        QTest::addColumn<QString>("weights");
        // Box B1 weighs 0.3 with 0.05 for a whole box; box 0001 gets 1 of its own; the general extra weight
        // is 2, and box 0002 does not get it.
        QTest::newRow("box and whole box") << "1"
                                           << "1"
                                           << "0003" << QStringLiteral("22.35|5.5875");
        // Every row weighs 20 for 4 pieces. With box and whole box: 20+0.3+0.05+2 = 22.35, and
        // 22.35/4 = 5.5875. With the box only: 20.3 and 5.075.
        QTest::newRow("box only") << "1"
                                  << "2"
                                  << "0003" << QStringLiteral("20.3|5.075");
        // Extras alone add the general 2: 22, and 22/4 = 5.5.
        QTest::newRow("extras only") << "2"
                                     << "1"
                                     << "0003" << QStringLiteral("22|5.5");
        // Box 0001 gets its own 1 on top of the general 2: 23, and 23/4 = 5.75.
        QTest::newRow("own extra too") << "2"
                                       << "1"
                                       << "0001" << QStringLiteral("23|5.75");
        // Box 0002 gets neither its 7 nor the general 2: the weights stay 20 and 5.
        QTest::newRow("excluded from the general") << "2"
                                                   << "1"
                                                   << "0002" << QStringLiteral("20|5");
        // With both switches at "2", no extra weight applies, even for box 0001.
        QTest::newRow("all off") << "2"
                                 << "2"
                                 << "0001" << QStringLiteral("20|5");
    }
    void boxWeights()
    {
        QFETCH(QString, s5002);
        QFETCH(QString, s5009);
        QFETCH(QString, boxNo);
        QFETCH(QString, weights);
        setSwitch("5002", s5002.toLatin1().constData());
        setSwitch("5009", s5009.toLatin1().constData());
        // Box model B1: 0.3 for the box and 0.05 for a whole box.
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_standard_set_t values ('B1', 0.3, 0.05)")));
        QVERIFY(SqlKit::exec(QStringLiteral(
            "insert into t_other_product_set_t (是非, 箱号, 附加重量) values ('是', '0001', 1)")));
        QVERIFY(SqlKit::exec(QStringLiteral(
            "insert into t_other_product_set_t (是非, 箱号, 附加重量) values ('非', '0009', 2)")));
        QVERIFY(SqlKit::exec(QStringLiteral(
            "insert into t_other_product_set_t (是非, 箱号, 附加重量) values ('非', '0002', 7)")));
        // The note "12-<boxNo>" carries the box number that the extra-weight rows are matched
        // against.
        write("ship.txt", QStringLiteral("12-%1,P01,4,K1,20,B1,A1\n").arg(boxNo).toLatin1());
        const BoxImport::Outcome out = BoxImport::run(Kind::Shipping, file("ship.txt"));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(rows(QStringLiteral("select 合计重量, 单件重量 from t_pd_packing_check_t")),
                 QStringList{weights});
    }

    void wholeBoxWithoutExtraRows()
    {
        setSwitch("5002", "1");
        setSwitch("5009", "1");
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_standard_set_t values ('B1', 0.3, 0.05)")));
        write("ship.txt", "12-1,P01,3,K1,20,B1,A1\n");
        QVERIFY(BoxImport::run(Kind::Shipping, file("ship.txt")).ok);
        // 20+0.3+0.05 = 20.35 for 3 pieces gives 6.783333…, stored to 15 significant digits as in
        // weightsRoundedAsTheirText.
        QCOMPARE(rows(QStringLiteral("select 合计重量, 单件重量 from t_pd_packing_check_t")),
                 QStringList{QStringLiteral("20.35|6.78333333333333")});
    }

    void shippingRefusals_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("problem");
        QTest::newRow("quantity no number")
            << QByteArray("1-2,P01,x,K1,20,B1,A1") << QStringLiteral("第2行的产品数量“x”不是整数");
        QTest::newRow("quantity zero")
            << QByteArray("1-2,P01,0,K1,20,B1,A1") << QStringLiteral("第2行的产品数量为0");
        QTest::newRow("weight no number")
            << QByteArray("1-2,P01,1,K1,2O,B1,A1") << QStringLiteral("第2行的合计重量“2O”不是数字");
        // B2 is in the box table without a weight, so its empty weight text is named as not a
        // number.
        QTest::newRow("box without weight")
            << QByteArray("1-2,P01,1,K1,20,B2,A1") << QStringLiteral("第2行：空箱型号“B2”的重量“”不是数字");
    }
    void shippingRefusals()
    {
        QFETCH(QByteArray, second);
        QFETCH(QString, problem);
        // With 5002 on, the box model's weight is looked up, so a box without one is refused.
        setSwitch("5002", "1");
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_standard_set_t values ('B1', 0.3, 0.05)")));
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_standard_set_t (空箱型号) values ('B2')")));
        write("ship.txt", "1-1,P01,1,K1,20,B1,A1\n" + second + "\n");
        const BoxImport::Outcome out = BoxImport::run(Kind::Shipping, file("ship.txt"));
        QVERIFY(!out.ok);
        QVERIFY2(out.message.startsWith(problem), qPrintable(out.message));
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 0);
    }

    void blankShippingFileImportsNothing()
    {
        // CRLF lines that are empty, hold spaces, or hold only a tab all count as blank.
        write("ship.txt", "\r\n  \r\n\t\r\n");
        const BoxImport::Outcome out = BoxImport::run(Kind::Shipping, file("ship.txt"));
        QVERIFY(out.ok);
        // A file with nothing to import still succeeds and reports 0 records.
        QCOMPARE(out.message, QStringLiteral("导入成功！共导入0条记录。"));
    }

    void progressRecordedInLocPara()
    {
        const QByteArray content =
            "1-1,P01,1,K1,20,B1,A1\r\n\r\n1-2,P01,1,K1,20,B1,A1\r\n1-3,P01,1,K1,20,B1,A1";
        write("ship.txt", content);
        // The path is recorded as typed, leading blank included, not trimmed.
        const QString typed = QStringLiteral(" ") + file("ship.txt");
        QVERIFY(BoxImport::run(Kind::Shipping, typed).ok);
        const IniFile ini(LocPara::filePath());
        QCOMPARE(ini.readString(QStringLiteral("pdfile"), QStringLiteral("currfilename")), typed);
        // maxfilesize is the file's byte count: 23+2+23+21 = 69 here.
        QCOMPARE(ini.readString(QStringLiteral("pdfile"), QStringLiteral("maxfilesize")),
                 QString::number(content.size()));
        // The other kinds keep no record.
        write("sp.txt", "P1,a,b\n");
        // A special-product import leaves the [pdfile] record from the shipping import unchanged.
        QVERIFY(BoxImport::run(Kind::SpecialProduct, file("sp.txt")).ok);
        QCOMPARE(
            IniFile(LocPara::filePath()).readString(QStringLiteral("pdfile"), QStringLiteral("currfilename")),
            typed);
    }

    // The file's name goes into LocPara.ini whatever characters it holds (a folder "出货€", an emoji), and
    // the whole station file reads back: the database path, the role, the name itself, every other value.
    // A name the file cannot hold (a line break, a control character) is said in the success message; the
    // rows stay.
    void fileNamesRecordedInTheStationFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refused"); // why the name is not recorded
        QTest::newRow("GBK") << QStringLiteral("出货单/发货.txt") << QString();
        QTest::newRow("euro in the folder") << QStringLiteral("出货€/ship.txt") << QString();
        QTest::newRow("emoji") << QStringLiteral("出货\U0001F4E6.txt") << QString();
        QTest::newRow("short GBK name") << QStringLiteral("叶石/毛.txt") << QString();
        QTest::newRow("GB18030 only") << QStringLiteral("出货\U00020000/㐀.txt") << QString();
        // A line break or a control character cannot be kept in the station file, so these names
        // are refused with a note.
        QTest::newRow("line break") << QStringLiteral("出货\n.txt") << QStringLiteral("换行");
        QTest::newRow("control character") << QStringLiteral("出货\x01.txt") << QStringLiteral("控制字符");
    }
    void fileNamesRecordedInTheStationFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, refused);
        const bool recorded = refused.isEmpty();
        write("ship.txt", "1-1,P01,1,K1,20,B1,A1\r\n");
        // The first import records ship.txt; a refused name later must leave that record in place.
        QVERIFY(BoxImport::run(Kind::Shipping, file("ship.txt")).ok);
        // A DB path with non-GBK characters checks that rewriting the station file keeps every
        // other value.
        m_fixture->setLocPara(QStringLiteral("DB"), QStringLiteral("path"),
                              QStringLiteral("/数据/中心€.mdb"));
        m_fixture->writeFile(name, "1-2,P01,1,K1,20,B1,A1\r\n");
        // The values are taken before the import. A recorded name adds two keys, and the size is
        // 23 bytes: 21 characters plus CRLF.
        QMap<QString, QString> expected = StationFileValues(LocPara::filePath());
        if (recorded) {
            expected.insert(QStringLiteral("pdfile/currfilename"), m_fixture->filePath(name));
            expected.insert(QStringLiteral("pdfile/maxfilesize"), QStringLiteral("23"));
        }
        const BoxImport::Outcome out = BoxImport::run(Kind::Shipping, m_fixture->filePath(name));
        QVERIFY(out.ok);
        // Both imports' rows are stored, including when the second file's name is refused.
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 2);
        const IniFile locPara(LocPara::filePath());
        QVERIFY2(!locPara.isUnreadable(), qPrintable(locPara.errorString()));
        QCOMPARE(locPara.readString(QStringLiteral("DB"), QStringLiteral("path")),
                 QStringLiteral("/数据/中心€.mdb"));
        QCOMPARE(locPara.readString(QStringLiteral("ThisSoft"), QStringLiteral("SoftName")),
                 QStringLiteral("1号磅"));
        // Besides the [pdfile] keys, every value in the station file reads back unchanged.
        QCOMPARE(StationFileValues(LocPara::filePath()), expected);
        if (recorded) {
            QCOMPARE(out.message, QStringLiteral("导入成功！共导入1条记录。"));
            QCOMPARE(locPara.readString(QStringLiteral("pdfile"), QStringLiteral("currfilename")),
                     m_fixture->filePath(name));
            return;
        }
        QVERIFY2(
            out.message.startsWith(QStringLiteral("导入成功！共导入1条记录。\n导入的文件没有记入本机参数：")),
            qPrintable(out.message));
        QVERIFY2(out.message.contains(refused), qPrintable(out.message));
        // section(…, 1) takes the message from its second line on, and the last memo line must be
        // exactly that note.
        QCOMPARE(out.memo.last(), out.message.section(QLatin1Char('\n'), 1));
        // A refused name leaves the earlier record, ship.txt, in [pdfile].
        QCOMPARE(locPara.readString(QStringLiteral("pdfile"), QStringLiteral("currfilename")),
                 file("ship.txt"));
    }

    // The import takes the write lock at its start and waits for a saving station as a save does; the
    // stations' saves wait for the import in turn, and none of them is lost.
    void importWhileTwoStationsSave()
    {
        constexpr int Lines = 100000;
        QByteArray content;
        content.reserve(Lines * 32);
        // Note numbers N(i/4)-(i%4) give four lines per note and 100000 distinct lines in all.
        for (int i = 0; i < Lines; ++i)
            content += QByteArray("N") + QByteArray::number(i / 4) + "-" + QByteArray::number(i % 4) + ",P" +
                       QByteArray::number(i % 300) + ",2,K" + QByteArray::number(i % 50) + ",20,B1,A1\r\n";
        write("big.txt", content);
        // The savers run until this file appears; it is written after the imports.
        const QString stop = file("stop-savers");
        // The tool is taken from the build directory named by PONDERIX_BINARY_DIR.
        const QString tool = QStringLiteral(PONDERIX_BINARY_DIR "/weighingsaver");
        QProcess a, b;
        for (QProcess *p : {&a, &b}) {
            m_fixture->runsHere(*p);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
        // Both savers get the fixture's database and the same stop file; SA and SB mark their rows
        // so each station's saves can be counted.
        a.start(tool, {m_fixture->databasePath(), QStringLiteral("1000000"), QStringLiteral("SA"),
                       QStringLiteral("3"), stop});
        b.start(tool, {m_fixture->databasePath(), QStringLiteral("1000000"), QStringLiteral("SB"),
                       QStringLiteral("3"), stop});
        QVERIFY2(a.waitForStarted() && b.waitForStarted(), "weighingsaver did not start");
        // Counts the rows of DICT_CZJL_first whose 车号 contains the given prefix.
        const auto saved = [](const char *prefix) {
            return rows(QStringLiteral("select count(*) from DICT_CZJL_first where 车号 like '%1%'")
                            .arg(QLatin1String(prefix)))
                .value(0)
                .toInt();
        };
        // Both stations are saving before the import starts.
        QTRY_VERIFY_WITH_TIMEOUT(saved("SA") > 0 && saved("SB") > 0, 120000);

        // Three imports in a row, so that each meets the stations at another moment of their saves.
        for (int run = 0; run < 3; ++run) {
            // Each run must store all 100000 lines while the savers keep writing.
            const BoxImport::Outcome out = BoxImport::run(Kind::Shipping, file("big.txt"));
            QVERIFY2(out.ok, qPrintable(out.message));
            QCOMPARE(out.stored, Lines);
        }
        // Both savers are still running after the imports, so neither gave up while it waited.
        QCOMPARE(a.state(), QProcess::Running);
        QCOMPARE(b.state(), QProcess::Running);

        write("stop-savers", "stop");
        QVERIFY(a.waitForFinished(240000));
        QVERIFY(b.waitForFinished(240000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        // Each saver ends by printing "saved N". Any other output gives -1 and fails the check
        // below.
        const auto reported = [](QProcess &p) {
            const QString text = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
            return text.startsWith(QLatin1String("saved ")) ? text.mid(6).toInt() : -1;
        };
        const int savedA = reported(a);
        const int savedB = reported(b);
        QVERIFY(savedA > 0 && savedB > 0);
        // Every save a station reports is in the table: none was lost to the imports.
        QCOMPARE(saved("SA"), savedA);
        QCOMPARE(saved("SB"), savedB);
        // Three runs of 100000 lines each.
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 3 * Lines);
        // Neither the imports nor the saves wrote to the error log.
        QVERIFY(!QFile::exists(ErrorLog::filePath()));
    }

    // --- products ---

    void productsInsertedThenUpdated()
    {
        // The first file has a quoted name with a trailing blank, and a line with an empty barcode
        // and attribute.
        write("pd.csv", TextCodec::toGbk(QStringLiteral("P01,\"螺丝 \",,\r\nP02,包装带,6900001,A\r\n")));
        BoxImport::Outcome out = BoxImport::run(Kind::Product, file("pd.csv"));
        QVERIFY2(out.ok, qPrintable(out.message));
        write("pd.csv", TextCodec::toGbk(QStringLiteral("P01,螺母,690,B\r\n")));
        // The second run updates P01 in place and leaves P02 untouched.
        out = BoxImport::run(Kind::Product, file("pd.csv"));
        QVERIFY(out.ok);
        QCOMPARE(rows(QStringLiteral(
                     "select 产品编号, 产品名称, 条形码, 属性 from t_base_pd_t order by 产品编号")),
                 (QStringList{QStringLiteral("P01|螺母|690|B"), QStringLiteral("P02|包装带|6900001|A")}));
    }

    void productCheckFindsMissingNames()
    {
        write("pd.csv", TextCodec::toGbk(QStringLiteral("P01,螺丝,1,A\r\nP02,,1,A\r\n,,1,A\r\n")));
        const BoxImport::Outcome out = BoxImport::check(Kind::Product, file("pd.csv"));
        QVERIFY(!out.ok);
        // check puts its findings in the memo and leaves the message empty.
        QVERIFY(out.message.isEmpty());
        QVERIFY(out.memo.contains(QStringLiteral("产品编号:P02产品名称没有，数据不完整，请查对!")));
        QVERIFY(out.memo.contains(QStringLiteral("产品编号:没有，数据不完整，请查对!")));
        // The memo ends with the count of problem lines, and check stores nothing.
        QCOMPARE(out.memo.last(), QStringLiteral("共有3条产品信息有问题，请查对!"));
        QCOMPARE(SqlKit::count(QStringLiteral("t_base_pd_t")), 0);
    }

    // --- turnover boxes ---

    void turnoverBoxesLoggedPerRow()
    {
        // check passes first, then run stores the file.
        write("box.csv", "Z1,1.5\r\nZ2,2\r\n");
        QVERIFY(BoxImport::check(Kind::TurnoverBox, file("box.csv")).ok);
        const BoxImport::Outcome out = BoxImport::run(Kind::TurnoverBox, file("box.csv"));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(rows(QStringLiteral("select 周转箱编号, 重量 from t_boxreturn_t order by 周转箱编号")),
                 (QStringList{QStringLiteral("Z1|1.5"), QStringLiteral("Z2|2")}));
        // One OperateLog row of type 0409 for each stored box.
        QCOMPARE(rows(QStringLiteral("select count(*) from OperateLog where TypeNo='0409' and Remark='8 '")),
                 QStringList{QStringLiteral("2")});
    }

    void turnoverCheckRefusesRepeats()
    {
        // Z1 is already stored, so Z1 in the file repeats it.
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_boxreturn_t values ('Z1', 1)")));
        // Z1 repeats a stored box, Z2 appears twice, Z3 has no weight and the last line has no
        // number.
        write("box.csv", "Z1,1\r\nZ2,2\r\nZ2,3\r\nZ3,\r\n,4\r\n");
        const BoxImport::Outcome out = BoxImport::check(Kind::TurnoverBox, file("box.csv"));
        QVERIFY(!out.ok);
        // Each repeated number is reported once, however often it occurs.
        QCOMPARE(out.memo.count(QStringLiteral("周转箱编号'Z1'重复，请查对!")), 1);
        QCOMPARE(out.memo.count(QStringLiteral("周转箱编号'Z2'重复，请查对!")), 1);
        QVERIFY(out.memo.contains(QStringLiteral("周转箱编号:Z3重量没有，数据不完整，请查对!")));
        QVERIFY(out.memo.contains(QStringLiteral("周转箱编号没有，数据不完整，请查对!")));
        QCOMPARE(out.memo.last(), QStringLiteral("共有4条周转箱信息有问题，请查对!"));
        // As the form runs it, checked and imported in one reading: the same outcome, and nothing stored,
        // though the lines before the first problem were good.
        const BoxImport::Outcome both = BoxImport::checkAndRun(Kind::TurnoverBox, file("box.csv"));
        QVERIFY(!both.ok);
        QCOMPARE(both.memo, out.memo);
        QCOMPARE(both.message, QString());
        QCOMPARE(rows(QStringLiteral("select 周转箱编号 from t_boxreturn_t")),
                 QStringList{QStringLiteral("Z1")});
        // With nothing stored, no log row is written.
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0409")), 0);
    }

    void checkedAndImportedInOneReading()
    {
        // "z2 " loses its trailing blank and is stored as z2.
        write("box.csv", "Z1,1.5\r\nz2 ,2\r\n");
        const BoxImport::Outcome out = BoxImport::checkAndRun(Kind::TurnoverBox, file("box.csv"));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.stored, 2);
        QCOMPARE(rows(QStringLiteral("select 周转箱编号, 重量 from t_boxreturn_t order by 周转箱编号")),
                 (QStringList{QStringLiteral("Z1|1.5"), QStringLiteral("z2|2")}));
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0409")), 2);
        // A number of the file already stored, compared as the table compares it.
        write("box2.csv", "Z3,1\r\nZ2,2\r\n");
        const BoxImport::Outcome again = BoxImport::checkAndRun(Kind::TurnoverBox, file("box2.csv"));
        QVERIFY(!again.ok);
        QCOMPARE(again.memo.count(QStringLiteral("周转箱编号'Z2'重复，请查对!")), 1);
        // Z3 is not stored either: one repeat refuses the whole file.
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxreturn_t")), 2);
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0409")), 2);
    }

    void turnoverWeightMustBeANumber()
    {
        write("box.csv", "Z1,1\r\nZ2,heavy\r\n");
        const BoxImport::Outcome out = BoxImport::run(Kind::TurnoverBox, file("box.csv"));
        QVERIFY(!out.ok);
        QVERIFY(out.message.startsWith(QStringLiteral("第2行的重量“heavy”不是数字")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxreturn_t")), 0);
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0409")), 0);
    }

    // --- the form ---

    void formNeedsAPath()
    {
        ShippingImportForm form;
        // A path of blanks counts as no path, so no import question is asked; only the prompt is
        // shown.
        form.pathEdit()->setText(QStringLiteral("   "));
        form.runImport();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("请先选择要导入的文件！")});
    }

    void findFileFillsOrClearsThePath()
    {
        PickerImportForm form;
        QCOMPARE(form.objectName(), QStringLiteral("TFmunitinputfile"));
        QCOMPARE(form.windowTitle(), QStringLiteral("加载拣货人员文件"));
        // The first chooseFile takes the queued name; the second finds none queued and clears the
        // edit.
        MessageLayer::queueFileName(QStringLiteral("/x/y.txt"));
        form.chooseFile();
        QCOMPARE(form.pathEdit()->text(), QStringLiteral("/x/y.txt"));
        form.chooseFile();
        QCOMPARE(form.pathEdit()->text(), QString());
    }

    void shippingFormAsksTwice()
    {
        write("ship.txt", "1-1,P01,1,K1,20,B1,A1\r\n1-2,P01,2,K1,20,B1,A1\r\n");
        ShippingImportForm form;
        form.pathEdit()->setText(file("ship.txt"));
        // No to the first question ends the run before any line is echoed.
        MessageLayer::queueAnswer(QMessageBox::No);
        form.runImport();
        QVERIFY(form.memoLines().isEmpty());

        // Yes then No: the lines are echoed into the memo, but nothing is stored.
        MessageLayer::queueAnswer(QMessageBox::Yes);
        MessageLayer::queueAnswer(QMessageBox::No);
        form.runImport();
        QCOMPARE(form.memoLines().size(), 2); // the echoed lines stay
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 0);

        // Clearing the shown texts leaves only those of the third run for the comparison below.
        MessageLayer::clearShown();
        MessageLayer::queueAnswer(QMessageBox::Yes);
        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.runImport();
        const QString confirm =
            QStringLiteral("您确定导入 ") + file("ship.txt") + QStringLiteral(" 文件吗 ？");
        // The same confirmation is shown twice, then the success text with the count of 2.
        QCOMPARE(MessageLayer::shownTexts(),
                 (QStringList{confirm, confirm, QStringLiteral("导入成功！共导入2条记录。")}));
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 2);
        QCOMPARE(form.progressBar()->value(), form.progressBar()->maximum());
    }

    void formShowsCheckProblemsWithoutStoring()
    {
        // A product line with an empty name must fail the check.
        write("pd.csv", "P01,,1,A\r\n");
        ProductImportForm form;
        form.pathEdit()->setText(file("pd.csv"));
        form.runImport();
        QCOMPARE(form.memoLines().last(), QStringLiteral("共有1条产品信息有问题，请查对!"));
        QCOMPARE(MessageLayer::shownTexts().size(), 1); // the confirmation only
        QCOMPARE(SqlKit::count(QStringLiteral("t_base_pd_t")), 0);
    }

    void formReportsAFailedImport()
    {
        // The second line cannot be decoded, so the whole file fails.
        write("sp.txt", "P1,a,b\nP\xC0\n");
        SpecialProductImportForm form;
        form.pathEdit()->setText(file("sp.txt"));
        form.runImport();
        QVERIFY(!form.lastOutcome().ok);
        // The last shown text is the decoding problem, and no success text was shown at all.
        QVERIFY(MessageLayer::shownTexts().last().startsWith(
            QStringLiteral("第2行既不是有效的GBK文本，也不是有效的UTF-8文本")));
        QVERIFY(!MessageLayer::shownTexts().join(QString()).contains(QStringLiteral("导入成功")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_product_list_t")), 0);
    }

    // The bar moves and the window keeps handling its events while the lines are stored; [pdfile] is
    // written once, when the file has been read.
    void formShowsProgressDuringALongImport()
    {
        QByteArray content;
        // 20000 lines make the import long enough for the bar to be seen moving.
        const int lines = 20000;
        for (int i = 0; i < lines; ++i)
            content += QStringLiteral("%1-1,P%2,2,K1,20,B1,A1\r\n").arg(i).arg(i % 50).toLatin1();
        write("ship.txt", content);
        ShippingImportForm form;
        // The form is shown and made active so that the key clicks reach the path edit.
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.pathEdit()->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), file("ship.txt"));
        QList<int> seenBeforeTheEnd;
        bool pdfileDuringImport = false;
        // Values are collected until the success text is shown. Each one also checks whether
        // [pdfile] already holds a file name.
        connect(form.progressBar(), &QProgressBar::valueChanged, &form, [&](int value) {
            if (MessageLayer::shownTexts().join(QString()).contains(QStringLiteral("导入成功")))
                return;
            seenBeforeTheEnd << value;
            const IniFile ini(LocPara::filePath());
            pdfileDuringImport =
                pdfileDuringImport ||
                !ini.readString(QStringLiteral("pdfile"), QStringLiteral("currfilename")).isEmpty();
        });
        int ticks = 0;
        QTimer timer;
        // The timer ticks only if the event loop keeps running while the lines are stored.
        connect(&timer, &QTimer::timeout, &form, [&] { ++ticks; });
        timer.start(5);
        MessageLayer::queueAnswer(QMessageBox::Yes);
        MessageLayer::queueAnswer(QMessageBox::Yes);
        // Clicking Button1 starts the import; the two queued Yes answers confirm both questions.
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY2(form.lastOutcome().ok, qPrintable(form.lastOutcome().message));
        QCOMPARE(form.progressBar()->maximum(), lines);
        QCOMPARE(form.progressBar()->value(), lines);
        // A value strictly between 0 and the line count shows the bar moved during the import, not
        // just at the end.
        const bool movedMidway = std::any_of(seenBeforeTheEnd.begin(), seenBeforeTheEnd.end(),
                                             [&](int v) { return v > 0 && v < lines; });
        QVERIFY(movedMidway);
        QVERIFY(ticks > 0);
        // [pdfile] stayed empty while the bar moved, so the record is written only after the file
        // has been read.
        QVERIFY(!pdfileDuringImport);
        QCOMPARE(
            IniFile(LocPara::filePath()).readString(QStringLiteral("pdfile"), QStringLiteral("maxfilesize")),
            QString::number(content.size()));
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), lines);
        // The memo keeps only the first lines of the 20000.
        QVERIFY(form.memoLines().size() < 1100); // the memo keeps the first lines only
    }

    // As the operator does it: the path typed into the form, 确 定 clicked and both questions answered. The
    // file's names are stored as they are written, in the file's own encoding, and the station file reads
    // back whole with the typed path in [pdfile], whatever characters the folder's name holds.
    void typedPathsOfAnyCharactersThroughTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        const QString lines = QStringLiteral("1-1,P01,1,K1,20,B1,叶石\r\n1-2,P01,1,K1,20,B1,毛\r\n");
        QTest::newRow("GBK file in a folder with €")
            << QStringLiteral("出货€/叶石.txt") << TextCodec::toGbk(lines);
        QTest::newRow("UTF-8 file with a mark, emoji folder")
            << QStringLiteral("出货\U0001F4E6/毛.txt") << QByteArray("\xEF\xBB\xBF") + lines.toUtf8();
        QTest::newRow("UTF-8 file without a mark, GB18030-only name")
            << QStringLiteral("㐀\U00020000/ship.txt") << lines.toUtf8();
    }
    void typedPathsOfAnyCharactersThroughTheForm()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        // The file is written under its name with any characters; content is the raw bytes in the
        // row's encoding.
        m_fixture->writeFile(name, content);
        m_fixture->setLocPara(QStringLiteral("DB"), QStringLiteral("path"),
                              QStringLiteral("/数据/中心€.mdb"));
        const QString typed = m_fixture->filePath(name);
        // Takes the station file's values before the import and adds the two [pdfile] keys the
        // import must write.
        QMap<QString, QString> expected = StationFileValues(LocPara::filePath());
        expected.insert(QStringLiteral("pdfile/currfilename"), typed);
        expected.insert(QStringLiteral("pdfile/maxfilesize"), QString::number(content.size()));
        ShippingImportForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.pathEdit()->setFocus();
        // The path is typed into the focused edit, and the edit must show it exactly.
        typeIntoFocus(typed);
        QCOMPARE(form.pathEdit()->text(), typed);
        MessageLayer::queueAnswer(QMessageBox::Yes);
        MessageLayer::queueAnswer(QMessageBox::Yes);
        // Button1 starts the import, and the two queued Yes answers confirm it.
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY2(form.lastOutcome().ok, qPrintable(form.lastOutcome().message));
        QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("导入成功！共导入2条记录。"));
        QCOMPARE(rows(QStringLiteral("select 发货单号, 帐号 from t_pd_packing_check_t order by 1")),
                 (QStringList{QStringLiteral("1-1|叶石"), QStringLiteral("1-2|毛")}));
        bool readable = false;
        // The whole station file must read back, and match the values taken before plus the
        // [pdfile] keys.
        QCOMPARE(StationFileValues(LocPara::filePath(), &readable), expected);
        QVERIFY(readable);
    }

    void entryOpensTheNamedForm()
    {
        QString opened;
        // The runner takes the place of showing the dialog: it records the dialog's object name
        // and rejects it, so no import runs.
        ModalRunner::setRunner([&](QDialog &d) {
            opened = d.objectName();
            return int(QDialog::Rejected);
        });
        // ShowBoxImport with Blacklist must open the form whose object name ends in _hmd.
        ShowBoxImport(Kind::Blacklist, nullptr);
        QCOMPARE(opened, QStringLiteral("TFmunitinputfile_hmd"));
    }

private:
    // Turns a Latin-1 file name into a full path in the fixture's folder.
    QString file(const char *name) const { return m_fixture->filePath(QString::fromLatin1(name)); }
    void write(const char *name, const QByteArray &bytes) const
    {
        // Writes the bytes as they are, so each test controls the file's encoding and line ends.
        m_fixture->writeFile(QString::fromLatin1(name), bytes);
    }

    // Created in init and released in cleanup, so it exists only while a test runs.
    std::unique_ptr<ProgramFolderFixture> m_fixture;
};

// QTEST_MAIN creates the application object and runs each private slot as a test, with init and
// cleanup around it.
QTEST_MAIN(TestBoxImport)
#include "test_boximport.moc"

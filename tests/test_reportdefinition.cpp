/*
 * Tests report definitions. ComposeReportDefinition turns ticked columns and the summary choice
 * into a column list (jdm) and a statement (bbsql). IsSingleSelect and RestrictReportStatement are
 * checked on stored statements. ReportDefinitionForm stores rows into jl_bbgl through
 * reportDefinitions(). Each test opens a new program folder and the definition set, and cleanup
 * cancels any open edit before the folder goes. Form tests follow the set's states: append or
 * edit, fill the form, store it, then read jl_bbgl back with storedRows() and the messages from
 * MessageLayer.
 */
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "reports/reportdefinition.h"
#include "reports/reportdefinitionform.h"
#include "reports/reportdefinitionset.h"
#include "reports/reportrunstate.h"
#include "secondstation.h"
#include "typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Quotes as the embedded database does, so that the expected texts read plainly.
QString quote(const QString &name)
{
    // For example, 车号 becomes "车号", so expected statements can be written plainly.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QStringList finishedColumns()
{
    // Every column of the report column table except those of Kind::Count. Those are not table
    // columns, since the count is composed from 车号.
    QStringList columns;
    for (const ReportColumns::Column &c : ReportColumns::all())
        if (c.kind != ReportColumns::Kind::Count)
            columns << c.column;
    return columns;
}

} // namespace

class TestReportDefinition : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    QStringList storedRows()
    {
        // Each row's seven fields, ordered by bbbh and joined with '|'. An empty field shows as
        // two bars with nothing between them, as in "|A||车号|".
        QSqlQuery q(DM().mainConnect());
        q.exec(
            QStringLiteral("select bbbh, bblxbh, bbmc, bbms, jdm, bbsql, bblj from jl_bbgl order by bbbh"));
        QStringList rows;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 7; ++i)
                fields << q.value(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    void tick(ReportDefinitionForm &form, const QStringList &columns)
    {
        // Ticks each named column's box on the form, with no mouse involved.
        for (const QString &c : columns)
            form.columnBox(c)->setChecked(true);
    }
    void typeName(ReportDefinitionForm &form, const QString &name)
    {
        // DBEdit2 holds the definition's name (bbmc); setText changes it without typing.
        form.findChild<QLineEdit *>(QStringLiteral("DBEdit2"))->setText(name);
    }
    // The statement the form composes for single records of `columns`.
    static QString statementOf(const QStringList &columns)
    {
        // Composes for the real DICT_CZJL columns with the plain double-quote quoting, so the text
        // matches what the form stores in tests.
        const QSqlDatabase db = DM().mainConnect();
        ComposedDefinition composed;
        QString missing;
        ComposeReportDefinition(QSet<QString>(columns.cbegin(), columns.cend()), false,
                                TableColumns(db, QStringLiteral("DICT_CZJL")), quote, &composed, &missing);
        return composed.bbsql;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        QString error;
        // The same ordering as the set uses in the form, by type (bblxbh) then number (bbbh). The
        // error is shown if opening fails.
        QVERIFY2(reportDefinitions().open(QStringLiteral("select * from jl_bbgl order by bblxbh,bbbh"), {},
                                          &error),
                 qPrintable(error));
    }
    void cleanup()
    {
        // Any pending append or edit is dropped before the folder and its database go.
        reportDefinitions().cancel();
        m_folder.reset();
    }

    void composesTheStatementFromTheTickedColumns_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QString>("jdm");
        QTest::addColumn<QString>("bbsql");
        const QString from = QStringLiteral("  from dict_czjl");
        // Tick order does not matter: jdm and the select list follow a fixed column order, here
        // 车号, 毛重, 皮重, with nothing grouped.
        QTest::newRow("single records")
            << QStringList{QStringLiteral("皮重"), QStringLiteral("毛重"), QStringLiteral("车号")} << false
            << QStringLiteral("车号,毛重,皮重")
            << QStringLiteral("  select  ") + quote("车号") + "," + quote("毛重") + "," + quote("皮重") +
                   from + " ";
        // With summary on, 毛重 is summed under its own name, and the plain column 车号 goes into
        // group by.
        QTest::newRow("summed by plate")
            << QStringList{QStringLiteral("车号"), QStringLiteral("毛重")} << true
            << QStringLiteral("车号,毛重")
            << QStringLiteral("  select  ") + quote("车号") + ",sum(" + quote("毛重") + ") as " +
                   quote("毛重") + from + "  group by " + quote("车号");
        // 车数 becomes count over 车号, aliased as 车数, and makes the statement grouped even without
        // summary. 净重 is then summed, and 车号 and 品名 are grouped.
        QTest::newRow("the count sums without the summary choice")
            << QStringList{QStringLiteral("车号"), QStringLiteral("车数"), QStringLiteral("净重"),
                           QStringLiteral("品名")}
            << false << QStringLiteral("车号,车数,净重,品名")
            << QStringLiteral("  select  ") + quote("车号") + ",count (" + quote("车号") + ") as " +
                   quote("车数") + ",sum(" + quote("净重") + ") as " + quote("净重") + "," + quote("品名") +
                   from + "  group by " + quote("车号") + "," + quote("品名");
        // 单件重量 is averaged rather than summed.
        QTest::newRow("unit weight is averaged")
            << QStringList{QStringLiteral("单件重量"), QStringLiteral("品名")} << true
            << QStringLiteral("品名,单件重量")
            << QStringLiteral("  select  ") + quote("品名") + ",avg(" + quote("单件重量") + ") as " +
                   quote("单件重量") + from + "  group by " + quote("品名");
        // The 备用字段 columns come after the others, and 备用字段1 comes before 备用字段10.
        QTest::newRow("spare columns come last")
            << QStringList{QStringLiteral("备用字段10"), QStringLiteral("备用字段1"),
                           QStringLiteral("将完成")}
            << false << QStringLiteral("将完成,备用字段1,备用字段10")
            << QStringLiteral("  select  ") + quote("将完成") + "," + quote("备用字段1") + "," +
                   quote("备用字段10") + from + " ";
        // Nothing ticked still composes: jdm is empty and the select has no columns. Storing such
        // a definition fails later, when the statement is run.
        QTest::newRow("nothing ticked")
            << QStringList{} << false << QString() << QStringLiteral("  select  ") + from + " ";
        // With only summed columns there is no group by, so the statement yields a single total
        // row.
        QTest::newRow("summed without a grouped column")
            << QStringList{QStringLiteral("毛重")} << true << QStringLiteral("毛重")
            << QStringLiteral("  select  sum(") + quote("毛重") + ") as " + quote("毛重") + from + " ";
    }

    void composesTheStatementFromTheTickedColumns()
    {
        QFETCH(QStringList, ticked);
        QFETCH(bool, summary);
        QFETCH(QString, jdm);
        QFETCH(QString, bbsql);
        ComposedDefinition out;
        QString error;
        QVERIFY(ComposeReportDefinition(QSet<QString>(ticked.begin(), ticked.end()), summary,
                                        finishedColumns(), quote, &out, &error));
        QCOMPARE(out.jdm, jdm);
        QCOMPARE(out.bbsql, bbsql);
    }

    void refusesAColumnTheTableLacks()
    {
        ComposedDefinition out;
        QString error;
        QStringList real = finishedColumns();
        real.removeAll(QStringLiteral("车号"));
        // The count stands on 车号, so it needs that column too.
        QVERIFY(!ComposeReportDefinition({QStringLiteral("车数")}, false, real, quote, &out, &error));
        // The error is just the missing column's name, and nothing is composed.
        QCOMPARE(error, QStringLiteral("车号"));
        QVERIFY(out.bbsql.isEmpty());
    }

    void theCheckBoxTableCoversTheFinishedRecords()
    {
        const QStringList real = TableColumns(DM().mainConnect(), QStringLiteral("DICT_CZJL"));
        for (const QString &column : finishedColumns())
            QVERIFY2(real.contains(column), qPrintable(column));
        // The column table has 56 entries in all, Count columns included.
        QCOMPARE(ReportColumns::all().size(), 56);
    }

    void singleSelectStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("accepted");
        // Accepted statements: one select in any letter case, a semicolon only inside a literal,
        // keywords only inside literals, quoted names or longer words, and union with group by.
        QTest::newRow("composed") << QStringLiteral("  select  \"车号\"  from dict_czjl ") << true;
        QTest::newRow("capitals") << QStringLiteral("SELECT * FROM DICT_CZJL WHERE 车号='a;b'") << true;
        // Refused statements: a second statement after a semicolon, a space or a newline, comments
        // of either kind, select into, an open quote, empty text, and a word that only begins with
        // select.
        QTest::newRow("second statement") << QStringLiteral("select 1; delete from jl_bbgl") << false;
        QTest::newRow("comment") << QStringLiteral("select 1 -- x") << false;
        QTest::newRow("no select") << QStringLiteral("delete from dict_czjl") << false;
        QTest::newRow("selection word") << QStringLiteral("selectx from y") << false;
        QTest::newRow("open quote") << QStringLiteral("select 'x") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("batch without a semicolon") << QStringLiteral("select 1 delete from jl_bbgl") << false;
        QTest::newRow("batch on a new line") << QStringLiteral("select 1\nDROP TABLE jl_bbgl") << false;
        QTest::newRow("exec") << QStringLiteral("select 1 exec xp_cmdshell 'dir'") << false;
        QTest::newRow("execute") << QStringLiteral("select 1 EXECUTE sp_who") << false;
        QTest::newRow("select into") << QStringLiteral("select * into t2 from dict_czjl") << false;
        QTest::newRow("update") << QStringLiteral("select 1 update dict_czjl set 毛重=0") << false;
        QTest::newRow("insert") << QStringLiteral("select 1 insert into x values (1)") << false;
        QTest::newRow("alter") << QStringLiteral("select 1 alter table x add y int") << false;
        QTest::newRow("create") << QStringLiteral("select 1 create table x (y int)") << false;
        QTest::newRow("merge") << QStringLiteral("select 1 merge x using y on 1=1") << false;
        QTest::newRow("truncate") << QStringLiteral("select 1 truncate table dict_czjl") << false;
        QTest::newRow("grant") << QStringLiteral("select 1 grant select on x to public") << false;
        QTest::newRow("block comment") << QStringLiteral("select 1 /* x */") << false;
        QTest::newRow("keyword in a literal")
            << QStringLiteral("select * from dict_czjl where 备注='drop; delete'") << true;
        QTest::newRow("keyword as a quoted name")
            << QStringLiteral("select [update], \"delete\" from t") << true;
        QTest::newRow("keyword inside a word")
            << QStringLiteral("select updated, created_at, 备注into from t") << true;
        QTest::newRow("union and group")
            << QStringLiteral("select 车号 from a union select 车号 from b group by 车号") << true;
    }

    // "group" and "where" inside a literal cut nothing; the period condition goes where it belongs.
    void restrictingKeepsLiteralsWhole_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("restricted");
        // An existing where part is put in parentheses and the condition joined with and. Without
        // a where part, "where" and the condition go before group by, or at the end.
        QTest::newRow("group in a literal")
            << QStringLiteral("select 车号 from dict_czjl where 备注='GROUP A'")
            << QStringLiteral("select 车号 from dict_czjl where (备注='GROUP A') and 1=1");
        QTest::newRow("where in a literal, then group by")
            << QStringLiteral("select 车号 from dict_czjl where 备注='x where y' group by 车号")
            << QStringLiteral("select 车号 from dict_czjl where (备注='x where y') and 1=1 group by 车号");
        QTest::newRow("group in a literal without where")
            << QStringLiteral("select '集团group' as 名 from dict_czjl")
            << QStringLiteral("select '集团group' as 名 from dict_czjl where 1=1");
        QTest::newRow("group by") << QStringLiteral("select 车号 from dict_czjl  group by 车号")
                                  << QStringLiteral("select 车号 from dict_czjl where 1=1 group by 车号");
    }

    void restrictingKeepsLiteralsWhole()
    {
        QFETCH(QString, statement);
        QFETCH(QString, restricted);
        QCOMPARE(RestrictReportStatement(statement, QStringLiteral("1=1")), restricted);
    }

    void summedWithoutGroupingGivesOneTotalRow()
    {
        // Three records with 毛重 100, 200 and 300, each with 单件重量 2.
        for (const int weight : {100, 200, 300})
            QVERIFY(
                ExecSQLStr(QStringLiteral("insert into DICT_CZJL (车号, 毛重, 单件重量) values (?, ?, ?)"),
                           {QStringLiteral("苏A1"), weight, 2}));
        ComposedDefinition out;
        QString error;
        const QSqlDatabase db = DM().mainConnect();
        // Here the real dialect's quoting is used, because the statement is run on the database.
        QVERIFY(ComposeReportDefinition(
            {QStringLiteral("毛重"), QStringLiteral("单件重量")}, true, finishedColumns(),
            [&db](const QString &n) { return SqlDialect::quoteIdentifier(db, n); }, &out, &error));
        QVERIFY(StatementRuns(db, out.bbsql, &error));
        QSqlQuery q(db);
        QVERIFY(q.exec(RestrictReportStatement(out.bbsql, QStringLiteral("1=1"))));
        QVERIFY(q.next());
        // One row: 毛重 summed to 600 and 单件重量 averaged to 2.
        QCOMPARE(q.value(0).toDouble(), 600.0);
        QCOMPARE(q.value(1).toDouble(), 2.0);
        QVERIFY(!q.next());
    }

    void aStatementThatCannotRunIsNotStored()
    {
        ReportDefinitionSet &set = reportDefinitions();
        // append puts the set in Insert, with a new row buffered.
        set.append();
        ReportDefinitionForm form(set);
        typeName(form, QStringLiteral("空"));
        form.storeDefinition(); // nothing ticked: a select without columns
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        // One message and nothing stored; the set stays in Insert, so the operator can change the
        // definition and try again.
        QVERIFY(MessageLayer::shownTexts().first().startsWith(QStringLiteral("报表语句无法执行")));
        QVERIFY(storedRows().isEmpty());
        QCOMPARE(set.state(), ReportDefinitionSet::State::Insert);
    }

    void singleSelectStatements()
    {
        QFETCH(QString, statement);
        QFETCH(bool, accepted);
        QCOMPARE(IsSingleSelect(statement), accepted);
    }

    void captionsAndShownFlagsComeFromTheColumnDictionary()
    {
        // The caption has surrounding spaces and quote marks. The box shows it trimmed, with the
        // quotes kept.
        QVERIFY(
            ExecSQLStr(QStringLiteral("update dict_sz set jdzwmc=? where bm='DICT_CZJL' and jdywmc='毛重'"),
                       {QStringLiteral(" 毛\"重'量 ")}));
        // A bz of × hides the 皮重 box.
        QVERIFY(
            ExecSQLStr(QStringLiteral("update dict_sz set bz='×' where bm='DICT_CZJL' and jdywmc='皮重'")));
        // With no dictionary entry, 备用字段2's box is hidden and labelled with the column name.
        QVERIFY(
            ExecSQLStr(QStringLiteral("delete from dict_sz where bm='DICT_CZJL' and jdywmc='备用字段2'")));
        reportDefinitions().append();
        ReportDefinitionForm form(reportDefinitions());
        QCOMPARE(form.windowTitle(), QStringLiteral("报表定义"));
        QCOMPARE(form.columnBox(QStringLiteral("毛重"))->text(), QStringLiteral("毛\"重'量"));
        QVERIFY(!form.columnBox(QStringLiteral("毛重"))->isHidden());
        QVERIFY(form.columnBox(QStringLiteral("皮重"))->isHidden());
        QVERIFY(form.columnBox(QStringLiteral("备用字段2"))->isHidden());
        QCOMPARE(form.columnBox(QStringLiteral("备用字段2"))->text(), QStringLiteral("备用字段2"));
        // 车数 is labelled 记录数 and stays shown even though the dictionary has no entry for it.
        QCOMPARE(form.columnBox(QStringLiteral("车数"))->text(), QStringLiteral("记录数"));
        QVERIFY(!form.columnBox(QStringLiteral("车数"))->isHidden());
        for (const ReportColumns::Column &c : ReportColumns::all())
            QVERIFY(!form.columnBox(c.column)->isChecked());
        // A new definition starts on single records (rdb_mx), with the column list read-only and
        // the type field hidden.
        QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("rdb_mx"))->isChecked());
        QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("DBEdit4"))->isReadOnly());
        QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("DBEdit3"))->isHidden());

        // The caption only labels the box: the statement is made of column names.
        typeName(form, QStringLiteral("毛重日报"));
        tick(form, {QStringLiteral("毛重")});
        form.storeDefinition();
        // The column name is quoted into the statement, not the caption.
        QCOMPARE(reportDefinitions().current().bbsql, QStringLiteral("  select  \"毛重\"  from dict_czjl "));
    }

    void confirmStoresANewDefinitionOnceAndKeepsEditingIt()
    {
        ReportDefinitionSet &set = reportDefinitions();
        set.append();
        set.buffer().bblxbh = 2;
        ReportDefinitionForm form(set);
        // The set's buffered type number shows in DBEdit3.
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("DBEdit3"))->text(), QStringLiteral("2"));
        // The name keeps its quotes both in bbmc and in the template path made from it.
        typeName(form, QStringLiteral("O'Neil \"月\"报"));
        form.findChild<QPlainTextEdit *>(QStringLiteral("DBMemo1"))->setPlainText(QStringLiteral("按车汇总"));
        tick(form, {QStringLiteral("车号"), QStringLiteral("毛重"), QStringLiteral("净重")});
        // rdb_hz picks the summary, and SpeedButton1 is the confirm button.
        form.findChild<QRadioButton *>(QStringLiteral("rdb_hz"))->setChecked(true);
        form.findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();

        // The template path is Report\<name>.rls in the program folder.
        const QString path = ProgramFolder::filePath(QStringLiteral("Report\\O'Neil \"月\"报.rls"));
        const QString sql =
            QStringLiteral("  select  \"车号\",sum(\"毛重\") as \"毛重\",sum(\"净重\") as \"净重\"  from "
                           "dict_czjl  group by \"车号\"");
        QStringList rows = storedRows();
        QCOMPARE(rows.size(), 1);
        // bbbh is given by the database, so it is read from the stored row's first field.
        const QString id = rows.first().section(QLatin1Char('|'), 0, 0);
        QCOMPARE(rows.first(),
                 id + QStringLiteral("|2|O'Neil \"月\"报|按车汇总|车号,毛重,净重|") + sql + "|" + path);
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("DBEdit4"))->text(),
                 QStringLiteral("车号,毛重,净重"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->text(), path);
        // After the first store the set is in Edit, so the next confirm changes this row rather
        // than inserting another.
        QCOMPARE(set.state(), ReportDefinitionSet::State::Edit);

        // A second confirmation changes the same row.
        form.columnBox(QStringLiteral("净重"))->setChecked(false);
        // With 净重 unticked, the same row's jdm becomes 车号,毛重.
        form.storeDefinition();
        rows = storedRows();
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().startsWith(id + QStringLiteral("|2|")));
        QVERIFY(rows.first().contains(QStringLiteral("|车号,毛重|")));
        QCOMPARE(set.count(), 1);
        QCOMPARE(set.current().bbbh.toString(), id);

        // Cancel after a store returns the set to Browse and leaves the stored row as it is.
        form.cancelDefinition();
        QCOMPARE(set.state(), ReportDefinitionSet::State::Browse);
        QCOMPARE(storedRows().size(), 1);
    }

    void cancelDropsAnUnstoredNewRow()
    {
        ReportDefinitionSet &set = reportDefinitions();
        set.append();
        QCOMPARE(set.rowCount(), 1);
        ReportDefinitionForm form(set);
        typeName(form, QStringLiteral("不保存"));
        // SpeedButton2 cancels; the unstored appended row is dropped, so rowCount falls from 1 to
        // 0.
        form.findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->click();
        QCOMPARE(set.state(), ReportDefinitionSet::State::Browse);
        QCOMPARE(set.rowCount(), 0);
        QVERIFY(storedRows().isEmpty());
    }

    void editingChangesTheCurrentRowOnly()
    {
        // Two definitions, A and B, both of type 1, so the set orders them by bbbh and B is row 1.
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into jl_bbgl (bblxbh, bbmc, jdm, bbsql) values (1, 'A', '车号', 'x')")));
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into jl_bbgl (bblxbh, bbmc, jdm, bbsql) values (1, 'B', '车号', 'y')")));
        ReportDefinitionSet &set = reportDefinitions();
        // reopen reads the two new rows into the set before row 1 is chosen for editing.
        QVERIFY(set.reopen(nullptr));
        set.setCurrentRow(1);
        QVERIFY(set.edit());
        ReportDefinitionForm form(set);
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("DBEdit2"))->text(), QStringLiteral("B"));
        // The stored columns are not read back: the boxes start unticked.
        QVERIFY(!form.columnBox(QStringLiteral("车号"))->isChecked());
        typeName(form, QStringLiteral("B2"));
        tick(form, {QStringLiteral("品名")});
        form.storeDefinition();
        const QStringList rows = storedRows();
        QCOMPARE(rows.size(), 2);
        // Row A is untouched. B2 has an empty description and 品名 as its only column.
        QVERIFY(rows.at(0).contains(QStringLiteral("|A||车号|x|")));
        QVERIFY(rows.at(1).contains(QStringLiteral("|B2||品名|")));
        form.cancelDefinition();
        // A cancel after a confirmation keeps what was stored.
        QCOMPARE(set.at(1).bbmc, QStringLiteral("B2"));
    }

    // Another station changed the definition's columns, or renamed it, while this one changes the same:
    // one question, naming the field as the form shows it. The statement goes with the column list and
    // the template path with the name, so the row keeps this station's change or the other's, whole.
    void aDefinitionChangedOnBothSidesIsAskedOnce_data()
    {
        QTest::addColumn<bool>("rename"); // the name changed on both sides; otherwise the columns
        QTest::addColumn<bool>("replace");
        QTest::newRow("columns, yes") << false << true;
        QTest::newRow("columns, no") << false << false;
        QTest::newRow("name, yes") << true << true;
        QTest::newRow("name, no") << true << false;
    }
    void aDefinitionChangedOnBothSidesIsAskedOnce()
    {
        QFETCH(bool, rename);
        QFETCH(bool, replace);
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into jl_bbgl (bblxbh, bbmc, bbms, bbsql, bblj, jdm) "
                           "values (1, '日报', '', ?, ?, '车号')"),
            {statementOf({QStringLiteral("车号")}), ReportTemplatePathFor(QStringLiteral("日报"))}));
        ReportDefinitionSet &set = reportDefinitions();
        QVERIFY(set.reopen(nullptr));
        QVERIFY(set.edit());
        ReportDefinitionForm form(set);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // On a rename this station keeps 车号 alone; otherwise it ticks 车号 and 毛重, against the other
        // station's 车号 and 净重.
        const QStringList ours = rename ? QStringList{QStringLiteral("车号")}
                                        : QStringList{QStringLiteral("车号"), QStringLiteral("毛重")};
        for (const QString &column : ours) {
            QCheckBox *box = form.columnBox(column);
            // A person-like click near the box's left edge, at half its height.
            clickAsPerson(box, QPoint(8, box->height() / 2));
            QVERIFY(box->isChecked());
        }
        if (rename) {
            clickAsPerson(form.findChild<QLineEdit *>(QStringLiteral("DBEdit2")));
            // Ctrl+A selects the existing name so that typing replaces it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            typeIntoFocus(QStringLiteral("本站日报"));
        }
        // A second connection to the same database file changes the row after this form loaded it
        // and before confirm.
        SecondStation other(m_folder->databasePath());
        if (rename)
            other.exec(QStringLiteral("update jl_bbgl set bbmc='站二日报', bblj=?"),
                       {ReportTemplatePathFor(QStringLiteral("站二日报"))});
        else
            other.exec(QStringLiteral("update jl_bbgl set jdm='车号,净重', bbsql=?"),
                       {statementOf({QStringLiteral("车号"), QStringLiteral("净重")})});
        // Taken after the other station's change, so changes lists only what this station's store
        // may add.
        const QVariantMap before = storedRow(QStringLiteral("jl_bbgl"), QStringLiteral("bblxbh=1"));
        MessageLayer::clearShown();
        // The queued answer replies to the one conflict question that the confirm click raises.
        MessageLayer::queueAnswer(replace ? QMessageBox::Yes : QMessageBox::No);
        clickAsPerson(form.findChild<QPushButton *>(QStringLiteral("SpeedButton1")));
        const QVector<MessageLayer::Shown> shown = MessageLayer::shown();
        QCOMPARE(shown.size(), 1);
        // One Yes/No question, naming the field by its caption.
        QCOMPARE(shown.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY2(
            shown.first().text.contains(rename ? QStringLiteral("“报表名称”") : QStringLiteral("“字段名称”")),
            qPrintable(shown.first().text));
        QVariantMap changes;
        // Yes keeps this station's pair whole: name with template path, or column list with
        // statement. No keeps the other station's row unchanged.
        if (replace && rename) {
            changes = {{QStringLiteral("bbmc"), QStringLiteral("本站日报")},
                       {QStringLiteral("bblj"), ReportTemplatePathFor(QStringLiteral("本站日报"))}};
        } else if (replace) {
            changes = {{QStringLiteral("jdm"), QStringLiteral("车号,毛重")},
                       {QStringLiteral("bbsql"), statementOf(ours)}};
        }
        QString why;
        QVERIFY2(rowIsAsExpected(before, storedRow(QStringLiteral("jl_bbgl"), QStringLiteral("bblxbh=1")),
                                 changes, &why),
                 qPrintable(why));
        // The form goes on with the row as stored.
        const QVariantMap after = storedRow(QStringLiteral("jl_bbgl"), QStringLiteral("bblxbh=1"));
        // After the store, the form shows the row as it now stands in the database.
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("DBEdit2"))->text(),
                 after.value(QStringLiteral("bbmc")).toString());
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("DBEdit4"))->text(),
                 after.value(QStringLiteral("jdm")).toString());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dropColumn");
        QTest::addColumn<QString>("message");
        // The name becomes Report\<name>.rls: the rule of every file name the program takes from a setting.
        const QString notAFile = QStringLiteral("报表名称不能用作报表模板的文件名：");
        // Names with a path part are refused before anything is composed.
        QTest::newRow("path in the name")
            << QStringLiteral("..\\..\\x") << false
            << notAFile + QStringLiteral("文件名“..\\..\\x”不能含有路径（/、\\ 或 :）");
        QTest::newRow("slash in the name")
            << QStringLiteral("a/b") << false
            << notAFile + QStringLiteral("文件名“a/b”不能含有路径（/、\\ 或 :）");
        QTest::newRow("no name") << QStringLiteral("  ") << false
                                 << notAFile + QStringLiteral("文件名不能为空");
        // After 品名 is renamed, ticking it names a column the table lacks.
        QTest::newRow("column missing")
            << QStringLiteral("好") << true << QStringLiteral("称重记录中没有字段“品名”，无法生成报表！");
    }

    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(bool, dropColumn);
        QFETCH(QString, message);
        if (dropColumn)
            QVERIFY(ExecSQLStr(QStringLiteral("alter table DICT_CZJL rename column 品名 to 品名x")));
        ReportDefinitionSet &set = reportDefinitions();
        set.append();
        ReportDefinitionForm form(set);
        typeName(form, name);
        tick(form, {QStringLiteral("品名")});
        form.storeDefinition();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        QVERIFY(storedRows().isEmpty());
        // After a refusal nothing is stored, and the set stays in Insert.
        QCOMPARE(set.state(), ReportDefinitionSet::State::Insert);
    }

    void aFailedStoreIsShownAndKeepsTheRow()
    {
        // The trigger aborts every insert into jl_bbgl, so the store fails in the database itself.
        QVERIFY(ExecSQLStr(QStringLiteral("create trigger no_reports before insert on jl_bbgl begin "
                                          "select raise(abort, 'jl_bbgl is read-only'); end")));
        ReportDefinitionSet &set = reportDefinitions();
        set.append();
        ReportDefinitionForm form(set);
        typeName(form, QStringLiteral("日报"));
        tick(form, {QStringLiteral("车号")});
        form.storeDefinition();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("jl_bbgl is read-only")));
        QCOMPARE(set.state(), ReportDefinitionSet::State::Insert);
        // The buffer keeps the typed name, so the operator's entry survives the failure.
        QCOMPARE(set.buffer().bbmc, QStringLiteral("日报"));
        QVERIFY(storedRows().isEmpty());
    }
};

QTEST_MAIN(TestReportDefinition)
#include "test_reportdefinition.moc"

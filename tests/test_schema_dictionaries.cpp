/*
 * Checks the program's dictionary tables: their columns in insert order, table names that reach
 * the same table in either letter case, codes, mnemonics and task numbers that match regardless of
 * case, rows numbered by the table itself, and a per-table write count kept in record_changes for
 * the dictionaries the drop-down lists read. Each test gets its own connected ProgramFolderFixture
 * from init and loses it in cleanup, so no test sees another's rows. The count tests snapshot the
 * counts, write through this connection or through a SecondStation opened on the same database
 * file, and compare. The last test drops the counting triggers and rows and reconnects, expecting
 * ConnectDB to rebuild them.
 */
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "tablecolumns.h"

#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "secondstation.h"
#include "weighing/records/pickerrules.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// The nine contact columns that follow the code and name columns in the five unit dictionaries
// below, in their insert order.
QStringList contactBlock()
{
    return {QStringLiteral("助记符"), QStringLiteral("地址"),  QStringLiteral("联系人"),
            QStringLiteral("电话"),   QStringLiteral("Email"), QStringLiteral("开户行"),
            QStringLiteral("帐号"),   QStringLiteral("税号"),  QStringLiteral("备注")};
}

// Returns -1 when the query fails or record_changes has no row for the table, so a table without a
// count is told apart from one whose count is zero.
qlonglong writesOf(const QString &table)
{
    QSqlQuery q(DM().mainConnect());
    q.prepare(QStringLiteral("select changes from record_changes where table_name=?"));
    q.addBindValue(table);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// The tables the weighing screen's drop-down lists read, each once.
QStringList listedTables()
{
    QStringList tables;
    // A table read by several lists is kept once, at its first place, so the order of this list is
    // the order of the drop-down lists.
    for (const PickerRules::DropDownList &list : PickerRules::dropDownLists())
        if (!tables.contains(list.table))
            tables << list.table;
    return tables;
}

} // namespace

class TestSchemaDictionaries : public QObject
{
    Q_OBJECT
private slots:
    // A failed connect fails the test here, before its body runs.
    void init()
    {
        m_fixture = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_fixture->connect());
    }
    // Destroying the fixture here means the next test's init starts from a new one.
    void cleanup() { m_fixture.reset(); }

    void columnsInInsertOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // The table name doubles as the row's tag, which QTest::newRow takes as a C string.
        auto row = [](const char *table, QStringList cols) {
            QTest::newRow(table) << QString::fromUtf8(table) << cols;
        };
        row("Dict_SSJC", {QStringLiteral("省市名称"), QStringLiteral("省市简称")});
        // The explicit QStringList makes the plus a list concatenation.
        row("Dict_DWName", QStringList{QStringLiteral("编码"), QStringLiteral("供货单位")} + contactBlock());
        row("Dict_WHName", QStringList{QStringLiteral("编码"), QStringLiteral("运货单位")} + contactBlock());
        row("Dict_DLSName",
            QStringList{QStringLiteral("单位编码"), QStringLiteral("单位名称")} + contactBlock());
        row("Dict_THName",
            QStringList{QStringLiteral("单位编码"), QStringLiteral("提货单位")} + contactBlock());
        row("Dict_CMName", QStringList{QStringLiteral("编码"), QStringLiteral("原皮重")} + contactBlock());
        row("DICT_YWLX", {QStringLiteral("编码"), QStringLiteral("业务类别"), QStringLiteral("助记符")});
        row("Dict_HWName", {QStringLiteral("编码"), QStringLiteral("品名"), QStringLiteral("助记符"),
                            QStringLiteral("备注"), QStringLiteral("单件重量")});
        row("dict_gg", {QStringLiteral("序号"), QStringLiteral("品名"), QStringLiteral("规格")});
        row("Dict_CWName", {QStringLiteral("编码"), QStringLiteral("货位"), QStringLiteral("助记符"),
                            QStringLiteral("备注"), QStringLiteral("金额")});
        row("Dict_FHRY", {QStringLiteral("车号"), QStringLiteral("发货人"), QStringLiteral("助记符"),
                          QStringLiteral("电话"), QStringLiteral("备注")});
        row("Dict_Car", {QStringLiteral("车号"), QStringLiteral("执行标准"), QStringLiteral("助记符"),
                         QStringLiteral("身份证"), QStringLiteral("电话"), QStringLiteral("备注")});
        row("Dict_shry", {QStringLiteral("编码"), QStringLiteral("执行标准"), QStringLiteral("助记符"),
                          QStringLiteral("电话"), QStringLiteral("备注")});
        row("t_hgyy_t", {QStringLiteral("编码"), QStringLiteral("合格原因")});
        row("t_bhgyy_t", {QStringLiteral("编码"), QStringLiteral("不合格原因")});
        row("dict_jhgl", {QStringLiteral("流水号"), QStringLiteral("计划单号"), QStringLiteral("任务号"),
                          QStringLiteral("是否完成"), QStringLiteral("业务类别"), QStringLiteral("计划数量"),
                          QStringLiteral("完成数量"), QStringLiteral("货物名称"), QStringLiteral("货主名称"),
                          QStringLiteral("规格"), QStringLiteral("计划价格"), QStringLiteral("供货单位"),
                          QStringLiteral("收货单位"), QStringLiteral("备注")});
    }
    void columnsInInsertOrder()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // The whole list is compared, so a missing, extra or moved column fails, not just a wrong
        // name.
        QCOMPARE(tableColumns(table), columns);
    }

    // The program spells these two table names in two letter cases.
    void tableNamesIgnoreCase()
    {
        // The insert names Dict_gg and the count names dict_gg; the count is one only if both
        // spellings reach the same table.
        QVERIFY(SqlKit::exec(QStringLiteral("insert into Dict_gg (品名, 规格) values (?, ?)"),
                             {QStringLiteral("钢材"), QStringLiteral("Φ12")}));
        QCOMPARE(SqlKit::count(QStringLiteral("dict_gg")), 1);
        QVERIFY(SqlKit::exec(
            QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 计划数量) values (?, ?, ?)"),
            {QStringLiteral("JH1001"), QStringLiteral("JH1001-01"), 10}));
        QCOMPARE(SqlKit::count(QStringLiteral("Dict_jhgl")), 1);
    }

    void codesCompareWithoutCase()
    {
        // The code is stored lower case so the lookup with AB01 and the pattern %ACM% show that
        // both equality and like ignore case.
        QVERIFY(
            SqlKit::exec(QStringLiteral("insert into Dict_DWName (编码, 供货单位, 助记符) values (?, ?, ?)"),
                         {QStringLiteral("ab01"), QStringLiteral("Acme"), QStringLiteral("acm")}));
        QCOMPARE(
            SqlKit::count(QStringLiteral("Dict_DWName"), QStringLiteral("编码=?"), {QStringLiteral("AB01")}),
            1);
        QCOMPARE(SqlKit::count(QStringLiteral("Dict_DWName"), QStringLiteral("助记符 like ?"),
                               {QStringLiteral("%ACM%")}),
                 1);
        // A key typed twice is refused by the table as well as by the forms.
        QVERIFY(!SqlKit::tryExec(QStringLiteral("insert into Dict_DWName (编码, 供货单位) values (?, ?)"),
                                 {QStringLiteral("AB01"), QStringLiteral("Other")}));
    }

    void numberedTablesGrow()
    {
        // Three rows share the same 品名 and leave 序号 out; three distinct 序号 values show that the
        // table numbers each row itself.
        for (int i = 0; i < 3; ++i)
            QVERIFY(SqlKit::exec(QStringLiteral("insert into dict_gg (品名, 规格) values (?, ?)"),
                                 {QStringLiteral("钢材"), QStringLiteral("规格%1").arg(i)}));
        QCOMPARE(SqlKit::first(QStringLiteral("select count(distinct 序号) from dict_gg")).toInt(), 3);
        // Traced: the rows hold 1.5 and 2, the update matches both through the lower-case t-01 and
        // adds 3, giving 4.5 and 5; the sum 9.5 times 10 is 95. A case-sensitive match would leave
        // 3.5, giving 35.
        QVERIFY(SqlKit::exec(QStringLiteral("insert into dict_jhgl (任务号, 完成数量) values (?, ?)"),
                             {QStringLiteral("T-01"), 1.5}));
        QVERIFY(SqlKit::exec(QStringLiteral("insert into dict_jhgl (任务号, 完成数量) values (?, ?)"),
                             {QStringLiteral("T-01"), 2}));
        QVERIFY(SqlKit::exec(QStringLiteral("update dict_jhgl set 完成数量=完成数量+? where 任务号=?"),
                             {3, QStringLiteral("t-01")}));
        QCOMPARE(SqlKit::first(QStringLiteral("select sum(完成数量)*10 from dict_jhgl")).toInt(), 95);
    }

    // Every write of a dictionary a drop-down list reads is counted, whichever station writes it, so
    // that a list read ahead is known to be stale; the other dictionaries' counts stay.
    void everyWriteOfAListedDictionaryIsCounted_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("otherStation");
        // Each entry gives the listed table name, an insert, and a text column the updates below
        // can set; the Dict_gg entry inserts through dict_gg, so the count is read under the
        // listed spelling while the write uses the other.
        const struct
        {
            const char *table, *insert, *column;
        } tables[] = {
            {"Dict_FHRY", "insert into Dict_FHRY (车号, 发货人) values ('京A1', '甲')", "发货人"},
            {"Dict_Car", "insert into Dict_Car (车号, 执行标准) values ('京A1', '王五')", "执行标准"},
            {"Dict_gg", "insert into dict_gg (品名, 规格) values ('煤', '一级')", "规格"},
            {"Dict_DLSName", "insert into Dict_DLSName (单位编码, 单位名称) values ('01', '甲')", "单位名称"},
            {"Dict_WHName", "insert into Dict_WHName (编码, 运货单位) values ('01', '甲')", "运货单位"},
            {"Dict_THName", "insert into Dict_THName (单位编码, 提货单位) values ('01', '甲')", "提货单位"},
            {"DICT_YWLX", "insert into DICT_YWLX (编码, 业务类别) values ('01', '采购')", "业务类别"},
            {"Dict_DWName", "insert into Dict_DWName (编码, 供货单位) values ('01', '甲矿')", "供货单位"},
            {"Dict_HWName", "insert into Dict_HWName (编码, 品名) values ('01', '煤')", "品名"},
            {"Dict_BanCi", "insert into Dict_BanCi (cID, cBanCi) values ('9', '夜')", "cBanCi"},
            {"Dict_CWName", "insert into Dict_CWName (编码, 货位) values ('01', '一号库')", "货位"},
        };
        QStringList covered;
        for (const auto &t : tables) {
            covered << QString::fromUtf8(t.table);
            // Every table gets two rows: one written through the main connection and one through a
            // second station.
            for (const bool other : {false, true})
                QTest::newRow(qPrintable(QString::fromUtf8(t.table) + (other ? ", another station" : "")))
                    << QString::fromUtf8(t.table) << QString::fromUtf8(t.insert)
                    << QString::fromUtf8(t.column) << other;
        }
        // The covered tables must equal the listed ones in the same order, so a drop-down list
        // added without an entry here fails this data function.
        QCOMPARE(covered, listedTables());
    }
    void everyWriteOfAListedDictionaryIsCounted()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        QFETCH(QString, column);
        QFETCH(bool, otherStation);
        // Counts of all listed tables are taken before any write so that the end of the test can
        // check none but the written table moved.
        QMap<QString, qlonglong> before;
        for (const QString &t : listedTables())
            before.insert(t, writesOf(t));
        // The written table must already have a count row; writesOf gives -1 otherwise.
        QVERIFY(before.value(table) >= 0);
        std::unique_ptr<SecondStation> other;
        if (otherStation)
            other = std::make_unique<SecondStation>(m_fixture->databasePath());
        // Through the second station the statement's result is not checked; on the main connection
        // a failure reports the SQL.
        const auto write = [&](const QString &sql) {
            if (other)
                other->exec(sql);
            else
                QVERIFY2(SqlKit::exec(sql), qPrintable(sql));
        };
        write(insert);
        QCOMPARE(writesOf(table), before.value(table) + 1);
        // Every row an update or delete touches (the seeded shifts too); one that touches none, none.
        const int rows = SqlKit::first(QStringLiteral("select count(*) from %1").arg(table)).toInt();
        write(QStringLiteral("update %1 set %2='x'").arg(table, column));
        QCOMPARE(writesOf(table), before.value(table) + 1 + rows);
        write(QStringLiteral("update %1 set %2='y' where %2='none'").arg(table, column));
        write(QStringLiteral("delete from %1").arg(table));
        QCOMPARE(writesOf(table), before.value(table) + 1 + 2 * rows);
        // Writes to one dictionary must leave every other listed dictionary's count as it was.
        for (const QString &t : listedTables())
            if (t != table)
                QCOMPARE(writesOf(t), before.value(t));
    }

    // A database made before the dictionaries were counted gets their counts and triggers when the
    // program connects.
    void anOlderDatabaseGetsTheDictionaryCountsWhenItConnects()
    {
        // Each listed table has three triggers named TR_<table>_<event>; each drop must succeed,
        // so all of them must exist beforehand.
        for (const QString &table : listedTables())
            for (const char *event : {"INSERT", "UPDATE", "DELETE"})
                QVERIFY(SqlKit::exec(
                    QStringLiteral("drop trigger TR_%1_%2").arg(table, QString::fromLatin1(event))));
        // All count rows go except the one for DICT_CZJL_first, leaving the database as one made
        // before the dictionaries were counted.
        QVERIFY(
            SqlKit::exec(QStringLiteral("delete from record_changes where table_name<>'DICT_CZJL_first'")));
        // The main connection is closed and opened again on the same file so that ConnectDB's
        // upgrade work runs.
        DM().closeMain();
        QVERIFY(ConnectDB(LocPara::accessConnectionString(m_fixture->databasePath(), {})));
        // ErrorLog.txt must not mention ConnectDB, meaning rebuilding the counts and triggers
        // logged no failure.
        QVERIFY(!m_fixture->readFile(QStringLiteral("ErrorLog.txt")).contains("ConnectDB"));
        // Each listed dictionary gets its count row back, starting at zero.
        for (const QString &table : listedTables())
            QCOMPARE(writesOf(table), qlonglong(0));
        // One insert raising the count to one shows the insert trigger is back.
        QVERIFY(
            SqlKit::exec(QStringLiteral("insert into Dict_DWName (编码, 供货单位) values ('S1', '甲矿')")));
        QCOMPARE(writesOf(QStringLiteral("Dict_DWName")), qlonglong(1));
        // Connecting again changes nothing.
        DM().closeMain();
        // A second connect must not reset the existing count to zero nor log a ConnectDB error.
        QVERIFY(ConnectDB(LocPara::accessConnectionString(m_fixture->databasePath(), {})));
        QCOMPARE(writesOf(QStringLiteral("Dict_DWName")), qlonglong(1));
        QVERIFY(!m_fixture->readFile(QStringLiteral("ErrorLog.txt")).contains("ConnectDB"));
    }

private:
    // Owned by the test object; replaced in each init and released in each cleanup.
    std::unique_ptr<ProgramFolderFixture> m_fixture;
};

// Runs the slots with a core application and no GUI; the moc include supplies the meta-object code
// for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestSchemaDictionaries)
#include "test_schema_dictionaries.moc"

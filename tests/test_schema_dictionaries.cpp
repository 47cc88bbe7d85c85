#include "programfolderfixture.h"
#include "sqlkit.h"
#include "tablecolumns.h"

#include "frame/datamodule.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

QStringList contactBlock()
{
    return {QStringLiteral("助记符"), QStringLiteral("地址"),  QStringLiteral("联系人"),
            QStringLiteral("电话"),   QStringLiteral("Email"), QStringLiteral("开户行"),
            QStringLiteral("帐号"),   QStringLiteral("税号"),  QStringLiteral("备注")};
}

} // namespace

class TestSchemaDictionaries : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_fixture = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_fixture->connect());
    }
    void cleanup() { m_fixture.reset(); }

    void columnsInInsertOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        auto row = [](const char *table, QStringList cols) {
            QTest::newRow(table) << QString::fromUtf8(table) << cols;
        };
        row("Dict_SSJC", {QStringLiteral("省市名称"), QStringLiteral("省市简称")});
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
        QCOMPARE(tableColumns(table), columns);
    }

    // The program spells these two table names in two letter cases.
    void tableNamesIgnoreCase()
    {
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
        for (int i = 0; i < 3; ++i)
            QVERIFY(SqlKit::exec(QStringLiteral("insert into dict_gg (品名, 规格) values (?, ?)"),
                                 {QStringLiteral("钢材"), QStringLiteral("规格%1").arg(i)}));
        QCOMPARE(SqlKit::first(QStringLiteral("select count(distinct 序号) from dict_gg")).toInt(), 3);
        QVERIFY(SqlKit::exec(QStringLiteral("insert into dict_jhgl (任务号, 完成数量) values (?, ?)"),
                             {QStringLiteral("T-01"), 1.5}));
        QVERIFY(SqlKit::exec(QStringLiteral("insert into dict_jhgl (任务号, 完成数量) values (?, ?)"),
                             {QStringLiteral("T-01"), 2}));
        QVERIFY(SqlKit::exec(QStringLiteral("update dict_jhgl set 完成数量=完成数量+? where 任务号=?"),
                             {3, QStringLiteral("t-01")}));
        QCOMPARE(SqlKit::first(QStringLiteral("select sum(完成数量)*10 from dict_jhgl")).toInt(), 95);
    }

private:
    std::unique_ptr<ProgramFolderFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestSchemaDictionaries)
#include "test_schema_dictionaries.moc"

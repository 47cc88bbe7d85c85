/*
 * Checks the box-check schema that the fixture's database carries: the column order of each table
 * and view, history twins, defaults, and views that join in product names. It also covers field
 * captions, the seeded employees, and the BoxCheckTables helpers for splitting delivery note
 * numbers, writing plain decimals, reading switches and moving rows to history tables. Each test
 * gets a newly connected fixture with MessageLayer in test mode; cleanup drops the fixture and
 * then resets shared state.
 */
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "tablecolumns.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/listbuilders.h"
#include "frame/sharedstate.h"
#include "masterdata/boxchecktables.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

QStringList names(const char *list)
{
    // Splits on single spaces, e.g. "a b" gives {"a", "b"}; a double space would produce an empty
    // name, so the lists use one space between names.
    return QString::fromUtf8(list).split(QLatin1Char(' '));
}

} // namespace

class TestBoxCheckSchema : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        MessageLayer::setTestMode(true);
        m_fixture = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_fixture->connect());
    }
    void cleanup()
    {
        // The fixture is released before shared state is reset.
        m_fixture.reset();
        resetSharedState();
    }

    void columnsInOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // One list serves both a table and its history twin, so the two must match column for
        // column and in the same order.
        const QStringList shipping =
            names("发货单号 产品编号 产品数量 库位 合计重量 箱子型号 单件重量 订单号 箱号 帐号 导入时间 "
                  "特殊产品重量上限 特殊产品重量下限 整箱重量 合格标志 标志");
        const QStringList products = names("产品编号 产品名称 条形码 属性");
        const QStringList sweeps = names("序号 周转箱箱号 标准箱箱号 扫描人员 扫描时间 标志");
        QTest::newRow("shipping") << QStringLiteral("t_pd_packing_check_t") << shipping;
        QTest::newRow("shipping history") << QStringLiteral("t_pd_packing_check_t_HIS") << shipping;
        QTest::newRow("products") << QStringLiteral("t_base_pd_t") << products;
        QTest::newRow("products history") << QStringLiteral("t_base_pd_t_his") << products;
        QTest::newRow("sweeps") << QStringLiteral("t_boxsweep_t") << sweeps;
        QTest::newRow("sweeps history") << QStringLiteral("t_boxsweep_t_his") << sweeps;
        QTest::newRow("special products")
            << QStringLiteral("t_product_list_t") << names("序号 产品编号 开始时间 结束时间");
        QTest::newRow("special view")
            << QStringLiteral("t_view_tscp_t") << names("序号 特殊产品编号 特殊产品名称 起始时间 结束时间");
        QTest::newRow("tolerances") << QStringLiteral("t_dict_tscpwc_t")
                                    << names("特殊产品编号 准许误差 误差类型");
        QTest::newRow("tolerance view")
            << QStringLiteral("t_view_tscpwc_t") << names("特殊产品编号 特殊产品名称 准许误差 误差类型");
        QTest::newRow("standard boxes")
            << QStringLiteral("t_standard_set_t") << names("空箱型号 重量 整箱重量增加");
        QTest::newRow("pickers") << QStringLiteral("t_agein_emp_t")
                                 << names("序号 库位 摆货人编号 摆货人姓名 起始时间 结束时间");
        QTest::newRow("blacklist") << QStringLiteral("t_black_list_product_t")
                                   << names("序号 帐号 起始时间 结束时间");
        QTest::newRow("blacklist products")
            << QStringLiteral("t_agein_list_product_t") << names("序号 帐号 产品编号 起始时间 结束时间");
        QTest::newRow("blacklist view")
            << QStringLiteral("t_view_hmdtscp_t") << names("序号 帐号 产品编号 产品名称 起始时间 结束时间");
        QTest::newRow("turnover boxes") << QStringLiteral("t_boxreturn_t") << names("周转箱编号 重量");
        QTest::newRow("re-checks") << QStringLiteral("t_boxcheck_t")
                                   << names("序号 箱号 产品编码 数量 扫描人员 时间");
        QTest::newRow("pickers per note")
            << QStringLiteral("t_jhry_chd_t") << names("序号 发货单号 捡货人员");
        QTest::newRow("employees") << QStringLiteral("t_yzxm_t") << names("员工编号 姓名");
    }
    // The comparison is exact, so an added, missing or reordered column fails.
    void columnsInOrder()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QCOMPARE(tableColumns(table), columns);
    }

    void extraWeightsAndBoxTableHaveHistoryTwins()
    {
        // Only three named columns are required in the extra weights table; its full layout is not
        // fixed here.
        const QStringList extra = tableColumns(QStringLiteral("t_other_product_set_t"));
        for (const char *c : {"是非", "箱号", "附加重量"})
            QVERIFY(extra.contains(QString::fromUtf8(c)));
        // The non-empty check keeps the twin comparison from passing on two absent tables, each
        // giving an empty list.
        QVERIFY(!tableColumns(QStringLiteral("t_box_fbzx_t")).isEmpty());
        QCOMPARE(tableColumns(QStringLiteral("t_box_fbzx_t_his")),
                 tableColumns(QStringLiteral("t_box_fbzx_t")));
    }

    // Two inserts without 序号 must get numbers exactly one apart, and 标志 must default to the text
    // "0".
    void numberedRowsAndDefaults()
    {
        QVERIFY(
            SqlKit::exec(QStringLiteral("insert into t_boxsweep_t (周转箱箱号, 标准箱箱号) values (?, ?)"),
                         {QStringLiteral("Z1"), QStringLiteral("12345678-0001")}));
        QVERIFY(
            SqlKit::exec(QStringLiteral("insert into t_boxsweep_t (周转箱箱号, 标准箱箱号) values (?, ?)"),
                         {QStringLiteral("Z2"), QStringLiteral("12345678-0002")}));
        QCOMPARE(
            SqlKit::first(QStringLiteral("select 标志 from t_boxsweep_t where 周转箱箱号='Z1'")).toString(),
            QStringLiteral("0"));
        QCOMPARE(SqlKit::first(QStringLiteral("select max(序号) - min(序号) from t_boxsweep_t")).toInt(), 1);
    }

    void viewsNameTheProducts()
    {
        QVERIFY(SqlKit::exec(
            QStringLiteral("insert into t_base_pd_t (产品编号, 产品名称) values ('P01', '螺丝')")));
        // P02 has a tolerance but no product row, so the view keeps it with a null name and the
        // count below is 2, not 1.
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_dict_tscpwc_t values ('P01', 0.5, 'W')")));
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_dict_tscpwc_t values ('P02', 3, 'P')")));
        QVERIFY(SqlKit::exec(
            QStringLiteral("insert into t_product_list_t (产品编号, 开始时间, 结束时间) values ('P01', "
                           "'2024-01-01', '2024-01-31')")));
        QVERIFY(SqlKit::exec(
            QStringLiteral("insert into t_agein_list_product_t (帐号, 产品编号, 起始时间, 结束时间) values "
                           "('A1', 'P01', '2024-01-01', '2024-01-31')")));
        QCOMPARE(
            SqlKit::first(QStringLiteral("select 特殊产品名称 from t_view_tscpwc_t where 特殊产品编号='P01'"))
                .toString(),
            QStringLiteral("螺丝"));
        QVERIFY(
            SqlKit::first(QStringLiteral("select 特殊产品名称 from t_view_tscpwc_t where 特殊产品编号='P02'"))
                .isNull());
        QCOMPARE(SqlKit::count(QStringLiteral("t_view_tscpwc_t")), 2);
        QCOMPARE(SqlKit::first(
                     QStringLiteral("select 特殊产品名称 from t_view_tscp_t where 起始时间>='2024-01-01' and "
                                    "结束时间<='2024-01-31'"))
                     .toString(),
                 QStringLiteral("螺丝"));
        QCOMPARE(
            SqlKit::first(QStringLiteral("select 产品名称 from t_view_hmdtscp_t where 帐号='A1'")).toString(),
            QStringLiteral("螺丝"));
    }

    void everyListedTableHasItsCaptions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("tolerances") << QStringLiteral("t_view_tscpwc_t") << names("特殊产品编号");
        QTest::newRow("standard boxes") << QStringLiteral("t_standard_set_t") << names("空箱型号");
        QTest::newRow("pickers") << QStringLiteral("t_agein_emp_t") << names("序号");
        QTest::newRow("blacklist") << QStringLiteral("t_black_list_product_t") << names("序号");
        QTest::newRow("blacklist products") << QStringLiteral("t_view_hmdtscp_t") << names("序号");
        QTest::newRow("special products") << QStringLiteral("t_view_tscp_t") << names("序号");
        QTest::newRow("pickers per note") << QStringLiteral("t_jhry_chd_t") << names("序号");
        QTest::newRow("sweeps") << QStringLiteral("t_boxsweep_t") << names("序号");
        QTest::newRow("re-checks") << QStringLiteral("t_boxcheck_t") << names("序号");
        QTest::newRow("turnover boxes") << QStringLiteral("t_boxreturn_t") << names("周转箱编号");
        QTest::newRow("shipping") << QStringLiteral("t_pd_packing_check_t") << names("发货单号 产品编号");
        QTest::newRow("products") << QStringLiteral("t_base_pd_t") << names("产品编号");
    }
    // LoadFieldCaptions fills parallel columns and titles lists; the column list must equal the
    // real table columns, in order.
    void everyListedTableHasItsCaptions()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, keys);
        ListSource source;
        QVERIFY(LoadFieldCaptions(table, &source));
        // Every real column is listed, and a key is listed under its own name.
        QCOMPARE(source.columns, tableColumns(table));
        for (const QString &key : keys) {
            // indexOf gives -1 for a key missing from the columns, caught before titles is
            // indexed.
            const int at = int(source.columns.indexOf(key));
            QVERIFY2(at >= 0, qPrintable(key));
            QCOMPARE(source.titles.at(at), key);
        }
    }

    void employeesComeWithTheDatabase()
    {
        QVERIFY(SqlKit::count(QStringLiteral("t_yzxm_t")) > 0);
        // The employee table is not empty from the start, and GetEmployeeName finds code 001 in
        // it.
        QCOMPARE(GetEmployeeName(QStringLiteral("001")), QStringLiteral("拣货员一"));
    }

    // The split is at the first dash, both sides are trimmed, and with no dash the whole text is
    // the box number and the order is empty.
    void deliveryNoteParts_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("box");
        QTest::newRow("order-box") << QStringLiteral("12345678-0001") << QStringLiteral("12345678")
                                   << QStringLiteral("0001");
        QTest::newRow("no dash") << QStringLiteral("0001") << QString() << QStringLiteral("0001");
        QTest::newRow("first dash") << QStringLiteral("A-B-C") << QStringLiteral("A")
                                    << QStringLiteral("B-C");
        QTest::newRow("blanks trimmed")
            << QStringLiteral("A - B") << QStringLiteral("A") << QStringLiteral("B");
    }
    void deliveryNoteParts()
    {
        QFETCH(QString, note);
        QFETCH(QString, order);
        QFETCH(QString, box);
        const BoxCheckTables::DeliveryNoteParts parts = BoxCheckTables::splitDeliveryNote(note);
        QCOMPARE(parts.orderNo, order);
        QCOMPARE(parts.boxNo, box);
    }

    // plainDecimalText never uses an exponent. The sum 20+0.3+0.05 prints as 20.35, not its binary
    // rounding; 10/3 stops at 15 significant digits; 1e16 is written in full.
    void plainDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 20.0 << QStringLiteral("20");
        QTest::newRow("sum") << 20.0 + 0.3 + 0.05 << QStringLiteral("20.35");
        QTest::newRow("quotient") << 10.0 / 3.0 << QStringLiteral("3.33333333333333");
        QTest::newRow("negative") << -2.0 << QStringLiteral("-2");
        QTest::newRow("small") << 0.00001 << QStringLiteral("0.00001");
        QTest::newRow("large") << 1e16 << QStringLiteral("10000000000000000");
    }
    void plainDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(BoxCheckTables::plainDecimalText(value), text);
    }

    // A switch is on only when its InforCode value is '1': '2' reads as off, and a deleted code
    // also reads as off while ok still reports a successful read.
    void switches()
    {
        QVERIFY(SqlKit::exec(QStringLiteral("update InforCode set Infor='1' where Code='5001'")));
        QVERIFY(SqlKit::exec(QStringLiteral("update InforCode set Infor='2' where Code='5002'")));
        QVERIFY(SqlKit::exec(QStringLiteral("delete from InforCode where Code='5009'")));
        bool ok = false;
        QVERIFY(BoxCheckTables::switchIsOn(QStringLiteral("5001"), &ok));
        QVERIFY(ok);
        QVERIFY(!BoxCheckTables::switchIsOn(QStringLiteral("5002")));
        QVERIFY(!BoxCheckTables::switchIsOn(QStringLiteral("5009"), &ok));
        QVERIFY(ok);
    }

    // moveToHistory appends: the history row already there stays, giving 2, and the source table
    // ends empty with quantities copied unchanged.
    void historyMoveAppendsAndEmpties()
    {
        QVERIFY(SqlKit::exec(QStringLiteral(
            "insert into t_pd_packing_check_t (发货单号, 产品编号, 产品数量) values ('1-1', 'P1', 2)")));
        QVERIFY(SqlKit::exec(QStringLiteral(
            "insert into t_pd_packing_check_t_HIS (发货单号, 产品编号, 产品数量) values ('0-9', 'P0', 1)")));
        QVERIFY(BoxCheckTables::moveToHistory(QStringLiteral("t_pd_packing_check_t"),
                                              QStringLiteral("t_pd_packing_check_t_HIS")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 0);
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t_HIS")), 2);
        QCOMPARE(SqlKit::first(
                     QStringLiteral("select 产品数量 from t_pd_packing_check_t_HIS where 发货单号='1-1'"))
                     .toInt(),
                 2);

        // Numbered rows may reach the history more than once under the same number.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(
                SqlKit::exec(QStringLiteral("insert into t_boxsweep_t (序号, 周转箱箱号) values (1, 'Z1')")));
            // Moving the same 序号 twice must not clash in the history table, so it ends with 2
            // rows.
            QVERIFY(BoxCheckTables::moveToHistory(QStringLiteral("t_boxsweep_t"),
                                                  QStringLiteral("t_boxsweep_t_his")));
        }
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t_his")), 2);
        QVERIFY(SqlKit::exec(QStringLiteral("insert into t_box_fbzx_t (发货单号) values ('1-1')")));
        QVERIFY(BoxCheckTables::moveToHistory(QStringLiteral("t_box_fbzx_t"),
                                              QStringLiteral("t_box_fbzx_t_his")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_box_fbzx_t_his")), 1);
    }

    // The trigger lets the copy succeed and fails the delete. The move reports failure with the
    // trigger's text, both tables are left as they were, and an error log file exists.
    void failedHistoryMoveChangesNothing()
    {
        QVERIFY(
            SqlKit::exec(QStringLiteral("insert into t_base_pd_t (产品编号, 产品名称) values ('P1', 'x')")));
        // The copy succeeds but the delete fails: the copy is taken back.
        QVERIFY(SqlKit::exec(QStringLiteral("create trigger keep_products before delete on t_base_pd_t "
                                            "begin select raise(abort, 'kept'); end")));
        QString error;
        QVERIFY(!BoxCheckTables::moveToHistory(QStringLiteral("t_base_pd_t"),
                                               QStringLiteral("t_base_pd_t_his"), &error));
        QVERIFY(error.contains(QStringLiteral("kept")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_base_pd_t")), 1);
        QCOMPARE(SqlKit::count(QStringLiteral("t_base_pd_t_his")), 0);
        QFile log(ErrorLog::filePath());
        QVERIFY(log.exists());

        // A missing history table: the copy fails and the rows stay.
        QVERIFY(SqlKit::exec(QStringLiteral("drop trigger keep_products")));
        // With the history table renamed away the copy itself fails, and the source row stays.
        QVERIFY(SqlKit::exec(QStringLiteral("alter table t_base_pd_t_his rename to t_base_pd_t_his_away")));
        QVERIFY(
            !BoxCheckTables::moveToHistory(QStringLiteral("t_base_pd_t"), QStringLiteral("t_base_pd_t_his")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_base_pd_t")), 1);
    }

private:
    // Created in init and released in cleanup, so every test runs on its own program folder.
    std::unique_ptr<ProgramFolderFixture> m_fixture;
};

QTEST_MAIN(TestBoxCheckSchema)
#include "test_boxcheckschema.moc"

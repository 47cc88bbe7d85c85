/*
 * Fills the check tables of a test database with a fixed set of rows: packers by storage location,
 * packing lines per order and box, turnover-box links, weighing results, error counts and product
 * names. Each table's rows go through one parameterized insert, and the tables are filled in
 * order, stopping at the first insert that fails.
 */
#include "checkresultsfixture.h"

#include "frame/mdpublic.h"

namespace {

// Runs sql once per row, binding the row's values to its placeholders in order; returns false at
// the first failing row and true when every row, or an empty list, went through.
bool insertAll(const QString &sql, const QVector<QVariantList> &rows)
{
    for (const QVariantList &r : rows)
        if (!ExecSQLStr(sql, r))
            return false;
    return true;
}

} // namespace

bool FillCheckResults()
{
    // Three days of data, with most rows on the first; the packer of K9 spans from the first to
    // the month's end.
    const QString m1 = QStringLiteral("2007-03-01"), m2 = QStringLiteral("2007-03-02"),
                  m3 = QStringLiteral("2007-03-03");
    // The && chain skips every later table once an insert fails. Rows link by shipping number: Z1
    // and Z2 are turnover boxes standing for 100-2 and 200-1, while 500-1 and 999-9 have weights
    // but no packing lines.
    return insertAll(QStringLiteral("insert into t_agein_emp_t (库位, 摆货人编号, 摆货人姓名, 起始时间, "
                                    "结束时间) values (?,?,?,?,?)"),
                     {{"K1", "001", "张三", m1, m1},
                      {"K2", "001", "张三", m1, m1},
                      {"K3", "002", "李四", m2, m2},
                      {"K9", "003", "王五", m1, QStringLiteral("2007-03-31")}}) &&
           insertAll(QStringLiteral("insert into t_pd_packing_check_t (发货单号, 产品编号, 产品数量, 库位, "
                                    "订单号, 箱号, 导入时间, "
                                    "合格标志) values (?,?,?,?,?,?,?,?)"),
                     {{"100-1", "P1", 10, "K1", "100", "1", m1, "1"},
                      {"100-1", "P2", 5, "K2", "100", "1", m1, "0"},
                      {"100-2", "P1", 7, "K1", "100", "2", m1, "1"},
                      {"200-1", "P3", 4, "K3", "200", "1", m2, "1"},
                      {"300-1", "P1", 6, "K9", "300", "1", m1, "1"},
                      {"400-1", "P1", 3, "K1", "400", "1", m3, "1"}}) &&
           insertAll(QStringLiteral("insert into t_boxsweep_t (周转箱箱号, 标准箱箱号) values (?,?)"),
                     {{"Z1", "100-2"}, {"Z2", "200-1"}}) &&
           insertAll(
               QStringLiteral(
                   "insert into t_weght_list_t (发货单号, 验货日期, 验货区间, 判断结果, 实际重量, 理论重量, "
                   "低于应该重量最低值, 高于应该重量最高值) values (?,?,?,?,?,?,?,?)"),
               {{"100-1", m1, "9.5-10.5", "合格", 10.1, 10.0, 9.5, 10.5},
                {"Z1", m1, "7.5-8.5", "不合格", 9.2, 8.0, 7.5, 8.5},
                {"300-1", m1, "5.5-6.5", "合格", 6.0, 6.0, 5.5, 6.5},
                {"500-1", m1, "1.5-2.5", "合格", 2.0, 2.0, 1.5, 2.5},
                {"200-1", m2, "3.5-4.5", "合格", 4.0, 4.0, 3.5, 4.5},
                {"Z2", m2, "4.5-5.5", "合格", 5.0, 5.0, 4.5, 5.5},
                {"999-9", m3, "0.5-1.5", "不合格", 3.0, 1.0, 0.5, 1.5}}) &&
           insertAll(
               QStringLiteral(
                   "insert into t_weght_check_t (发货单号, 验货日期, 产品编码, 出错数量) values (?,?,?,?)"),
               {{"Z1", m1, "P1", 2}, {"200-1", m2, "P3", 1}, {"999-9", m3, "P7", 1}}) &&
           insertAll(QStringLiteral("insert into t_base_pd_t (产品编号, 产品名称) values (?,?)"),
                     {{"P1", "螺丝"}, {"P3", "垫片"}});
}

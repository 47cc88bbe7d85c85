#include "reports/checkanalyses.h"

namespace CheckAnalyses {

using CheckAnalysis::Fragment;
using CheckAnalysis::OverBothPaths;
using CheckAnalysis::PickerBounds;
using CheckAnalysis::RateText;
using CheckAnalysis::ResponsibleAssignment;

namespace {

// What the totals rows carry in the picker columns.
const QString TwoBlanks = QStringLiteral("  ");

struct Picker {
    QString number;
    QString name;
};

// The check dates of the daily statistics: from the start date up to but excluding the end date.
bool checkDates(Reader &reader, const Range &range, QStringList *dates) {
    QVariantList values;
    if (!reader.column(
            QStringLiteral("select distinct 验货日期 from t_weght_list_t where 验货日期>=? and 验货日期<? "
                           "order by 验货日期"),
            {range.dateFrom, range.dateTo}, &values))
        return false;
    dates->clear();
    for (const QVariant &v : values)
        *dates << v.toString();
    return true;
}

// The pickers of the view with check dates from `from` to `to`, within the picker range, by number.
bool pickers(Reader &reader, const Range &range, const QString &from, const QString &to,
             QVector<Picker> *out) {
    const Fragment bounds = PickerBounds(QStringLiteral("摆货人编号"), range);
    QVector<QVariantList> rows;
    if (!reader.rows(QStringLiteral("select distinct 摆货人姓名, 摆货人编号 from t_view_bhry_t where "
                                    "验货日期>=? and 验货日期<=?") +
                         bounds.sql + QStringLiteral(" order by 摆货人编号"),
                     QVariantList{from, to} + bounds.binds, &rows))
        return false;
    out->clear();
    for (const QVariantList &r : rows)
        out->append({r.value(1).toString().trimmed(), r.value(0).toString().trimmed()});
    return true;
}

Fragment checkedWithin(const QString &from, const QString &to, const QString &more = {}) {
    return {QStringLiteral("w.验货日期>=? and w.验货日期<=?") + more, {from, to}};
}

// The figures that select one row of numbers, each figure a fragment.
bool figures(Reader &reader, const QVector<Fragment> &parts, QVector<qint64> *out) {
    QStringList selects;
    QVariantList binds;
    for (const Fragment &f : parts) {
        selects << QStringLiteral("(") + f.sql + QStringLiteral(")");
        binds += f.binds;
    }
    if (!reader.numbers(QStringLiteral("select ") + selects.join(QLatin1Char(',')), binds, out))
        return false;
    out->resize(parts.size());
    return true;
}

const QString Passed = QStringLiteral(" and p.合格标志='1'");

// 负责库位数量, 实出货库位数量, 应拣货物数量, 实际拣货数量 of one picker, responsible over and checked within
// `from` to `to`.
bool workloadFigures(Reader &reader, const QString &picker, const QString &from, const QString &to,
                     QVector<qint64> *out) {
    const Fragment responsible = ResponsibleAssignment(picker, from, to);
    const Fragment assignments{
        QStringLiteral(
            "select count(*) from t_agein_emp_t where 摆货人编号=? and 起始时间>=? and 结束时间<=?"),
        {picker, from, to}};
    return figures(
        reader,
        {assignments,
         OverBothPaths(QStringLiteral("count(distinct a.库位)"), responsible, checkedWithin(from, to)),
         OverBothPaths(QStringLiteral("sum(p.产品数量)"), responsible, checkedWithin(from, to)),
         OverBothPaths(QStringLiteral("sum(p.产品数量)"), responsible, checkedWithin(from, to, Passed))},
        out);
}

void addTo(QVector<qint64> &sum, const QVector<qint64> &values) {
    sum.resize(values.size());
    for (int i = 0; i < values.size(); ++i)
        sum[i] += values.at(i);
}

QVariantList row(const QVariantList &head, const QVector<qint64> &numbers, const QVariantList &tail = {}) {
    QVariantList r = head;
    for (qint64 n : numbers)
        r << n;
    return r + tail;
}

void startResult(ResultRows *out, const QString &table, const QStringList &columns) {
    out->table = table;
    out->columns = columns;
    out->rows.clear();
}

const QStringList WorkloadColumns{QStringLiteral("验货日期"),       QStringLiteral("拣货员工工号"),
                                  QStringLiteral("姓名"),           QStringLiteral("负责库位数量"),
                                  QStringLiteral("实出货库位数量"), QStringLiteral("应拣货物数量"),
                                  QStringLiteral("实际拣货数量")};

} // namespace

bool WorkloadDaily(Reader &reader, const Range &range, ResultRows *out) {
    startResult(out, QStringLiteral("t_lhrybb_t"), WorkloadColumns);
    QStringList dates;
    if (!checkDates(reader, range, &dates))
        return false;
    QVector<qint64> totals(4, 0);
    for (const QString &day : dates) {
        QVector<Picker> people;
        if (!pickers(reader, range, day, day, &people))
            return false;
        QVector<qint64> subtotals(4, 0);
        for (const Picker &p : people) {
            QVector<qint64> f;
            if (!workloadFigures(reader, p.number, day, day, &f))
                return false;
            out->rows << row({day, p.number, p.name}, f);
            addTo(subtotals, f);
            addTo(totals, f);
        }
        out->rows << row({QStringLiteral("小计"), TwoBlanks, TwoBlanks}, subtotals);
    }
    out->rows << row({QStringLiteral("合计"), TwoBlanks, TwoBlanks}, totals);
    return true;
}

bool WorkloadPeriod(Reader &reader, const Range &range, ResultRows *out) {
    startResult(out, QStringLiteral("t_lhrybb_t"), WorkloadColumns);
    QVector<Picker> people;
    if (!pickers(reader, range, range.dateFrom, range.dateTo, &people))
        return false;
    QVector<qint64> totals(4, 0);
    for (const Picker &p : people) {
        QVector<qint64> f;
        if (!workloadFigures(reader, p.number, range.dateFrom, range.dateTo, &f))
            return false;
        out->rows << row({range.dateFrom, p.number, p.name}, f);
        addTo(totals, f);
    }
    out->rows << row({QStringLiteral("合计"), TwoBlanks, TwoBlanks}, totals);
    return true;
}

bool ErrorRatesByPicker(Reader &reader, const Range &range, ResultRows *out) {
    startResult(out, QStringLiteral("t_lhccbb_t"),
                {QStringLiteral("验货日期"), QStringLiteral("拣货员工工号"), QStringLiteral("姓名"),
                 QStringLiteral("数量出错率"), QStringLiteral("出错货物数量"),
                 QStringLiteral("实际拣货数量")});
    QStringList dates;
    if (!checkDates(reader, range, &dates))
        return false;
    // errors, picked
    QVector<qint64> totals(2, 0);
    auto rateRow = [](const QVariantList &head, const QVector<qint64> &f) {
        return head + QVariantList{RateText(f.at(0), f.at(1)), f.at(0), f.at(1)};
    };
    for (const QString &day : dates) {
        QVector<Picker> people;
        if (!pickers(reader, range, day, day, &people))
            return false;
        QVector<qint64> subtotals(2, 0);
        for (const Picker &p : people) {
            const Fragment responsible = ResponsibleAssignment(p.number, day, day);
            const Fragment withErrors{responsible.sql +
                                          QStringLiteral(" join t_weght_check_t c on c.发货单号=w.发货单号"),
                                      responsible.binds};
            QVector<qint64> f;
            if (!figures(reader,
                         {OverBothPaths(QStringLiteral("sum(c.出错数量)"), withErrors,
                                        checkedWithin(day, day, Passed)),
                          OverBothPaths(QStringLiteral("sum(p.产品数量)"), responsible,
                                        checkedWithin(day, day, Passed))},
                         &f))
                return false;
            out->rows << rateRow({day, p.number, p.name}, f);
            addTo(subtotals, f);
            addTo(totals, f);
        }
        out->rows << rateRow({QStringLiteral("小计:"), TwoBlanks, TwoBlanks}, subtotals);
    }
    out->rows << rateRow({QStringLiteral("合计:"), TwoBlanks, TwoBlanks}, totals);
    return true;
}

bool ErrorRatesByBox(Reader &reader, const Range &range, ResultRows *out) {
    startResult(out, QStringLiteral("t_lhcc_zxd_t"),
                {QStringLiteral("验货日期"), QStringLiteral("总出货单数"), QStringLiteral("总出货箱数"),
                 QStringLiteral("实际验货箱数"), QStringLiteral("出错箱数"), QStringLiteral("出错率")});
    QStringList dates;
    if (!checkDates(reader, range, &dates))
        return false;
    const Fragment bounds = PickerBounds(QStringLiteral("a.摆货人编号"), range);
    const Fragment assigned{QStringLiteral(" join t_agein_emp_t a on a.库位=p.库位"), {}};
    QVector<qint64> totals(4, 0);
    for (const QString &day : dates) {
        const Fragment imported{QStringLiteral("p.导入时间=?") + bounds.sql,
                                QVariantList{day} + bounds.binds};
        const QString lines = QStringLiteral(" from t_pd_packing_check_t p") + assigned.sql +
                              QStringLiteral(" where ") + imported.sql;
        QVector<qint64> f;
        if (!figures(
                reader,
                {{QStringLiteral("select count(distinct p.订单号)") + lines, imported.binds},
                 {QStringLiteral("select count(p.订单号)") + lines, imported.binds},
                 OverBothPaths(QStringLiteral("count(distinct p.订单号)"), assigned, imported),
                 OverBothPaths(QStringLiteral("count(distinct p.订单号)"), assigned,
                               {imported.sql + QStringLiteral(" and w.判断结果='不合格'"), imported.binds})},
                &f))
            return false;
        out->rows << row({day}, f, {RateText(f.at(3), f.at(2))});
        addTo(totals, f);
    }
    out->rows << row({QStringLiteral("合计：")}, totals, {RateText(totals.at(3), totals.at(2))});
    return true;
}

bool ProductErrorRates(Reader &reader, const Range &range, ResultRows *out) {
    startResult(out, QStringLiteral("t_lhcpccl_t"),
                {QStringLiteral("产品编码"), QStringLiteral("产品名称"), QStringLiteral("所在库位"),
                 QStringLiteral("负责人姓名"), QStringLiteral("总出货数量"), QStringLiteral("出错数量"),
                 QStringLiteral("出错率")});
    const QString &from = range.dateFrom;
    const QString &to = range.dateTo;
    QVector<QVariantList> products;
    if (!reader.rows(
            QStringLiteral(
                "select 产品编码, sum(出错数量) from t_weght_check_t where 验货日期>=? and 验货日期<=? "
                "group by 产品编码 order by 产品编码"),
            {from, to}, &products))
        return false;
    qint64 totalShipped = 0, totalWrong = 0;
    QString places, names;
    for (const QVariantList &product : products) {
        const QString code = product.value(0).toString();
        const qint64 wrong = product.value(1).toLongLong();
        QVariantList found;
        if (!reader.column(QStringLiteral("select 产品名称 from t_base_pd_t where 产品编号=?"), {code},
                           &found))
            return false;
        const QString name = found.value(0).toString();
        // Check results with a wrong-product row of this product within the range.
        const Fragment wrongHere{
            QStringLiteral(" join t_weght_check_t c on c.发货单号=w.发货单号 and c.产品编码=? "
                           "and c.验货日期>=? and c.验货日期<=?"),
            {code, from, to}};
        QVector<qint64> shipped;
        if (!figures(reader,
                     {OverBothPaths(QStringLiteral("sum(p.产品数量)"), wrongHere,
                                    {QStringLiteral("p.产品编号=?"), {code}})},
                     &shipped))
            return false;
        QVariantList placeList;
        if (!reader.column(
                QStringLiteral("select distinct p.库位 from ") + MatchedLines(CheckAnalysis::Path::Direct) +
                    wrongHere.sql +
                    QStringLiteral(" where p.产品编号=? and p.导入时间>=? and p.导入时间<=? order by p.库位"),
                wrongHere.binds + QVariantList{code, from, to}, &placeList))
            return false;
        places.clear();
        names.clear();
        for (const QVariant &place : placeList) {
            places += QLatin1Char(' ') + place.toString();
            QVariantList pickerNames;
            if (!reader.column(
                    QStringLiteral(
                        "select distinct 摆货人姓名 from t_agein_emp_t where 库位=? and 起始时间>=? "
                        "and 结束时间<=? order by 摆货人姓名"),
                    {place, from, to}, &pickerNames))
                return false;
            for (const QVariant &n : pickerNames)
                names += QLatin1Char(' ') + n.toString();
        }
        out->rows << QVariantList{
            code, name, places, names, shipped.at(0), wrong, RateText(wrong, shipped.at(0))};
        totalShipped += shipped.at(0);
        totalWrong += wrong;
    }
    // The totals row repeats the places and pickers of the last product listed.
    out->rows << QVariantList{
        QStringLiteral("合计："),          TwoBlanks, places, names, totalShipped, totalWrong,
        RateText(totalWrong, totalShipped)};
    return true;
}

bool CheckWeighingCounts(Reader &reader, const Range &range, CheckCounts *out) {
    const QString count = QStringLiteral(
        "(select count(*) from t_weght_list_t where 判断结果=? and 验货日期>=? and 验货日期<=?)");
    QVector<qint64> f;
    if (!reader.numbers(QStringLiteral("select ") + count + QStringLiteral(",") + count,
                        {QStringLiteral("合格"), range.dateFrom, range.dateTo, QStringLiteral("不合格"),
                         range.dateFrom, range.dateTo},
                        &f))
        return false;
    out->passed = f.value(0);
    out->failed = f.value(1);
    return true;
}

QString CheckCountsLabel(const CheckCounts &counts) {
    return QStringLiteral("合格数") + QString::number(counts.passed) + QStringLiteral(" ,不合格数:") +
           QString::number(counts.failed);
}

} // namespace CheckAnalyses

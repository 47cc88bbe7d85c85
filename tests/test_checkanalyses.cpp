/*
 * Tests the box-check analyses (daily and period workload, error rates per picker, per box and per
 * product) against a fixed history, hand-worked imports and random histories. Before each test
 * function, init connects a new program folder and loads FillCheckResults; cleanup releases it.
 * Fixed cases compare each analysis's rows, joined with "|", to expected text. The random cases
 * compare them with the Reference namespace, which recomputes every figure with separate plain SQL
 * over both shipping paths: a box weighed directly, or weighed inside a turnover box. Further
 * tests cover RateText rounding, storing runs per station, a failed insert, bound parameters and a
 * failed read.
 */
#include "checkresultsfixture.h"
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "masterdata/boximport.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "reports/checkanalyses.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace CheckAnalyses;

namespace {

// First three check days of the fixed history, as stored text; the yyyy-MM-dd form lets the SQL
// compare dates as strings.
const QString M1 = QStringLiteral("2007-03-01");
const QString M2 = QStringLiteral("2007-03-02");
const QString M3 = QStringLiteral("2007-03-03");

// Builds a Range from the date bounds and optional picker-number bounds; a blank picker bound adds
// no condition, as Reference::bounds shows.
Range range(const QString &from, const QString &to, const QString &pickerFrom = {},
            const QString &pickerTo = {})
{
    return {from, to, pickerFrom, pickerTo};
}

// Each row as its values joined by "|".
QStringList texts(const QVector<QVariantList> &rows)
{
    QStringList out;
    // Each QVariant goes through toString, so a NULL and an empty value both give an empty field;
    // no rows give an empty list.
    for (const QVariantList &r : rows) {
        QStringList values;
        for (const QVariant &v : r)
            values << v.toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

using Analysis = bool (*)(Reader &, const Range &, ResultRows *);

// Runs one analysis through a Reader on the main connection. A failed analysis aborts the whole
// test binary via qFatal with the reader's error instead of failing only the current row.
ResultRows runOf(Analysis analysis, const Range &r)
{
    Reader reader(DM().mainConnect());
    ResultRows rows;
    if (!analysis(reader, r, &rows))
        qFatal("analysis failed: %s", qPrintable(reader.error()));
    return rows;
}

// Reads back stored analysis rows matching `condition`, a where clause with one placeholder such
// as RunCondition or StationCondition, ordered by 序号. Columns 1..columns are joined with "|" and
// column 0 is skipped, so the result compares directly with texts() of the rows that were stored.
// Table and condition are pasted into the SQL; only `value` is bound.
QStringList storedRows(const QString &table, const QString &condition, const QVariant &value, int columns)
{
    QSqlQuery q(DM().mainConnect());
    q.prepare(QStringLiteral("select * from ") + table + QLatin1Char(' ') + condition +
              QStringLiteral(" order by 序号"));
    q.addBindValue(value);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int c = 1; c <= columns; ++c)
            values << q.value(c).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// --- an independent computation of the analyses -------------------------------------------------------
// The figures worked out as the rules say, one plain statement per figure, picker and day, every key,
// date, flag and name trimmed on both sides: slow, and written without the program's statements (nor the
// picker view), so that the two can be compared over any fixture.
namespace Reference {

// Every column reference goes through t(), which wraps it in trimming, so blanks stored around
// keys, dates and flags never change a comparison: t("w.验货日期") gives LTRIM(RTRIM(w.验货日期)).
const QString T = QStringLiteral("LTRIM(RTRIM(%1))");
QString t(const char *column)
{
    return T.arg(QString::fromUtf8(column));
}

// There are two ways a check result reaches a shipping line. Path 0 matches the weighed note to
// the packing line's note. Path 1 matches it to a turnover box in t_boxsweep_t, then that row's
// standard box to the packing note. Keys are trimmed and compared case-insensitively, and the
// aliases w and p, which later joins rely on, are the same on both paths.
QString paths(int path)
{
    if (path == 0)
        return QStringLiteral("t_weght_list_t w join t_pd_packing_check_t p on ") + t("p.发货单号") +
               QStringLiteral("=") + t("w.发货单号") + QStringLiteral(" collate nocase");
    return QStringLiteral("t_weght_list_t w join t_boxsweep_t s on ") + t("s.周转箱箱号") +
           QStringLiteral("=") + t("w.发货单号") +
           QStringLiteral(" collate nocase join t_pd_packing_check_t p on ") + t("p.发货单号") +
           QStringLiteral("=") + t("s.标准箱箱号") + QStringLiteral(" collate nocase");
}

// Runs one statement with positional binds and returns all its rows. A failure aborts via qFatal
// with the statement text, so a broken reference query cannot pass for a mismatch in the analyses.
QVector<QVariantList> select(const QString &sql, const QVariantList &binds)
{
    Reader runner(DM().mainConnect());
    QVector<QVariantList> out;
    if (!runner.rows(sql, binds, &out))
        qFatal("reference statement failed: %s: %s", qPrintable(sql), qPrintable(runner.error()));
    return out;
}

// First column of the first row. With no row, value(0) yields an empty list and then an invalid
// QVariant, so the result is 0.
qint64 number(const QString &sql, const QVariantList &binds)
{
    return select(sql, binds).value(0).value(0).toLongLong();
}

// The sum of one figure over both paths.
qint64 both(const QString &figure, const QString &joins, const QString &where, const QVariantList &binds)
{
    // Each path is queried separately with the same binds, so `joins` and `where` may use only the
    // aliases both paths share, and `binds` must fill the placeholders of joins first, then of
    // where. coalesce turns the NULL that sum gives over no rows into 0. A line reached by both
    // paths is counted once per path.
    qint64 sum = 0;
    for (int path = 0; path < 2; ++path)
        sum += number(QStringLiteral("select coalesce(") + figure + QStringLiteral(",0) from ") +
                          paths(path) + joins + QStringLiteral(" where ") + where,
                      binds);
    return sum;
}

QString responsible()
{
    // Ties a packing line to an assignment: the same trimmed place, the picker number as the first
    // bind, and an assignment that starts no earlier and ends no later than the next two binds.
    // With from = to = one day, only an assignment lying wholly in that day qualifies, which is
    // why a month-long assignment counts 0.
    return QStringLiteral(" join t_agein_emp_t a on ") + t("a.库位") + QStringLiteral("=") + t("p.库位") +
           QStringLiteral(" collate nocase and ") + t("a.摆货人编号") +
           QStringLiteral("=? collate nocase and ") + t("a.起始时间") + QStringLiteral(">=? and ") +
           t("a.结束时间") + QStringLiteral("<=?");
}

// The check results of dates from .. to (both included).
QString checkedBetween()
{
    // Takes two binds, from then to.
    return t("w.验货日期") + QStringLiteral(">=? and ") + t("w.验货日期") + QStringLiteral("<=?");
}

QString bounds(const Range &r, QVariantList *binds)
{
    // Picker limits are added to the where clause, and their binds to *binds, in the same order.
    // Blank bounds are skipped and set bounds are trimmed, so " 001 " limits like "001". The
    // column is left unqualified; ratesByBox qualifies it by rewriting the text.
    QString sql;
    if (!r.pickerFrom.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ") + t("摆货人编号") + QStringLiteral(">=?");
        *binds << r.pickerFrom.trimmed();
    }
    if (!r.pickerTo.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ") + t("摆货人编号") + QStringLiteral("<=?");
        *binds << r.pickerTo.trimmed();
    }
    return sql;
}

QStringList days(const Range &r)
{
    // Returns the distinct trimmed check dates from dateFrom inclusive to dateTo exclusive, in
    // order. These are the days the daily analyses list, so a check on the end date itself never
    // gets a row, like 03-03 in the fixed history.
    QStringList out;
    for (const QVariantList &row :
         select(QStringLiteral("select distinct ") + t("验货日期") +
                    QStringLiteral(" from t_weght_list_t where ") + t("验货日期") +
                    QStringLiteral(">=? and ") + t("验货日期") + QStringLiteral("<? order by 1"),
                {r.dateFrom, r.dateTo}))
        out << row.value(0).toString();
    return out;
}

// (number, name) of the pickers at work from `from` to `to` (an assignment that covers a check date of
// those days), within the bounds, by number.
QVector<QStringList> pickers(const Range &r, const QString &from, const QString &to)
{
    // The exists clause keeps an assignment only if some check date in [from, to] lies between its
    // trimmed start and end, so an assignment whose start is after its end never qualifies. The
    // query yields (name, number) ordered by column 2, the number; the loop swaps each row into
    // (number, name).
    QVariantList binds{from, to};
    const QString b = bounds(r, &binds);
    QVector<QStringList> out;
    for (const QVariantList &row : select(
             QStringLiteral("select distinct ") + t("摆货人姓名") + QStringLiteral(", ") + t("摆货人编号") +
                 QStringLiteral(" collate nocase from t_agein_emp_t a where exists (select 1 from "
                                "t_weght_list_t w where ") +
                 checkedBetween() + QStringLiteral(" and ") + t("a.起始时间") + QStringLiteral("<=") +
                 t("w.验货日期") + QStringLiteral(" and ") + t("a.结束时间") + QStringLiteral(">=") +
                 t("w.验货日期") + QStringLiteral(")") + b + QStringLiteral(" order by 2"),
             binds))
        out << QStringList{row.value(1).toString(), row.value(0).toString()};
    return out;
}

QString rate(qint64 a, qint64 b)
{
    // Uses the program's own RateText, which rates() checks separately, so rate formatting cannot
    // cause a difference between the two sides.
    return CheckAnalysis::RateText(a, b);
}

QStringList workload(const Range &r, bool daily)
{
    // Rebuilds WorkloadDaily (daily) or WorkloadPeriod rows. Daily makes one pass per check day
    // with from = to = that day, followed by a subtotal row. Period makes a single pass from
    // dateFrom to dateTo. Each picker has four figures: assignments within the window, distinct
    // places on responsible lines, quantity on those lines, and quantity on lines whose trimmed
    // flag is '1'. Each figure adds to the subtotal and to the final total row.
    QStringList out;
    qint64 total[4] = {0, 0, 0, 0};
    const QStringList dayList = daily ? days(r) : QStringList{r.dateFrom};
    for (const QString &d : dayList) {
        const QString from = d;
        const QString to = daily ? d : r.dateTo;
        qint64 sub[4] = {0, 0, 0, 0};
        for (const QStringList &p : pickers(r, from, to)) {
            // Binds for responsible(): picker, then the window. `all` repeats the window for
            // checkedBetween(), following the order of the placeholders in joins, then where.
            const QVariantList resp{p.at(0), from, to};
            const QVariantList all = resp + QVariantList{from, to};
            const QString checked = checkedBetween();
            const qint64 f[4] = {
                number(QStringLiteral("select count(*) from t_agein_emp_t where ") + t("摆货人编号") +
                           QStringLiteral("=? collate nocase and ") + t("起始时间") +
                           QStringLiteral(">=? and ") + t("结束时间") + QStringLiteral("<=?"),
                       resp),
                both(QStringLiteral("count(distinct ") + t("a.库位") + QStringLiteral(")"), responsible(),
                     checked, all),
                both(QStringLiteral("sum(p.产品数量)"), responsible(), checked, all),
                both(QStringLiteral("sum(p.产品数量)"), responsible(),
                     checked + QStringLiteral(" and ") + t("p.合格标志") + QStringLiteral("='1'"), all)};
            // Period rows are labelled with dateFrom, as in the expected "workload period" rows.
            QStringList row{daily ? d : r.dateFrom, p.at(0), p.at(1)};
            for (int i = 0; i < 4; ++i) {
                row << QString::number(f[i]);
                sub[i] += f[i];
                total[i] += f[i];
            }
            out << row.join(QLatin1Char('|'));
        }
        // A daily subtotal is written even when no picker worked that day, giving a row of zeros,
        // as the one-picker case expects.
        if (daily)
            out << QStringLiteral("小计|  |  |%1|%2|%3|%4").arg(sub[0]).arg(sub[1]).arg(sub[2]).arg(sub[3]);
    }
    out << QStringLiteral("合计|  |  |%1|%2|%3|%4").arg(total[0]).arg(total[1]).arg(total[2]).arg(total[3]);
    return out;
}

QStringList ratesByPicker(const Range &r)
{
    // For each check day and picker, picked is the quantity on flag-'1' lines the picker was
    // responsible for and checked that day. Errors sums 出错数量 of the check rows whose trimmed note
    // equals the weighed note, over the same lines. Subtotals and the total divide summed counts
    // rather than averaging rates: 2 errors of 17 picked show as 0.12.
    QStringList out;
    qint64 totalErrors = 0, totalPicked = 0;
    for (const QString &d : days(r)) {
        qint64 subErrors = 0, subPicked = 0;
        for (const QStringList &p : pickers(r, d, d)) {
            // Three binds for responsible() and two for checkedBetween(), with the same day as the
            // whole window.
            const QVariantList all{p.at(0), d, d, d, d};
            const QString where =
                checkedBetween() + QStringLiteral(" and ") + t("p.合格标志") + QStringLiteral("='1'");
            const qint64 picked = both(QStringLiteral("sum(p.产品数量)"), responsible(), where, all);
            const qint64 errors =
                both(QStringLiteral("sum(c.出错数量)"),
                     responsible() + QStringLiteral(" join t_weght_check_t c on ") + t("c.发货单号") +
                         QStringLiteral("=") + t("w.发货单号") + QStringLiteral(" collate nocase"),
                     where, all);
            out << QStringList{d,
                               p.at(0),
                               p.at(1),
                               rate(errors, picked),
                               QString::number(errors),
                               QString::number(picked)}
                       .join(QLatin1Char('|'));
            subErrors += errors;
            subPicked += picked;
        }
        out << QStringLiteral("小计:|  |  |") + rate(subErrors, subPicked) +
                   QStringLiteral("|%1|%2").arg(subErrors).arg(subPicked);
        totalErrors += subErrors;
        totalPicked += subPicked;
    }
    out << QStringLiteral("合计:|  |  |") + rate(totalErrors, totalPicked) +
               QStringLiteral("|%1|%2").arg(totalErrors).arg(totalPicked);
    return out;
}

QStringList ratesByBox(const Range &r)
{
    // For each check day d, counts run over packing lines imported on d whose place has an
    // assignment within the picker bounds. They are distinct orders, order lines, distinct orders
    // weighed on either path, and distinct weighed orders with the failing verdict; the rate is
    // failed over weighed. coalesce makes a NULL order number the same value as an empty one, so
    // such a box still counts.
    QStringList out;
    qint64 total[4] = {0, 0, 0, 0};
    QVariantList boundBinds;
    QString b = bounds(r, &boundBinds);
    // Qualifies the picker column with the assignment alias a by rewriting the text t() produced,
    // where the bare column appears in parentheses.
    b.replace(QStringLiteral("(摆货人编号)"), QStringLiteral("(a.摆货人编号)"));
    const QString assigned = QStringLiteral(" join t_agein_emp_t a on ") + t("a.库位") + QStringLiteral("=") +
                             t("p.库位") + QStringLiteral(" collate nocase");
    const QString order = QStringLiteral("coalesce(") + t("p.订单号") + QStringLiteral(",'')");
    for (const QString &d : days(r)) {
        // d comes first because the import-date placeholder precedes the bound placeholders;
        // `assigned` has none.
        const QVariantList binds = QVariantList{d} + boundBinds;
        const QString where = t("p.导入时间") + QStringLiteral("=?") + b;
        const qint64 f[4] = {
            number(QStringLiteral("select count(distinct ") + order +
                       QStringLiteral(") from t_pd_packing_check_t p") + assigned +
                       QStringLiteral(" where ") + where,
                   binds),
            number(QStringLiteral("select count(") + order + QStringLiteral(") from t_pd_packing_check_t p") +
                       assigned + QStringLiteral(" where ") + where,
                   binds),
            both(QStringLiteral("count(distinct ") + order + QStringLiteral(")"), assigned, where, binds),
            both(QStringLiteral("count(distinct ") + order + QStringLiteral(")"), assigned,
                 where + QStringLiteral(" and ") + t("w.判断结果") + QStringLiteral("='不合格'"), binds)};
        QStringList row{d};
        for (int i = 0; i < 4; ++i) {
            row << QString::number(f[i]);
            total[i] += f[i];
        }
        // With nothing weighed RateText gives "0", as in the expected 03-03 row.
        out << (row + QStringList{rate(f[3], f[2])}).join(QLatin1Char('|'));
    }
    out << QStringLiteral("合计：|%1|%2|%3|%4|").arg(total[0]).arg(total[1]).arg(total[2]).arg(total[3]) +
               rate(total[3], total[2]);
    return out;
}

QStringList productRates(const Range &r)
{
    // Each product code with check rows in [dateFrom, dateTo] gets one row, in code order. Its
    // name comes from t_base_pd_t, empty if there is none. Shipped is the quantity, over both
    // paths, on lines of that product whose weighed note has a check row for it in the range.
    // Wrong is the summed error count, and the rate is wrong over shipped.
    QStringList out;
    qint64 totalShipped = 0, totalWrong = 0;
    QString places, names;
    for (const QVariantList &product :
         select(QStringLiteral("select ") + t("产品编码") +
                    QStringLiteral(" collate nocase, sum(出错数量) from t_weght_check_t where ") +
                    t("验货日期") + QStringLiteral(">=? and ") + t("验货日期") +
                    QStringLiteral("<=? group by 1 order by 1"),
                {r.dateFrom, r.dateTo})) {
        const QString code = product.value(0).toString();
        const qint64 wrong = product.value(1).toLongLong();
        const QVector<QVariantList> found = select(QStringLiteral("select 产品名称 from t_base_pd_t where ") +
                                                       t("产品编号") + QStringLiteral("=? collate nocase"),
                                                   {code});
        const QString name = found.isEmpty() ? QString() : found.first().value(0).toString();
        const QString wrongHere = QStringLiteral(" join t_weght_check_t c on ") + t("c.发货单号") +
                                  QStringLiteral("=") + t("w.发货单号") +
                                  QStringLiteral(" collate nocase and ") + t("c.产品编码") +
                                  QStringLiteral("=? collate nocase and ") + t("c.验货日期") +
                                  QStringLiteral(">=? and ") + t("c.验货日期") + QStringLiteral("<=?");
        // Binds follow the SQL text: wrongHere's code and two dates, then the where clause's code.
        const qint64 shipped =
            both(QStringLiteral("sum(p.产品数量)"), wrongHere,
                 t("p.产品编号") + QStringLiteral("=? collate nocase"), {code, r.dateFrom, r.dateTo, code});
        // places and names are reset for each product but survive the loop, so the total row
        // carries the last product's places and names, and an empty range leaves them empty.
        places.clear();
        names.clear();
        // Places come only from the direct path, and the packing line's import date must also lie
        // in the range. Each place gets a leading blank, giving " K3" in the expected rows. The
        // binds are wrongHere's three, then the where clause's code and dates.
        for (const QVariantList &place : select(
                 QStringLiteral("select distinct ") + t("p.库位") + QStringLiteral(" collate nocase from ") +
                     paths(0) + wrongHere + QStringLiteral(" where ") + t("p.产品编号") +
                     QStringLiteral("=? collate nocase and ") + t("p.导入时间") + QStringLiteral(">=? and ") +
                     t("p.导入时间") + QStringLiteral("<=? order by 1"),
                 {code, r.dateFrom, r.dateTo, code, r.dateFrom, r.dateTo})) {
            places += QLatin1Char(' ') + place.value(0).toString();
            // Pickers with an assignment lying within the range at that place; each name also gets
            // a leading blank.
            for (const QVariantList &n :
                 select(QStringLiteral("select distinct ") + t("摆货人姓名") +
                            QStringLiteral(" from t_agein_emp_t where ") + t("库位") +
                            QStringLiteral("=? collate nocase and ") + t("起始时间") +
                            QStringLiteral(">=? and ") + t("结束时间") + QStringLiteral("<=? order by 1"),
                        {place.value(0), r.dateFrom, r.dateTo}))
                names += QLatin1Char(' ') + n.value(0).toString();
        }
        out << QStringList{code,
                           name,
                           places,
                           names,
                           QString::number(shipped),
                           QString::number(wrong),
                           rate(wrong, shipped)}
                   .join(QLatin1Char('|'));
        totalShipped += shipped;
        totalWrong += wrong;
    }
    out << QStringList{QStringLiteral("合计："),
                       QStringLiteral("  "),
                       places,
                       names,
                       QString::number(totalShipped),
                       QString::number(totalWrong),
                       rate(totalWrong, totalShipped)}
               .join(QLatin1Char('|'));
    return out;
}

} // namespace Reference

// A box-check history drawn at random from `seed`, with what the files and the checking station bring
// in practice: keys, dates, flags and names with blanks around them, delivery notes without "-", order
// numbers left NULL by an older program, boxes weighed by themselves and inside turnover boxes,
// assignments of one day, of several, and written backwards, products without a name.
void fillRandomHistory(quint32 seed)
{
    // The same seed always yields the same history, so a failing data row can be replayed from its
    // seed.
    QRandomGenerator g(seed);
    const auto pick = [&g](int n) { return int(g.bounded(n)); };
    // day(i) is i days after 2007-03-01, so day(0) equals M1.
    const auto day = [](int i) {
        return QDate(2007, 3, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
    };
    // Pads a key on the right, on the left or on both sides, each with chance 1/6, and leaves it
    // as it is with chance 3/6.
    const auto blanks = [&](const QString &key) {
        switch (pick(6)) {
        case 0:
            return key + QLatin1Char(' ');
        case 1:
            return QLatin1Char(' ') + key;
        case 2:
            return QLatin1Char(' ') + key + QLatin1Char(' ');
        default:
            return key;
        }
    };
    // A refused fixture row aborts the run, since the comparisons that follow would be
    // meaningless.
    const auto exec = [](const QString &sql, const QVariantList &binds) {
        if (!ExecSQLStr(sql, binds))
            qFatal("fixture row refused: %s", qPrintable(sql));
    };
    const QString names[] = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                             QStringLiteral("赵六"), QStringLiteral("钱七"), QStringLiteral("孙八")};
    // 40 assignments over places K0..K11 and pickers 000..005. Three in four last one day; the
    // rest end 1 to 3 days after `from`. About one in fifteen starts at from + 2, which lies after
    // its end whenever length is below 2.
    for (int i = 0; i < 40; ++i) {
        const int picker = pick(6);
        const int from = pick(5);
        const int length = pick(4) == 0 ? pick(3) + 1 : 0;
        const bool backwards = pick(15) == 0;
        exec(QStringLiteral(
                 "insert into t_agein_emp_t (库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) values "
                 "(?,?,?,?,?)"),
             {blanks(QStringLiteral("K%1").arg(pick(12))), blanks(QStringLiteral("00%1").arg(picker)),
              blanks(names[picker]), blanks(day(backwards ? from + 2 : from)), blanks(day(from + length))});
    }
    QStringList notes;
    // 70 boxes of 1 to 3 lines, each with quantity 1..9, import day 0..4 and flag '1' three times
    // in four. About one in six has the dash-less note 9000+box and a null or empty order number.
    // The others get a note made of the order (100..124), a dash and the box number.
    for (int box = 0; box < 70; ++box) {
        const bool dashless = pick(6) == 0;
        const QString order = QString::number(100 + pick(25));
        const QString note =
            dashless ? QStringLiteral("%1").arg(9000 + box) : order + QStringLiteral("-%1").arg(box);
        notes << note;
        const QVariant orderValue = dashless ? (pick(2) ? QVariant(QString()) : QVariant(QStringLiteral("")))
                                             : QVariant(blanks(order));
        for (int line = pick(3) + 1; line > 0; --line)
            exec(QStringLiteral(
                     "insert into t_pd_packing_check_t (发货单号, 产品编号, 产品数量, 库位, 订单号, 箱号, "
                     "导入时间, 合格标志) values (?,?,?,?,?,?,?,?)"),
                 {blanks(note), blanks(QStringLiteral("P%1").arg(pick(8))), pick(9) + 1,
                  blanks(QStringLiteral("K%1").arg(pick(12))), orderValue, QString::number(box),
                  blanks(day(pick(5))), blanks(pick(4) ? QStringLiteral("1") : QStringLiteral("0"))});
    }
    // 20 turnover boxes from Z0..Z14, each holding one note; numbers may repeat, so one turnover
    // box can hold several notes.
    for (int i = 0; i < 20; ++i)
        exec(QStringLiteral("insert into t_boxsweep_t (周转箱箱号, 标准箱箱号) values (?,?)"),
             {blanks(QStringLiteral("Z%1").arg(pick(15))), blanks(notes.at(pick(notes.size())))});
    QStringList weighed;
    // 90 check results: one in three weighs a turnover box and the rest weigh a note; one verdict
    // in four fails. The weighed keys are kept so that error rows refer to something weighed.
    for (int i = 0; i < 90; ++i) {
        const QString box = pick(3) == 0 ? QStringLiteral("Z%1").arg(pick(15)) : notes.at(pick(notes.size()));
        weighed << box;
        exec(QStringLiteral("insert into t_weght_list_t (发货单号, 验货日期, 判断结果) values (?,?,?)"),
             {blanks(box), blanks(day(pick(5))),
              blanks(pick(4) ? QStringLiteral("合格") : QStringLiteral("不合格"))});
    }
    // 50 error rows with codes P0..P8, while packing lines use P0..P7 and names exist only for
    // P0..P5, so some codes have no line or no name.
    for (int i = 0; i < 50; ++i)
        exec(QStringLiteral(
                 "insert into t_weght_check_t (发货单号, 验货日期, 产品编码, 出错数量) values (?,?,?,?)"),
             {blanks(weighed.at(pick(weighed.size()))), blanks(day(pick(5))),
              blanks(QStringLiteral("P%1").arg(pick(9))), pick(3) + 1});
    for (int p = 0; p < 6; ++p)
        exec(QStringLiteral("insert into t_base_pd_t (产品编号, 产品名称) values (?,?)"),
             {blanks(QStringLiteral("P%1").arg(p)), QStringLiteral("产品%1").arg(p)});
}

} // namespace

// Registers the function-pointer and Range types so QTest can hold them in data columns and QFETCH
// can read them.
Q_DECLARE_METATYPE(Analysis)
Q_DECLARE_METATYPE(Range)

class TestCheckAnalyses : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Date fromToday days from the current date as yyyy-MM-dd; the import tests use today and
    // tomorrow as their ranges.
    static QString day(int fromToday)
    {
        return QDate::currentDate().addDays(fromToday).toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Empties the box-check tables and loads a picker file and a shipping file through the imports, as a
    // station loads them.
    void importDay(const QString &pickers, const QByteArray &shipping)
    {
        // All six box-check tables are emptied first, so only the imported lines and the rows the
        // test adds afterwards count.
        for (const char *table : {"t_agein_emp_t", "t_pd_packing_check_t", "t_boxsweep_t", "t_weght_list_t",
                                  "t_weght_check_t", "t_base_pd_t"})
            QVERIFY(ExecSQLStr(QStringLiteral("delete from ") + QLatin1String(table)));
        m_folder->writeFile(QStringLiteral("pickers.txt"), pickers.toUtf8());
        m_folder->writeFile(QStringLiteral("ship.txt"), shipping);
        QVERIFY(
            BoxImport::run(BoxImport::Kind::Picker, m_folder->filePath(QStringLiteral("pickers.txt"))).ok);
        QVERIFY(BoxImport::run(BoxImport::Kind::Shipping, m_folder->filePath(QStringLiteral("ship.txt"))).ok);
    }

private slots:
    // Runs before each test function: it switches MessageLayer to test mode, connects a new
    // program folder and loads the fixed history from which the expected rows below were worked
    // out.
    void init()
    {
        MessageLayer::setTestMode(true);
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        QVERIFY(FillCheckResults());
    }
    // Releases the folder fixture after each test; the next init creates its own.
    void cleanup() { m_folder.reset(); }

    void rates_data()
    {
        // RateText gives the quotient to two decimals, right-aligned in at least eight characters,
        // and rounds halves away from zero. 1/8 = 0.125 gives 0.13 and -1/8 gives -0.13. 29/200 =
        // 0.145 must give 0.15 although the double nearest 0.145 lies just below it. A zero
        // divisor gives a plain "0", and a wide value is not cut.
        QTest::addColumn<qint64>("dividend");
        QTest::addColumn<qint64>("divisor");
        QTest::addColumn<QString>("text");
        QTest::newRow("12 of 400") << qint64(12) << qint64(400) << QStringLiteral("    0.03");
        QTest::newRow("tie 1/8 away from zero") << qint64(1) << qint64(8) << QStringLiteral("    0.13");
        QTest::newRow("tie 29/200 (0.145 has no exact double)")
            << qint64(29) << qint64(200) << QStringLiteral("    0.15");
        QTest::newRow("negative tie") << qint64(-1) << qint64(8) << QStringLiteral("   -0.13");
        QTest::newRow("nothing picked") << qint64(5) << qint64(0) << QStringLiteral("0");
        QTest::newRow("no errors") << qint64(0) << qint64(9) << QStringLiteral("    0.00");
        QTest::newRow("wide") << qint64(123456789) << qint64(1) << QStringLiteral("123456789.00");
    }
    void rates()
    {
        QFETCH(qint64, dividend);
        QFETCH(qint64, divisor);
        QFETCH(QString, text);
        QCOMPARE(CheckAnalysis::RateText(dividend, divisor), text);
    }

    void analyses_data()
    {
        // Each row names an analysis function, its Range and the expected rows joined by "|",
        // taken from the history FillCheckResults loads.
        QTest::addColumn<Analysis>("analysis");
        QTest::addColumn<Range>("bounds");
        QTest::addColumn<QStringList>("rows");
        // 03-03 is a check date, yet the daily statistics stop before the end date. 003's assignment spans
        // March, so it is never inside a day and counts 0. 200-1 was weighed by itself and inside Z2: its
        // place and quantity count on both paths; 100-2 only reached the station inside Z1.
        QTest::newRow("workload daily")
            << Analysis(WorkloadDaily) << range(M1, M3)
            << QStringList{"2007-03-01|001|张三|2|3|22|17", "2007-03-01|003|王五|0|0|0|0",
                           "小计|  |  |2|3|22|17",          "2007-03-02|002|李四|1|2|8|8",
                           "2007-03-02|003|王五|0|0|0|0",   "小计|  |  |1|2|8|8",
                           "合计|  |  |3|5|30|25"};
        // Picker bounds " 001 " and "001" are trimmed. The 03-02 subtotal is still written, with
        // zeros.
        QTest::newRow("workload daily, one picker: a day without picker")
            << Analysis(WorkloadDaily) << range(M1, M3, " 001 ", "001")
            << QStringList{"2007-03-01|001|张三|2|3|22|17", "小计|  |  |2|3|22|17", "小计|  |  |0|0|0|0",
                           "合计|  |  |2|3|22|17"};
        QTest::newRow("workload period")
            << Analysis(WorkloadPeriod) << range(M1, M3)
            << QStringList{"2007-03-01|001|张三|2|3|22|17", "2007-03-01|002|李四|1|2|8|8",
                           "2007-03-01|003|王五|0|0|0|0", "合计|  |  |3|5|30|25"};
        // An empty pickerTo leaves only the lower bound "003".
        QTest::newRow("workload period inside March: month-long assignment counts nothing")
            << Analysis(WorkloadPeriod)
            << range(QStringLiteral("2007-03-02"), QStringLiteral("2007-03-30"), "003", "")
            << QStringList{"2007-03-02|003|王五|0|0|0|0", "合计|  |  |0|0|0|0"};
        // 2 errors over 17 picked is 0.1176, shown as 0.12. 003, with nothing picked, shows rate
        // "0" and zero counts.
        QTest::newRow("error rates per picker")
            << Analysis(ErrorRatesByPicker) << range(M1, M3)
            << QStringList{"2007-03-01|001|张三|    0.12|2|17", "2007-03-01|003|王五|0|0|0",
                           "小计:|  |  |    0.12|2|17",         "2007-03-02|002|李四|    0.13|1|8",
                           "2007-03-02|003|王五|0|0|0",         "小计:|  |  |    0.13|1|8",
                           "合计:|  |  |    0.12|3|25"};
        // Columns are date, distinct orders, order lines, weighed orders, failed orders and rate:
        // 1 failed of 3 weighed gives 0.33, and the total of 1 of 5 gives 0.20. Ending on 03-04
        // makes 03-03 a listed day.
        QTest::newRow("error rates per box")
            << Analysis(ErrorRatesByBox) << range(M1, QStringLiteral("2007-03-04"))
            << QStringList{"2007-03-01|2|4|3|1|    0.33", "2007-03-02|1|1|2|0|    0.00",
                           "2007-03-03|1|1|0|0|0", "合计：|4|6|5|1|    0.20"};
        // Only places of 002's assignments count, yet 03-01 still gets a row of zeros because the
        // days come from check dates, not from pickers.
        QTest::newRow("error rates per box, pickers 002..002")
            << Analysis(ErrorRatesByBox) << range(M1, M3, "002", "002")
            << QStringList{"2007-03-01|0|0|0|0|0", "2007-03-02|1|1|2|0|    0.00", "合计：|1|1|2|0|    0.00"};
        // P1 was found wrong only inside Z1: its quantity comes from the turnover path, its places from the
        // direct path (none). P7 has neither line nor name, and does not inherit P3's place.
        QTest::newRow("product error rates")
            << Analysis(ProductErrorRates) << range(M1, M3)
            << QStringList{"P1|螺丝|||7|2|    0.29", "P3|垫片| K3| 李四|4|1|    0.25", "P7||||0|1|0",
                           "合计：|  |||11|4|    0.36"};
        // No check row falls in the range, so only the total row remains, with empty places and
        // names.
        QTest::newRow("product error rates, empty range")
            << Analysis(ProductErrorRates) << range("2008-01-01", "2008-01-31")
            << QStringList{"合计：|  |||0|0|0"};
    }
    void analyses()
    {
        QFETCH(Analysis, analysis);
        QFETCH(Range, bounds);
        QFETCH(QStringList, rows);
        QCOMPARE(texts(runOf(analysis, bounds).rows), rows);
    }

    // Over random histories, the four analyses give what the rules give when worked out one figure at a
    // time.
    void analysesFollowTheRules_data()
    {
        // Five seeds times four ranges: a wide range, a short one, picker bounds 002..004, and
        // only an upper bound with a leading blank that must be trimmed.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<Range>("bounds");
        const Range ranges[] = {
            range(M1, QStringLiteral("2007-03-06")), range(M2, M3),
            range(M1, QStringLiteral("2007-03-05"), QStringLiteral("002"), QStringLiteral("004")),
            range(M1, QStringLiteral("2007-03-09"), QString(), QStringLiteral(" 001"))};
        for (quint32 seed : {7u, 2024u, 99991u, 31u, 4711u})
            for (int r = 0; r < 4; ++r)
                QTest::newRow(qPrintable(QStringLiteral("seed %1, range %2").arg(seed).arg(r)))
                    << seed << ranges[r];
    }
    void analysesFollowTheRules()
    {
        QFETCH(quint32, seed);
        QFETCH(Range, bounds);
        // Every box-check table is emptied, so the random history replaces the fixed one entirely.
        QVERIFY(ExecSQLStr(QStringLiteral("delete from t_agein_emp_t")));
        for (const char *table :
             {"t_pd_packing_check_t", "t_boxsweep_t", "t_weght_list_t", "t_weght_check_t", "t_base_pd_t"})
            QVERIFY(ExecSQLStr(QStringLiteral("delete from ") + QLatin1String(table)));
        fillRandomHistory(seed);
        // Every analysis runs on the same data as its reference, and QCOMPARE reports the first
        // list that differs.
        QCOMPARE(texts(runOf(WorkloadDaily, bounds).rows), Reference::workload(bounds, true));
        QCOMPARE(texts(runOf(WorkloadPeriod, bounds).rows), Reference::workload(bounds, false));
        QCOMPARE(texts(runOf(ErrorRatesByPicker, bounds).rows), Reference::ratesByPicker(bounds));
        QCOMPARE(texts(runOf(ErrorRatesByBox, bounds).rows), Reference::ratesByBox(bounds));
        QCOMPARE(texts(runOf(ProductErrorRates, bounds).rows), Reference::productRates(bounds));
    }

    // Worked out by hand: a picker number imported with the blank that stood before its "," and a delivery
    // note without "-", both through the imports as a station loads them.
    void blanksAndNotesWithoutDash()
    {
        const QString today = day(0);
        const QString tomorrow = day(1);
        // The expected figures show quantities 2 (note 900-1) and 3 (dash-less note 0901), both at
        // K1, and one assignment for picker "007 " today.
        importDay(QStringLiteral("K1,007 ,赵六,%1,%1\r\n").arg(today),
                  QByteArray("900-1,P1,2,K1,10,,A1\r\n0901,P2,3,K1,10,,A1\r\n"));
        // The stored number keeps the blank that stood before the comma, so matching "007" depends
        // on trimming.
        QCOMPARE(GetFirstFieldText(QStringLiteral("select 摆货人编号 from t_agein_emp_t")),
                 QStringLiteral("007 "));
        // Only 900-1 is flagged '1', so 2 of the 5 pieces count as qualified in the workload row
        // 1|1|5|2.
        QVERIFY(ExecSQLStr(
            QStringLiteral("update t_pd_packing_check_t set 合格标志='1' where 发货单号='900-1'")));
        for (const QVariantList &w :
             QVector<QVariantList>{{"900-1", today, "合格"}, {"0901", today, "不合格"}})
            QVERIFY(ExecSQLStr(
                QStringLiteral("insert into t_weght_list_t (发货单号, 验货日期, 判断结果) values (?,?,?)"),
                w));
        for (const QVariantList &c :
             QVector<QVariantList>{{"900-1", today, "P1", 1}, {"0901", today, "P2", 1}})
            QVERIFY(ExecSQLStr(
                QStringLiteral(
                    "insert into t_weght_check_t (发货单号, 验货日期, 产品编码, 出错数量) values (?,?,?,?)"),
                c));

        const Range days = range(today, tomorrow);
        QCOMPARE(texts(runOf(WorkloadDaily, days).rows),
                 (QStringList{today + "|007|赵六|1|1|5|2", "小计|  |  |1|1|5|2", "合计|  |  |1|1|5|2"}));
        QCOMPARE(texts(runOf(WorkloadDaily, range(today, tomorrow, "007", "007")).rows),
                 (QStringList{today + "|007|赵六|1|1|5|2", "小计|  |  |1|1|5|2", "合计|  |  |1|1|5|2"}));
        // 1 error over 2 picked gives 0.50: only 900-1's flagged line counts as picked, and only
        // its error row is added.
        QCOMPARE(texts(runOf(ErrorRatesByPicker, days).rows),
                 (QStringList{today + "|007|赵六|    0.50|1|2", "小计:|  |  |    0.50|1|2",
                              "合计:|  |  |    0.50|1|2"}));
        // Two boxes, one of them failed: the box without an order number counts like the other.
        QCOMPARE(texts(runOf(ErrorRatesByBox, days).rows),
                 (QStringList{today + "|2|2|2|1|    0.50", "合计：|2|2|2|1|    0.50"}));
        // P1 has 2 shipped and 1 wrong (0.50), P2 has 3 shipped and 1 wrong (0.33), and the total
        // is 2 of 5 (0.40), with the single place and picker repeated on the total row.
        QCOMPARE(texts(runOf(ProductErrorRates, range(today, today)).rows),
                 (QStringList{"P1|| K1| 赵六|2|1|    0.50", "P2|| K1| 赵六|3|1|    0.33",
                              "合计：|  | K1| 赵六|5|2|    0.40"}));
    }

    // A picker file with a blank after a date, as a spreadsheet leaves it ("K1,002,李四 ,<day> ,<day>"),
    // stores the date and the name with their blanks; the checking station writes its dates and verdicts
    // with blanks of its own. The picker is still responsible on that day, in every analysis.
    void blanksAroundDatesAndNames()
    {
        const QString today = day(0);
        const QString tomorrow = day(1);
        importDay(QStringLiteral("K1,002,李四 ,%1 ,%1\r\n").arg(today),
                  QByteArray("500-1,P1,4,K1,10,,A1\r\n"));
        // The start date is stored with its trailing blank, so comparing it with check dates
        // relies on trimming both sides.
        QCOMPARE(GetFirstFieldText(QStringLiteral("select 起始时间 from t_agein_emp_t")), today + " ");
        // A flag of ' 1' must still count as qualified: the qualified quantity stays 4.
        QVERIFY(ExecSQLStr(QStringLiteral("update t_pd_packing_check_t set 合格标志=' 1'")));
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into t_weght_list_t (发货单号, 验货日期, 判断结果) values (?,?,?)"),
            {"500-1", today + " ", "合格 "}));
        QVERIFY(ExecSQLStr(
            QStringLiteral(
                "insert into t_weght_check_t (发货单号, 验货日期, 产品编码, 出错数量) values (?,?,?,?)"),
            {"500-1", " " + today, "P1", 1}));

        const Range day = range(today, tomorrow);
        QCOMPARE(texts(runOf(WorkloadDaily, day).rows),
                 (QStringList{today + "|002|李四|1|1|4|4", "小计|  |  |1|1|4|4", "合计|  |  |1|1|4|4"}));
        QCOMPARE(texts(runOf(WorkloadPeriod, range(today, today)).rows),
                 (QStringList{today + "|002|李四|1|1|4|4", "合计|  |  |1|1|4|4"}));
        // 1 error over 4 picked gives 0.25.
        QCOMPARE(texts(runOf(ErrorRatesByPicker, day).rows),
                 (QStringList{today + "|002|李四|    0.25|1|4", "小计:|  |  |    0.25|1|4",
                              "合计:|  |  |    0.25|1|4"}));
        // The trailing blank on the pass verdict must not turn it into a failure: 1 weighed, 0
        // failed, 0.00.
        QCOMPARE(texts(runOf(ErrorRatesByBox, day).rows),
                 (QStringList{today + "|1|1|1|0|    0.00", "合计：|1|1|1|0|    0.00"}));
        QCOMPARE(texts(runOf(ProductErrorRates, range(today, today)).rows),
                 (QStringList{"P1|| K1| 李四|4|1|    0.25", "合计：|  | K1| 李四|4|1|    0.25"}));
        Reader reader(DM().mainConnect());
        CheckCounts counts;
        // The weighing counts trim as well: the padded verdict counts as one pass.
        QVERIFY(CheckWeighingCounts(reader, range(today, today), &counts));
        QCOMPARE(CheckCountsLabel(counts), QStringLiteral("合格数1 ,不合格数:0"));
    }

    void checkWeighingCounts()
    {
        Reader reader(DM().mainConnect());
        CheckCounts counts;
        // On M1 the fixed history holds three passed results and one failed result. An empty range
        // gives zeros in the same `counts`, so a call overwrites it rather than adding to it.
        QVERIFY(CheckWeighingCounts(reader, range(M1, M1), &counts));
        QCOMPARE(CheckCountsLabel(counts), QStringLiteral("合格数3 ,不合格数:1"));
        QVERIFY(CheckWeighingCounts(reader, range("2008-01-01", "2008-01-31"), &counts));
        QCOMPARE(CheckCountsLabel(counts), QStringLiteral("合格数0 ,不合格数:0"));
    }

    // Two stations run the same analysis over different ranges, interleaved: each run replaces only its own
    // station's rows and each reads back only its own run.
    void twoStationsKeepTheirRows()
    {
        const QSqlDatabase db = DM().mainConnect();
        const ResultRows daily = runOf(WorkloadDaily, range(M1, M3));
        const ResultRows period = runOf(WorkloadPeriod, range(M1, M3));
        QString run1, run2, run1again, error;
        // StoreRun writes the rows under a station number and returns the key of the new run.
        QVERIFY2(CheckAnalysis::StoreRun(db, daily, "1", &run1, &error), qPrintable(error));
        QVERIFY2(CheckAnalysis::StoreRun(db, period, "2", &run2, &error), qPrintable(error));
        QVERIFY2(CheckAnalysis::StoreRun(db, daily, "1", &run1again, &error), qPrintable(error));
        // Each run gets a new key, even for the same station and rows.
        QVERIFY(run1 != run1again);
        // Storing station 1 again removed its earlier run, while station 2's run survives and is
        // all that station 2 holds; 7 matches the fields of a workload row.
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::RunCondition(), run1, 7), QStringList{});
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::RunCondition(), run1again, 7), texts(daily.rows));
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::RunCondition(), run2, 7), texts(period.rows));
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::StationCondition(), "2", 7), texts(period.rows));
    }

    // An insert that fails stops the run: nothing of it is stored and the station's earlier rows stay.
    void failedInsertStoresNothing()
    {
        const QSqlDatabase db = DM().mainConnect();
        const ResultRows period = runOf(WorkloadPeriod, range(M1, M3));
        QString run, error;
        QVERIFY(CheckAnalysis::StoreRun(db, period, "1", &run, &error));
        // The trigger aborts only on a subtotal row, which comes partway through a daily run after
        // other rows were inserted; its message is the text the error must carry.
        QVERIFY(ExecSQLStr("create trigger no_subtotals before insert on t_lhrybb_t when new.验货日期='小计' "
                           "begin select raise(abort, 'disk is full'); end"));
        QString second;
        // The run fails and `second` stays empty. Station 1 still holds exactly the earlier period
        // rows, so neither the removal of the old run nor the rows written before the failure
        // remain.
        QVERIFY(!CheckAnalysis::StoreRun(db, runOf(WorkloadDaily, range(M1, M3)), "1", &second, &error));
        QVERIFY2(error.contains("disk is full"), qPrintable(error));
        QVERIFY(second.isEmpty());
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::StationCondition(), "1", 7), texts(period.rows));
    }

    // Values taken from the form are bound: a quote in a picker bound is a picker number like any other.
    void boundsAreBound()
    {
        // Bound as values, the quoted text matches no picker number, so only a zero total row is
        // left.
        const ResultRows rows = runOf(WorkloadPeriod, range(M1, M3, "' or '1'='1", "' or '1'='1"));
        QCOMPARE(texts(rows.rows), QStringList{"合计|  |  |0|0|0|0"});
    }

    void failedReadStopsTheRun()
    {
        // With the assignment table gone, WorkloadDaily must return false, and the Reader's error
        // must name the missing table.
        QVERIFY(ExecSQLStr("drop view t_view_bhry_t"));
        QVERIFY(ExecSQLStr("drop table t_agein_emp_t"));
        Reader reader(DM().mainConnect());
        ResultRows rows;
        QVERIFY(!WorkloadDaily(reader, range(M1, M3), &rows));
        QVERIFY(reader.error().contains("t_agein_emp_t"));
    }
};

// QTEST_MAIN runs every private slot in declaration order, with init and cleanup around each test
// function.
QTEST_MAIN(TestCheckAnalyses)
#include "test_checkanalyses.moc"

#include "reports/checkanalyses.h"

#include "platform/sqldialect.h"

#include <QHash>
#include <QPair>

#include <array>

namespace CheckAnalyses {

using CheckAnalysis::Fragment;
using CheckAnalysis::PickerBounds;
using CheckAnalysis::RateText;

namespace {

// What the totals rows carry in the picker columns.
const QString TwoBlanks = QStringLiteral("  ");

// --- the work tables ---------------------------------------------------------------------------------
// Every analysis reads the same few joins: the check results meet the shipping lines on two paths, and the
// lines meet the pickers' assignments by storage place. The keys of those joins come from files and from
// the checking station, with or without blanks around them, so they are trimmed once into tables of this
// connection, indexed, and every figure is then one grouped statement over them. The tables are rebuilt
// by every run; a connection of another station never sees them.
//   cx_w  check results: note, check date, failed
//   cx_p  shipping lines: note, place, quantity, passed, order number ('' for none), import date, product
//   cx_s  turnover-box scans: turnover box, standard box
//   cx_a  assignments: place, picker, name, from, to
//   cx_m  the lines matched to check results, path 0 direct and 1 through a turnover box
//   cx_c  wrong products of the check results; cx_e their sum per note; cx_b product names
//   cx_d  the check dates of a daily statistic

QString trimmed(const char *column)
{
    return QStringLiteral("LTRIM(RTRIM(") + QString::fromUtf8(column) + QStringLiteral("))");
}

class WorkTables
{
public:
    explicit WorkTables(Reader &reader) : m_reader(reader) {}
    ~WorkTables() { drop(); }
    WorkTables(const WorkTables &) = delete;
    WorkTables &operator=(const WorkTables &) = delete;

    // The name under which a work table is read.
    QString operator()(const char *name) const
    {
        return SqlDialect::temporaryTable(m_reader.database(), QString::fromLatin1(name));
    }

    // What a statistic needs of the work tables: each restriction only leaves out rows that none of its
    // figures can reach.
    struct Scope
    {
        QString checkedFrom, checkedTo; // check results of these dates (both included) only
        QString wrongFrom, wrongTo;     // check results of boxes with a wrong product of these dates only
        QString importedFrom, importedUntil; // lines imported from .. up to but excluding .. only
        bool wrongProducts = false;          // cx_c and cx_e
        bool productNames = false;           // cx_b
        bool linesOfCheckedBoxes = false;    // lines that a check result of cx_w reaches only
        bool matchedLines = true;            // cx_m; without it cx_p leaves out quantities and products
        bool assignments = true;             // cx_a
    };

    bool build(const Scope &scope)
    {
        drop();
        const QString passed =
            QStringLiteral("case when ") + trimmed("合格标志") + QStringLiteral("='1' then 1 else 0 end");
        const QString failed = QStringLiteral("case when ") + trimmed("判断结果") +
                               QStringLiteral("='不合格' then 1 else 0 end");
        QString checks = QStringLiteral("select ") + trimmed("发货单号") + QStringLiteral(", ") +
                         trimmed("验货日期") + QStringLiteral(", ") + failed +
                         QStringLiteral(" from t_weght_list_t w where 1=1");
        QVariantList checkBinds;
        if (!scope.checkedFrom.isEmpty()) {
            checks += QStringLiteral(" and ") + trimmed("验货日期") + QStringLiteral(">=? and ") +
                      trimmed("验货日期") + QStringLiteral("<=?");
            checkBinds << scope.checkedFrom << scope.checkedTo;
        }
        if (!scope.wrongFrom.isEmpty()) {
            checks += QStringLiteral(" and exists (select 1 from %1 c where c.note=").arg((*this)("cx_c")) +
                      trimmed("w.发货单号") + QStringLiteral(" and c.wdate>=? and c.wdate<=?)");
            checkBinds << scope.wrongFrom << scope.wrongTo;
        }
        // Without matched lines only the keys, the order number and the import date are read.
        const bool figures = scope.matchedLines;
        QString lines = QStringLiteral("select ") + trimmed("发货单号") + QStringLiteral(", ") +
                        trimmed("库位") +
                        (figures ? QStringLiteral(", 产品数量, ") + passed : QStringLiteral(", null, null")) +
                        QStringLiteral(", coalesce(") + trimmed("订单号") + QStringLiteral(", ''), ") +
                        trimmed("导入时间") + QStringLiteral(", ") +
                        (figures ? trimmed("产品编号") : QStringLiteral("null")) +
                        QStringLiteral(" from t_pd_packing_check_t");
        QVariantList lineBinds;
        if (!scope.importedFrom.isEmpty()) {
            lines += QStringLiteral(" where ") + trimmed("导入时间") + QStringLiteral(">=? and ") +
                     trimmed("导入时间") + QStringLiteral("<?");
            lineBinds << scope.importedFrom << scope.importedUntil;
        }
        // The notes those check results reach, directly or through a turnover box, are gathered first:
        // each line is then looked up once.
        if (scope.linesOfCheckedBoxes)
            lines += QStringLiteral(" p where ") + trimmed("p.发货单号") +
                     QStringLiteral(" @CI@ in (select note from %1)").arg((*this)("cx_r"));
        const bool wrong = scope.wrongProducts || !scope.wrongFrom.isEmpty();
        return (!wrong ||
                (create("cx_c",
                        "note VARCHAR(60) @CI@, code VARCHAR(60) @CI@, wdate VARCHAR(20), qty INTEGER") &&
                 fill("cx_c", QStringLiteral("select ") + trimmed("发货单号") + QStringLiteral(", ") +
                                  trimmed("产品编码") + QStringLiteral(", ") + trimmed("验货日期") +
                                  QStringLiteral(", 出错数量 from t_weght_check_t")) &&
                 index("cx_c_note", "cx_c", "note, code") &&
                 create("cx_e", "note VARCHAR(60) @CI@, total INTEGER") &&
                 fill("cx_e",
                      QStringLiteral("select note, sum(qty) from %1 group by note").arg((*this)("cx_c"))) &&
                 index("cx_e_note", "cx_e", "note"))) &&
               create("cx_w", "note VARCHAR(60) @CI@, wdate VARCHAR(20), failed INTEGER") &&
               fill("cx_w", checks, checkBinds) &&
               create("cx_s", "turnover VARCHAR(60) @CI@, standard VARCHAR(60) @CI@") &&
               fill("cx_s", QStringLiteral("select ") + trimmed("周转箱箱号") + QStringLiteral(", ") +
                                trimmed("标准箱箱号") + QStringLiteral(" from t_boxsweep_t")) &&
               index("cx_s_turnover", "cx_s", "turnover") &&
               (!scope.linesOfCheckedBoxes ||
                (create("cx_r", "note VARCHAR(60) @CI@") &&
                 fill("cx_r",
                      QStringLiteral("select note from %1 union select s.standard from %2 s join %1 w on "
                                     "w.note=s.turnover")
                          .arg((*this)("cx_w"), (*this)("cx_s"))) &&
                 index("cx_w_note", "cx_w", "note"))) &&
               create("cx_p", "note VARCHAR(60) @CI@, place VARCHAR(60) @CI@, qty INTEGER, passed INTEGER, "
                              "orderno VARCHAR(60) @CI@, imported VARCHAR(20), product VARCHAR(60) @CI@") &&
               fill("cx_p", dialect(lines), lineBinds) && index("cx_p_note", "cx_p", "note") &&
               (!scope.assignments ||
                (create("cx_a", "place VARCHAR(60) @CI@, picker VARCHAR(60) @CI@, name VARCHAR(60) @CI@, "
                                "fromdate VARCHAR(30), todate VARCHAR(30)") &&
                 fill("cx_a", QStringLiteral("select ") + trimmed("库位") + QStringLiteral(", ") +
                                  trimmed("摆货人编号") + QStringLiteral(", ") + trimmed("摆货人姓名") +
                                  QStringLiteral(", ") + trimmed("起始时间") + QStringLiteral(", ") +
                                  trimmed("结束时间") + QStringLiteral(" from t_agein_emp_t")) &&
                 // An assignment is looked up by its place and a date on or before its start.
                 index("cx_a_place", "cx_a", "place, fromdate"))) &&
               (!scope.matchedLines || buildMatched()) &&
               // The product figures find the matched lines of a wrong product by note and product.
               (!scope.matchedLines || scope.wrongFrom.isEmpty() ||
                index("cx_m_note", "cx_m", "wnote, product")) &&
               (!scope.productNames || (create("cx_b", "code VARCHAR(60) @CI@, name VARCHAR(255)") &&
                                        fill("cx_b", QStringLiteral("select ") + trimmed("产品编号") +
                                                         QStringLiteral(", 产品名称 from t_base_pd_t")) &&
                                        index("cx_b_code", "cx_b", "code")));
    }

    // The dates of a daily statistic, kept for the statements that join them, in one statement.
    bool days(const QStringList &dates)
    {
        if (!create("cx_d", "day VARCHAR(20)"))
            return false;
        if (dates.isEmpty())
            return true;
        QVariantList binds;
        for (const QString &d : dates)
            binds << d;
        return m_reader.run(QStringLiteral("insert into ") + (*this)("cx_d") +
                                QStringLiteral(" (day) values ") +
                                QStringList(dates.size(), QStringLiteral("(?)")).join(QLatin1Char(',')),
                            binds);
    }

    // How many assignments of pickers within the range each place has, whatever their dates: cx_n.
    bool placeCounts(const Range &range)
    {
        const Fragment bounds = PickerBounds(trimmed("摆货人编号") + QStringLiteral(" @CI@"), range);
        return create("cx_n", "place VARCHAR(60) @CI@, n INTEGER") &&
               fill("cx_n",
                    dialect(QStringLiteral("select place, count(*) from (select ") + trimmed("库位") +
                            QStringLiteral(" @CI@ place from t_agein_emp_t where 1=1") + bounds.sql +
                            QStringLiteral(") x group by place")),
                    bounds.binds) &&
               index("cx_n_place", "cx_n", "place");
    }

private:
    QString dialect(const QString &sql) const
    {
        return SqlDialect::expandSchema(SqlDialect::kindOf(m_reader.database()), sql);
    }

    // The lines matched to check results on both paths.
    bool buildMatched()
    {
        return create("cx_m",
                      "path INTEGER, wnote VARCHAR(60) @CI@, wdate VARCHAR(20), failed INTEGER, "
                      "place VARCHAR(60) @CI@, qty INTEGER, passed INTEGER, orderno VARCHAR(60) @CI@, "
                      "imported VARCHAR(20), product VARCHAR(60) @CI@") &&
               fill("cx_m", QStringLiteral(
                                "select 0, w.note, w.wdate, w.failed, p.place, p.qty, p.passed, p.orderno, "
                                "p.imported, p.product from %1 w join %2 p on p.note=w.note")
                                .arg((*this)("cx_w"), (*this)("cx_p"))) &&
               fill("cx_m", QStringLiteral(
                                "select 1, w.note, w.wdate, w.failed, p.place, p.qty, p.passed, p.orderno, "
                                "p.imported, p.product from %1 w join %2 s on s.turnover=w.note "
                                "join %3 p on p.note=s.standard")
                                .arg((*this)("cx_w"), (*this)("cx_s"), (*this)("cx_p")));
    }
    bool create(const char *name, const char *columns)
    {
        if (!m_reader.run(dialect(QStringLiteral("create table ") + (*this)(name) + QStringLiteral(" (") +
                                  QString::fromUtf8(columns) + QLatin1Char(')'))))
            return false;
        m_created << QString::fromLatin1(name);
        return true;
    }
    bool fill(const char *name, const QString &select, const QVariantList &binds = {})
    {
        return m_reader.run(QStringLiteral("insert into ") + (*this)(name) + QLatin1Char(' ') + select,
                            binds);
    }
    bool index(const char *index, const char *table, const char *columns)
    {
        return m_reader.run(SqlDialect::temporaryIndex(m_reader.database(), QString::fromLatin1(index),
                                                       QString::fromLatin1(table),
                                                       QString::fromLatin1(columns)));
    }
    void drop()
    {
        for (const char *name :
             {"cx_w", "cx_p", "cx_s", "cx_a", "cx_m", "cx_c", "cx_e", "cx_b", "cx_d", "cx_n", "cx_r"})
            m_reader.run(QStringLiteral("drop table if exists ") + (*this)(name));
        m_created.clear();
    }

    Reader &m_reader;
    QStringList m_created;
};

// The work tables of a statistic over the check results of its range.
WorkTables::Scope checkedWithin(const Range &range, bool wrongProducts = false)
{
    WorkTables::Scope scope;
    scope.checkedFrom = range.dateFrom;
    scope.checkedTo = range.dateTo;
    scope.wrongProducts = wrongProducts;
    return scope;
}

WorkTables::Scope importedWithin(const Range &range)
{
    WorkTables::Scope scope;
    scope.importedFrom = range.dateFrom;
    scope.importedUntil = range.dateTo;
    scope.matchedLines = false;
    scope.assignments = false;
    return scope;
}

WorkTables::Scope wrongWithin(const Range &range)
{
    WorkTables::Scope scope;
    scope.wrongFrom = range.dateFrom;
    scope.wrongTo = range.dateTo;
    scope.productNames = true;
    scope.linesOfCheckedBoxes = true;
    scope.assignments = false;
    return scope;
}

// Keys as the work tables compare them: Latin letters without regard to case.
QString fold(const QString &key)
{
    QString k = key;
    for (QChar &c : k)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return k;
}

QString dialect(const Reader &reader, const QString &sql)
{
    return SqlDialect::expandSchema(SqlDialect::kindOf(reader.database()), sql);
}

template <int N> using Figures = std::array<qint64, N>;

template <int N> void addTo(Figures<N> &sum, const Figures<N> &values)
{
    for (int i = 0; i < N; ++i)
        sum[i] += values[i];
}

// Rows of (key columns..., figures...) summed into `out` by their folded keys; `keys` columns lead.
template <int N>
bool sumInto(Reader &reader, const QString &sql, const QVariantList &binds, int keys,
             QHash<QString, Figures<N>> *out, const std::array<int, N> &columns)
{
    QVector<QVariantList> rows;
    if (!reader.rows(sql, binds, &rows))
        return false;
    for (const QVariantList &r : rows) {
        QStringList parts;
        for (int k = 0; k < keys; ++k)
            parts << fold(r.value(k).toString());
        Figures<N> &f = (*out)[parts.join(QChar(0x1F))];
        for (int i = 0; i < N; ++i)
            f[i] += columns[i] < 0 ? 0 : r.value(columns[i]).toLongLong();
    }
    return true;
}

QString keyOf(const QStringList &parts)
{
    QStringList folded;
    for (const QString &p : parts)
        folded << fold(p);
    return folded.join(QChar(0x1F));
}

struct Picker
{
    QString day; // the check date (daily statistics)
    QString number;
    QString name;
};

// The check dates of the daily statistics: from the start date up to but excluding the end date.
bool checkDates(Reader &reader, const Range &range, QStringList *dates)
{
    QVariantList values;
    const QString day = trimmed("验货日期");
    if (!reader.column(QStringLiteral("select distinct ") + day +
                           QStringLiteral(" from t_weght_list_t where ") + day + QStringLiteral(">=? and ") +
                           day + QStringLiteral("<? order by 1"),
                       {range.dateFrom, range.dateTo}, &values))
        return false;
    dates->clear();
    for (const QVariant &v : values)
        *dates << v.toString();
    return true;
}

// The pickers at work within the picker range, by number: those with an assignment that covers a check
// date (what the view t_view_bhry_t lists), every date and key trimmed, so that an assignment imported
// with a blank after its date still covers its day. For a daily statistic one row per check date from the
// start date up to but excluding the end date, for a period statistic one row per picker over the whole
// range. A number is the same picker with or without blanks.
bool pickers(Reader &reader, const Range &range, bool daily, QVector<Picker> *out)
{
    const QString number = trimmed("a.摆货人编号") + QStringLiteral(" @CI@");
    const Fragment bounds = PickerBounds(number, range);
    QVector<QVariantList> rows;
    if (!reader.rows(
            dialect(reader, QStringLiteral("select distinct ") +
                                (daily ? QStringLiteral("d.day") : QStringLiteral("''")) +
                                QStringLiteral(", ") + trimmed("a.摆货人姓名") + QStringLiteral(", ") +
                                number + QStringLiteral(" from (select distinct ") + trimmed("验货日期") +
                                QStringLiteral(" day from t_weght_list_t) d join t_agein_emp_t a on ") +
                                trimmed("a.起始时间") + QStringLiteral("<=d.day and ") +
                                trimmed("a.结束时间") + QStringLiteral(">=d.day where d.day>=? and d.day") +
                                (daily ? QStringLiteral("<?") : QStringLiteral("<=?")) + bounds.sql +
                                QStringLiteral(" order by 1, 3")),
            QVariantList{range.dateFrom, range.dateTo} + bounds.binds, &rows))
        return false;
    out->clear();
    for (const QVariantList &r : rows)
        out->append({r.value(0).toString(), r.value(2).toString(), r.value(1).toString()});
    return true;
}

QVariantList row(const QVariantList &head, const qint64 *numbers, int count, const QVariantList &tail = {})
{
    QVariantList r = head;
    for (int i = 0; i < count; ++i)
        r << numbers[i];
    return r + tail;
}

void startResult(ResultRows *out, const QString &table, const QStringList &columns)
{
    out->table = table;
    out->columns = columns;
    out->rows.clear();
}

const QStringList WorkloadColumns{QStringLiteral("验货日期"),       QStringLiteral("拣货员工工号"),
                                  QStringLiteral("姓名"),           QStringLiteral("负责库位数量"),
                                  QStringLiteral("实出货库位数量"), QStringLiteral("应拣货物数量"),
                                  QStringLiteral("实际拣货数量")};

// A picker is responsible for a matched line through an assignment of the line's place that lies inside
// the range: for a daily figure the range is the check date itself.
QString dailyResponsibility(const WorkTables &t)
{
    return QStringLiteral(
               " from %1 m join %2 a on a.place=m.place and a.fromdate>=m.wdate and a.todate<=m.wdate "
               "where m.wdate>=? and m.wdate<?")
        .arg(t("cx_m"), t("cx_a"));
}
QString periodResponsibility(const WorkTables &t)
{
    return QStringLiteral(" from %1 m join %2 a on a.place=m.place and a.fromdate>=? and a.todate<=? "
                          "where m.wdate>=? and m.wdate<=?")
        .arg(t("cx_m"), t("cx_a"));
}

// 负责库位数量, 实出货库位数量, 应拣货物数量, 实际拣货数量 keyed by (day, picker) or by picker. The distinct
// places are counted on each path apart and added.
bool workloadFigures(Reader &reader, const WorkTables &t, const Range &range, bool daily,
                     QHash<QString, Figures<4>> *out)
{
    const QString head =
        daily ? QStringLiteral("select m.wdate, a.picker, ") : QStringLiteral("select a.picker, ");
    const QString group = daily ? QStringLiteral(" group by m.wdate, a.picker, m.path")
                                : QStringLiteral(" group by a.picker, m.path");
    const QVariantList binds = daily
                                   ? QVariantList{range.dateFrom, range.dateTo}
                                   : QVariantList{range.dateFrom, range.dateTo, range.dateFrom, range.dateTo};
    const int keys = daily ? 2 : 1;
    if (daily) {
        if (!sumInto<4>(reader,
                        QStringLiteral(
                            "select d.day, a.picker, count(*) from %1 d join %2 a on a.fromdate>=d.day and "
                            "a.todate<=d.day group by d.day, a.picker")
                            .arg(t("cx_d"), t("cx_a")),
                        {}, 2, out, {2, -1, -1, -1}))
            return false;
    } else if (!sumInto<4>(
                   reader,
                   QStringLiteral("select picker, count(*) from %1 where fromdate>=? and todate<=? group by "
                                  "picker")
                       .arg(t("cx_a")),
                   {range.dateFrom, range.dateTo}, 1, out, {1, -1, -1, -1})) {
        return false;
    }
    return sumInto<4>(reader,
                      head +
                          QStringLiteral("count(distinct a.place), sum(m.qty), "
                                         "sum(case when m.passed=1 then m.qty else 0 end)") +
                          (daily ? dailyResponsibility(t) : periodResponsibility(t)) + group,
                      binds, keys, out, {-1, keys, keys + 1, keys + 2});
}

} // namespace

bool WorkloadDaily(Reader &reader, const Range &range, ResultRows *out)
{
    startResult(out, QStringLiteral("t_lhrybb_t"), WorkloadColumns);
    QStringList dates;
    QVector<Picker> people;
    WorkTables t(reader);
    QHash<QString, Figures<4>> figures;
    if (!checkDates(reader, range, &dates) || !pickers(reader, range, true, &people) ||
        !t.build(checkedWithin(range)) || !t.days(dates) ||
        !workloadFigures(reader, t, range, true, &figures))
        return false;
    Figures<4> totals{};
    int next = 0;
    for (const QString &day : dates) {
        Figures<4> subtotals{};
        for (; next < people.size() && people.at(next).day <= day; ++next) {
            const Picker &p = people.at(next);
            if (p.day != day)
                continue;
            const Figures<4> f = figures.value(keyOf({day, p.number}));
            out->rows << row({day, p.number, p.name}, f.data(), 4);
            addTo<4>(subtotals, f);
            addTo<4>(totals, f);
        }
        out->rows << row({QStringLiteral("小计"), TwoBlanks, TwoBlanks}, subtotals.data(), 4);
    }
    out->rows << row({QStringLiteral("合计"), TwoBlanks, TwoBlanks}, totals.data(), 4);
    return true;
}

bool WorkloadPeriod(Reader &reader, const Range &range, ResultRows *out)
{
    startResult(out, QStringLiteral("t_lhrybb_t"), WorkloadColumns);
    QVector<Picker> people;
    WorkTables t(reader);
    QHash<QString, Figures<4>> figures;
    if (!pickers(reader, range, false, &people) || !t.build(checkedWithin(range)) ||
        !workloadFigures(reader, t, range, false, &figures))
        return false;
    Figures<4> totals{};
    for (const Picker &p : people) {
        const Figures<4> f = figures.value(keyOf({p.number}));
        out->rows << row({range.dateFrom, p.number, p.name}, f.data(), 4);
        addTo<4>(totals, f);
    }
    out->rows << row({QStringLiteral("合计"), TwoBlanks, TwoBlanks}, totals.data(), 4);
    return true;
}

bool ErrorRatesByPicker(Reader &reader, const Range &range, ResultRows *out)
{
    startResult(out, QStringLiteral("t_lhccbb_t"),
                {QStringLiteral("验货日期"), QStringLiteral("拣货员工工号"), QStringLiteral("姓名"),
                 QStringLiteral("数量出错率"), QStringLiteral("出错货物数量"),
                 QStringLiteral("实际拣货数量")});
    QStringList dates;
    QVector<Picker> people;
    WorkTables t(reader);
    // errors, picked; over the passed lines only
    QHash<QString, Figures<2>> figures;
    const QString passed = QStringLiteral(" and m.passed=1 group by m.wdate, a.picker");
    if (!checkDates(reader, range, &dates) || !pickers(reader, range, true, &people) ||
        !t.build(checkedWithin(range, true)) ||
        !sumInto<2>(reader,
                    QStringLiteral("select m.wdate, a.picker, sum(m.qty)") + dailyResponsibility(t) + passed,
                    {range.dateFrom, range.dateTo}, 2, &figures, {-1, 2}) ||
        !sumInto<2>(reader,
                    QStringLiteral("select m.wdate, a.picker, sum(e.total)") +
                        dailyResponsibility(t).replace(
                            QStringLiteral(" where "),
                            QStringLiteral(" join %1 e on e.note=m.wnote where ").arg(t("cx_e"))) +
                        passed,
                    {range.dateFrom, range.dateTo}, 2, &figures, {2, -1}))
        return false;
    Figures<2> totals{};
    auto rateRow = [](const QVariantList &head, const Figures<2> &f) {
        return head + QVariantList{RateText(f[0], f[1]), f[0], f[1]};
    };
    int next = 0;
    for (const QString &day : dates) {
        Figures<2> subtotals{};
        for (; next < people.size() && people.at(next).day <= day; ++next) {
            const Picker &p = people.at(next);
            if (p.day != day)
                continue;
            const Figures<2> f = figures.value(keyOf({day, p.number}));
            out->rows << rateRow({day, p.number, p.name}, f);
            addTo<2>(subtotals, f);
            addTo<2>(totals, f);
        }
        out->rows << rateRow({QStringLiteral("小计:"), TwoBlanks, TwoBlanks}, subtotals);
    }
    out->rows << rateRow({QStringLiteral("合计:"), TwoBlanks, TwoBlanks}, totals);
    return true;
}

bool ErrorRatesByBox(Reader &reader, const Range &range, ResultRows *out)
{
    startResult(out, QStringLiteral("t_lhcc_zxd_t"),
                {QStringLiteral("验货日期"), QStringLiteral("总出货单数"), QStringLiteral("总出货箱数"),
                 QStringLiteral("实际验货箱数"), QStringLiteral("出错箱数"), QStringLiteral("出错率")});
    QStringList dates;
    WorkTables t(reader);
    if (!checkDates(reader, range, &dates) || !t.build(importedWithin(range)))
        return false;
    // The lines of a day at the places of the pickers within the range, whatever the assignments' dates;
    // a line counts once for each such assignment in 总出货箱数.
    QHash<QString, Figures<4>> figures;
    const QVariantList days{range.dateFrom, range.dateTo};
    if (!t.placeCounts(range) ||
        // The lines are read in their order and each finds its place's count (the engine keeps the order
        // of a cross join).
        !sumInto<4>(
            reader,
            QStringLiteral("select p.imported, count(distinct p.orderno), sum(a.n) from %1 p cross join "
                           "%2 a where a.place=p.place and p.imported>=? and p.imported<? group by "
                           "p.imported")
                .arg(t("cx_p"), t("cx_n")),
            days, 1, &figures, {1, 2, -1, -1}))
        return false;
    // The checked boxes on each path apart: directly by the note, or through a turnover box.
    const QString checked = QStringLiteral(
        "select p.imported, count(distinct p.orderno), count(distinct case when w.failed=1 then p.orderno "
        "end) from %1 where p.imported>=? and p.imported<? and exists (select 1 from %2 a where "
        "a.place=p.place) group by p.imported");
    const QString direct = QStringLiteral("%1 p join %2 w on w.note=p.note").arg(t("cx_p"), t("cx_w"));
    const QString turnover =
        QStringLiteral("%1 p join %2 s on s.standard=p.note join %3 w on w.note=s.turnover")
            .arg(t("cx_p"), t("cx_s"), t("cx_w"));
    for (const QString &path : {direct, turnover})
        if (!sumInto<4>(reader, checked.arg(path, t("cx_n")), days, 1, &figures, {-1, -1, 1, 2}))
            return false;
    Figures<4> totals{};
    for (const QString &day : dates) {
        const Figures<4> f = figures.value(keyOf({day}));
        out->rows << row({day}, f.data(), 4, {RateText(f[3], f[2])});
        addTo<4>(totals, f);
    }
    out->rows << row({QStringLiteral("合计：")}, totals.data(), 4, {RateText(totals[3], totals[2])});
    return true;
}

bool ProductErrorRates(Reader &reader, const Range &range, ResultRows *out)
{
    startResult(out, QStringLiteral("t_lhcpccl_t"),
                {QStringLiteral("产品编码"), QStringLiteral("产品名称"), QStringLiteral("所在库位"),
                 QStringLiteral("负责人姓名"), QStringLiteral("总出货数量"), QStringLiteral("出错数量"),
                 QStringLiteral("出错率")});
    const QVariantList dates{range.dateFrom, range.dateTo};
    WorkTables t(reader);
    QVector<QVariantList> products, names, places, pickerNames;
    QHash<QString, Figures<1>> shipped;
    if (!t.build(wrongWithin(range)) ||
        !reader.rows(
            QStringLiteral("select code, sum(qty) from %1 where wdate>=? and wdate<=? group by code order "
                           "by code")
                .arg(t("cx_c")),
            dates, &products) ||
        !reader.rows(QStringLiteral("select code, min(name) from %1 group by code").arg(t("cx_b")), {},
                     &names) ||
        // Each wrong-product row of the product in the weighed box counts the line's quantity once more.
        !sumInto<1>(reader,
                    QStringLiteral("select m.product, sum(m.qty) from %1 c join %2 m on m.wnote=c.note and "
                                   "m.product=c.code where c.wdate>=? and c.wdate<=? group by m.product")
                        .arg(t("cx_c"), t("cx_m")),
                    dates, 1, &shipped, {1}) ||
        !reader.rows(
            QStringLiteral("select distinct m.product, m.place from %1 m where m.path=0 and m.imported>=? "
                           "and m.imported<=? and exists (select 1 from %2 c where c.note=m.wnote and "
                           "c.code=m.product and c.wdate>=? and c.wdate<=?) order by m.product, m.place")
                .arg(t("cx_m"), t("cx_c")),
            dates + dates, &places) ||
        // The pickers of the places listed only, read from the assignments as they stand.
        !reader.rows(
            dialect(reader, QStringLiteral("select distinct place, name from (select ") + trimmed("库位") +
                                QStringLiteral(" @CI@ place, ") + trimmed("摆货人姓名") +
                                QStringLiteral(" name from t_agein_emp_t where ") + trimmed("起始时间") +
                                QStringLiteral(">=? and ") + trimmed("结束时间") +
                                QStringLiteral("<=?) x where place in (select m.place from %1 m where "
                                               "m.path=0) order by place, name")
                                    .arg(t("cx_m"))),
            dates, &pickerNames))
        return false;
    QHash<QString, QString> nameOf;
    for (const QVariantList &n : names)
        nameOf.insert(fold(n.value(0).toString()), n.value(1).toString());
    QHash<QString, QStringList> placesOf, pickersOf;
    for (const QVariantList &p : places)
        placesOf[fold(p.value(0).toString())] << p.value(1).toString();
    for (const QVariantList &p : pickerNames)
        pickersOf[fold(p.value(0).toString())] << p.value(1).toString();

    qint64 totalShipped = 0, totalWrong = 0;
    QString placeText, nameText;
    for (const QVariantList &product : products) {
        const QString code = product.value(0).toString();
        const qint64 wrong = product.value(1).toLongLong();
        const qint64 quantity = shipped.value(fold(code))[0];
        placeText.clear();
        nameText.clear();
        for (const QString &place : placesOf.value(fold(code))) {
            placeText += QLatin1Char(' ') + place;
            for (const QString &n : pickersOf.value(fold(place)))
                nameText += QLatin1Char(' ') + n;
        }
        out->rows << QVariantList{code,  nameOf.value(fold(code)), placeText, nameText, quantity,
                                  wrong, RateText(wrong, quantity)};
        totalShipped += quantity;
        totalWrong += wrong;
    }
    // The totals row repeats the places and pickers of the last product listed.
    out->rows << QVariantList{
        QStringLiteral("合计："),          TwoBlanks, placeText, nameText, totalShipped, totalWrong,
        RateText(totalWrong, totalShipped)};
    return true;
}

bool CheckWeighingCounts(Reader &reader, const Range &range, CheckCounts *out)
{
    const QString count = QStringLiteral("(select count(*) from t_weght_list_t where ") +
                          trimmed("判断结果") + QStringLiteral("=? and ") + trimmed("验货日期") +
                          QStringLiteral(">=? and ") + trimmed("验货日期") + QStringLiteral("<=?)");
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

QString CheckCountsLabel(const CheckCounts &counts)
{
    return QStringLiteral("合格数") + QString::number(counts.passed) + QStringLiteral(" ,不合格数:") +
           QString::number(counts.failed);
}

} // namespace CheckAnalyses

/*
 * Defines the report columns of the weighing-record table dict_czjl and builds, checks and probes
 * report statements over it. ComposeReportDefinition turns the ticked columns into a column list
 * and a select with sums, averages, a count and a group by, checking each one against the names
 * TableColumns reads from the database. walkOutsideQuotes is the shared scanner under FindKeyword
 * and IsSingleSelect. StatementRuns applies IsSingleSelect first, then has the database compile
 * the statement against no rows.
 */
#include "reports/reportdefinition.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ReportColumns {

const QVector<Column> &all()
{
    using K = Kind;
    // Built once by a lambda on first use; this order is the order of the columns in a composed
    // select, whatever order they were ticked in.
    static const QVector<Column> columns = [] {
        QVector<Column> c{
            {"chk_ch", QStringLiteral("车号"), K::Group},
            {"chk_cs", QStringLiteral("车数"), K::Count},
            {"chk_mz", QStringLiteral("毛重"), K::Sum},
            {"chk_pz", QStringLiteral("皮重"), K::Sum},
            {"chk_jz", QStringLiteral("净重"), K::Sum},
            {"chk_bzwzl", QStringLiteral("包装物重量"), K::Sum},
            {"chk_nk", QStringLiteral("另扣量"), K::Sum},
            {"chk_jszl", QStringLiteral("结算重量"), K::Sum},
            {"chk_js", QStringLiteral("件数"), K::Sum},
            {"chk_dj", QStringLiteral("单价"), K::Sum},
            {"chk_je", QStringLiteral("金额"), K::Sum},
            {"chk_pm", QStringLiteral("品名"), K::Group},
            {"chk_gg", QStringLiteral("规格"), K::Group},
            {"chk_sby1", QStringLiteral("司磅员1"), K::Group},
            {"chk_czsj1", QStringLiteral("称重时间1"), K::Group},
            {"chk_sby2", QStringLiteral("司磅员2"), K::Group},
            {"chk_czsj2", QStringLiteral("称重时间2"), K::Group},
            {"chk_czrq", QStringLiteral("称重日期"), K::Group},
            {"chk_bdh", QStringLiteral("磅单号"), K::Group},
            {"chk_ywlb", QStringLiteral("业务类别"), K::Group},
            {"chk_ghdw", QStringLiteral("供货单位"), K::Group},
            {"chk_yhdw", QStringLiteral("运货单位"), K::Group},
            {"chk_thdw", QStringLiteral("提货单位"), K::Group},
            {"chk_zldw", QStringLiteral("重量单位"), K::Group},
            {"chk_djzl", QStringLiteral("单件重量"), K::Average},
            {"chk_sfwc", QStringLiteral("是否完成"), K::Group},
            {"chk_gh", QStringLiteral("钢号"), K::Group},
            {"chk_bz", QStringLiteral("备注"), K::Group},
            {"chk_fhr", QStringLiteral("发货人"), K::Group},
            {"chk_zxbz", QStringLiteral("执行标准"), K::Group},
            {"chk_hw", QStringLiteral("货位"), K::Group},
            {"chk_bc", QStringLiteral("班次"), K::Group},
            {"chk_ph", QStringLiteral("批号"), K::Group},
            {"chk_hwzl", QStringLiteral("货物重量"), K::Sum},
            {"chk_jdr", QStringLiteral("监督人"), K::Group},
            {"chk_shy", QStringLiteral("收货员"), K::Group},
            {"chk_jsy", QStringLiteral("驾驶员"), K::Group},
            {"chk_fhy", QStringLiteral("发货员"), K::Group},
            {"chk_sf", QStringLiteral("水份"), K::Sum},
            {"chk_hy", QStringLiteral("含油"), K::Sum},
            {"chk_zz", QStringLiteral("杂质"), K::Sum},
            {"chk_jhdh", QStringLiteral("计划单号"), K::Group},
            {"chk_rwh", QStringLiteral("任务号"), K::Group},
            {"chk_jhsl", QStringLiteral("计划数量"), K::Sum},
            {"chk_ywc", QStringLiteral("已完成"), K::Sum},
            {"chk_jwc", QStringLiteral("将完成"), K::Sum},
        };
        // Ten spare columns, 备用字段1 to 备用字段10, are appended after the fixed ones, all of kind
        // Group.
        static const char *const spare[] = {"chk_by1", "chk_by2", "chk_by3", "chk_by4", "chk_by5",
                                            "chk_by6", "chk_by7", "chk_by8", "chk_by9", "chk_by10"};
        for (int i = 0; i < 10; ++i)
            c.append({spare[i], QStringLiteral("备用字段%1").arg(i + 1), K::Group});
        return c;
    }();
    return columns;
}

// The caption of the Count column; ticking it switches composition into summing even without a
// summary choice.
QString countColumn()
{
    return QStringLiteral("车数");
}

} // namespace ReportColumns

namespace {

bool isRealColumn(const QStringList &realColumns, const QString &name)
{
    // Compared case-insensitively against the names TableColumns read from the database.
    return realColumns.contains(name, Qt::CaseInsensitive);
}

} // namespace

bool ComposeReportDefinition(const QSet<QString> &ticked, bool summaryChosen, const QStringList &realColumns,
                             const IdentifierQuoter &quote, ComposedDefinition *out, QString *error)
{
    using ReportColumns::Kind;
    const QString plate = QStringLiteral("车号");
    // Summing affects every ticked column: Sum and Average columns get aggregates, and Group
    // columns join the group by. Example: ticking 车号 and 净重 alone gives a plain select of both.
    // Adding 车数 gives 车号, count (车号) as 车数 and sum(净重) as 净重, grouped by 车号.
    const bool summing = summaryChosen || ticked.contains(ReportColumns::countColumn());

    QString columnList, selectList, groupList;
    for (const ReportColumns::Column &c : ReportColumns::all()) {
        if (!ticked.contains(c.column))
            continue;
        // The count is written over 车号, so that is the column that has to exist.
        const QString source = c.kind == Kind::Count ? plate : c.column;
        // The first missing column stops composition, puts its name in error and leaves out
        // untouched.
        if (!isRealColumn(realColumns, source)) {
            if (error)
                *error = source;
            return false;
        }
        const QString name = quote(c.column);
        // jdm gets the unquoted names, while the select uses the quoted ones.
        columnList += c.column + QLatin1Char(',');
        switch (c.kind) {
        case Kind::Sum:
            selectList += summing ? QStringLiteral("sum(") + name + QStringLiteral(") as ") + name : name;
            break;
        case Kind::Average:
            selectList += summing ? QStringLiteral("avg(") + name + QStringLiteral(") as ") + name : name;
            break;
        case Kind::Group:
            selectList += name;
            if (summing)
                groupList += name + QLatin1Char(',');
            break;
        case Kind::Count:
            // The count is taken over the quoted 车号 even when 车号 itself was not ticked.
            selectList += QStringLiteral("count (") + quote(plate) + QStringLiteral(") as ") + name;
            break;
        }
        selectList += QLatin1Char(',');
    }
    // Drops the trailing comma. With nothing ticked, both lists stay empty and the function still
    // returns true.
    columnList.chop(1);
    selectList.chop(1);

    QString sql = QStringLiteral("  select  ") + selectList + QStringLiteral("  from dict_czjl ");
    // Summing without a grouped column totals every record in one row: there is nothing to group by.
    sql += summing && !groupList.isEmpty() ? QStringLiteral(" group by ") + groupList : QStringLiteral(" ");
    // Drops the last character: the group list's trailing comma, or the single space when there is
    // no group by.
    sql.chop(1);
    out->jdm = columnList;
    out->bbsql = sql;
    return true;
}

QStringList TableColumns(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    // An unknown table gives an empty record and so an empty list, and then every ticked column
    // fails the check in ComposeReportDefinition.
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

namespace {

bool isWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('@') ||
           ch == QLatin1Char('#');
}

// Walks the statement outside quoted text ('…', "…", […]); `onWord` gets each word with its position,
// `onChar` each other character. Either returns false to stop. False when a quote is left open.
bool walkOutsideQuotes(const QString &text, const std::function<bool(const QString &, int)> &onWord,
                       const std::function<bool(QChar, int)> &onChar)
{
    QChar closing;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // Inside quotes, each character up to the closing one is skipped. A doubled quote such as
        // '' just closes and reopens, which leaves the state right.
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            continue;
        }
        if (ch == QLatin1Char('\''))
            closing = QLatin1Char('\'');
        else if (ch == QLatin1Char('"'))
            closing = QLatin1Char('"');
        else if (ch == QLatin1Char('['))
            closing = QLatin1Char(']');
        else if (isWordChar(ch)) {
            // Collects the whole word; i then moves to its last character, so the loop's ++i
            // resumes just after it.
            int end = i;
            while (end < text.size() && isWordChar(text.at(end)))
                ++end;
            // Stopping early returns true even if a quote would have stayed open further on;
            // callers keep their own flag for why they stopped.
            if (!onWord(text.mid(i, end - i), i))
                return true;
            i = end - 1;
        } else if (!onChar(ch, i)) {
            return true;
        }
    }
    return closing.isNull();
}

} // namespace

int FindKeyword(const QString &statement, const QString &keyword)
{
    // Holds the position of the first whole-word, case-insensitive match outside quotes, or -1. A
    // word inside quotes or brackets never matches, and "order" does not match inside "orders".
    int found = -1;
    walkOutsideQuotes(
        statement,
        [&](const QString &word, int at) {
            if (word.compare(keyword, Qt::CaseInsensitive) != 0)
                return true;
            found = at;
            return false;
        },
        [](QChar, int) { return true; });
    return found;
}

bool IsSingleSelect(const QString &statement)
{
    const QString text = statement.trimmed();
    if (!text.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return false;
    // The seventh character must end the word: "select*" and "selection" fail, while "select ("
    // and "select(" pass.
    if (text.size() > 6 && !text.at(6).isSpace() && text.at(6) != QLatin1Char('('))
        return false;
    // A ";" outside quoted text would start a second statement, a comment could hide the rest, and on
    // SQL Server a second statement needs no ";" at all: so no word that changes data may stand outside
    // quotes either.
    static const QStringList changing = {
        QStringLiteral("insert"), QStringLiteral("update"),   QStringLiteral("delete"),
        QStringLiteral("drop"),   QStringLiteral("alter"),    QStringLiteral("create"),
        QStringLiteral("exec"),   QStringLiteral("execute"),  QStringLiteral("merge"),
        QStringLiteral("into"),   QStringLiteral("truncate"), QStringLiteral("grant")};
    bool refused = false;
    const bool closed = walkOutsideQuotes(
        text,
        [&](const QString &word, int) {
            // Each word overwrites refused, which is enough because the walk stops at the first
            // refused word.
            refused = changing.contains(word, Qt::CaseInsensitive);
            return !refused;
        },
        [&](QChar ch, int i) {
            refused = ch == QLatin1Char(';') ||
                      ((ch == QLatin1Char('-') || ch == QLatin1Char('/')) && i + 1 < text.size() &&
                       text.at(i + 1) == (ch == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*')));
            return !refused;
        });
    // An unclosed quote also fails, so a stray ' cannot hide the rest of the statement from the
    // scan.
    return closed && !refused;
}

bool StatementRuns(const QSqlDatabase &db, const QString &statement, QString *error)
{
    if (!IsSingleSelect(statement)) {
        if (error)
            *error = QStringLiteral("报表语句只能是一条查询语句");
        return false;
    }
    // Run over no rows, so that a large table costs nothing and the database still checks every name.
    QSqlQuery probe(db);
    probe.setForwardOnly(true);
    const bool ok =
        probe.exec(QStringLiteral("select * from (") + statement + QStringLiteral(") probe where 1=0"));
    // The error is the database driver's own text.
    if (!ok && error)
        *error = probe.lastError().text();
    // Releases the probe's result set before the query object goes out of scope.
    probe.finish();
    return ok;
}

/*
 * Turns the query screen's conditions into one bound select on a records table. fieldRows is the
 * fixed table of descriptive fields: the record column, its toggles and boxes, the statement that
 * fills its drop-down list, and the dictionary its picker uses. rowLabels reads each column's
 * caption and visibility from dict_sz. conditionTerms writes the where part, passing every value
 * the user typed as a bound value. statement adds the column list, and run executes the result
 * into the list model.
 */
#include "weighing/records/queryconditions.h"

#include "frame/conditionrun.h"
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/sqldialect.h"
#include "platform/windowedlistmodel.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace QueryConditions {

namespace {

// The bm value under which dict_sz holds the captions read by rowLabels.
const QString KCaptionTable = QStringLiteral("DICT_CZJL");
// The bz mark in dict_sz that makes a condition row shown; any other value hides it.
const QString KShown = QStringLiteral("√");

// Converts UTF-8 literals to a FieldRow; the defaulted arguments leave picker, dictionary and
// slash cut empty, as for the plate and ticket rows.
FieldRow row(const char *column, const char *label, const char *toggle, const char *box, const char *listSql,
             const char *picker = "", const char *code = "", const char *name = "", const char *mnemonic = "",
             const char *table = "", bool slashCut = false)
{
    return {QString::fromUtf8(column),
            QString::fromUtf8(label),
            QString::fromUtf8(toggle),
            QString::fromUtf8(box),
            QString::fromUtf8(listSql),
            QString::fromUtf8(picker),
            QString::fromUtf8(code),
            QString::fromUtf8(name),
            QString::fromUtf8(mnemonic),
            QString::fromUtf8(table),
            slashCut};
}

} // namespace

const QList<FieldRow> &fieldRows()
{
    // Built once. Only the column names in this list may become statement text in conditionTerms.
    // The ticket row has an empty list statement, so readListValues reads nothing for it.
    static const QList<FieldRow> rows{
        row("车号", "sp_ch", "spt_ch", "db_biahao", "select 省市简称 from Dict_SSJC order by 省市名称"),
        row("供货单位", "sp_hydw", "spt_ghdw", "db_ghdw", "select 供货单位 from Dict_DWName order by 编码",
            "spb_ghdw", "编码", "供货单位", "助记符", "Dict_DWName"),
        row("品名", "sp_hhmc", "spt_hwmc", "db_pinming", "select 品名 from Dict_HWName order by 编码",
            "spb_hw", "编码", "品名", "助记符", "Dict_HWName", true),
        row("运货单位", "sp_yhdw", "spt_hydw", "db_yhdw", "select 运货单位 from Dict_WHName order by 编码",
            "spb_yhdw", "编码", "运货单位", "助记符", "Dict_WHName"),
        row("规格", "sp_gg", "spt_pm", "db_gg", "select 规格 from dict_gg order by 品名", "spb_hm", "品名",
            "规格", "", "Dict_gg"),
        row("钢号", "sp_dldw", "spt_dldw", "db_dldw", "select 单位名称 from Dict_DLSName order by 单位编码",
            "spb_dldw", "单位编码", "单位名称", "助记符", "Dict_DLSName"),
        row("货位", "sp_hw", "spt_hw", "db_hw", "select 货位 from Dict_CWName order by 编码", "spb_hwmc",
            "编码", "货位", "助记符", "Dict_CWName", true),
        row("提货单位", "sp_shdw", "spt_shdw", "db_thdw",
            "select 提货单位 from Dict_THName order by 单位编码 ", "spb_shdw", "单位编码", "提货单位",
            "助记符", "Dict_THName"),
        row("班次", "sp_bc", "spt_bc", "db_bc", "select cBanCi from Dict_BanCi order by cID", "spb_bc", "cID",
            "cBanCi", "", "Dict_BanCi", true),
        row("业务类别", "sp_ywlb", "spt_ywlb", "db_yiewulaibi",
            "select 业务类别 from DICT_YWLX order by 编码", "spb_ywlb", "编码", "业务类别", "助记符",
            "DICT_YWLX"),
        row("司磅员1", "sp_sby1", "spt_sby1", "db_sby1", "select OpName from Operator order by OpNo",
            "spb_sby1", "OpNo", "OpName", "", "Operator", true),
        row("司磅员2", "sp_sby2", "spt_sby2", "db_sby2", "select OpName from Operator order by OpNo",
            "spb_sby2", "OpNo", "OpName", "", "Operator", true),
        row("驾驶员", "sp_jsy", "spt_jsy", "db_jsy", "select 执行标准 from Dict_Car order by 车号", "spb_jsy",
            "车号", "执行标准", "助记符", "Dict_Car"),
        row("磅单号", "SpeedButton29", "spt_bdh", "edt_bdh", ""),
    };
    return rows;
}

const QString &andText()
{
    static const QString text = QStringLiteral("且");
    return text;
}

const QString &orText()
{
    static const QString text = QStringLiteral("或");
    return text;
}

// With slashCut, "钢材 / 25 " is trimmed and cut at its first "/", giving "钢材 "; without a "/" the
// trimmed text is returned. Rows without slashCut get the result untouched, spaces included.
QString pickedValue(const FieldRow &row, const QString &result)
{
    if (!row.slashCut)
        return result;
    const QString trimmed = result.trimmed();
    const qsizetype slash = trimmed.indexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.left(slash);
}

// Returns one label per requested column, in the order of `columns`, read with a single statement.
QList<RowLabel> rowLabels(const QStringList &columns)
{
    QList<RowLabel> labels;
    QSqlQuery query(DM().mainConnect());
    query.setForwardOnly(true);
    QString error;
    QStringList markers;
    // The first bind is the bm value; then the columns follow in the same order as the markers.
    QVariantList binds{KCaptionTable};
    for (const QString &column : columns) {
        markers << QStringLiteral("?");
        binds << column;
    }
    // With no columns no statement runs; the loop below then adds nothing and the list is empty.
    if (columns.isEmpty() ||
        !execBound(query,
                   QStringLiteral("select jdywmc, jdzwmc, bz from dict_sz where bm=? and jdywmc in (") +
                       markers.join(QLatin1Char(',')) + QLatin1Char(')'),
                   binds, &error)) {
        // On a failed read each column is logged and gets an empty label, so the result still
        // lines up with `columns`.
        for (const QString &column : columns) {
            WriteErrorLog(error, QStringLiteral("zhacx=>FormCreate"),
                          QStringLiteral("查询条件标题读取异常：") + column);
            labels.append(RowLabel{});
        }
        return labels;
    }
    // A column without a row of its own keeps its name and stays hidden; of several rows the first counts.
    QHash<QString, RowLabel> read;
    // Rows come in no set order, so which duplicate counts as "first" is whichever the database
    // returns first.
    while (query.next()) {
        const QString column = query.value(0).toString();
        if (!read.contains(column))
            read.insert(column,
                        {query.value(1).toString().trimmed(), query.value(2).toString().trimmed() == KShown});
    }
    for (const QString &column : columns)
        labels.append(read.value(column, RowLabel{column, false}));
    return labels;
}

// An empty statement reads nothing. A DbError stops the read and is not passed to the caller, and
// the query is finished either way.
void readListValues(const QString &listSql, const std::function<void(QSqlQuery &rows)> &read)
{
    if (listSql.isEmpty())
        return;
    QSqlQuery query(DM().mainConnect());
    query.setForwardOnly(true);
    try {
        if (OpenQueryOrTell(query, listSql))
            read(query);
    } catch (const DbError &) {
    }
    query.finish();
}

// The text form "yyyy-MM-dd hh:mm:ss" that the range bounds are bound as.
QString timeText(const QDate &date, const QTime &time)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("hh:mm:ss"));
}

// Terms come in a fixed order: time ranges, ticket bounds, field equalities, then the finished
// filter. For example, range1 on and lower "100" give "称重时间1 >= ? and 称重时间1 <= ? and 磅单号 >= ?"
// with binds from, to, "100".
BoundStatement conditionTerms(const Conditions &c)
{
    BoundStatement terms;
    // True once a range or bound term is written; joinBound puts " and " before every such term
    // but the first.
    bool bounded = false;
    const auto joinBound = [&] {
        if (bounded)
            terms.sql += QStringLiteral(" and ");
        bounded = true;
    };
    const auto addRange = [&](const TimeRange &range, const QString &column) {
        if (!range.on)
            return;
        joinBound();
        terms.sql += column + QStringLiteral(" >= ? and ") + column + QStringLiteral(" <= ?");
        terms.binds << timeText(range.fromDate, range.fromTime) << timeText(range.toDate, range.toTime);
    };
    addRange(c.range1, QStringLiteral("称重时间1"));
    addRange(c.range2, QStringLiteral("称重时间2"));
    const auto addBound = [&](bool on, const QString &text, const QString &op) {
        const QString value = text.trimmed();
        // A ticked but blank bound adds nothing.
        if (!on || value.isEmpty())
            return;
        joinBound();
        terms.sql += QStringLiteral("磅单号 ") + op + QStringLiteral(" ?");
        terms.binds << value;
    };
    addBound(c.lowerOn, c.lower, QStringLiteral(">="));
    addBound(c.upperOn, c.upper, QStringLiteral("<="));
    // The where part must never start with a connective: with no range and no bound it starts with a
    // test that every numbered ticket passes.
    if (!bounded)
        terms.sql += QStringLiteral("  磅单号 <>'' ");

    for (const FieldCondition &f : c.fields) {
        const QString value = f.value.trimmed();
        // A field adds a term only when it is shown, ticked and non-blank after trimming.
        if (!f.shown || !f.on || value.isEmpty())
            continue;
        // Only the program's own column names become statement text.
        const bool known = std::any_of(fieldRows().cbegin(), fieldRows().cend(),
                                       [&](const FieldRow &r) { return r.column == f.column; });
        if (!known)
            continue;
        // Terms are not grouped in parentheses, so SQL's rule that "and" binds before "or" decides
        // how an " or " field combines with the terms around it.
        terms.sql +=
            (f.orJoin ? QStringLiteral(" or ") : QStringLiteral(" and ")) + f.column + QStringLiteral(" = ?");
        terms.binds << value;
    }
    // Finished binds 是; any other range but All binds 否.
    if (c.records != RecordRange::All) {
        terms.sql += QStringLiteral(" and 是否完成 = ?");
        terms.binds << (c.records == RecordRange::Finished ? QStringLiteral("是") : QStringLiteral("否"));
    }
    return terms;
}

// `names` and `captions` are parallel. A name the table's record lacks is dropped together with
// its caption; a missing caption quotes as empty.
BoundStatement statement(const QSqlDatabase &db, const QString &table, const QStringList &names,
                         const QStringList &captions, const Conditions &conditions)
{
    const QSqlRecord columns = db.record(table);
    QStringList items;
    for (int i = 0; i < names.size(); ++i) {
        if (columns.indexOf(names.at(i)) < 0)
            continue;
        items << names.at(i) + QStringLiteral(" as ") + SqlDialect::quoteIdentifier(db, captions.value(i));
    }
    const BoundStatement terms = conditionTerms(conditions);
    return {QStringLiteral("select ") + items.join(QLatin1Char(',')) + QStringLiteral(" from ") + table +
                QStringLiteral(" where ") + terms.sql,
            terms.binds};
}

// Returns what RunConditionIntoList reports, together with the statement it ran.
RunOutcome run(const ListSource &list, const Conditions &conditions, WindowedListModel *model)
{
    const BoundStatement run =
        statement(DM().mainConnect(), list.table, list.columns, list.titles, conditions);
    return {RunConditionIntoList(run, model), {run, true}};
}

} // namespace QueryConditions

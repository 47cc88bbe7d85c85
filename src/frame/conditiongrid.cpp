/*
 * Turns the condition grid's rows into a restricted statement over a table's list. run passes the
 * rows through storedTerms. There, store replaces t_zhcx_t with the rows and gives each the kind
 * and column that dict_sz gives its caption. completeConditions reads the complete ones back, and
 * composeTerms builds the where text from them. Only operators from the fixed list and columns
 * found in the table's record are spliced into that text, and every value is bound.
 * conditionStatement puts the terms into a copy of the list source, which is then run into the
 * caller's list, and any refusal on the way comes back as an outcome carrying its message.
 */
#include "frame/conditiongrid.h"
#include "frame/listbuilders.h"

#include "frame/conditionrun.h"
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/numbertext.h"
#include "platform/apperror.h"
#include "platform/windowedlistmodel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <optional>
#include <utility>

namespace ConditionGrid {

namespace {

// composeTerms joins with " and " after a condition whose relation equals KAnd; any other relation
// joins with " or ".
const QString KAnd = QStringLiteral("并且");
const QString KNoCondition = QStringLiteral("查询条件设置不对,请查核!");
const QString KBadCondition = QStringLiteral("条件输入不对，请重新输入!");
// The lb of a numeric column: its values must read as numbers, are bound as numbers, and may not
// take a contains operator.
const QString KNumeric = QStringLiteral("n");

// Both contains operators compose a like whose value is wrapped in % at both ends.
bool isContains(const QString &op)
{
    return op == QStringLiteral("like") || op == QStringLiteral("包含");
}

// The caption the dictionary gives `column` in the loaded list, else the name itself.
QString captionOf(const QString &column, const ListSource &source)
{
    // titles.value falls back to the name itself when titles has no entry at that index.
    const int i = source.columns.indexOf(column);
    return i >= 0 ? source.titles.value(i, column) : column;
}

struct DictionaryRow
{
    QString column;
    QString caption;
    QString lb;
};

// Replaces the stored conditions by the grid's rows and gives each the kind and the column of its
// caption. One transaction: half of it would leave old conditions mixed into the next run.
bool store(const QList<Condition> &rows, const QString &table, QString *error)
{
    if (!DM().isMainConnected()) {
        *error = QStringLiteral("中心数据库没有连接。");
        return false;
    }
    QSqlDatabase db = DM().mainConnect();
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // Each later step runs only while ok holds, so the first failure skips the rest and leaves
    // error as that step set it.
    bool ok = execBound(q, QStringLiteral("delete from t_zhcx_t"), {}, error);
    for (const Condition &c : rows) {
        ok = ok &&
             execBound(
                 q, QStringLiteral("insert into t_zhcx_t (关系, 检索项目, 条件, 取值) values (?, ?, ?, ?)"),
                 {c.relation, c.item, c.op, c.value}, error);
    }
    ok = ok && execBound(q, QStringLiteral("delete from dict_szcx"), {}, error) &&
         execBound(q,
                   QStringLiteral(
                       "insert into dict_szcx (jdywmc, jdzwmc, lb) select jdywmc, jdzwmc, lb from dict_sz "
                       "where bm=?"),
                   {table}, error);
    // The rows are gathered first because the same query object then runs the updates, and
    // executing on it drops the select's result.
    QList<DictionaryRow> dictionary;
    ok = ok && execBound(q, QStringLiteral("select jdywmc, jdzwmc, lb from dict_szcx"), {}, error);
    while (ok && q.next())
        dictionary.append(
            {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString()});
    for (const DictionaryRow &d : std::as_const(dictionary)) {
        // A condition whose caption matches no dictionary caption is given no kind or column here;
        // if it reads back with an empty column, composeTerms refuses the run.
        ok = ok && execBound(q, QStringLiteral("update t_zhcx_t set lb=?, 检索项目1=? where 检索项目=?"),
                             {d.lb, d.column, d.caption}, error);
    }
    q.finish();
    if (ok && db.commit())
        return true;
    // Only a failed commit needs its message here; a failed step has already set error.
    if (ok)
        *error = db.lastError().text();
    db.rollback();
    return false;
}

bool completeConditions(QList<StoredCondition> *conditions, QString *error)
{
    QSqlQuery q(DM().mainConnect());
    if (!execBound(
            q, QStringLiteral("select 关系, 检索项目, 条件, 取值, lb, 检索项目1 from t_zhcx_t order by 序号"),
            {}, error))
        return false;
    while (q.next()) {
        StoredCondition c{{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                           q.value(2).toString().trimmed(), q.value(3).toString().trimmed()},
                          q.value(4).toString().trimmed(),
                          q.value(5).toString().trimmed()};
        // Rows lacking an item, an operator or a value are left out, while an empty relation is
        // kept.
        if (!c.condition.item.isEmpty() && !c.condition.op.isEmpty() && !c.condition.value.isEmpty())
            conditions->append(c);
    }
    return true;
}

} // namespace

const QStringList &relations()
{
    static const QStringList list{KAnd, QStringLiteral("或者")};
    return list;
}

const QStringList &operators()
{
    // composeTerms refuses any operator outside this list, which is what lets op be spliced into
    // the statement's text.
    static const QStringList list{QStringLiteral("="),    QStringLiteral("<>"),  QStringLiteral(">"),
                                  QStringLiteral(">="),   QStringLiteral("<"),   QStringLiteral("<="),
                                  QStringLiteral("like"), QStringLiteral("包含")};
    return list;
}

const QStringList &doneChoices()
{
    static const QStringList list{QStringLiteral("是"), QStringLiteral("否")};
    return list;
}

void setListState(ListSource *source)
{
    source->table = QStringLiteral("DICT_CZJL");
    source->orderColumn = QStringLiteral("流水号");
    source->descending = false;
    // The selection and its values are emptied so that no earlier restriction carries into the new
    // list.
    source->where.clear();
    source->binds.clear();
    LoadFieldCaptions(source->table, source);
}

QList<Condition> defaultConditions(const QDate &today, const ListSource &source)
{
    // Under the captions the dictionary gives the two columns today, so that renamed captions still
    // find their columns when the grid runs.
    const QString weighed = captionOf(QStringLiteral("称重时间1"), source);
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    return {{KAnd, weighed, QStringLiteral(">="), day + QStringLiteral(" 00:00:00")},
            {KAnd, weighed, QStringLiteral("<="), day + QStringLiteral(" 23:59:59")},
            {KAnd, captionOf(QStringLiteral("是否完成"), source), QStringLiteral("="), QStringLiteral("是")}};
}

bool isDateItem(const QString &item)
{
    return item.contains(QStringLiteral("时间")) || item.contains(QStringLiteral("日期"));
}

bool isDoneItem(const QString &item)
{
    return item.contains(QStringLiteral("完成"));
}

QString pickedValue(const QString &item, const QString &op, const QDateTime &picked)
{
    // The records hold times as "yyyy-mm-dd hh:mm:ss" and dates as "yyyy-mm-dd" text, compared as
    // text: a value in any other shape would compare wrongly.
    if (!item.contains(QStringLiteral("时间")))
        return picked.date().toString(QStringLiteral("yyyy-MM-dd"));
    // On a time item, >= gives the picked day from 00:00:00, so the whole day counts; any other
    // operator keeps the picked time to the second.
    if (op.trimmed() == QStringLiteral(">="))
        return picked.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    return picked.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool storedConditions(QList<Condition> *conditions, QString *error)
{
    QSqlQuery q(DM().mainConnect());
    if (!DM().isMainConnected()) {
        *error = QStringLiteral("中心数据库没有连接。");
        return false;
    }
    if (!execBound(q, QStringLiteral("select 关系, 检索项目, 条件, 取值 from t_zhcx_t order by 序号"), {},
                   error))
        return false;
    // The list is cleared only after the select succeeded, so on failure the caller's rows stay,
    // and values are read untrimmed, as stored.
    conditions->clear();
    while (q.next()) {
        conditions->append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    }
    return true;
}

Terms composeTerms(const QList<StoredCondition> &conditions, const QSqlRecord &columns)
{
    Terms terms;
    QString joiner;
    for (const StoredCondition &c : conditions) {
        const QString &op = c.condition.op;
        if (!operators().contains(op))
            return {false, KBadCondition, {}, {}};
        const bool numeric = c.lb == KNumeric;
        // A kind neither numeric nor empty makes no term and leaves the joiner as it was.
        if (!numeric && !c.lb.isEmpty())
            continue;
        // The column must be one of the record's fields, so only the table's own column names
        // reach the text.
        if (c.column.isEmpty() || columns.indexOf(c.column) < 0)
            return {false, KBadCondition, {}, {}};
        terms.sql += joiner;
        if (isContains(op)) {
            if (numeric)
                return {false, KBadCondition, {}, {}};
            terms.sql += c.column + QStringLiteral(" like ?");
            terms.binds << QStringLiteral("%") + c.condition.value + QStringLiteral("%");
        } else {
            QVariant bound = c.condition.value;
            if (numeric) {
                NumberText::Rule rule;
                rule.negativeAllowed = true;
                // A negative number is accepted; the value is bound as the number read, so the
                // comparison is numeric rather than textual.
                const NumberText::Reading r = NumberText::read(c.condition.value, rule);
                if (!r.isNumber())
                    return {false, KBadCondition, {}, {}};
                bound = r.value;
            }
            terms.sql += c.column + QLatin1Char(' ') + op + QStringLiteral(" ?");
            terms.binds << bound;
        }
        // A condition's relation joins it to the next term: rows a (KAnd), b (other), c give "a =
        // ? and b = ? or c = ?", and the last row's relation is never used.
        joiner = c.condition.relation == KAnd ? QStringLiteral(" and ") : QStringLiteral(" or ");
    }
    // Every condition skipped for its kind leaves no text, and the run is refused as having no
    // condition.
    if (terms.sql.isEmpty())
        return {false, KNoCondition, {}, {}};
    terms.ok = true;
    return terms;
}

BoundStatement conditionStatement(const Terms &terms, const ListSource &source)
{
    ListSource restricted = source;
    // The source's own selection and values are replaced outright, not combined with the terms.
    restricted.where = QStringLiteral("where ") + terms.sql;
    restricted.binds = terms.binds;
    return ListStatements::captionedSelect(DM().mainConnect(), restricted);
}

namespace {

// The terms of the grid's rows over `table`, stored first; the outcome is set when they are refused.
std::optional<Terms> storedTerms(const QList<Condition> &rows, const QString &table, RunOutcome *refused)
{
    QString error;
    if (!store(rows, table, &error)) {
        *refused = {false, error, {}};
        return std::nullopt;
    }
    QList<StoredCondition> complete;
    if (!completeConditions(&complete, &error)) {
        *refused = {false, error, {}};
        return std::nullopt;
    }
    if (complete.isEmpty()) {
        *refused = {false, KNoCondition, {}};
        return std::nullopt;
    }
    // A table missing from the connection gives an empty record, so every condition that reaches
    // the column check is refused.
    const Terms terms = composeTerms(complete, DM().mainConnect().record(table));
    if (!terms.ok) {
        *refused = {false, terms.message, {}};
        return std::nullopt;
    }
    return terms;
}

} // namespace

RunOutcome run(const QList<Condition> &rows, const ListSource &source, WindowedListModel *list)
{
    RunOutcome refused;
    const std::optional<Terms> terms = storedTerms(rows, source.table, &refused);
    if (!terms)
        return refused;
    const BoundStatement statement = conditionStatement(*terms, source);
    // ran is true even when the list refused the statement; the database's text then travels in
    // message, and the condition is still handed back as set.
    return {true, RunConditionIntoList(statement, list), {statement, true}};
}

} // namespace ConditionGrid

#pragma once

#include "frame/conditionrun.h"
#include "frame/listbuilders.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QSqlRecord;
class WindowedListModel;

// The condition grid's work apart from its window: its default conditions, the stored conditions of
// t_zhcx_t, and the statement composed from them. Column names come only from dict_sz rows that name
// a real column, operators only from the fixed list, and every value from the grid is bound.
namespace ConditionGrid {

// One row of the grid, as it stands.
struct Condition
{
    QString relation; // 关系
    QString item;     // 检索项目, a caption
    QString op;       // 条件
    QString value;    // 取值
};

// A stored condition as the run reads it back, with the kind and column found for its caption.
struct StoredCondition
{
    Condition condition;
    QString lb;     // 'n' numeric, empty text, anything else: no term
    QString column; // 检索项目1
};

const QStringList &relations();   // "并且", "或者"
const QStringList &operators();   // the eight choices of 条件
const QStringList &doneChoices(); // "是", "否"

// Fills `source` with the finished weighing records (by 流水号, oldest first) and their captions.
void setListState(ListSource *source);

// The three rows a new grid starts with: weighed today between 00:00:00 and 23:59:59, finished; under
// the captions `source` lists the two columns with.
QList<Condition> defaultConditions(const QDate &today, const ListSource &source);

// Items whose 取值 is picked from a calendar, and items whose 取值 is "是" or "否".
bool isDateItem(const QString &item);
bool isDoneItem(const QString &item);
// The value the calendar puts into 取值 for a picked date (and time) under the row's item and operator.
QString pickedValue(const QString &item, const QString &op, const QDateTime &picked);

// The stored conditions in the order of 序号; false with the database's message when the read failed.
bool storedConditions(QList<Condition> *conditions, QString *error);

struct Terms
{
    bool ok = false;
    QString message; // for the operator when !ok
    QString sql;     // "a=? and b like ? or ..."
    QVariantList binds;
};
// The terms of the complete conditions, in order; `columns` are the real columns of the table.
Terms composeTerms(const QList<StoredCondition> &conditions, const QSqlRecord &columns);

// The statement of `source` under its captions, restricted by `terms` in place of its own selection.
BoundStatement conditionStatement(const Terms &terms, const ListSource &source);

struct RunOutcome
{
    bool ran = false;        // the statement was run and the condition is set: the form closes
    QString message;         // what the operator must be told (a database's message even when ran)
    LastCondition condition; // the statement with its values, for the caller; empty unless ran
};
// "开始查询": stores the grid's rows in place of the stored conditions, composes the statement over
// `source` and runs it into `list`.
RunOutcome run(const QList<Condition> &rows, const ListSource &source, WindowedListModel *list);

} // namespace ConditionGrid

#pragma once

#include "frame/listbuilders.h"

#include <QString>
#include <QStringList>

class QSqlDatabase;
struct ListSource;

// The find dialog's search, apart from its window: the rows of a table whose chosen column matches a
// text. The table and the column names come from the caller's list (checked against the table's columns
// when they were loaded); the text reaches the statement only as a bound value.
namespace FindMatch {

// The choices of "匹配：", the first being the initial one.
QStringList modes();

// Selects `columns` under their own names from `table`, restricted by `column` and the trimmed `text`
// as `mode` (trimmed) says. A mode none of the four lists every row; the statement has no ordering.
BoundStatement statement(const QStringList &columns, const QString &table, const QString &column,
                         const QString &text, const QString &mode);
// The restriction alone (" where ..."; empty for a mode none of the four).
BoundStatement condition(const QString &column, const QString &text, const QString &mode);
// The same search for the list model, with statement() as its text.
ListSource list(const QSqlDatabase &db, const QStringList &columns, const QString &table,
                const QString &column, const QString &text, const QString &mode);
// The same over the table and the columns of the caller's list; its own selection and order are not kept.
ListSource list(const QSqlDatabase &db, const ListSource &listed, const QString &column, const QString &text,
                const QString &mode);

} // namespace FindMatch

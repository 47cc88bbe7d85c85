#pragma once

#include "frame/listbuilders.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class QAbstractItemModel;
class QSqlDatabase;

// The shared picker's statements and rules, apart from its form, over the caller's request.
namespace LookupList {

// What a caller asks of the picker: the table to list, the captions of the three search fields (the
// value under the name field is what a choice hands back), and a tail of the program's own statement
// text with the values bound to its markers.
struct Request
{
    QString table;
    QString codeField;
    QString nameField;
    QString mnemonicField;
    QString sqlTail;
    QVariantList sqlParams;
};
// The request with its three field names replaced by their dict_sz captions, where such rows exist.
Request captioned(Request request);

// The listed columns of the request's table: the names (checked against the table's real columns) and their
// captions, as the column dictionary shows them.
struct Columns
{
    QStringList names;
    QStringList captions;
};

// "select name as caption,... from table" + the request's tail; binds are its values.
BoundStatement listStatement(const QSqlDatabase &db, const Request &request, const Columns &columns);

// How a listed row is found again: by the table's own key, or, where it has none, by the database's row
// identity. Either is selected under hidden names after the listed columns.
struct RowKey
{
    QStringList columns;      // as the statements name them: key columns, or the row identity expression
    bool rowIdentity = false; // the database's row identity, not a key of the table
};
// Empty columns when the table has neither (a view, for one): its rows cannot be changed here.
RowKey rowKeyOf(const QSqlDatabase &db, const QString &table);
// The hidden name of key column `i` in the list statement.
QString hiddenKeyName(int i);
// listStatement with the key columns appended under their hidden names.
BoundStatement keyedListStatement(const QSqlDatabase &db, const Request &request, const Columns &columns,
                                  const RowKey &key);

// Statements that insert a row through the listed columns, and delete the row with `keyValues` only while
// it still holds the values it was listed with (a NULL value is matched with "is null"), so that a row
// changed meanwhile is not deleted unseen. A listed row is changed as every loaded row is (loadedrow.h).
BoundStatement insertStatement(const QString &table, const QStringList &names, const QVariantList &values);
BoundStatement deleteStatement(const QString &table, const QStringList &names,
                               const QVariantList &listedValues, const RowKey &key = {},
                               const QVariantList &keyValues = {});
// Whether the row with `keyValues` is still in the table: tells "changed meanwhile" from "deleted".
BoundStatement rowExistsStatement(const QString &table, const RowKey &key, const QVariantList &keyValues);

// The column whose header is `caption`, or -1.
int columnOfCaption(const QAbstractItemModel &model, const QString &caption);
// The first row whose value in `column` equals `text` trimmed, whole value, regardless of letter case; -1.
int findRow(const QAbstractItemModel &model, int column, const QString &text);

// What "确定" does with the current row.
struct Choice
{
    bool close = false;
    bool setResult = false;
    QString result;
    QString message; // shown to the operator when not empty
};
// `nameValue`: the row's value under the request's name field; `tare`, `finished`: its "皮重" and "是否完成".
Choice choose(const QString &table, const QString &nameValue, const QString &tare, const QString &finished);

} // namespace LookupList

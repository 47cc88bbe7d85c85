#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QSqlQuery;
class QSqlQueryModel;
class WindowedListModel;
struct ListSource;

// The list builders: a form owns the source of each list it shows (table, key column, order, selection),
// loads the table's captions into it from the column dictionary dict_sz, and a builder lists the shown
// columns under their captions. Table and column names come from the program or from dict_sz rows checked
// against the table's real columns; every value is bound.

struct BoundStatement
{
    QString sql;
    QVariantList binds;
};

// Reads the shown columns of `table` (bz '√', in xh order) into `source`'s columns and titles. Rows
// naming a column the table does not have are left out. False when the read could not run (the
// data-set message has been shown); an error of the database passes to the caller as DbError.
bool LoadFieldCaptions(const QString &table, ListSource *source);

// Shows `query` in `model` with every row read. A list left half-read keeps its statement open, and on the
// embedded database file an open statement holds a read lock that stalls every station's writes
// (the live weight is written several times a second), so lists are always read to the end.
void setListQuery(QSqlQueryModel *model, QSqlQuery &&query);

// Opens a list in a list model the way OpenQueryOrTell opens a query: true when it ran. A closed
// connection is shown in a message box; an error of the database is raised as DbError. The model is left
// empty (no columns) when it did not run.
bool OpenListOrTell(WindowedListModel *model, const ListSource &source);
bool OpenListOrTell(WindowedListModel *model, const BoundStatement &statement);

// The list a form owns: `source`'s columns under its titles, ordered by its orderColumn (descending or
// not), restricted by its where with its binds when it has one. The model's window key is looked up here.
void OpenCaptionedSelect(WindowedListModel *model, const ListSource &source);
void OpenCaptionedSelect(QSqlQuery &query, const ListSource &source);

// True when `source`'s table holds a row whose orderColumn equals `value`.
bool KeyExists(const ListSource &source, const QString &value);
// Replaces the three field names by their dict_sz captions for `table`, where such a row exists.
// Stops silently at the first error.
void TranslateThreeColumns(const QString &table, QString *codeField, QString *nameField,
                           QString *mnemonicField);
// The result column of the one row whose first column contains `firstValue` or whose second column
// contains `secondValue` (trimmed); "-1" for several rows, "0" for none. DbError passes to the caller.
QString LookupByTwoLikes(const QString &table, const QString &firstColumn, const QString &resultColumn,
                         const QString &firstValue, const QString &secondColumn, const QString &secondValue);
// Trimmed names; " " when there is no such row; empty when the read fails.
QString GetProductName(const QString &productCode);
QString GetEmployeeName(const QString &employeeNo);

// The statements the routines above run, for callers that need the text itself.
namespace ListStatements {
BoundStatement fieldCaptions(const QString &table);
// A form's own list (with its where when it has one); captions are quoted for `db`. The list model's
// form carries the statement as its text and the parts its windows are made of.
BoundStatement captionedSelect(const QSqlDatabase &db, const ListSource &source);
ListSource captionedList(const QSqlDatabase &db, const ListSource &source);
// The one column of the table's primary key (empty when the key has none or several); a list's windows
// break ties of the order with it.
QString uniqueKeyOf(const QSqlDatabase &db, const QString &table);
BoundStatement keyExists(const ListSource &source, const QString &value);
BoundStatement caption(const QString &table, const QString &column);
BoundStatement twoLikes(const QString &table, const QString &firstColumn, const QString &resultColumn,
                        const QString &firstValue, const QString &secondColumn, const QString &secondValue);
BoundStatement productName(const QString &productCode);
BoundStatement employeeName(const QString &employeeNo);
} // namespace ListStatements

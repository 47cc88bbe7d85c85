#pragma once

#include "frame/conditionrun.h"
#include "frame/listbuilders.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class QSqlDatabase;
class QSqlQuery;
struct ListSource;
class WindowedListModel;

// The query-conditions dialog's work apart from its window: its condition rows, their captions and
// lists, and the statement composed from the operator's choices. Column names in the statement come only
// from the program (the rows below) or from the list state checked against the table's real columns;
// every value is bound as text. Times are compared as the records hold them, "yyyy-mm-dd hh:mm:ss" text.
namespace QueryConditions {

// One field row of the dialog: the record column it compares and its controls.
struct FieldRow
{
    QString column;
    QString label;   // label button: switches the value box on and off
    QString toggle;  // "且" / "或"
    QString box;     // value box
    QString listSql; // fills the box's drop-down list; empty for none
    QString picker;  // "---" button; empty for none
    QString codeField;
    QString nameField;
    QString mnemonicField;
    QString table;         // lookup table; empty for no picker
    bool slashCut = false; // a picked value keeps only the text before its first "/"
};

// The fourteen rows in the order the statement takes them; the last is 磅单号 with its plain edit.
const QList<FieldRow> &fieldRows();
const QString &andText(); // "且"
const QString &orText();  // "或"

// A picked value as it enters the box: trimmed, and cut at its first "/" for the slash-cut rows.
QString pickedValue(const FieldRow &row, const QString &result);

// A row's label caption and whether the row is shown, from the dict_sz row of the finished records
// for its column (whichever table is queried).
struct RowLabel
{
    QString caption;
    bool shown = false;
};
// The label of each of `columns`, read in one statement. A failed read leaves the captions blank and the
// rows hidden; its message goes to the error log.
QList<RowLabel> rowLabels(const QStringList &columns);
// The rows of a drop-down's list statement, stepped forward only, handed to `read` as they stand (the
// drop-down takes the first column straight into its items); none when it fails (logged).
void readListValues(const QString &listSql, const std::function<void(QSqlQuery &rows)> &read);

// A weighing-time range as its four pickers show it.
struct TimeRange
{
    bool on = false; // the start-date picker's state decides; the other three are used as shown
    QDate fromDate;
    QTime fromTime;
    QDate toDate;
    QTime toTime;
};

struct FieldCondition
{
    QString column;
    bool shown = true;
    bool on = false;
    bool orJoin = false; // the toggle reads "或"
    QString value;
};

enum class RecordRange { All, Finished, Unfinished };

struct Conditions
{
    TimeRange range1;
    TimeRange range2;
    bool lowerOn = false;
    QString lower;
    bool upperOn = false;
    QString upper;
    QList<FieldCondition> fields; // in the order of fieldRows()
    RecordRange records = RecordRange::All;
};

// "yyyy-mm-dd hh:mm:ss"
QString timeText(const QDate &date, const QTime &time);

// The condition after " where ": ranges, ticket bounds (or the always-true ticket test when none of
// them takes part), the field rows joined by "and"/"or" without parentheses, then the record range.
BoundStatement conditionTerms(const Conditions &conditions);

// "select name as caption,... from table where " + the terms. Columns the table does not have are left
// out with their captions; captions are quoted for `db`.
BoundStatement statement(const QSqlDatabase &db, const QString &table, const QStringList &names,
                         const QStringList &captions, const Conditions &conditions);

struct RunOutcome
{
    QString message;         // the database's message when the statement failed; empty otherwise
    LastCondition condition; // the statement with its values, whether or not it ran
};
// Composes the statement over `list` (its table, columns and titles) and runs it into `model` (cleared
// when it fails).
RunOutcome run(const ListSource &list, const Conditions &conditions, WindowedListModel *model);

} // namespace QueryConditions

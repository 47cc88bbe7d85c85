#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QSqlDatabase;

// One row of jl_bbgl: a user report over the finished weighing records.
struct ReportDefinition
{
    QVariant bbbh;   // assigned by the database; null until the row is stored
    QVariant bblxbh; // the report type's id; null when no type was chosen
    QString bbmc;
    QString bbms;
    QString bbsql;
    QString bblj;
    QString bbdx;
    QString jdm;
};

namespace ReportColumns {

// How a column is written when the report sums: summed, averaged, grouped, or the record count.
enum class Kind { Sum, Average, Group, Count };

struct Column
{
    const char *checkBox; // the check box of the definition form
    QString column;       // the column of DICT_CZJL (车数 is the count of records)
    Kind kind;
};

// The columns in the order in which they enter the statement.
const QVector<Column> &all();

// The count column 车数: no column of the weighing records, counted over 车号.
QString countColumn();

} // namespace ReportColumns

struct ComposedDefinition
{
    QString jdm;
    QString bbsql;
};

using IdentifierQuoter = std::function<QString(const QString &)>;

// Builds the column list and the stored statement from the ticked columns (names of ReportColumns::all(),
// taken in that order whatever order they come in). Summing is on when `summaryChosen` or the count is
// ticked. Every column must be one of `realColumns` (compared without regard to case); otherwise false
// with the offending name in `error`. Names are written through `quote`.
bool ComposeReportDefinition(const QSet<QString> &ticked, bool summaryChosen, const QStringList &realColumns,
                             const IdentifierQuoter &quote, ComposedDefinition *out, QString *error);

// The column names of a table as the database reports them; empty when the table cannot be read.
QStringList TableColumns(const QSqlDatabase &db, const QString &table);

// True for one select statement and nothing after it: the stored statements are only ever run as queries.
// Refused: a ";", a comment, an unclosed quote, or a word that changes data (insert, update, delete,
// drop, alter, create, exec, execute, merge, into, truncate, grant) outside quoted text.
bool IsSingleSelect(const QString &statement);

// Where `keyword` stands as a word of its own outside quoted text, or -1.
int FindKeyword(const QString &statement, const QString &keyword);

// True when `statement` is a single select that the database can run; otherwise false with the reason.
bool StatementRuns(const QSqlDatabase &db, const QString &statement, QString *error);

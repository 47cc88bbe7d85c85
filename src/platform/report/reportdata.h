#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QSqlQuery;

namespace Report {

// The one data set of a report: its field names are the captions the list statements select under.
// A snapshot, so that laying out pages never moves the caller's query or model.
class ReportData
{
public:
    QStringList fields;
    QVector<QVector<QVariant>> rows;

    static ReportData fromModel(const QAbstractItemModel &model);
    // Reads every row of an active query; a forward-only query is read from where it stands.
    // `more`, when given, is asked after each row with the count read so far; false ends the read there.
    static ReportData fromQuery(QSqlQuery &query, const std::function<bool(int rowsRead)> &more = {});

    int fieldIndex(const QString &field) const; // -1 when missing
    int rowCount() const { return rows.size(); }
    QVariant value(int row, const QString &field) const;
};

// Asked for each variable by name; no answer leaves the template's own value.
using VariableResolver = std::function<std::optional<QVariant>(const QString &name)>;

// Formats a value for printing:
//   ""                 as it stands (numbers in general notation)
//   "0", "0.00", "#,##0.000"   fixed decimals, "," groups thousands
//   "%8.3f" "%d"       printf style: one numeric conversion, text around it, "%%" for a percent sign
//   anything else      a date/time format ("yyyy-MM-dd hh:mm") for values that read as a date or time
// A format that checkFormat refuses prints the value as it stands.
QString formatValue(const QVariant &value, const QString &format);

// Whether a template may carry the format: a printf-style format (any text with "%") holds exactly one
// conversion d, i, f, F, e, E, g or G with flags "-+ 0#", a width up to 64 and a precision up to 20, and
// nothing else; a number pattern has at most 20 decimals. False with the reason for the designer.
bool checkFormat(const QString &format, QString *why = nullptr);

// The formats written inside a text's expressions ("[field:净重|%8.3f]"), for checking them.
QStringList expressionFormats(const QString &text);

// True when the value takes part in sums (a number, or text that reads as one).
bool numericValue(const QVariant &value, double *out);

} // namespace Report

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
    static ReportData fromQuery(QSqlQuery &query);

    int fieldIndex(const QString &field) const; // -1 when missing
    int rowCount() const { return rows.size(); }
    QVariant value(int row, const QString &field) const;
};

// Asked for each variable by name; no answer leaves the template's own value.
using VariableResolver = std::function<std::optional<QVariant>(const QString &name)>;

// Formats a value for printing:
//   ""                 as it stands (numbers in general notation)
//   "0", "0.00", "#,##0.000"   fixed decimals, "," groups thousands
//   "%8.3f" "%d"       printf style
//   anything else      a date/time format ("yyyy-MM-dd hh:mm") for values that read as a date or time
QString formatValue(const QVariant &value, const QString &format);

// True when the value takes part in sums (a number, or text that reads as one).
bool numericValue(const QVariant &value, double *out);

} // namespace Report

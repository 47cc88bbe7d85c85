#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QSqlQuery;

namespace Report {

class RowSpool;

// The one data set of a report: its field names are the captions the list statements select under.
// A snapshot, so that laying out pages never moves the caller's query or model. Its rows are held in
// `rows`, or, for a report read from a query of any length, spooled to a temporary file of which only a
// few blocks are held at a time (copies share the file).
class ReportData
{
public:
    QStringList fields;
    QVector<QVector<QVariant>> rows; // the rows held in memory; empty when spooled

    static ReportData fromModel(const QAbstractItemModel &model);
    // Reads every row of an active query; a forward-only query is read from where it stands.
    // `more`, when given, is asked after each row with the count read so far; false ends the read there.
    static ReportData fromQuery(QSqlQuery &query, const std::function<bool(int rowsRead)> &more = {});
    // As fromQuery, the rows spooled as they are read. False with the reason when the query fails or the
    // temporary file cannot be written; `*out` is then left as it was.
    static bool spoolQuery(QSqlQuery &query, ReportData *out, QString *error,
                           const std::function<bool(int rowsRead)> &more = {});

    int fieldIndex(const QString &field) const; // -1 when missing
    int rowCount() const;
    bool isSpooled() const { return m_spool != nullptr; }
    QVariant at(int row, int column) const; // invalid outside the rows and columns
    QVariant value(int row, const QString &field) const;

private:
    std::shared_ptr<const RowSpool> m_spool;
};

// Rows written once, in order, to an unnamed temporary file (gone when the last holder lets it go or the
// process ends), and read back by number a block at a time; values keep their types.
class RowSpool
{
public:
    explicit RowSpool(int columns);
    ~RowSpool();
    RowSpool(const RowSpool &) = delete;
    RowSpool &operator=(const RowSpool &) = delete;

    bool ok() const { return m_file && !m_failed; }
    void append(const QVector<QVariant> &row);
    // Writes what is still buffered; false when any write failed.
    bool finish();

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    QVariant at(int row, int column) const;

    static constexpr int kBlockRows = 256;

private:
    struct Block
    {
        int index = -1;
        QVector<QVector<QVariant>> rows;
    };
    void flushBlock();
    const Block &block(int index) const;

    std::FILE *m_file = nullptr;
    int m_columns = 0;
    int m_rows = 0;
    bool m_failed = false;
    QByteArray m_buffer;
    QVector<qint64> m_blockStarts; // each block's offset in the file, and the file's end after the last
    mutable Block m_cache[2];
    mutable int m_nextVictim = 0;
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

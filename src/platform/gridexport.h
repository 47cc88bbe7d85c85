#pragma once

#include "platform/sqlitestatement.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QIODevice;

// Export of a list to a file: a title row of the column titles, then one row per data row.
//   xls  Excel 97 workbook, texts in Unicode, 65 536 rows a sheet (see XlsWriter)
//   txt  cells separated by a tab, rows ending CR LF, values as displayed, GBK
//   csv  cells separated by ";", every cell in double quotes (inner ones doubled), rows ending CR LF, GBK
//   htm  an HTML table of the titles and cells (UTF-8)
//   rtf  an RTF table of the titles and cells
namespace GridExport {

enum class Format { Xls, Txt, Csv, Htm, Rtf };

// The save dialog's filters, in the order of the formats.
QStringList filters();
QString filterString(); // joined with ";;" for a file dialog
std::optional<Format> formatForFilter(const QString &selectedFilter);
// 1-based, as a save dialog's filter index; outside 1 to 5 there is no format.
std::optional<Format> formatForFilterIndex(int index);

QString extension(Format format); // "xls", "txt", "csv", "htm", "rtf"
// When the name's last three characters, in capitals, differ from the extension in capitals,
// "." and the extension are appended ("a.csv" chosen with xls becomes "a.csv.xls").
QString fileNameFor(const QString &chosen, Format format);

// Where the rows of an export come from: the titles, then the rows one by one in their order, so that a
// list of any length is written without being held whole.
class ExportRows
{
public:
    virtual ~ExportRows() = default;
    virtual QStringList titles() const = 0;
    // The number of rows expected, for the progress shown (the rows read may differ).
    virtual qint64 total() const = 0;
    // Hands each row's values, as stored, to `row` in order; stops when `row` returns false. False when
    // reading failed (with the message in `error`) or was stopped.
    virtual bool read(const std::function<bool(const QVector<QVariant> &values)> &row, QString *error) = 0;
    // The same rows as the embedded engine holds their cells (one per title), where they come from it;
    // false with `*unsupported` true, and nothing read, where they do not.
    virtual bool readCells(const std::function<bool(const SqliteStatement::Cell *cells)> &row, QString *error,
                           bool *unsupported)
    {
        Q_UNUSED(row)
        Q_UNUSED(error)
        *unsupported = true;
        return false;
    }
};

// The rows of a model's chosen columns (all when empty), titled by its horizontal header: a
// WindowedListModel is read window by window from the database, any other model row by row.
std::unique_ptr<ExportRows> rowsOf(const QAbstractItemModel &model, const QVector<int> &columns = {});

// Asked now and then with the rows written and the rows expected; false cancels the export.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Writes the file only when every row was written (nothing of an earlier file is lost otherwise).
// A cancelled export returns false with `*cancelled` true.
bool exportRows(ExportRows &rows, const QString &path, Format format, QString *error,
                const Progress &progress = {}, bool *cancelled = nullptr);
bool writeRows(ExportRows &rows, QIODevice &out, Format format, QString *error, const Progress &progress = {},
               bool *cancelled = nullptr);

// The visible columns, in order (all columns when empty); titles are the horizontal header texts.
bool exportModel(const QAbstractItemModel &model, const QString &path, Format format, QString *error,
                 const QVector<int> &columns = {}, const Progress &progress = {}, bool *cancelled = nullptr);

QByteArray render(const QAbstractItemModel &model, Format format, const QVector<int> &columns = {});

} // namespace GridExport

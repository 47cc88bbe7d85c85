#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class QAbstractItemModel;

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

// The visible columns, in order (all columns when empty); titles are the horizontal header texts.
bool exportModel(const QAbstractItemModel &model, const QString &path, Format format, QString *error,
                 const QVector<int> &columns = {});

QByteArray render(const QAbstractItemModel &model, Format format, const QVector<int> &columns = {});

} // namespace GridExport

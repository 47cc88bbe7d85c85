#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class QIODevice;
class QTemporaryFile;

// An Excel 97 workbook (BIFF8 in a compound document), which every Excel since 97 and the other
// spreadsheets read. Texts are Unicode in the shared string table, integers RK records, other numbers
// NUMBER records, empty cells BLANK records. A sheet holds at most 65 536 rows; further rows go on
// further sheets ("Sheet1", "Sheet2", ...), each beginning with the title row again.
namespace XlsWriter {

constexpr int kRowsPerSheet = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxTextChars = 32767; // the most a cell holds

// The cell records are spooled to a temporary file as rows come in; only the string table stays in
// memory, so a workbook of a million rows is written in one pass and one copy.
class Workbook
{
public:
    explicit Workbook(const QVector<QVariant> &titles = {});
    ~Workbook();

    // A QString cell is text whatever it holds, integer types become RK, floating-point types NUMBER,
    // null values and empty texts BLANK. A row that a workbook cannot hold whole (too many columns, a
    // text too long) is still written as far as it goes, and the problem is kept for write().
    void addRow(const QVector<QVariant> &cells);

    int sheetCount() const { return int(m_sheets.size()); }
    // Empty when every row went in whole.
    QString problem() const { return m_problem; }

    // Writes the compound document; false, with the reason, when the device refuses a write or a row
    // did not go in whole (the file is then incomplete and must not be taken as done).
    // `progress` is told the share written (0 to 1) now and then; false from it stops the writing.
    bool write(QIODevice &device, QString *error, const std::function<bool(double)> &progress = {});
    QByteArray bytes();

private:
    struct Sheet
    {
        qint64 spoolOffset = 0; // where its cell records start in the spool
        qint64 cellBytes = 0;
        int rows = 0;
        int columns = 0;
    };
    void startSheet();
    quint32 stringIndex(const QString &text);
    bool flushCells();
    QByteArray globals(const QVector<quint32> &sheetOffsets) const;
    QByteArray sheetHead(int index) const;
    QByteArray sheetTail(int index) const;
    bool writeStream(QIODevice &device, const QByteArray &globals,
                     const std::function<bool(double)> &progress);

    QVector<QVariant> m_titles;
    QVector<Sheet> m_sheets;
    QVector<QString> m_strings;
    QHash<QString, quint32> m_stringIndex;
    quint32 m_stringUses = 0;
    QString m_problem;
    std::unique_ptr<QTemporaryFile> m_spool;
    QByteArray m_cells; // records not yet spooled
};

// All rows as one workbook, titles first.
QByteArray workbook(const QVector<QVector<QVariant>> &rows);

} // namespace XlsWriter

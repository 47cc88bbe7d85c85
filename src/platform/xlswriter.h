#pragma once

#include "platform/sqlitestatement.h"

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

// The cell records and the string table are spooled to temporary files as rows come in; only the
// texts met lately stay in memory, so a workbook of a million rows is written in one pass and one copy.
class Workbook
{
public:
    explicit Workbook(const QVector<QVariant> &titles = {});
    ~Workbook();

    // A QString cell is text whatever it holds, integer types become RK, floating-point types NUMBER,
    // null values and empty texts BLANK. A row that a workbook cannot hold whole (too many columns, a
    // text too long) is still written as far as it goes, and the problem is kept for write().
    void addRow(const QVector<QVariant> &cells);
    // The same row of the engine's cells as their values would make it, texts taken as their bytes.
    void addRow(const SqliteStatement::Cell *cells, int count);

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
    // Bytes held until a chunk is full, then appended to a temporary file.
    class Spool
    {
    public:
        void append(const char *data, qsizetype size, QString *problem);
        void append(const QByteArray &bytes, QString *problem)
        {
            append(bytes.constData(), bytes.size(), problem);
        }
        bool flush(QString *problem);
        qint64 size() const { return m_written + m_pending.size(); }
        // Copies `length` bytes from `from` to the device, each chunk shown to `chunk` first (with its
        // place in the spool), which may change it or stop the copy.
        bool copyTo(QIODevice &device, qint64 from, qint64 length,
                    const std::function<bool(QByteArray &, qint64)> &chunk);

    private:
        std::unique_ptr<QTemporaryFile> m_file;
        QByteArray m_pending;
        qint64 m_written = 0;
    };
    void startSheet();
    // The row's number on its sheet (a new sheet when the last is full) and the columns it can hold.
    int startRow(int cells, int *columns);
    void endRow(qint64 before);
    void addText(int row, int column, QString text);
    quint32 stringIndex(const char *utf8, qsizetype size, const QString *text);
    void addString(const QString &text);
    void endStringRecord();
    qint64 stringTableSize() const;
    bool writeStringTable(QIODevice &device);
    QByteArray globalsHead(const QVector<quint32> &sheetOffsets) const;
    QByteArray sheetHead(int index) const;
    QByteArray sheetTail(int index) const;
    bool writeStream(QIODevice &device, const QByteArray &globalsHead,
                     const std::function<bool(double)> &progress);

    QVector<QVariant> m_titles;
    QVector<Sheet> m_sheets;
    QHash<QByteArray, quint32> m_stringIndex; // the texts met lately, by their UTF-8 bytes
    quint32 m_strings = 0;
    quint32 m_stringUses = 0;
    QString m_problem;
    Spool m_cells;
    // The string table's records as they fill: the finished ones spooled, the last one here.
    Spool m_stringRecords;
    QByteArray m_stringRecord;
    bool m_firstStringRecord = true;
};

// All rows as one workbook, titles first.
QByteArray workbook(const QVector<QVector<QVariant>> &rows);

} // namespace XlsWriter

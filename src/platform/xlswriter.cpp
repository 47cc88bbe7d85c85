/*
 * Builds an Excel 97 (BIFF8) workbook stream, row by row, and stores it in a compound document
 * under the name "Workbook". Each added row becomes one fixed-size cell record per column,
 * appended to the m_cells spool; every text goes into a shared string table kept as SST and
 * CONTINUE records in its own spool. Both spools keep up to a megabyte in memory and spill the
 * rest to a temporary file. A new sheet starts whenever the last one is full, and it repeats the
 * title row first. write() flushes both spools and reports the first problem recorded. It then
 * measures every sheet's stream offset and streams the globals, the string table and each sheet's
 * head, spooled cells and tail, in that order.
 */
#include "platform/xlswriter.h"

#include "platform/compounddocument.h"
#include "platform/littleendian.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <QtEndian>

#include <cstring>

namespace XlsWriter {

namespace {

enum Record : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    CodePage = 0x0042,
    Window1 = 0x003D,
    Font = 0x0031,
    Xf = 0x00E0,
    Style = 0x0293,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    Continue = 0x003C,
    Dimensions = 0x0200,
    Window2 = 0x023E,
    Blank = 0x0201,
    Number = 0x0203,
    LabelSst = 0x00FD,
    Rk = 0x027E,
};

// The largest body a BIFF8 record may have; longer data, here only the string table, goes on in
// CONTINUE records.
constexpr int kMaxRecordBody = 8224;
constexpr quint16 kCellXf = 15; // the cell format, after the fifteen style formats
// The text look-up holds at most this many recent texts before it is emptied.
constexpr int kRecentStrings = 1 << 16;

void u8(QByteArray &b, quint8 v)
{
    b.append(char(v));
}

using LittleEndian::u16;
using LittleEndian::u32;

// Writes the type and then the length, both as 16-bit little-endian values, so a body must stay
// below 65536 bytes; every body written here is at most kMaxRecordBody.
void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    u16(out, type);
    u16(out, quint16(body.size()));
    out += body;
}

// `kind` is 0x0005 for the workbook globals and 0x0010 for a worksheet, as globalsHead and
// sheetHead pass it.
QByteArray bof(quint16 kind)
{
    QByteArray b;
    u16(b, 0x0600); // BIFF8
    u16(b, kind);
    u16(b, 0x0DBB); // build
    u16(b, 0x07CC); // year
    u32(b, 0);
    u32(b, 0x00000006); // lowest version that can read the file
    return b;
}

// Bool counts as an integer, so true and false go out as the numbers 1 and 0 through toLongLong().
bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// When no UTF-16 unit is above 0xFF, the string can be stored one byte per character.
bool needsWideChars(const QString &s)
{
    for (QChar ch : s)
        if (ch.unicode() > 0xFF)
            return true;
    return false;
}

// A wide string is written as UTF-16 units, two little-endian bytes each; otherwise each unit's
// low byte is written, which holds the whole of any character below 0x100.
void appendChars(QByteArray &b, const QString &s, int from, int count, bool wide)
{
    const qsizetype at = b.size();
    if (wide) {
        b.resize(at + 2 * qsizetype(count));
        qToLittleEndian<quint16>(s.utf16() + from, count, b.data() + at);
        return;
    }
    b.resize(at + count);
    char *out = b.data() + at;
    for (int i = 0; i < count; ++i)
        out[i] = char(s[from + i].unicode());
}

// One cell's record, made in place: its type and length, row, column and format, and its value.
class CellRecord
{
public:
    // Bytes 0–3 hold the type and length, which finish() writes; row, column and format go at 4, 6
    // and 8, and the value starts at 10. The row fits 16 bits because a sheet never passes
    // kRowsPerSheet rows.
    CellRecord(int row, int column)
    {
        qToLittleEndian(quint16(row), m_bytes + 4);
        qToLittleEndian(quint16(column), m_bytes + 6);
        qToLittleEndian(kCellXf, m_bytes + 8);
    }
    void blank() { finish(Blank, 6); }
    void integer(qlonglong n)
    {
        // An RK value holds a 30-bit signed integer; larger ones go out as NUMBER.
        if (n < -(1LL << 29) || n >= (1LL << 29)) {
            number(double(n));
            return;
        }
        // The integer is shifted two bits left, and the low bits 0x2 mark it as an integer rather
        // than a float; for example, 5 becomes (5 << 2) | 2 = 22.
        qToLittleEndian(quint32((n << 2) | 0x2), m_bytes + 10);
        finish(Rk, 10);
    }
    void number(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        // The value is the double's IEEE bits in little-endian order: a 6-byte cell header plus 8
        // bytes gives the body of 14.
        qToLittleEndian(bits, m_bytes + 10);
        finish(Number, 14);
    }
    void text(quint32 stringIndex)
    {
        // The index points into the string table that writeStringTable writes; stringIndex hands
        // it out.
        qToLittleEndian(stringIndex, m_bytes + 10);
        finish(LabelSst, 10);
    }
    const char *data() const { return m_bytes; }
    int size() const { return m_size; }

private:
    // m_size covers the 4-byte record header plus the body; a blank cell's body is only row,
    // column and format (6 bytes).
    void finish(quint16 type, int body)
    {
        qToLittleEndian(type, m_bytes);
        qToLittleEndian(quint16(body), m_bytes + 2);
        m_size = 4 + body;
    }
    // 18 bytes is the largest cell record, a NUMBER with its header.
    char m_bytes[18];
    int m_size = 0;
};

} // namespace

// Pending bytes spill to the temporary file once they reach 1 MiB, and copyTo reads the file back
// in pieces of the same size.
constexpr int kSpoolChunk = 1 << 20;

void Workbook::Spool::append(const char *data, qsizetype size, QString *problem)
{
    m_pending.append(data, size);
    if (m_pending.size() >= kSpoolChunk)
        flush(problem);
}

// The temporary file is made at the first flush that has bytes. `problem` must not be null, and
// only the first failure is kept in it. m_written grows by the pending size even when the write
// fails; write() checks the problem before anything is copied.
bool Workbook::Spool::flush(QString *problem)
{
    if (m_pending.isEmpty())
        return true;
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>();
        if (!m_file->open()) {
            if (problem->isEmpty())
                *problem = QStringLiteral("无法建立临时文件：%1").arg(m_file->errorString());
            m_file.reset();
        }
    }
    const qsizetype size = m_pending.size();
    const bool ok = m_file && m_file->write(m_pending) == size;
    if (m_file && !ok && problem->isEmpty())
        *problem = QStringLiteral("无法写入临时文件：%1").arg(m_file->errorString());
    m_written += size;
    m_pending.clear();
    return ok;
}

// Reads [from, from + length) back from the file only, so the spool must be flushed first. Each
// piece goes to `chunk` with its file offset, and `chunk` may change it, before it is written. The
// copy fails on a missing file, a failed seek, a short read, a refusing `chunk` or a short write.
bool Workbook::Spool::copyTo(QIODevice &device, qint64 from, qint64 length,
                             const std::function<bool(QByteArray &, qint64)> &chunk)
{
    if (length <= 0)
        return true;
    if (!m_file || !m_file->seek(from))
        return false;
    QByteArray bytes;
    for (qint64 at = from, end = from + length; at < end; at += bytes.size()) {
        bytes = m_file->read(qMin<qint64>(end - at, kSpoolChunk));
        if (bytes.isEmpty() || !chunk(bytes, at) || device.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

Workbook::Workbook(const QVector<QVariant> &titles) : m_titles(titles)
{
    m_stringRecord.fill(0, 8); // the table's counts, known at the end
}

Workbook::~Workbook() = default;

// Texts that repeat (goods, suppliers, dates) are found among the recent ones, by their bytes; a million
// texts that never repeat (ticket numbers) would otherwise make the look-up a large, slow table. A text
// may then stand in the string table more than once, which readers take as they take any entry.
quint32 Workbook::stringIndex(const char *utf8, qsizetype size, const QString *text)
{
    // Every text cell counts here, found or not; this is the first count at the head of the SST.
    ++m_stringUses;
    // fromRawData wraps the bytes for the look-up without copying them; the stored key at 501 is a
    // real copy.
    const auto it = m_stringIndex.constFind(QByteArray::fromRawData(utf8, size));
    if (it != m_stringIndex.constEnd())
        return it.value();
    const quint32 index = m_strings++;
    addString(text ? *text : QString::fromUtf8(utf8, size));
    // Once the table is full it is emptied, and a later repeat of an older text is then added as a
    // new entry.
    if (m_stringIndex.size() >= kRecentStrings)
        m_stringIndex.clear();
    m_stringIndex.insert(QByteArray(utf8, size), index);
    return index;
}

// The string table is one SST record and as many CONTINUE records as it needs. A string's length and
// flags never split; its characters may, and each continuation of them begins with the flags again.
void Workbook::addString(const QString &s)
{
    const bool wide = needsWideChars(s);
    const int charBytes = wide ? 2 : 1;
    // A string's 2-byte length and flags byte, plus at least one character, must fit in the
    // current record, or it closes first. For example, a wide string with the record at 8221 bytes
    // needs 8221 + 3 + 2 = 8226 > 8224, so the record closes.
    if (m_stringRecord.size() + 3 + charBytes > kMaxRecordBody)
        endStringRecord();
    u16(m_stringRecord, quint16(s.size()));
    u8(m_stringRecord, wide ? 0x01 : 0x00);
    int done = 0;
    while (done < s.size()) {
        int room = int(kMaxRecordBody - m_stringRecord.size()) / charBytes;
        // A full record closes, and the characters go on in a CONTINUE whose body begins with the
        // flags byte again.
        if (room == 0) {
            endStringRecord();
            u8(m_stringRecord, wide ? 0x01 : 0x00);
            room = int(kMaxRecordBody - m_stringRecord.size()) / charBytes;
        }
        int n = qMin(room, int(s.size()) - done);
        // A continuation never starts inside a surrogate pair: readers take each piece as whole
        // characters and refuse the file otherwise.
        if (n < s.size() - done && n > 0 && s[done + n - 1].isHighSurrogate())
            --n;
        // n is 0 when only one character fits and it is a high surrogate; the pair then moves
        // whole into a fresh record.
        if (n == 0) {
            endStringRecord();
            u8(m_stringRecord, wide ? 0x01 : 0x00);
            continue;
        }
        appendChars(m_stringRecord, s, done, n, wide);
        done += n;
    }
}

// The first record closed is the SST, whose first 8 bytes are the counts placeholder; every later
// one is a CONTINUE. Closed records go to the spool with their headers.
void Workbook::endStringRecord()
{
    QByteArray head;
    u16(head, m_firstStringRecord ? Sst : Continue);
    u16(head, quint16(m_stringRecord.size()));
    m_stringRecords.append(head, &m_problem);
    m_stringRecords.append(m_stringRecord, &m_problem);
    m_stringRecord.clear();
    m_firstStringRecord = false;
}

qint64 Workbook::stringTableSize() const
{
    // The closed records, plus the open record's 4-byte header and body, are exactly what
    // writeStringTable writes.
    return m_stringRecords.size() + 4 + m_stringRecord.size();
}

bool Workbook::writeStringTable(QIODevice &device)
{
    QByteArray counts;
    u32(counts, m_stringUses);
    u32(counts, m_strings);
    // The counts open the first record's body, after its type and length.
    const auto withCounts = [&counts](QByteArray &bytes, qint64 at) {
        // Only the piece at offset 0 holds the SST's head, so the two counts replace the
        // placeholder just after the 4-byte record header.
        if (at == 0)
            bytes.replace(4, counts.size(), counts);
        return true;
    };
    if (!m_stringRecords.flush(&m_problem) ||
        !m_stringRecords.copyTo(device, 0, m_stringRecords.size(), withCounts))
        return false;
    QByteArray last;
    u16(last, m_firstStringRecord ? Sst : Continue);
    u16(last, quint16(m_stringRecord.size()));
    last += m_stringRecord;
    // When no record was ever closed, the open record is the SST itself and gets its counts here.
    if (m_firstStringRecord)
        withCounts(last, 0);
    return device.write(last) == last.size();
}

void Workbook::startSheet()
{
    Sheet sheet;
    // The sheet's cells start at this offset in m_cells; writeStream copies them from there.
    sheet.spoolOffset = m_cells.size();
    m_sheets.append(sheet);
    if (!m_titles.isEmpty())
        addRow(m_titles);
}

int Workbook::startRow(int cells, int *columns)
{
    // The title row counts among a sheet's rows, so each sheet holds kRowsPerSheet rows including
    // its titles.
    if (m_sheets.isEmpty() || m_sheets.last().rows == kRowsPerSheet)
        startSheet();
    Sheet &sheet = m_sheets.last();
    *columns = cells;
    // Cells beyond kMaxColumns are dropped, and only the first such problem is kept.
    if (cells > kMaxColumns) {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("列数超过%1列").arg(kMaxColumns);
        *columns = kMaxColumns;
    }
    sheet.columns = qMax(sheet.columns, *columns);
    return sheet.rows++;
}

// `before` is taken after startRow, so a new sheet's title row, which its own addRow already
// counted, is not counted twice.
void Workbook::endRow(qint64 before)
{
    m_sheets.last().cellBytes += m_cells.size() - before;
}

void Workbook::addText(int row, int column, QString text)
{
    CellRecord cell(row, column);
    // An empty text becomes a blank cell and takes no string-table entry.
    if (text.isEmpty()) {
        cell.blank();
    } else {
        if (text.size() > kMaxTextChars) {
            if (m_problem.isEmpty())
                m_problem = QStringLiteral("第%1行的文字超过%2个字符").arg(row + 1).arg(kMaxTextChars);
            // The cut falls one character short when the last kept character is a high surrogate,
            // so a pair is never split.
            text.truncate(text[kMaxTextChars - 1].isHighSurrogate() ? kMaxTextChars - 1 : kMaxTextChars);
        }
        const QByteArray utf8 = text.toUtf8();
        // The QString is passed along so that stringIndex does not decode the UTF-8 again for a
        // new entry.
        cell.text(stringIndex(utf8.constData(), utf8.size(), &text));
    }
    m_cells.append(cell.data(), cell.size(), &m_problem);
}

void Workbook::addRow(const QVector<QVariant> &cells)
{
    int columns = 0;
    const int row = startRow(int(cells.size()), &columns);
    const qint64 before = m_cells.size(); // after a new sheet's title row
    for (int c = 0; c < columns; ++c) {
        const QVariant &v = cells[c];
        CellRecord cell(row, c);
        if (v.isNull() || !v.isValid()) {
            cell.blank();
        } else if (isInteger(v)) {
            cell.integer(v.toLongLong());
        } else if (isFloating(v)) {
            cell.number(v.toDouble());
        } else {
            // addText appends its own record, so the loop skips the append below.
            addText(row, c, v.toString());
            continue;
        }
        m_cells.append(cell.data(), cell.size(), &m_problem);
    }
    endRow(before);
}

void Workbook::addRow(const SqliteStatement::Cell *cells, int count)
{
    int columns = 0;
    const int row = startRow(count, &columns);
    const qint64 before = m_cells.size();
    for (int c = 0; c < columns; ++c) {
        const SqliteStatement::Cell &v = cells[c];
        CellRecord cell(row, c);
        switch (v.kind) {
        case SqliteStatement::Cell::Null:
            cell.blank();
            break;
        case SqliteStatement::Cell::Integer:
            cell.integer(v.integer);
            break;
        case SqliteStatement::Cell::Real:
            cell.number(v.real);
            break;
        case SqliteStatement::Cell::Text:
            // No more characters than bytes: a text of few bytes fits a cell as it is.
            if (v.size > 0 && v.size <= kMaxTextChars) {
                cell.text(stringIndex(v.bytes, v.size, nullptr));
                break;
            }
            // An empty text or one of more bytes goes through addText, which makes a blank cell or
            // counts its characters and cuts it.
            addText(row, c, QString::fromUtf8(v.bytes, v.size));
            continue;
        case SqliteStatement::Cell::Blob:
            // A blob is written as the text of its variant.
            addText(row, c, v.toVariant().toString());
            continue;
        }
        m_cells.append(cell.data(), cell.size(), &m_problem);
    }
    endRow(before);
}

// With empty offsets, value(i) gives 0 for every sheet, and the result has the same size, which
// write() uses to measure.
QByteArray Workbook::globalsHead(const QVector<quint32> &sheetOffsets) const
{
    QByteArray g;
    record(g, Bof, bof(0x0005));
    QByteArray cp;
    u16(cp, 1200); // UTF-16
    record(g, CodePage, cp);

    QByteArray window;
    for (quint16 v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        u16(window, v);
    record(g, Window1, window);

    // Readers count fonts from 0 but skip index 4, so five records give every index a font.
    QByteArray font;
    u16(font, 200); // 10 pt, in twentieths of a point
    u16(font, 0);
    u16(font, 0x7FFF); // the window text colour
    u16(font, 400);    // normal weight
    u16(font, 0);
    u8(font, 0);
    u8(font, 0);
    u8(font, 0x86); // GB2312 character set
    u8(font, 0);
    const QString fontName = QStringLiteral("宋体");
    u8(font, quint8(fontName.size()));
    u8(font, 0x01);
    appendChars(font, fontName, 0, int(fontName.size()), true);
    for (int i = 0; i < 5; ++i)
        record(g, Font, font);

    // Indexes 0–14 are the style formats and 15 is the one cell format that kCellXf names.
    for (int i = 0; i < 16; ++i) {
        const bool style = i < 15;
        QByteArray xf;
        u16(xf, 0);                       // font
        u16(xf, 0);                       // General
        u16(xf, style ? 0xFFF5 : 0x0001); // locked; a style, or a cell on style 0
        u8(xf, 0x20);                     // bottom aligned
        u8(xf, 0);
        u8(xf, 0);
        u8(xf, style ? 0x00 : 0xF8);
        u32(xf, 0);
        u32(xf, 0);
        u16(xf, 0x20C0); // automatic pattern colours
        record(g, Xf, xf);
    }
    QByteArray normal;
    // This marks format 0 as the built-in Normal style.
    u16(normal, 0x8000);
    u8(normal, 0);
    u8(normal, 0xFF);
    record(g, Style, normal);

    for (int i = 0; i < m_sheets.size(); ++i) {
        const QString name = QStringLiteral("Sheet%1").arg(i + 1);
        QByteArray b;
        // The offset is where the sheet's BOF record stands in the stream.
        u32(b, sheetOffsets.value(i));
        u8(b, 0); // visible
        u8(b, 0); // worksheet
        u8(b, quint8(name.size()));
        u8(b, 0);
        // Sheet names are plain ASCII, so they are stored one byte per character.
        appendChars(b, name, 0, int(name.size()), false);
        record(g, BoundSheet, b);
    }
    return g; // the string table and the end record follow
}

QByteArray Workbook::sheetHead(int index) const
{
    const Sheet &sheet = m_sheets[index];
    QByteArray s;
    record(s, Bof, bof(0x0010));
    QByteArray dim;
    u32(dim, 0);
    // The last row and column are stored one past the last used, as the row and column counts.
    u32(dim, quint32(sheet.rows));
    u16(dim, 0);
    u16(dim, quint16(sheet.columns));
    u16(dim, 0);
    record(s, Dimensions, dim);
    return s;
}

QByteArray Workbook::sheetTail(int index) const
{
    QByteArray s;
    QByteArray window;
    u16(window, index == 0 ? 0x06B6 : 0x04B6); // grid, headers, zeros; the first sheet selected
    u16(window, 0);
    u16(window, 0);
    u32(window, 0x40);
    u16(window, 0);
    u16(window, 0);
    u32(window, 0);
    record(s, Window2, window);
    record(s, Eof, {});
    return s;
}

bool Workbook::writeStream(QIODevice &device, const QByteArray &globalsHead,
                           const std::function<bool(double)> &progress)
{
    // The globals end with their own EOF record before the first sheet, which the +4 in write()
    // accounts for.
    QByteArray end;
    record(end, Eof, {});
    if (device.write(globalsHead) != globalsHead.size() || !writeStringTable(device) ||
        device.write(end) != end.size())
        return false;
    qint64 all = 0, written = 0;
    for (const Sheet &sheet : m_sheets)
        all += sheet.cellBytes;
    const auto shown = [&](QByteArray &bytes, qint64) {
        written += bytes.size();
        // Progress is the share of cell bytes copied so far, and a false return stops the writing;
        // qMax keeps an empty workbook from dividing by zero.
        return !progress || progress(double(written) / double(qMax<qint64>(1, all)));
    };
    for (int i = 0; i < m_sheets.size(); ++i) {
        const QByteArray head = sheetHead(i), tail = sheetTail(i);
        if (device.write(head) != head.size() ||
            !m_cells.copyTo(device, m_sheets[i].spoolOffset, m_sheets[i].cellBytes, shown) ||
            device.write(tail) != tail.size())
            return false;
    }
    return true;
}

bool Workbook::write(QIODevice &device, QString *error, const std::function<bool(double)> &progress)
{
    if (m_sheets.isEmpty())
        startSheet(); // a workbook has at least one sheet
    // Both spools are flushed so that copyTo finds every byte in their files; any problem recorded
    // while adding rows stops the write here.
    m_cells.flush(&m_problem);
    m_stringRecords.flush(&m_problem);
    if (!m_problem.isEmpty()) {
        if (error)
            *error = m_problem;
        return false;
    }
    // The sheet offsets do not change the size of the globals, so a first pass measures them.
    QVector<quint32> offsets;
    // For example, the first sheet starts after the globals, the string table and the 4-byte
    // globals EOF; each next sheet starts after the previous one's head, cells and tail.
    qint64 at = globalsHead({}).size() + stringTableSize() + 4;
    for (int i = 0; i < m_sheets.size(); ++i) {
        offsets << quint32(at);
        at += sheetHead(i).size() + m_sheets[i].cellBytes + sheetTail(i).size();
    }
    const QByteArray head = globalsHead(offsets);
    // The stream's whole size `at` is known before any byte is written.
    return CompoundDocument::write(
        device, QStringLiteral("Workbook"), at,
        [&](QIODevice &out) { return writeStream(out, head, progress); }, error);
}

QByteArray Workbook::bytes()
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The error message is not kept; the caller gets only the bytes written.
    write(buffer, nullptr);
    return out;
}

QByteArray workbook(const QVector<QVector<QVariant>> &rows)
{
    // The first row becomes the titles that open every sheet; with no rows, the workbook is one
    // empty sheet.
    Workbook book(rows.value(0));
    for (int r = 1; r < rows.size(); ++r)
        book.addRow(rows[r]);
    return book.bytes();
}

} // namespace XlsWriter

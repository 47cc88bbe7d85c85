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

constexpr int kMaxRecordBody = 8224;
constexpr quint16 kCellXf = 15; // the cell format, after the fifteen style formats
constexpr int kRecentStrings = 1 << 16;

void u8(QByteArray &b, quint8 v)
{
    b.append(char(v));
}

using LittleEndian::u16;
using LittleEndian::u32;

void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    u16(out, type);
    u16(out, quint16(body.size()));
    out += body;
}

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

bool needsWideChars(const QString &s)
{
    for (QChar ch : s)
        if (ch.unicode() > 0xFF)
            return true;
    return false;
}

void appendChars(QByteArray &b, const QString &s, int from, int count, bool wide)
{
    for (int i = from; i < from + count; ++i) {
        if (wide)
            u16(b, s[i].unicode());
        else
            u8(b, quint8(s[i].unicode()));
    }
}

// The string table in one SST record and as many CONTINUE records as it needs. A string's length and
// flags never split; its characters may, and each continuation of them begins with the flags again.
QByteArray stringTable(const QVector<QString> &strings, quint32 uses)
{
    QByteArray out;
    QByteArray body;
    u32(body, uses);
    u32(body, quint32(strings.size()));
    quint16 type = Sst;
    auto flush = [&] {
        record(out, type, body);
        body.clear();
        type = Continue;
    };
    for (const QString &s : strings) {
        const bool wide = needsWideChars(s);
        const int charBytes = wide ? 2 : 1;
        if (body.size() + 3 + charBytes > kMaxRecordBody)
            flush();
        u16(body, quint16(s.size()));
        u8(body, wide ? 0x01 : 0x00);
        int done = 0;
        while (done < s.size()) {
            int room = (kMaxRecordBody - body.size()) / charBytes;
            if (room == 0) {
                flush();
                u8(body, wide ? 0x01 : 0x00);
                room = (kMaxRecordBody - body.size()) / charBytes;
            }
            int n = qMin(room, int(s.size()) - done);
            // A continuation never starts inside a surrogate pair: readers take each piece as whole
            // characters and refuse the file otherwise.
            if (n < s.size() - done && n > 0 && s[done + n - 1].isHighSurrogate())
                --n;
            if (n == 0) {
                flush();
                u8(body, wide ? 0x01 : 0x00);
                continue;
            }
            appendChars(body, s, done, n, wide);
            done += n;
        }
    }
    flush();
    return out;
}

} // namespace

constexpr int kSpoolChunk = 1 << 20;

Workbook::Workbook(const QVector<QVariant> &titles) : m_titles(titles) {}

Workbook::~Workbook() = default;

bool Workbook::flushCells()
{
    if (m_cells.isEmpty())
        return true;
    if (!m_spool) {
        m_spool = std::make_unique<QTemporaryFile>();
        if (!m_spool->open()) {
            if (m_problem.isEmpty())
                m_problem = QStringLiteral("无法建立临时文件：%1").arg(m_spool->errorString());
            m_cells.clear();
            return false;
        }
    }
    const bool ok = m_spool->write(m_cells) == m_cells.size();
    if (!ok && m_problem.isEmpty())
        m_problem = QStringLiteral("无法写入临时文件：%1").arg(m_spool->errorString());
    m_cells.clear();
    return ok;
}

quint32 Workbook::stringIndex(const QString &text)
{
    ++m_stringUses;
    auto it = m_stringIndex.constFind(text);
    if (it != m_stringIndex.constEnd())
        return it.value();
    const quint32 index = quint32(m_strings.size());
    m_strings.append(text);
    // Texts that repeat (goods, suppliers, dates) are found among the recent ones; a million texts that
    // never repeat (ticket numbers) would otherwise make the look-up a large, slow table. A text may then
    // stand in the string table more than once, which readers take as they take any entry.
    if (m_stringIndex.size() >= kRecentStrings)
        m_stringIndex.clear();
    m_stringIndex.insert(text, index);
    return index;
}

void Workbook::startSheet()
{
    flushCells();
    Sheet sheet;
    sheet.spoolOffset = m_spool ? m_spool->pos() : 0;
    m_sheets.append(sheet);
    if (!m_titles.isEmpty())
        addRow(m_titles);
}

void Workbook::addRow(const QVector<QVariant> &cells)
{
    if (m_sheets.isEmpty() || m_sheets.last().rows == kRowsPerSheet)
        startSheet();
    Sheet &sheet = m_sheets.last();
    const int row = sheet.rows++;
    const qint64 before = m_cells.size();
    int columns = int(cells.size());
    if (columns > kMaxColumns) {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("列数超过%1列").arg(kMaxColumns);
        columns = kMaxColumns;
    }
    sheet.columns = qMax(sheet.columns, columns);
    // Each cell's record is made in place and appended whole: a million rows of many cells make no
    // allocation and one append per cell.
    for (int c = 0; c < columns; ++c) {
        const QVariant &v = cells[c];
        char cell[18];
        qToLittleEndian(quint16(row), cell + 4);
        qToLittleEndian(quint16(c), cell + 6);
        qToLittleEndian(kCellXf, cell + 8);
        quint16 type = Blank;
        int body = 6;
        const auto number = [&](double d) {
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            qToLittleEndian(bits, cell + 10);
            type = Number;
            body = 14;
        };
        if (v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            type = Blank;
        } else if (isInteger(v)) {
            const qlonglong n = v.toLongLong();
            // An RK value holds a 30-bit signed integer; larger ones go out as NUMBER.
            if (n >= -(1LL << 29) && n < (1LL << 29)) {
                qToLittleEndian(quint32((n << 2) | 0x2), cell + 10);
                type = Rk;
                body = 10;
            } else {
                number(double(n));
            }
        } else if (isFloating(v)) {
            number(v.toDouble());
        } else {
            QString text = v.toString();
            if (text.size() > kMaxTextChars) {
                if (m_problem.isEmpty())
                    m_problem = QStringLiteral("第%1行的文字超过%2个字符").arg(row + 1).arg(kMaxTextChars);
                text.truncate(text[kMaxTextChars - 1].isHighSurrogate() ? kMaxTextChars - 1 : kMaxTextChars);
            }
            qToLittleEndian(stringIndex(text), cell + 10);
            type = LabelSst;
            body = 10;
        }
        qToLittleEndian(type, cell);
        qToLittleEndian(quint16(body), cell + 2);
        m_cells.append(cell, 4 + body);
    }
    sheet.cellBytes += m_cells.size() - before;
    if (m_cells.size() >= kSpoolChunk)
        flushCells();
}

QByteArray Workbook::globals(const QVector<quint32> &sheetOffsets) const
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
    u16(normal, 0x8000);
    u8(normal, 0);
    u8(normal, 0xFF);
    record(g, Style, normal);

    for (int i = 0; i < m_sheets.size(); ++i) {
        const QString name = QStringLiteral("Sheet%1").arg(i + 1);
        QByteArray b;
        u32(b, sheetOffsets.value(i));
        u8(b, 0); // visible
        u8(b, 0); // worksheet
        u8(b, quint8(name.size()));
        u8(b, 0);
        appendChars(b, name, 0, int(name.size()), false);
        record(g, BoundSheet, b);
    }
    g += stringTable(m_strings, m_stringUses);
    record(g, Eof, {});
    return g;
}

QByteArray Workbook::sheetHead(int index) const
{
    const Sheet &sheet = m_sheets[index];
    QByteArray s;
    record(s, Bof, bof(0x0010));
    QByteArray dim;
    u32(dim, 0);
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

bool Workbook::writeStream(QIODevice &device, const QByteArray &globals,
                           const std::function<bool(double)> &progress)
{
    if (device.write(globals) != globals.size())
        return false;
    qint64 all = 0, written = 0;
    for (const Sheet &sheet : m_sheets)
        all += sheet.cellBytes;
    QByteArray chunk;
    for (int i = 0; i < m_sheets.size(); ++i) {
        const QByteArray head = sheetHead(i), tail = sheetTail(i);
        if (device.write(head) != head.size())
            return false;
        if (m_sheets[i].cellBytes > 0) {
            if (!m_spool->seek(m_sheets[i].spoolOffset))
                return false;
            for (qint64 left = m_sheets[i].cellBytes; left > 0; left -= chunk.size()) {
                chunk = m_spool->read(qMin<qint64>(left, kSpoolChunk));
                if (chunk.isEmpty() || device.write(chunk) != chunk.size())
                    return false;
                written += chunk.size();
                if (progress && !progress(double(written) / double(qMax<qint64>(1, all))))
                    return false;
            }
        }
        if (device.write(tail) != tail.size())
            return false;
    }
    return true;
}

bool Workbook::write(QIODevice &device, QString *error, const std::function<bool(double)> &progress)
{
    if (m_sheets.isEmpty())
        startSheet(); // a workbook has at least one sheet
    flushCells();
    if (!m_problem.isEmpty()) {
        if (error)
            *error = m_problem;
        return false;
    }
    // The sheet offsets do not change the size of the globals, so a first pass measures them.
    QVector<quint32> offsets;
    qint64 at = globals({}).size();
    for (int i = 0; i < m_sheets.size(); ++i) {
        offsets << quint32(at);
        at += sheetHead(i).size() + m_sheets[i].cellBytes + sheetTail(i).size();
    }
    const QByteArray head = globals(offsets);
    return CompoundDocument::write(
        device, QStringLiteral("Workbook"), at,
        [&](QIODevice &out) { return writeStream(out, head, progress); }, error);
}

QByteArray Workbook::bytes()
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, nullptr);
    return out;
}

QByteArray workbook(const QVector<QVector<QVariant>> &rows)
{
    Workbook book(rows.value(0));
    for (int r = 1; r < rows.size(); ++r)
        book.addRow(rows[r]);
    return book.bytes();
}

} // namespace XlsWriter

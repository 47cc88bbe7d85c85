/*
 * Builds a report's data snapshot and formats its values for printing. fromModel and fromQuery
 * copy every value into `rows`, while spoolQuery encodes each row into a RowSpool: its buffer is
 * written to a temporary file every kBlockRows rows, the file offset of each block is recorded,
 * and at() later decodes one whole block at a time into one of two cached slots. formatValue
 * chooses printf style, a number pattern or a date format from the format's text. It applies the
 * same limits that checkFormat and parsePrintf enforce when a template is designed, so a refused
 * format prints the value as it stands.
 */
#include "platform/report/reportdata.h"

#include <QAbstractItemModel>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstring>

namespace Report {

// Headers are read under DisplayRole and cell values under EditRole, so each cell holds the
// model's edit value rather than its display text.
ReportData ReportData::fromModel(const QAbstractItemModel &model)
{
    ReportData d;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        d.fields << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const int rowCount = model.rowCount();
    d.rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = model.data(model.index(r, c), Qt::EditRole);
        d.rows.append(row);
    }
    return d;
}

// The field names are taken before the activity check, so an inactive query still yields its
// captions, with no rows.
ReportData ReportData::fromQuery(QSqlQuery &query, const std::function<bool(int rowsRead)> &more)
{
    ReportData d;
    const QSqlRecord rec = query.record();
    for (int c = 0; c < rec.count(); ++c)
        d.fields << rec.fieldName(c);
    if (!query.isActive())
        return d;
    // A scrollable query is rewound so that every row is read even if the caller has moved it; a
    // forward-only query cannot seek and is read from where it stands.
    if (!query.isForwardOnly())
        query.seek(QSql::BeforeFirstRow);
    while (query.next()) {
        QVector<QVariant> row(rec.count());
        for (int c = 0; c < rec.count(); ++c)
            row[c] = query.value(c);
        d.rows.append(row);
        // `more` is asked after the row is appended, so a false answer keeps that row: a callback
        // returning rowsRead < 100 ends the read with exactly 100 rows.
        if (more && !more(d.rows.size()))
            break;
    }
    return d;
}

// The result is built in a local ReportData and moved into `*out` only after every step succeeds.
bool ReportData::spoolQuery(QSqlQuery &query, ReportData *out, QString *error,
                            const std::function<bool(int rowsRead)> &more)
{
    ReportData d;
    const QSqlRecord rec = query.record();
    for (int c = 0; c < rec.count(); ++c)
        d.fields << rec.fieldName(c);
    // Held through a shared_ptr because copies of the ReportData share the one spool and its file.
    auto spool = std::make_shared<RowSpool>(rec.count());
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!spool->ok())
        return refuse(QStringLiteral("无法建立报表数据的临时文件"));
    if (query.isActive()) {
        if (!query.isForwardOnly())
            query.seek(QSql::BeforeFirstRow);
        // One row vector is reused for every record; each column is overwritten before append
        // encodes it.
        QVector<QVariant> row(rec.count());
        int read = 0;
        while (query.next()) {
            for (int c = 0; c < rec.count(); ++c)
                row[c] = query.value(c);
            spool->append(row);
            if (more && !more(++read))
                break;
        }
        // A query that fails partway through reports its error instead of producing a shortened
        // report.
        if (query.lastError().isValid())
            return refuse(query.lastError().text());
    }
    // finish writes the last, partly filled block; only then is every row on disk.
    if (!spool->finish())
        return refuse(QStringLiteral("报表数据的临时文件写入失败（磁盘已满？）"));
    d.m_spool = std::move(spool);
    *out = std::move(d);
    return true;
}

int ReportData::rowCount() const
{
    return m_spool ? m_spool->rowCount() : int(rows.size());
}

// A spool checks its own bounds; for in-memory rows, QVector::value returns an invalid QVariant
// for a column outside the row.
QVariant ReportData::at(int row, int column) const
{
    if (m_spool)
        return m_spool->at(row, column);
    if (row < 0 || row >= rows.size())
        return {};
    return rows[row].value(column);
}

// An exact match wins; otherwise the first case-insensitive match is used, so a lookup of
// "netweight" finds a field named "NetWeight".
int ReportData::fieldIndex(const QString &field) const
{
    int i = fields.indexOf(field);
    if (i < 0) // databases may hand back captions in another case, as SQL Server compares them
        for (int c = 0; c < fields.size() && i < 0; ++c)
            if (fields[c].compare(field, Qt::CaseInsensitive) == 0)
                i = c;
    return i;
}

QVariant ReportData::value(int row, const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        return {};
    return at(row, c);
}

namespace {

// How a spooled value is written: a tag, then its bytes. The common types of the databases' values go
// as raw bytes; any other type through QDataStream, which keeps it whole.
enum SpoolTag : char { NullValue, LongLongValue, IntValue, DoubleValue, TextValue, OtherValue };

// Appends the value's raw bytes in machine byte order; the spool is read back by the same process,
// so the order matches.
template <typename T> void put(QByteArray &out, const T &v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// memcpy reads from a position that may be unaligned inside the block's bytes, then moves the
// cursor past the value.
template <typename T> T take(const char *&at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return v;
}

// A null value keeps its type id, so that decode returns a typed null, for example a null Double
// rather than an invalid QVariant. A string is written as its UTF-16 length followed by its units:
// "净重" takes a tag, a 4-byte length of 2, then 4 bytes.
void encode(QByteArray &out, const QVariant &v)
{
    if (v.isNull()) {
        out.append(NullValue);
        put(out, qint32(v.metaType().id()));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        out.append(LongLongValue);
        put(out, v.toLongLong());
        return;
    case QMetaType::Int:
        out.append(IntValue);
        put(out, qint32(v.toInt()));
        return;
    case QMetaType::Double:
        out.append(DoubleValue);
        put(out, v.toDouble());
        return;
    case QMetaType::QString: {
        const QString text = v.toString();
        out.append(TextValue);
        put(out, quint32(text.size()));
        out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
        return;
    }
    // The value is streamed into a separate array first, so that its size can be written ahead of
    // it and decode can skip exactly that many bytes.
    default: {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << v;
        out.append(OtherValue);
        put(out, quint32(bytes.size()));
        out.append(bytes);
        return;
    }
    }
}

// Reads values in the order encode wrote them and moves `at` past each one; the caller must pass
// bytes that hold whole values.
QVariant decode(const char *&at)
{
    const char tag = *at++;
    switch (tag) {
    case NullValue:
        return QVariant(QMetaType(take<qint32>(at)));
    case LongLongValue:
        return QVariant(take<qlonglong>(at));
    case IntValue:
        return QVariant(int(take<qint32>(at)));
    case DoubleValue:
        return QVariant(take<double>(at));
    case TextValue: {
        const quint32 size = take<quint32>(at);
        // The QString constructor copies the units, so the result outlives the block's buffer.
        QString text(reinterpret_cast<const QChar *>(at), qsizetype(size));
        at += qsizetype(size) * qsizetype(sizeof(char16_t));
        return text;
    }
    default: {
        const quint32 size = take<quint32>(at);
        // fromRawData does not copy, which is acceptable here because the stream reads it only
        // within this call, while the block's bytes still exist.
        QByteArray bytes = QByteArray::fromRawData(at, qsizetype(size));
        at += size;
        QDataStream stream(bytes);
        QVariant v;
        stream >> v;
        return v;
    }
    }
}

} // namespace

// std::tmpfile may return null, which ok() reports. The offsets list begins with 0, so block i
// spans from m_blockStarts[i] to m_blockStarts[i + 1].
RowSpool::RowSpool(int columns) : m_file(std::tmpfile()), m_columns(columns)
{
    m_blockStarts.append(0);
}

RowSpool::~RowSpool()
{
    if (m_file)
        std::fclose(m_file);
}

// row.value(c) pads a short row with invalid values. The buffer is flushed after every
// kBlockRows-th row: the 256th append makes m_rows 256, and 256 % 256 == 0.
void RowSpool::append(const QVector<QVariant> &row)
{
    for (int c = 0; c < m_columns; ++c)
        encode(m_buffer, row.value(c));
    if (++m_rows % kBlockRows == 0)
        flushBlock();
}

// An empty buffer writes nothing and adds no offset, so finish after an exact multiple of
// kBlockRows adds no empty block. The offset is appended even when the write fails, which keeps
// the offsets in step with the block numbers.
void RowSpool::flushBlock()
{
    if (m_buffer.isEmpty())
        return;
    if (!m_file ||
        std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_file) != size_t(m_buffer.size()))
        m_failed = true;
    m_blockStarts.append(m_blockStarts.last() + m_buffer.size());
    m_buffer.clear();
}

bool RowSpool::finish()
{
    flushBlock();
    if (m_file && std::fflush(m_file) != 0)
        m_failed = true;
    return ok();
}

// Two cache slots are used in turn, so reads that alternate between two blocks, such as
// neighbouring rows across a block boundary, do not reread the file. If a read fails, the slot
// still records the index with no rows, and at() then returns invalid values for that block.
const RowSpool::Block &RowSpool::block(int index) const
{
    for (const Block &b : m_cache)
        if (b.index == index)
            return b;
    Block &b = m_cache[m_nextVictim];
    m_nextVictim = 1 - m_nextVictim;
    b.index = -1;
    b.rows.clear();
    // An index past the recorded blocks gives end == start, so nothing is read.
    const qint64 start = m_blockStarts.value(index), end = m_blockStarts.value(index + 1, start);
    QByteArray bytes(end - start, Qt::Uninitialized);
    if (end > start && m_file && fseeko(m_file, start, SEEK_SET) == 0 &&
        std::fread(bytes.data(), 1, size_t(bytes.size()), m_file) == size_t(bytes.size())) {
        // The last block may be short: with 600 rows, block 2 holds min(256, 600 - 512) = 88 rows.
        const int count = qMin(kBlockRows, m_rows - index * kBlockRows);
        b.rows.resize(count);
        const char *at = bytes.constData();
        for (QVector<QVariant> &row : b.rows) {
            row.resize(m_columns);
            for (QVariant &v : row)
                v = decode(at);
        }
    }
    b.index = index;
    return b;
}

// Row 300 is found in block 300 / 256 = 1, at position 44 within it.
QVariant RowSpool::at(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    const Block &b = block(row / kBlockRows);
    const int inBlock = row % kBlockRows;
    return inBlock < b.rows.size() ? b.rows[inBlock][column] : QVariant();
}

// The numeric types convert directly. Any other value is read from its trimmed text, so " 12.5 "
// gives 12.5, while "abc" returns false and leaves `*out` untouched.
bool numericValue(const QVariant &value, double *out)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::Short:
        *out = value.toDouble();
        return true;
    default:
        break;
    }
    bool ok = false;
    const double v = value.toString().trimmed().toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

namespace {

// Caps the printf width; kMaxPrecision caps the decimals of both printf formats and number
// patterns, which keeps the length of asprintf's output bounded.
constexpr int kMaxWidth = 64;
constexpr int kMaxPrecision = 20;

// The decimals are the characters after the dot: "#,##0.000" gives 3. With a comma anywhere in the
// pattern, the C locale with grouping switched on prints 1234.5 as "1,234.500"; without one,
// QString::number never groups.
QString fixedNumber(double v, const QString &pattern)
{
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    if (pattern.contains(QLatin1Char(','))) {
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c.toString(v, 'f', decimals);
    }
    return QString::number(v, 'f', decimals);
}

// Only '0', '#', '.' and ',' are allowed, and at least one '0' is required, so "#.##" is not a
// number pattern and is treated as a date format.
bool isNumberPattern(const QString &f)
{
    if (f.isEmpty())
        return false;
    for (QChar ch : f)
        if (ch != QLatin1Char('0') && ch != QLatin1Char('#') && ch != QLatin1Char('.') &&
            ch != QLatin1Char(','))
            return false;
    return f.contains(QLatin1Char('0'));
}

// A printf-style format taken apart; the conversion is rebuilt from these checked pieces, so the
// template's own text never reaches the C library.
struct PrintfFormat
{
    // The literal text before and after the conversion, with each "%%" already reduced to '%'.
    QString prefix, suffix;
    QByteArray flags;
    // -1 means the part was not written.
    int width = -1;
    int precision = -1;
    // 0 means no conversion has been found yet.
    char conversion = 0;
};

// Accepts ASCII digits only, because isDigit also accepts other scripts' digits. It stops as soon
// as the value exceeds the limit, so a long run of digits cannot overflow: with a limit of 64,
// "65" fails after two digits.
bool readDigits(const QString &f, int *at, int limit, int *value)
{
    *value = 0;
    while (*at < f.size() && f[*at].isDigit() && f[*at].unicode() < 0x80) {
        *value = *value * 10 + (f[*at].unicode() - '0');
        ++*at;
        if (*value > limit)
            return false;
    }
    return true;
}

// `literal` points at the prefix until the conversion is read, then at the suffix. "净重%8.3fkg"
// gives the prefix "净重", width 8, precision 3, conversion 'f' and the suffix "kg".
bool parsePrintf(const QString &f, PrintfFormat *out, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    PrintfFormat p;
    QString *literal = &p.prefix;
    for (int i = 0; i < f.size(); ++i) {
        if (f[i] != QLatin1Char('%')) {
            *literal += f[i];
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == QLatin1Char('%')) {
            *literal += QLatin1Char('%');
            ++i;
            continue;
        }
        if (p.conversion)
            return refuse(QStringLiteral("只能有一个数值转换"));
        int at = i + 1;
        while (at < f.size() && QStringLiteral("-+ 0#").contains(f[at])) {
            // At most five flags are accepted; repeated flags count toward the five.
            if (p.flags.size() >= 5)
                return refuse(QStringLiteral("标志过多"));
            p.flags += char(f[at].unicode());
            ++at;
        }
        int value = 0;
        const int widthStart = at;
        if (!readDigits(f, &at, kMaxWidth, &value))
            return refuse(QStringLiteral("宽度不能超过%1").arg(kMaxWidth));
        if (at > widthStart)
            p.width = value;
        // A bare dot ("%.f") reads no digits and leaves the value at 0, so the precision is 0, as
        // printf would take it.
        if (at < f.size() && f[at] == QLatin1Char('.')) {
            ++at;
            if (!readDigits(f, &at, kMaxPrecision, &value))
                return refuse(QStringLiteral("小数位数不能超过%1").arg(kMaxPrecision));
            p.precision = value;
        }
        if (at >= f.size())
            return refuse(QStringLiteral("“%”后缺少转换字符"));
        const QChar conv = f[at];
        if (!QStringLiteral("difFeEgG").contains(conv))
            return refuse(QStringLiteral("“%%1”不是数值转换（只能用 d、i、f、e、g）").arg(conv));
        p.conversion = char(conv.unicode());
        literal = &p.suffix;
        // The loop's ++i then resumes on the character after the conversion.
        i = at;
    }
    if (!p.conversion)
        return refuse(QStringLiteral("没有数值转换（如 %8.3f、%d）"));
    *out = p;
    return true;
}

// The specification is rebuilt only from checked flags and numbers, never from the template's
// text.
QString printfNumber(double v, const PrintfFormat &p)
{
    QByteArray spec = "%" + p.flags;
    if (p.width >= 0)
        spec += QByteArray::number(p.width);
    if (p.precision >= 0)
        spec += '.' + QByteArray::number(p.precision);
    QString body;
    // For d and i, the value is rounded by qRound64 and printed with "lld": "%05d" with 12.6 gives
    // "00013". 9.2e18 stays below the largest 64-bit integer.
    if (p.conversion == 'd' || p.conversion == 'i') {
        // Beyond a 64-bit integer there is no integer to print: the number goes out as it stands.
        if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
            body = QString::number(v, 'g', 15);
        else
            body = QString::asprintf((spec + "lld").constData(), static_cast<long long>(qRound64(v)));
    } else {
        body = QString::asprintf((spec + p.conversion).constData(), v);
    }
    return p.prefix + body + p.suffix;
}

// Doubles and floats use 15 significant digits, so 0.1 + 0.2 prints as "0.3".
QString plainValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace

// Formats are tried in this order: empty, printf (any '%'), number pattern, then date. A value
// that is not numeric under a numeric format prints as its text.
QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    double number = 0;
    if (format.isEmpty())
        return plainValue(value);
    if (format.contains(QLatin1Char('%'))) {
        PrintfFormat printf;
        if (!parsePrintf(format, &printf, nullptr))
            return plainValue(value);
        return numericValue(value, &number) ? printfNumber(number, printf) : value.toString();
    }
    if (isNumberPattern(format)) {
        if (!checkFormat(format))
            return plainValue(value);
        return numericValue(value, &number) ? fixedNumber(number, format) : value.toString();
    }

    // A QDateTime is used directly and a QDate is taken at the start of its day. Text is tried as
    // "yyyy-MM-dd hh:mm:ss", then as ISO, then as a date alone; text that reads as none of these
    // prints unchanged.
    QDateTime dt;
    if (value.typeId() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        dt = value.toDate().startOfDay();
    else {
        const QString text = value.toString().trimmed();
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                dt = d.startOfDay();
        }
    }
    return dt.isValid() ? dt.toString(format) : value.toString();
}

// Any text containing '%' must parse as a printf format, and a number pattern may have at most
// kMaxPrecision digits after its dot. Every other text, date formats included, is accepted.
bool checkFormat(const QString &format, QString *why)
{
    if (format.contains(QLatin1Char('%'))) {
        PrintfFormat unused;
        return parsePrintf(format, &unused, why);
    }
    if (isNumberPattern(format)) {
        const int dot = format.indexOf(QLatin1Char('.'));
        if (dot >= 0 && format.size() - dot - 1 > kMaxPrecision) {
            if (why)
                *why = QStringLiteral("小数位数不能超过%1").arg(kMaxPrecision);
            return false;
        }
    }
    return true;
}

// Scans brackets as the report text is expanded: "[[" is an escaped bracket and is skipped, and an
// unclosed '[' ends the scan. "[field:净重|%8.3f]" yields "%8.3f", while the format in
// "[date|yyyy年]" is left out.
QStringList expressionFormats(const QString &text)
{
    QStringList out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('['))
            continue;
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            ++i;
            continue;
        }
        const int close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0)
            break;
        const QString expr = text.mid(i + 1, close - i - 1);
        const int bar = expr.indexOf(QLatin1Char('|'));
        const QString head =
            expr.left(bar < 0 ? expr.size() : bar).section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        // Date and time expressions take a date format, which never reaches printf.
        if (bar >= 0 && head != QLatin1String("date") && head != QLatin1String("time") &&
            head != QLatin1String("now"))
            out << expr.mid(bar + 1);
        i = close;
    }
    return out;
}

} // namespace Report

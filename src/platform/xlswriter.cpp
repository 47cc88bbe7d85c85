#include "platform/xlswriter.h"

#include "platform/textcodec.h"

#include <QtEndian>

#include <cstring>

namespace XlsWriter {

namespace {

enum Record : quint16 {
    Bof = 0x0409,
    Eof = 0x000A,
    CodePage = 0x0042,
    Dimensions = 0x0200,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    Rk = 0x027E,
    Font = 0x0231,
    FormatRecord = 0x041E,
    Xf = 0x0443,
};

const quint16 kCellXf = 1; // the one cell format, after the style format at index 0

class Stream
{
public:
    void record(quint16 type, const QByteArray &body)
    {
        u16(m_out, type);
        u16(m_out, quint16(body.size()));
        m_out += body;
    }
    QByteArray bytes() const { return m_out; }

    static void u16(QByteArray &b, quint16 v)
    {
        char buf[2];
        qToLittleEndian(v, buf);
        b.append(buf, 2);
    }
    static void u32(QByteArray &b, quint32 v)
    {
        char buf[4];
        qToLittleEndian(v, buf);
        b.append(buf, 4);
    }
    static void f64(QByteArray &b, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char buf[8];
        qToLittleEndian(bits, buf);
        b.append(buf, 8);
    }

private:
    QByteArray m_out;
};

QByteArray cellHead(int row, int col)
{
    QByteArray b;
    Stream::u16(b, quint16(row));
    Stream::u16(b, quint16(col));
    Stream::u16(b, kCellXf);
    return b;
}

// Cuts GBK bytes at a character boundary: a lead byte (0x81-0xFE) always starts a two-byte character.
QByteArray gbkLimited(const QString &text)
{
    QByteArray bytes = TextCodec::toGbk(text);
    if (bytes.size() <= kMaxLabelBytes)
        return bytes;
    int i = 0;
    while (i < bytes.size()) {
        const int len = (uchar(bytes[i]) >= 0x81 && uchar(bytes[i]) <= 0xFE) ? 2 : 1;
        if (i + len > kMaxLabelBytes)
            break;
        i += len;
    }
    return bytes.left(i);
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

bool isFloating(const QVariant &v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

} // namespace

QByteArray worksheet(const QVector<QVector<QVariant>> &rows)
{
    Stream s;
    QByteArray bof;
    Stream::u16(bof, 0x0000);
    Stream::u16(bof, 0x0010); // worksheet
    Stream::u16(bof, 0x0000);
    s.record(Bof, bof);

    QByteArray cp;
    Stream::u16(cp, 936);
    s.record(CodePage, cp);

    // Readers type RK and NUMBER cells through their format, so one font, the "General" number
    // format and a style plus a cell format come before the cells.
    QByteArray font;
    Stream::u16(font, 200); // 10 pt, in twentieths of a point
    Stream::u16(font, 0);
    Stream::u16(font, 0x7FFF); // the window text colour
    const QByteArray fontName = TextCodec::toGbk(QStringLiteral("宋体"));
    font += char(fontName.size());
    font += fontName;
    s.record(Font, font);

    QByteArray general;
    Stream::u16(general, 0);
    general += char(7);
    general += "General";
    s.record(FormatRecord, general);

    for (const quint16 typeAndParent : {quint16(0xFFF5), quint16(0x0001)}) { // style XF, then cell XF
        QByteArray xf;
        xf += char(0); // font
        xf += char(0); // format
        Stream::u16(xf, typeAndParent);
        xf += char(0x20); // bottom aligned
        xf += char(0);
        Stream::u16(xf, 0);
        Stream::u32(xf, 0);
        s.record(Xf, xf);
    }

    int columns = 0;
    for (const QVector<QVariant> &r : rows)
        columns = qMax(columns, int(r.size()));
    QByteArray dim;
    Stream::u16(dim, 0);
    Stream::u16(dim, quint16(rows.size()));
    Stream::u16(dim, 0);
    Stream::u16(dim, quint16(columns));
    Stream::u16(dim, 0);
    s.record(Dimensions, dim);

    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            QByteArray body = cellHead(r, c);
            if (v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
                s.record(Blank, body);
            } else if (isInteger(v)) {
                const qlonglong n = v.toLongLong();
                // An RK value holds a 30-bit signed integer; larger ones go out as NUMBER.
                if (n >= -(1LL << 29) && n < (1LL << 29)) {
                    Stream::u32(body, quint32((n << 2) | 0x2));
                    s.record(Rk, body);
                } else {
                    Stream::f64(body, double(n));
                    s.record(Number, body);
                }
            } else if (isFloating(v)) {
                Stream::f64(body, v.toDouble());
                s.record(Number, body);
            } else {
                const QByteArray text = gbkLimited(v.toString());
                Stream::u16(body, quint16(text.size()));
                body += text;
                s.record(Label, body);
            }
        }
    }
    s.record(Eof, {});
    return s.bytes();
}

} // namespace XlsWriter

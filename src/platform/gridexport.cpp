#include "platform/gridexport.h"

#include "platform/textcodec.h"
#include "platform/xlswriter.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QSaveFile>

namespace GridExport {

namespace {

const Format kFormats[] = {Format::Xls, Format::Txt, Format::Csv, Format::Htm, Format::Rtf};

struct Table {
    QStringList titles;
    QVector<QStringList> shown;           // values as displayed
    QVector<QVector<QVariant>> values;    // values as stored, for the spreadsheet's cell types
};

Table collect(const QAbstractItemModel &model, const QVector<int> &wanted)
{
    QVector<int> columns = wanted;
    if (columns.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            columns << c;
    Table t;
    for (int c : columns)
        t.titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList shown;
        QVector<QVariant> values;
        for (int c : columns) {
            const QModelIndex index = model.index(r, c);
            shown << model.data(index, Qt::DisplayRole).toString();
            values << model.data(index, Qt::EditRole);
        }
        t.shown << shown;
        t.values << values;
    }
    return t;
}

QByteArray delimited(const Table &t, bool csv)
{
    auto cell = [csv](QString s) {
        if (!csv)
            return s;
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    };
    auto line = [&](const QStringList &cells) {
        QStringList out;
        for (const QString &c : cells)
            out << cell(c);
        return out.join(csv ? QLatin1Char(';') : QLatin1Char('\t')) + QStringLiteral("\r\n");
    };
    QString text = line(t.titles);
    for (const QStringList &row : t.shown)
        text += line(row);
    return TextCodec::toGbk(text);
}

QByteArray html(const Table &t)
{
    QString out = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                                 "</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n");
    auto row = [&](const QStringList &cells, const char *tag) {
        out += QStringLiteral("<tr>");
        for (const QString &c : cells)
            out += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), c.toHtmlEscaped());
        out += QStringLiteral("</tr>\r\n");
    };
    row(t.titles, "th");
    for (const QStringList &r : t.shown)
        row(r, "td");
    out += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return out.toUtf8();
}

QString rtfEscaped(const QString &text)
{
    QString out;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
            out += QLatin1Char('\\') + QString(ch);
        else if (ch == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (ch == QLatin1Char('\r'))
            continue;
        else if (u < 0x80)
            out += ch;
        else // RTF keywords take signed 16-bit numbers; "?" is the fallback for readers without Unicode
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

QByteArray rtf(const Table &t)
{
    QVector<int> widths;
    for (int c = 0; c < t.titles.size(); ++c) {
        int chars = t.titles[c].size();
        for (const QStringList &r : t.shown)
            chars = qMax(chars, int(r.value(c).size()));
        widths << qBound(800, chars * 240, 4800); // twips; a Chinese character is about two Latin ones wide
    }
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                                 "\r\n\\f0\\fs20\r\n");
    auto row = [&](const QStringList &cells, bool bold) {
        out += QStringLiteral("\\trowd\\trgaph60");
        int x = 0;
        for (int w : widths) {
            x += w;
            out += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg(x);
        }
        out += QStringLiteral("\r\n");
        for (int c = 0; c < widths.size(); ++c)
            out += QStringLiteral("\\pard\\intbl%1 %2%3\\cell\r\n")
                       .arg(bold ? QStringLiteral("\\b") : QString(), rtfEscaped(cells.value(c)),
                            bold ? QStringLiteral("\\b0") : QString());
        out += QStringLiteral("\\row\r\n");
    };
    row(t.titles, true);
    for (const QStringList &r : t.shown)
        row(r, false);
    out += QStringLiteral("\\pard\r\n}\r\n");
    return out.toLatin1();
}

bool xls(const Table &t, QIODevice &device, QString *error)
{
    QVector<QVariant> titles;
    for (const QString &s : t.titles)
        titles << s;
    XlsWriter::Workbook book(titles);
    for (const QVector<QVariant> &row : t.values)
        book.addRow(row);
    return book.write(device, error);
}

} // namespace

QStringList filters()
{
    return {QStringLiteral("Excel 文档 (*.xls *.XLS)"), QStringLiteral("Text files (*.txt *.TXT)"),
            QStringLiteral("Comma separated values (*.csv *.CSV)"), QStringLiteral("HTML file (*.htm *.HTM)"),
            QStringLiteral("Rich Text Format (*.rtf *.RTF)")};
}

QString filterString() { return filters().join(QStringLiteral(";;")); }

std::optional<Format> formatForFilter(const QString &selectedFilter)
{
    const int i = filters().indexOf(selectedFilter);
    return formatForFilterIndex(i + 1);
}

std::optional<Format> formatForFilterIndex(int index)
{
    if (index < 1 || index > 5)
        return std::nullopt;
    return kFormats[index - 1];
}

QString extension(Format format)
{
    switch (format) {
    case Format::Xls:
        return QStringLiteral("xls");
    case Format::Txt:
        return QStringLiteral("txt");
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Htm:
        return QStringLiteral("htm");
    case Format::Rtf:
        return QStringLiteral("rtf");
    }
    return {};
}

QString fileNameFor(const QString &chosen, Format format)
{
    const QString ext = extension(format);
    if (chosen.right(3).toUpper() != ext.toUpper())
        return chosen + QLatin1Char('.') + ext;
    return chosen;
}

QByteArray render(const QAbstractItemModel &model, Format format, const QVector<int> &columns)
{
    const Table t = collect(model, columns);
    switch (format) {
    case Format::Xls: {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        return xls(t, buffer, nullptr) ? out : QByteArray();
    }
    case Format::Txt:
        return delimited(t, false);
    case Format::Csv:
        return delimited(t, true);
    case Format::Htm:
        return html(t);
    case Format::Rtf:
        return rtf(t);
    }
    return {};
}

bool exportModel(const QAbstractItemModel &model, const QString &path, Format format, QString *error,
                 const QVector<int> &columns)
{
    QSaveFile f(path);
    QString problem;
    bool written = f.open(QIODevice::WriteOnly);
    if (written && format == Format::Xls)
        written = xls(collect(model, columns), f, &problem);
    else if (written)
        written = f.write(render(model, format, columns)) >= 0;
    // An incomplete file is dropped rather than left looking like a finished export.
    if (!written || !f.commit()) {
        if (error)
            *error = problem.isEmpty() ? QStringLiteral("无法写入文件“%1”").arg(path)
                                       : QStringLiteral("无法完整导出到文件“%1”：%2").arg(path, problem);
        return false;
    }
    return true;
}

} // namespace GridExport

/*
 * Writes a list's titles and rows to a file or buffer in one of five formats. writeRows picks a
 * Writer for the format and takes the titles and expected row count from an ExportRows source. A
 * writer that measures (RTF) first sees every row in a separate pass. Then come the head, each row
 * and the tail through finish(). Rows go as the engine's raw cells when both the writer and the
 * source allow it, otherwise as QVariant values. Progress is reported every 500 rows, and a false
 * answer stops the pass. exportRows puts this behind a QSaveFile, and ModelRows adapts any item
 * model as the row source.
 */
#include "platform/gridexport.h"

#include "platform/textcodec.h"
#include "platform/xlswriter.h"

#include "platform/windowedlistmodel.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QSaveFile>

namespace GridExport {

namespace {

// In the order of filters(): formatForFilterIndex maps dialog index 1 to Xls through 5 to Rtf, so
// the two lists must change together.
const Format kFormats[] = {Format::Xls, Format::Txt, Format::Csv, Format::Htm, Format::Rtf};

// Each value's toString(), the text the HTML and RTF writers show and the RTF writer measures.
QStringList shownOf(const QVector<QVariant> &values)
{
    QStringList shown;
    shown.reserve(values.size());
    for (const QVariant &v : values)
        shown << v.toString();
    return shown;
}

// One file format, written piece by piece: the head with the titles, each row, the tail.
class Writer
{
public:
    virtual ~Writer() = default;
    // A format whose layout depends on every row (the RTF column widths) is shown them all first.
    virtual bool measures() const { return false; }
    virtual void measure(const QStringList &) {}
    virtual QByteArray head(const QStringList &titles) = 0;
    virtual QByteArray row(const QVector<QVariant> &values) = 0;
    // A format that writes the engine's cells as they are, without making values of them first.
    virtual bool takesCells() const { return false; }
    // Default for formats that keep takesCells() false: each cell is made a QVariant and written
    // as row() would write it.
    virtual QByteArray cells(const SqliteStatement::Cell *cells, int count)
    {
        QVector<QVariant> values(count);
        for (int c = 0; c < count; ++c)
            values[c] = cells[c].toVariant();
        return row(values);
    }
    virtual QByteArray tail() { return {}; }
    // Writes the tail; a format that writes much at the end reports its share of the work through
    // `progress` (0 to 1; false cancels).
    virtual bool finish(QIODevice &out, const std::function<bool(double)> &)
    {
        // Succeeds only when every byte of the tail was written; the progress callback is ignored
        // here.
        const QByteArray bytes = tail();
        return out.write(bytes) == bytes.size();
    }
    // How many rows' worth of work the finish is, for the progress shown.
    virtual qint64 finishWeight(qint64) const { return 0; }
    // Why the file could not be written whole, found while writing the tail.
    virtual QString problem() const { return {}; }
};

// Rows are gathered as UTF-8 and encoded a batch at a time: one conversion per batch, not per cell.
class DelimitedWriter : public Writer
{
public:
    // True gives ";" separators with every cell quoted; false gives tab-separated text quoted only
    // where needed.
    explicit DelimitedWriter(bool csv) : m_csv(csv) {}
    QByteArray head(const QStringList &titles) override
    {
        // Titles go through the same quoting as data, so a title holding a tab cannot shift the
        // columns.
        for (int c = 0; c < titles.size(); ++c)
            cell(titles[c].toUtf8(), c);
        return endLine();
    }
    QByteArray row(const QVector<QVariant> &values) override
    {
        for (int c = 0; c < values.size(); ++c)
            cell(values[c].toString().toUtf8(), c);
        return endLine();
    }
    bool takesCells() const override { return true; }
    // Each cell as its value's text would read (numbers as QVariant writes them), straight from its bytes.
    QByteArray cells(const SqliteStatement::Cell *cells, int count) override
    {
        for (int c = 0; c < count; ++c) {
            const SqliteStatement::Cell &v = cells[c];
            // Text and blob bytes are wrapped without copying; cell() appends them to m_text at
            // once, so they are only needed during the call.
            switch (v.kind) {
            case SqliteStatement::Cell::Null:
                cell({}, c);
                break;
            case SqliteStatement::Cell::Integer:
                cell(QByteArray::number(v.integer), c);
                break;
            case SqliteStatement::Cell::Real:
                // Reals go through QVariant so their text matches row()'s output for the same
                // value.
                cell(QVariant(v.real).toString().toUtf8(), c);
                break;
            case SqliteStatement::Cell::Text:
            case SqliteStatement::Cell::Blob:
                cell(QByteArray::fromRawData(v.bytes, v.size), c);
                break;
            }
        }
        return endLine();
    }
    QByteArray tail() override { return flush(); }

private:
    // csv quotes every cell; txt only a cell holding a tab, a line break or a quote, as spreadsheets and
    // tab-separated readers expect, so a value never shifts the columns after it. Those characters are
    // single bytes in UTF-8 and no byte of another character.
    void cell(const QByteArray &text, int column)
    {
        // Separator before every cell but the first: a, b, c become a<TAB>b<TAB>c in txt and
        // "a";"b";"c" in csv.
        if (column > 0)
            m_text += m_csv ? ';' : '\t';
        bool quote = m_csv;
        // Stops at the first character that needs quoting; csv starts with quote already true and
        // skips the scan.
        for (qsizetype i = 0; i < text.size() && !quote; ++i) {
            const char ch = text[i];
            quote = ch == '\t' || ch == '\n' || ch == '\r' || ch == '"';
        }
        if (!quote) {
            m_text += text;
            return;
        }
        // Inner quotes doubled: the txt cell say "hi" is written as "say ""hi""".
        m_text += '"';
        for (char ch : text) {
            if (ch == '"')
                m_text += '"';
            m_text += ch;
        }
        m_text += '"';
    }
    QByteArray endLine()
    {
        m_text += "\r\n";
        // Most rows return an empty array; only when the buffer reaches 131 072 bytes (1 << 17) is
        // the whole batch converted and handed out.
        return m_text.size() >= kBatchBytes ? flush() : QByteArray();
    }
    QByteArray flush()
    {
        // The remainder after the last full batch reaches the file only through tail(), which
        // calls this.
        const QByteArray bytes = TextCodec::utf8ToGbk(m_text);
        m_text.clear();
        return bytes;
    }
    static constexpr int kBatchBytes = 1 << 17;
    bool m_csv;
    QByteArray m_text;
};

class HtmlWriter : public Writer
{
public:
    QByteArray head(const QStringList &titles) override
    {
        // The document declares UTF-8 and opens the table; the titles become its first row of th
        // cells.
        return QStringLiteral(
                   "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                   "</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n")
                   .toUtf8() +
               line(titles, "th");
    }
    QByteArray row(const QVector<QVariant> &values) override { return line(shownOf(values), "td"); }
    QByteArray tail() override { return QByteArrayLiteral("</table>\r\n</body>\r\n</html>\r\n"); }

private:
    static QByteArray line(const QStringList &cells, const char *tag)
    {
        QString out = QStringLiteral("<tr>");
        for (const QString &c : cells)
            out += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), c.toHtmlEscaped());
        out += QStringLiteral("</tr>\r\n");
        return out.toUtf8();
    }
};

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

class RtfWriter : public Writer
{
public:
    bool measures() const override { return true; }
    // Keeps, per column, the longest text seen in UTF-16 units; the vector grows to the widest row
    // measured.
    void measure(const QStringList &cells) override
    {
        m_chars.resize(qMax(m_chars.size(), cells.size()));
        for (int c = 0; c < cells.size(); ++c)
            m_chars[c] = qMax(m_chars[c], int(cells[c].size()));
    }
    QByteArray head(const QStringList &titles) override
    {
        m_columns = titles.size();
        // 240 twips per character, kept between 800 and 4800: 5 characters give 1200, 2 give 800,
        // 30 give 4800.
        for (int c = 0; c < m_columns; ++c) // twips; a Chinese character is about two Latin ones wide
            m_widths << qBound(800, m_chars.value(c) * 240, 4800);
        return QByteArrayLiteral(
                   "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                   "\r\n\\f0\\fs20\r\n") +
               line(titles, true);
    }
    QByteArray row(const QVector<QVariant> &values) override { return line(shownOf(values), false); }
    QByteArray tail() override { return QByteArrayLiteral("\\pard\r\n}\r\n"); }

private:
    QByteArray line(const QStringList &cells, bool bold) const
    {
        // Cell right edges are cumulative: widths 1200 and 800 give \cellx1200 and \cellx2000.
        QString out = QStringLiteral("\\trowd\\trgaph60");
        int x = 0;
        for (int w : m_widths) {
            x += w;
            out += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                       .arg(x);
        }
        out += QStringLiteral("\r\n");
        // Always as many cells as titles; a shorter row gets empty cells from cells.value().
        // toLatin1() loses nothing since the escaped text is ASCII.
        for (int c = 0; c < m_widths.size(); ++c)
            out += QStringLiteral("\\pard\\intbl%1 %2%3\\cell\r\n")
                       .arg(bold ? QStringLiteral("\\b") : QString(), rtfEscaped(cells.value(c)),
                            bold ? QStringLiteral("\\b0") : QString());
        out += QStringLiteral("\\row\r\n");
        return out.toLatin1();
    }
    QVector<int> m_chars;
    QVector<int> m_widths;
    int m_columns = 0;
};

// The workbook spools its cells while the rows come in and is written to the file at the end.
class XlsSheetWriter : public Writer
{
public:
    // The workbook is made here with the titles as its first row, so head() must come before row()
    // and cells(); nothing is written to the device yet.
    QByteArray head(const QStringList &titles) override
    {
        QVector<QVariant> row;
        for (const QString &s : titles)
            row << s;
        m_book = std::make_unique<XlsWriter::Workbook>(row);
        return {};
    }
    QByteArray row(const QVector<QVariant> &values) override
    {
        m_book->addRow(values);
        return {};
    }
    bool takesCells() const override { return true; }
    QByteArray cells(const SqliteStatement::Cell *cells, int count) override
    {
        m_book->addRow(cells, count);
        return {};
    }
    bool finish(QIODevice &out, const std::function<bool(double)> &progress) override
    {
        // The whole workbook reaches the device here; a reason it is incomplete lands in
        // m_problem, which writeRows reads afterwards.
        return m_book->write(out, &m_problem, progress);
    }
    // 10 000 rows add 2 000 units of progress for writing the workbook.
    qint64 finishWeight(qint64 rows) const override { return rows / 5; }
    QString problem() const override { return m_problem; }

private:
    std::unique_ptr<XlsWriter::Workbook> m_book;
    QString m_problem;
};

// A value outside the enum falls back to tab-separated text.
std::unique_ptr<Writer> writerFor(Format format)
{
    switch (format) {
    case Format::Xls:
        return std::make_unique<XlsSheetWriter>();
    case Format::Txt:
        return std::make_unique<DelimitedWriter>(false);
    case Format::Csv:
        return std::make_unique<DelimitedWriter>(true);
    case Format::Htm:
        return std::make_unique<HtmlWriter>();
    case Format::Rtf:
        return std::make_unique<RtfWriter>();
    }
    return std::make_unique<DelimitedWriter>(false);
}

// An empty list means every model column, in model order.
QVector<int> chosenColumns(const QAbstractItemModel &model, const QVector<int> &wanted)
{
    QVector<int> columns = wanted;
    if (columns.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            columns << c;
    return columns;
}

class ModelRows : public ExportRows
{
public:
    ModelRows(const QAbstractItemModel &model, const QVector<int> &columns)
        : m_model(model), m_list(qobject_cast<const WindowedListModel *>(&model)),
          m_columns(chosenColumns(model, columns))
    {}
    QStringList titles() const override
    {
        QStringList t;
        for (int c : m_columns)
            t << m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return t;
    }
    // The model's row count, used only for progress; the database pass may yield a different
    // number.
    qint64 total() const override { return m_model.rowCount(); }
    bool read(const std::function<bool(const QVector<QVariant> &)> &row, QString *error) override
    {
        // One vector reused for every row and overwritten in place; a chosen column beyond a row's
        // values gets an invalid QVariant.
        QVector<QVariant> values(m_columns.size());
        if (m_list) {
            // From the database, past the grid's own windows, which stay as the grid left them.
            return m_list->forEachRow(
                [&](const QVector<QVariant> &all) {
                    for (int i = 0; i < m_columns.size(); ++i)
                        values[i] = all.value(m_columns[i]);
                    return row(values);
                },
                {}, error);
        }
        // Other models give EditRole, the stored value rather than the display text.
        for (int r = 0; r < m_model.rowCount(); ++r) {
            for (int i = 0; i < m_columns.size(); ++i)
                values[i] = m_model.data(m_model.index(r, m_columns[i]), Qt::EditRole);
            if (!row(values))
                return false;
        }
        return true;
    }

    bool readCells(const std::function<bool(const SqliteStatement::Cell *)> &row, QString *error,
                   bool *unsupported) override
    {
        // Without a windowed list there are no engine cells; writeRows then falls back to read().
        if (!m_list) {
            *unsupported = true;
            return false;
        }
        // At least one element, so chosen.data() is a usable pointer even with no columns chosen.
        std::vector<SqliteStatement::Cell> chosen(size_t(qMax(1, int(m_columns.size()))));
        return m_list->forEachEngineRow(
            [&](const SqliteStatement::Cell *all) {
                for (int i = 0; i < m_columns.size(); ++i)
                    chosen[size_t(i)] = all[m_columns[i]];
                return row(chosen.data());
            },
            {}, error, nullptr, unsupported);
    }

private:
    const QAbstractItemModel &m_model;
    const WindowedListModel *m_list;
    QVector<int> m_columns;
};

} // namespace

QStringList filters()
{
    // Same order as kFormats.
    return {QStringLiteral("Excel 文档 (*.xls *.XLS)"), QStringLiteral("文本文件 (*.txt *.TXT)"),
            QStringLiteral("逗号分隔文件 (*.csv *.CSV)"), QStringLiteral("HTML 网页 (*.htm *.HTM)"),
            QStringLiteral("RTF 文档 (*.rtf *.RTF)")};
}

QString filterString()
{
    return filters().join(QStringLiteral(";;"));
}

std::optional<Format> formatForFilter(const QString &selectedFilter)
{
    const int i = filters().indexOf(selectedFilter);
    // An unknown filter gives -1, so index 0 and no format; the first filter gives index 1, Xls.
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
    // Compared case-insensitively: "Data.XLS" for Xls stays as it is, "report" for Txt becomes
    // "report.txt". There is no check for a dot, so "axls" for Xls also stays unchanged.
    if (chosen.right(3).toUpper() != ext.toUpper())
        return chosen + QLatin1Char('.') + ext;
    return chosen;
}

std::unique_ptr<ExportRows> rowsOf(const QAbstractItemModel &model, const QVector<int> &columns)
{
    return std::make_unique<ModelRows>(model, columns);
}

bool writeRows(ExportRows &rows, QIODevice &out, Format format, QString *error, const Progress &progress,
               bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    const std::unique_ptr<Writer> writer = writerFor(format);
    const QStringList titles = rows.titles();
    const qint64 rowTotal = rows.total();
    // Progress spans the rows plus the writer's finish work, 12 000 for 10 000 rows to xls.
    const qint64 total = rowTotal + writer->finishWeight(rowTotal);
    qint64 done = 0;
    bool stopped = false;
    // Asked every so many rows: often enough for a progress bar, rarely enough to cost nothing.
    const auto keepGoing = [&] {
        // done never shows above the expected count, since the total passed is max(done, total);
        // once stopped stays set, every later row returns false.
        if (++done % 500 == 0 && progress && !progress(done, qMax(done, total)))
            stopped = true;
        return !stopped;
    };
    // The measuring pass reads every row once and counts progress, then done is reset, so the bar
    // runs from zero twice for RTF.
    if (writer->measures()) {
        writer->measure(titles);
        const bool measured = rows.read(
            [&](const QVector<QVariant> &values) {
                writer->measure(shownOf(values));
                return keepGoing();
            },
            error);
        if (!measured) {
            if (cancelled)
                *cancelled = stopped;
            return false;
        }
        done = 0;
    }
    // QIODevice::write returns -1 on failure; an empty array returns 0 and counts as written.
    bool written = out.write(writer->head(titles)) >= 0;
    // Starts true so that, without a cell-taking writer, the rows are read as values. After
    // readCells() it is true when the source had no cells and nothing was read, and the same rows
    // are then read as values instead.
    bool unsupported = true;
    bool read = false;
    if (writer->takesCells()) {
        const int count = int(titles.size());
        read = rows.readCells(
            [&](const SqliteStatement::Cell *cells) {
                // After one failed write, written stays false and the callback returns false,
                // ending the read.
                written = written && out.write(writer->cells(cells, count)) >= 0;
                return written && keepGoing();
            },
            error, &unsupported);
    }
    if (unsupported)
        read = rows.read(
            [&](const QVector<QVariant> &values) {
                written = written && out.write(writer->row(values)) >= 0;
                return written && keepGoing();
            },
            error);
    if (cancelled)
        *cancelled = stopped;
    // A failed or cancelled read returns before the tail, so no finish is written.
    if (!read || stopped)
        return false;
    const qint64 rowsDone = done;
    written = written && writer->finish(out, [&](double fraction) {
        // The finish fraction fills the span left after the rows: 10 000 rows done, total 12 000,
        // fraction 0.5 give 11 000.
        const qint64 at = rowsDone + qint64(fraction * double(qMax<qint64>(0, total - rowsDone)));
        if (progress && !progress(at, qMax(at, total)))
            stopped = true;
        return !stopped;
    });
    if (stopped) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    // Checked after finish(): a workbook that wrote bytes but could not hold every row still
    // fails, with its reason.
    if (!writer->problem().isEmpty()) {
        if (error)
            *error = writer->problem();
        written = false;
    }
    // Reports completion; the answer is not used, since nothing is left to cancel.
    if (progress)
        progress(qMax(done, total), qMax(done, total));
    return written;
}

bool exportRows(ExportRows &rows, const QString &path, Format format, QString *error,
                const Progress &progress, bool *cancelled)
{
    // QSaveFile writes beside the target and replaces it only on commit(); cancelWriting()
    // discards, so an earlier file stays as it was.
    QSaveFile f(path);
    QString reason;
    bool stopped = false;
    const bool ok = f.open(QIODevice::WriteOnly) && writeRows(rows, f, format, &reason, progress, &stopped);
    if (cancelled)
        *cancelled = stopped;
    if (!ok || !f.commit()) {
        f.cancelWriting();
        if (error)
            *error = stopped ? QStringLiteral("导出已取消")
                             : QStringLiteral("无法写入文件“%1”").arg(path) +
                                   (reason.isEmpty() ? QString() : QStringLiteral("：") + reason);
        return false;
    }
    return true;
}

bool exportModel(const QAbstractItemModel &model, const QString &path, Format format, QString *error,
                 const QVector<int> &columns, const Progress &progress, bool *cancelled)
{
    return exportRows(*rowsOf(model, columns), path, format, error, progress, cancelled);
}

// Writes into memory with no progress and no error text, returning whatever bytes were produced
// even when writing stopped early.
QByteArray render(const QAbstractItemModel &model, Format format, const QVector<int> &columns)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeRows(*rowsOf(model, columns), buffer, format, nullptr);
    return bytes;
}

} // namespace GridExport

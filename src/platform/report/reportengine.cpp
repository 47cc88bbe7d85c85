#include "platform/report/reportengine.h"

#include "platform/report/reportpainter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <cmath>

namespace Report {

namespace {

// Texts are measured as a 600 dpi device draws them, where hinting no longer changes widths much.
constexpr double kMeasureDpi = 600;
constexpr double kMeasurePerMm = kMeasureDpi / 25.4;
// The painter's inner padding on both sides, and a little room for devices whose hinting differs.
constexpr double kCellPadding = 1.0 + 0.6;

QFontMetricsF measuringMetrics(const ReportFont &rf)
{
    static QImage probe = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kMeasurePerMm * 1000));
        image.setDotsPerMeterY(qRound(kMeasurePerMm * 1000));
        return image;
    }();
    QFont f(ReportPainter::resolvedFamily(rf.family));
    f.setPointSizeF(qMax(1.0, rf.pointSize));
    f.setBold(rf.bold);
    f.setItalic(rf.italic);
    return QFontMetricsF(f, &probe);
}

// Widths of texts measured once for every text of the same shape: each digit stands as the font's
// widest digit, so that a shape is as wide as the widest text it stands for. The numbers, times, ticket
// numbers and plates of a column are then a handful of shapes; the cache is bounded for a column of
// distinct names.
class ShapeWidths
{
public:
    explicit ShapeWidths(const QFontMetricsF &metrics) : m_metrics(metrics)
    {
        double widest = -1;
        for (char d = '0'; d <= '9'; ++d) {
            const double w = m_metrics.horizontalAdvance(QLatin1Char(d));
            if (w > widest) {
                widest = w;
                m_digit = QLatin1Char(d);
            }
        }
    }
    double of(const QString &text)
    {
        QString shape = text;
        for (QChar &ch : shape)
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                ch = m_digit;
        if (const auto it = m_widths.constFind(shape); it != m_widths.constEnd())
            return *it;
        if (m_widths.size() >= kMostShapes)
            m_widths.clear();
        const double w = m_metrics.horizontalAdvance(shape);
        m_widths.insert(shape, w);
        return w;
    }

private:
    static constexpr int kMostShapes = 4096;
    QFontMetricsF m_metrics;
    QChar m_digit = QLatin1Char('0');
    QHash<QString, double> m_widths;
};

// A grid report's columns grow to the widest text they print (values as formatted, and their total), so
// that a ticket number is never cut. Where the grown columns do not fit the page, they share the room
// there is and wrap instead; the row then grows to the lines the widest value needs.
ReportTemplate fitGridColumns(const ReportTemplate &tpl, const ReportData &data, QVector<bool> *wraps,
                              const std::function<bool(int rowsDone)> &rowsDone, bool *stopped)
{
    ReportTemplate t = tpl;
    GridLayout &g = t.grid;
    const int n = g.columns.size();
    wraps->fill(false, n);
    if (n == 0 || data.rowCount() == 0)
        return t;
    const QFontMetricsF cell = measuringMetrics(g.cellFont);
    ShapeWidths cellWidths(cell);
    ReportFont totalsFont = g.cellFont;
    totalsFont.bold = true;
    const QFontMetricsF totals = measuringMetrics(totalsFont);
    const double widestChar = qMax(cell.maxWidth(), totals.maxWidth()) / kMeasurePerMm;

    QVector<double> need(n), total(n, 0.0);
    QVector<int> fields(n);
    for (int c = 0; c < n; ++c) {
        need[c] = g.columns[c].width;
        fields[c] = data.fieldIndex(g.columns[c].field);
    }
    // Row by row, so that spooled rows are read once, in order.
    const int rows = data.rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < n; ++c) {
            if (fields[c] < 0)
                continue;
            const GridColumn &col = g.columns[c];
            const QVariant value = data.at(r, fields[c]);
            double v = 0;
            if (col.total && numericValue(value, &v))
                total[c] += v;
            const QString text = formatValue(value, col.format);
            // Most values are short enough to fit whatever their characters; only the others are measured.
            if (text.size() * widestChar + kCellPadding <= need[c])
                continue;
            need[c] = qMax(need[c], cellWidths.of(text) / kMeasurePerMm + kCellPadding);
        }
        if (rowsDone && (r + 1) % 2000 == 0 && !rowsDone(r + 1)) {
            *stopped = true;
            return t;
        }
    }
    double original = 0, wanted = 0;
    for (int c = 0; c < n; ++c) {
        const GridColumn &col = g.columns[c];
        if (col.total)
            need[c] =
                qMax(need[c], totals.horizontalAdvance(formatValue(total[c], col.format)) / kMeasurePerMm +
                                  kCellPadding);
        original += col.width;
        wanted += need[c];
    }
    const double room = t.printableRect().width();
    if (wanted <= room + 1e-6) {
        for (int c = 0; c < n; ++c)
            g.columns[c].width = need[c];
        return t;
    }
    const double spare = qMax(0.0, room - original);
    const double growth = wanted - original;
    int lines = 1;
    for (int c = 0; c < n; ++c) {
        GridColumn &col = g.columns[c];
        if (need[c] <= col.width)
            continue;
        const double width = col.width + (need[c] - col.width) * spare / growth;
        (*wraps)[c] = true;
        lines = qMax(lines, int(std::ceil((need[c] - kCellPadding) / qMax(1.0, width - kCellPadding))));
        col.width = width;
    }
    g.rowHeight = qMax(g.rowHeight, lines * cell.lineSpacing() / kMeasurePerMm + 1.0);
    return t;
}

// Stands for the number of pages until the last page is known.
const QString kPagesMark = QString(QChar(0xE000));

struct Scope
{
    int first = 0;
    int last = -1; // inclusive
};

// Sums over a scope of rows (a page's, a group's, the whole report's), each added up once, in the
// rows' order, however many items print it.
class ScopeSums
{
public:
    double sum(const ReportData &data, int column, const Scope &scope)
    {
        const Key key{column, scope.first, scope.last};
        const auto it = m_sums.constFind(key);
        if (it != m_sums.constEnd())
            return *it;
        double total = 0, v = 0;
        for (int r = scope.first; column >= 0 && r <= scope.last; ++r)
            if (numericValue(data.at(r, column), &v))
                total += v;
        if (m_sums.size() > 4096)
            m_sums.clear();
        m_sums.insert(key, total);
        return total;
    }

private:
    struct Key
    {
        int column, first, last;
        bool operator==(const Key &o) const
        {
            return column == o.column && first == o.first && last == o.last;
        }
        friend size_t qHash(const Key &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.column, k.first, k.last);
        }
    };
    QHash<Key, double> m_sums;
};

struct Context
{
    const ReportData *data = nullptr;
    const ReportEngine *engine = nullptr;
    ScopeSums *sums = nullptr;
    QDateTime printTime;
    int row = -1;
    int page = 1;
    Scope scope;
};

QVariant fieldValue(const Context &ctx, const QString &field)
{
    const int row = ctx.row >= 0 ? ctx.row : 0;
    return ctx.data->value(row, field);
}

QString evaluate(const Context &ctx, const QString &expression)
{
    QString expr = expression, format;
    const int bar = expr.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        format = expr.mid(bar + 1);
        expr = expr.left(bar);
    }
    const int colon = expr.indexOf(QLatin1Char(':'));
    const QString head = (colon < 0 ? expr : expr.left(colon)).trimmed().toLower();
    const QString arg = colon < 0 ? QString() : expr.mid(colon + 1).trimmed();

    if (head == QLatin1String("field"))
        return formatValue(fieldValue(ctx, arg), format);
    if (head == QLatin1String("var"))
        return formatValue(ctx.engine->variable(arg), format);
    if (head == QLatin1String("page"))
        return QString::number(ctx.page);
    if (head == QLatin1String("pages"))
        return kPagesMark;
    if (head == QLatin1String("row"))
        return QString::number(ctx.row + 1);
    if (head == QLatin1String("count"))
        return QString::number(qMax(0, ctx.scope.last - ctx.scope.first + 1));
    if (head == QLatin1String("sum"))
        return formatValue(ctx.sums->sum(*ctx.data, ctx.data->fieldIndex(arg), ctx.scope), format);
    if (head == QLatin1String("date"))
        return ctx.printTime.toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format);
    if (head == QLatin1String("time"))
        return ctx.printTime.toString(format.isEmpty() ? QStringLiteral("hh:mm:ss") : format);
    if (head == QLatin1String("now"))
        return ctx.printTime.toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : format);
    // An unknown word in brackets is printed as written, so that plain text with brackets survives.
    return QLatin1Char('[') + expression + QLatin1Char(']');
}

QString expand(const Context &ctx, const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch != QLatin1Char('[')) {
            out += ch;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            out += ch;
            ++i;
            continue;
        }
        const int close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += evaluate(ctx, text.mid(i + 1, close - i - 1));
        i = close;
    }
    return out;
}

DrawItem drawItemFor(const ReportItem &item, const Context &ctx, const QPointF &origin, BandKind band)
{
    DrawItem d = styledDrawItem(item, item.rect.translated(origin));
    d.band = band;
    switch (item.kind) {
    case ItemKind::Text:
        d.text = expand(ctx, item.text);
        break;
    case ItemKind::Field:
        d.text = formatValue(fieldValue(ctx, item.text), item.format);
        break;
    case ItemKind::Variable:
        d.text = formatValue(ctx.engine->variable(item.text), item.format);
        break;
    case ItemKind::Line:
    case ItemKind::Rect:
    case ItemKind::Picture:
        break;
    }
    return d;
}

void replacePagesMark(ReportPage &page, int pageCount)
{
    const QString pages = QString::number(pageCount);
    for (DrawItem &d : page.items)
        if (d.type == DrawItem::Text && d.text.contains(kPagesMark))
            d.text.replace(kPagesMark, pages);
}

} // namespace

// The layout's steps, in the order bands are placed: per row its group's footer and header (when the
// group changes) and its detail; after the rows the last group's footer and the summary.
enum class LayoutPhase { Title, GroupFooter, GroupHeader, Detail, LastFooter, Summary, Done };

// Where a page begins: the step it begins with and what that step needs, so that the page can be laid
// out again alone.
struct PageStart
{
    LayoutPhase phase = LayoutPhase::Title;
    int row = -1;        // the row of the step
    int headerRow = -1;  // the row the page header is laid out for
    int groupStart = 0;  // the first row of the group the step is in
    int contextRow = -1; // the row the step's band is laid out for (a group footer's is the one before)
};

namespace {

class Layouter
{
public:
    // The items of every page, of none (only where pages begin), or of one page.
    enum class Emit { All, None, One };

    Layouter(const ReportTemplate &tpl, Context ctx, Emit mode)
        : m_tpl(tpl), m_ctx(ctx), m_area(tpl.printableRect()), m_emit(mode), m_data(*ctx.data)
    {
        m_detail = m_tpl.band(BandKind::Detail);
        m_groupHeader = m_tpl.band(BandKind::GroupHeader);
        m_groupFooter = m_tpl.band(BandKind::GroupFooter);
        QString groupField = m_groupHeader ? m_groupHeader->groupField : QString();
        if (groupField.isEmpty() && m_groupFooter)
            groupField = m_groupFooter->groupField;
        m_groupColumn = groupField.isEmpty() ? -1 : m_data.fieldIndex(groupField);
        m_rows = m_data.rowCount();
        m_whole = {0, m_rows - 1};
        m_ctx.scope = m_whole;
    }

    // Told each 2000 rows with `base` + the rows laid out, of `total`; false stops the layout there.
    void setProgress(const std::function<bool(int, int)> *progress, int base, int total)
    {
        m_progress = progress;
        m_progressBase = base;
        m_progressTotal = total;
    }

    ReportDocument all()
    {
        run(PageStart{}, 0);
        for (ReportPage &p : m_doc.pages)
            replacePagesMark(p, int(m_doc.pages.size()));
        m_doc.name = m_tpl.name;
        m_doc.pageSize = m_tpl.pageSize();
        m_doc.landscape = m_tpl.landscape;
        m_doc.gridColumns = m_tpl.grid.columns;
        return m_doc;
    }

    QVector<PageStart> pageStarts(bool *stopped)
    {
        run(PageStart{}, 0);
        *stopped = m_stopped;
        return m_starts;
    }

    ReportPage page(const PageStart &start, int index, int pageCount)
    {
        run(start, index);
        replacePagesMark(m_page, pageCount);
        return m_page;
    }

private:
    void run(const PageStart &start, int index)
    {
        m_cursor = start;
        m_ctx.row = start.headerRow;
        m_pageNumber = index;
        m_pendingStart = start;
        startPage();
        if (start.phase == LayoutPhase::Title) {
            if (const ReportBand *title = m_tpl.band(BandKind::Title))
                place(*title, m_whole);
            placeColumnHeader();
            m_cursor.phase = m_rows > 0 ? LayoutPhase::GroupFooter : LayoutPhase::LastFooter;
            m_cursor.row = 0;
        } else {
            m_ctx.row = start.contextRow;
            placeColumnHeader();
        }
        while (m_cursor.phase != LayoutPhase::Done && !m_halted)
            step();
        if (!m_halted)
            finishPage();
    }

    QVariant groupValue(int row) const { return m_data.at(row, m_groupColumn); }

    void step()
    {
        const int r = m_cursor.row;
        switch (m_cursor.phase) {
        case LayoutPhase::Title:
        case LayoutPhase::Done:
            m_cursor.phase = LayoutPhase::Done;
            return;
        case LayoutPhase::GroupFooter: {
            const bool newGroup = m_groupColumn >= 0 && (r == 0 || groupValue(r) != groupValue(r - 1));
            if (newGroup && r > 0 && m_groupFooter) {
                m_ctx.row = r - 1;
                if (!place(*m_groupFooter, {m_cursor.groupStart, r - 1}))
                    return;
            }
            m_cursor.phase = newGroup ? LayoutPhase::GroupHeader : LayoutPhase::Detail;
            return;
        }
        case LayoutPhase::GroupHeader: {
            m_cursor.groupStart = r;
            const QVariant value = groupValue(r);
            int end = r;
            while (end + 1 < m_rows && groupValue(end + 1) == value)
                ++end;
            m_ctx.row = r;
            if (m_groupHeader && !place(*m_groupHeader, {r, end}))
                return;
            m_cursor.phase = LayoutPhase::Detail;
            return;
        }
        case LayoutPhase::Detail: {
            m_ctx.row = r;
            if (m_detail && !place(*m_detail, m_whole))
                return;
            m_lastRowOnPage = r;
            if (m_emit != Emit::One && m_progress && *m_progress && (r + 1) % 2000 == 0 &&
                !(*m_progress)(m_progressBase + r + 1, m_progressTotal))
                m_stopped = true;
            m_cursor.row = r + 1;
            m_cursor.phase =
                r + 1 < m_rows && !m_stopped ? LayoutPhase::GroupFooter : LayoutPhase::LastFooter;
            return;
        }
        case LayoutPhase::LastFooter:
            if (m_groupColumn >= 0 && m_groupFooter && m_rows > 0 &&
                !place(*m_groupFooter, {m_cursor.groupStart, m_rows - 1}))
                return;
            m_cursor.phase = LayoutPhase::Summary;
            return;
        case LayoutPhase::Summary:
            if (const ReportBand *summary = m_tpl.band(BandKind::Summary))
                if (!place(*summary, m_whole))
                    return;
            m_cursor.phase = LayoutPhase::Done;
            return;
        }
    }

    double footerHeight() const
    {
        const ReportBand *f = m_tpl.band(BandKind::PageFooter);
        return f ? f->height : 0;
    }

    void startPage()
    {
        m_ctx.page = ++m_pageNumber;
        if (m_emit == Emit::All)
            m_doc.pages.append(ReportPage{});
        else if (m_emit == Emit::None)
            m_starts.append(m_pendingStart);
        m_y = m_area.top();
        m_firstRowOnPage = m_ctx.row + 1;
        m_lastRowOnPage = m_ctx.row;
        m_bodyOnPage = false;
        if (const ReportBand *header = m_tpl.band(BandKind::PageHeader))
            put(*header, m_ctx.scope);
    }

    void finishPage()
    {
        if (const ReportBand *footer = m_tpl.band(BandKind::PageFooter)) {
            const double saved = m_y;
            m_y = m_area.bottom() - footer->height;
            put(*footer, {m_firstRowOnPage, m_lastRowOnPage});
            m_y = saved;
        }
    }

    void placeColumnHeader()
    {
        if (const ReportBand *header = m_tpl.band(BandKind::ColumnHeader))
            put(*header, m_ctx.scope);
    }

    // A band that does not fit goes to the next page, behind that page's headers; a band taller than
    // an empty page is still placed once, clipped, rather than looping for ever. False when the one
    // page asked for is full: the layout stops there.
    bool place(const ReportBand &band, const Scope &scope)
    {
        if (m_y + band.height > m_area.bottom() - footerHeight() + 1e-6 && m_bodyOnPage) {
            const int row = m_ctx.row;
            finishPage();
            if (m_emit == Emit::One) {
                m_halted = true;
                return false;
            }
            m_ctx.row = row - (band.kind == BandKind::Detail ? 1 : 0);
            m_pendingStart = PageStart{m_cursor.phase, m_cursor.row, m_ctx.row, m_cursor.groupStart, row};
            startPage();
            m_ctx.row = row;
            placeColumnHeader();
        }
        put(band, scope);
        m_bodyOnPage = true;
        return true;
    }

    void put(const ReportBand &band, const Scope &scope)
    {
        if (m_emit != Emit::None) {
            Context ctx = m_ctx;
            ctx.scope = scope;
            const QPointF origin(m_area.left(), m_y);
            ReportPage &page = m_emit == Emit::All ? m_doc.pages.last() : m_page;
            for (const ReportItem &item : band.items)
                page.items.append(drawItemFor(item, ctx, origin, band.kind));
        }
        m_y += band.height;
    }

    const ReportTemplate &m_tpl;
    Context m_ctx;
    QRectF m_area;
    Emit m_emit;
    const ReportData &m_data;
    const ReportBand *m_detail = nullptr;
    const ReportBand *m_groupHeader = nullptr;
    const ReportBand *m_groupFooter = nullptr;
    int m_groupColumn = -1;
    int m_rows = 0;
    Scope m_whole;
    const std::function<bool(int, int)> *m_progress = nullptr;
    int m_progressBase = 0;
    int m_progressTotal = 0;
    bool m_stopped = false;
    bool m_halted = false;

    PageStart m_cursor;
    PageStart m_pendingStart;
    QVector<PageStart> m_starts;
    ReportDocument m_doc;
    ReportPage m_page;
    int m_pageNumber = 0;
    double m_y = 0;
    int m_firstRowOnPage = 0;
    int m_lastRowOnPage = -1;
    bool m_bodyOnPage = false;
};

// The grid report's template fitted to its rows, with the wrap of the columns that had to share.
ReportTemplate fittedGrid(const ReportTemplate &tpl, const ReportData &data,
                          const std::function<bool(int)> &rowsDone, bool *stopped)
{
    QVector<bool> wraps;
    ReportTemplate t = ReportEngine::expandGrid(fitGridColumns(tpl, data, &wraps, rowsDone, stopped));
    if (ReportBand *detail = t.band(BandKind::Detail))
        for (int c = 0; c < wraps.size() && c < detail->items.size(); ++c)
            detail->items[c].wordWrap = detail->items[c].wordWrap || wraps[c];
    return t;
}

} // namespace

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const DrawItem &d : items)
        if (d.type == DrawItem::Text)
            out << d.text;
    return out;
}

// Laid out one page at a time from where each page begins; the last page laid out is kept, since a
// preview paints its page many times.
class PagedLayout
{
public:
    explicit PagedLayout(const ReportEngine &engine) : m_engine(engine) {}

    int pageCount() const { return int(m_starts.size()); }
    ReportPage page(int index) const
    {
        if (index < 0 || index >= m_starts.size())
            return {};
        if (index != m_cachedIndex) {
            Layouter layouter(m_engine.m_template, context(), Layouter::Emit::One);
            m_cached = layouter.page(m_starts[index], index, pageCount());
            m_cachedIndex = index;
        }
        return m_cached;
    }

    Context context() const
    {
        Context ctx;
        ctx.data = &m_engine.m_data;
        ctx.engine = &m_engine;
        ctx.sums = &m_sums;
        ctx.printTime = m_engine.m_printTime;
        return ctx;
    }

    ReportEngine m_engine;
    QVector<PageStart> m_starts;

private:
    mutable ScopeSums m_sums;
    mutable int m_cachedIndex = -1;
    mutable ReportPage m_cached;
};

int ReportDocument::pageCount() const
{
    return paged ? paged->pageCount() : int(pages.size());
}

ReportPage ReportDocument::page(int index) const
{
    if (paged)
        return paged->page(index);
    return pages.value(index);
}

ReportEngine::ReportEngine(const ReportTemplate &tpl, const ReportData &data)
    : m_data(data), m_printTime(QDateTime::currentDateTime())
{
    m_template = tpl;
    // Spooled rows are measured when the layout runs, where progress is told and the layout can stop.
    m_fitPending = tpl.kind == TemplateKind::Grid && data.isSpooled();
    if (tpl.kind == TemplateKind::Grid && !m_fitPending) {
        bool stopped = false;
        m_template = fittedGrid(tpl, data, {}, &stopped);
    }
}

QVariant ReportEngine::variable(const QString &name) const
{
    if (m_resolver)
        if (std::optional<QVariant> v = m_resolver(name))
            return *v;
    const auto it = m_variables.constFind(name);
    if (it != m_variables.constEnd())
        return *it;
    return m_template.variableValue(name);
}

ReportTemplate ReportEngine::expandGrid(const ReportTemplate &tpl)
{
    ReportTemplate t = tpl;
    const GridLayout &g = tpl.grid;
    if (g.columns.isEmpty())
        return t;
    ReportBand header, detail, totals;
    header.kind = BandKind::ColumnHeader;
    header.height = g.headerHeight;
    detail.kind = BandKind::Detail;
    detail.height = g.rowHeight;
    totals.height = g.rowHeight;
    bool anyTotal = false;
    double x = 0;
    for (const GridColumn &c : g.columns) {
        ReportItem title;
        title.rect = QRectF(x, 0, c.width, g.headerHeight);
        title.text = c.title;
        title.text.replace(QLatin1Char('['), QStringLiteral("[["));
        title.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        title.frame = FrameAll;
        title.font = g.headerFont;
        title.wordWrap = true;
        header.items.append(title);

        ReportItem cell;
        cell.kind = ItemKind::Field;
        cell.rect = QRectF(x, 0, c.width, g.rowHeight);
        cell.text = c.field;
        cell.format = c.format;
        cell.alignment = c.alignment;
        cell.frame = FrameAll;
        cell.font = g.cellFont;
        detail.items.append(cell);

        ReportItem sum = cell;
        sum.kind = ItemKind::Text;
        sum.font.bold = true;
        if (c.total) {
            anyTotal = true;
            sum.text = QStringLiteral("[sum:%1|%2]").arg(c.field, c.format);
        } else {
            sum.text = totals.items.isEmpty() ? g.totalsCaption : QString();
        }
        totals.items.append(sum);
        x += c.width;
    }
    auto replaceBand = [&t](const ReportBand &b) {
        ReportBand &target = t.ensureBand(b.kind);
        target = b;
    };
    replaceBand(header);
    replaceBand(detail);
    if (anyTotal) {
        // The totals row opens the summary, above whatever the user put there.
        const bool hadSummary = t.band(BandKind::Summary) != nullptr;
        ReportBand &summary = t.ensureBand(BandKind::Summary);
        if (!hadSummary)
            summary.height = 0;
        for (ReportItem &item : summary.items)
            item.rect.translate(0, g.rowHeight);
        summary.items = totals.items + summary.items;
        summary.height += g.rowHeight;
    }
    return t;
}

ReportDocument ReportEngine::layout() const
{
    if (m_data.isSpooled())
        return layoutPaged();
    ScopeSums sums;
    Context ctx;
    ctx.data = &m_data;
    ctx.engine = this;
    ctx.sums = &sums;
    ctx.printTime = m_printTime;
    Layouter layouter(m_template, ctx, Layouter::Emit::All);
    layouter.setProgress(&m_progress, 0, m_data.rowCount());
    ReportDocument doc = layouter.all();
    doc.data = m_data;
    return doc;
}

ReportDocument ReportEngine::layoutPaged() const
{
    auto paged = std::make_shared<PagedLayout>(*this);
    ReportEngine &engine = paged->m_engine;
    engine.m_progress = {};
    const int rows = m_data.rowCount();
    int base = 0, total = rows;
    bool stopped = false;
    if (m_fitPending) {
        base = rows;
        total = 2 * rows;
        const auto told = [this, total](int done) { return !m_progress || m_progress(done, total); };
        engine.m_template = fittedGrid(m_template, m_data, told, &stopped);
        engine.m_fitPending = false;
    }
    ReportDocument doc;
    doc.name = engine.m_template.name;
    doc.pageSize = engine.m_template.pageSize();
    doc.landscape = engine.m_template.landscape;
    doc.gridColumns = engine.m_template.grid.columns;
    doc.data = m_data;
    if (!stopped) {
        Layouter layouter(engine.m_template, paged->context(), Layouter::Emit::None);
        layouter.setProgress(&m_progress, base, total);
        paged->m_starts = layouter.pageStarts(&stopped);
    }
    doc.paged = std::move(paged);
    return doc;
}

DrawItem styledDrawItem(const ReportItem &item, const QRectF &rect)
{
    DrawItem d;
    d.rect = rect;
    d.font = item.font;
    d.alignment = item.alignment;
    d.frame = item.frame;
    d.lineWidth = item.frameWidth;
    d.color = item.color;
    d.fill = item.fill;
    d.wordWrap = item.wordWrap;
    switch (item.kind) {
    case ItemKind::Line:
        d.type = DrawItem::Line;
        break;
    case ItemKind::Rect:
        d.type = DrawItem::Rect;
        break;
    case ItemKind::Picture:
        d.type = DrawItem::Picture;
        d.image = QImage::fromData(item.picture);
        break;
    case ItemKind::Text:
    case ItemKind::Field:
    case ItemKind::Variable:
        break;
    }
    return d;
}

} // namespace Report

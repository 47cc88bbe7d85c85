#include "platform/report/reportengine.h"

#include "platform/report/reportpainter.h"

#include <QFontMetricsF>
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

// A grid report's columns grow to the widest text they print (values as formatted, and their total), so
// that a ticket number is never cut. Where the grown columns do not fit the page, they share the room
// there is and wrap instead; the row then grows to the lines the widest value needs.
ReportTemplate fitGridColumns(const ReportTemplate &tpl, const ReportData &data, QVector<bool> *wraps)
{
    ReportTemplate t = tpl;
    GridLayout &g = t.grid;
    const int n = g.columns.size();
    wraps->fill(false, n);
    if (n == 0 || data.rowCount() == 0)
        return t;
    const QFontMetricsF cell = measuringMetrics(g.cellFont);
    ReportFont totalsFont = g.cellFont;
    totalsFont.bold = true;
    const QFontMetricsF totals = measuringMetrics(totalsFont);
    const double widestChar = qMax(cell.maxWidth(), totals.maxWidth()) / kMeasurePerMm;

    QVector<double> need(n);
    double original = 0, wanted = 0;
    for (int c = 0; c < n; ++c) {
        const GridColumn &col = g.columns[c];
        need[c] = col.width;
        const int fi = data.fieldIndex(col.field);
        double total = 0, v = 0;
        for (int r = 0; fi >= 0 && r < data.rowCount(); ++r) {
            const QVariant &value = data.rows[r].value(fi);
            if (col.total && numericValue(value, &v))
                total += v;
            const QString text = formatValue(value, col.format);
            // Most values are short enough to fit whatever their characters; only the others are measured.
            if (text.size() * widestChar + kCellPadding <= need[c])
                continue;
            need[c] = qMax(need[c], cell.horizontalAdvance(text) / kMeasurePerMm + kCellPadding);
        }
        if (col.total)
            need[c] = qMax(need[c], totals.horizontalAdvance(formatValue(total, col.format)) / kMeasurePerMm +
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

struct Context
{
    const ReportData *data = nullptr;
    const std::function<bool(int, int)> *progress = nullptr;
    const ReportEngine *engine = nullptr;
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
    if (head == QLatin1String("sum")) {
        double total = 0, v = 0;
        const int c = ctx.data->fieldIndex(arg);
        for (int r = ctx.scope.first; c >= 0 && r <= ctx.scope.last; ++r)
            if (numericValue(ctx.data->rows[r].value(c), &v))
                total += v;
        return formatValue(total, format);
    }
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

class Layouter
{
public:
    Layouter(const ReportTemplate &tpl, Context ctx) : m_tpl(tpl), m_ctx(ctx), m_area(tpl.printableRect()) {}

    ReportDocument run()
    {
        const ReportData &data = *m_ctx.data;
        const ReportBand *detail = m_tpl.band(BandKind::Detail);
        const ReportBand *groupHeader = m_tpl.band(BandKind::GroupHeader);
        const ReportBand *groupFooter = m_tpl.band(BandKind::GroupFooter);
        QString groupField = groupHeader ? groupHeader->groupField : QString();
        if (groupField.isEmpty() && groupFooter)
            groupField = groupFooter->groupField;
        const int groupColumn = groupField.isEmpty() ? -1 : data.fieldIndex(groupField);

        m_ctx.scope = {0, data.rowCount() - 1};
        startPage();
        if (const ReportBand *title = m_tpl.band(BandKind::Title))
            place(*title, m_ctx.scope);
        placeColumnHeader();

        int groupStart = 0;
        for (int r = 0; r < data.rowCount(); ++r) {
            const bool newGroup = groupColumn >= 0 && (r == 0 || data.rows[r].value(groupColumn) !=
                                                                     data.rows[r - 1].value(groupColumn));
            if (newGroup && r > 0 && groupFooter) {
                m_ctx.row = r - 1;
                place(*groupFooter, {groupStart, r - 1});
            }
            if (newGroup) {
                groupStart = r;
                int end = r;
                while (end + 1 < data.rowCount() &&
                       data.rows[end + 1].value(groupColumn) == data.rows[r].value(groupColumn))
                    ++end;
                m_ctx.row = r;
                if (groupHeader)
                    place(*groupHeader, {r, end});
            }
            m_ctx.row = r;
            if (detail)
                place(*detail, {0, data.rowCount() - 1});
            m_lastRowOnPage = r;
            if (m_ctx.progress && *m_ctx.progress && (r + 1) % 2000 == 0 &&
                !(*m_ctx.progress)(r + 1, data.rowCount()))
                break;
        }
        if (groupColumn >= 0 && groupFooter && data.rowCount() > 0)
            place(*groupFooter, {groupStart, data.rowCount() - 1});
        if (const ReportBand *summary = m_tpl.band(BandKind::Summary))
            place(*summary, {0, data.rowCount() - 1});
        finishPage();

        const QString pages = QString::number(m_doc.pages.size());
        for (ReportPage &p : m_doc.pages)
            for (DrawItem &d : p.items)
                if (d.type == DrawItem::Text && d.text.contains(kPagesMark))
                    d.text.replace(kPagesMark, pages);
        m_doc.name = m_tpl.name;
        m_doc.pageSize = m_tpl.pageSize();
        m_doc.landscape = m_tpl.landscape;
        m_doc.gridColumns = m_tpl.grid.columns;
        return m_doc;
    }

private:
    double footerHeight() const
    {
        const ReportBand *f = m_tpl.band(BandKind::PageFooter);
        return f ? f->height : 0;
    }

    void startPage()
    {
        m_doc.pages.append(ReportPage{});
        m_ctx.page = m_doc.pages.size();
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
    // an empty page is still placed once, clipped, rather than looping for ever.
    void place(const ReportBand &band, const Scope &scope)
    {
        if (m_y + band.height > m_area.bottom() - footerHeight() + 1e-6 && m_bodyOnPage) {
            const int row = m_ctx.row;
            finishPage();
            m_ctx.row = row - (band.kind == BandKind::Detail ? 1 : 0);
            startPage();
            m_ctx.row = row;
            placeColumnHeader();
        }
        put(band, scope);
        m_bodyOnPage = true;
    }

    void put(const ReportBand &band, const Scope &scope)
    {
        Context ctx = m_ctx;
        ctx.scope = scope;
        const QPointF origin(m_area.left(), m_y);
        ReportPage &page = m_doc.pages.last();
        for (const ReportItem &item : band.items)
            page.items.append(drawItemFor(item, ctx, origin, band.kind));
        m_y += band.height;
    }

    const ReportTemplate &m_tpl;
    Context m_ctx;
    QRectF m_area;
    ReportDocument m_doc;
    double m_y = 0;
    int m_firstRowOnPage = 0;
    int m_lastRowOnPage = -1;
    bool m_bodyOnPage = false;
};

} // namespace

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const DrawItem &d : items)
        if (d.type == DrawItem::Text)
            out << d.text;
    return out;
}

ReportEngine::ReportEngine(const ReportTemplate &tpl, const ReportData &data)
    : m_data(data), m_printTime(QDateTime::currentDateTime())
{
    if (tpl.kind != TemplateKind::Grid) {
        m_template = tpl;
        return;
    }
    QVector<bool> wraps;
    m_template = expandGrid(fitGridColumns(tpl, data, &wraps));
    if (ReportBand *detail = m_template.band(BandKind::Detail))
        for (int c = 0; c < wraps.size() && c < detail->items.size(); ++c)
            detail->items[c].wordWrap = detail->items[c].wordWrap || wraps[c];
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
    Context ctx;
    ctx.data = &m_data;
    ctx.engine = this;
    ctx.printTime = m_printTime;
    ctx.progress = &m_progress;
    ReportDocument doc = Layouter(m_template, ctx).run();
    doc.data = m_data;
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

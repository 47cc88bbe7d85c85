/*
 * Draws a report template as a vertical stack of strips, one per shown band, each under a caption
 * row, and turns mouse presses and drags into selecting, moving and resizing items. strips() is
 * the one layout computation: refresh() sizes the widget from it, paintEvent draws from it,
 * mousePressEvent hit-tests against it and bandTop looks positions up in it. Drags change the
 * items of the template in place through m_tpl and report each change with itemChanged. A press
 * records the start point and the item's rectangle, each move applies the offset from that start,
 * and release ends the drag.
 */
#include "platform/widgets/reportdesigncanvas.h"

#include "platform/report/reportengine.h"
#include "platform/report/reportpainter.h"

#include <QMouseEvent>
#include <QPainter>

namespace Report {

namespace {

// Every strip's area sits this far below the previous one; strips() adds it before each area and
// paintEvent draws the caption in that gap.
const double kCaptionHeight = 16; // pixels
const double kMargin = 10;        // pixels around the page

// The trailing empty return covers enum values outside the listed cases.
QString bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::Title:
        return QStringLiteral("报表标题");
    case BandKind::PageHeader:
        return QStringLiteral("页眉");
    case BandKind::ColumnHeader:
        return QStringLiteral("列标题");
    case BandKind::Detail:
        return QStringLiteral("主数据");
    case BandKind::GroupHeader:
        return QStringLiteral("分组头");
    case BandKind::GroupFooter:
        return QStringLiteral("分组尾");
    case BandKind::Summary:
        return QStringLiteral("报表合计");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    }
    return {};
}

// What an item shows while designing: fields and variables under their names.
DrawItem designItem(const ReportItem &item, const QRectF &mm)
{
    DrawItem d = styledDrawItem(item, mm);
    switch (item.kind) {
    case ItemKind::Text:
        d.text = item.text;
        break;
    case ItemKind::Field:
        d.text = QStringLiteral("[field:%1]").arg(item.text);
        break;
    case ItemKind::Variable:
        d.text = QStringLiteral("[var:%1]").arg(item.text);
        break;
    case ItemKind::Picture:
        // Without this, an image that does not decode would leave nothing visible to click.
        if (d.image.isNull()) {
            // A picture the designer cannot show still needs a box to grab.
            d.type = DrawItem::Text;
            d.text = QStringLiteral("图片");
            d.frame = FrameAll;
            d.alignment = Qt::AlignCenter;
        }
        break;
    case ItemKind::Line:
    case ItemKind::Rect:
        break;
    }
    return d;
}

} // namespace

// Every method dereferences m_tpl, so the template must outlive the canvas; refresh() here gives
// the widget its size before the first paint.
ReportDesignCanvas::ReportDesignCanvas(ReportTemplate *tpl, QWidget *parent) : QWidget(parent), m_tpl(tpl)
{
    setObjectName(QStringLiteral("designCanvas"));
    setMouseTracking(false);
    refresh();
}

void ReportDesignCanvas::setScale(double pixelsPerMm)
{
    // Clamped to 1 to 12 pixels per millimetre, so 20 becomes 12; refresh follows because the
    // widget size and every strip height scale with it.
    m_scale = qBound(1.0, pixelsPerMm, 12.0);
    refresh();
}

void ReportDesignCanvas::refresh()
{
    // Height ends as the bottom of the last strip, or stays kMargin when there are none; e.g. a
    // 210 mm page at 3 px/mm gives a width of 630 + 2 × 10 = 650.
    double height = kMargin;
    for (const Strip &s : strips())
        height = s.top + s.height;
    setFixedSize(int(m_tpl->pageSize().width() * m_scale + 2 * kMargin), int(height + kMargin));
    // Drops a selection that points past the bands or past the band's items, as happens after
    // bands or items are removed elsewhere.
    if (m_band >= m_tpl->bands.size() || (m_band >= 0 && m_item >= m_tpl->bands[m_band].items.size()))
        select(-1, -1);
    update();
}

void ReportDesignCanvas::select(int band, int item)
{
    // Reselecting the current item repaints nothing and emits no signal.
    if (band == m_band && item == m_item)
        return;
    m_band = band;
    m_item = item;
    update();
    emit selectionChanged();
}

// Strips follow band order, each placed after a caption gap. For a grid template a column strip
// (band -1) goes in before the first band whose kind is not below ColumnHeader, or at the end when
// none is, and its ColumnHeader and Detail bands are skipped. Example at 3 px/mm with header 8 mm
// and row 6 mm, bands Title 20 mm then ColumnHeader: Title gets top 26, height 60, so y = 86; the
// column strip gets top 102, height 42.
QVector<ReportDesignCanvas::Strip> ReportDesignCanvas::strips() const
{
    QVector<Strip> out;
    double y = kMargin;
    bool gridShown = m_tpl->kind != TemplateKind::Grid;
    auto add = [&](int band, double heightMm) {
        y += kCaptionHeight;
        out.append(Strip{band, y, heightMm * m_scale});
        y += heightMm * m_scale;
    };
    for (int i = 0; i < m_tpl->bands.size(); ++i) {
        const BandKind k = m_tpl->bands[i].kind;
        if (!gridShown && int(k) >= int(BandKind::ColumnHeader)) {
            add(-1, m_tpl->grid.headerHeight + m_tpl->grid.rowHeight);
            gridShown = true;
        }
        if (m_tpl->kind == TemplateKind::Grid && (k == BandKind::ColumnHeader || k == BandKind::Detail))
            continue; // made from the columns
        add(i, m_tpl->bands[i].height);
    }
    if (!gridShown)
        add(-1, m_tpl->grid.headerHeight + m_tpl->grid.rowHeight);
    return out;
}

// Rebuilds the strips on each call and truncates the top to whole pixels; a grid's ColumnHeader
// and Detail bands have no strip and give -1.
int ReportDesignCanvas::bandTop(int band) const
{
    for (const Strip &s : strips())
        if (s.band == band)
            return int(s.top);
    return -1;
}

// Item millimetres are offset by the template's left margin and the band top; e.g. margin 15, item
// x 2 at 3 px/mm gives 10 + 51 = 61. Sizes are floored at 2 pixels so a zero-height line can still
// be clicked.
QRectF ReportDesignCanvas::itemRect(const Strip &strip, const ReportItem &item) const
{
    return QRectF(kMargin + (m_tpl->margins.left() + item.rect.x()) * m_scale,
                  strip.top + item.rect.y() * m_scale, qMax(2.0, item.rect.width() * m_scale),
                  qMax(2.0, item.rect.height() * m_scale));
}

void ReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const double pageWidth = m_tpl->pageSize().width() * m_scale;
    const double left = kMargin + m_tpl->margins.left() * m_scale;
    const double printable = m_tpl->printableRect().width() * m_scale;
    // Only a grid template needs expandGrid, which yields the header and detail items made from
    // its columns.
    const ReportTemplate grid =
        m_tpl->kind == TemplateKind::Grid ? ReportEngine::expandGrid(*m_tpl) : ReportTemplate();
    for (const Strip &s : strips()) {
        const QRectF caption(kMargin, s.top - kCaptionHeight, pageWidth, kCaptionHeight);
        p.fillRect(caption, QColor(0xd8, 0xe4, 0xf0));
        p.setPen(Qt::darkBlue);
        const QString name = s.band < 0 ? QStringLiteral("表格列（在“列”页中选择）")
                                        : bandCaption(m_tpl->bands[s.band].kind) +
                                              (m_tpl->bands[s.band].groupField.isEmpty()
                                                   ? QString()
                                                   : QStringLiteral("：") + m_tpl->bands[s.band].groupField);
        p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
        const QRectF area(kMargin, s.top, pageWidth, s.height);
        p.fillRect(area, Qt::white);
        p.setPen(QPen(Qt::lightGray, 1, Qt::DashLine));
        p.drawLine(QPointF(left, s.top), QPointF(left, s.top + s.height));
        p.drawLine(QPointF(left + printable, s.top), QPointF(left + printable, s.top + s.height));

        // Each strip is painted as its own page with the origin at the printable left edge and the
        // strip top, so item millimetres count from the band's corner.
        ReportPage page;
        if (s.band < 0) {
            const ReportBand *header = grid.band(BandKind::ColumnHeader);
            const ReportBand *detail = grid.band(BandKind::Detail);
            for (const ReportBand *b : {header, detail}) {
                if (!b)
                    continue;
                // The detail row is pushed below the header's height; without a header it stays at
                // the strip top.
                const double dy = b == detail && header ? header->height : 0;
                for (const ReportItem &item : b->items)
                    page.items.append(designItem(item, item.rect.translated(0, dy)));
            }
        } else {
            for (const ReportItem &item : m_tpl->bands[s.band].items)
                page.items.append(designItem(item, item.rect));
        }
        ReportPainter::paintPage(p, page, m_scale, QPointF(left, s.top));
        // The small square at the bottom-right corner is the resize handle that mousePressEvent
        // looks for.
        if (s.band >= 0 && s.band == m_band && m_item >= 0 && m_item < m_tpl->bands[s.band].items.size()) {
            const QRectF r = itemRect(s, m_tpl->bands[s.band].items[m_item]);
            p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            p.fillRect(QRectF(r.right() - 3, r.bottom() - 3, 6, 6), Qt::blue);
        }
    }
}

// Items are tried last to first, so the one painted on top wins, with 3 pixels of slack. A press
// within 5 pixels of the bottom-right corner on both axes resizes; elsewhere it moves. Empty band
// area selects just the band, and the column strip and the gaps clear the selection.
void ReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    for (const Strip &s : strips()) {
        if (s.band < 0 || pos.y() < s.top || pos.y() > s.top + s.height)
            continue;
        const QVector<ReportItem> &items = m_tpl->bands[s.band].items;
        for (int i = items.size() - 1; i >= 0; --i) {
            const QRectF r = itemRect(s, items[i]).adjusted(-3, -3, 3, 3);
            if (!r.contains(pos))
                continue;
            select(s.band, i);
            m_pressPos = pos;
            m_pressRect = items[i].rect;
            const QPointF corner = itemRect(s, items[i]).bottomRight();
            m_drag = (qAbs(pos.x() - corner.x()) <= 5 && qAbs(pos.y() - corner.y()) <= 5) ? Drag::Resize
                                                                                          : Drag::Move;
            return;
        }
        select(s.band, -1);
        return;
    }
    select(-1, -1);
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is off, so moves arrive only while a button is held. The offset is applied to
    // the rectangle saved at the press, not added up move by move, so rounding never drifts.
    // Example at 3 px/mm: x 10 and a 10-pixel move give 13.33, snapped to 13.5.
    if (m_drag == Drag::None || m_band < 0 || m_item < 0)
        return;
    // Half-millimetre steps keep hand-placed items aligned with each other.
    auto snap = [](double mm) { return qRound(mm * 2) / 2.0; };
    const QPointF delta = (event->position() - m_pressPos) / m_scale;
    ReportItem &item = m_tpl->bands[m_band].items[m_item];
    if (m_drag == Drag::Move)
        item.rect.moveTopLeft(QPointF(snap(m_pressRect.x() + delta.x()), snap(m_pressRect.y() + delta.y())));
    else
        item.rect.setSize(QSizeF(qMax(0.0, snap(m_pressRect.width() + delta.x())),
                                 qMax(0.0, snap(m_pressRect.height() + delta.y()))));
    update();
    emit itemChanged();
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    // The selection stays; only dragging stops.
    m_drag = Drag::None;
}

} // namespace Report

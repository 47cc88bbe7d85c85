#pragma once

#include "platform/report/reportdata.h"
#include "platform/report/reporttemplate.h"

#include <QDateTime>
#include <QHash>
#include <QImage>

#include <functional>
#include <memory>

namespace Report {

// One thing to draw on a laid-out page; positions are millimetres from the page's top-left corner.
struct DrawItem
{
    enum Type { Text, Line, Rect, Picture };
    Type type = Text;
    BandKind band = BandKind::Detail;
    QRectF rect; // a line runs from the top-left to the bottom-right corner
    QString text;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int frame = FrameNone;
    double lineWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;
    bool wordWrap = false;
    QImage image;
};

// A draw item with the item's style and shape at `rect`; texts are left to the caller, which fills them
// from the data (the engine) or shows the expressions themselves (the designer).
DrawItem styledDrawItem(const ReportItem &item, const QRectF &rect);

struct ReportPage
{
    QVector<DrawItem> items;
    QStringList texts() const;
};

class PagedLayout;

// The prepared report: what preview, printer and the export filters draw. Its pages are held in
// `pages`, or, for a report over spooled rows, laid out one at a time when asked for, from where the
// first layout found each page to begin (so a report of a million rows holds a few pages, not all).
struct ReportDocument
{
    QString name;
    QSizeF pageSize{210, 297}; // mm
    bool landscape = false;
    QVector<ReportPage> pages;
    ReportData data;                 // kept for the spreadsheet export of the preview
    QVector<GridColumn> gridColumns; // the columns of a grid report, in order
    std::shared_ptr<const PagedLayout> paged;

    int pageCount() const;
    ReportPage page(int index) const; // empty outside the pages
};

// Lays a template out over the data set into pages of drawing items.
class ReportEngine
{
public:
    ReportEngine(const ReportTemplate &tpl, const ReportData &data);

    // Values given before preparing take precedence over the template's; the resolver is asked first.
    void setVariable(const QString &name, const QVariant &value) { m_variables.insert(name, value); }
    void setVariables(const QHash<QString, QVariant> &values) { m_variables = values; }
    void setResolver(VariableResolver resolver) { m_resolver = std::move(resolver); }
    void setPrintTime(const QDateTime &when) { m_printTime = when; }
    // Told now and then with the rows laid out and the rows in all; false stops the layout, which then
    // returns the pages made so far.
    void setProgress(std::function<bool(int done, int total)> progress) { m_progress = std::move(progress); }

    // Every page laid out now for rows held in memory; for spooled rows, the page breaks found now and
    // each page laid out when it is asked for.
    ReportDocument layout() const;
    // The pages laid out when they are asked for, whatever holds the rows.
    ReportDocument layoutPaged() const;

    // The template a grid report prints through: its column header, detail and totals bands made
    // from the chosen columns.
    static ReportTemplate expandGrid(const ReportTemplate &tpl);

    QVariant variable(const QString &name) const;

private:
    friend class PagedLayout;
    ReportTemplate m_template;
    ReportData m_data;
    QHash<QString, QVariant> m_variables;
    VariableResolver m_resolver;
    QDateTime m_printTime;
    std::function<bool(int, int)> m_progress;
    bool m_fitPending = false;
};

} // namespace Report

#pragma once

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

// The report templates of the system: weigh tickets (`.rmf`) and grid reports (`.rls`) in one XML format
// of our own. All lengths are millimetres; item positions are relative to their band's top-left corner
// inside the page margins.
//
// Texts may hold expressions in square brackets, evaluated when the report is laid out:
//   [field:Caption]  a field of the data set (fields are named by their captions)
//   [var:name]       a report variable (the template's value, or what the caller supplies)
//   [page] [pages]   the page number and the number of pages
//   [row]            the running row number within the data set (1-based)
//   [count]          the rows of the current scope (group, page or report)
//   [sum:Caption]    the sum of a numeric field over the current scope
//   [date] [time] [now]  the time of printing ("yyyy-MM-dd", "hh:mm:ss", both)
// "[[" stands for a literal "[".
namespace Report {

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    Detail,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter
};
enum class ItemKind { Text, Field, Variable, Line, Rect, Picture };
enum class TemplateKind { Ticket, Grid };

// Frame sides of an item.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportFont
{
    QString family = QStringLiteral("SimSun");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont &o) const
    {
        return family == o.family && qFuzzyCompare(pointSize, o.pointSize) && bold == o.bold &&
               italic == o.italic && underline == o.underline;
    }
};

struct ReportItem
{
    ItemKind kind = ItemKind::Text;
    QString name;
    QRectF rect;    // mm, relative to the band
    QString text;   // Text: the text with expressions; Field: the field's caption; Variable: its name
    QString format; // number/date format of a value (see Report::formatValue)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int frame = FrameNone;
    double frameWidth = 0.2; // mm; also the width of lines and rectangles
    QColor color = Qt::black;
    QColor fill; // invalid: no fill
    ReportFont font;
    bool wordWrap = false;
    QByteArray picture; // PNG/JPEG bytes of a picture item, kept inside the template
    bool operator==(const ReportItem &o) const;
};

struct ReportBand
{
    BandKind kind = BandKind::Detail;
    double height = 8.0;
    QString groupField; // group header/footer: the field whose change starts a new group
    QVector<ReportItem> items;
    bool operator==(const ReportBand &o) const
    {
        return kind == o.kind && qFuzzyCompare(height + 1, o.height + 1) && groupField == o.groupField &&
               items == o.items;
    }
};

// One column of a grid report.
struct GridColumn
{
    QString field;
    QString title;
    double width = 25.0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString format;
    bool total = false; // summed on the totals row of the last page
    bool operator==(const GridColumn &o) const
    {
        return field == o.field && title == o.title && qFuzzyCompare(width, o.width) &&
               alignment == o.alignment && format == o.format && total == o.total;
    }
};

struct GridLayout
{
    QVector<GridColumn> columns;
    double headerHeight = 8.0;
    double rowHeight = 6.0;
    ReportFont headerFont{QStringLiteral("SimSun"), 10.0, true};
    ReportFont cellFont{QStringLiteral("SimSun"), 9.0};
    QString totalsCaption = QStringLiteral("合计");
    bool operator==(const GridLayout &o) const
    {
        return columns == o.columns && qFuzzyCompare(headerHeight, o.headerHeight) &&
               qFuzzyCompare(rowHeight, o.rowHeight) && headerFont == o.headerFont &&
               cellFont == o.cellFont && totalsCaption == o.totalsCaption;
    }
};

struct ReportVariable
{
    QString name;
    QString value;
    bool operator==(const ReportVariable &o) const { return name == o.name && value == o.value; }
};

class ReportTemplate
{
public:
    TemplateKind kind = TemplateKind::Ticket;
    QString name;
    QSizeF paperSize{210.0, 297.0}; // mm, as held in portrait
    bool landscape = false;
    QMarginsF margins{10.0, 10.0, 10.0, 10.0};
    QVector<ReportVariable> variables;
    QVector<ReportBand> bands;
    GridLayout grid; // grid reports only

    // A new template of the kind that the file's extension names (".rls" grid, otherwise ticket).
    static ReportTemplate emptyFor(const QString &filePath);

    // The page as laid out (landscape swaps the paper's sides) and the printable area inside the margins.
    QSizeF pageSize() const;
    QRectF printableRect() const;

    ReportBand *band(BandKind kind);
    const ReportBand *band(BandKind kind) const;
    ReportBand &ensureBand(BandKind kind);
    QString variableValue(const QString &name) const;
    void setVariable(const QString &name, const QString &value);

    QByteArray toXml() const;
    // False (with a reason) for anything that is not a template of ours, such as an old binary template.
    bool fromXml(const QByteArray &xml, QString *error);

    bool load(const QString &filePath, QString *error);
    // Writes through a temporary file; an existing file is first copied to "<file>.bak".
    bool save(const QString &filePath, QString *error) const;

    // The first format the template carries that Report::checkFormat refuses, told as the designer shows
    // it ("格式“%s”无效：…", with the item it belongs to); empty when every format is sound.
    QString formatProblem() const;

    bool operator==(const ReportTemplate &o) const;
    bool operator!=(const ReportTemplate &o) const { return !(*this == o); }
};

// "格式“…”无效：…" for a format that Report::checkFormat refuses, empty for a sound one; and the same
// for the formats inside a text's expressions.
QString formatMessage(const QString &format);
QString textFormatMessage(const QString &text);

QString bandKindName(BandKind kind);
QString itemKindName(ItemKind kind);
QString backupPathFor(const QString &filePath);

} // namespace Report

/*
 * Reads and writes report templates as XML and answers questions about them. toXml writes a root
 * element with version and kind, then the page settings, the variables, the grid (for grid
 * templates only) and each band with its items. fromXml reads that structure into a local
 * template, taking defaults for missing attributes through Attrs, and copies it into the object
 * only when everything has been read, so a refused file leaves the object unchanged. Two name
 * tables map band and item kinds to their XML words in both directions. save keeps a .bak copy and
 * writes through QSaveFile, and formatProblem finds the first invalid format.
 */
#include "platform/report/reporttemplate.h"

#include "platform/report/reportdata.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Report {

namespace {

const char *const kRootName = "ponderix-report";
// fromXml refuses files with a higher version and reads files with a lower or missing one.
const int kFormatVersion = 1;

// One entry of a two-way name table, pairing a kind's int value with the word used for it in the
// XML.
struct NamedValue
{
    const char *name;
    int value;
};

const NamedValue kBandKinds[] = {
    {"title", int(BandKind::Title)},
    {"page-header", int(BandKind::PageHeader)},
    {"column-header", int(BandKind::ColumnHeader)},
    {"detail", int(BandKind::Detail)},
    {"group-header", int(BandKind::GroupHeader)},
    {"group-footer", int(BandKind::GroupFooter)},
    {"summary", int(BandKind::Summary)},
    {"page-footer", int(BandKind::PageFooter)},
};

const NamedValue kItemKinds[] = {
    {"text", int(ItemKind::Text)}, {"field", int(ItemKind::Field)}, {"variable", int(ItemKind::Variable)},
    {"line", int(ItemKind::Line)}, {"rect", int(ItemKind::Rect)},   {"picture", int(ItemKind::Picture)},
};

// Linear search by value. A value that is not in the table gives an empty string.
template <size_t N> QString nameOf(const NamedValue (&table)[N], int value)
{
    for (const NamedValue &nv : table)
        if (nv.value == value)
            return QString::fromLatin1(nv.name);
    return {};
}

// The word must match exactly, case included. On no match *ok is false and 0 is returned, so
// callers have to check ok rather than the value.
template <size_t N> int valueOf(const NamedValue (&table)[N], QStringView name, bool *ok)
{
    for (const NamedValue &nv : table)
        if (name == QLatin1String(nv.name)) {
            *ok = true;
            return nv.value;
        }
    *ok = false;
    return 0;
}

// Horizontal comes before vertical, and left and middle are the fallbacks. For example,
// AlignRight|AlignTop gives "right top" and an empty alignment gives "left middle". When both the
// centre and right bits are set, centre wins.
QString alignmentName(Qt::Alignment a)
{
    QString h = a & Qt::AlignHCenter ? QStringLiteral("center")
                : a & Qt::AlignRight ? QStringLiteral("right")
                                     : QStringLiteral("left");
    QString v = a & Qt::AlignTop      ? QStringLiteral("top")
                : a & Qt::AlignBottom ? QStringLiteral("bottom")
                                      : QStringLiteral("middle");
    return h + QLatin1Char(' ') + v;
}

// Words may come in any order and unknown words are ignored; the last horizontal or vertical word
// wins. An empty text gives AlignLeft|AlignVCenter, which is what alignmentName writes as "left
// middle".
Qt::Alignment alignmentFrom(const QString &text)
{
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        if (p == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (p == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (p == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (p == QLatin1String("bottom"))
            v = Qt::AlignBottom;
    }
    return h | v;
}

// Writes one letter per side in the fixed order l, t, r, b. For example, left and bottom give
// "lb", and no sides give an empty string.
QString frameName(int frame)
{
    QString s;
    if (frame & FrameLeft)
        s += QLatin1Char('l');
    if (frame & FrameTop)
        s += QLatin1Char('t');
    if (frame & FrameRight)
        s += QLatin1Char('r');
    if (frame & FrameBottom)
        s += QLatin1Char('b');
    return s;
}

// Only the presence of each letter counts, so order and repeats don't matter and any other
// characters are ignored.
int frameFrom(const QString &s)
{
    int f = FrameNone;
    if (s.contains(QLatin1Char('l')))
        f |= FrameLeft;
    if (s.contains(QLatin1Char('t')))
        f |= FrameTop;
    if (s.contains(QLatin1Char('r')))
        f |= FrameRight;
    if (s.contains(QLatin1Char('b')))
        f |= FrameBottom;
    return f;
}

// Writes up to ten significant digits in the shortest form, so 25 becomes "25" and 0.2 becomes
// "0.2", with no trailing zeros.
QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// The prefix lets several fonts share one element; the grid writes "header-font", "header-size",
// "header-style" and the same three with "cell-".
void writeFont(QXmlStreamWriter &w, const ReportFont &f, const QString &prefix = {})
{
    w.writeAttribute(prefix + QStringLiteral("font"), f.family);
    w.writeAttribute(prefix + QStringLiteral("size"), number(f.pointSize));
    // The style holds one letter per flag: b for bold, i for italic, u for underline.
    QString style;
    if (f.bold)
        style += QLatin1Char('b');
    if (f.italic)
        style += QLatin1Char('i');
    if (f.underline)
        style += QLatin1Char('u');
    // Written even when empty: a plain font must not read back with the defaults' bold.
    w.writeAttribute(prefix + QStringLiteral("style"), style);
}

// The first value of a template that cannot be read: which attribute, with which value, and what is
// wrong with it; the element it belongs to is added by the reader, which knows where it is.
struct Problem
{
    QString attribute;
    QString value;
    QString why;
    // An empty attribute name means no problem has been recorded yet.
    bool any() const { return !attribute.isEmpty(); }
};

// Attribute access with the defaults of the structures, so hand-written templates can stay short. A value
// that cannot be read is kept as the problem (the first one only) and the default is used meanwhile.
class Attrs
{
public:
    // The Problem is shared by every Attrs built over it, so once it is set, later refusals are
    // ignored. It must outlive this object.
    Attrs(const QXmlStreamAttributes &a, Problem *problem) : m_a(a), m_problem(problem) {}
    // A copy: the reader hands out its attributes as a temporary.
    QString text(const QString &name, const QString &def = {}) const
    {
        return m_a.hasAttribute(name) ? m_a.value(name).toString() : def;
    }
    // A missing attribute gives the default silently. A present but non-numeric one, an empty
    // value included, records the problem and also gives the default, so reading can go on until
    // the caller checks.
    double num(const QString &name, double def) const
    {
        if (!m_a.hasAttribute(name))
            return def;
        bool good = false;
        const double v = m_a.value(name).toDouble(&good);
        if (!good)
            refuse(name, QStringLiteral("不是数字"));
        return good ? v : def;
    }
    // A colour given as "#rrggbb" or by its name.
    QColor color(const QString &name, const QColor &def) const
    {
        // QColor parses the text. An invalid or empty value records the problem and gives the
        // default.
        if (!m_a.hasAttribute(name))
            return def;
        const QColor c(text(name));
        if (!c.isValid())
            refuse(name, QStringLiteral("不是颜色"));
        return c.isValid() ? c : def;
    }
    // Family and size fall back to def. The style flags change only when the style attribute is
    // present, so an empty style clears all three flags while a missing one keeps def's.
    ReportFont font(const ReportFont &def, const QString &prefix = {}) const
    {
        ReportFont f = def;
        f.family = text(prefix + QStringLiteral("font"), def.family);
        f.pointSize = num(prefix + QStringLiteral("size"), def.pointSize);
        if (m_a.hasAttribute(prefix + QStringLiteral("style"))) {
            const QString style = text(prefix + QStringLiteral("style"));
            f.bold = style.contains(QLatin1Char('b'));
            f.italic = style.contains(QLatin1Char('i'));
            f.underline = style.contains(QLatin1Char('u'));
        }
        return f;
    }
    // Records the attribute's raw text as the value shown in the message; only the first refusal
    // is kept.
    void refuse(const QString &name, const QString &why) const
    {
        if (!m_problem->any())
            *m_problem = {name, text(name), why};
    }

private:
    const QXmlStreamAttributes m_a;
    Problem *m_problem;
};

// "页面设置的属性“width”的值“x”不是数字"
QString problemText(const QString &where, const Problem &p)
{
    return where + QStringLiteral("的属性“%1”的值“%2”%3").arg(p.attribute, p.value, p.why);
}

// Why the reader stopped, in words of this program rather than the XML parser's, with the place.
QString brokenText(const QXmlStreamReader &r)
{
    const QString at = QStringLiteral("第%1行第%2列").arg(r.lineNumber()).arg(r.columnNumber());
    // Only a truncated file gets its own wording. Every other error kind is listed so the switch
    // covers the whole enum, and each of them falls through to the general message.
    switch (r.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("文件不完整，在%1中断").arg(at);
    case QXmlStreamReader::NotWellFormedError:
    case QXmlStreamReader::UnexpectedElementError:
    case QXmlStreamReader::CustomError:
    case QXmlStreamReader::NoError:
        break;
    }
    return QStringLiteral("%1的XML格式不正确").arg(at);
}

void writeItem(QXmlStreamWriter &w, const ReportItem &item)
{
    // Optional attributes are left out when they hold the reader's defaults: no name, no frame,
    // black colour, no fill, no format, no wrap. Geometry, alignment, line width and font are
    // always written.
    w.writeStartElement(QStringLiteral("item"));
    w.writeAttribute(QStringLiteral("kind"), itemKindName(item.kind));
    if (!item.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), item.name);
    w.writeAttribute(QStringLiteral("x"), number(item.rect.x()));
    w.writeAttribute(QStringLiteral("y"), number(item.rect.y()));
    w.writeAttribute(QStringLiteral("w"), number(item.rect.width()));
    w.writeAttribute(QStringLiteral("h"), number(item.rect.height()));
    w.writeAttribute(QStringLiteral("align"), alignmentName(item.alignment));
    if (item.frame != FrameNone)
        w.writeAttribute(QStringLiteral("frame"), frameName(item.frame));
    w.writeAttribute(QStringLiteral("line-width"), number(item.frameWidth));
    if (item.color != QColor(Qt::black))
        w.writeAttribute(QStringLiteral("color"), item.color.name());
    if (item.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), item.fill.name());
    if (!item.format.isEmpty())
        w.writeAttribute(QStringLiteral("format"), item.format);
    if (item.wordWrap)
        w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
    writeFont(w, item.font);
    // A picture is stored as Base64 in a child element. Other kinds keep their text as the
    // element's character content, which readItem collects.
    if (item.kind == ItemKind::Picture) {
        if (!item.picture.isEmpty())
            w.writeTextElement(QStringLiteral("picture"), QString::fromLatin1(item.picture.toBase64()));
    } else if (!item.text.isEmpty()) {
        w.writeCharacters(item.text);
    }
    w.writeEndElement();
}

// `where` names the item for a message ("栏“detail”的第2个项目").
bool readItem(QXmlStreamReader &r, ReportItem *item, const QString &where, QString *error)
{
    // All attributes are read before the problem is checked, so the message names the first bad
    // one. On false the item is left partly filled and the caller drops it.
    Problem problem;
    const Attrs a(r.attributes(), &problem);
    bool known = true;
    // The kind is looked up from the raw attribute. A missing kind is unknown as well, since an
    // empty word matches no table entry.
    const int kind = valueOf(kItemKinds, r.attributes().value(QStringLiteral("kind")), &known);
    if (!known) {
        *error = where + QStringLiteral("的类型“%1”未知（应为 text、field、variable、line、rect 或 picture）")
                             .arg(a.text(QStringLiteral("kind")));
        return false;
    }
    item->kind = ItemKind(kind);
    item->name = a.text(QStringLiteral("name"));
    // From here on, messages name the item by `where` followed by its quoted name when it has one.
    const QString named = item->name.isEmpty() ? where : where + QStringLiteral("“%1”").arg(item->name);
    item->rect = QRectF(a.num(QStringLiteral("x"), 0), a.num(QStringLiteral("y"), 0),
                        a.num(QStringLiteral("w"), 20), a.num(QStringLiteral("h"), 6));
    item->alignment = alignmentFrom(a.text(QStringLiteral("align")));
    item->frame = frameFrom(a.text(QStringLiteral("frame")));
    item->frameWidth = a.num(QStringLiteral("line-width"), 0.2);
    item->color = a.color(QStringLiteral("color"), QColor(Qt::black));
    item->fill = a.color(QStringLiteral("fill"), QColor());
    item->format = a.text(QStringLiteral("format"));
    item->wordWrap = a.text(QStringLiteral("wrap")) == QLatin1String("1");
    item->font = a.font(ReportFont{});
    if (problem.any()) {
        *error = problemText(named, problem);
        return false;
    }
    QString text;
    // Character data is gathered across pieces, such as text split by comments or child elements.
    // A picture child is decoded, other children are skipped, and the item's own end tag ends the
    // loop.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isCharacters()) {
            text += r.text();
        } else if (r.isStartElement() && r.name() == QLatin1String("picture")) {
            item->picture = QByteArray::fromBase64(r.readElementText().trimmed().toLatin1());
        } else if (r.isStartElement()) {
            r.skipCurrentElement();
        } else if (r.isEndElement()) {
            break;
        }
    }
    if (r.hasError()) {
        *error = QStringLiteral("报表格式文件已损坏：%1（%2之中）").arg(brokenText(r), named);
        return false;
    }
    // Text items keep their text exactly, whitespace included. The other non-picture kinds have it
    // trimmed, so spacing around a hand-written field or variable name is dropped. Picture items
    // keep no text.
    if (item->kind != ItemKind::Picture)
        item->text = item->kind == ItemKind::Text ? text : text.trimmed();
    return true;
}

} // namespace

bool ReportItem::operator==(const ReportItem &o) const
{
    // Adding 1 before qFuzzyCompare lets values near zero compare; on its own, qFuzzyCompare never
    // equates 0 with a nonzero value. For example, 0 and 1e-13 count as equal.
    auto same = [](double a, double b) { return qFuzzyCompare(a + 1.0, b + 1.0); };
    return kind == o.kind && name == o.name && same(rect.x(), o.rect.x()) && same(rect.y(), o.rect.y()) &&
           same(rect.width(), o.rect.width()) && same(rect.height(), o.rect.height()) && text == o.text &&
           format == o.format && alignment == o.alignment && frame == o.frame &&
           same(frameWidth, o.frameWidth) && color == o.color && fill == o.fill && font == o.font &&
           wordWrap == o.wordWrap && picture == o.picture;
}

QString bandKindName(BandKind kind)
{
    return nameOf(kBandKinds, int(kind));
}
QString itemKindName(ItemKind kind)
{
    return nameOf(kItemKinds, int(kind));
}
// For example, "a.rls" gives "a.rls.bak". save replaces any earlier backup under this name.
QString backupPathFor(const QString &filePath)
{
    return filePath + QStringLiteral(".bak");
}

// The suffix decides the kind. ".rls", in any letter case, gives a grid with a centred bold title
// showing the file's base name and a page footer with the [page] and [pages] placeholders. Any
// other suffix gives a ticket with one detail band 40 high.
ReportTemplate ReportTemplate::emptyFor(const QString &filePath)
{
    ReportTemplate t;
    const QFileInfo fi(filePath);
    t.name = fi.completeBaseName();
    if (fi.suffix().compare(QLatin1String("rls"), Qt::CaseInsensitive) == 0) {
        t.kind = TemplateKind::Grid;
        ReportBand &title = t.ensureBand(BandKind::Title);
        title.height = 14;
        ReportItem caption;
        // Widths follow the printable area of the default page and margins, so the caption spans
        // the whole printable width.
        caption.rect = QRectF(0, 2, t.printableRect().width(), 10);
        caption.text = t.name;
        caption.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        caption.font.pointSize = 16;
        caption.font.bold = true;
        title.items.append(caption);
        ReportBand &footer = t.ensureBand(BandKind::PageFooter);
        footer.height = 8;
        ReportItem pageNo;
        pageNo.rect = QRectF(0, 1, t.printableRect().width(), 6);
        pageNo.text = QStringLiteral("第[page]页  共[pages]页");
        pageNo.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        footer.items.append(pageNo);
    } else {
        t.kind = TemplateKind::Ticket;
        t.ensureBand(BandKind::Detail).height = 40;
    }
    return t;
}

// paperSize is stored as given; landscape swaps width and height, so 210×297 becomes 297×210.
QSizeF ReportTemplate::pageSize() const
{
    return landscape ? paperSize.transposed() : paperSize;
}

// The page minus its margins; with 210×297 and 10 on each side it is 190×277 at (10,10). The
// result is not clamped, so margins larger than the page give a negative size.
QRectF ReportTemplate::printableRect() const
{
    const QSizeF s = pageSize();
    return QRectF(margins.left(), margins.top(), s.width() - margins.left() - margins.right(),
                  s.height() - margins.top() - margins.bottom());
}

ReportBand *ReportTemplate::band(BandKind kind)
{
    for (ReportBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const ReportBand *ReportTemplate::band(BandKind kind) const
{
    // The non-const search only reads, so casting away const here changes nothing.
    return const_cast<ReportTemplate *>(this)->band(kind);
}

ReportBand &ReportTemplate::ensureBand(BandKind kind)
{
    if (ReportBand *b = band(kind))
        return *b;
    ReportBand b;
    b.kind = kind;
    // Bands are kept in the order they print in, which is the order of the kinds.
    int at = 0;
    // A new band goes before the first band whose kind has a higher enum value, keeping bands
    // added here in kind order. fromXml appends bands in file order instead. The returned
    // reference lasts only until bands changes again.
    while (at < bands.size() && int(bands[at].kind) < int(kind))
        ++at;
    bands.insert(at, b);
    return bands[at];
}

// Returns the first match by exact name. An unknown name gives an empty string, the same as a
// variable set to empty.
QString ReportTemplate::variableValue(const QString &name) const
{
    for (const ReportVariable &v : variables)
        if (v.name == name)
            return v.value;
    return {};
}

// Updates the first variable with that name in place, keeping its position; otherwise appends it.
// The file order of variables therefore follows first-set order.
void ReportTemplate::setVariable(const QString &name, const QString &value)
{
    for (ReportVariable &v : variables)
        if (v.name == name) {
            v.value = value;
            return;
        }
    variables.append({name, value});
}

QByteArray ReportTemplate::toXml() const
{
    QByteArray out;
    // Auto-formatting indents by one space per level. The page element stores paperSize as given
    // plus the orientation, matching what pageSize derives.
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QString::fromLatin1(kRootName));
    w.writeAttribute(QStringLiteral("version"), QString::number(kFormatVersion));
    w.writeAttribute(QStringLiteral("kind"),
                     kind == TemplateKind::Grid ? QStringLiteral("grid") : QStringLiteral("ticket"));
    w.writeAttribute(QStringLiteral("name"), name);

    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), number(paperSize.width()));
    w.writeAttribute(QStringLiteral("height"), number(paperSize.height()));
    w.writeAttribute(QStringLiteral("orientation"),
                     landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), number(margins.left()));
    w.writeAttribute(QStringLiteral("top"), number(margins.top()));
    w.writeAttribute(QStringLiteral("right"), number(margins.right()));
    w.writeAttribute(QStringLiteral("bottom"), number(margins.bottom()));
    w.writeEndElement();

    for (const ReportVariable &v : variables) {
        w.writeStartElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v.name);
        w.writeAttribute(QStringLiteral("value"), v.value);
        w.writeEndElement();
    }

    // The grid element is written only for grid templates; fromXml reads one whenever it is
    // present, whatever the kind.
    if (kind == TemplateKind::Grid) {
        w.writeStartElement(QStringLiteral("grid"));
        w.writeAttribute(QStringLiteral("header-height"), number(grid.headerHeight));
        w.writeAttribute(QStringLiteral("row-height"), number(grid.rowHeight));
        w.writeAttribute(QStringLiteral("totals-caption"), grid.totalsCaption);
        writeFont(w, grid.headerFont, QStringLiteral("header-"));
        writeFont(w, grid.cellFont, QStringLiteral("cell-"));
        for (const GridColumn &c : grid.columns) {
            w.writeStartElement(QStringLiteral("column"));
            w.writeAttribute(QStringLiteral("field"), c.field);
            w.writeAttribute(QStringLiteral("title"), c.title);
            w.writeAttribute(QStringLiteral("width"), number(c.width));
            w.writeAttribute(QStringLiteral("align"), alignmentName(c.alignment));
            if (!c.format.isEmpty())
                w.writeAttribute(QStringLiteral("format"), c.format);
            // total is written only as "sum", the one value the reader recognises; anything else
            // reads back as false.
            if (c.total)
                w.writeAttribute(QStringLiteral("total"), QStringLiteral("sum"));
            w.writeEndElement();
        }
        w.writeEndElement();
    }

    for (const ReportBand &b : bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("kind"), bandKindName(b.kind));
        w.writeAttribute(QStringLiteral("height"), number(b.height));
        if (!b.groupField.isEmpty())
            w.writeAttribute(QStringLiteral("group-field"), b.groupField);
        for (const ReportItem &item : b.items)
            writeItem(w, item);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool ReportTemplate::fromXml(const QByteArray &xml, QString *error)
{
    // Works on the local t throughout and assigns it only at the end, so every false return leaves
    // this template unchanged. err points at a dummy when the caller wants no message.
    QString dummy;
    QString &err = error ? *error : dummy;
    ReportTemplate t;
    QXmlStreamReader r(xml);
    // The first element must be the root with the expected name. A document that isn't XML at all
    // also ends up here.
    if (!r.readNextStartElement() || r.name() != QLatin1String(kRootName)) {
        err = QStringLiteral("不是本系统的报表格式文件");
        return false;
    }
    Problem problem;
    const auto refused = [&](const QString &where) {
        err = problemText(where, problem);
        return false;
    };
    {
        const Attrs a(r.attributes(), &problem);
        // A missing version reads as 0 and is accepted. A fractional one such as 1.5 exceeds
        // kFormatVersion and is refused.
        const double version = a.num(QStringLiteral("version"), 0);
        if (problem.any())
            return refused(QStringLiteral("报表格式文件"));
        if (version > kFormatVersion) {
            err = QStringLiteral("报表格式文件的版本“%1”过新，本程序只能读取版本%2")
                      .arg(a.text(QStringLiteral("version")))
                      .arg(kFormatVersion);
            return false;
        }
        const QString kind = a.text(QStringLiteral("kind"));
        if (kind == QLatin1String("grid")) {
            t.kind = TemplateKind::Grid;
        } else if (kind == QLatin1String("ticket")) {
            t.kind = TemplateKind::Ticket;
        } else {
            // Read as the other kind it would print something else than it was made for.
            err = QStringLiteral("报表格式文件的类型“%1”未知（应为 grid 或 ticket）").arg(kind);
            return false;
        }
        t.name = a.text(QStringLiteral("name"));
    }
    int bandNumber = 0;
    // Top-level children are handled by name in any order, and unknown ones are skipped. A second
    // page or grid element overwrites the earlier settings, while variables, columns and bands
    // accumulate.
    while (r.readNextStartElement()) {
        const Attrs a(r.attributes(), &problem);
        if (r.name() == QLatin1String("page")) {
            t.paperSize = QSizeF(a.num(QStringLiteral("width"), 210), a.num(QStringLiteral("height"), 297));
            t.landscape = a.text(QStringLiteral("orientation")) == QLatin1String("landscape");
            t.margins = QMarginsF(a.num(QStringLiteral("left"), 10), a.num(QStringLiteral("top"), 10),
                                  a.num(QStringLiteral("right"), 10), a.num(QStringLiteral("bottom"), 10));
            // These checks run only when no earlier attribute failed, so the message reports the
            // first fault. Zero or negative sizes are refused; margins are not checked.
            if (!problem.any() && t.paperSize.width() <= 0)
                a.refuse(QStringLiteral("width"), QStringLiteral("必须大于0"));
            if (!problem.any() && t.paperSize.height() <= 0)
                a.refuse(QStringLiteral("height"), QStringLiteral("必须大于0"));
            if (problem.any())
                return refused(QStringLiteral("页面设置"));
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("variable")) {
            t.variables.append({a.text(QStringLiteral("name")), a.text(QStringLiteral("value"))});
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("grid")) {
            t.grid.headerHeight = a.num(QStringLiteral("header-height"), 8);
            t.grid.rowHeight = a.num(QStringLiteral("row-height"), 6);
            t.grid.totalsCaption = a.text(QStringLiteral("totals-caption"), t.grid.totalsCaption);
            t.grid.headerFont = a.font(t.grid.headerFont, QStringLiteral("header-"));
            t.grid.cellFont = a.font(t.grid.cellFont, QStringLiteral("cell-"));
            if (problem.any())
                return refused(QStringLiteral("表格设置"));
            // Inside grid only column elements count. Every child, column or not, is then skipped
            // to its end tag so the loop moves on to the next sibling.
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("column")) {
                    const Attrs c(r.attributes(), &problem);
                    GridColumn col;
                    col.field = c.text(QStringLiteral("field"));
                    // An untitled column takes its field as its title, and that title is what a
                    // column message shows.
                    col.title = c.text(QStringLiteral("title"), col.field);
                    col.width = c.num(QStringLiteral("width"), 25);
                    col.alignment = alignmentFrom(c.text(QStringLiteral("align")));
                    col.format = c.text(QStringLiteral("format"));
                    col.total = c.text(QStringLiteral("total")) == QLatin1String("sum");
                    if (problem.any())
                        return refused(
                            QStringLiteral("表格第%1列“%2”").arg(t.grid.columns.size() + 1).arg(col.title));
                    t.grid.columns.append(col);
                }
                r.skipCurrentElement();
            }
        } else if (r.name() == QLatin1String("band")) {
            ReportBand b;
            bool known = true;
            ++bandNumber;
            const QString kindName = a.text(QStringLiteral("kind"));
            // The kind is looked up from the raw attribute, while kindName keeps its text for the
            // message. bandNumber counts every band element, known or not, so the message points
            // at the right one.
            b.kind = BandKind(valueOf(kBandKinds, r.attributes().value(QStringLiteral("kind")), &known));
            const QString where = QStringLiteral("第%1栏“%2”").arg(bandNumber).arg(kindName);
            if (!known) {
                err = where + QStringLiteral("的类型未知（应为 title、page-header、column-header、detail、"
                                             "group-header、group-footer、summary 或 page-footer）");
                return false;
            }
            b.height = a.num(QStringLiteral("height"), 8);
            b.groupField = a.text(QStringLiteral("group-field"));
            if (problem.any())
                return refused(where);
            // Item numbers in messages count from 1 over the items already read. A bad item stops
            // the whole read with readItem's message.
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("item")) {
                    ReportItem item;
                    if (!readItem(r, &item, where + QStringLiteral("的第%1个项目").arg(b.items.size() + 1),
                                  &err))
                        return false;
                    b.items.append(item);
                } else {
                    r.skipCurrentElement();
                }
            }
            t.bands.append(b);
        } else {
            r.skipCurrentElement();
        }
    }
    // An XML error after the loop means the file broke off or is malformed; everything read so far
    // is dropped.
    if (r.hasError()) {
        err = QStringLiteral("报表格式文件已损坏：") + brokenText(r);
        return false;
    }
    *this = t;
    return true;
}

// An open failure gives its own message; parse failures keep the message from fromXml.
bool ReportTemplate::load(const QString &filePath, QString *error)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开报表格式文件“%1”").arg(filePath);
        return false;
    }
    return fromXml(f.readAll(), error);
}

bool ReportTemplate::save(const QString &filePath, QString *error) const
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The backup is taken before writing and replaces any old one. If the copy fails, nothing is
    // written and the original stays as it was.
    if (QFileInfo::exists(filePath)) {
        const QString backup = backupPathFor(filePath);
        QFile::remove(backup);
        if (!QFile::copy(filePath, backup))
            return fail(QStringLiteral("无法保留原文件的备份“%1”").arg(backup));
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(filePath);
    if (!f.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法写入报表格式文件“%1”").arg(filePath));
    f.write(toXml());
    if (!f.commit())
        return fail(QStringLiteral("无法写入报表格式文件“%1”").arg(filePath));
    return true;
}

// Empty when checkFormat accepts the format; otherwise the quoted format followed by checkFormat's
// reason.
QString formatMessage(const QString &format)
{
    QString why;
    if (checkFormat(format, &why))
        return {};
    return QStringLiteral("格式“%1”无效：%2").arg(format, why);
}

// Checks the formats found in the text's expressions in the order expressionFormats gives them,
// and stops at the first bad one.
QString textFormatMessage(const QString &text)
{
    for (const QString &format : expressionFormats(text)) {
        const QString message = formatMessage(format);
        if (!message.isEmpty())
            return message;
    }
    return {};
}

// Columns are checked before band items, and the first fault wins. For a text item, its own format
// is checked before the formats inside its text. Unnamed items are named by their text in the
// message.
QString ReportTemplate::formatProblem() const
{
    for (const GridColumn &c : grid.columns) {
        const QString message = formatMessage(c.format);
        if (!message.isEmpty())
            return QStringLiteral("列“%1”的").arg(c.title) + message;
    }
    for (const ReportBand &b : bands)
        for (const ReportItem &item : b.items) {
            QString message = formatMessage(item.format);
            if (message.isEmpty() && item.kind == ItemKind::Text)
                message = textFormatMessage(item.text);
            if (!message.isEmpty())
                return QStringLiteral("项目“%1”的").arg(item.name.isEmpty() ? item.text : item.name) +
                       message;
        }
    return {};
}

// Compares member by member; the grid is compared even for ticket templates, though toXml writes
// it only for grids.
bool ReportTemplate::operator==(const ReportTemplate &o) const
{
    return kind == o.kind && name == o.name && paperSize == o.paperSize && landscape == o.landscape &&
           margins == o.margins && variables == o.variables && bands == o.bands && grid == o.grid;
}

} // namespace Report

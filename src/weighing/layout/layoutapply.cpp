/*
 * Applies stored layout values (position, size, font, colours, caption and flags) to the screen's
 * widgets from either an INI layout or table rows, and reads a widget's values back as text in
 * snapshot(). All rows of one target are checked by conversionError() before any is applied, so
 * one bad value leaves that whole target untouched. Font rows build up in a WorkingFont that is
 * put on the widget again after each font row. applyIni() starts a fresh WorkingFont for each
 * target, while applyTable() carries one across all targets. Font colour, fill colour and font
 * style are also kept as widget properties, so that snapshot() returns them as they were set.
 */
#include "weighing/layout/layoutapply.h"

#include "frame/forms/propertysetters.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTextEdit>
#include <QWidget>

namespace LayoutApply {

using namespace LayoutStore;

namespace {

// Where a control keeps the stored values that Qt's font and palette cannot give back as they were.
const char *const kFontColour = "storedFontColour";
// These dynamic property names hold the raw stored values that designedColour() reads back.
const char *const kFillColour = "storedFillColour";
const char *const kFontStyle = "storedFontStyle";

// This is the default font colour of a WorkingFont, and of snapshot() when a widget has no stored
// font colour.
constexpr qint32 kWindowText = qint32(0x80000008u);

bool isPosition(const QString &p)
{
    // FontSize and FontStyle count here too, so conversionError() checks them as integers.
    return p == Left || p == Top || p == Height || p == Width || p == FontSize || p == FontStyle;
}
bool isColour(const QString &p)
{
    return p == FontColour || p == FillColour;
}
bool isFont(const QString &p)
{
    return p == FontName || p == FontSize || p == FontColour || p == FontStyle;
}

void assignFont(const LayoutTarget &t, const WorkingFont &f)
{
    // A kind without FontName gets neither the font nor the stored colour and style properties.
    if (!ControlKinds::has(t.kind, FontName))
        return;
    QFont font = f.font;
    // Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out; 5 gives bold and underline.
    font.setBold(f.styleBits & 1);
    font.setItalic(f.styleBits & 2);
    font.setUnderline(f.styleBits & 4);
    font.setStrikeOut(f.styleBits & 8);
    SetFontPropByName(t.widget, QStringLiteral("Font"), {font, colorFromStored(f.colour)});
    t.widget->setProperty(kFontColour, f.colour);
    t.widget->setProperty(kFontStyle, f.styleBits);
}

void setFlag(const LayoutTarget &t, const char *setterName, const QString &property, bool on)
{
    // A kind that lacks the property is passed over without an error.
    if (ControlKinds::has(t.kind, property))
        SetEnumPropByName(t.widget, QLatin1String(setterName), on ? 1 : 0);
}

} // namespace

WorkingFont::WorkingFont() : font(QStringLiteral("MS Sans Serif"), 11), colour(kWindowText) {}

QString conversionError(const QString &property, const QString &value)
{
    // Only integer properties and colour properties can fail; every other property passes,
    // whatever its value, and a bad colour gets the same message as a bad integer.
    const bool bad =
        (isPosition(property) && !parseInteger(value)) || (isColour(property) && !parseColour(value));
    return bad ? QStringLiteral("'%1' 不是有效的整数值").arg(value) : QString();
}

void applyValue(const LayoutTarget &t, const QString &property, const QString &value, WorkingFont &font,
                const Options &options)
{
    QWidget *w = t.widget;
    if (property == Left) {
        // The parsed values are dereferenced without a check: a value must already have passed
        // conversionError(), as applyRows() ensures.
        w->move(*parseInteger(value), w->y());
    } else if (property == Top) {
        w->move(w->x(), *parseInteger(value));
    } else if (property == Height) {
        w->resize(w->width(), *parseInteger(value));
    } else if (property == Width) {
        w->resize(*parseInteger(value), w->height());
    } else if (isFont(property)) {
        if (property == FontName) {
            font.font.setFamily(value);
        } else if (property == FontSize) {
            // A size of nought or less keeps the size the font has.
            if (const int size = *parseInteger(value); size > 0)
                font.font.setPointSize(size);
        } else if (property == FontColour) {
            font.colour = *parseColour(value);
        } else {
            // Only the low byte of the style is kept.
            font.styleBits = *parseInteger(value) & 0xFF;
        }
        // The whole working font is put on the widget again, so earlier font rows for this target
        // stay in force.
        assignFont(t, font);
    } else if (property == FillColour) {
        if (ControlKinds::has(t.kind, FillColour)) {
            const qint32 colour = *parseColour(value);
            SetIntPropByName(w, QStringLiteral("Color"), colour);
            w->setProperty(kFillColour, colour);
        }
    } else if (property == Caption) {
        if (ControlKinds::has(t.kind, Caption))
            SetStrPropByName(w, QStringLiteral("Caption"), value);
    } else if (const std::optional<bool> on = parseBool(value)) {
        if (property == Enabled)
            setFlag(t, "Enabled", Enabled, *on);
        else if (property == ReadOnly)
            setFlag(t, "ReadOnly", ReadOnly, *on);
        else if (property == Transparent && (*on || options.transparentFalseClears))
            setFlag(t, "Transparent", Transparent, *on);
        else if (property == Visible && options.visibleRowsApply)
            w->setVisible(*on);
    }
}

QString applyRows(const LayoutTarget &target, const QList<Row> &rows, WorkingFont &font,
                  const Options &options)
{
    // Every row is checked before any is applied; the first error is returned and nothing on this
    // target changes.
    for (const Row &row : rows) {
        if (const QString error = conversionError(row.property, row.value); !error.isEmpty())
            return error;
    }
    for (const Row &row : rows)
        applyValue(target, row.property, row.value, font, options);
    return {};
}

Outcome applyIni(const QList<LayoutTarget> &targets, const IniLayout &ini, const Considered &considered,
                 const Options &options)
{
    // Every key is read with its default, in this order; the height is set last, as the screen always did.
    static const QStringList kKeys{Caption,    Left,      Top,        Height,  Width,    FontName,   FontSize,
                                   FontColour, FontStyle, FillColour, Enabled, ReadOnly, Transparent};
    Outcome outcome;
    for (const LayoutTarget &t : targets) {
        if (!considered(t))
            continue;
        // An unreadable Visible value skips the target, false hides it with no other rows applied,
        // and true applies all the keys.
        const std::optional<bool> visible = parseBool(ini.value(t.name, Visible));
        if (!visible)
            continue;
        if (!*visible) {
            t.widget->setVisible(false);
            continue;
        }
        QList<Row> rows;
        for (const QString &key : kKeys) {
            const QString value = ini.value(t.name, key);
            // KeepCaption leaves the designed caption in place.
            if (key == Caption && value == KeepCaption)
                continue;
            rows.append({t.name, key, value});
        }
        // Each target starts from the WorkingFont defaults rather than from the widget's own font.
        WorkingFont font;
        Options iniOptions = options;
        iniOptions.transparentFalseClears = false;
        if (const QString error = applyRows(t, rows, font, iniOptions); !error.isEmpty())
            outcome.conversionErrors << error;
    }
    return outcome;
}

Outcome applyTable(const QList<LayoutTarget> &targets, QSqlQuery &visibleQuery, QSqlQuery &rowsQuery,
                   QProgressBar *progress, const Considered &considered, const Options &options)
{
    Outcome outcome;
    // The bar's maximum is the target count and its value is set to i after each target, so it
    // ends at one short of the maximum.
    if (progress)
        progress->setMaximum(int(targets.size()));
    WorkingFont font;
    try {
        for (int i = 0; i < targets.size(); ++i) {
            const LayoutTarget &t = targets.at(i);
            if (considered(t)) {
                bool failed = false;
                // A failed query stops the whole pass at once; errors gathered so far stay in the
                // outcome.
                const std::optional<QString> value = tableValue(visibleQuery, t.name, Visible, &failed);
                if (failed) {
                    outcome.stopped = true;
                    return outcome;
                }
                // A missing or unreadable Visible value leaves the target as it stands.
                const std::optional<bool> visible = value ? parseBool(*value) : std::nullopt;
                if (visible && !*visible)
                    t.widget->setVisible(false);
                if (visible && *visible) {
                    const QList<Row> rows = tableRows(rowsQuery, t.name, &failed);
                    if (failed) {
                        outcome.stopped = true;
                        return outcome;
                    }
                    if (const QString error = applyRows(t, rows, font, options); !error.isEmpty())
                        outcome.conversionErrors << error;
                }
            }
            if (progress)
                progress->setValue(i);
        }
    } catch (const DbError &e) {
        // A DbError from either query also stops the pass and keeps its message.
        outcome.stopped = true;
        outcome.databaseError = e.message();
    }
    return outcome;
}

namespace {

qint32 designedColour(const LayoutTarget &t, const char *key, qint32 designed)
{
    const QVariant stored = t.widget->property(key);
    // A value stored by an earlier apply wins over the designed one.
    return stored.isValid() ? stored.toInt() : designed;
}

QString captionOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    return {};
}

bool readOnlyOf(const QWidget *w)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return text->isReadOnly();
    return false;
}

} // namespace

Snapshot snapshot(const LayoutTarget &t)
{
    const QWidget *w = t.widget;
    const QFont font = w->font();
    const int designedStyle = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                              (font.strikeOut() ? 8 : 0);
    Snapshot s;
    s.left = QString::number(w->x());
    s.top = QString::number(w->y());
    s.height = QString::number(w->height());
    s.width = QString::number(w->width());
    s.fontName = font.family();
    // A font sized in pixels is turned into points at 96 dpi, at least 1: 16 px gives 12.
    const int points = font.pointSize() > 0 ? font.pointSize() : qMax(1, font.pixelSize() * 72 / 96);
    s.fontSize = QString::number(points);
    s.fontColour = fontColourText(designedColour(t, kFontColour, kWindowText));
    s.fontStyle = QString::number(designedColour(t, kFontStyle, designedStyle));
    s.fillColour = fillColourText(designedColour(t, kFillColour, ControlKinds::designedFill(t.kind)));
    s.caption = captionOf(w);
    // Visibility is taken relative to the parent, so a hidden screen still reports the widget as
    // visible if it was shown.
    s.visible = w->isVisibleTo(w->parentWidget());
    // Only an explicit disable of this widget counts; a widget disabled through its parent still
    // reports enabled.
    s.enabled = !w->testAttribute(Qt::WA_ForceDisabled);
    // Only line edits and text edits can report read-only; every other widget gives false.
    s.readOnly = readOnlyOf(w);
    return s;
}

} // namespace LayoutApply

/*
 * Applies a stored layout's named property values to live Qt widgets and turns stored colour
 * numbers into QColor. Each public setter hands its own constant table to setByName, which finds
 * the entry whose name matches without regard to case. It then applies the entry's setter only
 * when the entry's check accepts the control's class. The checks and setters look at the widget's
 * real class through qobject_cast, so subclasses count as their base: a QCheckBox is a
 * QAbstractButton for Caption.
 */
#include "frame/forms/propertysetters.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace {

// One settable property: its layout name, a check of whether a widget has it, and the setter that
// writes `value` into it.
template <typename Value> struct Property
{
    const char *name;
    bool (*has)(const QWidget *);
    void (*set)(QWidget *, Value);
};

// Scans `table` in order and stops at the first name match. A match on a control without the
// property ends the search without writing, so the result is the same as a name no table knows.
template <typename Value, size_t N>
void setByName(const Property<Value> (&table)[N], QWidget *control, const QString &name, Value value)
{
    // A null control makes every setter do nothing.
    if (!control)
        return;
    for (const Property<Value> &p : table) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            if (p.has(control))
                p.set(control, value);
            return;
        }
    }
}

bool anyControl(const QWidget *)
{
    return true;
}

// A fold over `||`: true as soon as one qobject_cast succeeds. With Classes = QLabel, a QLabel
// subclass passes and a QLineEdit does not.
template <typename... Classes> bool isOneOf(const QWidget *w)
{
    return (... || bool(qobject_cast<const Classes *>(w)));
}

bool hasColor(const QWidget *w)
{
    // Everything else takes a colour, check boxes and radio buttons included, since only push
    // buttons, tool buttons and tab widgets are excluded.
    return !isOneOf<QPushButton, QToolButton, QTabWidget>(w);
}

bool hasCaption(const QWidget *w)
{
    // A top-level widget takes a caption whatever its class; setCaption gives it the window title
    // unless it is also a label, button or group box.
    return w->isWindow() || isOneOf<QLabel, QAbstractButton, QGroupBox>(w);
}

bool hasText(const QWidget *w)
{
    // Only an editable combo box has edit text to set, so a fixed-list combo is left alone.
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return isOneOf<QLineEdit, QTextEdit, QPlainTextEdit>(w);
}

// Turns `value` into a colour through colorFromStored.
void setColor(QWidget *w, int value)
{
    const QColor color = colorFromStored(value);
    QPalette palette = w->palette();
    // Window, Base and Button together cover the background that plain widgets, edits and buttons
    // each paint from.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, color);
    w->setPalette(palette);
    // Without auto-fill, a child widget does not paint its Window role, and the new colour would
    // not show.
    w->setAutoFillBackground(true);
}

void setFont(QWidget *w, ControlFont font)
{
    w->setFont(font.font);
    QPalette palette = w->palette();
    // The text colour goes to all three text roles so that labels, edits and buttons each pick it
    // up. The other roles are copied from the current palette and keep their values.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, font.color);
    w->setPalette(palette);
}

void setReadOnly(QWidget *w, int value)
{
    const bool on = value != 0;
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setReadOnly(on);
    else if (auto *text = qobject_cast<QTextEdit *>(w))
        text->setReadOnly(on);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setReadOnly(on);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        spin->setReadOnly(on);
    else if (auto *view = qobject_cast<QAbstractItemView *>(w))
        view->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

void setCaption(QWidget *w, QString text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        group->setTitle(text);
    else
        w->setWindowTitle(text);
}

void setText(QWidget *w, QString text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *textEdit = qobject_cast<QTextEdit *>(w))
        textEdit->setPlainText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setEditText(text);
}

// Left and Top move the widget along one axis only, and Width and Height resize one dimension
// only, each keeping the other coordinate from its current geometry.
const Property<int> kIntegerProperties[] = {
    {"Left", anyControl, [](QWidget *w, int v) { w->move(v, w->y()); }},
    {"Top", anyControl, [](QWidget *w, int v) { w->move(w->x(), v); }},
    {"Width", anyControl, [](QWidget *w, int v) { w->resize(v, w->height()); }},
    {"Height", anyControl, [](QWidget *w, int v) { w->resize(w->width(), v); }},
    {"Color", hasColor, setColor},
};

const Property<ControlFont> kFontProperties[] = {
    {"Font", anyControl, setFont},
};

// "Transparent" is the opposite of auto-fill: 0 paints the label's background, any other value
// leaves it unpainted. The Checked setter's static_cast relies on its check having admitted only
// check boxes and radio buttons, both QAbstractButton.
const Property<int> kEnumerationProperties[] = {
    {"Visible", anyControl, [](QWidget *w, int v) { w->setVisible(v != 0); }},
    {"Enabled", anyControl, [](QWidget *w, int v) { w->setEnabled(v != 0); }},
    {"ReadOnly", isOneOf<QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QAbstractItemView>,
     setReadOnly},
    {"Transparent", isOneOf<QLabel>, [](QWidget *w, int v) { w->setAutoFillBackground(v == 0); }},
    {"Checked", isOneOf<QCheckBox, QRadioButton>,
     [](QWidget *w, int v) { static_cast<QAbstractButton *>(w)->setChecked(v != 0); }},
};

const Property<QString> kStringProperties[] = {
    {"Caption", hasCaption, setCaption},
    {"Text", hasText, setText},
    {"Hint", anyControl, [](QWidget *w, QString text) { w->setToolTip(text); }},
};

} // namespace

QColor colorFromStored(qint32 value)
{
    const quint32 bits = quint32(value);
    // Bit 31 marks a system colour index. Only the low byte is read as that index, and bits 8 to
    // 30 are ignored.
    if (bits & 0x80000000u) {
        // System colours by their index; the ones without a palette counterpart fall back to the window.
        static const QPalette::ColorRole kRoles[] = {QPalette::Mid,
                                                     QPalette::Window,
                                                     QPalette::Highlight,
                                                     QPalette::Mid,
                                                     QPalette::Window,
                                                     QPalette::Base,
                                                     QPalette::Shadow,
                                                     QPalette::WindowText,
                                                     QPalette::WindowText,
                                                     QPalette::HighlightedText,
                                                     QPalette::Mid,
                                                     QPalette::Mid,
                                                     QPalette::Dark,
                                                     QPalette::Highlight,
                                                     QPalette::HighlightedText,
                                                     QPalette::Button,
                                                     QPalette::Dark,
                                                     QPalette::PlaceholderText,
                                                     QPalette::ButtonText,
                                                     QPalette::WindowText,
                                                     QPalette::Light,
                                                     QPalette::Shadow,
                                                     QPalette::Midlight,
                                                     QPalette::ToolTipText,
                                                     QPalette::ToolTipBase};
        const quint32 index = bits & 0xFFu;
        // An index past the 25-entry table reads the window colour: 0x80000005 gives kRoles[5],
        // Base, while 0x80000040 gives index 64, so Window. The colour comes from the application
        // palette when this runs, so it follows that palette.
        const QPalette::ColorRole role =
            index < sizeof(kRoles) / sizeof(kRoles[0]) ? kRoles[index] : QPalette::Window;
        return QApplication::palette().color(role);
    }
    // Red is the low byte. For 0x00FF8000 this gives red 0x00, green 0x80 and blue 0xFF. Bits 24
    // to 30 are dropped.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

void SetIntPropByName(QWidget *control, const QString &name, int value)
{
    setByName(kIntegerProperties, control, name, value);
}

void SetFontPropByName(QWidget *control, const QString &name, const ControlFont &font)
{
    setByName(kFontProperties, control, name, font);
}

void SetEnumPropByName(QWidget *control, const QString &name, int value)
{
    setByName(kEnumerationProperties, control, name, value);
}

void SetStrPropByName(QWidget *control, const QString &name, const QString &text)
{
    setByName(kStringProperties, control, name, text);
}

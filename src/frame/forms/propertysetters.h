#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// Setting a control's property by the name a stored layout gives it ("left", "Caption", "Visible" ...).
// Names compare without regard to case. Each setter knows its own kind of properties and the kinds of
// control that have them; a name the control does not have, or one of another kind, changes nothing.
//
//   integer      Left, Top, Width, Height: every control; Color: every control but push and tool buttons
//                and tab widgets
//   font         Font: every control
//   enumeration  Visible, Enabled: every control; ReadOnly: edits, text edits, spin boxes, item views;
//                Transparent: labels; Checked: check boxes and radio buttons
//   string       Caption: labels, buttons, group boxes, windows; Text: edits, text edits, editable combo
//                boxes; Hint: every control

// A font as layouts store it: face, size and style in `font`, the text colour beside it.
struct ControlFont
{
    QFont font;
    QColor color;
};

// A stored colour: the RGB value with red in the low byte, or a system colour index with bit 31 set.
QColor colorFromStored(qint32 value);

void SetIntPropByName(QWidget *control, const QString &name, int value);
void SetFontPropByName(QWidget *control, const QString &name, const ControlFont &font);
// `value` is the ordinal: for the flags 0 is false, anything else true.
void SetEnumPropByName(QWidget *control, const QString &name, int value);
void SetStrPropByName(QWidget *control, const QString &name, const QString &text);

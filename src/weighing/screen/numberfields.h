#pragma once

#include <QString>
#include <QStringList>

class QEvent;
class QLineEdit;

// The numeric fields of the weighing entry and the one number rule they all keep, however the text
// arrives: typed, pasted, dropped or committed by an input method.
namespace NumberFields {

// Every numeric field the operator can type into, by control name.
const QStringList &controls();
bool isNumberField(const QString &control);
// The name a message gives the field (the column it is stored in).
QString fieldName(const QString &control);

// Refuses, silently, any edit of the operator that leaves no beginning of a number in the field; the
// event filter below gives the messages for the ways an operator enters text.
void guard(QLineEdit *field);

// What `event` would leave in `field` (a key press, Ctrl+V, an input method's commit); empty when the
// event does not enter text.
struct Entered
{
    bool entersText = false;
    bool typedKey = false; // a key of the keyboard, as opposed to a paste or an input method
    QString typed;         // the key's text
    QString result;
};
Entered enteredBy(const QLineEdit *field, QEvent *event);

// The message for a text the field refuses: "此处只能输入数字" for a key, a message naming the field for
// a paste or an input method; empty when `entered` is acceptable as the beginning of a number.
QString refusal(const QString &control, const Entered &entered);

QString refusalOfText(const QString &control, const QString &result);

// The message for a complete field text that is no number (checked again when saving); empty if fine.
QString checkComplete(const QString &control, const QString &text);

} // namespace NumberFields

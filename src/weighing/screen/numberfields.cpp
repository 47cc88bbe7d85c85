/*
 * Keeps the entry's numeric fields to texts that begin a number. guard installs a validator that
 * silently rejects such edits. enteredBy predicts the text a key press, paste or input-method
 * commit would leave, and refusal or refusalOfText turn that prediction into the message the
 * screen shows. checkComplete checks a finished text again, for the save.
 */
#include "weighing/screen/numberfields.h"

#include "frame/numbertext.h"
#include "weighing/records/entryfields.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QValidator>

namespace NumberFields {

namespace {

class NumberValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // A text that is no beginning of a number is rejected; an empty text or a complete number
        // is Acceptable, and a text that only begins one is Intermediate, which the edit keeps.
        if (!NumberText::isPrefix(input))
            return Invalid;
        return NumberText::read(input).isEmpty() || NumberText::read(input).isNumber() ? Acceptable
                                                                                       : Intermediate;
    }
};

// The field's text with `inserted` in place of its selection (or at the cursor).
QString withInserted(const QLineEdit *field, const QString &inserted)
{
    // Example: in "1234" with "23" selected, inserting "9" removes "23" at position 1 and gives
    // "194".
    QString text = field->text();
    int at = field->cursorPosition();
    if (field->hasSelectedText()) {
        at = field->selectionStart();
        text.remove(at, field->selectedText().size());
    }
    return text.insert(at, inserted);
}

} // namespace

const QStringList &controls()
{
    // Built once, on first use, from the entry fields marked as numbers.
    static const QStringList names = EntryFields::controlsWith(EntryFields::Number);
    return names;
}

bool isNumberField(const QString &control)
{
    return controls().contains(control);
}

QString fieldName(const QString &control)
{
    for (const EntryFields::Field &f : EntryFields::fields()) {
        if (f.control == control)
            return f.column;
    }
    // A control with no entry in the field list names itself.
    return control;
}

void guard(QLineEdit *field)
{
    // The validator is parented to the field, so it goes with it.
    field->setValidator(new NumberValidator(field));
}

Entered enteredBy(const QLineEdit *field, QEvent *event)
{
    Entered e;
    if (!field)
        return e;
    if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<QInputMethodEvent *>(event)->commitString();
        // An input-method event with no commit, such as a pre-edit alone, enters no text.
        if (commit.isEmpty())
            return e;
        e.entersText = true;
        e.result = withInserted(field, commit);
        return e;
    }
    if (event->type() != QEvent::KeyPress)
        return e;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Paste)) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        e.entersText = true;
        // With no clipboard the paste inserts nothing, so the result is the field's text without
        // its selection.
        e.result = withInserted(field, clipboard ? clipboard->text() : QString());
        return e;
    }
    const QString typed = key->text();
    // Keys that type nothing (arrows, Delete, Backspace, function keys) and control combinations.
    if (typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0) == QChar(0x7f) ||
        (key->modifiers() & Qt::ControlModifier))
        return e;
    e.entersText = true;
    e.typedKey = true;
    e.typed = typed;
    e.result = withInserted(field, typed);
    return e;
}

QString refusal(const QString &control, const Entered &entered)
{
    if (!entered.entersText)
        return {};
    // A key types a digit or the point, nothing else ("+" may begin a number, but no key of a field does).
    const bool digitOrPoint =
        entered.typed.size() == 1 &&
        ((entered.typed.at(0) >= u'0' && entered.typed.at(0) <= u'9') || entered.typed.at(0) == u'.');
    // A typed key other than a single digit or the point is refused even where the result could
    // still begin a number.
    if (entered.typedKey && !digitOrPoint)
        return QStringLiteral("此处只能输入数字");
    if (NumberText::isPrefix(entered.result))
        return {};
    if (entered.typedKey)
        return QStringLiteral("此处只能输入数字");
    // Only a paste or an input method reaches this line, and it gets a message naming the field.
    return refusalOfText(control, entered.result);
}

QString refusalOfText(const QString &control, const QString &result)
{
    const QString message = NumberText::message(NumberText::read(result), fieldName(control), result);
    // When NumberText has nothing to say about the text, the generic message is used, so a refusal
    // is never empty.
    return message.isEmpty() ? QStringLiteral("此处只能输入数字") : message;
}

QString checkComplete(const QString &control, const QString &text)
{
    return NumberText::message(NumberText::read(text), fieldName(control), text);
}

} // namespace NumberFields

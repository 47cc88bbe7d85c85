/*
 * Guards the weighing screen's number-entry fields: a table of control names with their Chinese
 * field names, a validator set on each guarded field, and routines that judge an edit before it
 * lands. enteredBy works out what the field would hold after a keystroke, an input-method commit
 * or a paste. refusal turns that into a message, empty when the edit may go ahead. checkComplete
 * judges the finished text. NumberText decides what counts as a number or a number's beginning.
 */
#include "weighing/numberfields.h"

#include "frame/numbertext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QValidator>

namespace NumberFields {

namespace {

struct Field {
    const char *control;
    const char *name;
};

// This order is the order of controls(), and fieldName takes the first match.
const Field kFields[] = {
    {"db_maozhong", "毛重"},    {"db_pizhong", "皮重"},  {"db_baozhuang", "包装物重量"},
    {"db_lingkou", "另扣量"},   {"db_jieshu", "件数"},   {"db_danjia", "单价"},
    {"db_yangben", "样本重量"}, {"db_ybsl", "样本数量"}, {"db_djzl", "单件重量"},
    {"db_hwzl", "货物重量"},    {"db_hwsl", "货物数量"}, {"db_suifen", "水份"},
    {"db_hanyu", "含油"},       {"db_zaze", "杂质"},     {"db_ninzen", "另增"},
};

class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Text that no number can begin with is Invalid, so the line edit refuses the edit. A
    // beginning that is not yet a number, such as a lone "+", is Intermediate. Empty text is
    // Acceptable.
    State validate(QString &input, int &) const override {
        if (!NumberText::isPrefix(input))
            return Invalid;
        return NumberText::read(input).isEmpty() || NumberText::read(input).isNumber() ? Acceptable
                                                                                       : Intermediate;
    }
};

// The field's text with `inserted` in place of its selection (or at the cursor).
QString withInserted(const QLineEdit *field, const QString &inserted) {
    QString text = field->text();
    int at = field->cursorPosition();
    // The selection is replaced: "123" with "2" selected and "9" inserted gives "193".
    if (field->hasSelectedText()) {
        at = field->selectionStart();
        text.remove(at, field->selectedText().size());
    }
    return text.insert(at, inserted);
}

} // namespace

const QStringList &controls() {
    // The list is built once, on the first call.
    static const QStringList names = [] {
        QStringList n;
        for (const Field &f : kFields)
            n << QString::fromLatin1(f.control);
        return n;
    }();
    return names;
}

bool isNumberField(const QString &control) {
    return controls().contains(control);
}

QString fieldName(const QString &control) {
    for (const Field &f : kFields) {
        if (control == QLatin1String(f.control))
            return QString::fromUtf8(f.name);
    }
    // An unknown control falls back to its own name, so messages still name something.
    return control;
}

void guard(QLineEdit *field) {
    // The validator is parented to the field and is freed with it.
    field->setValidator(new NumberValidator(field));
}

Entered enteredBy(const QLineEdit *field, QEvent *event) {
    Entered e;
    // With a null field, entersText stays false, so refusal returns empty.
    if (!field)
        return e;
    if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<QInputMethodEvent *>(event)->commitString();
        // A composition still in progress commits nothing and passes.
        if (commit.isEmpty())
            return e;
        e.entersText = true;
        e.result = withInserted(field, commit);
        return e;
    }
    if (event->type() != QEvent::KeyPress)
        return e;
    auto *key = static_cast<QKeyEvent *>(event);
    // Paste is checked before the Control-modifier filter below, which would otherwise let it
    // through unjudged.
    if (key->matches(QKeySequence::Paste)) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        e.entersText = true;
        e.result = withInserted(field, clipboard ? clipboard->text() : QString());
        return e;
    }
    const QString typed = key->text();
    // Keys that type nothing (arrows, Delete, Backspace, function keys) and control combinations.
    if (typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0) == QChar(0x7f) ||
        (key->modifiers() & Qt::ControlModifier))
        return e;
    e.entersText = true;
    // typedKey marks a single keystroke, to which refusal applies the digit-or-point rule.
    e.typedKey = true;
    e.typed = typed;
    e.result = withInserted(field, typed);
    return e;
}

QString refusal(const QString &control, const Entered &entered) {
    if (!entered.entersText)
        return {};
    // A key types a digit or the point, nothing else ("+" may begin a number, but no key of a field does).
    const bool digitOrPoint =
        entered.typed.size() == 1 &&
        ((entered.typed.at(0) >= u'0' && entered.typed.at(0) <= u'9') || entered.typed.at(0) == u'.');
    // Typing "a" is refused here without asking NumberText.
    if (entered.typedKey && !digitOrPoint)
        return QStringLiteral("此处只能输入数字");
    if (NumberText::isPrefix(entered.result))
        return {};
    // A digit or point that breaks the number's beginning gets the plain message, not NumberText's
    // detailed one.
    if (entered.typedKey)
        return QStringLiteral("此处只能输入数字");
    // Pasted or committed text gets the detailed message.
    return refusalOfText(control, entered.result);
}

QString refusalOfText(const QString &control, const QString &result) {
    const QString message = NumberText::message(NumberText::read(result), fieldName(control), result);
    // NumberText gives no message for this text, so a refusal still needs one.
    return message.isEmpty() ? QStringLiteral("此处只能输入数字") : message;
}

QString checkComplete(const QString &control, const QString &text) {
    // Unlike refusalOfText, this has no fallback, and an empty message stays empty.
    return NumberText::message(NumberText::read(text), fieldName(control), text);
}

} // namespace NumberFields

/*
 * Turns a member's description and the texts of its fields into bound statements and operator
 * messages for the dictionary forms. storedValue decides, by field kind, what each text is stored
 * as. firstUnstorable, insertStatement, rowEdits and numberRefusal all go through it, so they
 * agree on which texts can be stored. Number fields are read by NumberText under a rule taken from
 * the field, while the box-check reason helpers always read with negatives allowed. Table and key
 * column names come from the member and are joined into the SQL text; each value is bound.
 */
#include "masterdata/dictionarystatements.h"

#include "frame/numbertext.h"

namespace Dictionary {

namespace {

// A storage place's amount may be owed; a weight is never below 0.
NumberText::Rule ruleOf(const Field &field)
{
    // Only negativeAllowed comes from the field; every other setting of the rule keeps the default
    // of a newly made NumberText::Rule.
    NumberText::Rule rule;
    rule.negativeAllowed = field.negativeAllowed;
    return rule;
}

QString whereKey(const Member &member)
{
    // A single marker, so every statement built on it binds exactly one value, the key.
    return QStringLiteral(" where ") + member.keyColumn + QStringLiteral("=?");
}

} // namespace

std::optional<QVariant> storedValue(const Field &field, const QString &text)
{
    // A Text field keeps its text untrimmed. A Number field with "" gives none. A NumberOrZero
    // field with "" stores the reading's value. Any other text of a number field is stored only
    // when it reads as a number.
    switch (field.kind) {
    case ValueKind::Text:
        return QVariant(text);
    case ValueKind::NumberOrZero:
    case ValueKind::Number: {
        const NumberText::Reading r = NumberText::read(text, ruleOf(field));
        if (r.isNumber() || (r.isEmpty() && field.kind == ValueKind::NumberOrZero))
            return QVariant(r.value);
        return std::nullopt;
    }
    }
    // Reached only when the kind holds no enumerator of ValueKind.
    return std::nullopt;
}

int firstUnstorable(const Member &member, const QStringList &texts)
{
    // texts.value(i) yields an empty string when there are fewer texts than fields, so a missing
    // text of a Number field is reported as unstorable.
    for (int i = 0; i < member.fields.size(); ++i)
        if (!storedValue(member.fields.at(i), texts.value(i)))
            return i;
    return -1;
}

BoundStatement rowStatement(const Member &member, const QString &key)
{
    return {QStringLiteral("select * from ") + member.table + whereKey(member), {key}};
}

BoundStatement insertStatement(const Member &member, const QStringList &texts)
{
    QStringList markers;
    QVariantList binds;
    for (int i = 0; i < member.fields.size(); ++i) {
        markers << QStringLiteral("?");
        // An unstorable number binds a null value instead of stopping the statement: the insert
        // itself refuses nothing.
        binds << storedValue(member.fields.at(i), texts.value(i)).value_or(QVariant());
    }
    return {QStringLiteral("insert into ") + member.table + QStringLiteral(" (") +
                member.columns().join(QLatin1Char(',')) + QStringLiteral(") values (") +
                markers.join(QLatin1Char(',')) + QLatin1Char(')'),
            binds};
}

LoadedRow::Key rowKey(const Member &member, const QVariant &key)
{
    return {member.table, {member.keyColumn}, {key}};
}

QList<LoadedRow::Edit> rowEdits(const Member &member, const QStringList &texts, const QStringList &names)
{
    QList<LoadedRow::Edit> edits;
    // Starts at 1 because field 0 is the key, which rowKey names and no edit writes. A name
    // missing from `names` falls back to the field's designed label.
    for (int i = 1; i < member.fields.size(); ++i) {
        const Field &f = member.fields.at(i);
        // Maps each ValueKind to the LoadedRow kind of the same meaning.
        const LoadedRow::Kind kind = f.kind == ValueKind::Text           ? LoadedRow::Kind::Text
                                     : f.kind == ValueKind::NumberOrZero ? LoadedRow::Kind::NumberOrZero
                                                                         : LoadedRow::Kind::Number;
        edits << LoadedRow::edit(f.column, names.value(i, f.label), texts.value(i),
                                 storedValue(f, texts.value(i)).value_or(QVariant()), kind);
    }
    return edits;
}

BoundStatement deleteStatement(const Member &member, const QString &loadedKey)
{
    return {QStringLiteral("delete from ") + member.table + whereKey(member), {loadedKey}};
}

QString missingMessage(const Check &check)
{
    return check.name + QStringLiteral("不能为空，请输入!");
}

QString duplicateMessage(const QString &trimmedKey)
{
    return QStringLiteral("对不起，您新增的记录:") + trimmedKey +
           QStringLiteral("数据库中已经存在，请重新输入！");
}

QString deleteQuestion(const Member &member, const QString &askedText)
{
    return QStringLiteral("您确定要删除“") + askedText + member.deleteAskSuffix;
}

QString numberRefusal(const Field &field, const QString &name, const QString &text)
{
    // Empty for text fields and for any number field whose text can be stored.
    if (field.kind == ValueKind::Text || storedValue(field, text))
        return {};
    // Read again under the same rule only to tell an empty text from a malformed one. An empty
    // text gets numberMessage, which names the field's label rather than `name`.
    const NumberText::Reading r = NumberText::read(text, ruleOf(field));
    if (r.isEmpty())
        return numberMessage(field);
    return NumberText::message(r, name, text, ruleOf(field));
}

// Negatives count as valid reasons: "-1" is Valid, "0" is Zero, and any text not read as a number
// is NotNumber.
ReasonValue reasonValue(const QString &text)
{
    NumberText::Rule rule;
    rule.negativeAllowed = true;
    const NumberText::Reading r = NumberText::read(text, rule);
    if (!r.isNumber())
        return ReasonValue::NotNumber;
    return r.value == 0 ? ReasonValue::Zero : ReasonValue::Valid;
}

QString reasonZeroMessage(const Member &member)
{
    // Names the reason field by its column, not its label. A member with fewer than two fields
    // gets a default Field, so the message starts with an empty name.
    return member.fields.value(1).column + QStringLiteral("不能为零，请输入!");
}

QString reasonNotNumberMessage(const Member &member, const QString &text)
{
    // Uses the same rule as reasonValue, so the message agrees with the verdict it explains.
    const Field &reason = member.fields.value(1);
    NumberText::Rule rule;
    rule.negativeAllowed = true;
    const NumberText::Reading r = NumberText::read(text, rule);
    return r.isEmpty() ? numberMessage(reason) : NumberText::message(r, reason.label, text, rule);
}

QString numberMessage(const Field &field)
{
    // The message for an empty or missing number, named by the field's designed label.
    return field.label + QStringLiteral("必须是数字，请输入!");
}

} // namespace Dictionary

#pragma once

#include "frame/listbuilders.h"
#include "frame/loadedrow.h"
#include "masterdata/dictionarymembers.h"

#include <QStringList>
#include <QVariant>

#include <optional>

// The statements and messages of the dictionary forms, from a member and the texts of its fields
// (in the member's field order). Table and column names are the member's; every value is bound.
namespace Dictionary {

// The value a field's text is stored as; none when a number field holds no number.
std::optional<QVariant> storedValue(const Field &field, const QString &text);
// The first field whose text cannot be stored (a number field without a number), or -1.
int firstUnstorable(const Member &member, const QStringList &texts);
// Why a number field's text cannot be stored, naming the field as `name`; empty when it can. The rule
// is the weighing screen's: a finite decimal within the column's DECIMAL(18,6), no exponent, no
// full-width digits, no "nan" or "inf".
QString numberRefusal(const Field &field, const QString &name, const QString &text);

BoundStatement rowStatement(const Member &member, const QString &key);
BoundStatement insertStatement(const Member &member, const QStringList &texts);
BoundStatement deleteStatement(const Member &member, const QString &loadedKey);

// The member's row of key `key` as the loaded-row save names it.
LoadedRow::Key rowKey(const Member &member, const QVariant &key);
// Every field but the key, as a change of a loaded row writes them; `names` are the fields' labels.
QList<LoadedRow::Edit> rowEdits(const Member &member, const QStringList &texts, const QStringList &names);

QString missingMessage(const Check &check);          // "供货单位不能为空，请输入!"
QString duplicateMessage(const QString &trimmedKey); // the new row's key is taken
QString deleteQuestion(const Member &member, const QString &askedText);
// A reason of the box check is a number other than 0.
enum class ReasonValue { Valid, Zero, NotNumber };
ReasonValue reasonValue(const QString &text);
QString reasonZeroMessage(const Member &member);
QString reasonNotNumberMessage(const Member &member, const QString &text);
QString numberMessage(const Field &field);

} // namespace Dictionary

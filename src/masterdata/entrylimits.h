#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;
class QSqlDatabase;

// Entry limits restrict what a person types, never what a field shows: a stored value longer than
// its field's limit is shown whole and saved unchanged. What the database cannot hold is refused
// before anything is written, naming the field.
namespace EntryLimits {

// Puts `text` into `edit` whole; the limit for typing stays `designed` (0: none) unless the text
// itself is longer, and then it is the text's length, so the value can be edited but not lengthened.
void showWhole(QLineEdit *edit, const QString &text, int designed);

// The declared length of each text column of `table` (columns without one are absent), and whether
// the lengths count bytes of the code page (SQL Server's varchar) rather than characters.
struct ColumnLengths
{
    QHash<QString, int> lengths;
    bool countsBytes = false;
};
ColumnLengths columnLengths(const QSqlDatabase &db, const QString &table);

// The length of `text` as the column counts it.
int storedLength(const QString &text, bool countsBytes);

// The first of `values` (at the positions of `columns`) longer than its column, as its position.
std::optional<int> firstTooLong(const ColumnLengths &limits, const QStringList &columns,
                                const QStringList &values);

// "电话的内容超过50个字符，请改短后再保存!"
QString tooLongMessage(const QString &fieldName, int length, bool countsBytes);

} // namespace EntryLimits

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The dictionary forms are one form reading one of these descriptions: which table it keeps, which
// fields it shows, what 保存, 添加 and 删除 check and clear. Everything here is plain data.
namespace Dictionary {

enum class ValueKind {
    Text,         // stored as typed
    NumberOrZero, // a number; empty is stored as 0
    Number        // a number that must be typed
};

struct Field
{
    QString column;
    QString label;     // the designed label, shown with ":" until the column dictionary relabels it
    int maxLength = 0; // 0: no limit
    ValueKind kind = ValueKind::Text;
    bool negativeAllowed = false; // a number field that may hold an amount owed
};

// One required-field check of 保存; an empty column stands for the duplicate-key look-up of a new row.
struct Check
{
    QString column;
    QString name; // the name the warning begins with
};

enum class ChangeBy {
    KeyField, // the row whose key equals the key field as typed
    LoadedKey // the row last loaded from the list; the key column itself is not written
};

enum class Kind {
    Standard,
    Reason,   // the box check's pass and fail reasons: no rights, a numeric reason, no confirmation
    GoodsName // carries the 规格 panel of its goods names
};

struct Member
{
    QString formClass; // Tfmghdw
    QString caption;
    QString table;
    QString keyColumn;
    QString rightCode;   // empty: the form tests no right
    QList<Field> fields; // in Enter order; the first is the key field
    QList<Check> checks;
    ChangeBy changeBy = ChangeBy::KeyField;
    bool log = false;                 // 0409 after an insert, 0410 after a change
    QStringList addClears;            // empty: every field
    QString deleteAskColumn;          // the field whose text the confirmation names
    QString deleteAskSuffix;          // what follows it: "”供货单位吗？"
    QStringList deleteClears;         // empty: every field
    bool ignoreEmptyKeyClick = false; // a list click on a row without key loads nothing
    bool keyFromCaption = false;      // the key is taken from the list column captioned like the key column
    bool centreOnResize = false;
    bool centred = true; // false: opens at its designed place
    bool footer = false; // a footer row under the list: "合计：" and the row count
    // Columns that other parts of the system write too (the weighing screen stores a goods name's
    // 单件重量): a row's copy of them is never carried into another row.
    QStringList writtenElsewhere;
    Kind kind = Kind::Standard;

    bool relabels() const { return kind != Kind::Reason; }
    bool testsRight() const { return !rightCode.isEmpty(); }
    int fieldIndex(const QString &column) const;
    const Field &keyField() const { return fields.first(); }
    QStringList columns() const;
    // The form's object name: the class name without its leading "T" ("fmghdw").
    QString objectName() const { return formClass.mid(1); }
};

// Every member, in the order of the master-data menu and the two reason lists last.
const QList<Member> &members();
// The member of a form class ("Tfmghdw"); nullptr when there is none.
const Member *memberOf(const QString &formClass);

} // namespace Dictionary

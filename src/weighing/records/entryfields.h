#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// The weighing screen's entry controls and the columns they stand for.
namespace EntryFields {

using Reader = std::function<QString(const QString &control)>;
using Writer = std::function<void(const QString &control, const QString &text)>;

// What the screen does with a field of the entry.
enum Role : unsigned {
    Stored = 1u << 0,    // the save stores it in `column` (a number as its value, EntryValues)
    Loaded = 1u << 1,    // a second pass loads it from `source`
    Mirrored = 1u << 2,  // the mirror of another station's newest record shows it, from `source`
    Cleared = 1u << 3,   // 新增 and 取消 empty it
    Described = 1u << 4, // a descriptive field: 新增 empties it unless 0409 keeps them; 取消 always
    Zeroed = 1u << 5,    // 新增 and 取消 set it to "0"
    Number = 1u << 6,    // the one number rule, for typing, pasting and at the save
};

struct Field
{
    QString control;
    QString column; // where the save stores it, or the column it stands for
    QString source; // the record column a second pass and the mirror read
    unsigned roles = 0;
    bool has(Role role) const { return (roles & role) != 0; }
};

// The one table of the entry's fields.
const QList<Field> &fields();
// The controls with `role`, in the table's order.
QStringList controlsWith(Role role);

// (control, column) for every field that the save stores; 运货单位 is also written to 批号.
const QList<QPair<QString, QString>> &storedFields();
// The control of a column the entry has a field for; empty when it has none.
QString controlOf(const QString &column);
// (control, source column) of what a second pass loads, and (source column, control) of what the
// mirror shows.
const QVector<QPair<QString, QString>> &loadedFields();
const QList<QPair<QString, QString>> &mirroredFields();

// Which field the operator changed (a key-up in it, or a reading written into it).
enum class EntryChange {
    Gross,
    PlanNo,
    Tare,
    Packaging,
    Deduction,
    UnitPrice,
    Pieces,
    GoodsCount,
    SampleWeight,
    SampleCount,
    UnitWeight,
    GoodsWeight,
};

// The change that a key-up in the control stands for; none for controls without one.
std::optional<EntryChange> changeOf(const QString &control);
// The controls whose key-up recomputes something.
QStringList changeControls();

} // namespace EntryFields

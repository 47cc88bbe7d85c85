#pragma once

#include "weighing/weighingcalc.h"
#include "weighing/weighingsave.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// The weighing screen's entry controls, the columns their texts are stored in, and the moves between
// the controls and the plain values that the computations and the save work on.
namespace EntryFields {

using Reader = std::function<QString(const QString &control)>;
using Writer = std::function<void(const QString &control, const QString &text)>;

// (control, column) for every field that the save stores; 运货单位 is also written to 批号.
const QList<QPair<QString, QString>> &storedFields();

WeighingEntry readEntry(const Reader &read);
EntryNumbers readNumbers(const Reader &read);
// Writes back only the fields whose text changed, so the field being typed in keeps its cursor.
void writeNumbers(const EntryNumbers &before, const EntryNumbers &after, const Writer &write);

// The change that a key-up in the control stands for; none for controls without one.
std::optional<EntryChange> changeOf(const QString &control);
// The controls whose key-up recomputes something.
QStringList changeControls();

} // namespace EntryFields

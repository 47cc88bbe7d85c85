#pragma once

#include "frame/listbuilders.h"
#include "masterdata/boxlistmembers.h"

#include <QList>
#include <QPair>
#include <QVariant>

// The statements of the box-check list forms. Table and column names come from the member table;
// every value, the clicked key among them, is bound.
namespace BoxList {

using Values = QList<QPair<QString, QVariant>>;

// The clicked row of the listed table ("产品编号" as a second key of the shipping lines).
BoundStatement rowStatement(const Member &member, const QVariant &key, const QVariant &secondKey = {});
BoundStatement insertStatement(const Member &member, const Values &values);
BoundStatement deleteStatement(const Member &member, const QVariant &key);

// The period window of the list: only rows whose whole period lies between the two dates.
BoundStatement periodWindow(const QString &from, const QString &to);

// The key as bound: a number for the numbered keys, the text otherwise.
QVariant keyValue(const Member &member, const QString &text);

// 单件重量 of a shipping line: "%8.3f" trimmed when a clicked row is changed, up to 15 significant
// digits when a row is inserted; nothing when the quantity is 0 or no number.
std::optional<QString> unitWeightText(const QString &totalWeight, const QString &quantity, bool changing);

// The turnover box's open pairings ('0') take a new standard box.
BoundStatement openPairingCount(const QString &turnoverBox);
BoundStatement replaceOpenPairing(const QString &turnoverBox, const QString &standardBox, const QString &opNo,
                                  const QString &date);
// The box type's empty weight (t_standard_set_t).
BoundStatement standardBoxWeight(const QString &boxType);

} // namespace BoxList

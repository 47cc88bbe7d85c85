#pragma once

#include <QString>
#include <QStringList>

// The on-screen plate keyboard: 78 keys spt_1 to spt_78 in six rows. A start key (a province
// abbreviation or one of the ten stems) begins a new plate with its caption; an append key (a letter,
// a digit or the hyphen) adds its caption to the plate. There is no key that deletes.
namespace PlateKeyboard {

constexpr int KeyCount = 78;
constexpr int StartKeyCount = 41;

// The caption of key n (1 to 78); empty outside.
QString caption(int key);
// The keys' captions row by row, as the panel lays them out.
QList<QStringList> rows();
bool isStartKey(int key);
// The plate text after pressing key n on `plate`.
QString press(int key, const QString &plate);
// The key number of a key's object name "spt_<n>", or 0.
int keyOfName(const QString &objectName);

} // namespace PlateKeyboard

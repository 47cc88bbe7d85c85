#pragma once

#include "programfolderfixture.h"

#include <QStringList>

#include <memory>

class QWidget;
class WeighingScreen;

// A station ready for the weighing screen: fresh shared state and settings values, a program folder with
// a database and a ConfigFile.ini without ports, the second data module, one indicator, operator "0001",
// two-pass weighing (settings code 0406).
std::unique_ptr<ProgramFolderFixture> prepareWeighingStation();
// The station's second data module and program folder gone again.
void releaseWeighingStation(std::unique_ptr<ProgramFolderFixture> &folder);

// The screen as the main window shows it, active; the messages of its creation are not part of a case.
std::unique_ptr<WeighingScreen> openWeighingScreen();

// The text of an entry field (a combo box or a line edit) by name; a missing field ends the test.
QString fieldText(const QWidget &form, const QString &name);
// A combo box's item list.
QStringList comboItems(const QWidget &form, const QString &name);

#pragma once

#include "programfolderfixture.h"

#include <memory>

class Tfmweight_check_bf;

// A station ready for the weighing screen: fresh shared state and settings values, a program folder with
// a database and a ConfigFile.ini without ports, the second data module, one indicator, operator "0001".
std::unique_ptr<ProgramFolderFixture> prepareWeighingStation();

// The screen as the main window shows it, active; the messages of its creation are not part of a case.
std::unique_ptr<Tfmweight_check_bf> openWeighingScreen();

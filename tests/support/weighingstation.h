#pragma once

#include "programfolderfixture.h"

#include <QByteArray>

#include <memory>

// A station ready for the weighing screen: the shared, settings and reading state reset, a fresh
// program folder connected, one indicator whose 1# reads STX frames in whole kilograms, and the
// second data module created from that folder. Null (after a failed check) when it cannot connect.
std::unique_ptr<ProgramFolderFixture> openWeighingStation();

// A few STX frames of `weight`, as an indicator sends them continuously.
QByteArray stxFrames(double weight);

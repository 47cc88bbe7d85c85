#pragma once

#include <QString>

// The program folder holds every INI file, the error log, LocDB, Report, PortParams and Imagesbf.
// It is the executable's folder unless PONDERIX_HOME names another one.
namespace ProgramFolder {

// The folder, without a trailing separator.
QString path();

// A file below the program folder. Windows-style separators in `relative` ("LocDB\LocDB.mdb") are accepted.
QString filePath(const QString &relative);

// Turns a stored Windows path ("LocDB\LocDB.mdb", "C:\x\y.mdb") into one this system can open.
QString nativePath(const QString &stored);

// Tests point the program folder somewhere else without touching the environment.
void setOverride(const QString &folder);

} // namespace ProgramFolder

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

// A name from a setting that becomes a file in one of the program's folders (a ticket template in Report)
// must stay in that folder: why `name` cannot be such a name (a separator, "..", a drive, a control
// character, nothing at all), or empty when it can. Checked where the setting is saved and where it is used.
QString plainFileNameProblem(const QString &name);
// folder + "\" + name + suffix below the program folder; empty when `name` is no plain file name.
QString fileInFolder(const QString &folder, const QString &name, const QString &suffix);

// Tests point the program folder somewhere else without touching the environment.
void setOverride(const QString &folder);

} // namespace ProgramFolder

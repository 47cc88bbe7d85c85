#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QProcess;

// The programs beside this one (remote-monitoring client and server, report program) and the help file.
// Each is started by its absolute path in the program folder with an argument list, never through a
// shell; one that is missing or cannot start is ignored.
namespace SiblingPrograms {

// Starts a program of the program folder detached; false when it is missing or did not start.
bool startDetached(const QString &fileName);
// Starts a program that this one owns (it can be ended later); nullptr when missing or not started.
QProcess *startOwned(const QString &fileName, QObject *owner);
// Opens a document of the program folder with the desktop's opener; false when it is missing.
bool openDocument(const QString &fileName);

// Tests see the start requests instead of processes being started: program path and arguments.
using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
void setLauncher(Launcher launcher);

} // namespace SiblingPrograms

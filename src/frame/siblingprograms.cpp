/*
 * Starts programs and opens documents found in the program folder, resolving each name to an
 * absolute path first and doing nothing when no file is there. A test can install a launcher that
 * receives every request instead of a process being started.
 */
#include "frame/siblingprograms.h"

#include "platform/programfolder.h"

#include <QFileInfo>
#include <QProcess>

namespace {

SiblingPrograms::Launcher &launcher()
{
    // A function-local static, empty until setLauncher assigns one; while it is empty, real
    // processes are started.
    static SiblingPrograms::Launcher l;
    return l;
}

QString existingFile(const QString &fileName)
{
    const QString path = ProgramFolder::filePath(fileName);
    const QFileInfo info(path);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

} // namespace

namespace SiblingPrograms {

bool startDetached(const QString &fileName)
{
    const QString path = existingFile(fileName);
    if (path.isEmpty())
        return false;
    if (launcher())
        return launcher()(path, {});
    return QProcess::startDetached(path, {}, ProgramFolder::path());
}

QProcess *startOwned(const QString &fileName, QObject *owner)
{
    const QString path = existingFile(fileName);
    if (path.isEmpty())
        return nullptr;
    if (launcher()) {
        launcher()(path, {});
        return nullptr;
    }
    auto *process = new QProcess(owner);
    process->setWorkingDirectory(ProgramFolder::path());
    process->setProgram(path);
    process->start();
    // A program that has not started within three seconds is deleted, so the caller gets nullptr
    // rather than a QProcess that never ran.
    if (!process->waitForStarted(3000)) {
        delete process;
        return nullptr;
    }
    return process;
}

bool openDocument(const QString &fileName)
{
    const QString path = existingFile(fileName);
    if (path.isEmpty())
        return false;
    const QString opener = QStringLiteral("xdg-open");
    if (launcher())
        return launcher()(opener, {path});
    return QProcess::startDetached(opener, {path});
}

void setLauncher(Launcher l)
{
    launcher() = std::move(l);
}

} // namespace SiblingPrograms

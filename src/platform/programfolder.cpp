#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_override;
}

namespace ProgramFolder {

QString path()
{
    if (!g_override.isEmpty())
        return g_override;
    const QString home = qEnvironmentVariable("PONDERIX_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString nativePath(const QString &stored)
{
    QString p = stored;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString filePath(const QString &relative)
{
    return path() + QLatin1Char('/') + nativePath(relative);
}

void setOverride(const QString &folder)
{
    g_override = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace ProgramFolder

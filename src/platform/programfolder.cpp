/*
 * Resolves the program folder, first match wins: a test override, then PONDERIX_HOME made
 * absolute, then the executable's folder, then the working directory. Names are checked to stay a
 * single plain file, and joins use backslashes that nativePath turns into slashes.
 */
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
    // Only separators change: C:\x\y.mdb becomes C:/x/y.mdb, with the drive letter kept.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString filePath(const QString &relative)
{
    return path() + QLatin1Char('/') + nativePath(relative);
}

QString plainFileNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("文件名不能为空");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return QStringLiteral("文件名“%1”不能含有路径（/、\\ 或 :）").arg(name);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("文件名“%1”不能是目录").arg(name);
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("文件名“%1”不能含有换行等控制字符").arg(name);
    return {};
}

QString fileInFolder(const QString &folder, const QString &name, const QString &suffix)
{
    if (!plainFileNameProblem(name).isEmpty())
        return {};
    // Folder Report, name a and suffix .xls give path() + /Report/a.xls once filePath converts the
    // backslash.
    return filePath(folder + QLatin1Char('\\') + name + suffix);
}

void setOverride(const QString &folder)
{
    // An empty folder clears the override, so path() falls back to the environment.
    g_override = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace ProgramFolder

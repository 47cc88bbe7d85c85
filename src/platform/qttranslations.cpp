#include "platform/qttranslations.h"

#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtTranslations(QCoreApplication &app)
{
    const QStringList folders = {QDir(ProgramFolder::path()).filePath(QStringLiteral("translations")),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // qt_zh_CN gathers the module catalogues (qtbase_zh_CN and the rest) that lie beside it.
    for (const QString &folder : folders) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qt_zh_CN"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

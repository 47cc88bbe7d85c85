#include "platform/qttranslations.h"

#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace {

// What Qt's Chinese catalogue does not carry: the types the file dialogs list beside each name.
class FileDialogTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        struct Text
        {
            const char *context;
            const char *source;
            const char *chinese;
        };
        static const Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", "文件夹"},
            {"QAbstractFileIconProvider", "Drive", "驱动器"},
            {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
            {"QAbstractFileIconProvider", "Unknown", "未知"},
        };
        for (const Text &t : texts)
            if (context && sourceText && std::strcmp(context, t.context) == 0 &&
                std::strcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.chinese);
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void SetProgramLocale()
{
    // Qt takes the machine's time format from LC_TIME, unless LC_ALL overrides every category: then
    // LC_ALL's choice goes on for the other categories through LANG. Qt reads these once, when the first
    // locale is made, so they are set before any.
    if (qEnvironmentVariableIsSet("LC_ALL")) {
        qputenv("LANG", qgetenv("LC_ALL"));
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "zh_CN.UTF-8");
    // Numbers stay as the lists and fields have always shown them: no thousands separators.
    QLocale chinese(QLocale::Chinese, QLocale::China);
    chinese.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(chinese);
}

bool LoadQtTranslations(QCoreApplication &app)
{
    const QStringList folders = {QDir(ProgramFolder::path()).filePath(QStringLiteral("translations")),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // qt_zh_CN gathers the module catalogues (qtbase_zh_CN and the rest) that lie beside it.
    for (const QString &folder : folders) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qt_zh_CN"), folder)) {
            QCoreApplication::installTranslator(translator);
            // Installed last, asked first; it answers only for its own few texts.
            QCoreApplication::installTranslator(new FileDialogTexts(&app));
            return true;
        }
        delete translator;
    }
    return false;
}

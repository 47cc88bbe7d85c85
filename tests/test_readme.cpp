#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

QString source(const QString &relative)
{
    return QStringLiteral(PONDERIX_SOURCE_DIR "/") + relative;
}

QString readText(const QString &relative)
{
    QFile f(source(relative));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The names of every file of the tree (build folders and hidden ones left out).
QSet<QString> fileNames()
{
    QSet<QString> names;
    for (const char *top : {"app", "bench", "data", "db", "docs", "scripts", "src", "tests", "tools"}) {
        QDirIterator it(source(QLatin1String(top)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names.insert(QFileInfo(it.next()).fileName());
    }
    return names;
}

// The programs the tree builds: those of the top CMakeLists.txt and one for each tools/<name>_tool.cpp.
QStringList executables()
{
    QStringList names;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("add_executable\\(([A-Za-z_][A-Za-z0-9_-]*)"))
            .globalMatch(readText(QStringLiteral("CMakeLists.txt")));
    while (it.hasNext())
        names << it.next().captured(1);
    for (const QString &tool :
         QDir(source(QStringLiteral("tools"))).entryList({QStringLiteral("*_tool.cpp")}))
        names << tool.chopped(int(qstrlen("_tool.cpp")));
    return names;
}

} // namespace

// The README is the newcomer's way in: what it tells a user to run, the run command builds, and every
// file of the tree it names is there.
class TestReadme : public QObject
{
    Q_OBJECT

    QString m_readme;

private slots:
    void initTestCase()
    {
        m_readme = readText(QStringLiteral("README.md"));
        QVERIFY(!m_readme.isEmpty());
    }

    void theRunCommandBuildsTheToolsItNames()
    {
        const QString script = readText(QStringLiteral("scripts/run-demo.sh"));
        const QRegularExpression targets(QStringLiteral("--target ([^\\n]*)"));
        const QRegularExpressionMatch built = targets.match(script);
        QVERIFY(built.hasMatch());
        QStringList names = built.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "$program" is Quillon, or QuillonPlain with --plain.
        QVERIFY(names.removeAll(QStringLiteral("\"$program\"")) == 1);
        QVERIFY(script.contains(QStringLiteral("program=Quillon\n")) &&
                script.contains(QStringLiteral("program=QuillonPlain\n")));
        names << QStringLiteral("Quillon") << QStringLiteral("QuillonPlain");
        // Each name is a program of the tree: a name that is none stops the build.
        const QStringList programs = executables();
        QStringList unknown;
        for (const QString &name : names)
            if (!programs.contains(name))
                unknown << name;
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char(' '))));
        QStringList missing;
        // build/<tool> as the README writes a command; the benchmarks are the test script's.
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("build/([A-Za-z_][A-Za-z_-]*)(?![A-Za-z_/-])"))
                .globalMatch(m_readme);
        while (it.hasNext()) {
            const QString tool = it.next().captured(1);
            if (tool != QLatin1String("bench") && !names.contains(tool) && !missing.contains(tool))
                missing << tool;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    void everyFileItNamesIsThere()
    {
        const QSet<QString> names = fileNames();
        const QRegularExpression kinds(QStringLiteral("\\.(ui|cpp|h|sql|rls|rmf|sh|md|png|Pam|jpg)$"));
        QStringList missing;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("`([^`\\s]+)`")).globalMatch(m_readme);
        while (it.hasNext()) {
            QString name = it.next().captured(1);
            if (name.contains(QLatin1Char('<')) || name.startsWith(QLatin1Char('.')) ||
                name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('=')))
                continue;
            // Templates and pictures of the program folder come from data/.
            for (const QString &folder : {QStringLiteral("Report/"), QStringLiteral("Imagesbf/")})
                if (name.startsWith(folder))
                    name.prepend(QStringLiteral("data/"));
            const bool inFolder = name.contains(QLatin1Char('/'));
            bool there = true;
            if (name.startsWith(QLatin1String("build/bench/")) || name.startsWith(QLatin1String("bench_"))) {
                // A benchmark: its source in bench/.
                there = QFileInfo::exists(source(
                    QStringLiteral("bench/") + name.section(QLatin1Char('/'), -1) + QStringLiteral(".cpp")));
            } else if (name.startsWith(QLatin1String("build"))) {
                continue; // the programs: theRunCommandBuildsTheToolsItNames
            } else if (kinds.match(name).hasMatch() || (inFolder && name.endsWith(QLatin1String(".ini")))) {
                there = inFolder ? QFileInfo::exists(source(name)) || QFileInfo::exists(source("src/" + name))
                                 : names.contains(name);
            } else if (inFolder && name.endsWith(QLatin1Char('/'))) {
                // A folder of the tree (a folder of a single name may be the program folder's).
                if (name.count(QLatin1Char('/')) > 1)
                    there = QFileInfo(source(name)).isDir() || QFileInfo(source("src/" + name)).isDir();
            } else if (inFolder && !name.contains(QLatin1Char('.'))) {
                // A unit of the source named without its ending.
                there = QFileInfo::exists(source("src/" + name + ".cpp")) ||
                        QFileInfo::exists(source("src/" + name + ".h"));
            }
            if (!there && !missing.contains(name))
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestReadme)
#include "test_readme.moc"

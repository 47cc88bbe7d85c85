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
        const QStringList names = built.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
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
            if (!kinds.match(name).hasMatch() || name.contains(QLatin1Char('<')) ||
                name.startsWith(QLatin1Char('.')))
                continue;
            // Templates and pictures of the program folder come from data/.
            for (const QString &folder : {QStringLiteral("Report/"), QStringLiteral("Imagesbf/")})
                if (name.startsWith(folder))
                    name.prepend(QStringLiteral("data/"));
            const bool there = name.contains(QLatin1Char('/')) ? QFileInfo::exists(source(name)) ||
                                                                     QFileInfo::exists(source("src/" + name))
                                                               : names.contains(name);
            if (!there && !missing.contains(name))
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestReadme)
#include "test_readme.moc"

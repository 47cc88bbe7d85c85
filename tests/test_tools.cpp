/*
 * Runs each built command-line program as a child process against a fresh program folder and
 * checks its exit status and exit code; a program that was not built is skipped. The fixture's
 * connections in this process are closed before the child starts, and @DB@ in the arguments is
 * replaced with the fixture's database path.
 */
#include "programfolderfixture.h"

#include "frame/datamodule.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The command-line tools end with their own exit code, never by a signal: when the database cannot be
// opened, when their arguments are wrong, and at the end of a normal run.
class TestTools : public QObject
{
    Q_OBJECT

private slots:
    void endWithoutACrash_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // A path under /proc/no-such-folder can be neither opened nor created, so it must give the
        // failure exit code 1.
        const QString missing = QStringLiteral("/proc/no-such-folder/LocDB.mdb");
        QTest::newRow("weighingsaver, no database") << "weighingsaver" << QStringList{missing, "2", "A"} << 1;
        QTest::newRow("weighingsaver, usage") << "weighingsaver" << QStringList{} << 2;
        QTest::newRow("weighingsaver, saves and exits")
            << "weighingsaver" << QStringList{"@DB@", "2", "A"} << 0;
        QTest::newRow("mkdb, unwritable") << "ponderix-mkdb" << QStringList{missing, "secret12"} << 1;
        // mkdb pointed at the fixture's existing database must end with 1.
        QTest::newRow("mkdb, existing file") << "ponderix-mkdb" << QStringList{"@DB@", "secret12"} << 1;
        QTest::newRow("mkdb, without a password") << "ponderix-mkdb" << QStringList{"@DB@"} << 2;
        QTest::newRow("superuser, usage") << "superuser" << QStringList{} << 2;
        QTest::newRow("bench_weighingsave, lists its benchmarks")
            << "bench/bench_weighingsave" << QStringList{"--benchmark_list_tests=true"} << 0;
        QTest::newRow("bench_boximport, lists its benchmarks")
            << "bench/bench_boximport" << QStringList{"--benchmark_list_tests=true"} << 0;
    }

    void endWithoutACrash()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const QString path = QStringLiteral(PONDERIX_BINARY_DIR "/") + program;
        if (!QFileInfo::exists(path))
            QSKIP("the program is not built");
        ProgramFolderFixture fx;
        QVERIFY(fx.connect());
        DM().closeMain();
        DM().closeLocal();
        arguments.replaceInStrings(QStringLiteral("@DB@"), fx.databasePath());
        QProcess p;
        fx.runsHere(p);
        p.start(path, arguments);
        // The wait is bounded at two minutes, so a hung child fails the test instead of stalling
        // it.
        QVERIFY(p.waitForFinished(120000));
        // NormalExit rules out an end by signal before the exit code is compared.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
    }
};

QTEST_GUILESS_MAIN(TestTools)
#include "test_tools.moc"

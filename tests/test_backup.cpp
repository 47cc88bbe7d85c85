/*
 * Tests the database maintenance form and the DatabaseBackup and DatabaseRestore routines against
 * a fresh program folder. Each test's init builds and connects that folder and adds one marker
 * operator, so a backup's content can be told apart from later changes. Outcomes are read from
 * MessageLayer's recorded messages and from separate SQLite connections opened on the database or
 * on a backup file. The same executable also serves as a second station: when PONDERIX_BACKUP_TO
 * is set, main runs one backup instead of the tests. aKilledBackupLeavesNothingBehind starts that
 * station, stalls it behind an exclusive lock and kills it mid-copy.
 */
#include "frame/databaserestore.h"
#include "frame/datamodule.h"
#include "frame/forms/modalrunner.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/programfolder.h"
#include "platform/widgets/messagelayer.h"
#include "shell/databasebackup.h"
#include "shell/databasemaintenanceform.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"
#include "shell/systemsettingsform.h"

#include "controls.h"
#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace {

// Counts through the shared connection the fixture opened, whereas operatorsInFile opens the given
// file on a connection of its own.
int operatorsNamed(const QString &name)
{
    return SqlKit::count(QStringLiteral("Operator"), QStringLiteral("OpName=?"), {name});
}

// The password is left empty. A QVERIFY failure here returns only from this helper, so the calling
// test goes on and the failure also shows up later as a wrong count.
void addOperator(const QString &opNo, const QString &name)
{
    QVERIFY(SqlKit::exec(QStringLiteral("insert into Operator (OpNo, OpName, OpPwd) values (?, ?, '')"),
                         {opNo, name}));
}

// Operators named `name` in a database file, read through a connection of its own.
int operatorsInFile(const QString &file, const QString &name)
{
    // -1 stands for any failure to open, prepare or run the query, so comparing it with a real
    // count fails instead of matching 0.
    int n = -1;
    {
        // The separate connection name "inspect" leaves the shared default connection untouched
        // while a backup file is read directly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.prepare(QStringLiteral("select count(*) from Operator where OpName=?"))) {
                q.addBindValue(name);
                if (q.exec() && q.next())
                    n = q.value(0).toInt();
            }
        }
        // The enclosing block ends db's lifetime before removeDatabase runs; removing a connection
        // that a live QSqlDatabase still refers to makes Qt warn that it is still in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return n;
}

} // namespace

// Database maintenance: backup and restore of the central database through the real form.
class TestBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;

    static QLineEdit *edit(QWidget &form, const char *name) { return requireControl<QLineEdit>(form, name); }

    // Backup targets live in the fixture's backups folder, which init creates for every test.
    QString backupPath(const QString &name) const { return fx->filePath(QStringLiteral("backups/") + name); }

private slots:
    // Every test starts from a new fixture, so nothing one test writes or leaves in the folder
    // reaches the next.
    void init()
    {
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        QVERIFY(QDir(fx->path()).mkpath(QStringLiteral("backups")));
        // This marker row exists before any backup is made, so a copied or restored database must
        // contain it; rows added afterwards must not survive a restore.
        addOperator(QStringLiteral("0002"), QStringLiteral("备份前"));
        // Clearing the recorded messages lets each test compare MessageLayer's complete list with
        // only its own messages.
        MessageLayer::clearShown();
    }

    void cleanup()
    {
        // An empty runner undoes the interception set up by
        // openedByTheSettingsFormAndTheMainWindow, so later tests get the default modal behaviour.
        ModalRunner::setRunner({});
        fx.reset();
    }

    // A new form shows the embedded database name in both the backup field (Edit1) and the restore
    // field (Edit4).
    void formShowsTheEmbeddedFile()
    {
        DatabaseMaintenanceForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("数据库维护"));
        QCOMPARE(edit(form, "Edit1")->text(), QStringLiteral("LocDB.mdb"));
        QCOMPARE(edit(form, "Edit4")->text(), QStringLiteral("LocDB.mdb"));
    }

    // The rows cover a fresh target, an existing file that must be overwritten, and a file name
    // holding single quotes and blanks.
    void backupMakesAConsistentCopy_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("existingFile");
        QTest::newRow("new file") << "ponderix.bak" << false;
        QTest::newRow("older backup replaced") << "ponderix.bak" << true;
        QTest::newRow("quote and blanks in the name") << "it's a 'test'.bak" << false;
    }

    // A successful backup shows exactly one information message, clears Label3, puts the marker
    // operator into the copy and leaves no ".partial" file beside it.
    void backupMakesAConsistentCopy()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, existingFile);
        const QString file = backupPath(fileName);
        // The old content is plain text, so operatorsInFile would return -1 on it; reading 1
        // afterwards proves the file was replaced.
        if (existingFile)
            fx->writeFile(QStringLiteral("backups/") + fileName, "an older backup");
        // A read left open on the shared connection does not stand in the way.
        QSqlQuery *pending = SelectInfo(QStringLiteral("select OpNo from Operator"));
        // The cursor stays open on the shared connection for the whole backup.
        QVERIFY(pending && pending->next());

        DatabaseMaintenanceForm form;
        edit(form, "Edit2")->setText(file);
        form.backUpDatabase();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("数据库备份成功！")}));
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Information);
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("Label3"))->text().isEmpty());
        QCOMPARE(operatorsInFile(file, QStringLiteral("备份前")), 1);
        QVERIFY(!QFile::exists(file + QStringLiteral(".partial")));
    }

    // A backup killed while it copies (power lost, the program ended by force) leaves its partial copy;
    // the next backup, or the next start, removes it and whatever SQLite wrote beside it. The child
    // station is held before it copies by a lock of this one, so that it is killed with its partial file
    // made.
    void aKilledBackupLeavesNothingBehind_data()
    {
        // nextBackup picks which of the two ways has to clear the leftovers: a further backup, or
        // removeLeftovers as called at start.
        QTest::addColumn<bool>("nextBackup");
        QTest::newRow("removed by the next backup") << true;
        QTest::newRow("removed at the next start") << false;
    }
    // The child connects and reports, then this test takes an exclusive lock and tells it to copy.
    // The test waits up to 10 seconds for the ".partial" file to appear, then kills the child
    // before the lock is released, so the partial file is never completed.
    void aKilledBackupLeavesNothingBehind()
    {
        QFETCH(bool, nextBackup);
        const QString killed = backupPath(QStringLiteral("夜间.bak"));
        // The "holder" connection exists only to take the exclusive lock on the live database
        // file.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(fx->databasePath());
        QVERIFY(holder.open());
        {
            QProcess child;
            fx->runsHere(child);
            QProcessEnvironment env = child.processEnvironment();
            // With this variable set, main sends the child straight into backUpAsAnotherStation
            // instead of running the test suite.
            env.insert(QStringLiteral("PONDERIX_BACKUP_TO"), killed);
            child.setProcessEnvironment(env);
            // The child is this same test executable, started without arguments.
            child.start(QCoreApplication::applicationFilePath(), {});
            // Connected, it waits for the word; the lock is taken before it copies.
            QVERIFY(child.waitForReadyRead(20000));
            QCOMPARE(child.readLine().trimmed(), QByteArray("connected"));
            QSqlQuery lock(holder);
            // The lock is taken only after the child has connected, so its connection succeeds,
            // and only before the copy begins, so the copy stalls.
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            child.write("copy\n");
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(killed + QStringLiteral(".partial")), 10000);
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            // The lock is released only after the child is dead, so the backup can never finish.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        holder.close();
        // Dropping the last QSqlDatabase handle before removeDatabase avoids the "still in use"
        // warning.
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        // As the killed station left it: a partial copy, and SQLite's journal of it.
        fx->writeFile(QStringLiteral("backups/夜间.bak.partial-journal"), "journal of the copy");
        QVERIFY(QFile::exists(killed + QStringLiteral(".partial")));
        // The final name must not exist: an unfinished backup never appears under the target name.
        QVERIFY(!QFile::exists(killed));

        if (nextBackup) {
            QString error;
            QVERIFY2(DatabaseBackup::backupCentral(QStringLiteral("LocDB.mdb"),
                                                   backupPath(QStringLiteral("白天.bak")), &error),
                     qPrintable(error));
        } else {
            DatabaseBackup::removeLeftovers();
        }
        // Afterwards the backups folder holds only the new backup, or nothing; both the journal
        // and the partial file must be gone.
        QStringList expected;
        if (nextBackup)
            expected << QStringLiteral("白天.bak");
        QCOMPARE(QDir(fx->filePath(QStringLiteral("backups"))).entryList(QDir::Files), expected);
        // No BackupInProgress* file may remain at the top of the program folder either.
        QCOMPARE(QDir(fx->path()).entryList({QStringLiteral("BackupInProgress*")}, QDir::Files),
                 QStringList());
    }

    // An unreachable folder gives one critical message with a failure header and newline that
    // names the file, and writes an ErrorLog.txt entry tagged "TfmSysDataBase".
    void backupToAFolderThatCannotBeReached()
    {
        DatabaseMaintenanceForm form;
        edit(form, "Edit2")->setText(fx->filePath(QStringLiteral("no/such/folder/x.bak")));
        form.backUpDatabase();
        // The outcome, and why.
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().startsWith(QStringLiteral("数据库备份失败！\n")));
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("x.bak")));
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Critical);
        QVERIFY(fx->readFile(QStringLiteral("ErrorLog.txt")).contains("TfmSysDataBase"));
    }

    // The target equal to the live database file is refused with an exact message, and the marker
    // row shows the database was left alone.
    void backupOntoTheDatabaseItselfIsRefused()
    {
        DatabaseMaintenanceForm form;
        edit(form, "Edit2")->setText(fx->databasePath());
        form.backUpDatabase();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList({QStringLiteral("数据库备份失败！\n备份文件不能是数据库文件本身")}));
        QCOMPARE(operatorsNamed(QStringLiteral("备份前")), 1);
    }

    // Backup uses Edit1 (name) and Edit2 (path); restore uses Edit3 (backup file) and Edit4
    // (name). The "both empty" rows show the order of checks: backup complains about the name
    // first, restore about the backup file first.
    void emptyInput_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("backup, both empty") << true << ""
                                            << ""
                                            << "请输入备份的数据库名！";
        QTest::newRow("backup, no file") << true << "LocDB.mdb"
                                         << ""
                                         << "请输入备份路径和文件名！";
        QTest::newRow("backup, no name") << true << ""
                                         << "x.bak"
                                         << "请输入备份的数据库名！";
        QTest::newRow("restore, both empty") << false << ""
                                             << ""
                                             << "请输入已经备份的文件名！";
        QTest::newRow("restore, no name") << false << "x.bak"
                                          << ""
                                          << "请输入将要恢复的数据库名！";
        QTest::newRow("restore, no file") << false << ""
                                          << "LocDB.mdb"
                                          << "请输入已经备份的文件名！";
    }

    // Validation fails before any work is done: one critical message with an empty caption,
    // nothing written to backups and no error log.
    void emptyInput()
    {
        QFETCH(bool, backup);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        DatabaseMaintenanceForm form;
        edit(form, backup ? "Edit1" : "Edit3")->setText(first);
        edit(form, backup ? "Edit2" : "Edit4")->setText(second);
        if (backup)
            form.backUpDatabase();
        else
            form.restoreDatabase();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({message}));
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Critical);
        QVERIFY(MessageLayer::shown().first().caption.isEmpty());
        QVERIFY(QDir(fx->filePath(QStringLiteral("backups"))).isEmpty());
        QVERIFY(!QFile::exists(fx->filePath(QStringLiteral("ErrorLog.txt"))));
    }

    // The first restore is answered No and must change nothing. The second call has no queued
    // answer and goes ahead, showing the same question followed by the success message. After
    // that, the row added after the backup is gone and the marker is back.
    void restoreBringsTheBackupBack()
    {
        const QString file = backupPath(QStringLiteral("before.bak"));
        QVERIFY(DatabaseBackup::backupCentral(QStringLiteral("LocDB.mdb"), file));
        addOperator(QStringLiteral("0003"), QStringLiteral("备份后"));
        QCOMPARE(operatorsNamed(QStringLiteral("备份后")), 1);

        DatabaseMaintenanceForm form;
        edit(form, "Edit3")->setText(file);
        // Asked first, naming the backup, its date and what it replaces; No leaves everything.
        MessageLayer::queueAnswer(QMessageBox::No);
        form.restoreDatabase();
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Question);
        const QString question = MessageLayer::shownTexts().first();
        QVERIFY(question.contains(file));
        // The question shows the backup's modification time in yyyy-MM-dd hh:mm:ss form, taken
        // from the file itself.
        QVERIFY(question.contains(
            QFileInfo(file).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
        QVERIFY(question.contains(QStringLiteral("替换")));
        QCOMPARE(operatorsNamed(QStringLiteral("备份后")), 1);
        MessageLayer::clearShown();
        form.restoreDatabase();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({question, QStringLiteral("数据库恢复成功！")}));
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("Label6"))->text().isEmpty());
        // After the restore both the data module's main connection and the shared state report a
        // connection again.
        QVERIFY(DM().isMainConnected());
        QVERIFY(Shared().IsCenterConnected);
        QCOMPARE(operatorsNamed(QStringLiteral("备份后")), 0);
        QCOMPARE(operatorsNamed(QStringLiteral("备份前")), 1);
    }

    // Another station stays connected through the restore: it reads the restored rows and goes on writing.
    void restoreInPlaceKeepsOtherConnectionsWorking()
    {
        const QString file = backupPath(QStringLiteral("before.bak"));
        QVERIFY(DatabaseBackup::backupCentral(QStringLiteral("LocDB.mdb"), file));
        addOperator(QStringLiteral("0003"), QStringLiteral("备份后"));
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
            other.setDatabaseName(fx->databasePath());
            QVERIFY(other.open());
            QSqlQuery read(other);
            QVERIFY(read.exec(QStringLiteral("select count(*) from Operator where OpName='备份后'")) &&
                    read.next());
            QCOMPARE(read.value(0).toInt(), 1);
            // finish() releases this statement before the restore so the other connection keeps no
            // open read.
            read.finish();

            QString error;
            // restoreEmbedded replaces the file in place, so the "otherStation" connection is
            // never reopened.
            QVERIFY2(DatabaseRestore::restoreEmbedded(file, fx->databasePath(), &error), qPrintable(error));
            QVERIFY(read.exec(QStringLiteral(
                        "select count(*) from Operator where OpName in ('备份后', '备份前')")) &&
                    read.next());
            // Counting both names gives 1 because only the pre-backup marker exists in the
            // restored data.
            QCOMPARE(read.value(0).toInt(), 1);
            read.finish();
            QSqlQuery write(other);
            QVERIFY(write.exec(QStringLiteral("insert into Operator (OpNo, OpName, OpPwd, CreateTime) values "
                                              "('0009', '恢复后', '', '2024-01-01')")));
            // This station's own connection was never closed and sees both.
            QCOMPARE(operatorsNamed(QStringLiteral("恢复后")), 1);
            QCOMPARE(operatorsNamed(QStringLiteral("备份前")), 1);
            QVERIFY(DM().isMainConnected());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
    }

    // A station in the middle of writing keeps the file: the restore says so and changes nothing.
    void restoreThatCannotGetTheFileChangesNothing()
    {
        const QString file = backupPath(QStringLiteral("before.bak"));
        QVERIFY(DatabaseBackup::backupCentral(QStringLiteral("LocDB.mdb"), file));
        addOperator(QStringLiteral("0003"), QStringLiteral("备份后"));
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            other.setDatabaseName(fx->databasePath());
            QVERIFY(other.open());
            QSqlQuery lock(other);
            // "begin immediate" gives this connection a write lock that it holds until the
            // rollback below.
            QVERIFY(lock.exec(QStringLiteral("begin immediate")));
            QString error;
            // The restore is called with a last argument of 200 and must fail, reporting in its
            // error text that nothing was changed.
            QVERIFY(!DatabaseRestore::restoreEmbedded(file, fx->databasePath(), &error, 200));
            QVERIFY(error.contains(QStringLiteral("未作改动")));
            QVERIFY(lock.exec(QStringLiteral("rollback")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        // The row added after the backup is still there, so the failed restore touched nothing.
        QCOMPARE(operatorsNamed(QStringLiteral("备份后")), 1);
    }

    // One row is a file that exists but is not a database; the other is a file that does not exist
    // at all.
    void restoreFromAFileThatIsNoBackup_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("text file") << QByteArray("not a database") << true;
        QTest::newRow("missing file") << QByteArray() << false;
    }

    void restoreFromAFileThatIsNoBackup()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        if (exists)
            fx->writeFile(QStringLiteral("backups/bad.bak"), content);
        DatabaseMaintenanceForm form;
        edit(form, "Edit3")->setText(backupPath(QStringLiteral("bad.bak")));
        form.restoreDatabase();
        // Two messages: first the restore question that every restore asks, then the critical
        // failure naming bad.bak.
        QCOMPARE(MessageLayer::shownTexts().size(), 2);
        QVERIFY(MessageLayer::shownTexts().last().startsWith(QStringLiteral("数据库恢复失败！\n")));
        QVERIFY(MessageLayer::shownTexts().last().contains(QStringLiteral("bad.bak")));
        QCOMPARE(MessageLayer::shown().last().icon, MessageLayer::Icon::Critical);
        // A failed restore must leave the main connection open and the original data in place.
        QVERIFY(DM().isMainConnected());
        QCOMPARE(operatorsNamed(QStringLiteral("备份前")), 1);
        QVERIFY(fx->readFile(QStringLiteral("ErrorLog.txt")).contains("TfmSysDataBase"));
    }

    void fileButtons_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("backup file chosen") << true << "/srv/x.bak";
        QTest::newRow("backup file cancelled") << true << "";
        QTest::newRow("restore file chosen") << false << "/srv/y.bak";
        QTest::newRow("restore file cancelled") << false << "";
    }

    // A chosen name is queued and must land in the field. On cancel nothing is queued and the
    // field ends up empty, replacing "before". Either way exactly one file dialog is recorded, of
    // kind "save" for backup or "open" for restore.
    void fileButtons()
    {
        QFETCH(bool, backup);
        QFETCH(QString, chosen);
        DatabaseMaintenanceForm form;
        QLineEdit *target = edit(form, backup ? "Edit2" : "Edit3");
        target->setText(QStringLiteral("before"));
        if (!chosen.isEmpty())
            MessageLayer::queueFileName(chosen);
        if (backup)
            form.chooseBackupDestination();
        else
            form.chooseBackupToRestore();
        QCOMPARE(target->text(), chosen);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QCOMPARE(MessageLayer::shown().first().kind, QLatin1String(backup ? "save" : "open"));
    }

    void openedByTheSettingsFormAndTheMainWindow()
    {
        QStringList opened;
        // Every modal dialog goes through this runner. The login form is filled in as operator
        // 0001 with the admin password and its own result is returned; any other dialog only
        // records its class name and is rejected.
        ModalRunner::setRunner([&opened](QDialog &d) {
            if (auto *login = qobject_cast<LoginForm *>(&d)) {
                login->setCode(QStringLiteral("0001"));
                login->lookUpOperator();
                login->setPassword(ProgramFolderFixture::AdminPassword);
                login->logIn();
                return d.result();
            }
            opened << QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        MainWindow main;
        QVERIFY(main.loggedIn());
        main.openDatabaseMaintenance();
        main.openDatabaseMaintenance();
        // The third opening goes through the main window's hooks instead of its own slot; all
        // three must open the same form class.
        mainWindowHooks(&main).showDatabaseForm(&main);
        QCOMPARE(opened, QStringList({QStringLiteral("DatabaseMaintenanceForm"),
                                      QStringLiteral("DatabaseMaintenanceForm"),
                                      QStringLiteral("DatabaseMaintenanceForm")}));
    }
};

namespace {

// Run as another station of the test's folder: one backup to the file named by PONDERIX_BACKUP_TO, as
// the maintenance form makes it; the test kills it on the way.
int backUpAsAnotherStation(int argc, char **argv)
{
    // The child needs only a core application, since it runs no widgets.
    QCoreApplication app(argc, argv);
    createDataModule();
    const QString database = ProgramFolder::filePath(QStringLiteral("LocDB/LocDB.mdb"));
    // Exit codes tell failures apart: 2 if the connection fails, 3 if stdin closes before the word
    // comes, 1 if the backup fails, 0 on success.
    if (!ConnectDB(LocPara::accessConnectionString(database, QString())))
        return 2;
    std::puts("connected");
    // stdout is a pipe to the parent, so it is flushed at once, or waitForReadyRead in the test
    // would never see "connected".
    std::fflush(stdout);
    // Any line, or even end of input after some bytes, starts the copy; the word's content is
    // never checked, and 16 bytes holds "copy\n".
    char word[16];
    if (!std::fgets(word, sizeof word, stdin))
        return 3;
    const bool done = DatabaseBackup::backupCentral(QStringLiteral("LocDB.mdb"),
                                                    qEnvironmentVariable("PONDERIX_BACKUP_TO"));
    destroyDataModule();
    return done ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Child mode is chosen before any QApplication is made, so the station run never builds the
    // widget application or the test object.
    if (qEnvironmentVariableIsSet("PONDERIX_BACKUP_TO"))
        return backUpAsAnotherStation(argc, argv);
    QApplication app(argc, argv);
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_backup.moc"

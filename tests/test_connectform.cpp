/*
 * Tests the connection form, which checks the typed values through a replaceable connection tester
 * before it writes anything to LocPara.ini, and which restores the central database file from a
 * backup. Each test gets a fresh ProgramFolderFixture in init, connected, with its station
 * parameters read into the shared state. cleanup removes the tester and drops the fixture, so
 * neither reaches the next test. Tests find the form's line edits by object name and call its
 * slots directly. They judge the outcome by the messages MessageLayer recorded, the ini file on
 * disk, the error log and the number of Operator rows, which the fixture starts at 2.
 */
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/forms/connectform.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/cipher.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"

#include "programfolderfixture.h"
#include "stationfile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

// The connection form: values tested on their own connection before they are saved, and the restore.
class TestConnectForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;
    // Every connection string the installed tester received, in call order. init clears it, so the
    // counts belong to one test.
    QStringList tested;

    // Puts text into the form's line edit with the given object name. QVERIFY2 reports the name if
    // the form has no such child.
    static void type(ConnectForm &form, const char *name, const QString &text)
    {
        QLineEdit *edit = form.findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY2(edit, name);
        edit->setText(text);
    }

    // Reads a [DB] key from the file on disk at each call, so it sees what the form saved, not the
    // shared values that init read.
    QString locPara(const QString &key) const
    {
        return IniFile(fx->filePath(QStringLiteral("LocPara.ini"))).readString(QStringLiteral("DB"), key);
    }

    // Counts Operator rows through the main connection. It returns -1 when the query cannot be
    // made or yields no row, so a lost connection fails the comparisons with 2 or 3.
    int operatorCount()
    {
        QSqlQuery *q = SelectInfo(QStringLiteral("select count(*) from Operator"));
        if (!q || !q->next())
            return -1;
        return q->value(0).toInt();
    }

private slots:
    // The form takes its initial field values from the shared state. ReadLocPara fills that state
    // from the fixture's LocPara.ini after the connection is open.
    void init()
    {
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        tested.clear();
    }

    void cleanup()
    {
        // The tester is static on ConnectForm. An empty function removes it, so a later test that
        // installs none is not answered by this test's lambda.
        ConnectForm::setConnectionTester({});
        fx.reset();
    }

    // The form fills its fields when it is constructed, so the password must be set in the shared
    // state before the form is built. The password field shows it masked.
    void opensWithTheSharedValues()
    {
        Shared().DbPassword = QStringLiteral("pw");
        ConnectForm form;
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtServerName"))->text(),
                 QStringLiteral("local"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtDatabaseName"))->text(),
                 QStringLiteral("Ponderix"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtUserName"))->text(), QStringLiteral("sa"));
        auto *password = form.findChild<QLineEdit *>(QStringLiteral("edtPassword"));
        QCOMPARE(password->text(), QStringLiteral("pw"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    void failedTestSavesNothing()
    {
        // The central connection is open already: a bare ConnectDB would have reported success.
        ConnectForm::setConnectionTester([this](const QString &cs, QString *error) {
            // Stands in for a real login: it records the string and fails with a server-style
            // message.
            tested << cs;
            *error = QStringLiteral("Login failed for user 'sa'");
            return false;
        });
        ConnectForm form;
        type(form, "edtServerName", QStringLiteral("db01"));
        type(form, "edtPassword", QStringLiteral("secret"));
        // On failure the form shows one message and writes nothing. ServerName keeps the fixture's
        // "local" and Password stays empty, although db01 and secret were typed.
        form.connectDatabase();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("连接失败!")}));
        QCOMPARE(locPara(QStringLiteral("ServerName")), QStringLiteral("local"));
        QVERIFY(locPara(QStringLiteral("Password")).isEmpty());
        QCOMPARE(tested.size(), 1);
        // Only the start is compared. The user is the shared "sa" because that field was not
        // typed.
        QVERIFY(tested.first().startsWith(QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Password=secret;")));
        const QByteArray log = fx->readFile(QStringLiteral("ErrorLog.txt"));
        QVERIFY(log.contains("mdPublic=>ConnectDB"));
        // The failure is logged under the ConnectDB routine name, and the typed password must not
        // appear in the log.
        QVERIFY(!log.contains("secret"));
    }

    void testedValuesAreSaved()
    {
        ConnectForm::setConnectionTester([this](const QString &cs, QString *) {
            tested << cs;
            return true;
        });
        ConnectForm form;
        type(form, "edtServerName", QStringLiteral("db01"));
        type(form, "edtDatabaseName", QStringLiteral("Weigh"));
        type(form, "edtUserName", QStringLiteral("scale"));
        type(form, "edtPassword", QStringLiteral("secret"));
        form.connectDatabase();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("连接成功!")}));
        // Exactly one test is made, with the fields in the order User ID, Password, Initial
        // Catalog, Data Source, each exactly as typed.
        QCOMPARE(tested, QStringList({QStringLiteral("Provider=SQLOLEDB.1;User ID=scale;Password=secret;"
                                                     "Initial Catalog=Weigh;Data Source=db01")}));
        QCOMPARE(locPara(QStringLiteral("ServerName")), QStringLiteral("db01"));
        QCOMPARE(locPara(QStringLiteral("DatabaseName")), QStringLiteral("Weigh"));
        QCOMPARE(locPara(QStringLiteral("UserName")), QStringLiteral("scale"));
        // The password is stored sealed. Its plain text appears nowhere in the file's bytes, and
        // OpenSealedText turns the stored value back into it.
        QVERIFY(!fx->readFile(QStringLiteral("LocPara.ini")).contains("secret"));
        QCOMPARE(OpenSealedText(locPara(QStringLiteral("Password"))), QStringLiteral("secret"));
        // A successful test also marks the central connection as up.
        QVERIFY(Shared().IsCenterConnected);
        // The shared values follow the file only when it is read again.
        QCOMPARE(Shared().DbServerName, QStringLiteral("local"));

        // A second set after a success is saved too.
        type(form, "edtServerName", QStringLiteral("db02"));
        // The same form can connect again after a success, and this second run saves the new
        // server name.
        form.connectDatabase();
        QCOMPARE(locPara(QStringLiteral("ServerName")), QStringLiteral("db02"));
    }

    // The names go into LocPara.ini as typed, whatever their characters, and the whole file reads back:
    // every other value stays. A name the file cannot hold is refused naming its field, before anything is
    // tried or written.
    void namesOfAnyCharactersReadBackWhole_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("refused"); // the start of the message; empty when saved
        // The rows range from common Chinese names to the euro sign, an emoji and a character
        // outside the Basic Multilingual Plane. Each is expected to be saved and to read back
        // unchanged.
        QTest::newRow("GBK") << "磅房服务器"
                             << "称重数据"
                             << "管理员"
                             << "";
        QTest::newRow("euro") << "服务器€"
                              << "出货€"
                              << "€user"
                              << "";
        QTest::newRow("emoji") << "db😀"
                               << "称重😀"
                               << "sa"
                               << "";
        QTest::newRow("GB18030 only") << "\U00020000"
                                      << "㐀库"
                                      << "sa"
                                      << "";
        QTest::newRow("short GBK names") << "叶石"
                                         << "毛"
                                         << "A毛"
                                         << "";
        // A control character in the database name is refused. So is a line break in the server
        // name, which would otherwise start a new line in the ini file that reads as a "[Login]"
        // section. Each refusal message names its field.
        QTest::newRow("control character") << "db01"
                                           << "We\x01igh"
                                           << "sa"
                                           << "“数据库名”不能含有控制字符";
        QTest::newRow("line break") << "db01\r\n[Login]"
                                    << "Weigh"
                                    << "sa"
                                    << "“服务器名”不能含有换行";
    }
    void namesOfAnyCharactersReadBackWhole()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, refused);
        ConnectForm::setConnectionTester([this](const QString &cs, QString *) {
            tested << cs;
            return true;
        });
        const QString path = fx->filePath(QStringLiteral("LocPara.ini"));
        // The raw bytes are kept to prove that a refused name leaves the file unchanged byte for
        // byte.
        const QByteArray before = fx->readFile(QStringLiteral("LocPara.ini"));
        // Starts from every key and value the file holds now, so the final comparison catches any
        // other value the save changes or drops.
        QMap<QString, QString> expected = StationFileValues(path);
        ConnectForm form;
        type(form, "edtServerName", server);
        type(form, "edtDatabaseName", database);
        type(form, "edtUserName", user);
        type(form, "edtPassword", QStringLiteral("secret"));
        form.connectDatabase();
        // A refused name shows exactly one message, never reaches the tester and leaves the file
        // as it was.
        if (!refused.isEmpty()) {
            QCOMPARE(MessageLayer::shownTexts().size(), 1);
            QVERIFY2(MessageLayer::shownTexts().first().startsWith(refused),
                     qPrintable(MessageLayer::shownTexts().first()));
            QVERIFY(tested.isEmpty());
            QCOMPARE(fx->readFile(QStringLiteral("LocPara.ini")), before);
            return;
        }
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("连接成功!")}));
        // Only the three names are expected to change. Password is removed from both maps because
        // its sealed text can only be checked by opening it.
        expected.insert(QStringLiteral("DB/ServerName"), server);
        expected.insert(QStringLiteral("DB/DatabaseName"), database);
        expected.insert(QStringLiteral("DB/UserName"), user);
        expected.remove(QStringLiteral("DB/Password"));
        bool readable = false;
        // The values count only if StationFileValues sets readable.
        QMap<QString, QString> after = StationFileValues(path, &readable);
        QVERIFY(readable);
        QCOMPARE(OpenSealedText(after.take(QStringLiteral("DB/Password"))), QStringLiteral("secret"));
        QCOMPARE(after, expected);
    }

    void restoreNeedsBothNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        // Each row leaves one of the two restore fields empty, and the expected message asks for
        // the missing one.
        QTest::newRow("no file") << ""
                                 << "Ponderix"
                                 << "请输入已经备份的文件名！";
        QTest::newRow("no database") << "x.bak"
                                     << ""
                                     << "请输入将要恢复的数据库名！";
    }

    void restoreNeedsBothNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, database);
        QFETCH(QString, message);
        ConnectForm form;
        // Edit3 holds the backup file name and Edit4 the database name. A missing one is refused
        // with a critical message, while the main connection stays open and the data is untouched.
        type(form, "Edit3", file);
        type(form, "Edit4", database);
        form.restoreDatabase();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({message}));
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Critical);
        QVERIFY(DM().isMainConnected());
        QCOMPARE(operatorCount(), 2);
    }

    void restoreTheEmbeddedDatabase()
    {
        const QString backup = fx->filePath(QStringLiteral("Ponderix.bak"));
        // The backup is a plain copy of the live file with two operators. The insert then raises
        // the live count to 3, so a successful restore shows as a return to 2.
        QVERIFY(QFile::copy(fx->databasePath(), backup));
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into Operator (OpNo, OpName, OpPwd) values ('0009', 'x', '')")));
        QCOMPARE(operatorCount(), 3);

        ConnectForm form;
        // The queued name is what the file dialog returns, so chooseBackupFile puts it into Edit3.
        MessageLayer::queueFileName(backup);
        form.chooseBackupFile();
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(), backup);
        type(form, "Edit4", QStringLiteral("Ponderix"));
        // Clears earlier messages so that only the restore's messages are counted.
        MessageLayer::clearShown();
        form.restoreDatabase();
        // Two messages are shown: a question that mentions replacing, then the success message.
        QCOMPARE(MessageLayer::shownTexts().size(), 2);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("替换")));
        QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("数据库恢复成功！"));
        QVERIFY(DM().isMainConnected());
        QVERIFY(Shared().IsCenterConnected);
        QCOMPARE(operatorCount(), 2);
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("Label7"))->text().isEmpty());
        // The local connection on the same file follows it.
        QSqlQuery *q = LocSelectInfo(QStringLiteral("select count(*) from Operator"));
        QVERIFY(q && q->next());
        QCOMPARE(q->value(0).toInt(), 2);
    }

    void restoreRefusesAFileThatIsNoDatabase()
    {
        // The bytes begin like an SQLite file but the rest is junk. The restore must fail with a
        // message that names the file and must leave the live data in place.
        fx->writeFile(QStringLiteral("broken.bak"),
                      QByteArray("SQLite format 3") + QByteArray(1, '\0') + "garbage");
        ConnectForm form;
        type(form, "Edit3", fx->filePath(QStringLiteral("broken.bak")));
        type(form, "Edit4", QStringLiteral("Ponderix"));
        form.restoreDatabase();
        QCOMPARE(MessageLayer::shownTexts().size(), 2);
        QVERIFY(MessageLayer::shownTexts().last().startsWith(QStringLiteral("数据库恢复失败！\n")));
        QVERIFY(MessageLayer::shownTexts().last().contains(QStringLiteral("broken.bak")));
        QVERIFY(DM().isMainConnected());
        QCOMPARE(operatorCount(), 2);
    }

    // An intact SQLite file of something else would replace the whole database: it is refused, and says why.
    void restoreRefusesAForeignDatabase()
    {
        const QString foreign = fx->filePath(QStringLiteral("foreign.bak"));
        {
            // The foreign file is built on its own named connection inside a block, so the handle
            // is gone before removeDatabase. Qt warns about a connection that is still in use and
            // does not remove it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            db.setDatabaseName(foreign);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("create table notes (x text)")));
            QVERIFY(q.exec(QStringLiteral("insert into notes values ('a')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        ConnectForm form;
        type(form, "Edit3", foreign);
        type(form, "Edit4", QStringLiteral("Ponderix"));
        form.restoreDatabase();
        QVERIFY(MessageLayer::shownTexts().last().startsWith(QStringLiteral("数据库恢复失败！\n")));
        QVERIFY(MessageLayer::shownTexts().last().contains(QStringLiteral("不是本系统的数据库")));
        QCOMPARE(operatorCount(), 2);
    }

    void restoreAnsweredNoChangesNothing()
    {
        const QString backup = fx->filePath(QStringLiteral("Ponderix.bak"));
        QVERIFY(QFile::copy(fx->databasePath(), backup));
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into Operator (OpNo, OpName, OpPwd) values ('0009', 'x', '')")));
        ConnectForm form;
        type(form, "Edit3", backup);
        type(form, "Edit4", QStringLiteral("Ponderix"));
        // The replacement question is answered No. Only that question is shown, and the count
        // stays at 3 from the insert.
        MessageLayer::queueAnswer(QMessageBox::No);
        form.restoreDatabase();
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QCOMPARE(operatorCount(), 3);
    }

    // A central file that is empty, overwritten or gone keeps the station offline; the connection form
    // restores it from a backup and connects the station, typed and clicked as a supervisor does.
    void restoreOntoAnUnusableCentralFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("0-byte file") << "empty";
        QTest::newRow("random bytes") << "random";
        QTest::newRow("missing file") << "missing";
    }

    void restoreOntoAnUnusableCentralFile()
    {
        QFETCH(QString, damage);
        const QString backup = fx->filePath(QStringLiteral("Ponderix.bak"));
        QVERIFY(QFile::copy(fx->databasePath(), backup));
        // Both connections are closed and the flag is cleared, so the station is offline before
        // its file is damaged. Every row removes the file, then writes it empty, writes it as
        // noise, or leaves it missing.
        DM().closeMain();
        DM().closeLocal();
        Shared().IsCenterConnected = false;
        QFile::remove(fx->databasePath());
        if (damage == QLatin1String("empty"))
            fx->writeFile(QStringLiteral("LocDB/LocDB.mdb"), QByteArray());
        else if (damage == QLatin1String("random")) {
            // 8192 bytes from a fixed formula, so every run writes the same content.
            QByteArray noise(8192, '\0');
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 7919 + 13) % 251);
            fx->writeFile(QStringLiteral("LocDB/LocDB.mdb"), noise);
        }

        ConnectForm form;
        // The form is shown and active so that the key clicks arrive as typed input. Each edit's
        // focus is checked first, because keyClicks types into whichever widget has focus.
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        for (const auto &[name, text] :
             {std::pair{"Edit3", backup}, std::pair{"Edit4", QStringLiteral("Ponderix")}}) {
            auto *edit = form.findChild<QLineEdit *>(QLatin1String(name));
            edit->setFocus();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
            QTest::keyClicks(QApplication::focusWidget(), text);
        }
        MessageLayer::clearShown();
        // The restore goes through the button click, as a person would start it, not through a
        // direct slot call.
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button3")), Qt::LeftButton);
        QCOMPARE(MessageLayer::shownTexts().size(), 2);
        QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("数据库恢复成功！"));
        QVERIFY(DM().isMainConnected());
        QVERIFY(Shared().IsCenterConnected);
        QCOMPARE(operatorCount(), 2);
        // A successful restore leaves no ".restoring" file beside the database.
        QVERIFY(!QFile::exists(fx->databasePath() + QStringLiteral(".restoring")));
    }

    // Another station goes on saving while this one restores: none of its saves fails, and every save it
    // made after the restore took the file is there: what is missing is a run of its first saves, which
    // the restore replaced as it said it would.
    void anotherStationSavingDuringTheRestoreLosesNothing()
    {
        const QString saver = QStringLiteral(PONDERIX_BINARY_DIR "/weighingsaver");
        if (!QFileInfo::exists(saver))
            QSKIP("the tool is not built");
        // Enough saves that the other station is still at work when the restore has run.
        constexpr int Saves = 4000;
        const QString backup = fx->filePath(QStringLiteral("Ponderix.bak"));
        QVERIFY(QFile::copy(fx->databasePath(), backup));
        QProcess other;
        fx->runsHere(other);
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The other process writes Saves rows into the same database file, with "B" as its third
        // argument.
        other.start(saver, {fx->databasePath(), QString::number(Saves), QStringLiteral("B")});
        QVERIFY(other.waitForStarted());
        // The restore starts once the other station has saved something.
        const auto saved = [] {
            QSqlQuery *q = SelectInfo(QStringLiteral("select count(*) from DICT_CZJL_first"));
            const int n = q && q->next() ? q->value(0).toInt() : -1;
            if (q)
                q->finish();
            return n;
        };
        // Waits for at least 5 saved rows. It also stops if the process ends, in which case the
        // check that follows fails instead of waiting forever.
        while (saved() < 5 && other.state() == QProcess::Running)
            QTest::qWait(20);
        QCOMPARE(other.state(), QProcess::Running);
        ConnectForm form;
        type(form, "Edit3", backup);
        type(form, "Edit4", QStringLiteral("Ponderix"));
        form.restoreDatabase();
        QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("数据库恢复成功！"));
        QCOMPARE(other.state(), QProcess::Running);
        // Allows up to 240000 ms for the remaining saves to finish.
        QVERIFY(other.waitForFinished(240000));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 0);

        QSqlQuery *q = SelectInfo(QStringLiteral("select 车号 from DICT_CZJL_first"));
        QVERIFY(q);
        QList<int> numbers;
        while (q->next())
            numbers << q->value(0).toString().mid(1).toInt();
        q->finish();
        std::sort(numbers.begin(), numbers.end());
        QVERIFY(!numbers.isEmpty());
        // Fewer than Saves rows proves some were replaced. The last number being Saves - 1 proves
        // the final save survived. last - first + 1 equal to the row count proves there is no gap.
        // For example, rows 37 to 3999 make 3963 rows, so only an initial run of saves is missing.
        QVERIFY2(numbers.size() < Saves, "the restore replaced nothing");
        QCOMPARE(numbers.last(), Saves - 1);
        QCOMPARE(numbers.last() - numbers.first() + 1, numbers.size());
        QCOMPARE(operatorCount(), 2);
        // The file must still pass SQLite's integrity check after the concurrent writes and the
        // restore.
        QSqlQuery *check = SelectInfo(QStringLiteral("pragma integrity_check"));
        QVERIFY(check && check->next());
        QCOMPARE(check->value(0).toString(), QStringLiteral("ok"));
        check->finish();
    }

    void cancelledFileDialogEmptiesTheField()
    {
        ConnectForm form;
        type(form, "Edit3", QStringLiteral("old.bak"));
        // No file name is queued, so the dialog returns an empty name, which empties the field
        // instead of keeping "old.bak".
        form.chooseBackupFile();
        QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text().isEmpty());
    }
};

QTEST_MAIN(TestConnectForm)
#include "test_connectform.moc"

/*
 * Runs RunStartupSteps against a throwaway program folder made by ProgramFolderFixture, then
 * checks the outcome (Continue or EndProgram), the values in Shared(), the data module's
 * connections and the messages MessageLayer recorded. Each test builds its fixture before
 * start-up, because the fixture supplies the station file and the database file that start-up
 * reads. hooks() stands in for the connection and station forms with counters, so a test can
 * assert how often each form would have opened. Questions that start-up asks are answered ahead of
 * time with MessageLayer::queueAnswer, in the order they will be asked. One test runs the built
 * program as its own process to see how it ends before any window opens.
 */
#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/startup.h"
#include "frame/locpara.h"
#include "frame/sharedstate.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/textcodec.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The start-up steps and every way they end.
class TestStartup : public QObject
{
    Q_OBJECT

    int m_connectForms = 0;
    // Each counter goes up once per call to the matching form hook. hooks() sets both back to
    // zero, so read them only after the RunStartupSteps that used those hooks.
    int m_stationForms = 0;

    // The hooks only count how often each form is asked for and never show one. The lambdas
    // capture this, so the hooks must not outlive the test object.
    StartupHooks hooks()
    {
        m_connectForms = 0;
        m_stationForms = 0;
        StartupHooks h;
        h.showConnectForm = [this] { ++m_connectForms; };
        h.showStationForm = [this] { ++m_stationForms; };
        return h;
    }

    // Decodes the fixture folder's error log from GBK, the encoding these tests read the log in.
    static QString errorLog(const ProgramFolderFixture &fx)
    {
        return TextCodec::fromGbk(fx.readFile(QStringLiteral("ErrorLog.txt")));
    }

private slots:
    // With the fixture's default station file, neither form opens, the main and local databases
    // both open and no message is shown. The defaults asserted here (one indicator, other station,
    // station 1 on port 1) are the baseline that later tests vary.
    void normalStationStartsConnected()
    {
        ProgramFolderFixture fx;
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::Continue);
        QCOMPARE(m_connectForms, 0);
        QCOMPARE(m_stationForms, 0);
        QVERIFY(Shared().IsCenterConnected);
        QVERIFY(DM().isMainConnected());
        QVERIFY(DM().LocConnect().isOpen());
        QCOMPARE(Shared().VersionText, QStringLiteral("版本号：V6.02 "));
        QCOMPARE(Shared().VersionTag, QStringLiteral("v6.02"));
        QCOMPARE(Shared().Weighing.scaleCount, IndicatorCount::One);
        QCOMPARE(Shared().Role, StationRole::Other);
        QCOMPARE(Shared().CurSoftNo, QStringLiteral("1"));
        QCOMPARE(Shared().CurSoftComm, 1);
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // Each build names its own version on the splash, the status bar, the About box and the login.
    void versionOfEachBuild_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        // Each row pairs the edition flag with the version text and the lower-case tag expected
        // for that edition.
        QTest::newRow("full") << false << "版本号：V6.02 "
                              << "v6.02";
        QTest::newRow("plain") << true << "版本号：V6.30 "
                               << "v6.30";
    }
    void versionOfEachBuild()
    {
        QFETCH(bool, plain);
        // The edition goes back to Full straight after RunStartupSteps and before any QCOMPARE. A
        // failing QCOMPARE returns at once, so resetting later could leave the following tests on
        // the plain edition.
        setEdition(plain ? Edition::Plain : Edition::Full);
        ProgramFolderFixture fx;
        QString splash;
        StartupHooks h = hooks();
        // Keeps the text handed to the splash hook so it can be compared with the shared version
        // text.
        h.showVersion = [&splash](const QString &text) { splash = text; };
        const StartupOutcome outcome = RunStartupSteps(h);
        setEdition(Edition::Full);
        QCOMPARE(outcome, StartupOutcome::Continue);
        QTEST(Shared().VersionText, "text");
        QTEST(splash, "text");
        QTEST(Shared().VersionTag, "tag");
    }

    void missingLocParaReadsDefaults()
    {
        ProgramFolderFixture::Options o;
        // Without LocPara.ini both the connection values and the station number are missing, so
        // start-up asks for both forms.
        o.writeLocPara = false;
        ProgramFolderFixture fx(o);
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::Continue);
        // Connection values missing: the connection form first; then the Access file in the program folder.
        QCOMPARE(m_connectForms, 1);
        QVERIFY(Shared().IsCenterConnected);
        // Start-up falls back to the embedded file in the program folder, not to a SQL Server
        // central database.
        QVERIFY(!Shared().SqlServerCentral);
        QCOMPARE(QFileInfo(DM().mainConnect().databaseName()).canonicalFilePath(),
                 QFileInfo(fx.databasePath()).canonicalFilePath());
        // No station number: the station form, then the notice, and start-up goes on.
        QCOMPARE(m_stationForms, 1);
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("本系统参数设置不正确，请稍后设置！")});
    }

    void blankDptbOpensNoLocalDatabase()
    {
        ProgramFolderFixture fx;
        // A dptb of only spaces counts as blank. No local database opens, yet the main connection
        // still succeeds and start-up goes on.
        fx.setLocPara(QStringLiteral("DB"), QStringLiteral("dptb"), QStringLiteral("   "));
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::Continue);
        QVERIFY(!DM().LocConnect().isOpen());
        QVERIFY(DM().isMainConnected());
    }

    void missingDptbResolvesAgainstTheCurrentFolder()
    {
        ProgramFolderFixture fx;
        // With no dptb, the default relative path resolves against the current folder, which here
        // is the fixture's folder, so it names the fixture's database file.
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::Continue);
        QCOMPARE(QFileInfo(DM().LocConnect().databaseName()).canonicalFilePath(),
                 QFileInfo(fx.databasePath()).canonicalFilePath());

        // Started from another folder, the relative default names a file that is not there: start-up ends.
        destroyDataModule();
        createDataModule();
        QTemporaryDir elsewhere;
        // Moving the current folder makes the same relative default point into an empty temporary
        // folder. The error log is still read from the fixture's folder, so the log location does
        // not follow the current folder.
        QDir::setCurrent(elsewhere.path());
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::EndProgram);
        QVERIFY(errorLog(fx).contains(QStringLiteral("mdPublic->PubInit")));
        // Start-up does not create the missing local file in its place.
        QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("LocDB/LocDB.mdb"))));
    }

    void softCommThatIsNoIntegerEndsTheProgram()
    {
        ProgramFolderFixture fx;
        // "COM1" is not an integer, so reading SoftComm fails during initialisation and start-up
        // ends.
        fx.setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("SoftComm"), QStringLiteral("COM1"));
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::EndProgram);
        const QStringList lines = errorLog(fx).split(QStringLiteral("\r\n"));
        // Said in Chinese, naming the file and the key.
        const QString notAnInteger = QStringLiteral("“%1”中 [ThisSoft] SoftComm 的值“COM1”不是整数")
                                         .arg(fx.filePath(QStringLiteral("LocPara.ini")));
        // The log is split on CRLF. The first three lines are skipped, and entries 3 to 8 are the
        // three section headers, each followed by its value.
        QCOMPARE(lines.mid(3, 6),
                 (QStringList{QStringLiteral("[出错函数]"), QStringLiteral("mdPublic->PubInit"),
                              QStringLiteral("[错误分析]"), QStringLiteral("系统初始化数据库连接异常"),
                              QStringLiteral("[异常信息]"), notAnInteger}));
        // Start-up fails before the main connection is tried and before the connection form is
        // offered.
        QVERIFY(!DM().isMainConnected());
        QCOMPARE(m_connectForms, 0);
        // After the log entry the operator is told, not left with a program that just vanishes.
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList({QStringLiteral("系统初始化数据库连接异常：") + notAnInteger}));
        // The operator's message carries the critical icon.
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Critical);
    }

    // Each start-up failure ends in a message naming the file and what to do.
    void failuresAreShown_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("advice");
        // Each row gives the kind of failure, the file the message must name (only its file name
        // is matched) and a phrase of advice the same message must contain.
        QTest::newRow("central file missing") << "central-missing"
                                              << "gone/Central.mdb"
                                              << "ponderix-mkdb";
        QTest::newRow("central file empty") << "central-empty"
                                            << "Central.mdb"
                                            << "ponderix-mkdb";
        QTest::newRow("central file no database") << "central-garbage"
                                                  << "Central.mdb"
                                                  << "ponderix-mkdb";
        QTest::newRow("local file missing") << "local-missing"
                                            << "gone/Local.mdb"
                                            << "dptb";
        QTest::newRow("error log unwritable") << "errorlog"
                                              << "ErrorLog.txt"
                                              << "写权限";
    }

    void failuresAreShown()
    {
        QFETCH(QString, what);
        QFETCH(QString, named);
        QFETCH(QString, advice);
        ProgramFolderFixture fx;
        // Writes the given bytes as the central file and points [DB] path at it; used for the
        // empty-file and unusable-file rows.
        const auto central = [&fx](const QByteArray &bytes) {
            fx.writeFile(QStringLiteral("Central.mdb"), bytes);
            fx.setLocPara(QStringLiteral("DB"), QStringLiteral("path"),
                          fx.filePath(QStringLiteral("Central.mdb")));
        };
        // For the missing-central row, path names a file inside a folder that does not exist.
        if (what == QLatin1String("central-missing"))
            fx.setLocPara(QStringLiteral("DB"), QStringLiteral("path"), fx.filePath(named));
        else if (what == QLatin1String("central-empty"))
            central(QByteArray());
        else if (what == QLatin1String("central-garbage"))
            central(QByteArray(4096, 'x'));
        else if (what == QLatin1String("local-missing"))
            fx.setLocPara(QStringLiteral("DB"), QStringLiteral("dptb"), fx.filePath(named));
        else {
            // A folder in the log file's place, and a start-up that fails.
            QVERIFY(QDir(fx.path()).mkdir(QStringLiteral("ErrorLog.txt")));
            // A SoftComm that is not an integer makes start-up fail, so it has to write the log
            // where only a folder stands.
            fx.setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("SoftComm"), QStringLiteral("x"));
        }
        // Queued in the order start-up asks: acknowledge the failure message, then No to checking
        // the configuration, then No to running offline. That way no form opens and start-up ends.
        MessageLayer::queueAnswer(QMessageBox::Ok);
        MessageLayer::queueAnswer(QMessageBox::No);
        MessageLayer::queueAnswer(QMessageBox::No);
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::EndProgram);
        QVERIFY(!MessageLayer::shown().isEmpty());
        bool found = false;
        // The row passes if any one message names the file and also gives the advice. On failure,
        // every shown text is joined into the report.
        for (const MessageLayer::Shown &m : MessageLayer::shown())
            found = found || (m.text.contains(QFileInfo(named).fileName()) && m.text.contains(advice));
        QVERIFY2(found, qPrintable(MessageLayer::shownTexts().join(QLatin1Char('|'))));
        QVERIFY(!Shared().IsCenterConnected);
        if (what.startsWith(QLatin1String("central"))) {
            // The error log's entry comes first, and nothing was made or mended in the file's place.
            QVERIFY(errorLog(fx).contains(QStringLiteral("mdPublic=>ConnectDB")));
            QCOMPARE(MessageLayer::shown().at(1).text,
                     QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？"));
        }
        if (what == QLatin1String("central-empty"))
            QCOMPARE(QFileInfo(fx.filePath(named)).size(), 0);
    }

    // Another station holds the central file locked longer than a connection waits (a restore, a stuck
    // program): the file is sound, and the message says so and what to do, not that it is no database.
    void aCentralFileLockedByAnotherStationSaysSo_data()
    {
        QTest::addColumn<QString>("dptb");
        QTest::newRow("also the local database") << QString();
        QTest::newRow("no local database") << QStringLiteral(" ");
    }
    // One answer per row: a null value keeps the fixture's dptb, so the locked file is also the
    // local database. A single space leaves no local database at all.
    void aCentralFileLockedByAnotherStationSaysSo()
    {
        QFETCH(QString, dptb);
        ProgramFolderFixture fx;
        if (!dptb.isNull())
            fx.setLocPara(QStringLiteral("DB"), QStringLiteral("dptb"), dptb);
        {
            // A second SQLite connection under its own name starts an exclusive transaction on the
            // fixture's database file. That holds the file locked for the whole start-up.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(fx.databasePath());
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            MessageLayer::queueAnswer(QMessageBox::Ok);
            MessageLayer::queueAnswer(QMessageBox::No);
            MessageLayer::queueAnswer(QMessageBox::No);
            QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::EndProgram);
            // The lock is released and the connection closed inside the block, so no QSqlDatabase
            // copy is still alive when removeDatabase runs after it.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        const QString text = MessageLayer::shownTexts().join(QLatin1Char('|'));
        // The message must name the locked file, say it is locked and say to connect later. It
        // must not call the file unusable or advise recreating it.
        QVERIFY2(text.contains(QStringLiteral("LocDB.mdb")) &&
                     text.contains(QStringLiteral("正被另一个站点锁定")) &&
                     text.contains(QStringLiteral("请稍后再连接")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("不是可用的数据库文件")) &&
                     !text.contains(QStringLiteral("ponderix-mkdb")),
                 qPrintable(text));
        QVERIFY(!Shared().IsCenterConnected);
    }

    // A station file saved by a common editor (UTF-8, no byte-order mark) is read as it was written: the
    // master flag is found and the station's name reads as typed.
    void aStationFileSavedAsUtf8IsReadAsWritten()
    {
        ProgramFolderFixture fx;
        // The whole file is UTF-8 without a byte-order mark and holds a Chinese key and value. The
        // master key and the station name only match if the bytes are decoded as UTF-8.
        fx.writeFile(
            QStringLiteral("LocPara.ini"),
            QStringLiteral("[DB]\r\nServerName=local\r\nDatabaseName=Ponderix\r\nUserName=sa\r\ndbtype=2\r\n"
                           "主控机=1\r\n[ThisSoft]\r\nSoftNo=1\r\nSoftName=一号磅\r\nSoftComm=1\r\n")
                .toUtf8());
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::Continue);
        QCOMPARE(Shared().Role, StationRole::Master);
        QCOMPARE(Shared().CurSoftName, QStringLiteral("一号磅"));
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // 主控机 and dbtype read into what they decide; a missing key takes the default of another station on the
    // embedded file, an odd value is neither master nor other station.
    void stationRoleReadOnce_data()
    {
        QTest::addColumn<QString>("masterPc"); // "-" for no key
        QTest::addColumn<int>("role");
        QTest::newRow("master") << "1" << int(StationRole::Master);
        QTest::newRow("other") << "2" << int(StationRole::Other);
        QTest::newRow("missing is other") << "-" << int(StationRole::Other);
        QTest::newRow("blank") << "" << int(StationRole::Unset);
        QTest::newRow("padded") << " 1" << int(StationRole::Unset);
        QTest::newRow("three") << "3" << int(StationRole::Unset);
    }
    void stationRoleReadOnce()
    {
        QFETCH(QString, masterPc);
        QFETCH(int, role);
        ProgramFolderFixture fx;
        // A "-" row writes no master line at all, so the key is absent rather than empty.
        const QString line =
            masterPc == QLatin1String("-") ? QString() : QStringLiteral("主控机=%1\r\n").arg(masterPc);
        // The file has no dbtype key, and for every row the central database must not be taken as
        // SQL Server.
        fx.writeFile(QStringLiteral("LocPara.ini"),
                     (QStringLiteral("[DB]\r\nServerName=local\r\nDatabaseName=Ponderix\r\nUserName=sa\r\n") +
                      line + QStringLiteral("[ThisSoft]\r\nSoftNo=1\r\nSoftComm=1\r\n"))
                         .toUtf8());
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::Continue);
        QCOMPARE(int(Shared().Role), role);
        QVERIFY(!Shared().SqlServerCentral);
    }

    // [DB] type read into the station's indicator count; a missing key is one indicator, any text other
    // than exactly "1" or "2" is neither count.
    void indicatorCountReadOnce_data()
    {
        QTest::addColumn<QString>("type"); // "-" for no key
        QTest::addColumn<int>("count");
        QTest::newRow("one") << "1" << int(IndicatorCount::One);
        QTest::newRow("two") << "2" << int(IndicatorCount::Two);
        QTest::newRow("missing is one") << "-" << int(IndicatorCount::One);
        QTest::newRow("blank") << "" << int(IndicatorCount::Unknown);
        QTest::newRow("two blanks") << "  " << int(IndicatorCount::Unknown);
        QTest::newRow("padded before") << " 2" << int(IndicatorCount::Unknown);
        QTest::newRow("padded after") << "1 " << int(IndicatorCount::Unknown);
        QTest::newRow("letters") << "two" << int(IndicatorCount::Unknown);
        QTest::newRow("zero") << "0" << int(IndicatorCount::Unknown);
        QTest::newRow("three") << "3" << int(IndicatorCount::Unknown);
        QTest::newRow("leading zero") << "02" << int(IndicatorCount::Unknown);
    }
    void indicatorCountReadOnce()
    {
        QFETCH(QString, type);
        QFETCH(int, count);
        ProgramFolderFixture fx;
        // A "-" row leaves [DB] type as the fixture wrote it.
        if (type != QLatin1String("-"))
            fx.setLocPara(QStringLiteral("DB"), QStringLiteral("type"), type);
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::Continue);
        // The padded, zero-led and word rows show that the value is neither trimmed nor parsed as
        // a number: only the exact texts map to a count.
        QCOMPARE(int(Shared().Weighing.scaleCount), count);
    }

    // [ThisSoft] contacts as stored, padding and all: the About box shows what the installer wrote.
    void contactsReadOnce_data()
    {
        QTest::addColumn<QString>("value"); // "-" for no key
        QTest::addColumn<QString>("read");
        QTest::newRow("missing") << "-"
                                 << "";
        QTest::newRow("blank") << ""
                               << "";
        QTest::newRow("padded") << " 0532-1234567 "
                                << " 0532-1234567 ";
        QTest::newRow("letters") << "王工 (值班)"
                                 << "王工 (值班)";
    }
    void contactsReadOnce()
    {
        QFETCH(QString, value);
        QFETCH(QString, read);
        ProgramFolderFixture fx;
        // The same value goes into all four contact keys, so one row checks how each key is read.
        // contactsEachFromItsKey checks which key feeds which field.
        for (const char *key : {"网站", "传真", "联系人", "联系电话"})
            if (value != QLatin1String("-"))
                fx.setLocPara(QStringLiteral("ThisSoft"), QString::fromUtf8(key), value);
        // Only ReadLocPara runs here, not the whole start-up, so Shared().Contacts is filled
        // without any connection.
        ReadLocPara();
        const StationContacts &c = Shared().Contacts;
        QCOMPARE(c.website, read);
        QCOMPARE(c.fax, read);
        QCOMPARE(c.person, read);
        QCOMPARE(c.phone, read);
    }
    void contactsEachFromItsKey()
    {
        ProgramFolderFixture fx;
        fx.setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("网站"), QStringLiteral("www.example.cn"));
        fx.setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("传真"), QStringLiteral("0532-7654321"));
        fx.setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("联系人"), QStringLiteral("王工"));
        fx.setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("联系电话"), QStringLiteral("0532-1234567"));
        // contactsOf reads from an IniFile on LocPara::filePath() rather than from shared state.
        // Distinct values per key would catch two fields read from the same key.
        const StationContacts c = LocPara::contactsOf(IniFile(LocPara::filePath()));
        QCOMPARE(c.website, QStringLiteral("www.example.cn"));
        QCOMPARE(c.fax, QStringLiteral("0532-7654321"));
        QCOMPARE(c.person, QStringLiteral("王工"));
        QCOMPARE(c.phone, QStringLiteral("0532-1234567"));
    }

    void databaseTypeText_data()
    {
        QTest::addColumn<QString>("dbtype");
        QTest::addColumn<bool>("sqlServer");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("blank") << "" << false;
        QTest::newRow("padded") << " 1" << false;
    }
    void databaseTypeText()
    {
        QFETCH(QString, dbtype);
        QFETCH(bool, sqlServer);
        // Only the exact text "1" counts as SQL Server; a blank or padded value does not.
        QCOMPARE(LocPara::isSqlServerType(dbtype), sqlServer);
    }

    // A station file in no known encoding is named before the station runs on defaults.
    void aStationFileInNoKnownEncodingIsNamed()
    {
        ProgramFolderFixture fx;
        // The value's bytes are not valid text in any encoding the reader knows. The outcome is
        // not checked: the first message must name the file's path, and the file must keep its
        // bytes.
        const QByteArray bytes("[DB]\r\nServerName=local\r\nSoftName=\xFF\xFE\x80\r\n");
        fx.writeFile(QStringLiteral("LocPara.ini"), bytes);
        RunStartupSteps(hooks());
        QVERIFY(!MessageLayer::shownTexts().isEmpty());
        QVERIFY(MessageLayer::shownTexts().first().contains(fx.filePath(QStringLiteral("LocPara.ini"))));
        QCOMPARE(fx.readFile(QStringLiteral("LocPara.ini")), bytes);
    }

    void undecipherableDatabasePasswordIsShown()
    {
        ProgramFolderFixture fx;
        // A "v1:" prefix followed by 60 letters that cannot be deciphered. Start-up still
        // continues, shows exactly one message and leaves the password empty.
        fx.setLocPara(QStringLiteral("DB"), QStringLiteral("Password"),
                      QStringLiteral("v1:") + QString(60, QLatin1Char('A')));
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::Continue);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("数据库口令无法解密")));
        QVERIFY(Shared().DbPassword.isEmpty());
    }

    void unreachableCentralDatabaseAsksTwice_data()
    {
        QTest::addColumn<bool>("checkConfiguration");
        QTest::addColumn<bool>("runOffline");
        QTest::addColumn<int>("connectForms");
        QTest::addColumn<bool>("continues");
        // Columns: the answer to checking the configuration, the answer to running offline, the
        // expected connection-form count, and whether start-up continues. Yes to checking opens
        // the connection form once; only Yes to running offline lets start-up go on.
        QTest::newRow("no, no") << false << false << 0 << false;
        QTest::newRow("no, yes") << false << true << 0 << true;
        QTest::newRow("yes, no") << true << false << 1 << false;
        QTest::newRow("yes, yes") << true << true << 1 << true;
    }

    void unreachableCentralDatabaseAsksTwice()
    {
        QFETCH(bool, checkConfiguration);
        QFETCH(bool, runOffline);
        QFETCH(int, connectForms);
        QFETCH(bool, continues);
        ProgramFolderFixture fx;
        // The path points into a missing folder, so the central file cannot exist.
        fx.setLocPara(QStringLiteral("DB"), QStringLiteral("path"),
                      fx.filePath(QStringLiteral("gone/Central.mdb")));
        // The first answer dismisses the message about the file; the next two answer the questions
        // in the order they are asked.
        MessageLayer::queueAnswer(QMessageBox::Ok);
        MessageLayer::queueAnswer(checkConfiguration ? QMessageBox::Yes : QMessageBox::No);
        MessageLayer::queueAnswer(runOffline ? QMessageBox::Yes : QMessageBox::No);
        QCOMPARE(RunStartupSteps(hooks()), continues ? StartupOutcome::Continue : StartupOutcome::EndProgram);
        QCOMPARE(m_connectForms, connectForms);
        // The embedded file's reason comes first: the connection form cannot mend a missing file.
        const QStringList texts = MessageLayer::shownTexts();
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts.at(0).contains(QStringLiteral("Central.mdb")));
        QCOMPARE(texts.mid(1),
                 (QStringList{QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？"),
                              QStringLiteral("无法连接中心服务器，您确定脱机运行吗？")}));
        // The second message is a question and carries the question caption.
        QCOMPARE(MessageLayer::shown().at(1).caption, QStringLiteral("询问"));
        QVERIFY(!Shared().IsCenterConnected);
        // Neither answer creates the missing central file.
        QVERIFY(!QFile::exists(fx.filePath(QStringLiteral("gone/Central.mdb"))));
    }

    void emptyServerNameStillOpensTheConnectionFormFirst()
    {
        ProgramFolderFixture fx;
        // An empty ServerName counts as missing connection values. The connection form opens once,
        // even though the central database is reached afterwards.
        fx.setLocPara(QStringLiteral("DB"), QStringLiteral("ServerName"), QString());
        QCOMPARE(RunStartupSteps(hooks()), StartupOutcome::Continue);
        QCOMPARE(m_connectForms, 1);
        QVERIFY(Shared().IsCenterConnected);
    }

    void theProgramEndsBeforeAnyWindowOnABrokenStationFile()
    {
        // The built program runs in its own process, with its home and working folder set to a
        // temporary folder. That folder holds a station file whose SoftComm is not an integer.
        QTemporaryDir home;
        QFile ini(home.filePath(QStringLiteral("LocPara.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[DB]\r\nServerName=a\r\nDatabaseName=b\r\nUserName=c\r\n[ThisSoft]\r\nSoftNo="
                  "1\r\nSoftComm=x1\r\n");
        ini.close();
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PONDERIX_HOME"), home.path());
        // The offscreen platform lets the program create its message box without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.path());
        program.start(QStringLiteral(PONDERIX_BINARY_DIR "/Quillon"), {});
        QVERIFY(program.waitForStarted());
        // The failure is logged, then shown in a message box that the program waits on; no main window
        // comes. The box is left to the test's end.
        QFile log(home.filePath(QStringLiteral("ErrorLog.txt")));
        // Waits up to 30 seconds for the log to exist and hold something, then 200 ms more. The
        // process must still be running, which means it is waiting on its message box rather than
        // having exited.
        QTRY_VERIFY_WITH_TIMEOUT(log.exists() && log.size() > 0, 30000);
        QTest::qWait(200);
        QCOMPARE(program.state(), QProcess::Running);
        // Nothing answers the box, so the program is killed; the log is read only after the
        // process has finished.
        program.kill();
        program.waitForFinished();
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = TextCodec::fromGbk(log.readAll());
        QVERIFY(text.contains(QStringLiteral("mdPublic->PubInit")));
        QVERIFY(text.contains(QStringLiteral("[ThisSoft] SoftComm 的值“x1”不是整数")));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"

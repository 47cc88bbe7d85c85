/*
 * Tests the shared data routines: the byte layout of error-log entries, the bound parameters of
 * ExecSQLStr and SelectInfo and the failures they log, ConnectDB's handling of a connection that
 * is already open, the throw-or-tell behaviour of OpenQueryOrTell, and the rows WriteOperateLog
 * writes. Each test builds its own ProgramFolderFixture, and most connect it first. The error log
 * is decoded from GBK and split on CR LF for comparison.
 */
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/textcodec.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

// The shared routines: what they return, what they write to the error log and the operation log.
class TestDataAccess : public QObject
{
    Q_OBJECT

    static QStringList logLines(const ProgramFolderFixture &fx)
    {
        const QByteArray bytes = fx.readFile(QStringLiteral("ErrorLog.txt"));
        // The file ends with CR LF, so the split list always ends with an empty element.
        return TextCodec::fromGbk(bytes).split(QStringLiteral("\r\n"));
    }

private slots:
    void errorLogEntriesByteForByte()
    {
        ProgramFolderFixture fx;
        QVERIFY(
            WriteErrorLog(std::nullopt, QStringLiteral("mdPublic=>ExecSQLStr"), QStringLiteral("分析一")));
        QVERIFY(WriteErrorLog(QStringLiteral("违反唯一约束"), QStringLiteral("mdPublic->PubInit"),
                              QStringLiteral("系统初始化数据库连接异常")));
        const QByteArray bytes = fx.readFile(QStringLiteral("ErrorLog.txt"));
        // GBK, CR LF only.
        QVERIFY(!TextCodec::isValidUtf8(bytes));
        // Every line feed belongs to a CR LF pair.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        // An entry without exception text takes 7 lines: a blank line, the time heading, the time,
        // the function heading, the name, the analysis heading and the text. An entry with
        // exception text adds its heading and the text, making 9.
        QCOMPARE(bytes.count("\r\n"), 7 + 9);

        const QStringList lines = logLines(fx);
        const QRegularExpression time(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
        const QStringList first = lines.mid(0, 7);
        QCOMPARE(first.at(0), QString());
        QCOMPARE(first.at(1), QStringLiteral("[出错时间]"));
        QVERIFY2(time.match(first.at(2)).hasMatch(), qPrintable(first.at(2)));
        QCOMPARE(first.mid(3),
                 (QStringList{QStringLiteral("[出错函数]"), QStringLiteral("mdPublic=>ExecSQLStr"),
                              QStringLiteral("[错误分析]"), QStringLiteral("分析一")}));
        const QStringList second = lines.mid(7, 9);
        QCOMPARE(second.at(0), QString());
        QVERIFY(time.match(second.at(2)).hasMatch());
        QCOMPARE(second.mid(3),
                 (QStringList{QStringLiteral("[出错函数]"), QStringLiteral("mdPublic->PubInit"),
                              QStringLiteral("[错误分析]"), QStringLiteral("系统初始化数据库连接异常"),
                              QStringLiteral("[异常信息]"), QStringLiteral("违反唯一约束")}));
        QCOMPARE(lines.last(), QString()); // the file ends with CR LF

        // A third entry appends after the last byte and keeps what was there.
        QVERIFY(WriteErrorLog(QStringLiteral("x"), QStringLiteral("l"), QStringLiteral("a")));
        // A new entry is appended, so the earlier bytes stay at the start of the file.
        QVERIFY(fx.readFile(QStringLiteral("ErrorLog.txt")).startsWith(bytes));
    }

    void errorLogInAnUnwritablePlaceFailsQuietly()
    {
        ProgramFolderFixture fx;
        // A folder at the log's path makes the file impossible to open. WriteErrorLog then returns
        // false, without throwing and without showing a message.
        QDir().mkpath(fx.filePath(QStringLiteral("ErrorLog.txt"))); // a folder where the file should be
        QVERIFY(!WriteErrorLog(std::nullopt, QStringLiteral("l"), QStringLiteral("a")));
    }

    void execAndSelectReportAndLogFailures()
    {
        ProgramFolderFixture fx;
        QVERIFY(fx.connect());
        // The values are bound, so a value holding a quote and SQL text is stored exactly as given
        // and nothing in it runs.
        QVERIFY(ExecSQLStr(QStringLiteral("insert into InforCode (Code, Caption, Infor) values (?, ?, ?)"),
                           {QStringLiteral("9901"), QStringLiteral("测试"),
                            QStringLiteral("x'); drop table InforCode;--")}));
        QSqlQuery *q = SelectInfo(QStringLiteral("select Infor from InforCode where Code = ?"),
                                  {QStringLiteral("9901")});
        QVERIFY(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("x'); drop table InforCode;--"));

        QVERIFY(!ExecSQLStr(QStringLiteral("update NoSuchTable set a = 1")));
        QVERIFY(!SelectInfo(QStringLiteral("select * from NoSuchTable")));
        const QStringList lines = logLines(fx);
        // Each failure writes one block under its routine name. The analysis line joins a fixed
        // prefix directly to the SQL: ExecSQLStr uses no separator and SelectInfo uses a
        // full-width colon.
        QCOMPARE(lines.count(QStringLiteral("mdPublic=>ExecSQLStr")), 1);
        QCOMPARE(lines.count(QStringLiteral("mdPublic=>SelectInfo")), 1);
        QVERIFY(lines.contains(
            QStringLiteral("公用执行非SELECT类SQL语句函数执行异常update NoSuchTable set a = 1")));
        QVERIFY(lines.contains(QStringLiteral("公用选择查询函数执行异常：select * from NoSuchTable")));
        QCOMPARE(lines.count(QStringLiteral("[异常信息]")), 2);

        // The local connection's routine logs under its own name.
        QVERIFY(!LocExecSQLStr(QStringLiteral("delete from NoSuchTable")));
        QVERIFY(logLines(fx).contains(QStringLiteral("mdPublic=>LocExecSQLStr")));
    }

    void connectKeepsAnOpenConnection()
    {
        ProgramFolderFixture fx;
        QVERIFY(fx.connect());
        const QString elsewhere =
            LocPara::accessConnectionString(fx.filePath(QStringLiteral("none.mdb")), {});
        // ConnectDB reports success while the main connection stays on LocDB.mdb, and logs
        // nothing. An open connection is kept, not switched to the new string.
        QVERIFY(ConnectDB(elsewhere));
        QVERIFY(DM().mainConnect().databaseName().endsWith(QLatin1String("LocDB.mdb")));
        QVERIFY(!fx.readFile(QStringLiteral("ErrorLog.txt")).contains("ConnectDB"));
    }

    void connectFailureIsLoggedNotShown()
    {
        ProgramFolderFixture fx;
        // With no connection open, the failure goes to the error log only and shows no message.
        QVERIFY(!ConnectDB(LocPara::accessConnectionString(fx.filePath(QStringLiteral("none.mdb")), {})));
        const QStringList lines = logLines(fx);
        QVERIFY(lines.contains(QStringLiteral("mdPublic=>ConnectDB")));
        QVERIFY(lines.contains(QStringLiteral("无法连接服务器")));
        QVERIFY(MessageLayer::shown().isEmpty());
        // Offline: statements fail through the logging routines.
        QVERIFY(!ExecSQLStr(QStringLiteral("delete from InforCode")));
    }

    void queryOrTellRoutines()
    {
        ProgramFolderFixture fx;
        QVERIFY(fx.connect());
        QSqlQuery query(DM().mainConnect());
        QVERIFY(OpenQueryOrTell(query, QStringLiteral("select * from InforCode where Code = ?"),
                                {QStringLiteral("0302")}));
        // On an open connection, bad SQL throws DbError and writes nothing to the error log.
        QVERIFY_THROWS_EXCEPTION(DbError, OpenQueryOrTell(query, QStringLiteral("select * from Nope")));
        QVERIFY(!fx.readFile(QStringLiteral("ErrorLog.txt")).contains("Nope"));
        // GetFirstFieldText returns the first field as text: "0" for a count over no rows, and an
        // empty string when there is no row at all.
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from InforCode where Code = ?"),
                                   {QStringLiteral("zz")}),
                 QStringLiteral("0"));
        QCOMPARE(GetFirstFieldText(QStringLiteral("select Infor from InforCode where Code = ?"),
                                   {QStringLiteral("zz")}),
                 QString());

        // The query is finished before the connection is closed. On the closed connection,
        // OpenQueryOrTell returns false and shows exactly one message.
        query.finish();
        DM().closeMain();
        QSqlQuery closed(DM().mainConnect());
        QVERIFY(!OpenQueryOrTell(closed, QStringLiteral("select 1")));
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
    }

    void operateLogRow()
    {
        ProgramFolderFixture fx;
        QVERIFY(fx.connect());
        Shared().CurOpNo = QStringLiteral("0001");
        Shared().CurSoftNo = QStringLiteral("3");
        QVERIFY(WriteOperateLog(QStringLiteral("0401"), QStringLiteral("登陆IP：10.0.0.5"), QString()));
        QSqlQuery *q = SelectInfo(
            QStringLiteral("select OpNo, TypeNo, DealTime, Remark, SoftNo, AccountNo from OperateLog"));
        QVERIFY(q && q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("0001"));
        QCOMPARE(q->value(1).toString(), QStringLiteral("0401"));
        // DealTime is written as today's date in yyyy-MM-dd form.
        QCOMPARE(q->value(2).toString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(q->value(3).toString(), QStringLiteral("登陆IP：10.0.0.5"));
        // SoftNo comes from Shared().CurSoftNo, read back as the integer 3.
        QCOMPARE(q->value(4).toInt(), 3);
        QCOMPARE(q->value(5).toString(), QString());
    }

    // Each action's row carries the code every station's log has always had for it.
    void operateLogTypesKeepTheirStoredCodes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::newRow("login") << OperateLogType::Login << QStringLiteral("0401");
        QTest::newRow("station settings") << OperateLogType::StationSettingsSaved << QStringLiteral("0408");
        QTest::newRow("row added") << OperateLogType::RowAdded << QStringLiteral("0409");
        QTest::newRow("row changed") << OperateLogType::RowChanged << QStringLiteral("0410");
        QTest::newRow("operator deleted") << OperateLogType::OperatorDeleted << QStringLiteral("0411");
        QTest::newRow("right granted") << OperateLogType::RightGranted << QStringLiteral("0412");
        QTest::newRow("right revoked") << OperateLogType::RightRevoked << QStringLiteral("0413");
        QTest::newRow("own password") << OperateLogType::OwnPasswordChanged << QStringLiteral("0414");
    }
    void operateLogTypesKeepTheirStoredCodes()
    {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        ProgramFolderFixture fx;
        QVERIFY(fx.connect());
        Shared().CurOpNo = QStringLiteral("0001");
        Shared().CurSoftNo = QStringLiteral("3");
        // The two-argument form takes the type constant, and the stored TypeNo must equal the
        // fixed code in the row.
        QVERIFY(WriteOperateLog(type, QString()));
        QCOMPARE(GetFirstFieldText(QStringLiteral("select TypeNo from OperateLog")), stored);
    }

    void operateLogWithoutStationNumber()
    {
        ProgramFolderFixture fx;
        QVERIFY(fx.connect());
        Shared().CurOpNo = QStringLiteral("0001");
        Shared().CurSoftNo.clear();
        // With an empty station number the insert fails. No row is written, and ExecSQLStr logs
        // exactly one error block, which shows that WriteOperateLog writes through it.
        QVERIFY(!WriteOperateLog(QStringLiteral("0401"), QString(), QString()));
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from OperateLog")), QStringLiteral("0"));
        const QStringList lines = logLines(fx);
        QCOMPARE(lines.count(QStringLiteral("[出错函数]")), 1);
        QVERIFY(lines.contains(QStringLiteral("mdPublic=>ExecSQLStr")));
    }
};

QTEST_MAIN(TestDataAccess)
#include "test_dataaccess.moc"

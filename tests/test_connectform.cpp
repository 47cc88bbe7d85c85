#include "frame/connectform.h"
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/cipher.h"
#include "platform/inifile.h"
#include "platform/messagelayer.h"

#include "programfolderfixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// The connection form: values tested on their own connection before they are saved, and the restore.
class TestConnectForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;
    QStringList tested;

    static void type(TFrmConnect &form, const char *name, const QString &text)
    {
        QLineEdit *edit = form.findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY2(edit, name);
        edit->setText(text);
    }

    QString locPara(const QString &key) const
    {
        return IniFile(fx->filePath(QStringLiteral("LocPara.ini"))).readString(QStringLiteral("DB"), key);
    }

    int operatorCount()
    {
        QSqlQuery *q = SelectInfo(QStringLiteral("select count(*) from Operator"));
        if (!q || !q->next())
            return -1;
        return q->value(0).toInt();
    }

private slots:
    void init()
    {
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        tested.clear();
    }

    void cleanup()
    {
        TFrmConnect::setConnectionTester({});
        fx.reset();
    }

    void opensWithTheSharedValues()
    {
        Shared().DbPassword = QStringLiteral("pw");
        TFrmConnect form;
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtServerName"))->text(), QStringLiteral("local"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtDatabaseName"))->text(), QStringLiteral("Ponderix"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtUserName"))->text(), QStringLiteral("sa"));
        auto *password = form.findChild<QLineEdit *>(QStringLiteral("edtPassword"));
        QCOMPARE(password->text(), QStringLiteral("pw"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    void failedTestSavesNothing()
    {
        // The central connection is open already: a bare ConnectDB would have reported success.
        TFrmConnect::setConnectionTester([this](const QString &cs, QString *error) {
            tested << cs;
            *error = QStringLiteral("Login failed for user 'sa'");
            return false;
        });
        TFrmConnect form;
        type(form, "edtServerName", QStringLiteral("db01"));
        type(form, "edtPassword", QStringLiteral("secret"));
        form.Button1Click();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("连接失败!")}));
        QCOMPARE(locPara(QStringLiteral("ServerName")), QStringLiteral("local"));
        QVERIFY(locPara(QStringLiteral("Password")).isEmpty());
        QCOMPARE(tested.size(), 1);
        QVERIFY(tested.first().startsWith(QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Password=secret;")));
        const QByteArray log = fx->readFile(QStringLiteral("ErrorLog.txt"));
        QVERIFY(log.contains("mdPublic=>ConnectDB"));
        QVERIFY(!log.contains("secret"));
    }

    void testedValuesAreSaved()
    {
        TFrmConnect::setConnectionTester([this](const QString &cs, QString *) {
            tested << cs;
            return true;
        });
        TFrmConnect form;
        type(form, "edtServerName", QStringLiteral("db01"));
        type(form, "edtDatabaseName", QStringLiteral("Weigh"));
        type(form, "edtUserName", QStringLiteral("scale"));
        type(form, "edtPassword", QStringLiteral("secret"));
        form.Button1Click();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("连接成功!")}));
        QCOMPARE(tested, QStringList({QStringLiteral("Provider=SQLOLEDB.1;User ID=scale;Password=secret;"
                                                     "Initial Catalog=Weigh;Data Source=db01")}));
        QCOMPARE(locPara(QStringLiteral("ServerName")), QStringLiteral("db01"));
        QCOMPARE(locPara(QStringLiteral("DatabaseName")), QStringLiteral("Weigh"));
        QCOMPARE(locPara(QStringLiteral("UserName")), QStringLiteral("scale"));
        QVERIFY(!fx->readFile(QStringLiteral("LocPara.ini")).contains("secret"));
        QCOMPARE(DecryStrDES(locPara(QStringLiteral("Password"))), QStringLiteral("secret"));
        QVERIFY(Shared().IsCenterConnected);
        // The shared values follow the file only when it is read again.
        QCOMPARE(Shared().DbServerName, QStringLiteral("local"));

        // A second set after a success is saved too.
        type(form, "edtServerName", QStringLiteral("db02"));
        form.Button1Click();
        QCOMPARE(locPara(QStringLiteral("ServerName")), QStringLiteral("db02"));
    }

    void restoreNeedsBothNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << "" << "Ponderix" << "请输入已经备份的文件名！";
        QTest::newRow("no database") << "x.bak" << "" << "请输入将要恢复的数据库名！";
    }

    void restoreNeedsBothNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, database);
        QFETCH(QString, message);
        TFrmConnect form;
        type(form, "Edit3", file);
        type(form, "Edit4", database);
        form.Button3Click();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({message}));
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Critical);
        QVERIFY(DM().isMainConnected());
        QCOMPARE(operatorCount(), 2);
    }

    void restoreTheEmbeddedDatabase()
    {
        const QString backup = fx->filePath(QStringLiteral("Ponderix.bak"));
        QVERIFY(QFile::copy(fx->databasePath(), backup));
        QVERIFY(ExecSQLStr(QStringLiteral("insert into Operator (OpNo, OpName, OpPwd) values ('0009', 'x', '')")));
        QCOMPARE(operatorCount(), 3);

        TFrmConnect form;
        MessageLayer::queueFileName(backup);
        form.Button5Click();
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(), backup);
        type(form, "Edit4", QStringLiteral("Ponderix"));
        form.Button3Click();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("数据库恢复成功！")}));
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
        fx->writeFile(QStringLiteral("broken.bak"), QByteArray("SQLite format 3") + QByteArray(1, '\0') + "garbage");
        TFrmConnect form;
        type(form, "Edit3", fx->filePath(QStringLiteral("broken.bak")));
        type(form, "Edit4", QStringLiteral("Ponderix"));
        form.Button3Click();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("数据库恢复失败！")}));
        QVERIFY(DM().isMainConnected());
        QCOMPARE(operatorCount(), 2);
    }

    void cancelledFileDialogEmptiesTheField()
    {
        TFrmConnect form;
        type(form, "Edit3", QStringLiteral("old.bak"));
        form.Button5Click();
        QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text().isEmpty());
    }
};

QTEST_MAIN(TestConnectForm)
#include "test_connectform.moc"

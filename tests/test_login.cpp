#include "frame/localaddress.h"
#include "frame/locpara.h"
#include "frame/loginform.h"
#include "frame/mainwindow.h"
#include "frame/mdpublic.h"
#include "frame/modalrunner.h"
#include "frame/passwordcheck.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "frame/superuser.h"
#include "platform/cipher.h"
#include "platform/messagelayer.h"

#include "operatorrows.h"
#include "programfolderfixture.h"

#include <QApplication>
#include <QDate>
#include <QHostAddress>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
const QString Wrong = QStringLiteral("操作员口令输入错误，请重新输入！");
const QString Closing = QStringLiteral("口令输入错误且已经超过3次，系统关闭！");
const QString WrongFinal = QStringLiteral("操作员口令输入错误！");
} // namespace

// The login dialog's rules: the look-up, the three tries, the super user, the rights and the log row.
class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;

    struct Attempt {
        int finished = 0;
        int result = -1;
    };

    // Types a number and leaves the field, then types a password and presses 确认.
    static void attempt(TFrmLogin &dlg, const QString &code, const QString &password)
    {
        dlg.setCode(code);
        dlg.edtCodeExit();
        dlg.setPassword(password);
        dlg.BitBtn1Click();
    }

    static void watch(TFrmLogin &dlg, Attempt &a)
    {
        QObject::connect(&dlg, &QDialog::finished, &dlg, [&a](int r) {
            ++a.finished;
            a.result = r;
        });
    }

private slots:
    void init()
    {
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        Shared().VersionTag = QStringLiteral("v6.02");
        OperatorRows::add(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("abc"),
                          {QStringLiteral("C10"), QStringLiteral("C12")});
        OperatorRows::add(QStringLiteral("0003"), QStringLiteral("李四"), QStringLiteral("pw"), {});
        MessageLayer::clearShown();
    }

    void cleanup()
    {
        ModalRunner::setRunner({});
        fx.reset();
    }

    void wrongWrongRightLogsIn()
    {
        TFrmLogin dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        attempt(dlg, QStringLiteral("0002"), QStringLiteral("x"));
        attempt(dlg, QStringLiteral("0002"), QStringLiteral("y"));
        QCOMPARE(a.finished, 0);
        QCOMPARE(MessageLayer::shownTexts(), QStringList({Wrong, Wrong}));
        attempt(dlg, QStringLiteral("0002"), QStringLiteral("abc"));
        QCOMPARE(a.finished, 1);
        QCOMPARE(a.result, int(QDialog::Accepted));
        QVERIFY(Shared().IsLoggedIn);
        QCOMPARE(Shared().CurOpNo, QStringLiteral("0002"));
        QCOMPARE(Shared().CurOpName, QStringLiteral("张三"));
        QCOMPARE(Shared().CurRights, QStringLiteral(",C10,C12"));
        QCOMPARE(Shared().LoginFailureCount, 2);
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0401")), 1);
    }

    // The number box is a combo box: its focus leaving is seen on the box itself, as Qt delivers it.
    void typedNumberAndTabShowTheNameAndEnterLogsIn()
    {
        TFrmLogin dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("edtCode"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0002"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(dlg.shownName(), QStringLiteral("张三"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("edtPass"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(a.result, int(QDialog::Accepted));
        QCOMPARE(Shared().CurOpNo, QStringLiteral("0002"));
    }

    void threeWrongAtStartupEndTheProgram()
    {
        ModalRunner::setRunner([](QDialog &d) {
            auto &dlg = static_cast<TFrmLogin &>(d);
            for (int i = 0; i < 3; ++i)
                attempt(dlg, QStringLiteral("0002"), QStringLiteral("bad"));
            return d.result();
        });
        TFrmMain main;
        QVERIFY(!main.loggedIn());
        QCOMPARE(MessageLayer::shownTexts(), QStringList({Wrong, Wrong, Closing, WrongFinal}));
        QCOMPARE(MessageLayer::shown().at(3).caption, QStringLiteral("提示"));
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0401")), 0);
        QVERIFY(!Shared().IsLoggedIn);
    }

    void failuresCountForTheWholeProcess()
    {
        // Two failures before a success still count: at a re-login the next wrong one is the third.
        {
            TFrmLogin dlg(nullptr);
            attempt(dlg, QStringLiteral("0002"), QStringLiteral("x"));
            attempt(dlg, QStringLiteral("0002"), QStringLiteral("y"));
            attempt(dlg, QStringLiteral("0002"), QStringLiteral("abc"));
        }
        Shared().LoginMode = QStringLiteral("2");
        MessageLayer::clearShown();
        TFrmLogin dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        attempt(dlg, QStringLiteral("0002"), QStringLiteral("z"));
        QCOMPARE(a.finished, 1);
        QCOMPARE(a.result, int(QDialog::Rejected));
        // From the menu the closing message is left out.
        QCOMPARE(MessageLayer::shownTexts(), QStringList({WrongFinal}));
    }

    void superUserWithWrongPassword()
    {
        QVERIFY(WriteSuperUser(QStringLiteral("super"), QStringLiteral("S3cret")));
        TFrmLogin dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        attempt(dlg, QStringLiteral("super"), QStringLiteral("s3cret"));
        QCOMPARE(a.finished, 1);
        QCOMPARE(a.result, int(QDialog::Rejected));
        QCOMPARE(MessageLayer::shownTexts(), QStringList({WrongFinal}));
        QCOMPARE(Shared().LoginFailureCount, 0);
        QVERIFY(!Shared().IsLoggedIn);
    }

    void superUserLogsInWithoutLogRow()
    {
        QVERIFY(WriteSuperUser(QStringLiteral("super"), QStringLiteral("S3cret")));
        // The setting is stored enciphered.
        QVERIFY(!fx->readFile(QStringLiteral("LocPara.ini")).contains("S3cret"));
        TFrmLogin dlg(nullptr);
        attempt(dlg, QStringLiteral("super"), QStringLiteral("S3cret"));
        QVERIFY(Shared().IsLoggedIn);
        QCOMPARE(Shared().CurOpNo, QStringLiteral("super"));
        QCOMPARE(Shared().CurRights, FixedRightsList());
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0401")), 0);
    }

    void superUserWithoutPasswordSettingCannotLogIn()
    {
        TFrmLogin dlg(nullptr);
        attempt(dlg, QStringLiteral("super"), QString());
        QVERIFY(!Shared().IsLoggedIn);
        QCOMPARE(MessageLayer::shownTexts(), QStringList({WrongFinal}));
    }

    void templateOperatorGetsTheFixedList()
    {
        // The seeded template operator has no password yet.
        TFrmLogin dlg(nullptr);
        attempt(dlg, QStringLiteral("0000"), QString());
        QVERIFY(Shared().IsLoggedIn);
        QCOMPARE(Shared().CurRights, FixedRightsList());
    }

    void failedLookupDropsThePreviousOperator()
    {
        TFrmLogin dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        dlg.setCode(QStringLiteral("0002"));
        dlg.edtCodeExit();
        QCOMPARE(dlg.shownName(), QStringLiteral("张三"));
        dlg.setCode(QStringLiteral("0999"));
        dlg.edtCodeExit();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("指定操作员不存在，请重新输入！")}));
        QVERIFY(Shared().CurOpNo.isEmpty());
        QVERIFY(dlg.shownName().isEmpty());
        // 张三's password must not log anyone in now.
        dlg.setPassword(QStringLiteral("abc"));
        dlg.BitBtn1Click();
        QCOMPARE(a.finished, 0);
        QVERIFY(!Shared().IsLoggedIn);
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0401")), 0);
    }

    void operatorWithoutGrantedRowStaysOut()
    {
        TFrmLogin dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        attempt(dlg, QStringLiteral("0003"), QStringLiteral("pw"));
        QCOMPARE(a.finished, 0);
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("该用户在本系统中不具备操作权限！")}));
        QVERIFY(!Shared().IsLoggedIn);
        QVERIFY(Shared().CurRights.isEmpty());
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0401")), 0);
    }

    void loginRowColumns()
    {
        TFrmLogin dlg(nullptr);
        attempt(dlg, QStringLiteral("0002"), QStringLiteral("abc"));
        QSqlQuery *q = SelectInfo(QStringLiteral("select OpNo, TypeNo, DealTime, Remark, SoftNo, AccountNo from OperateLog"));
        QVERIFY(q && q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("0002"));
        QCOMPARE(q->value(1).toString(), QStringLiteral("0401"));
        QCOMPARE(q->value(2).toString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(q->value(3).toString(), QStringLiteral("登陆IP：") + LocalIPv4Address());
        QCOMPARE(q->value(4).toInt(), 1);
        QCOMPARE(q->value(5).toString(), QString());
        QVERIFY(!q->next());
        // An IPv4 address, never a host name.
        QVERIFY(QHostAddress(LocalIPv4Address()).protocol() == QAbstractSocket::IPv4Protocol);
    }

    void functionRights_data()
    {
        QTest::addColumn<QString>("rowOperator");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << "0002" << "√" << true;
        QTest::newRow("refused") << "0002" << "×" << false;
        QTest::newRow("other value") << "0002" << "1" << false;
        QTest::newRow("no row") << "" << "" << false;
        QTest::newRow("another operator's row") << "0003" << "√" << false;
    }

    void functionRights()
    {
        QFETCH(QString, rowOperator);
        QFETCH(QString, allowed);
        QFETCH(bool, granted);
        if (!rowOperator.isEmpty())
            OperatorRows::addFunction(rowOperator, QStringLiteral("107"), allowed);
        Shared().CurOpNo = QStringLiteral("0002");
        QCOMPARE(HasFunctionRight(QStringLiteral("107")), granted);
    }

    void functionRightFailedReadDenies()
    {
        OperatorRows::addFunction(QStringLiteral("0002"), QStringLiteral("107"), QStringLiteral("√"));
        Shared().CurOpNo = QStringLiteral("0002");
        QVERIFY(ExecSQLStr(QStringLiteral("drop table t_meun_gn_t")));
        QVERIFY(!HasFunctionRight(QStringLiteral("107")));
    }

    void menuCodes_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("granted");
        QTest::newRow("C1 not by C10") << ",C10,C12" << "C1" << false;
        QTest::newRow("C10") << ",C10,C12" << "C10" << true;
        QTest::newRow("C12") << ",C10,C12" << "C12" << true;
        QTest::newRow("sub-menu C") << ",C10,C12" << "C" << true;
        QTest::newRow("sub-menu D") << ",C10,C12" << "D" << false;
        QTest::newRow("C2 not by C12") << ",C10,C12" << "C2" << false;
        QTest::newRow("fixed list D7") << FixedRightsList() << "D7" << true;
        QTest::newRow("fixed list has no C16") << FixedRightsList() << "C16" << false;
        QTest::newRow("empty") << "" << "A" << false;
    }

    void menuCodes()
    {
        QFETCH(QString, rights);
        QFETCH(QString, code);
        QFETCH(bool, granted);
        QCOMPARE(MenuCodeGranted(rights, code), granted);
    }

    void passwordComparison_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        // "sealed:" texts are enciphered under the test's own installation key when the row runs.
        QTest::newRow("same") << "sealed:abc" << "abc" << true;
        QTest::newRow("case") << "sealed:abc" << "ABC" << false;
        QTest::newRow("empty both") << "" << "" << true;
        QTest::newRow("empty stored") << "" << "abc" << false;
        QTest::newRow("broken stored, empty typed") << "v1:AAAA" << "" << false;
        QTest::newRow("clear text stored") << "abc" << "abc" << false;
    }

    void passwordComparison()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        if (stored.startsWith(QLatin1String("sealed:")))
            stored = EncryStrDES(stored.mid(7));
        QCOMPARE(StoredPasswordMatches(stored, typed), matches);
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"

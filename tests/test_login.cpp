/*
 * Qt Test cases drive the login dialog either through its setters and slots or through real key
 * presses. They check the shared session state, the shown message texts and the OperateLog rows.
 * Each case starts from a fresh program-folder fixture holding two added operators. ModalRunner
 * lets a case answer modal dialogs in code: the login that MainWindow opens at start-up, and the
 * own-password form. Further cases check function and menu rights, and the stored-password
 * comparison in its enciphered and hashed forms, including two program folders sharing one
 * database.
 */
#include "frame/forms/modalrunner.h"
#include "frame/localaddress.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/rights.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "platform/cipher.h"
#include "platform/inifile.h"
#include "platform/passwordhash.h"
#include "platform/programfolder.h"
#include "platform/widgets/messagelayer.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"
#include "shell/ownpasswordform.h"
#include "shell/passwordcheck.h"
#include "shell/superuser.h"

#include "operatorrows.h"
#include "programfolderfixture.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Expected after each wrong password while tries remain, as the first and second texts in
// wrongWrongRightLogsIn.
const QString Wrong = QStringLiteral("操作员口令输入错误，请重新输入！");
// Expected only when the third failure happens at start-up, just before WrongFinal; a re-login
// opened with LoginOccasion::Again shows WrongFinal alone.
const QString Closing = QStringLiteral("口令输入错误且已经超过3次，系统关闭！");
// The text that ends the dialog: shown on the third failure, and also on one wrong super-user try
// or a super user without a password setting.
const QString WrongFinal = QStringLiteral("操作员口令输入错误！");
} // namespace

// The login dialog's rules: the look-up, the three tries, the super user, the rights and the log row.
class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;

    // Records what QDialog::finished reported, so a case can tell a dialog that stayed open (0)
    // from one that closed exactly once.
    struct Attempt
    {
        // Counts emissions; a value above 1 would show that the dialog was finished twice.
        int finished = 0;
        // Stays -1 until finished fires, so it cannot be mistaken for Accepted (1) or Rejected
        // (0).
        int result = -1;
    };

    // Types a number and leaves the field, then types a password and presses 确认.
    static void attempt(LoginForm &dlg, const QString &code, const QString &password)
    {
        // Looking the operator up before the password is set follows the order of the form's
        // fields; failedLookupDropsThePreviousOperator shows that logIn acts on the looked-up
        // operator, not on the code text.
        dlg.setCode(code);
        dlg.lookUpOperator();
        dlg.setPassword(password);
        dlg.logIn();
    }

    // The connection uses dlg as its context, so it goes away with the dialog; it captures the
    // Attempt by reference.
    static void watch(LoginForm &dlg, Attempt &a)
    {
        // Each emission bumps the count and overwrites the result, so a and the latest close
        // always agree.
        QObject::connect(&dlg, &QDialog::finished, &dlg, [&a](int r) {
            ++a.finished;
            a.result = r;
        });
    }

    // The password operator 0002 has at present, handed from one setAt call to the next as the old
    // password; it is static because the lambdas capture nothing.
    static inline QString s_current;
    static QString currentPassword() { return s_current; }

    // The stored OpPwd text for an operator number, so cases can check what a login or a password
    // change left behind.
    static QString storedPassword(const QString &opNo) { return OperatorRows::storedPassword(opNo); }

private slots:
    // Runs before every case, so each one gets its own folder, database and settings.
    void init()
    {
        fx = std::make_unique<ProgramFolderFixture>();
        // Every later database call in the case depends on this connection.
        QVERIFY(fx->connect());
        // Loads the settings from the fixture's folder before any dialog reads them.
        ReadLocPara();
        Shared().VersionTag = QStringLiteral("v6.02");
        // Operator 0002 gets menu rights C10 and C12, which CurRights later shows as ",C10,C12";
        // 0003 gets none, for operatorWithoutGrantedRowStaysOut.
        OperatorRows::add(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("abc"),
                          {QStringLiteral("C10"), QStringLiteral("C12")});
        OperatorRows::add(QStringLiteral("0003"), QStringLiteral("李四"), QStringLiteral("pw"), {});
        // Cleared last, so only texts shown by the case itself are compared.
        MessageLayer::clearShown();
    }

    // Runs after every case, even a failed one.
    void cleanup()
    {
        // A runner can capture a case's locals by reference (see theFirstLoginInsistsOnAPassword);
        // clearing it keeps the next case from calling into a finished stack frame.
        ModalRunner::setRunner({});
        fx.reset();
    }

    // Two wrong tries leave the dialog open; the third, right try accepts it. LoginFailureCount
    // keeps the two earlier failures after the success, and exactly one login row is written.
    void wrongWrongRightLogsIn()
    {
        LoginForm dlg(nullptr);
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
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::Login), 1);
    }

    // The number box is a combo box: its focus leaving is seen on the box itself, as Qt delivers it.
    void typedNumberAndTabShowTheNameAndEnterLogsIn()
    {
        // The dialog is shown and activated so Qt delivers real focus changes; without an active
        // window the Tab presses would not move focus.
        LoginForm dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("edtCode"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0002"));
        // Leaving the code box with Tab runs the look-up, so the name appears before the password
        // is typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(dlg.shownName(), QStringLiteral("张三"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("edtPass"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Space clicks the widget the second Tab moved focus to, and the case expects that to
        // accept the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(a.result, int(QDialog::Accepted));
        QCOMPARE(Shared().CurOpNo, QStringLiteral("0002"));
    }

    void threeWrongAtStartupEndTheProgram()
    {
        // Stands in for the modal exec of the login dialog that MainWindow's constructor opens;
        // three bad tries are made, and the runner returns whatever result they left.
        ModalRunner::setRunner([](QDialog &d) {
            auto &dlg = static_cast<LoginForm &>(d);
            for (int i = 0; i < 3; ++i)
                attempt(dlg, QStringLiteral("0002"), QStringLiteral("bad"));
            return d.result();
        });
        MainWindow main;
        QVERIFY(!main.loggedIn());
        // The third failure shows both the closing text and WrongFinal, so four texts appear for
        // three tries.
        QCOMPARE(MessageLayer::shownTexts(), QStringList({Wrong, Wrong, Closing, WrongFinal}));
        QCOMPARE(MessageLayer::shown().at(3).caption, QStringLiteral("提示"));
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::Login), 0);
        QVERIFY(!Shared().IsLoggedIn);
    }

    // The failure count lives in the shared state, not in the dialog, so it outlives the first
    // dialog's scope: 2 failures + 1 new one = 3, which ends the re-login at once.
    void failuresCountForTheWholeProcess()
    {
        // Two failures before a success still count: at a re-login the next wrong one is the third.
        {
            LoginForm dlg(nullptr);
            attempt(dlg, QStringLiteral("0002"), QStringLiteral("x"));
            attempt(dlg, QStringLiteral("0002"), QStringLiteral("y"));
            attempt(dlg, QStringLiteral("0002"), QStringLiteral("abc"));
        }
        MessageLayer::clearShown();
        // Opened as a re-login, which changes only which texts the third failure shows.
        LoginForm dlg(nullptr, nullptr, LoginOccasion::Again);
        Attempt a;
        watch(dlg, a);
        attempt(dlg, QStringLiteral("0002"), QStringLiteral("z"));
        QCOMPARE(a.finished, 1);
        QCOMPARE(a.result, int(QDialog::Rejected));
        // From the menu the closing message is left out.
        QCOMPARE(MessageLayer::shownTexts(), QStringList({WrongFinal}));
    }

    // Super-user passwords are case-sensitive: "s3cret" against "S3cret" fails. One wrong
    // super-user try rejects the dialog at once and leaves LoginFailureCount at 0.
    void superUserWithWrongPassword()
    {
        QVERIFY(WriteSuperUser(QStringLiteral("super"), QStringLiteral("S3cret")));
        LoginForm dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        attempt(dlg, QStringLiteral("super"), QStringLiteral("s3cret"));
        QCOMPARE(a.finished, 1);
        QCOMPARE(a.result, int(QDialog::Rejected));
        QCOMPARE(MessageLayer::shownTexts(), QStringList({WrongFinal}));
        QCOMPARE(Shared().LoginFailureCount, 0);
        QVERIFY(!Shared().IsLoggedIn);
    }

    // A super user gets FixedRightsList as rights, and no OperateLog login row is written.
    void superUserLogsInWithoutLogRow()
    {
        QVERIFY(WriteSuperUser(QStringLiteral("super"), QStringLiteral("S3cret")));
        // The setting is stored enciphered.
        QVERIFY(!fx->readFile(QStringLiteral("LocPara.ini")).contains("S3cret"));
        LoginForm dlg(nullptr);
        attempt(dlg, QStringLiteral("super"), QStringLiteral("S3cret"));
        QVERIFY(Shared().IsLoggedIn);
        QCOMPARE(Shared().CurOpNo, QStringLiteral("super"));
        QCOMPARE(Shared().CurRights, FixedRightsList());
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::Login), 0);
    }

    // Without WriteSuperUser no super-user password is set, and even an empty typed password fails
    // with WrongFinal.
    void superUserWithoutPasswordSettingCannotLogIn()
    {
        LoginForm dlg(nullptr);
        attempt(dlg, QStringLiteral("super"), QString());
        QVERIFY(!Shared().IsLoggedIn);
        QCOMPARE(MessageLayer::shownTexts(), QStringList({WrongFinal}));
    }

    // Operator 0000 with the fixture's admin password gets FixedRightsList instead of rights read
    // from rows.
    void templateOperatorGetsTheFixedList()
    {
        LoginForm dlg(nullptr);
        attempt(dlg, QStringLiteral("0000"), ProgramFolderFixture::AdminPassword);
        QVERIFY(Shared().IsLoggedIn);
        QCOMPARE(Shared().CurRights, FixedRightsList());
    }

    // A failed look-up clears CurOpNo and the shown name, so the earlier operator's password can
    // no longer close the dialog or write a log row.
    void failedLookupDropsThePreviousOperator()
    {
        LoginForm dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        dlg.setCode(QStringLiteral("0002"));
        dlg.lookUpOperator();
        QCOMPARE(dlg.shownName(), QStringLiteral("张三"));
        dlg.setCode(QStringLiteral("0999"));
        dlg.lookUpOperator();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("指定操作员不存在，请重新输入！")}));
        QVERIFY(Shared().CurOpNo.isEmpty());
        QVERIFY(dlg.shownName().isEmpty());
        // 张三's password must not log anyone in now.
        dlg.setPassword(QStringLiteral("abc"));
        dlg.logIn();
        QCOMPARE(a.finished, 0);
        QVERIFY(!Shared().IsLoggedIn);
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::Login), 0);
    }

    // The right password alone is not enough: 0003 has no rights rows, so the dialog stays open,
    // CurRights stays empty and no row is logged.
    void operatorWithoutGrantedRowStaysOut()
    {
        LoginForm dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        attempt(dlg, QStringLiteral("0003"), QStringLiteral("pw"));
        QCOMPARE(a.finished, 0);
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList({QStringLiteral("该用户在本系统中不具备操作权限！")}));
        QVERIFY(!Shared().IsLoggedIn);
        QVERIFY(Shared().CurRights.isEmpty());
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::Login), 0);
    }

    // Checks every column of the single login row: type 0401, today's date as yyyy-MM-dd, the
    // login-IP remark built from LocalIPv4Address, SoftNo 1 and an empty AccountNo.
    void loginRowColumns()
    {
        LoginForm dlg(nullptr);
        attempt(dlg, QStringLiteral("0002"), QStringLiteral("abc"));
        QSqlQuery *q = SelectInfo(
            QStringLiteral("select OpNo, TypeNo, DealTime, Remark, SoftNo, AccountNo from OperateLog"));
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

    // Only "√" in a row of the current operator grants the function; "×", any other value, no row,
    // or another operator's row all deny it.
    void functionRights_data()
    {
        QTest::addColumn<QString>("rowOperator");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << "0002"
                                 << "√" << true;
        QTest::newRow("refused") << "0002"
                                 << "×" << false;
        QTest::newRow("other value") << "0002"
                                     << "1" << false;
        QTest::newRow("no row") << ""
                                << "" << false;
        QTest::newRow("another operator's row") << "0003"
                                                << "√" << false;
    }

    void functionRights()
    {
        QFETCH(QString, rowOperator);
        QFETCH(QString, allowed);
        QFETCH(bool, granted);
        // The "no row" case inserts nothing, so HasFunctionRight finds no row at all.
        if (!rowOperator.isEmpty())
            OperatorRows::addFunction(rowOperator, QStringLiteral("107"), allowed);
        // CurOpNo is set directly, so no login is needed to test the look-up.
        Shared().CurOpNo = QStringLiteral("0002");
        QCOMPARE(HasFunctionRight(QStringLiteral("107")), granted);
    }

    // Dropping the function table makes the read fail; HasFunctionRight then denies, even though a
    // granting row had existed.
    void functionRightFailedReadDenies()
    {
        OperatorRows::addFunction(QStringLiteral("0002"), QStringLiteral("107"), QStringLiteral("√"));
        Shared().CurOpNo = QStringLiteral("0002");
        // Uses the table name exactly as the code spells it.
        QVERIFY(ExecSQLStr(QStringLiteral("drop table t_meun_gn_t")));
        QVERIFY(!HasFunctionRight(QStringLiteral("107")));
    }

    // Menu codes match whole comma-separated entries, not prefixes: C1 is not granted by C10, nor
    // C2 by C12. A one-letter sub-menu code is granted when any entry starts with it: "C" by C10,
    // but not "D".
    void menuCodes_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("granted");
        QTest::newRow("C1 not by C10") << ",C10,C12"
                                       << "C1" << false;
        QTest::newRow("C10") << ",C10,C12"
                             << "C10" << true;
        QTest::newRow("C12") << ",C10,C12"
                             << "C12" << true;
        QTest::newRow("sub-menu C") << ",C10,C12"
                                    << "C" << true;
        QTest::newRow("sub-menu D") << ",C10,C12"
                                    << "D" << false;
        QTest::newRow("C2 not by C12") << ",C10,C12"
                                       << "C2" << false;
        // The fixed list contains D7 but not C16.
        QTest::newRow("fixed list D7") << FixedRightsList() << "D7" << true;
        QTest::newRow("fixed list has no C16") << FixedRightsList() << "C16" << false;
        // Empty rights grant nothing.
        QTest::newRow("empty") << ""
                               << "A" << false;
    }

    void menuCodes()
    {
        QFETCH(QString, rights);
        QFETCH(QString, code);
        QFETCH(bool, granted);
        QCOMPARE(MenuCodeGranted(rights, code), granted);
    }

    // Comparisons are case-sensitive for enciphered and hashed texts alike. An empty stored text
    // never matches, not even an empty typed one. A text that cannot be deciphered, or a
    // clear-text password, is never accepted.
    void passwordComparison_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        // "sealed:" texts are enciphered under the test's own installation key when the row runs.
        QTest::newRow("same") << "sealed:abc"
                              << "abc" << true;
        QTest::newRow("case") << "sealed:abc"
                              << "ABC" << false;
        QTest::newRow("hash") << "hash:abc"
                              << "abc" << true;
        QTest::newRow("hash, case") << "hash:abc"
                                    << "Abc" << false;
        QTest::newRow("empty both") << ""
                                    << "" << false;
        QTest::newRow("empty stored") << ""
                                      << "abc" << false;
        QTest::newRow("broken stored, empty typed") << "v1:AAAA"
                                                    << "" << false;
        QTest::newRow("clear text stored") << "abc"
                                           << "abc" << false;
    }

    void passwordComparison()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        // Prefixes are turned into real stored texts at run time because the key exists only once
        // init has built the fixture: "sealed:abc".mid(7) is "abc", which is then sealed; "hash:"
        // is 5 characters long, so mid(5) is likewise "abc".
        if (stored.startsWith(QLatin1String("sealed:")))
            stored = SealText(stored.mid(7));
        if (stored.startsWith(QLatin1String("hash:")))
            stored = StoredPasswordText(stored.mid(5));
        QCOMPARE(StoredPasswordMatches(stored, typed), matches);
    }

    // Two stations with program folders of their own (each its own key file) on one database: a password
    // set at either one is accepted at the other.
    void passwordsWorkAtEveryStation()
    {
        // Station B's LocPara.ini points its DB path at station A's database, so both folders
        // share the Operator rows but have separate key files.
        QTemporaryDir stationB;
        IniFile::writeValue(stationB.filePath(QStringLiteral("LocPara.ini")), QStringLiteral("DB"),
                            QStringLiteral("path"), fx->databasePath());
        // Fakes a logged-in 0002 at a folder, supplies the current password as the old one, saves
        // the new one and requires the form to accept; s_current is then updated for the next
        // change.
        const auto setAt = [](const QString &folder, const QString &password) {
            ProgramFolder::setOverride(folder);
            Shared().CurOpNo = QStringLiteral("0002");
            Shared().CurOpName = QStringLiteral("张三");
            Shared().CurOpPwdHash = storedPassword(QStringLiteral("0002"));
            OwnPasswordForm form;
            form.findChild<QLineEdit *>(QStringLiteral("edtOldPwd"))->setText(currentPassword());
            form.findChild<QLineEdit *>(QStringLiteral("edtPwd"))->setText(password);
            form.findChild<QLineEdit *>(QStringLiteral("edtPwdAgain"))->setText(password);
            form.saveNameAndPassword();
            QCOMPARE(form.result(), int(QDialog::Accepted));
            s_current = password;
        };
        // resetSharedState drops the previous login, so each check starts logged out at the chosen
        // folder.
        const auto logsInAt = [](const QString &folder, const QString &password) {
            ProgramFolder::setOverride(folder);
            resetSharedState();
            LoginForm dlg(nullptr);
            attempt(dlg, QStringLiteral("0002"), password);
            return dlg.result() == QDialog::Accepted;
        };
        s_current = QStringLiteral("abc");
        setAt(fx->path(), QStringLiteral("setAtA"));
        QVERIFY(logsInAt(stationB.path(), QStringLiteral("setAtA")));
        setAt(stationB.path(), QStringLiteral("setAtB"));
        QVERIFY(logsInAt(fx->path(), QStringLiteral("setAtB")));
        // After the change made at B, A's earlier password no longer works anywhere.
        QVERIFY(!logsInAt(stationB.path(), QStringLiteral("setAtA")));
        // Puts the fixture's folder back for the rest of the case and for cleanup.
        ProgramFolder::setOverride(fx->path());
    }

    // A password stored in the old enciphered form is accepted where it deciphers and is then stored as
    // a hash; the hash is what is accepted from then on, at any station.
    void anEncipheredPasswordIsAcceptedOnceAndHashed()
    {
        // Sealed under this station's key and written straight into the row, as an older database
        // would hold it.
        const QString sealed = SealText(QStringLiteral("old"));
        QVERIFY(ExecSQLStr(QStringLiteral("update Operator set OpPwd=? where OpNo='0002'"), {sealed}));
        {
            LoginForm dlg(nullptr);
            attempt(dlg, QStringLiteral("0002"), QStringLiteral("old"));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // After one accepted login the row holds a hash of "old", and the session keeps that same
        // text as CurOpPwdHash.
        const QString stored = storedPassword(QStringLiteral("0002"));
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("old")));
        QCOMPARE(Shared().CurOpPwdHash, stored);
        // Without this station's key the old text would no longer be usable; the hash is.
        QFile::remove(Cipher::keyFilePath());
        resetSharedState();
        LoginForm dlg(nullptr);
        attempt(dlg, QStringLiteral("0002"), QStringLiteral("old"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // The super-user setting is written enciphered into the Login section; one accepted login
    // replaces it with a hash that verifies "S3cret".
    void anEncipheredSuperUserPasswordIsHashed()
    {
        IniFile::writeValue(LocPara::filePath(), QStringLiteral("Login"), QStringLiteral("SuperUserPassword"),
                            SealText(QStringLiteral("S3cret")));
        LoginForm dlg(nullptr);
        attempt(dlg, QStringLiteral("super"), QStringLiteral("S3cret"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(PasswordHash::verify(ReadSuperUser().storedPassword, QStringLiteral("S3cret")));
    }

    // An operator without a password (a database made without one) must set one at the first login;
    // closing that form leaves the operator logged out.
    void theFirstLoginInsistsOnAPassword()
    {
        // An empty OpPwd makes the login ask for a new password through OwnPasswordForm.
        QVERIFY(ExecSQLStr(QStringLiteral("update Operator set OpPwd='' where OpNo='0002'")));
        int formsShown = 0;
        bool setOne = false;
        // Any other modal dialog gets -1. The first form is closed as Rejected; once setOne is
        // true, the form is filled with "mine" twice and saved.
        ModalRunner::setRunner([&](QDialog &d) {
            auto *form = qobject_cast<OwnPasswordForm *>(&d);
            if (!form)
                return -1;
            ++formsShown;
            if (!setOne)
                return int(QDialog::Rejected);
            form->findChild<QLineEdit *>(QStringLiteral("edtPwd"))->setText(QStringLiteral("mine"));
            form->findChild<QLineEdit *>(QStringLiteral("edtPwdAgain"))->setText(QStringLiteral("mine"));
            form->saveNameAndPassword();
            return d.result();
        });
        LoginForm dlg(nullptr);
        Attempt a;
        watch(dlg, a);
        attempt(dlg, QStringLiteral("0002"), QString());
        // Closing the form leaves the dialog open, the operator logged out and the stored password
        // still empty.
        QCOMPARE(formsShown, 1);
        QCOMPARE(a.finished, 0);
        QVERIFY(!Shared().IsLoggedIn);
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList({QStringLiteral("该操作员尚未设置登录口令，请先设置口令！")}));
        QVERIFY(storedPassword(QStringLiteral("0002")).isEmpty());
        setOne = true;
        // The second try shows the form again; saving "mine" logs in, and the stored text verifies
        // as its hash.
        attempt(dlg, QStringLiteral("0002"), QString());
        QCOMPARE(formsShown, 2);
        QCOMPARE(a.result, int(QDialog::Accepted));
        QVERIFY(Shared().IsLoggedIn);
        QVERIFY(PasswordHash::verify(storedPassword(QStringLiteral("0002")), QStringLiteral("mine")));
        // Neither try counted as a wrong password.
        QCOMPARE(Shared().LoginFailureCount, 0);
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"

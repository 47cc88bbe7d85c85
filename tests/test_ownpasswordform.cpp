/*
 * Drives OwnPasswordForm against a fresh program-folder database that holds operator 0002 with the
 * plain password abc, logged in through SharedState. Tests either fill the edits by object name
 * and call saveNameAndPassword directly, or type through the focused control and click Button1.
 * They then check the texts MessageLayer recorded, the stored Operator row, the SharedState
 * password hash and the count of own-password log entries. Further cases cover the super user, a
 * row deleted or changed by a second connection, the main window opening the form modally through
 * a ModalRunner hook, and the first-password mode.
 */
#include "frame/forms/modalrunner.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "platform/passwordhash.h"
#include "platform/widgets/messagelayer.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"
#include "shell/ownpasswordform.h"
#include "shell/passwordcheck.h"
#include "shell/superuser.h"

#include "controls.h"
#include "operatorrows.h"
#include "programfolderfixture.h"
#include "secondstation.h"
#include "sqlkit.h"
#include "typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
// Reads one column of operator 0002's row. A missing row gives an invalid variant and so "<no
// row>", which differs from any stored value, including an empty one. The column name is pasted
// into the SQL, so pass only fixed column names.
QString stored(const QString &column)
{
    const QVariant value = SqlKit::first(QStringLiteral("select ") + column +
                                         QStringLiteral(" from Operator where OpNo='0002'"));
    return value.isValid() ? value.toString() : QStringLiteral("<no row>");
}
} // namespace

// The own-password form: the current password first, then name and password, stored enciphered.
class TestOwnPasswordForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;

    static QLineEdit *edit(QWidget &form, const char *name) { return requireControl<QLineEdit>(form, name); }

    // Sets the texts directly, with no focus changes or key events, unlike the type lambda in
    // anotherStationsChangeWhileTheFormIsOpen.
    static void fill(QWidget &form, const QString &name, const QString &old, const QString &pwd,
                     const QString &again)
    {
        edit(form, "edtName")->setText(name);
        edit(form, "edtOldPwd")->setText(old);
        edit(form, "edtPwd")->setText(pwd);
        edit(form, "edtPwdAgain")->setText(again);
    }

    // Logs in as 0002 the way the login dialog does.
    static void loggedInAs0002()
    {
        SharedState &s = Shared();
        s.CurOpNo = QStringLiteral("0002");
        s.CurOpName = QStringLiteral("张三");
        // Takes the exact hash string the row holds, so SharedState and the row agree as they
        // would after a login.
        s.CurOpPwdHash = stored(QStringLiteral("OpPwd"));
    }

private slots:
    void init()
    {
        // Each test gets a new fixture, so rows and log entries never carry over from one test to
        // the next.
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        OperatorRows::add(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("abc"),
                          {QStringLiteral("B1")});
        loggedInAs0002();
        // Forgets earlier messages so that shownTexts lists only those of the test about to run.
        MessageLayer::clearShown();
    }

    void cleanup()
    {
        // Drops the hook installed by theMainWindowHandlerRunsItModally so later dialogs run
        // normally, then closes the fixture.
        ModalRunner::setRunner({});
        fx.reset();
    }

    void showsTheLoggedInOperator()
    {
        OwnPasswordForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("当前用户管理"));
        QCOMPARE(edit(form, "edtNo")->text(), QStringLiteral("0002"));
        QVERIFY(edit(form, "edtNo")->isReadOnly());
        QCOMPARE(edit(form, "edtName")->text(), QStringLiteral("张三"));
        // Each password edit is masked and limited to 32 characters: of the 40 typed, the first 32
        // remain.
        for (const char *name : {"edtOldPwd", "edtPwd", "edtPwdAgain"}) {
            QCOMPARE(edit(form, name)->echoMode(), QLineEdit::Password);
            // As long as the login field: a password that can be set can be typed there.
            QTest::keyClicks(edit(form, name), QStringLiteral("1234567890123456789012345678901234567890"));
            QCOMPARE(edit(form, name)->text(), QStringLiteral("12345678901234567890123456789012"));
        }
    }

    void changesNameAndPassword()
    {
        OwnPasswordForm form;
        fill(form, QStringLiteral(" 张三丰 "), QStringLiteral("abc"), QStringLiteral("  neu "),
             QStringLiteral("  neu "));
        form.saveNameAndPassword();
        // Exactly one message is shown, the success text.
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("用户口令修改成功!")}));
        // The blanks belong to the password, as the login compares what is typed there.
        QVERIFY(!PasswordHash::verify(stored(QStringLiteral("OpPwd")), QStringLiteral("neu")));
        // The success message is expected with the Warning icon.
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Warning);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The name is stored with its surrounding blanks as typed.
        QCOMPARE(stored(QStringLiteral("OpName")), QStringLiteral(" 张三丰 "));
        const QString sealed = stored(QStringLiteral("OpPwd"));
        // The stored value must not contain the plain password.
        QVERIFY(!sealed.contains(QLatin1String("neu")));
        QVERIFY(PasswordHash::verify(sealed, QStringLiteral("  neu ")));
        // After a change, SharedState holds the new hash, and StoredPasswordMatches accepts the
        // typed password against it.
        QCOMPARE(Shared().CurOpPwdHash, sealed);
        QVERIFY(StoredPasswordMatches(Shared().CurOpPwdHash, QStringLiteral("  neu ")));
        // The shown name changes only at the next login.
        QCOMPARE(Shared().CurOpName, QStringLiteral("张三"));
        // One log entry per successful change; the refusal tests expect none.
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::OwnPasswordChanged), 1);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // emptied tells whether both new-password edits are cleared after the refusal; only the
        // mismatch rows expect that.
        QTest::addColumn<bool>("emptied");
        QTest::newRow("wrong old password") << "张三"
                                            << "abd"
                                            << "x"
                                            << "x"
                                            << "原口令输入不正确，当前用户信息不能修改!"
                                            << "edtOldPwd" << false;
        // The old password is compared exactly, so a leading blank makes abc wrong.
        QTest::newRow("old password with blanks") << "张三"
                                                  << " abc"
                                                  << "x"
                                                  << "x"
                                                  << "原口令输入不正确，当前用户信息不能修改!"
                                                  << "edtOldPwd" << false;
        // A name of blanks is refused as empty, although a non-blank name is stored with its
        // blanks.
        QTest::newRow("name of blanks") << "   "
                                        << "abc"
                                        << "x"
                                        << "x"
                                        << "用户名称不能为空，请输入!"
                                        << "edtName" << false;
        // The second edit is empty, yet the empty-password message appears rather than the
        // mismatch one, so a password of blanks is refused before the two edits are compared.
        QTest::newRow("password of blanks") << "张三"
                                            << "abc"
                                            << "   "
                                            << ""
                                            << "用户口令不能为空，请输入!"
                                            << "edtPwd" << false;
        QTest::newRow("mismatch") << "张三"
                                  << "abc"
                                  << "x"
                                  << "y"
                                  << "两次输入口令不一致，请重新输入!"
                                  << "edtPwd" << true;
        // Blanks count when the two passwords are compared.
        QTest::newRow("blanks differ") << "张三"
                                       << "abc"
                                       << " x"
                                       << "x"
                                       << "两次输入口令不一致，请重新输入!"
                                       << "edtPwd" << true;
    }

    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, old);
        QFETCH(QString, pwd);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        QFETCH(bool, emptied);
        const QString before = stored(QStringLiteral("OpPwd"));
        OwnPasswordForm form;
        // The form is shown and exposed so that focus changes are real and focusWidget reports the
        // control the form chose.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fill(form, name, old, pwd, again);
        form.saveNameAndPassword();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({message}));
        // The refusal offers only a Yes button.
        QCOMPARE(MessageLayer::shown().first().buttons, MessageLayer::Buttons(QMessageBox::Yes));
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 focused);
        QCOMPARE(edit(form, "edtPwd")->text().isEmpty() && edit(form, "edtPwdAgain")->text().isEmpty(),
                 emptied);
        // After a refusal the form stays open and the row and log stay as they were.
        QVERIFY(form.isVisible());
        QCOMPARE(stored(QStringLiteral("OpPwd")), before);
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::OwnPasswordChanged), 0);
    }

    void superUserCannotUseIt()
    {
        WriteSuperUser(QStringLiteral("super"), QStringLiteral("secret"));
        SharedState &s = Shared();
        s.CurOpNo = QStringLiteral("super");
        s.CurOpName = QStringLiteral("super");
        // As the login leaves it: the super user's password is no operator password.
        s.CurOpPwdHash.clear();
        OwnPasswordForm form;
        fill(form, QStringLiteral("super"), QStringLiteral("secret"), QStringLiteral("x"),
             QStringLiteral("x"));
        form.saveNameAndPassword();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList({QStringLiteral("原口令输入不正确，当前用户信息不能修改!")}));
        QVERIFY(s.CurOpPwdHash.isEmpty());
    }

    void anUpdateThatChangesNoRowIsNoSuccess()
    {
        OwnPasswordForm form;
        // The row is deleted after the form is built, so the form shows the operator while the
        // update matches no row and reports failure.
        QVERIFY(ExecSQLStr(QStringLiteral("delete from Operator where OpNo='0002'")));
        const QString before = Shared().CurOpPwdHash;
        fill(form, QStringLiteral("张三"), QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("x"));
        form.saveNameAndPassword();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("用户口令修改失败！")}));
        QCOMPARE(Shared().CurOpPwdHash, before);
        // A failed save leaves the dialog Rejected and SharedState's hash unchanged.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::OwnPasswordChanged), 0);
    }

    // Typed as the operator types (into the field that has the focus, 确定 clicked) while another
    // station changes the row: a name changed in 用户管理 since the login survives a password change
    // that leaves the name alone, and a password reset since the login refuses the old one.
    void anotherStationsChangeWhileTheFormIsOpen_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<bool>("changed");
        QTest::newRow("renamed, name left") << "rename" << QString() << "李四" << true;
        QTest::newRow("renamed, name typed") << "rename"
                                             << "张三丰"
                                             << "张三丰" << true;
        QTest::newRow("password reset") << "reset" << QString() << "张三" << false;
    }
    void anotherStationsChangeWhileTheFormIsOpen()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, typedName);
        QFETCH(QString, storedName);
        QFETCH(bool, changed);
        OwnPasswordForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Made before the second station writes it, so the expected stored value is known
        // afterwards.
        const QString reset = PasswordHash::make(QStringLiteral("reset"));
        {
            // The braces end the SecondStation before any typing, so its change is made before the
            // form saves.
            SecondStation other(fx->databasePath());
            if (elsewhere == QLatin1String("rename"))
                other.exec(QStringLiteral("update Operator set OpName='李四' where OpNo='0002'"));
            else
                other.exec(QStringLiteral("update Operator set OpPwd=? where OpNo='0002'"), {reset});
        }
        // Focuses an edit and checks that it has the focus. Ctrl+A then selects its text, so typed
        // text replaces it and an empty text clears it with Delete.
        const auto type = [&](const char *name, const QString &text) {
            edit(form, name)->setFocus();
            QCOMPARE(QApplication::focusWidget(), edit(form, name));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            if (text.isEmpty())
                pressInFocus(Qt::Key_Delete);
            else
                typeIntoFocus(text);
        };
        // Without a typed name, the edit keeps the name shown at construction, and the rename from
        // the other station must survive in the row.
        if (!typedName.isEmpty())
            type("edtName", typedName);
        type("edtOldPwd", QStringLiteral("abc"));
        type("edtPwd", QStringLiteral("neu"));
        type("edtPwdAgain", QStringLiteral("neu"));
        // Button1 is the confirm button, clicked the way a person would.
        clickAsPerson(requireControl<QPushButton>(form, "Button1"));
        QCOMPARE(stored(QStringLiteral("OpName")), storedName);
        if (changed) {
            QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("用户口令修改成功!")}));
            QVERIFY(PasswordHash::verify(stored(QStringLiteral("OpPwd")), QStringLiteral("neu")));
        } else {
            QCOMPARE(MessageLayer::shownTexts(),
                     QStringList({QStringLiteral("原口令输入不正确，当前用户信息不能修改!")}));
            // A refused save leaves the hash set by the other station in place.
            QCOMPARE(stored(QStringLiteral("OpPwd")), reset);
            QCOMPARE(OperatorRows::operateLogCount(OperateLogType::OwnPasswordChanged), 0);
        }
    }

    void theMainWindowHandlerRunsItModally()
    {
        // Replaces modal execution. The login dialog is filled with 0002 and abc and logged in,
        // the own-password form is filled and saved, and any other dialog returns -1.
        ModalRunner::setRunner([](QDialog &d) {
            if (auto *login = qobject_cast<LoginForm *>(&d)) {
                login->setCode(QStringLiteral("0002"));
                login->lookUpOperator();
                login->setPassword(QStringLiteral("abc"));
                login->logIn();
                return d.result();
            }
            auto *form = qobject_cast<OwnPasswordForm *>(&d);
            if (!form)
                return -1;
            fill(*form, QStringLiteral("张三"), QStringLiteral("abc"), QStringLiteral("p2"),
                 QStringLiteral("p2"));
            form->saveNameAndPassword();
            return d.result();
        });
        // Building MainWindow runs the login through the hook, so it is logged in before the form
        // is opened.
        MainWindow main;
        QVERIFY(main.loggedIn());
        main.openOwnPasswordForm();
        QVERIFY(PasswordHash::verify(stored(QStringLiteral("OpPwd")), QStringLiteral("p2")));
    }

    // The first password of an operator who has none: no old password is asked, and it is set only while
    // the row still has none.
    void firstPasswordIsSetOnlyOnce()
    {
        // Clears the password in both the row and SharedState, as for an operator who has none.
        QVERIFY(ExecSQLStr(QStringLiteral("update Operator set OpPwd='' where OpNo='0002'")));
        Shared().CurOpPwdHash.clear();
        {
            // In FirstPassword mode the old-password edit is disabled, so an empty old password is
            // passed.
            OwnPasswordForm form(nullptr, OwnPasswordForm::Mode::FirstPassword);
            QVERIFY(!edit(form, "edtOldPwd")->isEnabled());
            fill(form, QStringLiteral("张三"), QString(), QStringLiteral("first"), QStringLiteral("first"));
            form.saveNameAndPassword();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QVERIFY(PasswordHash::verify(stored(QStringLiteral("OpPwd")), QStringLiteral("first")));
        MessageLayer::clearShown();
        Shared().CurOpPwdHash.clear();
        // A second first-password save fails because the row already has a password, and the first
        // one stays stored.
        OwnPasswordForm again(nullptr, OwnPasswordForm::Mode::FirstPassword);
        fill(again, QStringLiteral("张三"), QString(), QStringLiteral("second"), QStringLiteral("second"));
        again.saveNameAndPassword();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("用户口令修改失败！")}));
        QVERIFY(PasswordHash::verify(stored(QStringLiteral("OpPwd")), QStringLiteral("first")));
    }
};

// Unlike the NumberText test, this creates a QApplication, which the forms and focus checks need.
QTEST_MAIN(TestOwnPasswordForm)
#include "test_ownpasswordform.moc"

/*
 * Each case builds a program folder, sets a password by one route, then opens LoginForm and types
 * the operator number and password key by key; success means the dialog returned Accepted and
 * Shared().IsLoggedIn is set. The external tools run as child processes on the same folder and
 * take the password either as an argument or, when given '-', from standard input; a test is
 * skipped when they are not built. ModalRunner stands in for modal dialogs raised during login, so
 * the first-login password form can be filled in from inside the test.
 */
#include "frame/datamodule.h"
#include "frame/forms/modalrunner.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/passwordhash.h"
#include "platform/widgets/messagelayer.h"
#include "shell/loginform.h"
#include "shell/ownpasswordform.h"
#include "shell/superuser.h"
#include "shell/usermanagementform.h"

#include "operatorrows.h"
#include "programfolderfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Every way a password is set (the two tools, the own-password form, user management, the first login)
// takes the same passwords the login field takes: whatever was set is then typed, key by key, into the
// real login dialog and logs in.
class TestPasswordPaths : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;

    // Tools are looked up in the build's binary directory.
    static QString tool(const QString &name) { return QStringLiteral(PONDERIX_BINARY_DIR "/") + name; }

    // Runs a tool on the fixture's folder; the password goes in through standard input where given.
    int runTool(const QString &name, const QStringList &arguments, const QByteArray &input = {})
    {
        // Returns -1 when the tool did not start within 30 s, ran past two minutes or crashed,
        // otherwise its exit code; the tests expect 0 for success and 2 for a refusal.
        QProcess p;
        fx->runsHere(p);
        p.start(tool(name), arguments);
        if (!p.waitForStarted(30000))
            return -1;
        p.write(input);
        // Closing the write channel ends the tool's input after the password line.
        p.closeWriteChannel();
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        return p.exitCode();
    }

    static void typeInto(QWidget *window, const char *name, const QString &text)
    {
        auto *edit = window->findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY2(edit, name);
        edit->setFocus();
        // The window's own focus: a tool window over the login dialog need not be the active one.
        QCOMPARE(window->focusWidget(), static_cast<QWidget *>(edit));
        QTest::keyClicks(window->focusWidget(), text);
    }

    static void clickButton(QWidget *window, const char *name)
    {
        auto *button = window->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The login dialog as a person uses it: the number, Tab, the password, Tab to 确认 and Space.
    static int logInByTyping(const QString &code, const QString &password)
    {
        // Fresh shared state, so one login's outcome cannot carry into the next and IsLoggedIn is
        // read afresh.
        resetSharedState();
        LoginForm dlg(nullptr);
        int result = -1;
        // The dialog is shown, not run with exec, so its result is caught from finished.
        QObject::connect(&dlg, &QDialog::finished, &dlg, [&result](int r) { result = r; });
        dlg.show();
        dlg.activateWindow();
        if (!QTest::qWaitForWindowActive(&dlg))
            return -2;
        QTest::keyClicks(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget()->objectName() != QLatin1String("edtPass"))
            return -3;
        QTest::keyClicks(QApplication::focusWidget(), password);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        return result;
    }

    static void showAndActivate(QWidget &w)
    {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

    static QString storedPassword(const QString &opNo) { return OperatorRows::storedPassword(opNo); }

private slots:
    void cleanup()
    {
        ModalRunner::setRunner({});
        fx.reset();
    }

    // Every route is crossed with every password, 5 by 5 giving 25 rows; all lengths stay under
    // PasswordHash::MaxLength, which the 33-character refusal row puts at 32.
    void setThenTyped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("password");
        const QList<QPair<const char *, QString>> passwords{
            {"1 character", QStringLiteral("7")},
            {"8 characters", QStringLiteral("pass1234")},
            {"9 characters", QStringLiteral("pass12345")},
            {"30 characters", QStringLiteral("abcdefghij0123456789ABCDEFGHIJ")},
            {"blanks around", QStringLiteral("  two words ")},
        };
        for (const char *path :
             {"ponderix-mkdb", "superuser", "own-password form", "user management", "first login"})
            for (const auto &[label, password] : passwords)
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(path), QLatin1String(label))))
                    << QString::fromLatin1(path) << password;
    }

    void setThenTyped()
    {
        QFETCH(QString, path);
        QFETCH(QString, password);
        if (!QFileInfo::exists(tool(QStringLiteral("ponderix-mkdb"))) ||
            !QFileInfo::exists(tool(QStringLiteral("superuser"))))
            QSKIP("the tools are not built");

        // 0002 is the operator the other routes add; ponderix-mkdb makes its own administrator
        // 0000 instead.
        QString code = QStringLiteral("0002");
        if (path == QLatin1String("ponderix-mkdb")) {
            ProgramFolderFixture::Options options;
            options.createDatabase = false;
            fx = std::make_unique<ProgramFolderFixture>(options);
            // '-' makes the tool read the password as one line from standard input.
            QCOMPARE(runTool(path, {fx->databasePath(), QStringLiteral("-")}, password.toUtf8() + "\n"), 0);
            QVERIFY(fx->connect());
            code = QStringLiteral("0000");
        } else {
            fx = std::make_unique<ProgramFolderFixture>();
            QVERIFY(fx->connect());
            // Starting password abc, which the own-password form asks for as the old one.
            OperatorRows::add(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("abc"),
                              {QStringLiteral("C10"), QStringLiteral("C12")});
        }
        ReadLocPara();

        if (path == QLatin1String("superuser")) {
            // The superuser tool takes the password as an argument and is then logged in as
            // 'super'.
            QCOMPARE(runTool(path, {QStringLiteral("super"), password}), 0);
            code = QStringLiteral("super");
        } else if (path == QLatin1String("own-password form")) {
            QCOMPARE(logInByTyping(code, QStringLiteral("abc")), int(QDialog::Accepted));
            OwnPasswordForm form;
            showAndActivate(form);
            typeInto(&form, "edtOldPwd", QStringLiteral("abc"));
            typeInto(&form, "edtPwd", password);
            typeInto(&form, "edtPwdAgain", password);
            clickButton(&form, "Button1");
            QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("用户口令修改成功!"));
        } else if (path == QLatin1String("user management")) {
            // D1 is the user-management right needed to use this form.
            Shared().CurRights = QStringLiteral(",D1");
            UserManagementForm form;
            showAndActivate(form);
            auto *tree = form.findChild<QTreeWidget *>(QStringLiteral("treeUser"));
            QTreeWidgetItem *row = nullptr;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (tree->topLevelItem(i)->text(0).startsWith(QStringLiteral("[ 0002 ]")))
                    row = tree->topLevelItem(i);
            QVERIFY(row);
            // Clicking the row loads operator 0002 into the edit fields, as the edtNo check
            // confirms.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
            QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edtNo"))->text(), QStringLiteral("0002"));
            // Cleared so the typed password is the fields' whole content.
            form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->clear();
            form.findChild<QLineEdit *>(QStringLiteral("edtPassword2"))->clear();
            typeInto(&form, "edtPassword", password);
            typeInto(&form, "edtPassword2", password);
            // Cleared just before saving, so any message afterwards means the save was refused.
            MessageLayer::clearShown();
            clickButton(&form, "suiButton4");
            QVERIFY2(MessageLayer::shownTexts().isEmpty(),
                     qPrintable(MessageLayer::shownTexts().join(QLatin1Char('|'))));
        } else if (path == QLatin1String("first login")) {
            // An empty OpPwd makes the login ask for a new password through OwnPasswordForm, which
            // the runner fills in.
            QVERIFY(ExecSQLStr(QStringLiteral("update Operator set OpPwd='' where OpNo='0002'")));
            ModalRunner::setRunner([&](QDialog &d) {
                auto *form = qobject_cast<OwnPasswordForm *>(&d);
                if (!form)
                    return -1;
                showAndActivate(*form);
                typeInto(form, "edtPwd", password);
                typeInto(form, "edtPwdAgain", password);
                clickButton(form, "Button1");
                // Hands back the form's own result as the result of the modal run.
                return d.result();
            });
            // The first login goes with an empty password field.
            QCOMPARE(logInByTyping(code, QString()), int(QDialog::Accepted));
            ModalRunner::setRunner({});
        }

        QCOMPARE(logInByTyping(code, password), int(QDialog::Accepted));
        QVERIFY(Shared().IsLoggedIn);
        // The blanks are part of it: the password without them is another one.
        if (password.trimmed() != password) {
            QVERIFY(logInByTyping(code, password.trimmed()) != int(QDialog::Accepted));
            QVERIFY(!Shared().IsLoggedIn);
        }
    }

    // What the login field cannot take, no tool stores: the installation is never locked out by it.
    void toolsRefuseWhatTheLoginCannotTake_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("33 characters") << QString(PasswordHash::MaxLength + 1, QLatin1Char('x'));
        QTest::newRow("blanks only") << QStringLiteral("   ");
        QTest::newRow("empty") << QString();
        QTest::newRow("a tab inside") << QStringLiteral("ab\tcd");
    }

    void toolsRefuseWhatTheLoginCannotTake()
    {
        QFETCH(QString, password);
        if (!QFileInfo::exists(tool(QStringLiteral("ponderix-mkdb"))) ||
            !QFileInfo::exists(tool(QStringLiteral("superuser"))))
            QSKIP("the tools are not built");
        ProgramFolderFixture::Options options;
        options.createDatabase = false;
        fx = std::make_unique<ProgramFolderFixture>(options);
        // Exit code 2 is the refusal, and no database file may be left behind.
        QCOMPARE(runTool(QStringLiteral("ponderix-mkdb"), {fx->databasePath(), QStringLiteral("-")},
                         password.toUtf8() + "\n"),
                 2);
        QVERIFY(!QFileInfo::exists(fx->databasePath()));
        // Without any password argument the tool refuses too.
        QCOMPARE(runTool(QStringLiteral("ponderix-mkdb"), {fx->databasePath()}), 2);
        QVERIFY(!QFileInfo::exists(fx->databasePath()));
        // The empty row is not given to superuser as an argument; for the others no superuser
        // password may be stored.
        if (!password.isEmpty()) {
            QCOMPARE(runTool(QStringLiteral("superuser"), {QStringLiteral("super"), password}), 2);
            QVERIFY(ReadSuperUser().storedPassword.isEmpty());
        }
        QCOMPARE(runTool(QStringLiteral("superuser"), {QStringLiteral("--initial-password"), password}), 2);
    }

    // Each administrator of a new database has a salt of its own.
    void administratorsGetTheirOwnSalt()
    {
        if (!QFileInfo::exists(tool(QStringLiteral("ponderix-mkdb"))))
            QSKIP("the tool is not built");
        ProgramFolderFixture::Options options;
        options.createDatabase = false;
        fx = std::make_unique<ProgramFolderFixture>(options);
        // Both administrators, 0000 and 0001, get the same password, so equal salts would show.
        QCOMPARE(runTool(QStringLiteral("ponderix-mkdb"), {fx->databasePath(), QStringLiteral("same")}), 0);
        QVERIFY(fx->connect());
        const QString a = storedPassword(QStringLiteral("0000"));
        const QString b = storedPassword(QStringLiteral("0001"));
        QVERIFY(PasswordHash::verify(a, QStringLiteral("same")) &&
                PasswordHash::verify(b, QStringLiteral("same")));
        // In the '$'-separated text the parts are scheme, cost, salt and hash, so section 2 is the
        // salt.
        QVERIFY(a.section(QLatin1Char('$'), 2, 2) != b.section(QLatin1Char('$'), 2, 2));
    }

    // An administrator without a password (an old database) is not given to whoever logs in first.
    void anAdministratorWithoutPasswordIsNotClaimedAtTheFirstLogin_data()
    {
        QTest::addColumn<QString>("opNo");
        QTest::newRow("template operator") << "0000";
        QTest::newRow("operator with user management") << "0004";
    }

    void anAdministratorWithoutPasswordIsNotClaimedAtTheFirstLogin()
    {
        QFETCH(QString, opNo);
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        // 0004 holds D1, the user-management right, and is one of the two operators each row
        // clears.
        OperatorRows::add(QStringLiteral("0004"), QStringLiteral("王五"), QString(), {QStringLiteral("D1")});
        QVERIFY(ExecSQLStr(QStringLiteral("update Operator set OpPwd='' where OpNo=?"), {opNo}));
        int formsShown = 0;
        ModalRunner::setRunner([&](QDialog &) {
            ++formsShown;
            return int(QDialog::Rejected);
        });
        MessageLayer::clearShown();
        // -1: the dialog stays open after the refusal, and the first-login form is never offered.
        QCOMPARE(logInByTyping(opNo, QStringLiteral("mine")), -1);
        QCOMPARE(formsShown, 0);
        QVERIFY(!Shared().IsLoggedIn);
        QVERIFY(storedPassword(opNo).isEmpty());
        QVERIFY(MessageLayer::shownTexts().last().startsWith(QStringLiteral("管理员尚未设置口令")));
    }

    // "口令初始化" shows the initial password only to a supervisor who manages users; the tool sets it.
    void theInitialPasswordIsSetByTheToolAndShownToSupervisorsOnly()
    {
        if (!QFileInfo::exists(tool(QStringLiteral("superuser"))))
            QSKIP("the tool is not built");
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        QCOMPARE(runTool(QStringLiteral("superuser"),
                         {QStringLiteral("--initial-password"), QStringLiteral("-")}, "Start 2026\n"),
                 0);
        // The initial password is not kept as plain text in LocPara.ini, though the form below can
        // still show it.
        QVERIFY(!fx->readFile(QStringLiteral("LocPara.ini")).contains("Start 2026"));
        Shared().CurRights = QStringLiteral(",D1");
        {
            UserManagementForm form;
            QCOMPARE(form.findChild<QCheckBox *>(QStringLiteral("cbinit"))->text(),
                     QStringLiteral("口令初始化(Start 2026)"));
        }
        Shared().CurRights = QStringLiteral(",C10");
        UserManagementForm form;
        QCOMPARE(form.findChild<QCheckBox *>(QStringLiteral("cbinit"))->text(), QStringLiteral("口令初始化"));
    }
};

// Widgets and window activation need a full application object.
QTEST_MAIN(TestPasswordPaths)
#include "test_passwordpaths.moc"

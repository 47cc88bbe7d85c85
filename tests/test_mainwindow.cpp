/*
 * Tests MainWindow by answering every modal dialog through ModalRunner with lambdas and by
 * swapping the sibling-program launcher for one that records file names instead of starting
 * anything. init builds a new folder fixture, reads the local parameters, makes the station the
 * master with the full edition, adds two operators with their menu codes and writes the company
 * name row. cleanup removes both hooks and restores the full edition before dropping the fixture.
 * Constructing MainWindow runs the login through the runner, so loginAs must come before each
 * construction and again before any logIn or lockStation meant to log someone else in. Items and
 * tool buttons are found by code through item().
 */
#include "frame/edition.h"
#include "frame/forms/modalrunner.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "frame/siblingprograms.h"
#include "platform/widgets/messagelayer.h"
#include "reports/reportmanager.h"
#include "shell/backgroundwindow.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"

#include "operatorrows.h"
#include "programfolderfixture.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// The main window: creation with the login, menu rights, re-login, lock, log off and the close sequence.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;
    // File names handed to the recording launcher installed in init.
    QStringList started;
    // Counted by the runner loginAs installs; tests reset it to count only the dialogs a later
    // step shows.
    int loginsShown = 0;
    LoginOccasion lastLoginOccasion = LoginOccasion::Start; // of the login dialog answered last

    // Every login dialog is answered by logging in as `code` with `password` (empty code: 结束).
    void loginAs(const QString &code, const QString &password)
    {
        // Code and password are captured by value, so the runner answers every later login dialog
        // the same way until it is replaced.
        ModalRunner::setRunner([this, code, password](QDialog &d) {
            ++loginsShown;
            // The cast assumes the dialog run is a LoginForm; tests that open other dialogs
            // install their own runner first.
            auto &dlg = static_cast<LoginForm &>(d);
            lastLoginOccasion = dlg.occasion();
            if (code.isEmpty()) {
                dlg.cancelLogin();
                return d.result();
            }
            dlg.setCode(code);
            // The operator is looked up after the code is entered and before the password is set,
            // as a person moving on from the code field would.
            dlg.lookUpOperator();
            dlg.setPassword(password);
            // The result the dialog holds after logIn or cancelLogin is returned, as the modal run
            // would return it.
            dlg.logIn();
            return d.result();
        });
    }

    void setCompanyName(const QString &name)
    {
        // The 0302 row is deleted before the insert, so exactly one company name row exists.
        QVERIFY(ExecSQLStr(QStringLiteral("delete from InforCode where Code='0302'")));
        QVERIFY(
            ExecSQLStr(QStringLiteral("insert into InforCode (Code, Caption, Infor) values ('0302', ?, ?)"),
                       {QStringLiteral("用户名称"), name}));
    }

private slots:
    void init()
    {
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        // A master station, so the remote-client start that remoteClientOnOtherStationsOnly checks
        // is not expected in the other tests.
        Shared().Role = StationRole::Master;
        Shared().VersionText = QStringLiteral("版本号：V6.02 ");
        setEdition(Edition::Full);
        // Operator 0002 holds C10 and C12; 0004 holds A1 to A3, B1, D1 and D5.
        OperatorRows::add(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("abc"),
                          {QStringLiteral("C10"), QStringLiteral("C12")});
        OperatorRows::add(QStringLiteral("0004"), QStringLiteral("王五"), QStringLiteral("w"),
                          {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                           QStringLiteral("B1"), QStringLiteral("D1"), QStringLiteral("D5")});
        setCompanyName(QStringLiteral("东港码头"));
        started.clear();
        loginsShown = 0;
        lastLoginOccasion = LoginOccasion::Start;
        // The launcher records only the file name and reports success, so no program is started.
        SiblingPrograms::setLauncher([this](const QString &program, const QStringList &) {
            started << QFileInfo(program).fileName();
            return true;
        });
        MessageLayer::clearShown();
    }

    void cleanup()
    {
        // An empty function removes the runner, so a dialog shown later is not answered by a
        // runner bound to this test.
        ModalRunner::setRunner({});
        SiblingPrograms::setLauncher({});
        setEdition(Edition::Full);
        fx.reset();
    }

    void rightsOfAnOperatorWithC10AndC12()
    {
        loginAs(QStringLiteral("0002"), QStringLiteral("abc"));
        MainWindow main;
        QVERIFY(main.loggedIn());
        // CurRights lists the operator's codes, each preceded by a comma.
        QCOMPARE(Shared().CurRights, QStringLiteral(",C10,C12"));
        QVERIFY(main.item(QStringLiteral("C10"))->isEnabled());
        QVERIFY(main.item(QStringLiteral("C12"))->isEnabled());
        QVERIFY(!main.item(QStringLiteral("C1"))->isEnabled());
        QVERIFY(!main.item(QStringLiteral("C2"))->isEnabled());
        // Menu C is enabled because items under it are granted; B and D have no granted item.
        QVERIFY(main.item(QStringLiteral("C"))->isEnabled());
        QVERIFY(!main.item(QStringLiteral("B"))->isEnabled());
        QVERIFY(!main.item(QStringLiteral("D"))->isEnabled());
        QVERIFY(!main.item(QStringLiteral("A1"))->isEnabled());
        // Tool buttons follow their codes; 登录, 退出 and 帮助 are always there; A5 is not touched.
        for (const char *name : {"ToolButton8", "ToolButton15", "ToolButton9", "ToolButton11", "ToolButton12",
                                 "ToolButton10", "ToolButton13"})
            QVERIFY2(!main.item(QLatin1String(name))->isEnabled(), name);
        // 登录, 退出 and 帮助 stay enabled without rights, and A5 keeps the state it has.
        for (const char *name : {"ToolButton17", "ToolButton1", "ToolButton14", "A5"})
            QVERIFY2(main.item(QLatin1String(name))->isEnabled(), name);
    }

    // 0004's codes enable ToolButton8, 9 and 10 but not 11, and menu D (D1, D5) but not C.
    void toolButtonsFollowTheirCodes()
    {
        loginAs(QStringLiteral("0004"), QStringLiteral("w"));
        MainWindow main;
        QVERIFY(main.item(QStringLiteral("ToolButton9"))->isEnabled());
        QVERIFY(main.item(QStringLiteral("ToolButton10"))->isEnabled());
        QVERIFY(main.item(QStringLiteral("ToolButton8"))->isEnabled());
        QVERIFY(!main.item(QStringLiteral("ToolButton11"))->isEnabled());
        QVERIFY(!main.item(QStringLiteral("C"))->isEnabled());
        QVERIFY(main.item(QStringLiteral("D"))->isEnabled());
    }

    // Cancelling the first login leaves the window logged out and asks only once.
    void failedLoginEndsBeforeTheWindow()
    {
        loginAs(QString(), QString());
        MainWindow main;
        QVERIFY(!main.loggedIn());
        QCOMPARE(loginsShown, 1);
    }

    void captionsFromTheTemplateRows()
    {
        // The caption comes from the template operator 0000's row in t_meun_t; items whose row is
        // not changed, like C1, keep their default caption.
        QVERIFY(ExecSQLStr(
            QStringLiteral("update t_meun_t set 现用名称=? where 操作员代码='0000' and 代码='C10'"),
            {QStringLiteral("驳船信息")}));
        loginAs(QStringLiteral("0002"), QStringLiteral("abc"));
        MainWindow main;
        QCOMPARE(main.item(QStringLiteral("C10"))->text(), QStringLiteral("驳船信息"));
        QCOMPARE(main.item(QStringLiteral("C1"))->text(), QStringLiteral("供货单位信息"));
    }

    // The status panels read differently before and after the window is shown: before, panel 0 and
    // 1 carry the 用户: and 操作人员： prefixes; once exposed, panel 0 is the company name alone and
    // panel 1 reads 工作人员：.
    void companyNameAndStatusBar()
    {
        loginAs(QStringLiteral("0002"), QStringLiteral("abc"));
        MainWindow main;
        QCOMPARE(Shared().CompanyName, QStringLiteral("东港码头"));
        QCOMPARE(main.windowTitle(), QStringLiteral("东港码头"));
        QCOMPARE(main.panelText(0), QStringLiteral("用户:东港码头"));
        QCOMPARE(main.panelText(1), QStringLiteral("操作人员：张三"));
        // Panel 2 holds today's date as yyyy-MM-dd.
        QCOMPARE(main.panelText(2),
                 QStringLiteral("日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(main.panelText(3), QStringLiteral("版本号：V6.02 "));
        main.resize(900, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.panelText(0), QStringLiteral("东港码头"));
        QCOMPARE(main.panelText(1), QStringLiteral("工作人员：张三"));
        // Panel 5 holds the date with the weekday in parentheses.
        QVERIFY(main.panelText(5).endsWith(QLatin1Char(')')));
        QVERIFY(main.panelText(5).contains(QStringLiteral("(星期")));
        // The date panels are wide enough for their whole text.
        for (int panel : {2, 5}) {
            const auto *label = main.findChild<QLabel *>(QStringLiteral("mainSBPanel%1").arg(panel));
            QVERIFY(label);
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(QString::number(panel)));
        }
    }

    // Without the company name row, the window shows a message, uses a default name and writes
    // that name back under the caption 用户名称.
    void missingCompanyNameIsCreated()
    {
        QVERIFY(ExecSQLStr(QStringLiteral("delete from InforCode where Code='0302'")));
        loginAs(QStringLiteral("0002"), QStringLiteral("abc"));
        MainWindow main;
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("用户名称尚未录入！")}));
        QCOMPARE(Shared().CompanyName, QStringLiteral("Ponderix"));
        QSqlQuery *q = SelectInfo(QStringLiteral("select Caption, Infor from InforCode where Code='0302'"));
        QVERIFY(q && q->next());
        QCOMPARE(q->value(0).toString(), QStringLiteral("用户名称"));
        QCOMPARE(q->value(1).toString(), QStringLiteral("Ponderix"));
    }

    // A child window besides the workflow window blocks re-login: no dialog is shown, only the
    // message. logOff still works and shows a second message.
    void reloginRefusedWithChildWindowsOpen()
    {
        loginAs(QStringLiteral("0004"), QStringLiteral("w"));
        MainWindow main;
        // The workflow window is a child window that does not block re-login (see the next test).
        CreateWorkFlowWindow(&main);
        main.openChildForm(new QWidget, QStringLiteral("D1"));
        MessageLayer::clearShown();
        // Reset so only dialogs shown by logIn are counted.
        loginsShown = 0;
        main.logIn();
        QCOMPARE(loginsShown, 0);
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("对不起，请您先关闭所有子窗口！")}));
        main.logOff();
        QVERIFY(main.item(QStringLiteral("B1"))->isEnabled());
        QCOMPARE(MessageLayer::shownTexts().size(), 2);
    }

    // With only the workflow window open, re-login shows the dialog as LoginOccasion::Again and
    // switches to 0002's rights: C10 on, B1 off.
    void reloginWithTheBackgroundOnly()
    {
        loginAs(QStringLiteral("0004"), QStringLiteral("w"));
        MainWindow main;
        CreateWorkFlowWindow(&main);
        loginAs(QStringLiteral("0002"), QStringLiteral("abc"));
        main.logIn();
        QCOMPARE(lastLoginOccasion, LoginOccasion::Again);
        QCOMPARE(Shared().CurOpNo, QStringLiteral("0002"));
        QVERIFY(main.item(QStringLiteral("C10"))->isEnabled());
        QVERIFY(!main.item(QStringLiteral("B1"))->isEnabled());
    }

    void reloginShowsTheDialogUntilSomeoneLogsIn()
    {
        loginAs(QStringLiteral("0004"), QStringLiteral("w"));
        MainWindow main;
        int shown = 0;
        // The first two dialogs are cancelled and the third logs in, so lockStation keeps asking
        // until someone logs in.
        ModalRunner::setRunner([&shown](QDialog &d) {
            auto &dlg = static_cast<LoginForm &>(d);
            if (++shown < 3) {
                dlg.cancelLogin();
            } else {
                dlg.setCode(QStringLiteral("0004"));
                dlg.lookUpOperator();
                dlg.setPassword(QStringLiteral("w"));
                dlg.logIn();
            }
            return d.result();
        });
        main.lockStation();
        QCOMPARE(shown, 3);
        QVERIFY(Shared().IsLoggedIn);
    }

    // Locking with an operator who lacks D1 closes the D1 child but keeps the workflow window.
    void lockByAnotherOperatorClosesWindowsWithoutRight()
    {
        loginAs(QStringLiteral("0004"), QStringLiteral("w"));
        MainWindow main;
        CreateWorkFlowWindow(&main);
        QPointer<QWidget> users = new QWidget;
        main.openChildForm(users, QStringLiteral("D1"));
        QCOMPARE(main.childWindowCount(), 2);
        loginAs(QStringLiteral("0002"), QStringLiteral("abc"));
        main.lockStation();
        // The closed child is deleted later, so deferred deletes are sent before the count and the
        // QPointer are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main.childWindowCount(), 1);
        QVERIFY(users.isNull());
    }

    void logOffDisablesTheWorkMenus()
    {
        // Logged in as the template operator 0000 with the fixture's administrator password.
        loginAs(QStringLiteral("0000"), ProgramFolderFixture::AdminPassword);
        MainWindow main;
        CreateWorkFlowWindow(&main);
        main.logOff();
        for (const char *name :
             {"B", "C", "D", "ToolButton9", "ToolButton11", "ToolButton12", "ToolButton13"})
            QVERIFY2(!main.item(QLatin1String(name))->isEnabled(), name);
        // Nothing but logging in (again) and leaving: no item keeps a shortcut that works behind its menu.
        for (const char *name : {"D5", "ToolButton10", "D1", "B1", "C1", "E2", "E4", "A3", "ToolButton15",
                                 "ToolButton18", "ToolButton14"})
            QVERIFY2(!main.item(QLatin1String(name))->isEnabled(), name);
        for (const char *name : {"A", "A1", "A2", "A5", "ToolButton17", "ToolButton8", "ToolButton1"})
            QVERIFY2(main.item(QLatin1String(name))->isEnabled(), name);
        // From here, any modal form an item opens is counted and rejected.
        int formsShown = 0;
        ModalRunner::setRunner([&formsShown](QDialog &) {
            ++formsShown;
            return int(QDialog::Rejected);
        });
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // The key goes to the focused widget if there is one, else to the window; F6 must open no
        // form after log off.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_F6);
        QCOMPARE(formsShown, 0);
        QVERIFY(main.item(QStringLiteral("A1"))->isEnabled());
        loginAs(QStringLiteral("0000"), ProgramFolderFixture::AdminPassword);
        // Locking the station with the administrator logs in again and re-enables the work menus.
        main.lockStation();
        QVERIFY(main.item(QStringLiteral("B"))->isEnabled());
    }

    void closeQuestion()
    {
        loginAs(QStringLiteral("0002"), QStringLiteral("abc"));
        MainWindow main;
        CreateWorkFlowWindow(&main);
        MessageLayer::clearShown();
        // The queued answer is given to the next question shown; No keeps the program open.
        MessageLayer::queueAnswer(QMessageBox::No);
        QVERIFY(!main.confirmClose());
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("您确定退出系统吗？")}));
        MessageLayer::queueAnswer(QMessageBox::Yes);
        // A queued Yes makes confirmClose agree to close.
        QVERIFY(main.confirmClose());
    }

    void closeRefusedWithChildWindowsOpen()
    {
        loginAs(QStringLiteral("0004"), QStringLiteral("w"));
        MainWindow main;
        CreateWorkFlowWindow(&main);
        main.openChildForm(new QWidget, QStringLiteral("D1"));
        MessageLayer::clearShown();
        main.show();
        // close() is refused while a child other than the workflow window is open; the window
        // stays visible and says why.
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList({QStringLiteral("还有子窗口没有关闭，请关闭所有子窗口!")}));
    }

    void remoteClientOnOtherStationsOnly_data()
    {
        QTest::addColumn<QString>("masterPc");
        QTest::addColumn<bool>("clientStarted");
        // Station "2" is another station and starts the remote client before the login dialog;
        // station "1" is the master and does not.
        QTest::newRow("other station") << "2" << true;
        QTest::newRow("master station") << "1" << false;
    }

    void remoteClientOnOtherStationsOnly()
    {
        QFETCH(QString, masterPc);
        QFETCH(bool, clientStarted);
        // The client program file must exist for it to be started; the launcher records only its
        // name.
        fx->writeFile(QStringLiteral("Quennic.exe"), "#!/bin/sh\n");
        Shared().Role = LocPara::stationRoleOf(masterPc);
        bool startedBeforeLogin = false;
        ModalRunner::setRunner([&](QDialog &d) {
            // Checked inside the runner, i.e. at the moment the login dialog runs.
            startedBeforeLogin = started.contains(QStringLiteral("Quennic.exe"));
            auto &dlg = static_cast<LoginForm &>(d);
            dlg.setCode(QStringLiteral("0002"));
            dlg.lookUpOperator();
            dlg.setPassword(QStringLiteral("abc"));
            dlg.logIn();
            return d.result();
        });
        MainWindow main;
        QCOMPARE(startedBeforeLogin, clientStarted);
    }

    void siblingProgramsByAbsolutePath()
    {
        loginAs(QStringLiteral("0000"), ProgramFolderFixture::AdminPassword);
        MainWindow main;
        // Missing programs and help file are ignored.
        main.startReportProgram();
        main.openManual();
        QVERIFY(started.isEmpty());
        fx->writeFile(QStringLiteral("Morvane.exe"), "#!/bin/sh\n");
        fx->writeFile(QStringLiteral("操作手册.chm"), "help");
        QStringList paths;
        SiblingPrograms::setLauncher([&paths](const QString &program, const QStringList &args) {
            paths << program << args;
            return true;
        });
        main.startReportProgram();
        main.openManual();
        // Three entries: the report program's absolute path first and the manual's absolute path
        // third.
        QCOMPARE(paths.size(), 3);
        QCOMPARE(paths.at(0), QFileInfo(fx->filePath(QStringLiteral("Morvane.exe"))).absoluteFilePath());
        QCOMPARE(paths.at(2), QFileInfo(fx->filePath(QStringLiteral("操作手册.chm"))).absoluteFilePath());
    }

    void reportModeBeforeTheReportManager()
    {
        loginAs(QStringLiteral("0000"), ProgramFolderFixture::AdminPassword);
        MainWindow main;
        QStringList opened;
        // Records each dialog's class name with its mode, so the mode must already be set when the
        // dialog runs.
        ModalRunner::setRunner([&opened](QDialog &d) {
            const auto *manager = qobject_cast<ReportManager *>(&d);
            opened << QString::fromLatin1(d.metaObject()->className()) +
                          (manager && manager->mode() == ReportManagerMode::Design ? "Design" : "Query");
            return int(QDialog::Rejected);
        });
        // Queries open the report manager in query mode; settings open it in design mode.
        main.openReportQueries();
        main.openReportSettings();
        QCOMPARE(opened,
                 QStringList({QStringLiteral("ReportManagerQuery"), QStringLiteral("ReportManagerDesign")}));
    }

    // D7 carries the automatic port setup caption and opens the protocol analyser form.
    void protocolAnalyserFromItsMenuItem()
    {
        loginAs(QStringLiteral("0000"), ProgramFolderFixture::AdminPassword);
        MainWindow main;
        QCOMPARE(main.item(QStringLiteral("D7"))->text(), QStringLiteral("串口通迅设置（自动）"));
        QString opened;
        ModalRunner::setRunner([&opened](QDialog &d) {
            opened = QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        main.item(QStringLiteral("D7"))->trigger();
        QCOMPARE(opened, QStringLiteral("ProtocolAnalyserForm"));
    }

    // The menu of the two builds, side by side.
    void menuOfEachBuild_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("autoSetup");
        QTest::addColumn<bool>("extraButtons");
        QTest::addColumn<QString>("d2Opens");
        QTest::addColumn<QString>("d3Opens");
        // Full build: D7 is in menu D, the two extra tool buttons are hidden, D2 opens the simple
        // port setup and D3 the detailed one. Plain build: D7 leaves the menu, the buttons show,
        // D2 opens the detailed setup and D3 the protocol analyser. openPortSetup opens
        // PortSetupForm in both.
        QTest::newRow("full") << false << true << false << "SimplePortSetupForm"
                              << "PortSetupForm";
        QTest::newRow("plain") << true << false << true << "PortSetupForm"
                               << "ProtocolAnalyserForm";
    }
    void menuOfEachBuild()
    {
        QFETCH(bool, plain);
        QFETCH(bool, autoSetup);
        QFETCH(bool, extraButtons);
        setEdition(plain ? Edition::Plain : Edition::Full);
        // D7 is granted: the second build's menu rights skip its code all the same.
        OperatorRows::add(
            QStringLiteral("0005"), QStringLiteral("赵六"), QStringLiteral("z"),
            {QStringLiteral("D"), QStringLiteral("D2"), QStringLiteral("D3"), QStringLiteral("D7")});
        loginAs(QStringLiteral("0005"), QStringLiteral("z"));
        MainWindow main;
        // Whether D7 is among menu D's actions, not whether it is enabled, tells the builds apart.
        QCOMPARE(main.subMenu(QStringLiteral("D"))->actions().contains(main.item(QStringLiteral("D7"))),
                 autoSetup);
        QCOMPARE(main.item(QStringLiteral("D2"))->text(), QStringLiteral("串口通迅设置（简单）"));
        QCOMPARE(main.item(QStringLiteral("D3"))->text(), QStringLiteral("串口通迅设置（详细）"));
        QCOMPARE(main.item(QStringLiteral("ToolButton18"))->isVisible(), extraButtons);
        QCOMPARE(main.item(QStringLiteral("ToolButton13"))->isVisible(), extraButtons);
        QCOMPARE(main.item(QStringLiteral("ToolButton13"))->text(), QStringLiteral("页面设置"));
        QCOMPARE(main.item(QStringLiteral("ToolButton18"))->text(), QStringLiteral("远程监控"));
        QString opened;
        ModalRunner::setRunner([&opened](QDialog &d) {
            opened = QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        // What an item opens: a modal form or a child window.
        const auto openedBy = [&](void (MainWindow::*handler)()) {
            opened.clear();
            // A form opened as a child window instead of a modal dialog shows up as one more
            // child; its class is read from the last sub-window's widget.
            const int children = main.childWindowCount();
            (main.*handler)();
            if (opened.isEmpty() && main.childWindowCount() > children)
                opened = QString::fromLatin1(
                    main.mdiArea()->subWindowList().last()->widget()->metaObject()->className());
            return opened;
        };
        // QTEST compares with the data column named.
        QTEST(openedBy(&MainWindow::openSimplePortSetup), "d2Opens");
        QTEST(openedBy(&MainWindow::openDetailedPortSetup), "d3Opens");
        QCOMPARE(openedBy(&MainWindow::openPortSetup), QStringLiteral("PortSetupForm"));
    }

    // Re-login closed without a login: the full build shows the dialog again until someone logs in, the
    // second build shows it once and keeps the operator of before whole.
    void reloginClosedWithoutALogin_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("typed");    // the operator number typed before the dialog closes
        QTest::addColumn<QString>("password"); // tried three times; empty: 结束
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QString>("operatorAfter");
        // Full: the first dialog is cancelled and the second logs 0004 in, 2 dialogs. Plain: one
        // dialog whatever was typed, and 0002 stays logged in.
        QTest::newRow("full, 结束 then 0004 logs in") << false << "0004"
                                                      << "" << 2 << "0004";
        QTest::newRow("plain, 结束 after another number") << true << "0004"
                                                          << "" << 1 << "0002";
        QTest::newRow("plain, 结束 after an unknown number") << true << "9999"
                                                             << "" << 1 << "0002";
        QTest::newRow("plain, three wrong passwords") << true << "0004"
                                                      << "bad" << 1 << "0002";
    }
    void reloginClosedWithoutALogin()
    {
        QFETCH(bool, plain);
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(int, dialogs);
        QFETCH(QString, operatorAfter);
        setEdition(plain ? Edition::Plain : Edition::Full);
        loginAs(QStringLiteral("0002"), QStringLiteral("abc"));
        MainWindow main;
        CreateWorkFlowWindow(&main);
        const QString panelBefore = main.panelText(1);
        int shown = 0;
        ModalRunner::setRunner([&](QDialog &d) {
            auto &dlg = static_cast<LoginForm &>(d);
            if (++shown > 1) { // the full build's second showing: 0004 logs in
                dlg.setCode(QStringLiteral("0004"));
                dlg.lookUpOperator();
                dlg.setPassword(QStringLiteral("w"));
                dlg.logIn();
                return d.result();
            }
            dlg.setCode(typed);
            dlg.lookUpOperator();
            if (password.isEmpty()) {
                dlg.cancelLogin();
            } else {
                dlg.setPassword(password);
                // Up to three logIn tries, stopping once the dialog has been rejected; a dialog
                // still open after them is cancelled.
                for (int i = 0; i < 3 && d.result() != QDialog::Rejected; ++i)
                    dlg.logIn();
                if (d.result() != QDialog::Rejected)
                    dlg.cancelLogin();
            }
            return d.result();
        });
        MessageLayer::clearShown();
        // Reset so failures from the startup login do not count toward the three.
        Shared().LoginFailureCount = 0;
        main.logIn();
        QCOMPARE(shown, dialogs);
        QCOMPARE(Shared().CurOpNo, operatorAfter);
        // The remaining checks apply only where the earlier operator is kept.
        if (operatorAfter != QLatin1String("0002"))
            return;
        QCOMPARE(Shared().CurOpName, QStringLiteral("张三"));
        // The kept password hash equals the one stored for 0002.
        QCOMPARE(Shared().CurOpPwdHash,
                 GetFirstFieldText(QStringLiteral("select OpPwd from Operator where OpNo='0002'")));
        QCOMPARE(Shared().CurRights, QStringLiteral(",C10,C12"));
        QVERIFY(main.item(QStringLiteral("C10"))->isEnabled());
        QVERIFY(!main.item(QStringLiteral("A1"))->isEnabled());
        // The operator panel reads as it did before the re-login.
        QCOMPARE(main.panelText(1), panelBefore);
        // The system goes on: the third wrong password closes nothing in a re-login.
        QVERIFY(main.loggedIn());
    }

    void historyCopyDeletesOnlyAfterTheCopy()
    {
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into t_boxsweep_t (周转箱箱号, 标准箱箱号) values ('Z1', '1-1')")));
        // The history table is renamed away, so the first move finds no history table.
        QVERIFY(ExecSQLStr(QStringLiteral("alter table t_boxsweep_t_his rename to t_boxsweep_t_his_away")));
        loginAs(QStringLiteral("0000"), ProgramFolderFixture::AdminPassword);
        MainWindow main;
        main.moveBoxScansToHistory(); // no history table yet: the rows stay
        QSqlQuery *q = SelectInfo(QStringLiteral("select count(*) from t_boxsweep_t"));
        QVERIFY(q && q->next());
        // The scan row is still in the working table because there was no history table to copy it
        // into.
        QCOMPARE(q->value(0).toInt(), 1);
        QVERIFY(ExecSQLStr(QStringLiteral("alter table t_boxsweep_t_his_away rename to t_boxsweep_t_his")));
        // With the history table back, the row is copied into it and only then deleted: 0 left in
        // the working table, 1 in history.
        main.moveBoxScansToHistory();
        q = SelectInfo(QStringLiteral(
            "select (select count(*) from t_boxsweep_t), (select count(*) from t_boxsweep_t_his)"));
        QVERIFY(q && q->next());
        QCOMPARE(q->value(0).toInt(), 0);
        QCOMPARE(q->value(1).toInt(), 1);
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"

#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/columnchooserform.h"
#include "frame/forms/conditiongridform.h"
#include "frame/forms/connectform.h"
#include "frame/forms/finddialogform.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/forms/stationsettingsform.h"
#include "frame/locpara.h"
#include "frame/sharedstate.h"
#include "frame/siblingprograms.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "shell/aboutform.h"
#include "shell/backgroundsetupform.h"
#include "shell/databasemaintenanceform.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"
#include "shell/ownpasswordform.h"
#include "shell/pagesetupform.h"
#include "shell/systemsettingsform.h"
#include "shell/usermanagementform.h"

#include "programfolderfixture.h"

#include <QAction>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(Edition)

// Each form binds its buttons, actions and timers by one table of object names, and a name its layout
// does not hold stops the program: opening every form of the frame and the shell in both builds checks
// those tables. The main menu's table is followed further, item by item, to the form each item opens.
class TestFormHandlers : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;
    QStringList opened;

    // Logins are answered as the administrator; every other dialog is noted by its class and closed.
    void answerDialogs()
    {
        ModalRunner::setRunner([this](QDialog &d) {
            const QString name = QString::fromLatin1(d.metaObject()->className());
            opened << name;
            if (name != QLatin1String("LoginForm"))
                return int(QDialog::Rejected);
            auto &login = static_cast<LoginForm &>(d);
            login.setCode(QStringLiteral("0001"));
            login.lookUpOperator();
            login.setPassword(ProgramFolderFixture::AdminPassword);
            login.logIn();
            return d.result();
        });
    }

    static void addEditions(const char *tag, const std::function<void(const QByteArray &, Edition)> &row)
    {
        row(QByteArray(tag) + " full", Edition::Full);
        row(QByteArray(tag) + " plain", Edition::Plain);
    }

private slots:
    void init()
    {
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        Shared().Role = StationRole::Master;
        SiblingPrograms::setLauncher([](const QString &, const QStringList &) { return true; });
        MessageLayer::clearShown();
        opened.clear();
        answerDialogs();
    }

    void cleanup()
    {
        ModalRunner::setRunner({});
        SiblingPrograms::setLauncher({});
        setEdition(Edition::Full);
        fx.reset();
    }

    void everyFormOpens_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<Edition>("edition");
        QTest::addColumn<QString>("objectName");
        const struct
        {
            const char *form;
            const char *objectName;
        } forms[] = {{"MainWindow", "FrmMain"},
                     {"AboutForm", "Fm_about"},
                     {"BackgroundSetupForm", "fmdesk"},
                     {"DatabaseMaintenanceForm", "fmSysDataBase"},
                     {"OwnPasswordForm", "frmThisOperator"},
                     {"PageSetupForm", "fmpage_setup"},
                     {"SystemSettingsForm", "fmSystemSet"},
                     {"UserManagementForm", "FrmOperator"},
                     {"ColumnChooserForm", "fmbrush"},
                     {"ConditionGridForm", "fmzhcx"},
                     {"ConnectForm", "FrmConnect"},
                     {"FindDialogForm", "unit_find"},
                     {"LookupListForm", "fmunitcx"},
                     {"StationSettingsForm", "FrmThisPara"}};
        for (const auto &f : forms)
            addEditions(f.form, [&f](const QByteArray &tag, Edition edition) {
                QTest::newRow(tag.constData())
                    << QString::fromLatin1(f.form) << edition << QString::fromLatin1(f.objectName);
            });
    }

    // The main window opens the login form itself, so its row checks both tables.
    void everyFormOpens()
    {
        QFETCH(QString, form);
        QFETCH(Edition, edition);
        QFETCH(QString, objectName);
        setEdition(edition);
        // The list dialogs work on a list of the caller's.
        ListSource list;
        list.table = QStringLiteral("DICT_CZJL");
        list.orderColumn = QStringLiteral("流水号");
        WindowedListModel listModel;
        WindowedListModel *model = &listModel;
        const std::map<QString, std::function<QWidget *()>> makers = {
            {QStringLiteral("MainWindow"), [] { return new MainWindow; }},
            {QStringLiteral("AboutForm"), [] { return new AboutForm; }},
            {QStringLiteral("BackgroundSetupForm"), [] { return new BackgroundSetupForm; }},
            {QStringLiteral("DatabaseMaintenanceForm"), [] { return new DatabaseMaintenanceForm; }},
            {QStringLiteral("OwnPasswordForm"), [] { return new OwnPasswordForm; }},
            {QStringLiteral("PageSetupForm"), [] { return new PageSetupForm; }},
            {QStringLiteral("SystemSettingsForm"), [] { return new SystemSettingsForm; }},
            {QStringLiteral("UserManagementForm"), [] { return new UserManagementForm; }},
            {QStringLiteral("ColumnChooserForm"), [&] { return new ColumnChooserForm(&list, model); }},
            {QStringLiteral("ConditionGridForm"), [&] { return new ConditionGridForm(&list, model); }},
            {QStringLiteral("ConnectForm"), [] { return new ConnectForm; }},
            {QStringLiteral("FindDialogForm"), [&] { return new FindDialogForm(list, model); }},
            {QStringLiteral("LookupListForm"), [] { return new LookupListForm(LookupList::Request{}); }},
            {QStringLiteral("StationSettingsForm"), [] { return new StationSettingsForm; }},
        };
        const std::unique_ptr<QWidget> widget(makers.at(form)());
        QCOMPARE(widget->objectName(), objectName);
        if (auto *main = qobject_cast<MainWindow *>(widget.get())) {
            QVERIFY(main->loggedIn());
            QCOMPARE(opened, QStringList({QStringLiteral("LoginForm")}));
        }
    }

    void menuItemsOpenTheirForms_data()
    {
        QTest::addColumn<Edition>("edition");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("form");
        const auto row = [](Edition edition, const char *item, const char *form) {
            QTest::addRow("%s %s", edition == Edition::Full ? "full" : "plain", item)
                << edition << QString::fromLatin1(item) << QString::fromLatin1(form);
        };
        for (Edition edition : {Edition::Full, Edition::Plain}) {
            row(edition, "A1", "LoginForm");
            row(edition, "ToolButton17", "LoginForm");
            row(edition, "A2", "LoginForm");
            row(edition, "ToolButton8", "LoginForm");
            row(edition, "D4", "SystemSettingsForm");
            row(edition, "D5", "BackgroundSetupForm");
            row(edition, "ToolButton10", "BackgroundSetupForm");
            row(edition, "D6", "PageSetupForm");
            row(edition, "E4", "AboutForm");
        }
        // The port items open other forms in the second build, which has no analyser item of its own
        // and shows the page set-up on its tool bar.
        row(Edition::Full, "D2", "SimplePortSetupForm");
        row(Edition::Full, "D3", "PortSetupForm");
        row(Edition::Full, "D7", "ProtocolAnalyserForm");
        row(Edition::Plain, "D2", "PortSetupForm");
        row(Edition::Plain, "D3", "ProtocolAnalyserForm");
        row(Edition::Plain, "ToolButton13", "PageSetupForm");
    }

    // A tool button is clicked on the tool bar; a menu item is triggered as its menu or shortcut does.
    void menuItemsOpenTheirForms()
    {
        QFETCH(Edition, edition);
        QFETCH(QString, item);
        QFETCH(QString, form);
        setEdition(edition);
        MainWindow main;
        QVERIFY(main.loggedIn());
        // Wide enough for the whole tool bar: the offscreen screen would fold its last buttons away.
        main.resize(1600, 900);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        opened.clear();

        QAction *action = main.item(item);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        auto *toolBar = main.findChild<QToolBar *>(QStringLiteral("suiToolBar1"));
        QWidget *button = toolBar->widgetForAction(action);
        if (button) {
            QVERIFY(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            action->trigger();
        }
        QCOMPARE(opened, QStringList({form}));
    }
};

QTEST_MAIN(TestFormHandlers)
#include "test_formhandlers.moc"

/*
 * The main window: a document area with menus, a toolbar and a six-panel status bar, which runs
 * the login before it is used and enables menu items from the logged-in operator's rights.
 * MenuTable drives both the wiring, which binds each item or tool button to its opener, and
 * ApplyMenuRights, which enables each item whose code CurRights grants and renames captions from
 * the template operator's rows. Child forms open in the document area tagged with their menu code,
 * so after a re-login closeChildrenWithoutRights closes those the new rights no longer allow. A
 * remote client started for one station role is ended on close, on destruction and when the first
 * login fails.
 */
#include "shell/mainwindow.h"

#include "frame/rightcodes.h"
#include "frame/settingcodes.h"
#include "ui_mainwindow.h"

#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/errorlog.h"
#include "frame/forms/handlertable.h"
#include "frame/mdpublic.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "frame/siblingprograms.h"
#include "masterdata/boxchecktables.h"
#include "masterdata/boximportform.h"
#include "masterdata/boxlistform.h"
#include "masterdata/dictionaryform.h"
#include "masterdata/planorderform.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "reports/checkanalysisform.h"
#include "reports/reportmanager.h"
#include "reports/weighingbrowserform.h"
#include "shell/aboutform.h"
#include "shell/backgroundsetupform.h"
#include "shell/backgroundwindow.h"
#include "shell/databasemaintenanceform.h"
#include "shell/loginform.h"
#include "shell/ownpasswordform.h"
#include "shell/pagesetupform.h"
#include "shell/systemsettingsform.h"
#include "shell/usermanagementform.h"
#include "weighing/layout/layoutdesigner.h"
#include "weighing/portsetup/portsetupform.h"
#include "weighing/portsetup/protocolanalyserform.h"
#include "weighing/portsetup/simpleportsetupform.h"
#include "weighing/screen/storedtareform.h"
#include "weighing/screen/weighingscreen.h"
#include "weighing/screen/weighingscreendesign.h"

#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>

namespace {

// The name of the dynamic property that tags each child window with the menu code it was opened
// under.
const char *const MenuCodeProperty = "menuCode";

// The menu as one table: each item or tool button, the menu code whose right enables it (none: always
// enabled) and what it opens (none: a sub-menu). A tool button repeats an item's opener and, where it
// follows a right, that item's code.
struct MenuRow
{
    const char *item;
    const char *right;
    void (MainWindow::*opener)();
};
// Each row with an opener is bound in wireActions; each row with a right is enabled by
// ApplyMenuRights and switched off by logOff unless its right is kept. Rows without a right (A5,
// C16, ToolButton17, ToolButton1, ToolButton18, ToolButton14) are never touched by
// ApplyMenuRights.
const MenuRow MenuTable[] = {
    {"A", "A", nullptr},
    {"A1", "A1", &MainWindow::logIn},
    {"A2", "A2", &MainWindow::lockStation},
    {"A3", "A3", &MainWindow::logOff},
    {"A5", nullptr, &MainWindow::exitProgram},
    {"B", "B", nullptr},
    {"B1", "B1", &MainWindow::openWeighing},
    {"B3", "B3", &MainWindow::openUnfinishedRecords},
    {"B4", "B4", &MainWindow::openFinishedRecords},
    {"B5", "B5", &MainWindow::openReportQueries},
    {"B7", "B7", &MainWindow::openPlanOrders},
    {"C", "C", nullptr},
    {"C17", "C17", &MainWindow::openProvinceAbbreviations},
    {"C1", "C1", &MainWindow::openSuppliers},
    {"C2", "C2", &MainWindow::openCarriers},
    {"C3", "C3", &MainWindow::openAgents},
    {"C4", "C4", &MainWindow::openConsignees},
    {"C6", "C6", &MainWindow::openGoodsNames},
    {"C7", "C7", &MainWindow::openBusinessTypes},
    {"C9", "C9", &MainWindow::openStorageLocations},
    {"C10", "C10", &MainWindow::openShipNames},
    {"C12", "C12", &MainWindow::openDrivers},
    {"C13", "C13", &MainWindow::openDispatchers},
    {"C14", "C14", &MainWindow::openReceivers},
    {"C16", nullptr, &MainWindow::openStoredTares},
    {"D", "D", nullptr},
    {"D1", "D1", &MainWindow::openUserManagement},
    {"D2", "D2", &MainWindow::openSimplePortSetup},
    {"D7", "D7", &MainWindow::openProtocolAnalyser},
    {"D3", "D3", &MainWindow::openDetailedPortSetup},
    {"D4", "D4", &MainWindow::openSystemSettings},
    {"D6", "D6", &MainWindow::openPageSetup},
    {"D8", "D8", &MainWindow::openLayoutDesigner},
    {"D9", "D9", &MainWindow::openReportSettings},
    {"D5", "D5", &MainWindow::openBackgroundSetup},
    {"E2", "E2", &MainWindow::openManual},
    {"E4", "E4", &MainWindow::openAbout},
    {"ToolButton17", nullptr, &MainWindow::logIn},
    {"ToolButton1", nullptr, &MainWindow::exitProgram},
    {"ToolButton8", "A2", &MainWindow::lockStation},
    {"ToolButton15", "A3", &MainWindow::logOff},
    {"ToolButton9", "B1", &MainWindow::openWeighing},
    {"ToolButton11", "B4", &MainWindow::openFinishedRecords},
    {"ToolButton12", "B5", &MainWindow::openReportQueries},
    {"ToolButton18", nullptr, &MainWindow::startRemoteMonitorServer},
    {"ToolButton13", "D6", &MainWindow::openPageSetup},
    {"ToolButton10", "D5", &MainWindow::openBackgroundSetup},
    {"ToolButton14", nullptr, &MainWindow::openManual},
};
// Items whose caption the template operator's rows may rename, in the order they are read.
const char *const RenamedItems[] = {"B",  "C1",  "C2",  "C3",  "C4",  "C6", "C7",
                                    "C9", "C10", "C12", "C13", "C14", "D8", "B7"};

QString weekdayName(const QDate &date)
{
    static const char *const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday (3) picks index 2, 星期三.
    return QString::fromUtf8(names[date.dayOfWeek() - 1]);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(this);
    ui->MDIClient->setBackground(Qt::white);
    // Maximised also where no window manager does it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    buildStatusBar();
    wireActions();
    adjustForEdition();
    // Whenever a child is activated, the background window is maximised again unless some child
    // already is.
    connect(ui->MDIClient, &QMdiArea::subWindowActivated, this, [this] { keepBackgroundMaximised(); });

    SharedState &s = Shared();
    // Only a station of the Other role starts the remote client; the window keeps the process
    // handle to end it later.
    if (s.Role == StationRole::Other)
        m_remoteClient = SiblingPrograms::startOwned(QStringLiteral("Quennic.exe"), this);

    {
        // The login runs inside the constructor, before the window is shown; the block destroys
        // the dialog before the rest of the setup.
        LoginForm login(this, this);
        // On a refused first login the constructor returns early: m_loggedIn stays false, so
        // resizeEvent leaves the status panels alone, and the remote client has already been
        // ended.
        if (ModalRunner::run(login) != QDialog::Accepted) {
            closeRemoteClient();
            return;
        }
    }
    m_loggedIn = true;
    ApplyMenuRights();
    // Dates are shown as "yyyy-MM-dd" by this program itself; the machine's own settings are left alone.
    readCompanyName();
    // The first fill uses the 用户: and 操作人员： prefixes and leaves the date-with-weekday panel empty;
    // later fills after each resize switch to the other texts.
    setStatusPanels(false);
    setWindowTitle(s.CompanyName);
}

MainWindow::~MainWindow()
{
    closeRemoteClient();
}

QMdiArea *MainWindow::mdiArea() const
{
    return ui->MDIClient;
}

void MainWindow::buildStatusBar()
{
    // Panels share the bar in proportion to their percentages; the last one keeps its 50 pixels. Fixed
    // widths would add up to more than the window and widen it at every resize.
    const int stretch[] = {30, 20, 10, 8, 30, 0};
    // Panels 0 to 5 are the indices setStatusPanels and panelText address.
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("mainSBPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (stretch[i] > 0) {
            // Ignored lets the layout shrink a panel below its text, which keeps the bar from
            // pushing the window wider.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            label->setMinimumWidth(0);
        } else {
            label->setFixedWidth(50);
        }
        ui->mainSB->addWidget(label, stretch[i]);
        m_panels << label;
    }
}

void MainWindow::wireActions()
{
    // Rows with a null opener are sub-menus and get no handler.
    for (const MenuRow &row : MenuTable)
        if (row.opener)
            bindHandler(this, row.item, row.opener);

    const struct
    {
        const char *name;
        QStyle::StandardPixmap icon;
    } icons[] = {{"ToolButton17", QStyle::SP_DialogApplyButton},
                 {"ToolButton1", QStyle::SP_DialogCloseButton},
                 {"ToolButton8", QStyle::SP_BrowserStop},
                 {"ToolButton15", QStyle::SP_DialogCancelButton},
                 {"ToolButton9", QStyle::SP_ComputerIcon},
                 {"ToolButton11", QStyle::SP_FileDialogContentsView},
                 {"ToolButton12", QStyle::SP_FileDialogDetailedView},
                 {"ToolButton18", QStyle::SP_DriveNetIcon},
                 {"ToolButton13", QStyle::SP_FileDialogListView},
                 {"ToolButton10", QStyle::SP_DesktopIcon},
                 {"ToolButton14", QStyle::SP_DialogHelpButton}};
    // Tool buttons take their icons from the current style's standard pixmaps.
    for (const auto &i : icons)
        item(QLatin1String(i.name))->setIcon(style()->standardIcon(i.icon));
    ui->suiToolBar1->setStyleSheet(QStringLiteral("QToolButton { min-width: 97px; min-height: 36px; }"));

    // 皮重信息设置 and the separator before it are hidden.
    const QList<QAction *> cItems = ui->C->actions();
    const int c16 = cItems.indexOf(ui->C16);
    // The separator is hidden only when it sits directly before C16 in the C menu.
    if (c16 > 0 && cItems.at(c16 - 1)->isSeparator())
        cItems.at(c16 - 1)->setVisible(false);
    ui->C16->setVisible(false);
}

void MainWindow::adjustForEdition()
{
    const EditionTraits &traits = editionTraits();
    ui->ToolButton18->setVisible(traits.remoteAndPageSetupOnToolBar);
    ui->ToolButton13->setVisible(traits.remoteAndPageSetupOnToolBar);
    // In that edition D7 is removed from the menu rather than disabled, and ApplyMenuRights
    // likewise skips the AutoPortSetup row.
    if (!traits.autoPortSetupMenu)
        ui->D->removeAction(ui->D7);
}

QAction *MainWindow::item(const QString &name) const
{
    // A sub-menu is looked up first, so for a code such as "C" the action that opens the menu is
    // returned; otherwise it is a plain action with that object name, or null.
    if (QMenu *menu = subMenu(name))
        return menu->menuAction();
    return findChild<QAction *>(name);
}

QMenu *MainWindow::subMenu(const QString &code) const
{
    return findChild<QMenu *>(code);
}

void MainWindow::ApplyMenuRights()
{
    const QString rights = Shared().CurRights;
    const bool autoPortSetup = editionTraits().autoPortSetupMenu;
    for (const MenuRow &row : MenuTable) {
        // Rows without a right are left as they are, whoever is logged in.
        if (!row.right || (!autoPortSetup && QLatin1String(row.item) == MenuRight::AutoPortSetup))
            continue;
        if (QAction *action = item(QLatin1String(row.item)))
            action->setEnabled(MenuCodeGranted(rights, QLatin1String(row.right)));
    }

    // Captions are renamed only with a main connection; the enabling above needs none.
    if (!DM().isMainConnected())
        return;
    QSqlQuery q(DM().mainConnect());
    // One query object is reused for every code and finished after each, so the next statement can
    // run.
    for (const char *code : RenamedItems) {
        QString error;
        if (!execBound(q, QStringLiteral("select 现用名称 from t_meun_t  where 操作员代码=? and  代码=?"),
                       {TemplateOperator, QLatin1String(code)}, &error))
            continue;
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        q.finish();
        // A caption changes only when the template operator has exactly one row for the code; with
        // no row or several, the caption stays as it is.
        if (names.size() == 1) {
            if (QAction *action = item(QLatin1String(code)))
                action->setText(names.first());
        }
    }
}

void MainWindow::readCompanyName()
{
    SharedState &s = Shared();
    bool hasRow = false;
    // readFailed starts true, so an exception before the query result counts as a failed read.
    bool readFailed = true;
    QSqlQuery q(DM().mainConnect());
    try {
        readFailed = !OpenQueryOrTell(q, QStringLiteral("select * from InforCode where Code=?"),
                                      {SettingCode::CompanyName});
        if (!readFailed && q.next()) {
            // The name is taken from the Infor column of the first matching row.
            s.CompanyName = q.value(QStringLiteral("Infor")).toString();
            hasRow = true;
        }
        q.finish();
    } catch (const DbError &) {
        readFailed = true;
    }
    if (hasRow)
        return;
    // Otherwise the default name is used. Only when the read worked but found no row is the user
    // told and a default row inserted, so a database error never adds a row.
    s.CompanyName = QStringLiteral("Ponderix");
    if (readFailed)
        return;
    MessageLayer::show(this, QString(), QStringLiteral("用户名称尚未录入！"), MessageLayer::Icon::Critical,
                       QMessageBox::Ok);
    try {
        QSqlQuery q(DM().mainConnect());
        // A failed insert is ignored here; with still no row, the next start shows the message
        // again.
        ExecQueryOrTell(q, QStringLiteral("insert into InforCode (Code, Caption, Infor) values (?, ?, ?)"),
                        {SettingCode::CompanyName, QStringLiteral("用户名称"), QStringLiteral("Ponderix")});
    } catch (const DbError &) {
    }
}

void MainWindow::setStatusPanels(bool afterResize)
{
    const SharedState &s = Shared();
    const QDate today = QDate::currentDate();
    // afterResize switches the texts: the first fill after login uses 用户: and 操作人员：, later fills
    // use the bare name and 工作人员：.
    m_panels[0]->setText(afterResize ? s.CompanyName : QStringLiteral("用户:") + s.CompanyName);
    m_panels[1]->setText((afterResize ? QStringLiteral("工作人员：") : QStringLiteral("操作人员：")) +
                         s.CurOpName);
    m_panels[2]->setText(QStringLiteral("日期：") + today.toString(QStringLiteral("yyyy-MM-dd")));
    m_panels[3]->setText(s.VersionText);
    m_panels[4]->clear();
    // The two date panels show their whole text: a share of the bar or the designed 50 pixels may be
    // narrower than the date and its weekday.
    const auto fit = [](QLabel *label) {
        // The text's advance plus both frame edges plus 8 pixels of room; e.g. a 70-pixel date
        // with a 1-pixel frame needs 80.
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth() + 8;
    };
    m_panels[2]->setMinimumWidth(fit(m_panels[2]));
    if (afterResize)
        m_panels[5]->setText(today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('(') +
                             weekdayName(today) + QLatin1Char(')'));
    else
        m_panels[5]->clear();
    // Never narrower than the designed 50 pixels, wider when the date and weekday need it.
    m_panels[5]->setFixedWidth(qMax(50, fit(m_panels[5])));
}

void MainWindow::setOperatorPanel(const QString &text)
{
    m_panels[1]->setText(text);
}

QString MainWindow::panelText(int panel) const
{
    // value() gives null for an index outside 0 to 5, so an unknown panel reads as empty text.
    return m_panels.value(panel) ? m_panels.value(panel)->text() : QString();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Until the first login has succeeded, the panels keep their empty state.
    if (!m_loggedIn)
        return;
    setStatusPanels(true);
    setWindowTitle(Shared().CompanyName);
}

int MainWindow::childWindowCount() const
{
    // Counts every child of the document area, the background window included.
    return ui->MDIClient->subWindowList().size();
}

QMdiSubWindow *MainWindow::openChildForm(QWidget *form, const QString &menuCode)
{
    QMdiSubWindow *sub = ui->MDIClient->addSubWindow(form);
    // The child is freed when it is closed, and the menu code lets closeChildrenWithoutRights find
    // it after a re-login; an empty code exempts it from that check.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(MenuCodeProperty, menuCode);
    sub->show();
    return sub;
}

bool MainWindow::refuseWhileChildrenOpen(const QString &message)
{
    // The background window is always one of the children.
    if (childWindowCount() <= 1)
        return false;
    MessageLayer::show(this, QStringLiteral("提示"), message, MessageLayer::Icon::Information,
                       QMessageBox::Yes);
    return true;
}

void MainWindow::loginAgain()
{
    SharedState &s = Shared();
    s.IsLoggedIn = false;
    // When the re-login here does not succeed, the previous operator fields and rights are put
    // back while IsLoggedIn stays false.
    if (editionTraits().reloginKeepsOperator) {
        const QString opNo = s.CurOpNo, opName = s.CurOpName, opPwdHash = s.CurOpPwdHash,
                      rights = s.CurRights;
        {
            LoginForm login(this, this, LoginOccasion::Again);
            // The dialog is destroyed at the end of the block, before its outcome is read from the
            // shared state.
            ModalRunner::run(login);
        }
        if (!s.IsLoggedIn) {
            s.CurOpNo = opNo;
            s.CurOpName = opName;
            s.CurOpPwdHash = opPwdHash;
            s.CurRights = rights;
        }
    } else {
        LoginForm login(this, this, LoginOccasion::Again);
        // Otherwise the same dialog is shown again until a login succeeds, so cancelling cannot
        // leave the station without an operator.
        while (!s.IsLoggedIn)
            ModalRunner::run(login);
    }
    ApplyMenuRights();
    // Children the new rights no longer grant are closed after the menus have been updated.
    closeChildrenWithoutRights();
}

void MainWindow::closeChildrenWithoutRights()
{
    const QString rights = Shared().CurRights;
    const auto children = ui->MDIClient->subWindowList();
    for (QMdiSubWindow *sub : children) {
        const QString code = sub->property(MenuCodeProperty).toString();
        // Children with an empty menu code stay open whatever the rights.
        if (!code.isEmpty() && !MenuCodeGranted(rights, code))
            sub->close();
    }
}

void MainWindow::keepBackgroundMaximised()
{
    QMdiSubWindow *background = nullptr;
    const auto children = ui->MDIClient->subWindowList();
    for (QMdiSubWindow *sub : children) {
        // Any maximised child, the background included, means nothing needs doing.
        if (sub->isMaximized())
            return;
        if (qobject_cast<BackgroundWindow *>(sub->widget()))
            background = sub;
    }
    if (background) {
        // Painting is held off while the background is maximised, so the area repaints once
        // afterwards.
        setUpdatesEnabled(false);
        background->showMaximized();
        setUpdatesEnabled(true);
    }
}

void MainWindow::closeRemoteClient()
{
    // Only the client this program started is ended; nothing else on the machine is touched.
    if (!m_remoteClient)
        return;
    // terminate asks the process to end; if it has not finished within 2000 ms, it is killed.
    if (m_remoteClient->state() != QProcess::NotRunning) {
        m_remoteClient->terminate();
        if (!m_remoteClient->waitForFinished(2000))
            m_remoteClient->kill();
    }
    // The handle is deleted and cleared, so later calls from finishClosing or the destructor
    // return at once.
    delete m_remoteClient;
    m_remoteClient = nullptr;
}

bool MainWindow::confirmClose()
{
    // The remote client is ended even when the close is then refused.
    closeRemoteClient();
    // More than one child means something besides the background window is still open.
    if (childWindowCount() > 1) {
        MessageLayer::show(this, QStringLiteral("提示"),
                           QStringLiteral("还有子窗口没有关闭，请关闭所有子窗口!"),
                           MessageLayer::Icon::Information, QMessageBox::Ok);
        return false;
    }
    return MessageLayer::question(this, QStringLiteral("确认"), QStringLiteral("您确定退出系统吗？"));
}

void MainWindow::finishClosing()
{
    closeRemoteClient();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    finishClosing();
    event->accept();
}

void MainWindow::openPendingForm(const QString &className)
{
    // The form comes with its own part of the program; until then the item opens nothing.
    m_lastPendingForm = className;
}

void MainWindow::moveToHistory(const QString &table, const QString &historyTable)
{
    // Copy and empty together: a failed delete must not leave the rows in both tables.
    QString error;
    // The error log entry names the copy statement for the two tables, e.g. insert into
    // t_box_fbzx_t_his select * from t_box_fbzx_t.
    if (!BoxCheckTables::moveToHistory(table, historyTable, &error))
        WriteErrorLog(error, QStringLiteral("mdPublic=>ExecSQLStr"),
                      QStringLiteral("公用执行非SELECT类SQL语句函数执行异常") +
                          QStringLiteral("insert into ") + historyTable + QStringLiteral(" select * from ") +
                          table);
}

// --- login, lock, log off, exit ---

void MainWindow::logIn()
{
    // Logging in again is refused while any child besides the background is open; lockStation runs
    // the same re-login without this check.
    if (refuseWhileChildrenOpen(QStringLiteral("对不起，请您先关闭所有子窗口！")))
        return;
    loginAgain();
}

void MainWindow::lockStation()
{
    loginAgain();
}

void MainWindow::logOff()
{
    if (refuseWhileChildrenOpen(QStringLiteral("对不起，请您先关闭所有子窗口！")))
        return;
    // After logging off only logging in (again) and leaving are offered; a shortcut such as F6 stays
    // with its item, so every item is switched off, not only the menus that hold them.
    const QStringList kept{QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("A2"),
                           QStringLiteral("A5")};
    // Rows without a right are left alone; the two unkept tool buttons without rights are switched
    // off by name below.
    for (const MenuRow &row : MenuTable)
        if (row.right && !kept.contains(QLatin1String(row.right)))
            if (QAction *action = item(QLatin1String(row.item)))
                action->setEnabled(false);
    for (const char *code : {"ToolButton18", "ToolButton14"})
        item(QLatin1String(code))->setEnabled(false);
}

void MainWindow::exitProgram()
{
    // close() goes through closeEvent, so the open-children check and the confirmation apply here
    // too.
    close();
}

// --- weighing and queries ---

void MainWindow::openWeighing()
{
    ShowWeighingScreen(this);
}
void MainWindow::openUnfinishedRecords()
{
    ShowWeighingBrowser(this, UnfinishedBrowser());
}
void MainWindow::openFinishedRecords()
{
    ShowWeighingBrowser(this, FinishedBrowser());
}

void MainWindow::openReportQueries()
{
    ShowReportManager(this, ReportManagerMode::Query);
}

void MainWindow::openPlanOrders()
{
    ShowPlanOrderForm(this);
}

// --- master data ---

void MainWindow::openProvinceAbbreviations()
{
    // Each master-data item differs only in the form name passed to ShowDictionaryForm.
    ShowDictionaryForm(this, QStringLiteral("Tssjcsz"));
}
void MainWindow::openSuppliers()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmghdw"));
}
void MainWindow::openCarriers()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmhwdw"));
}
void MainWindow::openAgents()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmunithydw"));
}
void MainWindow::openConsignees()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmunitthdw"));
}
void MainWindow::openGoodsNames()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmunitywlx"));
}
void MainWindow::openBusinessTypes()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmunithwmc"));
}
void MainWindow::openStorageLocations()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmunithwxx"));
}
void MainWindow::openShipNames()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmunitcmxx"));
}
void MainWindow::openDrivers()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmunitjsy"));
}
void MainWindow::openDispatchers()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmunitfhry"));
}
void MainWindow::openReceivers()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmunitshry"));
}
void MainWindow::openStoredTares()
{
    ShowStoredTareForm(this);
}

// --- maintenance ---

// User management is the one child window of the menu (menu code "D1").
void MainWindow::openUserManagement()
{
    ShowUserManagementForm(this);
}

void MainWindow::openSimplePortSetup()
{
    // The edition decides which setup this item opens; openDetailedPortSetup shifts one step in
    // the same way.
    editionTraits().portSetupsOneStepDeeper ? ShowPortSetup(this) : ShowSimplePortSetup(this);
}

void MainWindow::openProtocolAnalyser()
{
    ShowProtocolAnalyser(this);
}

void MainWindow::openDetailedPortSetup()
{
    editionTraits().portSetupsOneStepDeeper ? ShowProtocolAnalyser(this) : ShowPortSetup(this);
}

void MainWindow::openSystemSettings()
{
    ShowSystemSettingsForm(this);
}
void MainWindow::openPageSetup()
{
    ShowPageSetup(this);
}
void MainWindow::openLayoutDesigner()
{
    ShowLayoutDesigner(this, &BuildWeighingScreenDesign);
}

void MainWindow::openReportSettings()
{
    ShowReportManager(this, ReportManagerMode::Design);
}

void MainWindow::openBackgroundSetup()
{
    openModalForm<BackgroundSetupForm>();
}

// --- help ---

void MainWindow::openManual()
{
    SiblingPrograms::openDocument(QStringLiteral("操作手册.chm"));
}

void MainWindow::openAbout()
{
    openModalForm<AboutForm>();
}

void MainWindow::startRemoteMonitorServer()
{
    // Only a Master station starts the monitoring server; for other roles the button does nothing.
    if (Shared().Role == StationRole::Master)
        SiblingPrograms::startDetached(QStringLiteral("Brandel.exe"));
}

// --- handlers that nothing binds ---

void MainWindow::openOwnPasswordForm()
{
    openModalForm<OwnPasswordForm>();
}
void MainWindow::openPortSetup()
{
    ShowPortSetup(this);
}
void MainWindow::openDatabaseMaintenance()
{
    openModalForm<DatabaseMaintenanceForm>();
}
void MainWindow::openSpecialProductTolerances()
{
    ShowBoxListForm(this, QStringLiteral("Tfmtscpwcsz"));
}
void MainWindow::openPlacesAndPickers()
{
    ShowBoxListForm(this, QStringLiteral("Tfmbhrysz"));
}
void MainWindow::openProductImport()
{
    openModalForm<ProductImportForm>();
}
void MainWindow::openBlacklist()
{
    ShowBoxListForm(this, QStringLiteral("Tfmblackname"));
}
void MainWindow::openSpecialProducts()
{
    ShowBoxListForm(this, QStringLiteral("Tfmunittscpsz"));
}
void MainWindow::openBlacklistedSpecialProducts()
{
    ShowBoxListForm(this, QStringLiteral("Tfmunittscphmdsz"));
}
void MainWindow::openTurnoverBoxScan()
{
    ShowBoxListForm(this, QStringLiteral("Tfmunitsweep"));
}
void MainWindow::openShippingLines()
{
    ShowBoxListForm(this, QStringLiteral("Tfmfhdxx"));
}
void MainWindow::openProducts()
{
    ShowBoxListForm(this, QStringLiteral("Tfmunitcpxx"));
}
void MainWindow::openPassReasons()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmhgyy"));
}
void MainWindow::openFailReasons()
{
    ShowDictionaryForm(this, QStringLiteral("Tfmbhgyy"));
}
void MainWindow::openStandardBoxWeights()
{
    ShowBoxListForm(this, QStringLiteral("Tfmbzszlsz"));
}
void MainWindow::openTurnoverBoxes()
{
    ShowBoxListForm(this, QStringLiteral("Tfmunitboxreturn"));
}
void MainWindow::openPickersPerNote()
{
    ShowBoxListForm(this, QStringLiteral("Tfmunitjhryyfhdgx"));
}
void MainWindow::openRecheckScan()
{
    ShowBoxListForm(this, QStringLiteral("Tfmunitboxcheck"));
}
void MainWindow::openWorkloadAnalysis()
{
    ShowCheckAnalysisForm(this, AnalysisKind::Workload);
}
void MainWindow::openErrorRateAnalysis()
{
    ShowCheckAnalysisForm(this, AnalysisKind::ErrorRates);
}
void MainWindow::openProductErrorAnalysis()
{
    ShowCheckAnalysisForm(this, AnalysisKind::ProductErrors);
}
void MainWindow::openCheckWeighingAnalysis()
{
    ShowCheckAnalysisForm(this, AnalysisKind::CheckWeighing);
}
void MainWindow::startReportProgram()
{
    SiblingPrograms::startDetached(QStringLiteral("Morvane.exe"));
}
void MainWindow::moveShippingLinesToHistory()
{
    moveToHistory(QStringLiteral("t_pd_packing_check_t"), QStringLiteral("t_pd_packing_check_t_HIS"));
}
void MainWindow::moveProductsToHistory()
{
    moveToHistory(QStringLiteral("t_base_pd_t"), QStringLiteral("t_base_pd_t_his"));
}
void MainWindow::moveBoxScansToHistory()
{
    moveToHistory(QStringLiteral("t_boxsweep_t"), QStringLiteral("t_boxsweep_t_his"));
}
void MainWindow::moveBoxTableToHistory()
{
    moveToHistory(QStringLiteral("t_box_fbzx_t"), QStringLiteral("t_box_fbzx_t_his"));
}
void MainWindow::deleteMarkedShippingLines()
{
    // Only rows whose 标志 is "1" are deleted; deleteAllShippingLines below empties the whole table.
    ExecSQLStr(QStringLiteral("delete from t_pd_packing_check_t where 标志=?"), {QStringLiteral("1")});
}
void MainWindow::deleteAllShippingLines()
{
    ExecSQLStr(QStringLiteral("delete from t_pd_packing_check_t"));
}

/*
 * The main window holds the MDI area, a six-panel status bar, and menu and tool-bar actions looked
 * up by object name, each wired to a handler that opens a child form or a dialog. Construction
 * runs the login dialog. Only after it is accepted are menu rights applied, the company name read
 * and the status panels filled, and m_loggedIn then lets resizes refresh the panels. Rights decide
 * which actions are enabled, and each child window carries its menu code, so a later re-login can
 * close the windows the new operator may not use. A remote client process started when IsMasterPc
 * is "2" is owned here and ended on close or destruction.
 */
#include "frame/mainwindow.h"

#include "ui_mainwindow.h"

#include "frame/aboutform.h"
#include "frame/backupform.h"
#include "frame/datamodule.h"
#include "frame/desksetupform.h"
#include "frame/edition.h"
#include "frame/loginform.h"
#include "frame/errorlog.h"
#include "frame/mdpublic.h"
#include "frame/operatorform.h"
#include "frame/pagesetupform.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "frame/siblingprograms.h"
#include "frame/systemsetform.h"
#include "frame/thisoperatorform.h"
#include "frame/workflowform.h"
#include "masterdata/boxchecktables.h"
#include "masterdata/boximportform.h"
#include "masterdata/boxlistform.h"
#include "masterdata/dictionaryform.h"
#include "masterdata/planorderform.h"
#include "reports/analysisform.h"
#include "reports/reportmanager.h"
#include "reports/weighingbrowser.h"
#include "weighing/commsetup.h"
#include "weighing/commsetupeasy.h"
#include "weighing/layoutdesigner.h"
#include "weighing/protocolanalyserform.h"
#include "weighing/storedtareform.h"
#include "weighing/weightcheckform.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"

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

// Property name under which openChildForm stores a sub-window's menu code;
// closeChildrenWithoutRights reads it back.
const char *const MenuCodeProperty = "menuCode";

// The items whose Enabled follows their code, and the tool buttons with the code they follow.
const char *const RightItems[] = {"A",  "A1", "A2",  "A3",  "B",   "B1",  "B3",  "B4", "B5", "B7", "C",  "C1",
                                  "C2", "C3", "C4",  "C6",  "C7",  "C9",  "C10", "C12", "C13", "C14", "C17", "D",
                                  "D1", "D2", "D3",  "D4",  "D5",  "D6",  "D7",  "D8", "D9", "E2", "E4"};
// Tool buttons have no rights of their own. ApplyMenuRights enables each one from the rights for
// its paired code, so it mirrors that menu item.
const struct {
    const char *button;
    const char *code;
} ToolButtonCodes[] = {{"ToolButton8", "A2"},  {"ToolButton15", "A3"}, {"ToolButton9", "B1"}, {"ToolButton11", "B4"},
                       {"ToolButton12", "B5"}, {"ToolButton13", "D6"}, {"ToolButton10", "D5"}};
// Items whose caption the template operator's rows may rename, in the order they are read.
const char *const RenamedItems[] = {"B", "C1", "C2", "C3", "C4", "C6", "C7", "C9", "C10", "C12", "C13", "C14", "D8", "B7"};

// The operator code whose t_meun_t rows supply the renamed captions in ApplyMenuRights.
const QString Template = QStringLiteral("0000");

QString weekdayName(const QDate &date)
{
    static const char *const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
    // dayOfWeek runs from 1 for Monday to 7, so subtracting one indexes the table; a Wednesday
    // gives 3 and so names[2].
    return QString::fromUtf8(names[date.dayOfWeek() - 1]);
}

} // namespace

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFrmMain>())
{
    ui->setupUi(this);
    ui->MDIClient->setBackground(Qt::white);
    // Maximised also where no window manager does it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // The panels must exist before setStatusPanels runs at the end of construction and on every
    // later resize.
    buildStatusBar();
    wireActions();
    adjustForEdition();
    // Each time a sub-window is activated, the background work-flow window is maximised again,
    // unless some child is already maximised.
    connect(ui->MDIClient, &QMdiArea::subWindowActivated, this, [this] { keepBackgroundMaximised(); });

    SharedState &s = Shared();
    // A station whose IsMasterPc is "2" starts its remote client as a process owned by this
    // window; closeRemoteClient ends it.
    if (s.IsMasterPc == QLatin1String("2"))
        m_remoteClient = SiblingPrograms::startOwned(QStringLiteral("Quennic.exe"), this);

    {
        TFrmLogin login(this, this);
        // A rejected login ends the remote client and leaves m_loggedIn false: no rights are
        // applied, and resizeEvent leaves the panels empty.
        if (ModalRunner::run(login) != QDialog::Accepted) {
            closeRemoteClient();
            return;
        }
    }
    m_loggedIn = true;
    ApplyMenuRights();
    // Dates are shown as "yyyy-MM-dd" by this program itself; the machine's own settings are left alone.
    readCompanyName();
    // setStatusPanels(false) shows the first form of the panel texts; the first resize replaces it
    // with the other form.
    setStatusPanels(false);
    setWindowTitle(s.CompanyName);
}

TFrmMain::~TFrmMain()
{
    // closeRemoteClient does nothing once the process pointer has been cleared, so calling it here
    // after a close is harmless.
    closeRemoteClient();
}

QMdiArea *TFrmMain::mdiArea() const
{
    return ui->MDIClient;
}

void TFrmMain::buildStatusBar()
{
    // Panels share the bar in proportion to their percentages; the last one keeps its 50 pixels. Fixed
    // widths would add up to more than the window and widen it at every resize.
    const int stretch[] = {30, 20, 10, 8, 30, 0};
    // m_panels keeps the six labels in bar order, so setStatusPanels, setOperatorPanel and
    // panelText address them by index 0 to 5.
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("mainSBPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (stretch[i] > 0) {
            // Ignored lets a stretched label shrink below its text width, so the stretch factors
            // alone decide its share of the bar.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            label->setMinimumWidth(0);
        } else {
            label->setFixedWidth(50);
        }
        ui->mainSB->addWidget(label, stretch[i]);
        m_panels << label;
    }
}

void TFrmMain::wireActions()
{
    const struct {
        const char *name;
        void (TFrmMain::*handler)();
    } handlers[] = {
        {"A1", &TFrmMain::A1Click},   {"A2", &TFrmMain::A2Click},   {"A3", &TFrmMain::A3Click},
        {"A5", &TFrmMain::A5Click},   {"B1", &TFrmMain::B1Click},   {"B3", &TFrmMain::B3Click},
        {"B4", &TFrmMain::B4Click},   {"B5", &TFrmMain::B5Click},   {"B7", &TFrmMain::B7Click},
        {"C17", &TFrmMain::C17Click}, {"C1", &TFrmMain::C1Click},   {"C2", &TFrmMain::C2Click},
        {"C3", &TFrmMain::C3Click},   {"C4", &TFrmMain::C4Click},   {"C6", &TFrmMain::C6Click},
        {"C7", &TFrmMain::C7Click},   {"C9", &TFrmMain::C9Click},   {"C10", &TFrmMain::C10Click},
        {"C12", &TFrmMain::C12Click}, {"C13", &TFrmMain::C13Click}, {"C14", &TFrmMain::C14Click},
        {"C16", &TFrmMain::C16Click}, {"D1", &TFrmMain::D1Click},   {"D2", &TFrmMain::D2Click},
        {"D7", &TFrmMain::D7Click},   {"D3", &TFrmMain::D3Click},   {"D4", &TFrmMain::D4Click},
        {"D6", &TFrmMain::D6Click},   {"D8", &TFrmMain::D8Click},   {"D9", &TFrmMain::D9Click},
        {"D5", &TFrmMain::D5Click},   {"E2", &TFrmMain::E2Click},   {"E4", &TFrmMain::E4Click},
        {"ToolButton17", &TFrmMain::A1Click}, {"ToolButton1", &TFrmMain::A5Click},
        {"ToolButton8", &TFrmMain::A2Click},  {"ToolButton15", &TFrmMain::A3Click},
        {"ToolButton9", &TFrmMain::B1Click},  {"ToolButton11", &TFrmMain::B4Click},
        {"ToolButton12", &TFrmMain::B5Click}, {"ToolButton18", &TFrmMain::ToolButton18Click},
        {"ToolButton13", &TFrmMain::D6Click}, {"ToolButton10", &TFrmMain::D5Click},
        {"ToolButton14", &TFrmMain::E2Click},
    };
    // Several tool buttons reuse a menu item's handler, so the button and the item do the same
    // thing. Q_ASSERT stops a debug build when a name is missing from the form.
    for (const auto &h : handlers) {
        QAction *action = item(QLatin1String(h.name));
        Q_ASSERT(action);
        connect(action, &QAction::triggered, this, h.handler);
    }

    const struct {
        const char *name;
        QStyle::StandardPixmap icon;
    } icons[] = {{"ToolButton17", QStyle::SP_DialogApplyButton}, {"ToolButton1", QStyle::SP_DialogCloseButton},
                 {"ToolButton8", QStyle::SP_BrowserStop},        {"ToolButton15", QStyle::SP_DialogCancelButton},
                 {"ToolButton9", QStyle::SP_ComputerIcon},       {"ToolButton11", QStyle::SP_FileDialogContentsView},
                 {"ToolButton12", QStyle::SP_FileDialogDetailedView}, {"ToolButton18", QStyle::SP_DriveNetIcon},
                 {"ToolButton13", QStyle::SP_FileDialogListView}, {"ToolButton10", QStyle::SP_DesktopIcon},
                 {"ToolButton14", QStyle::SP_DialogHelpButton}};
    for (const auto &i : icons)
        item(QLatin1String(i.name))->setIcon(style()->standardIcon(i.icon));
    ui->suiToolBar1->setStyleSheet(QStringLiteral("QToolButton { min-width: 97px; min-height: 36px; }"));

    // 皮重信息设置 and the separator before it are hidden.
    const QList<QAction *> cItems = ui->C->actions();
    const int c16 = cItems.indexOf(ui->C16);
    // The separator is hidden only when C16 is not the first entry and the entry before it really
    // is a separator, so no other item is hidden.
    if (c16 > 0 && cItems.at(c16 - 1)->isSeparator())
        cItems.at(c16 - 1)->setVisible(false);
    ui->C16->setVisible(false);
}

void TFrmMain::adjustForEdition()
{
    // In the plain edition two extra tool buttons are shown and D7 is taken out of menu D; its
    // handler stays connected, but no menu shows it.
    const bool plain = isPlainEdition();
    ui->ToolButton18->setVisible(plain);
    ui->ToolButton13->setVisible(plain);
    if (plain)
        ui->D->removeAction(ui->D7);
}

QAction *TFrmMain::item(const QString &name) const
{
    // A code that names a submenu resolves to that menu's own action, so enabling or renaming it
    // acts on the whole submenu entry. Otherwise the action with that object name is returned, or
    // null when neither exists.
    if (QMenu *menu = subMenu(name))
        return menu->menuAction();
    return findChild<QAction *>(name);
}

QMenu *TFrmMain::subMenu(const QString &code) const
{
    return findChild<QMenu *>(code);
}

void TFrmMain::ApplyMenuRights()
{
    const QString rights = Shared().CurRights;
    const bool plain = isPlainEdition();
    for (const char *code : RightItems) {
        const QString name = QLatin1String(code);
        // D7 is left as it is in the plain edition, where adjustForEdition removed it from menu D.
        if (plain && name == QLatin1String("D7"))
            continue;
        if (QAction *action = item(name))
            action->setEnabled(MenuCodeGranted(rights, name));
    }
    for (const auto &t : ToolButtonCodes)
        item(QLatin1String(t.button))->setEnabled(MenuCodeGranted(rights, QLatin1String(t.code)));

    // Without the main connection, the captions from the form stay.
    if (!DM().isMainConnected())
        return;
    QSqlQuery &q = DM().adqRead();
    for (const char *code : RenamedItems) {
        QString error;
        if (!execBound(q, QStringLiteral("select 现用名称 from t_meun_t  where 操作员代码=? and  代码=?"),
                       {Template, QLatin1String(code)}, &error))
            continue;
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        // The shared read query is reused for each code, so its result is released before the next
        // statement.
        q.finish();
        // A caption changes only when exactly one row exists. No row or several rows keep the
        // current text, and a failed query skips that item.
        if (names.size() == 1) {
            if (QAction *action = item(QLatin1String(code)))
                action->setText(names.first());
        }
    }
}

void TFrmMain::readCompanyName()
{
    SharedState &s = Shared();
    // There are three outcomes. A row gives the name. A failed read, whether by return value or
    // DbError, gives the default name silently. A read that worked but found no row gives the
    // default name, warns the operator and stores a default row, so a later start finds it.
    bool hasRow = false;
    bool readFailed = true;
    QSqlQuery &q = DM().adqRead();
    try {
        // The result is taken as "failed": true means the select did not run.
        readFailed = OpenQueryShowError(q, QStringLiteral("select * from InforCode where Code='0302'"));
        if (!readFailed && q.next()) {
            s.CompanyName = q.value(QStringLiteral("Infor")).toString();
            hasRow = true;
        }
        q.finish();
    } catch (const DbError &) {
        readFailed = true;
    }
    if (hasRow)
        return;
    s.CompanyName = QStringLiteral("Ponderix");
    if (readFailed)
        return;
    MessageLayer::show(this, QString(), QStringLiteral("用户名称尚未录入！"), MessageLayer::Icon::Critical, QMessageBox::Ok);
    // A failed insert is dropped; the default name is already in the shared state for this
    // session.
    try {
        ExecQueryShowError(DM().adqedit(), QStringLiteral("insert into InforCode (Code, Caption, Infor) values (?, ?, ?)"),
                           {QStringLiteral("0302"), QStringLiteral("用户名称"), QStringLiteral("Ponderix")});
    } catch (const DbError &) {
    }
}

void TFrmMain::setStatusPanels(bool afterResize)
{
    const SharedState &s = Shared();
    const QDate today = QDate::currentDate();
    // afterResize drops the "用户:" prefix from panel 0 and changes panel 1's label from 操作人员 to
    // 工作人员. Panel 5 shows the date with its weekday only in that form.
    m_panels[0]->setText(afterResize ? s.CompanyName : QStringLiteral("用户:") + s.CompanyName);
    m_panels[1]->setText((afterResize ? QStringLiteral("工作人员：") : QStringLiteral("操作人员：")) + s.CurOpName);
    m_panels[2]->setText(QStringLiteral("日期：") + today.toString(QStringLiteral("yyyy-MM-dd")));
    m_panels[3]->setText(s.VersionText);
    m_panels[4]->clear();
    // The two date panels show their whole text: a share of the bar or the designed 50 pixels may be
    // narrower than the date and its weekday.
    const auto fit = [](QLabel *label) {
        // Text width plus both frame edges plus 8 pixels of margin: a 120-pixel text in a 1-pixel
        // frame needs 130.
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth() + 8;
    };
    m_panels[2]->setMinimumWidth(fit(m_panels[2]));
    if (afterResize)
        m_panels[5]->setText(today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('(') + weekdayName(today)
                             + QLatin1Char(')'));
    else
        m_panels[5]->clear();
    // An empty panel 5 measures only frame and margin, so the 50-pixel floor keeps it at its
    // designed width.
    m_panels[5]->setFixedWidth(qMax(50, fit(m_panels[5])));
}

void TFrmMain::setOperatorPanel(const QString &text)
{
    m_panels[1]->setText(text);
}

QString TFrmMain::panelText(int panel) const
{
    // An index outside 0 to 5 yields a null pointer from value, and so an empty string.
    return m_panels.value(panel) ? m_panels.value(panel)->text() : QString();
}

void TFrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Before a login, or after a rejected one, nothing is rewritten. After it, every resize
    // rewrites the panels in their afterResize form and sets the title again.
    if (!m_loggedIn)
        return;
    setStatusPanels(true);
    setWindowTitle(Shared().CompanyName);
}

int TFrmMain::childWindowCount() const
{
    return ui->MDIClient->subWindowList().size();
}

QMdiSubWindow *TFrmMain::openChildForm(QWidget *form, const QString &menuCode)
{
    QMdiSubWindow *sub = ui->MDIClient->addSubWindow(form);
    // The sub-window and its form are destroyed when closed, so childWindowCount drops again.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window given an empty code is never closed by closeChildrenWithoutRights.
    sub->setProperty(MenuCodeProperty, menuCode);
    sub->show();
    return sub;
}

bool TFrmMain::refuseWhileChildrenOpen(const QString &message)
{
    // The background window is always one of the children.
    if (childWindowCount() <= 1)
        return false;
    MessageLayer::show(this, QStringLiteral("提示"), message, MessageLayer::Icon::Information, QMessageBox::Yes);
    return true;
}

void TFrmMain::loginAgain()
{
    SharedState &s = Shared();
    s.LoginMode = QStringLiteral("2");
    // The login dialog's outcome is read back only from IsLoggedIn, so it is cleared first.
    s.IsLoggedIn = false;
    if (isPlainEdition()) {
        // The plain edition allows one attempt. When it fails or is cancelled, the previous
        // operator's number, name, password and rights are put back, so the session goes on as
        // before.
        const QString opNo = s.CurOpNo, opName = s.CurOpName, opPwd = s.CurOpPwd, rights = s.CurRights;
        {
            TFrmLogin login(this, this);
            ModalRunner::run(login);
        }
        if (!s.IsLoggedIn) {
            s.CurOpNo = opNo;
            s.CurOpName = opName;
            s.CurOpPwd = opPwd;
            s.CurRights = rights;
        }
    } else {
        TFrmLogin login(this, this);
        // Other editions reopen the same dialog until a login succeeds; the operator cannot leave
        // it without one.
        while (!s.IsLoggedIn)
            ModalRunner::run(login);
    }
    // Rights are applied again in either case, and children the operator may no longer use are
    // closed.
    ApplyMenuRights();
    closeChildrenWithoutRights();
}

void TFrmMain::closeChildrenWithoutRights()
{
    const QString rights = Shared().CurRights;
    const auto children = ui->MDIClient->subWindowList();
    for (QMdiSubWindow *sub : children) {
        const QString code = sub->property(MenuCodeProperty).toString();
        // Windows with no stored code stay open.
        if (!code.isEmpty() && !MenuCodeGranted(rights, code))
            sub->close();
    }
}

void TFrmMain::keepBackgroundMaximised()
{
    QMdiSubWindow *background = nullptr;
    const auto children = ui->MDIClient->subWindowList();
    for (QMdiSubWindow *sub : children) {
        // A maximised child already fills the area, so nothing is changed.
        if (sub->isMaximized())
            return;
        // The background is the child whose widget is a TFrmWorkFlow; with several, the last one
        // found is used.
        if (qobject_cast<TFrmWorkFlow *>(sub->widget()))
            background = sub;
    }
    if (background) {
        // Painting is held off while it is maximised and turned back on afterwards.
        setUpdatesEnabled(false);
        background->showMaximized();
        setUpdatesEnabled(true);
    }
}

void TFrmMain::closeRemoteClient()
{
    // Only the client this program started is ended; nothing else on the machine is touched.
    if (!m_remoteClient)
        return;
    if (m_remoteClient->state() != QProcess::NotRunning) {
        // terminate is given two seconds to end the process before it is killed.
        m_remoteClient->terminate();
        if (!m_remoteClient->waitForFinished(2000))
            m_remoteClient->kill();
    }
    // The pointer is cleared, so that of the calls from FormCloseQuery, FormClose and the
    // destructor only the first acts.
    delete m_remoteClient;
    m_remoteClient = nullptr;
}

bool TFrmMain::FormCloseQuery()
{
    closeRemoteClient();
    // Having more than the background child open refuses the close; otherwise the operator must
    // confirm it.
    if (childWindowCount() > 1) {
        MessageLayer::show(this, QStringLiteral("提示"), QStringLiteral("还有子窗口没有关闭，请关闭所有子窗口!"),
                           MessageLayer::Icon::Information, QMessageBox::Ok);
        return false;
    }
    return MessageLayer::question(this, QStringLiteral("确认"), QStringLiteral("您确定退出系统吗？"));
}

void TFrmMain::FormClose()
{
    closeRemoteClient();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        // Ignoring the event keeps the window open when FormCloseQuery refuses.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFrmMain::openPendingForm(const QString &className)
{
    // The form comes with its own part of the program; until then the item opens nothing.
    m_lastPendingForm = className;
}

void TFrmMain::moveToHistory(const QString &table, const QString &historyTable)
{
    // Copy and empty together: a failed delete must not leave the rows in both tables.
    QString error;
    // On failure, the reason and the text of the copy statement are handed to WriteErrorLog.
    if (!BoxCheckTables::moveToHistory(table, historyTable, &error))
        WriteErrorLog(error, QStringLiteral("mdPublic=>ExecSQLStr"),
                      QStringLiteral("公用执行非SELECT类SQL语句函数执行异常") + QStringLiteral("insert into ") + historyTable
                          + QStringLiteral(" select * from ") + table);
}

// --- login, lock, log off, exit ---

void TFrmMain::A1Click()
{
    // Logging in again from this item needs every child but the background closed; A2 goes
    // straight to the login.
    if (refuseWhileChildrenOpen(QStringLiteral("对不起，请您先关闭所有子窗口！")))
        return;
    loginAgain();
}

void TFrmMain::A2Click()
{
    loginAgain();
}

void TFrmMain::A3Click()
{
    if (refuseWhileChildrenOpen(QStringLiteral("对不起，请您先关闭所有子窗口！")))
        return;
    // After logging off only logging in (again) and leaving are offered; a shortcut such as F6 stays
    // with its item, so every item is switched off, not only the menus that hold them.
    const QStringList kept{QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A5")};
    // Tool buttons are switched off by their paired code, so the one paired with A2 stays usable.
    // ToolButton18 and ToolButton14 have no paired code and are switched off by name.
    for (const char *code : RightItems)
        if (!kept.contains(QLatin1String(code)))
            if (QAction *action = item(QLatin1String(code)))
                action->setEnabled(false);
    for (const auto &t : ToolButtonCodes)
        if (!kept.contains(QLatin1String(t.code)))
            item(QLatin1String(t.button))->setEnabled(false);
    for (const char *code : {"ToolButton18", "ToolButton14"})
        item(QLatin1String(code))->setEnabled(false);
}

void TFrmMain::A5Click()
{
    close();
}

// --- weighing and queries ---

void TFrmMain::B1Click() { ShowWeighingScreen(this); }
void TFrmMain::B3Click() { ShowWeighingBrowser(this, UnfinishedBrowser()); }
void TFrmMain::B4Click() { ShowWeighingBrowser(this, FinishedBrowser()); }

void TFrmMain::B5Click()
{
    // ReportMode is set before the report manager opens; this item and D9 differ only in that
    // value.
    Shared().ReportMode = QStringLiteral("2");
    ShowReportManager(this);
}

void TFrmMain::B7Click() { ShowPlanOrderForm(this); }

// --- master data ---

void TFrmMain::C17Click() { ShowDictionaryForm(this, QStringLiteral("Tssjcsz")); }
void TFrmMain::C1Click() { ShowDictionaryForm(this, QStringLiteral("Tfmghdw")); }
void TFrmMain::C2Click() { ShowDictionaryForm(this, QStringLiteral("Tfmhwdw")); }
void TFrmMain::C3Click() { ShowDictionaryForm(this, QStringLiteral("Tfmunithydw")); }
void TFrmMain::C4Click() { ShowDictionaryForm(this, QStringLiteral("Tfmunitthdw")); }
void TFrmMain::C6Click() { ShowDictionaryForm(this, QStringLiteral("Tfmunitywlx")); }
void TFrmMain::C7Click() { ShowDictionaryForm(this, QStringLiteral("Tfmunithwmc")); }
void TFrmMain::C9Click() { ShowDictionaryForm(this, QStringLiteral("Tfmunithwxx")); }
void TFrmMain::C10Click() { ShowDictionaryForm(this, QStringLiteral("Tfmunitcmxx")); }
void TFrmMain::C12Click() { ShowDictionaryForm(this, QStringLiteral("Tfmunitjsy")); }
void TFrmMain::C13Click() { ShowDictionaryForm(this, QStringLiteral("Tfmunitfhry")); }
void TFrmMain::C14Click() { ShowDictionaryForm(this, QStringLiteral("Tfmunitshry")); }
void TFrmMain::C16Click() { ShowStoredTareForm(this); }

// --- maintenance ---

// User management is the one child window of the menu (menu code "D1").
void TFrmMain::D1Click() { ShowOperatorForm(this); }

void TFrmMain::D2Click()
{
    // The editions swap forms. The plain edition gets the full port setup here and the protocol
    // analyser under D3; other editions get the simple setup here and the full one under D3.
    isPlainEdition() ? ShowPortSetup(this) : ShowSimplePortSetup(this);
}

void TFrmMain::D7Click() { ShowProtocolAnalyser(this); }

void TFrmMain::D3Click()
{
    isPlainEdition() ? ShowProtocolAnalyser(this) : ShowPortSetup(this);
}

void TFrmMain::D4Click() { ShowSystemSetForm(this); }
void TFrmMain::D6Click() { ShowPageSetup(this); }
void TFrmMain::D8Click() { ShowLayoutDesigner(this); }

void TFrmMain::D9Click()
{
    Shared().ReportMode = QStringLiteral("1");
    ShowReportManager(this);
}

void TFrmMain::D5Click() { openModalForm<Tfmdesk>(); }

// --- help ---

void TFrmMain::E2Click()
{
    SiblingPrograms::openDocument(QStringLiteral("操作手册.chm"));
}

void TFrmMain::E4Click() { openModalForm<TFm_about>(); }

void TFrmMain::ToolButton18Click()
{
    // Only a station whose IsMasterPc is "1" starts this program. It is not held in
    // m_remoteClient, so closeRemoteClient does not end it.
    if (Shared().IsMasterPc == QLatin1String("1"))
        SiblingPrograms::startDetached(QStringLiteral("Brandel.exe"));
}

// --- handlers that nothing binds ---

void TFrmMain::A2798789Click() { openModalForm<TfrmThisOperator>(); }
void TFrmMain::u3Click() { ShowPortSetup(this); }
void TFrmMain::E1Click() { E2Click(); }
void TFrmMain::E3Click() { openModalForm<TfmSysDataBase>(); }
void TFrmMain::D11Click() { E3Click(); }
void TFrmMain::N43Click() { ShowBoxListForm(this, QStringLiteral("Tfmtscpwcsz")); }
void TFrmMain::C5Click() { ShowBoxListForm(this, QStringLiteral("Tfmbhrysz")); }
void TFrmMain::B2Click() { openModalForm<TFmoutfile_product>(); }
void TFrmMain::C81Click() { ShowBoxListForm(this, QStringLiteral("Tfmblackname")); }
void TFrmMain::C82Click() { ShowBoxListForm(this, QStringLiteral("Tfmunittscpsz")); }
void TFrmMain::C11Click() { ShowBoxListForm(this, QStringLiteral("Tfmunittscphmdsz")); }
void TFrmMain::F1Click() { ShowBoxListForm(this, QStringLiteral("Tfmunitsweep")); }
void TFrmMain::B6Click() { ShowBoxListForm(this, QStringLiteral("Tfmfhdxx")); }
void TFrmMain::B9Click() { ShowBoxListForm(this, QStringLiteral("Tfmunitcpxx")); }
void TFrmMain::D14Click() { ShowDictionaryForm(this, QStringLiteral("Tfmhgyy")); }
void TFrmMain::D13Click() { ShowDictionaryForm(this, QStringLiteral("Tfmbhgyy")); }
void TFrmMain::T1Click() { ShowBoxListForm(this, QStringLiteral("Tfmbzszlsz")); }
void TFrmMain::E5Click() { ShowBoxListForm(this, QStringLiteral("Tfmunitboxreturn")); }
void TFrmMain::N61Click() { ShowBoxListForm(this, QStringLiteral("Tfmunitjhryyfhdgx")); }
void TFrmMain::G1Click() { ShowBoxListForm(this, QStringLiteral("Tfmunitboxcheck")); }
void TFrmMain::H1Click() { ShowAnalysisForm(this, AnalysisKind::Workload); }
void TFrmMain::H2Click() { ShowAnalysisForm(this, AnalysisKind::ErrorRates); }
void TFrmMain::H3Click() { ShowAnalysisForm(this, AnalysisKind::ProductErrors); }
void TFrmMain::F5Click() { ShowAnalysisForm(this, AnalysisKind::CheckWeighing); }
void TFrmMain::F3Click() { B1Click(); }
void TFrmMain::CClick() { B1Click(); }
void TFrmMain::N5Click() { B1Click(); }
void TFrmMain::N11Click() { C2Click(); }
void TFrmMain::N12Click() { C3Click(); }
void TFrmMain::N21Click() { C12Click(); }
void TFrmMain::N22Click() { C13Click(); }
void TFrmMain::N15Click() { C6Click(); }
void TFrmMain::u1Click() { B7Click(); }
void TFrmMain::N14Click() { D1Click(); }
void TFrmMain::N3331Click() { SiblingPrograms::startDetached(QStringLiteral("Morvane.exe")); }
void TFrmMain::fff2Click() { N3331Click(); }
void TFrmMain::D21Click() { moveToHistory(QStringLiteral("t_pd_packing_check_t"), QStringLiteral("t_pd_packing_check_t_HIS")); }
void TFrmMain::D25Click() { moveToHistory(QStringLiteral("t_base_pd_t"), QStringLiteral("t_base_pd_t_his")); }
void TFrmMain::D26Click() { moveToHistory(QStringLiteral("t_boxsweep_t"), QStringLiteral("t_boxsweep_t_his")); }
void TFrmMain::D28Click() { moveToHistory(QStringLiteral("t_box_fbzx_t"), QStringLiteral("t_box_fbzx_t_his")); }
void TFrmMain::D27Click() { ExecSQLStr(QStringLiteral("delete from t_pd_packing_check_t where 标志=?"), {QStringLiteral("1")}); }
void TFrmMain::D23Click() { ExecSQLStr(QStringLiteral("delete from t_pd_packing_check_t")); }

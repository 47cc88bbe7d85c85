/*
 * A login dialog that identifies an operator, checks the password and, on success, leaves the
 * operator's rights in the shared state and accepts. The number list is filled from the Operator
 * table. Leaving that field, caught by the event filter, or pressing 确认 runs lookUpOperator, which
 * fills CurOpNo, CurOpName and CurOpPwdHash either for the super user or from the operator's row,
 * or clears them. logIn then checks the password in one of three ways: against the super user's
 * setting, by having a first password set through OwnPasswordForm, or against the stored text,
 * counting failures. logIn applies the main window's menu rights before each time it closes the
 * dialog.
 */
#include "shell/loginform.h"

#include "frame/rightcodes.h"
#include "ui_loginform.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/forms/enternavigation.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/localaddress.h"
#include "frame/mdpublic.h"
#include "frame/rights.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "platform/passwordhash.h"
#include "platform/widgets/messagelayer.h"
#include "shell/mainwindow.h"
#include "shell/ownpasswordform.h"
#include "shell/passwordcheck.h"
#include "shell/superuser.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSqlQuery>

namespace {
const QString Hint = QStringLiteral("提示");

void hint(QWidget *parent, const QString &text)
{
    MessageLayer::show(parent, Hint, text, MessageLayer::Icon::None, QMessageBox::Ok);
}
} // namespace

LoginForm::LoginForm(MainWindow *mainWindow, QWidget *parent, LoginOccasion occasion)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::LoginForm>()), m_main(mainWindow), m_occasion(occasion)
{
    ui->setupUi(this);
    // Every password that can be set can be typed here.
    ui->edtPass->setMaxLength(PasswordHash::MaxLength);
    setFixedSize(size());
    ui->Label1->setText(QStringLiteral("欢迎使用Ponderix  ") + Shared().VersionTag);

    // SelectInfo may give null, in which case the list stays empty and a number can still be
    // typed.
    if (QSqlQuery *q = SelectInfo(QStringLiteral("select DISTINCT OpNo from Operator  order by OpNo"))) {
        while (q->next())
            ui->edtCode->addItem(q->value(0).toString());
        q->finish();
    }
    // No number is preselected, so the first lookup happens only after the user types or picks
    // one.
    ui->edtCode->setCurrentIndex(-1);
    ui->edtCode->clearEditText();

    installEnterNavigation(this);
    // The filter turns leaving the number field into a lookup.
    ui->edtCode->installEventFilter(this);
    bindHandlers(this, {{"BitBtn1", &LoginForm::logIn}, {"BitBtn2", &LoginForm::cancelLogin}});

    // The dialog is centred on the primary screen's available area; without a screen it stays
    // where it was placed.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

LoginForm::~LoginForm() = default;

void LoginForm::setCode(const QString &code)
{
    ui->edtCode->setEditText(code);
}

void LoginForm::setPassword(const QString &password)
{
    ui->edtPass->setText(password);
}

QString LoginForm::shownName() const
{
    return ui->edtName->text();
}

void LoginForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus starts on the number field each time the dialog is shown.
    ui->edtCode->setFocus();
}

bool LoginForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edtCode && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only focus moved away by the keyboard, the mouse, a shortcut or code counts; focus lost
        // when another window is activated or a popup opens does not trigger a lookup.
        const bool leftField = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                               reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason ||
                               reason == Qt::ShortcutFocusReason;
        // Moving to 结束 skips the lookup, so cancelling never first shows the not-found hint.
        if (leftField && QApplication::focusWidget() != ui->BitBtn2)
            lookUpOperator();
    }
    return QDialog::eventFilter(watched, event);
}

void LoginForm::lookUpOperator()
{
    SharedState &s = Shared();
    const QString code = ui->edtCode->currentText();
    try {
        const SuperUser super = ReadSuperUser();
        // The super user's login name is tried before the Operator table, so an operator row with
        // the same number is never reached.
        if (code == super.loginName) {
            s.CurOpNo = code;
            s.CurOpName = code;
            // The super user's password is checked against its setting; CurOpPwdHash holds no password of it.
            s.CurOpPwdHash.clear();
            ui->edtName->setText(code);
            return;
        }
        QSqlQuery *q =
            SelectInfo(QStringLiteral("select OpNo, OpName, OpPwd from Operator where OpNo=?"), {code});
        // Only the first matching row is used.
        if (q && q->next()) {
            s.CurOpNo = q->value(0).toString();
            s.CurOpName = q->value(1).toString();
            s.CurOpPwdHash = q->value(2).toString();
            q->finish();
            ui->edtName->setText(s.CurOpName);
            return;
        }
        if (q)
            q->finish();
        // The operator typed before is no longer the one in force: 确认 must not log in as that one.
        s.CurOpNo.clear();
        s.CurOpName.clear();
        s.CurOpPwdHash.clear();
        ui->edtName->clear();
        hint(this, QStringLiteral("指定操作员不存在，请重新输入！"));
        ui->edtCode->setFocus();
    } catch (const std::exception &e) {
        WriteErrorLog(QString::fromUtf8(e.what()), QStringLiteral("TLogIN_FORM.edtCodeExit"),
                      QStringLiteral("取操作员信息行异常"));
    }
}

void LoginForm::logIn()
{
    SharedState &s = Shared();
    // The operator in force must be the one in the field, however the field was left.
    if (ui->edtCode->currentText() != s.CurOpNo || s.CurOpNo.isEmpty()) {
        lookUpOperator();
        // An empty CurOpNo after the lookup means the not-found hint was shown, and the dialog
        // stays open.
        if (s.CurOpNo.isEmpty())
            return;
    }
    const QString typed = ui->edtPass->text();
    const SuperUser super = ReadSuperUser();

    if (s.CurOpNo == super.loginName) {
        // Without a password setting the super user is switched off.
        const bool ok = SuperUserPasswordMatches(super, typed);
        if (!ok) {
            hint(this, QStringLiteral("操作员口令输入错误！"));
        } else {
            s.CurRights = FixedRightsList();
            if (m_main)
                m_main->setOperatorPanel(QStringLiteral("工作人员：") + s.CurOpName);
            s.IsLoggedIn = true;
        }
        // Menu rights are applied whether or not the password matched; on a mismatch CurRights
        // keeps what it held.
        if (m_main)
            m_main->ApplyMenuRights();
        // A wrong super user password closes the dialog at once, rejected, without counting
        // failures.
        closeWith(ok);
        return;
    }

    // An empty stored text means the operator has no password yet: the typed password is not
    // checked, and setFirstPassword must store one before the login goes on.
    if (s.CurOpPwdHash.isEmpty()) {
        if (!setFirstPassword())
            return;
    } else if (const PasswordMatch match = CheckStoredPassword(s.CurOpPwdHash, typed);
               match == PasswordMatch::No) {
        // The count lives in the shared state and is not reset here, so failures add up across
        // re-logins. The first two keep the dialog open; the one that takes the count from 2 to 3
        // closes it rejected.
        ++s.LoginFailureCount;
        if (s.LoginFailureCount < 3) {
            hint(this, QStringLiteral("操作员口令输入错误，请重新输入！"));
            ui->edtPass->setFocus();
            return;
        }
        if (m_occasion != LoginOccasion::Again)
            MessageLayer::showMessage(this, QStringLiteral("口令输入错误且已经超过3次，系统关闭！"));
        hint(this, QStringLiteral("操作员口令输入错误！"));
        if (m_main)
            m_main->ApplyMenuRights();
        closeWith(false);
        return;
    } else if (match == PasswordMatch::YesEnciphered) {
        storeAsHash(typed);
    }

    // The template operator gets the fixed rights list without reading its rows; any other
    // operator without rights is refused, and the dialog stays open.
    if (s.CurOpNo == TemplateOperator) {
        s.CurRights = FixedRightsList();
    } else {
        s.CurRights = ReadOperatorRights(s.CurOpNo);
        if (s.CurRights.isEmpty()) {
            hint(this, QStringLiteral("该用户在本系统中不具备操作权限！"));
            return;
        }
    }
    if (m_main)
        m_main->setOperatorPanel(QStringLiteral("工作人员：") + s.CurOpName);
    s.IsLoggedIn = true;
    // Only this path writes the login to the operation log, with the local IPv4 address; the super
    // user's login is not logged.
    WriteOperateLog(OperateLogType::Login, QStringLiteral("登陆IP：") + LocalIPv4Address());
    if (m_main)
        m_main->ApplyMenuRights();
    closeWith(true);
}

bool LoginForm::setFirstPassword()
{
    // Whoever reached this form first would own an administrator: those get their password from
    // ponderix-mkdb, or from the super user in user management, never from the first comer.
    const QString opNo = Shared().CurOpNo;
    // Refused for the template operator and for any operator whose rights include user management.
    if (opNo == TemplateOperator || MenuCodeGranted(ReadOperatorRights(opNo), MenuRight::UserManagement)) {
        hint(this,
             QStringLiteral("管理员尚未设置口令，不能在此设置：请由超级用户在用户管理中为其设置口令！"));
        ui->edtPass->setFocus();
        return false;
    }
    hint(this, QStringLiteral("该操作员尚未设置登录口令，请先设置口令！"));
    OwnPasswordForm form(this, OwnPasswordForm::Mode::FirstPassword);
    // Success needs both an accepted form and a non-empty CurOpPwdHash afterwards.
    if (ModalRunner::run(form) == QDialog::Accepted && !Shared().CurOpPwdHash.isEmpty())
        return true;
    ui->edtPass->setFocus();
    return false;
}

void LoginForm::storeAsHash(const QString &typed)
{
    SharedState &s = Shared();
    const QString hash = StoredPasswordText(typed);
    // Only the text that was checked is replaced; a password changed meanwhile elsewhere stays.
    int replaced = 0;
    // The update is conditioned on the text that was checked, so a change made elsewhere meanwhile
    // matches no row. An empty hash or a failed update leaves both the row and the shared state as
    // they were.
    if (hash.isEmpty() || !ExecSQLStr(QStringLiteral("update Operator set OpPwd=? where OpNo=? and OpPwd=?"),
                                      {hash, s.CurOpNo, s.CurOpPwdHash}, &replaced))
        return;
    // CurOpPwdHash changes only when exactly one row was replaced, so it stays equal to the stored
    // text.
    if (replaced == 1)
        s.CurOpPwdHash = hash;
}

void LoginForm::cancelLogin()
{
    closeWith(false);
}

void LoginForm::closeWith(bool result)
{
    done(result ? QDialog::Accepted : QDialog::Rejected);
}

#include "shell/ownpasswordform.h"

#include "ui_ownpasswordform.h"

#include "frame/datamodule.h"
#include "frame/forms/enterkeynavigate.h"
#include "frame/forms/handlertable.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "platform/passwordhash.h"
#include "platform/widgets/messagelayer.h"
#include "shell/passwordcheck.h"

#include <QSqlQuery>

OwnPasswordForm::OwnPasswordForm(QWidget *parent, Mode mode)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::OwnPasswordForm>()), m_mode(mode)
{
    ui->setupUi(this);
    for (QLineEdit *edit : {ui->edtOldPwd, ui->edtPwd, ui->edtPwdAgain})
        edit->setMaxLength(PasswordHash::MaxLength);
    if (m_mode == Mode::FirstPassword) {
        setWindowTitle(QStringLiteral("设置登录口令"));
        ui->edtOldPwd->setEnabled(false);
    }
    setFixedSize(size());
    if (parent)
        move(parent->geometry().center() - rect().center());
    EnterKeyNavigator::install(this);
    bindHandlers(this, {{"Button1", &OwnPasswordForm::saveNameAndPassword}});
    ui->edtNo->setText(Shared().CurOpNo);
    ui->edtName->setText(Shared().CurOpName);
    m_shownName = Shared().CurOpName;
}

OwnPasswordForm::~OwnPasswordForm() = default;

void OwnPasswordForm::warn(const QString &text, QWidget *focus)
{
    MessageLayer::show(this, QStringLiteral("警告"), text, MessageLayer::Icon::Warning, QMessageBox::Yes);
    if (focus)
        focus->setFocus();
}

void OwnPasswordForm::saveNameAndPassword()
{
    SharedState &s = Shared();
    // The old password is checked against the row as it stands now, and the update is guarded by it: a
    // supervisor may have reset the password since the login. The super user's CurOpPwdHash is empty, so it
    // never matches: the super user has no Operator row.
    QString storedPassword;
    if (m_mode == Mode::ChangeOwn) {
        bool rowStands = false;
        if (!s.CurOpPwdHash.isEmpty()) {
            QSqlQuery q(DM().mainConnect());
            q.prepare(QStringLiteral("select OpPwd from Operator where OpNo=?"));
            q.addBindValue(ui->edtNo->text());
            rowStands = q.exec() && q.next();
            storedPassword = rowStands ? q.value(0).toString() : QString();
            q.finish();
            if (!rowStands) {
                warn(QStringLiteral("用户口令修改失败！"), nullptr);
                return;
            }
        }
        if (!StoredPasswordMatches(storedPassword, ui->edtOldPwd->text())) {
            warn(QStringLiteral("原口令输入不正确，当前用户信息不能修改!"), ui->edtOldPwd);
            return;
        }
    }
    if (ui->edtName->text().trimmed().isEmpty()) {
        warn(QStringLiteral("用户名称不能为空，请输入!"), ui->edtName);
        return;
    }
    // Blanks are part of the password as typed: the login compares what is typed there, untrimmed.
    const QString password = ui->edtPwd->text();
    if (const QString why = PasswordHash::problem(password); !why.isEmpty()) {
        warn(why, ui->edtPwd);
        return;
    }
    if (password != ui->edtPwdAgain->text()) {
        ui->edtPwd->clear();
        ui->edtPwdAgain->clear();
        warn(QStringLiteral("两次输入口令不一致，请重新输入!"), ui->edtPwd);
        return;
    }

    QString error;
    const QString hash = StoredPasswordText(password, &error);
    if (hash.isEmpty()) {
        warn(error, nullptr);
        return;
    }
    // The name is written only when it was changed here: a supervisor may have renamed the operator in
    // 用户管理 since the login. The first password is set only while the row still has none: another
    // station may have set it since.
    const bool nameChanged = ui->edtName->text() != m_shownName;
    QString statement = nameChanged ? QStringLiteral("update Operator set OpName=?, OpPwd=? where OpNo=?")
                                    : QStringLiteral("update Operator set OpPwd=? where OpNo=?");
    QVariantList binds{hash, ui->edtNo->text()};
    if (nameChanged)
        binds.prepend(ui->edtName->text());
    if (m_mode == Mode::FirstPassword) {
        statement += QStringLiteral(" and (OpPwd is null or OpPwd='')");
    } else {
        statement += QStringLiteral(" and OpPwd=?");
        binds << storedPassword;
    }
    bool updated = false;
    try {
        int changed = 0;
        updated = ExecSQLStr(statement, binds, &changed) && changed == 1;
    } catch (const std::exception &) {
        updated = false;
    }
    if (!updated) {
        warn(QStringLiteral("用户口令修改失败！"), nullptr);
        return;
    }
    s.CurOpPwdHash = hash;
    WriteOperateLog(OperateLogType::OwnPasswordChanged, QString());
    warn(QStringLiteral("用户口令修改成功!"), nullptr);
    accept();
}

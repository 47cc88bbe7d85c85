/*
 * Shows the About dialog at a fixed size with OK accepting it. The version and contact labels are
 * filled from the shared state when the dialog is built and again each time it is shown, so a
 * dialog that is kept and reopened shows later values.
 */
#include "shell/aboutform.h"

#include "ui_aboutform.h"

#include "frame/forms/handlertable.h"
#include "frame/sharedstate.h"

AboutForm::AboutForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::AboutForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    bindHandlers(this, {{"OKButton", &QDialog::accept}});
    showVersionAndContacts();
}

AboutForm::~AboutForm() = default;

void AboutForm::showVersionAndContacts()
{
    const SharedState &s = Shared();
    ui->Version->setText(s.VersionText);
    ui->lblPhone->setText(QStringLiteral("联系电话:") + s.Contacts.phone);
    ui->lblPerson->setText(QStringLiteral("联系人:") + s.Contacts.person);
    ui->lblFax->setText(QStringLiteral("传真:") + s.Contacts.fax);
    ui->lblWebsite->setText(QStringLiteral("网站:") + s.Contacts.website);
}

void AboutForm::showEvent(QShowEvent *event)
{
    showVersionAndContacts();
    QDialog::showEvent(event);
}

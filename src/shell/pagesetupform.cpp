/*
 * The dialog opens filled from PageSetup::load and, on 确认, passes each group's show and focus
 * ticks, the six spare names and the sp_zt font size through PageSetup::compose and
 * PageSetup::save, then reports the outcome. Group i of PageSetup::groups() is matched to its tick
 * boxes by object name. So the form's .ui must hold every box name the group list gives. Enter and
 * Tab that no control takes go to EnterKeyNavigate.
 */
#include "shell/pagesetupform.h"

#include "ui_pagesetupform.h"

#include "frame/forms/enterkeynavigate.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "platform/widgets/messagelayer.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

PageSetupForm::PageSetupForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::PageSetupForm>())
{
    ui->setupUi(this);
    // sb_save is 确认 and suiButton2 is 取消.
    bindHandlers(this, {{"sb_save", &PageSetupForm::savePageSetup}, {"suiButton2", &PageSetupForm::cancel}});
    // Loading comes after setupUi because every control it fills is looked up by object name.
    loadPageSetup();
}

PageSetupForm::~PageSetupForm() = default;

QCheckBox *PageSetupForm::showBox(int group) const
{
    // The result is used without a null check by every caller, so each name in groups() must exist
    // on the form.
    return findChild<QCheckBox *>(PageSetup::groups().at(group).showBox);
}

QCheckBox *PageSetupForm::focusBox(int group) const
{
    return findChild<QCheckBox *>(PageSetup::groups().at(group).focusBox);
}

QLineEdit *PageSetupForm::spareEdit(int n) const
{
    return findChild<QLineEdit *>(QStringLiteral("ed%1").arg(n));
}

void PageSetupForm::loadPageSetup()
{
    const PageSetup::Opening opening = PageSetup::load();
    for (int i = 0; i < PageSetup::groups().size(); ++i)
        showBox(i)->setChecked(opening.shown.value(i));
    for (int n = 1; n <= PageSetup::SpareCount; ++n)
        spareEdit(n)->setText(opening.spareNames.value(n - 1));
    // An empty caption keeps the designed caption.
    if (!opening.goodsCaption.isEmpty())
        ui->chk_wz->setText(opening.goodsCaption);
    if (!opening.customerCaption.isEmpty())
        ui->chk_kh->setText(opening.customerCaption);
    if (!opening.message.isEmpty())
        MessageLayer::show(this, QStringLiteral("信息提示"), opening.message, MessageLayer::Icon::Warning,
                           QMessageBox::Yes);
}

void PageSetupForm::savePageSetup()
{
    // The choices are built in group order, which is the order compose pairs them with groups().
    QList<PageSetup::Choice> choices;
    for (int i = 0; i < PageSetup::groups().size(); ++i)
        choices.append({showBox(i)->isChecked(), focusBox(i)->isChecked()});
    QStringList names;
    for (int n = 1; n <= PageSetup::SpareCount; ++n)
        names << spareEdit(n)->text();
    const PageSetup::SaveOutcome outcome =
        PageSetup::save(PageSetup::compose(choices, QString::number(ui->sp_zt->value()), names));
    // A save that went through but skipped dict_sx offline carries a message, so it is shown as a
    // warning, not as success.
    if (outcome.saved && outcome.message.isEmpty())
        MessageLayer::showMessage(this, QStringLiteral("保存成功!"));
    else
        MessageLayer::show(this, QStringLiteral("信息提示"), outcome.message, MessageLayer::Icon::Warning,
                           QMessageBox::Yes);
}

void PageSetupForm::cancel()
{
    reject();
}

void PageSetupForm::keyPressEvent(QKeyEvent *event)
{
    // Only the keys no control took arrive here; the edits move on by themselves.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter or Return becomes KeyCode::Enter and Tab becomes KeyCode::Tab; any other key is 0 and
    // skips navigation.
    int key = enter ? KeyCode::Enter : event->key() == Qt::Key_Tab ? KeyCode::Tab : 0;
    const int pressed = key;
    if (key != 0)
        EnterKeyNavigate(focusWidget() ? focusWidget() : this, this, key, event->modifiers());
    // When EnterKeyNavigate has changed key, the key counts as handled and goes no further.
    if (key != pressed) {
        event->accept();
        return;
    }
    // Enter must not close the form through a default button.
    if (enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int ShowPageSetup(QWidget *parent)
{
    // The form lives on the stack, so it is freed when ModalRunner::run returns its result.
    PageSetupForm form(parent);
    return ModalRunner::run(form);
}

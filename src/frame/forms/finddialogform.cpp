/*
 * Runs the find dialog. The constructor fills the caption list (sc_col), a hidden list of column
 * names in the same order (sc_colm) and the match modes, and keeps sc_colm at sc_col's index
 * whenever the caption changes. searchRows checks the inputs, maps the caption to its column by
 * position, builds a filtered copy of the caller's source with FindMatch::list and opens it into
 * the caller's list model. The list is held through a QPointer, so a model destroyed in the
 * meantime makes the search return without doing anything.
 */
#include "frame/forms/finddialogform.h"
#include "frame/listbuilders.h"

#include "ui_finddialogform.h"

#include "frame/datamodule.h"
#include "frame/finddialog.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"

#include "platform/windowedlistmodel.h"

FindDialogForm::FindDialogForm(const ListSource &source, WindowedListModel *list, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FindDialogForm>()), m_source(source), m_list(list)
{
    ui->setupUi(this);
    ui->sc_colm->hide();
    connect(ui->sc_col, &QComboBox::currentIndexChanged, this, &FindDialogForm::selectColumnForCaption);
    bindHandlers(this,
                 {{"suiButton1", &FindDialogForm::searchRows}, {"suiButton2", &FindDialogForm::exitForm}});
    fillColumnChoices();
}

FindDialogForm::~FindDialogForm() = default;

void FindDialogForm::fillColumnChoices()
{
    ui->sc_colm->addItems(m_source.columns);
    ui->sc_col->addItems(m_source.titles);
    ui->sc_con->addItems(FindMatch::modes());
    // An empty title list leaves no caption chosen (-1) rather than pointing past the end.
    ui->sc_col->setCurrentIndex(m_source.titles.isEmpty() ? -1 : 0);
    ui->sc_colm->setCurrentIndex(m_source.columns.isEmpty() ? -1 : 0);
    ui->sc_con->setCurrentIndex(0);
}

void FindDialogForm::selectColumnForCaption(int index)
{
    ui->sc_colm->setCurrentIndex(index);
}

void FindDialogForm::warn(const QString &text)
{
    MessageLayer::show(this, QStringLiteral("信息提示"), text, MessageLayer::Icon::Warning, QMessageBox::Yes);
}

void FindDialogForm::searchRows()
{
    if (ui->sc_text->text().trimmed().isEmpty()) {
        warn(QStringLiteral("对不起,请输入查询内容!"));
        return;
    }
    const QString caption = ui->sc_col->currentText().trimmed();
    if (caption.isEmpty()) {
        warn(QStringLiteral("对不起,请输入查询所在项目!"));
        return;
    }
    WindowedListModel *list = m_list;
    if (!list)
        return;
    // A caption typed by hand names no column: nothing of it may become statement text.
    const int position = ui->sc_col->findText(caption, Qt::MatchExactly);
    if (position < 0 || position >= ui->sc_colm->count()) {
        // The caller's list is emptied so that it shows no result from an earlier search next to
        // the warning.
        list->clear();
        warn(QStringLiteral("对不起,请输入查询所在项目!"));
        return;
    }
    selectColumnForCaption(position);

    const ListSource found = FindMatch::list(DM().mainConnect(), m_source, ui->sc_colm->currentText(),
                                             ui->sc_text->text(), ui->sc_con->currentText());
    try {
        // A false result means OpenListOrTell has already reported the failure; a DbError thrown
        // instead is shown here.
        if (!OpenListOrTell(list, found))
            return;
    } catch (const DbError &e) {
        MessageLayer::warning(this, QStringLiteral("信息提示"), e.message());
        return;
    }
    if (list->rowCount() == 0)
        warn(QStringLiteral("对不起，没有查到数据！"));
}

void FindDialogForm::exitForm()
{
    accept();
}

int ShowFindDialog(QWidget *parent, const ListSource &source, WindowedListModel *list)
{
    FindDialogForm form(source, list, parent);
    return ModalRunner::run(form);
}

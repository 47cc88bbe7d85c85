/*
 * Runs the find dialog over the current list. The visible box shows the list's column captions,
 * and a hidden box holds the matching column names at the same positions, so choosing a caption
 * selects its name. A search checks the text and the caption, then builds the search through
 * FindMatch with that name. It lists the result in the shared list model qryOpenDs.
 */
#include "frame/listbuilders.h"
#include "frame/finddialogform.h"

#include "ui_finddialogform.h"

#include "frame/datamodule.h"
#include "frame/finddialog.h"
#include "frame/mdpublic.h"
#include "frame/modalrunner.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"

#include "platform/windowedlistmodel.h"

Tunit_find::Tunit_find(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Tunit_find>())
{
    ui->setupUi(this);
    ui->sc_colm->hide();
    connect(ui->sc_col, &QComboBox::currentIndexChanged, this, &Tunit_find::sc_colChange);
    connect(ui->suiButton1, &QPushButton::clicked, this, &Tunit_find::suiButton1Click);
    connect(ui->suiButton2, &QPushButton::clicked, this, &Tunit_find::suiButton2Click);
    FormCreate();
}

Tunit_find::~Tunit_find() = default;

void Tunit_find::FormCreate()
{
    const SharedState &s = Shared();
    ui->sc_colm->addItems(s.ListColumnNames);
    ui->sc_col->addItems(s.ListColumnCaptions);
    ui->sc_con->addItems(FindMatch::modes());
    // Index 0 is chosen only when the lists have entries; from then on, sc_colChange keeps the
    // hidden box's index in step.
    ui->sc_col->setCurrentIndex(s.ListColumnCaptions.isEmpty() ? -1 : 0);
    ui->sc_colm->setCurrentIndex(s.ListColumnNames.isEmpty() ? -1 : 0);
    ui->sc_con->setCurrentIndex(0);
}

void Tunit_find::sc_colChange(int index)
{
    ui->sc_colm->setCurrentIndex(index);
}

void Tunit_find::warn(const QString &text)
{
    MessageLayer::show(this, QStringLiteral("信息提示"), text, MessageLayer::Icon::Warning, QMessageBox::Yes);
}

void Tunit_find::suiButton1Click()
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
    WindowedListModel *list = DM().qryOpenDs();
    // A caption typed by hand names no column: nothing of it may become statement text.
    const int position = ui->sc_col->findText(caption, Qt::MatchExactly);
    // The caption must be one of the listed ones and have a name at the same position. Otherwise
    // the shared list is emptied and no statement is run.
    if (position < 0 || position >= ui->sc_colm->count()) {
        list->clear();
        warn(QStringLiteral("对不起,请输入查询所在项目!"));
        return;
    }
    // The hidden name box is set from the caption's position here, since a typed caption does not
    // change the index by itself.
    sc_colChange(position);

    const SharedState &s = Shared();
    const ListSource found = FindMatch::list(DM().mainConnect(), s.ListColumnNames, s.CurTableName,
                                             ui->sc_colm->currentText(), ui->sc_text->text(), ui->sc_con->currentText());
    try {
        // When OpenListShowError returns true, the method ends at once without the no-rows check.
        if (OpenListShowError(list, found))
            return;
    } catch (const DbError &e) {
        MessageLayer::warning(this, QStringLiteral("信息提示"), e.message());
        return;
    }
    if (list->rowCount() == 0)
        warn(QStringLiteral("对不起，没有查到数据！"));
}

void Tunit_find::suiButton2Click()
{
    accept();
}

int ShowFindDialog(QWidget *parent)
{
    Tunit_find form(parent);
    return ModalRunner::run(form);
}

/*
 * Lists the stored tares in a QSqlQueryModel shown in the grid, and edits one of them through four
 * edits and a date. Clicking a row reads that plate fresh from the store into the edits and keeps
 * a snapshot in m_loaded. saveTare hands that snapshot to StoredTares::save, together with a
 * question callback for changed values. Adding or deleting clears the snapshot, and every save
 * that is not refused, and every successful delete, reloads the whole list. Enter moves focus from
 * edit to edit and saves on the last one. The find edit moves the grid to the matching plate on
 * each key release.
 */
#include "weighing/screen/storedtareform.h"

#include "ui_storedtareform.h"

#include "frame/datamodule.h"
#include "frame/forms/formenterkey.h"
#include "frame/forms/modalrunner.h"
#include "frame/lookuplist.h"
#include "frame/mdpublic.h"
#include "frame/numbertext.h"
#include "frame/settingcodes.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/records/screensettings.h"
#include "weighing/records/storedtare.h"
#include "weighing/screen/entryboundary.h"

#include <QKeyEvent>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

const QString Caption = QStringLiteral("提示");
// The plate column is looked up by this name in the model's record, not by position.
const QString PlateColumn = QStringLiteral("编号");

// The tare as 存皮 takes 皮重: a number by that field's rule, read at the station's weight decimals
// (settings code "0404", read now); none for an empty text or one that is no number.
std::optional<FixedPoint> tareValue(const QString &text)
{
    // Text that is no number returns before the setting is read, so nothing is read for empty
    // input.
    if (!NumberText::read(text.trimmed()).isNumber())
        return std::nullopt;
    // The decimals are read again on each call, so a changed setting applies to the next save.
    ReadScreenSetting(SettingCode::WeightDecimals);
    return EntryBoundary::numberOf(text.trimmed(), ScreenSettings().weightDecimals);
}

} // namespace

StoredTareForm::StoredTareForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::StoredTareForm>())
{
    ui->setupUi(this);
    // The model is parented to the dialog and freed with it.
    m_list = new QSqlQueryModel(this);
    ui->suiDBGrid1->setModel(m_list);

    // The handlers are listed in the toolbar's fixed button order. A nullptr leaves that button
    // with no handler.
    bindRecordToolBar<StoredTareForm>(this, ui->suiDBGrid1,
                                      {&StoredTareForm::closeForm, &StoredTareForm::refreshList,
                                       &StoredTareForm::toggleFindPanel, nullptr, &StoredTareForm::addTare,
                                       nullptr, &StoredTareForm::deleteTare, &StoredTareForm::saveTare});
    connect(ui->suiDBGrid1, &QTableView::clicked, this, &StoredTareForm::showChosenTare);
    // The edits handle their own Enter; the form sees only the keys that no control took.
    for (QWidget *edit : {static_cast<QWidget *>(ui->suiEdit1), static_cast<QWidget *>(ui->suiEdit2),
                          static_cast<QWidget *>(ui->dtpDateFr), static_cast<QWidget *>(ui->suiEdit3),
                          static_cast<QWidget *>(ui->suiEdit4), static_cast<QWidget *>(ui->suiEdit5)})
        edit->installEventFilter(this);

    setUpList();
}

StoredTareForm::~StoredTareForm() = default;

QTableView *StoredTareForm::grid() const
{
    return ui->suiDBGrid1;
}

void StoredTareForm::setUpList()
{
    ui->dtpDateFr->setDate(QDate::currentDate());
    refreshList();
}

void StoredTareForm::refreshList()
{
    // Any failure clears the model, so the grid never keeps rows from an earlier query. A failure
    // is either a false return, whose message OpenQueryOrTell handles, or a DbError shown here.
    QSqlQuery query(DM().mainConnect());
    try {
        if (!OpenQueryOrTell(query, StoredTares::listStatement())) {
            m_list->clear();
            return;
        }
    } catch (const DbError &e) {
        MessageLayer::showMessage(this, e.message());
        m_list->clear();
        return;
    }
    m_list->setQuery(std::move(query));
    // Finding looks through every row, not only the ones fetched so far.
    while (m_list->canFetchMore())
        m_list->fetchMore();
}

void StoredTareForm::clearEdits()
{
    ui->suiEdit1->clear();
    ui->suiEdit2->clear();
    ui->suiEdit3->clear();
    ui->suiEdit4->clear();
    // Emptying the snapshot means the next save has no loaded row to compare with.
    m_loaded = {};
}

void StoredTareForm::showChosenTare(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // If the column is missing, indexOf gives -1. The text read from it is then empty, and the
    // check below returns.
    const int column = m_list->record().indexOf(PlateColumn);
    const QString plate = m_list->index(index.row(), column).data().toString().trimmed();
    if (column < 0 || plate.isEmpty())
        return;
    QString error;
    // The row is read from the store by plate, not from the grid's cells. A missing row with no
    // error text returns silently.
    const std::optional<StoredTares::Row> row = StoredTares::read(plate, &error);
    if (!row) {
        if (!error.isEmpty())
            MessageLayer::showMessage(this, error);
        return;
    }
    takeRow(*row);
}

void StoredTareForm::takeRow(const StoredTares::Row &row)
{
    // The plate goes into both suiEdit1, the editable plate, and suiEdit3, the key of the loaded
    // row. Save and delete use suiEdit3 to find the stored row.
    ui->suiEdit1->setText(row.plate);
    ui->suiEdit2->setText(row.tare);
    ui->suiEdit3->setText(row.plate);
    ui->suiEdit4->setText(row.recordTime);
    ui->dtpDateFr->setDate(StoredTares::recordDate(row.recordTime));
    // The snapshot is taken from the edits after they are filled, so it holds the tare text and
    // date as they are displayed.
    m_loaded = StoredTares::snapshotOf(row, ui->suiEdit2->text(), ui->dtpDateFr->date());
}

void StoredTareForm::closeForm()
{
    close();
}

void StoredTareForm::toggleFindPanel()
{
    ui->suiPanel7->setVisible(!ui->suiPanel7->isVisible());
    if (ui->suiPanel7->isVisible())
        ui->suiEdit5->setFocus();
}

void StoredTareForm::addTare()
{
    clearEdits();
    ui->dtpDateFr->setDate(QDate::currentDate());
    ui->suiEdit1->setFocus();
}

void StoredTareForm::saveTare()
{
    // Both the raw tare text and its parsed value go to save. The parsed value is nullopt when the
    // text is not a number.
    const QString tare = ui->suiEdit2->text();
    const StoredTares::SaveOutcome outcome =
        StoredTares::save(ui->suiEdit1->text(), tare, tareValue(tare), ui->dtpDateFr->date(),
                          ui->suiEdit3->text(), m_loaded, LoadedRow::askOver(this, Caption));
    using Status = StoredTares::SaveOutcome::Status;
    if (!outcome.message.isEmpty())
        MessageLayer::show(this, Caption, outcome.message,
                           outcome.warning ? MessageLayer::Icon::Warning : MessageLayer::Icon::Information,
                           QMessageBox::Yes);
    // A refused save moves focus to the control the outcome names, if one by that name exists, and
    // leaves the list as it was.
    if (outcome.status == Status::Refused) {
        if (QWidget *focus = findChild<QWidget *>(outcome.focusControl))
            focus->setFocus();
        return;
    }
    // A changed row shows what it now holds (a stored value the operator chose to keep among them).
    if (outcome.status == Status::Updated) {
        const QString plate = ui->suiEdit1->text();
        // takeRow overwrites suiEdit1 with the stored plate, so the plate the operator typed is
        // put back afterwards.
        if (const std::optional<StoredTares::Row> row = StoredTares::read(ui->suiEdit3->text())) {
            takeRow(*row);
            ui->suiEdit1->setText(plate);
        }
    }
    refreshList();
}

void StoredTareForm::deleteTare()
{
    // The key is the loaded row's plate in suiEdit3. Without a row taken from the list, there is
    // nothing to delete.
    const QString key = ui->suiEdit3->text();
    if (key.trimmed().isEmpty()) {
        MessageLayer::show(this, Caption, QStringLiteral("对不起，请您先选中要删除的记录！"),
                           MessageLayer::Icon::Information, QMessageBox::Yes);
        return;
    }
    if (!MessageLayer::question(this, Caption,
                                QStringLiteral("您确定要删除“") + ui->suiEdit1->text() +
                                    QStringLiteral("”记录吗？")))
        return;
    QString error;
    if (!StoredTares::remove(key, &error)) {
        MessageLayer::show(this, Caption, QStringLiteral("皮重信息删除失败：") + error,
                           MessageLayer::Icon::Warning, QMessageBox::Yes);
        return;
    }
    // The list is reloaded before the edits are cleared. After a successful delete, both the grid
    // and the edits drop the removed row.
    refreshList();
    clearEdits();
}

void StoredTareForm::findTypedPlate()
{
    // A plate not found (row below 0) leaves the grid's position unchanged.
    const int row = LookupList::findRow(*m_list, m_list->record().indexOf(PlateColumn), ui->suiEdit5->text());
    if (row >= 0)
        moveTo(row);
}

bool StoredTareForm::eventFilter(QObject *watched, QEvent *event)
{
    // A search on each key release makes the grid follow the find edit as the plate is typed.
    if (watched == ui->suiEdit5 && event->type() == QEvent::KeyRelease)
        findTypedPlate();
    // An Enter handled here returns true, so the dialog's default button never sees it. Enter on
    // an unlisted control is passed on.
    if (IsEnterKeyPress(event)) {
        if (watched == ui->suiEdit5) {
            findTypedPlate();
            ui->suiEdit2->setFocus();
        } else if (watched == ui->suiEdit1 || watched == ui->suiEdit3) {
            ui->suiEdit2->setFocus();
        } else if (watched == ui->suiEdit2) {
            ui->dtpDateFr->setFocus();
        } else if (watched == ui->dtpDateFr || watched == ui->suiEdit4) {
            saveTare();
        } else {
            return QDialog::eventFilter(watched, event);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void StoredTareForm::keyPressEvent(QKeyEvent *event)
{
    // Keys that no filtered edit took go to Enter-key navigation first. Only keys it declines
    // reach QDialog.
    if (!PassFormKeyToEnterKeyNavigate(this, event))
        QDialog::keyPressEvent(event);
}

void StoredTareForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // After every resize, the form is recentred on the available area of its current screen.
    if (const QScreen *shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
}

int ShowStoredTareForm(QWidget *parent)
{
    StoredTareForm form(parent);
    return ModalRunner::run(form);
}

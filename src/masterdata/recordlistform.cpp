/*
 * Gives every record form the same frame: the grid shows the form's own list model and a click
 * hands its row to the subclass's loadClickedRow, while m_source carries the table, order column,
 * filter and binds into the list builders. Saves and deletes of the loaded row go through
 * LoadedRow and FormStatements, and their failures become warnings under the form's caption.
 * refreshList, findRecords and chooseColumns work from the table and captions that setUpSource put
 * in m_source. The show event, the event filter and deleteLoadedRow call the subclass's hooks
 * prepareOnShow, enterPressed and rowDeleted.
 */
#include "masterdata/recordlistform.h"

#include "frame/datamodule.h"
#include "frame/forms/columnchooserform.h"
#include "frame/forms/finddialogform.h"
#include "frame/forms/formenterkey.h"
#include "frame/mdpublic.h"
#include "masterdata/entrylimits.h"
#include "masterdata/formstatements.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QSqlRecord>
#include <QToolButton>

// The list model is a child of the dialog, so it is deleted with the form; m_grid stays null until
// attachGrid runs.
RecordListForm::RecordListForm(const QString &caption, QWidget *parent)
    : QDialog(parent), m_caption(caption), m_list(new WindowedListModel(this))
{}

RecordListForm::~RecordListForm() = default;

void RecordListForm::attachGrid(QTableView *grid)
{
    m_grid = grid;
    grid->setModel(m_list);
    // Cells are never edited in place, and a click selects the whole record, so the row index is
    // all that matters.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the row of the click is passed on; the column clicked does not change which record is
    // loaded.
    connect(grid, &QTableView::clicked, this,
            [this](const QModelIndex &index) { loadClickedRow(index.row()); });
}

QToolButton *RecordListForm::button(const char *name) const
{
    // Searches all descendants by object name; null when no tool button has that name.
    return findChild<QToolButton *>(QLatin1String(name));
}

void RecordListForm::setUpSource(const QString &table, const QString &keyColumn)
{
    m_source.table = table;
    // The key column is also the order in which the list is read.
    m_source.orderColumn = keyColumn;
    // When the database refuses the caption lookup, its message is shown and m_source keeps the
    // table and order without captions; the exception goes no further.
    try {
        LoadFieldCaptions(table, &m_source);
    } catch (const DbError &e) {
        MessageLayer::showMessage(this, e.message());
    }
}

void RecordListForm::refreshList()
{
    // A search may have left a filter and its bound values in m_source; both are cleared so that
    // 刷新 lists the whole table.
    m_source.where.clear();
    m_source.binds.clear();
    OpenCaptionedSelect(m_list, m_source);
}

void RecordListForm::findRecords()
{
    ShowFindDialog(this, m_source, m_list);
}

void RecordListForm::chooseColumns()
{
    ShowColumnChooser(this, &m_source, m_list);
}

void RecordListForm::centre()
{
    // Without a primary screen the form stays where it is; frameGeometry includes the title bar,
    // so the whole window is centred.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void RecordListForm::warn(const QString &text, QWidget *focus)
{
    MessageLayer::show(this, m_caption, text, MessageLayer::Icon::Warning, QMessageBox::Yes);
    // Focus moves only after the message is closed, so the operator lands on the field named in
    // it.
    if (focus)
        focus->setFocus();
}

void RecordListForm::inform(const QString &text)
{
    MessageLayer::show(this, m_caption, text, MessageLayer::Icon::Information, QMessageBox::Yes);
}

std::optional<QString> RecordListForm::listedText(int row, const QString &column, bool sayMissing)
{
    const int index = m_list->record().indexOf(column);
    // indexOf gives -1 when the list's current columns do not include `column`.
    if (index < 0) {
        if (sayMissing)
            MessageLayer::error(this, m_caption,
                                QStringLiteral("qryOpenDs: Field '") + column +
                                    QStringLiteral("' not found"));
        return std::nullopt;
    }
    return m_list->index(row, index).data().toString();
}

bool RecordListForm::fitsColumns(const QString &table, const QList<Entered> &entered)
{
    // The limits are read for `table` on the main connection; the two parallel lists below keep
    // the order of `entered`, so the position firstTooLong returns indexes `entered` directly,
    // e.g. with three fields and the second too long it returns 1 and entered.at(1) is named and
    // focused.
    const EntryLimits::ColumnLengths limits = EntryLimits::columnLengths(DM().mainConnect(), table);
    QStringList columns;
    QStringList texts;
    for (const Entered &e : entered) {
        columns << e.column;
        texts << e.text;
    }
    const std::optional<int> tooLong = EntryLimits::firstTooLong(limits, columns, texts);
    if (!tooLong)
        return true;
    const Entered &field = entered.at(*tooLong);
    warn(EntryLimits::tooLongMessage(field.name, limits.lengths.value(field.column), limits.countsBytes),
         field.field);
    return false;
}

bool RecordListForm::wrote(int changed)
{
    // Negative means the statement failed, zero that no row matched, which is said as the row
    // being gone.
    if (changed < 0)
        warn(FormStatements::saveFailedText());
    else if (changed == 0)
        warn(LoadedRow::goneMessage());
    return changed > 0;
}

std::optional<LoadedRow::Outcome> RecordListForm::saveChange(const LoadedRow::Snapshot &target,
                                                             const QList<LoadedRow::Edit> &edits,
                                                             const LoadedRow::Alongside &alongside)
{
    // The single row goes to saveAll as a one-entry list, with the asker that lets the operator
    // settle fields another station changed meanwhile.
    const LoadedRow::Outcome outcome =
        LoadedRow::saveAll(DM().mainConnect(), {{target, edits}}, askOver(), alongside);
    switch (outcome.status) {
    case LoadedRow::Outcome::Status::Saved:
        return outcome;
    // Gone carries its own message in outcome.error.
    case LoadedRow::Outcome::Status::Gone:
        warn(outcome.error);
        break;
    case LoadedRow::Outcome::Status::Failed:
        warn(FormStatements::saveFailedText());
        break;
    }
    return std::nullopt;
}

void RecordListForm::deleteLoadedRow(const QString &key, const QString &noneChosen, const QString &question,
                                     const BoundStatement &statement)
{
    // A key of only spaces counts as no row loaded.
    if (key.trimmed().isEmpty()) {
        inform(noneChosen);
        return;
    }
    if (!MessageLayer::question(this, m_caption, question))
        return;
    // exec gives the number of rows deleted, negative when the statement failed.
    const int deleted = FormStatements::exec(statement);
    if (deleted < 0) {
        FormStatements::deleteFailed(this);
        return;
    }
    // rowDeleted runs for zero rows too, since the row is not there either way; the operator is
    // then also told nothing was deleted.
    rowDeleted();
    if (deleted == 0)
        FormStatements::nothingDeleted(this);
}

void RecordListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a window restored; only a show
    // by the program prepares the form again.
    if (!event->spontaneous())
        prepareOnShow();
}

void RecordListForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // With centring on, every change of size re-centres the form on the primary screen.
    if (m_centredOnResize)
        centre();
}

bool RecordListForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is consumed only when the subclass says it took it; every other event goes on to the
    // dialog.
    if (IsEnterKeyPress(event) && enterPressed(watched))
        return true;
    return QDialog::eventFilter(watched, event);
}

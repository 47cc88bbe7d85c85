/*
 * Runs today's weighing-record list: the constructor finds the grid and the option buttons under
 * the screen and binds their handlers, and every listing path (open, show, relistQuietly) first
 * fills m_source with the table, order column, filter and binds, then hands it to the relister.
 * relist keeps the selection and scroll position across a reread once the grid shows m_model,
 * which happens only at the end of open. The captions loaded with the source also fill m_captions,
 * through which column() finds a record column by its header text, and currentTicket and
 * selectedSerials read rows through it.
 */
#include "weighing/screen/todayslist.h"

#include "frame/edition.h"
#include "frame/forms/columnchooserform.h"
#include "frame/forms/handlertable.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/screen/entrycontrols.h"
#include "weighing/screen/queryconditionsform.h"

#include <QAbstractButton>
#include <QDate>
#include <QDialog>
#include <QScrollBar>
#include <QTableView>

namespace {

const QString kWeighingRecords = QStringLiteral("DICT_CZJL_first");
const QString kRecordKey = QStringLiteral("流水号");

QString today()
{
    // The same yyyy-MM-dd text is the bind for 称重日期 and what applyChoice and the relister receive
    // as today.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TodaysList::TodaysList(QWidget *screen)
    : QObject(screen), m_screen(screen), m_model(new WindowedListModel(this))
{
    // Each control is looked up once by object name and kept in its member; the lambda only fixes
    // the screen.
    const auto find = [screen](auto *&control, const char *name) { findControl(screen, control, name); };
    find(m_grid, "suiDBGrid2");
    find(m_all, "rb_all");
    find(m_bySerial, "rb_xh");
    find(m_byTime, "rb_sj");
    find(m_byPlate, "rb_ch");
    find(m_descending, "chk_px");

    // Both rb_zklb and ToolButton12 open the column chooser.
    bindHandlers<TodaysList>(screen, this,
                             {{"rb_all", &TodaysList::listAll},
                              {"rb_one", &TodaysList::listFirstPasses},
                              {"rb_two2", &TodaysList::listCompleted},
                              {"rb_xh", &TodaysList::sortBySerial},
                              {"rb_sj", &TodaysList::sortByTime},
                              {"rb_ch", &TodaysList::sortByPlate},
                              {"chk_px", &TodaysList::applySortOrder},
                              {"rb_zklb", &TodaysList::openColumnChooser},
                              {"ToolButton12", &TodaysList::openColumnChooser},
                              {"ToolButton11", &TodaysList::openQueryConditions}});
    connect(m_grid, &QAbstractItemView::clicked, this, &TodaysList::selectRow);
}

void TodaysList::setToWeighingRecords(bool keepCaptions)
{
    // Kept in the chosen order, the working list is set once, when the screen is created; the handlers
    // keep the order column the sort options chose.
    if (editionTraits().listKeepsChosenOrder && m_workingListSet)
        return;
    // Marked as set before the captions are read, so a failed read still counts as set for the
    // order-keeping edition.
    m_workingListSet = true;
    m_source.table = kWeighingRecords;
    m_source.orderColumn = kRecordKey;
    // Without a successful earlier load there is nothing saved to put back, so the captions are
    // read again.
    if (keepCaptions && m_captionsLoaded) {
        m_source.columns = m_columnNames;
        m_source.titles = m_columnCaptions;
        return;
    }
    try {
        // On a DbError the message is shown and m_captionsLoaded keeps its earlier value.
        m_captionsLoaded = RecordList::loadCaptions(&m_source);
        // m_captions only gains entries; a column with no title gets an empty caption, so column()
        // falls back to its name.
        for (int i = 0; i < m_source.columns.size(); ++i)
            m_captions.insert(m_source.columns.at(i), m_source.titles.value(i));
        m_columnNames = m_source.columns;
        m_columnCaptions = m_source.titles;
    } catch (const DbError &e) {
        MessageLayer::showMessage(m_screen, e.message());
    }
}

void TodaysList::open(bool afterStore)
{
    // The order column and direction left in m_source by the last sort stay; only the view returns
    // to All.
    if (editionTraits().listKeepsChosenOrder && m_workingListSet) {
        // Today's records again, in the order column and direction last chosen.
        m_all->setChecked(true);
        m_searchShown = false;
        m_choice.view = RecordList::View::All;
        RecordList::applyChoice(m_choice, today(), &m_source);
        relist(afterStore);
        return;
    }
    // Otherwise the options go back to all rows by serial, newest first, filtered to today's 称重日期.
    resetChoice();
    setToWeighingRecords(afterStore);
    m_source.descending = true;
    m_source.where = QStringLiteral("where 称重日期=?");
    m_source.binds = {today()};
    relist(afterStore);
    // Set after the first listing, so that listing runs without a selection model to keep.
    m_grid->setModel(m_model);
}

void TodaysList::relist(bool afterStore)
{
    // The selection model goes with the grid's model: before the first listing there is none to keep.
    QItemSelectionModel *selection = m_grid->model() == m_model ? m_grid->selectionModel() : nullptr;
    // Read before the rows are replaced, since a reread can move the scroll bar.
    const int scrolled = m_grid->verticalScrollBar()->value();
    bool opened = true;
    // reopen reports nothing back, so after a store the position is always restored when a
    // selection exists.
    if (afterStore)
        m_relister.reopen(m_model, m_source, today(), selection);
    else
        opened = m_relister.relist(m_model, m_source, today(), selection);
    if (!opened || !selection)
        return;
    // The rows the operator looked at stay where they were, and the kept current row in sight.
    m_grid->verticalScrollBar()->setValue(scrolled);
    if (selection->currentIndex().isValid())
        m_grid->scrollTo(selection->currentIndex());
}

void TodaysList::relistQuietly()
{
    if (m_searchShown)
        return;
    // A failed caption read is swallowed; the list then stays as it was rather than being
    // relisted.
    bool captionsLoaded = false;
    m_source.table = kWeighingRecords;
    try {
        captionsLoaded = RecordList::loadCaptions(&m_source);
    } catch (const DbError &) {
    }
    if (captionsLoaded) {
        RecordList::applyChoice(m_choice, today(), &m_source);
        relist(false);
    }
}

// --- view and sort options --------------------------------------------------------------------------

void TodaysList::show(const RecordList::Choice &choice)
{
    // Reloads the captions unless the order-keeping edition has already set the list.
    setToWeighingRecords();
    m_choice = choice;
    m_searchShown = false;
    RecordList::applyChoice(choice, today(), &m_source);
    relist(false);
}

void TodaysList::resetChoice()
{
    m_choice = RecordList::Choice();
    m_searchShown = false;
    m_all->setChecked(true);
    m_bySerial->setChecked(true);
    m_descending->setChecked(false);
}

bool TodaysList::sortDescending() const
{
    return m_descending->isChecked();
}

void TodaysList::listAll()
{
    // The view options always list by serial, ascending; only the sort options read 升序.
    show({RecordList::View::All, RecordList::Sort::Serial, false});
}

void TodaysList::listFirstPasses()
{
    show({RecordList::View::FirstPasses, RecordList::Sort::Serial, false});
}

void TodaysList::listCompleted()
{
    show({RecordList::View::Complete, RecordList::Sort::Serial, false});
}

// A sort option lists all of today's records, whatever view was chosen.
void TodaysList::sortBySerial()
{
    show({RecordList::View::All, RecordList::Sort::Serial, sortDescending()});
}

void TodaysList::sortByTime()
{
    show({RecordList::View::All, RecordList::Sort::Time, sortDescending()});
}

void TodaysList::sortByPlate()
{
    show({RecordList::View::All, RecordList::Sort::Plate, sortDescending()});
}

void TodaysList::applySortOrder()
{
    // Serial is the fallback when neither time nor plate is checked.
    if (m_byTime->isChecked())
        sortByTime();
    else if (m_byPlate->isChecked())
        sortByPlate();
    else
        sortBySerial();
}

void TodaysList::selectRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The click has made the row current and selected it as its keys ask (Ctrl adds, Shift extends);
    // setting it again would take the Ctrl-selected row out of the selection.
    if (m_grid->currentIndex() != index)
        m_grid->setCurrentIndex(index);
    // Emitted only when the 磅单号 column is shown and the row holds a ticket.
    const QString ticket = currentTicket();
    if (!ticket.isEmpty())
        emit rowChosen(ticket);
}

// --- column chooser and query conditions ------------------------------------------------------------

void TodaysList::openColumnChooser()
{
    setToWeighingRecords();
    chooseColumns();
}

void TodaysList::chooseColumns()
{
    // 确定 lists the chosen columns with no rows: that is today's list now.
    ShowColumnChooser(m_screen, &m_source, m_model);
}

void TodaysList::openQueryConditions()
{
    setToWeighingRecords();
    // Only an accepted query marks a search as shown; until show or open clears the flag,
    // relistQuietly leaves the result alone.
    if (ShowQueryConditions(m_screen, m_source, m_model) == QDialog::Accepted)
        m_searchShown = true;
}

// --- rows ---------------------------------------------------------------------------------------

int TodaysList::column(const QString &name) const
{
    const QAbstractItemModel *model = m_grid->model();
    if (!model)
        return -1;
    // The header is matched by its display text, so a caption loaded for `name` is searched first
    // and the raw name otherwise; the first matching column wins.
    QString caption = m_captions.value(name);
    if (caption.isEmpty())
        caption = name;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

QString TodaysList::currentTicket() const
{
    const QModelIndex current = m_grid->currentIndex();
    const int ticketColumn = column(QStringLiteral("磅单号"));
    // An invalid current index or a hidden 磅单号 column gives an empty ticket.
    if (!current.isValid() || ticketColumn < 0)
        return {};
    return m_grid->model()->index(current.row(), ticketColumn).data().toString();
}

QList<qlonglong> TodaysList::selectedSerials() const
{
    QList<qlonglong> serials;
    const QItemSelectionModel *selection = m_grid->selectionModel();
    const int serialColumn = column(kRecordKey);
    if (!selection || serialColumn < 0)
        return serials;
    // selectedRows gives only rows whose every column is selected, one index per row in the serial
    // column; a non-numeric cell becomes 0.
    for (const QModelIndex &row : selection->selectedRows(serialColumn))
        serials << row.data().toLongLong();
    return serials;
}

/*
 * A maximized dialog browses the weighing records of one table, unfinished or finished as its
 * traits say, and keeps its own list source (table, key order, columns, titles, where and binds)
 * in m_source rather than in shared state; the start and edit state are members too. The
 * constructor opens an empty list and starts a timer whose first tick asks for conditions, and
 * findRecords then lists the matching rows. startEditing sets locks and the mark, and
 * BrowserEditModel holds what is typed. post stores it: on a move to another row, on Enter or a
 * submitting editor (recalculateRow), or on save. It skips values equal to those listed, stores
 * with the calculation rules read at construction, reads the list again and keeps the cursor on
 * the same record.
 */
#include "reports/weighingbrowserform.h"
#include "ui_weighingbrowserform.h"

#include "frame/conditionrun.h"
#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/columnchooserform.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "frame/rightcodes.h"
#include "frame/rights.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "reports/weighingbrowseredit.h"
#include "reports/weighingbrowserlogic.h"
#include "weighing/screen/queryconditionsform.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace WeighingBrowser;

namespace {

// Title of the message boxes this browser shows.
const QString Caption = QStringLiteral("信息提示");
// In the finished browser's editing these six columns are locked or unlocked together, by rights
// 105 and 106.
const QStringList WeightColumns = {QStringLiteral("毛重"),     QStringLiteral("皮重"),
                                   QStringLiteral("净重"),     QStringLiteral("另扣量"),
                                   QStringLiteral("结算重量"), QStringLiteral("包装物重量")};

// The query-conditions dialog of a browser: "确定" records the condition as the dialog always does, and
// the browser itself lists the rows, with the key that names each row, so a list of a million records
// is opened (and counted) once.
class BrowserConditions : public QueryConditionsForm
{
public:
    // The source is held by reference: it is the form's m_source, which outlives the dialog
    // findRecords makes on its stack.
    BrowserConditions(const ListSource &source, QWidget *parent)
        : QueryConditionsForm(parent), m_source(source)
    {}
    // Builds the condition's statement from the form's table and columns and records it with rerun
    // on; the form reads conditions() and opens the list itself.
    void applyConditions() override
    {
        setCondition({QueryConditions::statement(DM().mainConnect(), m_source.table, m_source.columns,
                                                 m_source.titles, conditions()),
                      true});
        accept();
    }

private:
    const ListSource &m_source;
};

} // namespace

// Built once on first call. The finished flag decides whether ToolButton3 shows and which columns
// startEditing locks.
const BrowserTraits &UnfinishedBrowser()
{
    static const BrowserTraits t{QStringLiteral("Tfmunitfhdxxbf"), QStringLiteral("未完成称重记录查询"),
                                 QStringLiteral("DICT_CZJL_first"), false};
    return t;
}

const BrowserTraits &FinishedBrowser()
{
    static const BrowserTraits t{QStringLiteral("Tfmunitfhdxxbf_wc"), QStringLiteral("已完成称重记录查询"),
                                 QStringLiteral("DICT_CZJL"), true};
    return t;
}

// The source is filled before anything opens: this table, ordered by its key, newest first.
WeighingBrowserForm::WeighingBrowserForm(const BrowserTraits &traits, QWidget *parent)
    : QDialog(parent), m_traits(traits), ui(std::make_unique<Ui::WeighingBrowserForm>())
{
    m_source.table = traits.table;
    m_source.orderColumn = keyColumn();
    m_source.descending = true;
    ui->setupUi(this);
    setObjectName(traits.className.mid(1));
    setWindowTitle(traits.caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    // Moving finished records is offered only by the finished browser.
    ui->ToolButton3->setVisible(traits.finished);

    m_printMenu = new QMenu(this);
    m_printMenu->addAction(QStringLiteral("按屏幕显示格式打印"), this, &WeighingBrowserForm::previewList)
        ->setObjectName(QStringLiteral("N1"));
    m_printMenu
        ->addAction(QStringLiteral("屏幕显示格式打印单据设置"), this, &WeighingBrowserForm::designListPrint)
        ->setObjectName(QStringLiteral("N2"));
    m_printMenu
        ->addAction(QStringLiteral("预览及打印当前所选记录磅单"), this, &WeighingBrowserForm::previewTicket)
        ->setObjectName(QStringLiteral("N5"));
    ui->ToolButton9->setMenu(m_printMenu);
    ui->ToolButton9->setPopupMode(QToolButton::InstantPopup);

    bindRecordToolBar<WeighingBrowserForm>(this, ui->suiDBGrid1,
                                           {&WeighingBrowserForm::exitForm, &WeighingBrowserForm::refreshList,
                                            &WeighingBrowserForm::findRecords,
                                            &WeighingBrowserForm::chooseColumns, nullptr, nullptr,
                                            &WeighingBrowserForm::deleteSelected, &WeighingBrowserForm::save},
                                           Marking::WholeRow);
    // Each of these buttons is found by object name and bound to the member beside it.
    bindHandlers<WeighingBrowserForm>(this, {{"ToolButton7", &WeighingBrowserForm::exportList},
                                             {"ToolButton4", &WeighingBrowserForm::explainSorting},
                                             {"ToolButton19", &WeighingBrowserForm::startEditing},
                                             {"ToolButton3", &WeighingBrowserForm::moveFinishedRecords}});

    // The figures of an edited row follow the station's settings, as the weighing screen's do.
    m_rules = readCalcRules();
    // The grid shows the proxy and not the list, so pending values, locks and the editing switch
    // apply to every cell.
    m_edit = new BrowserEditModel(this);
    m_edit->setSourceModel(list());
    ui->suiDBGrid1->setModel(m_edit);
    ui->suiDBGrid1->setSortingEnabled(false);
    ui->suiDBGrid1->setWordWrap(false);
    ui->suiDBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Column widths from the first rows only, about a screen of them: the list may hold millions.
    ui->suiDBGrid1->horizontalHeader()->setResizeContentsPrecision(25);
    ui->suiDBGrid1->horizontalHeader()->setSectionsClickable(true);
    ui->suiDBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 leaves no column marked as sorted until a title is clicked.
    ui->suiDBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(ui->suiDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &WeighingBrowserForm::sortByTitle);
    ui->suiDBGrid1->installEventFilter(this);
    connect(ui->suiDBGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // A delegate closes with SubmitModelCache when Enter commits a cell. endEditing
                // and save close with NoHint, which does not recalculate.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    recalculateRow();
            });
    // The typed values of a row are stored when the operator moves to another row, as a grid posts.
    connect(ui->suiDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Example: values typed into the row with key 17, then a move to the row with key
                // 18, store row 17. A move within row 17 stores nothing.
                if (!m_edit->pending().isEmpty() && m_edit->keyOf(current.row()) != m_edit->pendingKey())
                    post();
            });
    // Runs on every reopen and sort. The last column is the key, and it is hidden: with 8 columns,
    // 0 to 6 show and 7 is hidden.
    connect(list(), &QAbstractItemModel::modelReset, this, [this] {
        const int columns = list()->columnCount();
        for (int c = 0; c < columns; ++c)
            ui->suiDBGrid1->setColumnHidden(c, c == columns - 1);
        ui->StatusLabel->setText(QStringLiteral("共 %1 条记录").arg(list()->rowCount()));
        // The same columns listed again keep their widths, the operator's own too; new columns, or the
        // first rows under columns sized by their titles alone, are sized by their contents.
        QStringList titles;
        for (int c = 0; c < columns; ++c)
            titles << list()->headerData(c, Qt::Horizontal).toString();
        const bool withRows = list()->rowCount() > 0;
        // Example: the empty "1=2" list sizes the columns by their titles alone; the first reopen
        // with rows under the same titles sizes them again, and later reopens keep the widths.
        if (titles != m_sizedTitles || (withRows && !m_sizedWithRows)) {
            ui->suiDBGrid1->resizeColumnsToContents();
            m_sizedTitles = titles;
            m_sizedWithRows = withRows;
        }
    });
    // The windowed list can learn its total after the reset, so the count shown at reset is
    // replaced here.
    connect(list(), &WindowedListModel::rowCountKnown, this,
            [this](qint64 rows) { ui->StatusLabel->setText(QStringLiteral("共 %1 条记录").arg(rows)); });

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &WeighingBrowserForm::askConditionsOnStart);
    // The empty list is open and m_start is set before the timer starts, so its first tick asks
    // for conditions.
    openEmptyList();
    m_timer->start();
}

WeighingBrowserForm::~WeighingBrowserForm() = default;

QTableView *WeighingBrowserForm::grid() const
{
    return ui->suiDBGrid1;
}

WindowedListModel *WeighingBrowserForm::list() const
{
    return m_list;
}

QToolButton *WeighingBrowserForm::button(const char *name) const
{
    return findChild<QToolButton *>(QString::fromLatin1(name));
}

// A where of "1=2" matches no row, so the columns and titles show with no data. m_start is set
// even when loading fails, so the conditions are still asked for.
void WeighingBrowserForm::openEmptyList()
{
    m_lastSortColumn.clear();
    try {
        if (loadCaptions())
            openList(QStringLiteral("where 1=2"), {});
    } catch (const DbError &e) {
        MessageLayer::warning(this, Caption, e.message());
    }
    m_start = BrowserStart::EmptyListOpened;
}

bool WeighingBrowserForm::loadCaptions()
{
    // A read that throws leaves the columns listed before.
    ListSource read = m_source;
    // A false result means there are no captions, and both callers then open nothing.
    const bool captioned = LoadFieldCaptions(m_traits.table, &read);
    m_source = read;
    return captioned;
}

void WeighingBrowserForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // applyRights sets m_shown, so rights are applied on the first show only.
    if (!m_shown)
        applyRights();
}

void WeighingBrowserForm::applyRights()
{
    m_shown = true;
    const bool r105 = HasFunctionRight(FunctionRight::EditRecordWeights);
    // 修改 and 保存 appear with right 105 in any edition; without it, only in a guarded edition, in
    // the finished browser, with right 106. Delete needs its own right.
    const bool editable = r105 || (editionTraits().guardedRecordEditing && m_traits.finished &&
                                   HasFunctionRight(FunctionRight::EditRecordOthers));
    ui->ToolButton19->setVisible(editable);
    ui->ToolButton8->setVisible(editable);
    ui->ToolButton6->setVisible(HasFunctionRight(FunctionRight::DeleteRecord));
}

// The timer keeps ticking, but the state moves on before the dialog opens, so a tick during the
// modal run does nothing.
void WeighingBrowserForm::askConditionsOnStart()
{
    if (m_start != BrowserStart::EmptyListOpened)
        return;
    m_start = BrowserStart::ConditionsAsked;
    findRecords();
}

// Every reopen ends editing without storing and drops locks and sort memory, so 修改 must be pressed
// again. The where and binds stay in m_source, where the conditions dialog and the column chooser
// see them. Returns false when the open fails or throws, after showing why.
bool WeighingBrowserForm::openList(const QString &where, const QVariantList &binds)
{
    endEditing();
    m_edit->clearLocks();
    m_lastSortColumn.clear();
    ui->suiDBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_source.where = where;
    m_source.binds = binds;
    const ListSource source = WeighingBrowser::listSource(DM().mainConnect(), m_traits.table,
                                                          m_source.columns, m_source.titles, where, binds);
    // The proxy learns the column names of this source, whose last is the key that keyOf reads.
    m_edit->setColumnNames(source.columns);
    try {
        if (!OpenListOrTell(list(), source))
            return false;
    } catch (const DbError &e) {
        MessageLayer::warning(this, Caption, e.message());
        return false;
    }
    if (list()->rowCount() > 0)
        moveTo(0);
    return true;
}

QVariant WeighingBrowserForm::keyOfRow(int row) const
{
    return m_edit->keyOf(row);
}

QVector<int> WeighingBrowserForm::visibleColumns() const
{
    QVector<int> columns;
    for (int c = 0; c + 1 < list()->columnCount(); ++c)
        if (!ui->suiDBGrid1->isColumnHidden(c))
            columns << c;
    return columns;
}

void WeighingBrowserForm::exitForm()
{
    close();
}

void WeighingBrowserForm::explainSorting()
{
    MessageLayer::show(
        this, Caption,
        QStringLiteral("  点击每一列的字段的汉字标题可以进行排序 ！\r点一下为正序，再点一下为反序."),
        MessageLayer::Icon::Information, QMessageBox::Ok);
}

// Lists every row. m_rerunCondition goes off, so a later delete lists everything too.
void WeighingBrowserForm::refreshList()
{
    try {
        if (!loadCaptions())
            return;
    } catch (const DbError &e) {
        MessageLayer::warning(this, Caption, e.message());
        return;
    }
    openList({}, {});
    m_rerunCondition = false;
}

void WeighingBrowserForm::findRecords()
{
    BrowserConditions dialog(m_source, this);
    ModalRunner::run(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    // Taken from the condition the dialog recorded; applyConditions records it with rerun on.
    m_rerunCondition = dialog.condition().rerun;
    const BoundStatement terms = QueryConditions::conditionTerms(dialog.conditions());
    m_lastWhere = QStringLiteral("where ") + terms.sql;
    m_lastBinds = terms.binds;
    openList(m_lastWhere, m_lastBinds);
}

// The chooser works on a copy. Only when the list's statement changed does the form take the
// chosen columns and titles and reopen the list empty under them.
void WeighingBrowserForm::chooseColumns()
{
    const QString before = list()->statement();
    ListSource chosen = m_source;
    ShowColumnChooser(this, &chosen, list());
    if (list()->statement() == before)
        return;
    // The chooser stored the columns in dict_sz and hands them back; the browser lists them as they are.
    m_source.columns = chosen.columns;
    m_source.titles = chosen.titles;
    openList(QStringLiteral("where 1=2"), {});
}

// The last section is the hidden key and is not sortable. Example: the first click on 毛重 sorts
// ascending, the second descending and forgets it, so the third is ascending again.
void WeighingBrowserForm::sortByTitle(int section)
{
    if (section < 0 || section + 1 >= list()->columnCount())
        return;
    endEditing();
    const QString field = list()->headerData(section, Qt::Horizontal).toString();
    Qt::SortOrder order = Qt::AscendingOrder;
    if (field != m_lastSortColumn) {
        m_lastSortColumn = field;
    } else {
        order = Qt::DescendingOrder;
        m_lastSortColumn.clear();
    }
    // Back at the top first: the grid would otherwise ask the newly sorted list for the rows where it
    // stood, far down, before it is moved to the first row.
    ui->suiDBGrid1->scrollToTop();
    list()->sort(section, order);
    ui->suiDBGrid1->horizontalHeader()->setSortIndicator(section, order);
    moveTo(0);
}

// The last condition is listed again only when it was found with rerun on; otherwise every row is
// listed.
void WeighingBrowserForm::relistAfterDelete()
{
    if (m_rerunCondition && !m_lastWhere.isEmpty())
        openList(m_lastWhere, m_lastBinds);
    else
        openList({}, {});
}

// Selected cells give rows, without duplicates and in ascending order, and rows without a key are
// skipped. The list is reread before the message, which is a warning when anything failed or was
// kept.
void WeighingBrowserForm::deleteSelected()
{
    m_lastEditCommand = BrowserEditCommand::Delete;
    QVariantList keys;
    QList<int> rows;
    for (const QModelIndex &i : ui->suiDBGrid1->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row()))
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (keyOfRow(row).isValid())
            keys << keyOfRow(row);
    if (keys.isEmpty()) {
        MessageLayer::warning(this, Caption, QStringLiteral("请选择称重数据记录！"));
        return;
    }
    endEditing();
    const DeleteOutcome outcome =
        deleteRows(DM().mainConnect(), m_traits.table, keys, HasFunctionRight(FunctionRight::DeleteRecord),
                   HasFunctionRight(FunctionRight::DeleteUnfinished));
    relistAfterDelete();
    if (outcome.error.isEmpty() && outcome.kept.isEmpty())
        MessageLayer::information(this, QString(), deleteMessage(outcome));
    else
        MessageLayer::warning(this, Caption, deleteMessage(outcome));
}

void WeighingBrowserForm::startEditing()
{
    // A guarded edition needs a current row with a key. Cell selection and the edit triggers let
    // single cells be typed into.
    const bool guarded = editionTraits().guardedRecordEditing;
    const int row = currentRow();
    if (guarded && (row < 0 || !keyOfRow(row).isValid())) {
        MessageLayer::warning(this, Caption, QStringLiteral("请选择修改记录数据!！"));
        return;
    }
    ui->suiDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    ui->suiDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
    m_edit->setEditing(true);
    m_lastEditCommand = BrowserEditCommand::Edit;
    if (!guarded) {
        // No column is locked and no mark is written, except the row's own identity, which is never
        // written in either build.
        m_edit->setMark({}, {});
        m_edit->lock(keyColumn());
        return;
    }
    // Weighing times, the key and the ticket number are never typed here, and the weighing date is
    // not typed in the finished browser either.
    QStringList locked = {QStringLiteral("称重时间2"), QStringLiteral("称重时间1"), keyColumn(),
                          QStringLiteral("磅单号")};
    if (m_traits.finished)
        locked << QStringLiteral("称重日期");
    for (const QString &c : locked)
        m_edit->lock(c);
    // "修改" marks the row that is changed, whichever the operator moves to after 修改.
    m_edit->setMark(QStringLiteral("备用字段9"), QStringLiteral("修改"));
    // Locked, so the operator cannot type over the mark, while setData still adds it to each row
    // typed into.
    m_edit->lock(QStringLiteral("备用字段9"));
    if (m_traits.finished) {
        // Example: right 106 without 105 locks all six weights; with 105 they are open; with
        // neither they stay unlocked, since openList cleared the locks.
        const bool weightsOpen = HasFunctionRight(FunctionRight::EditRecordWeights);
        const bool weightsLocked = HasFunctionRight(FunctionRight::EditRecordOthers) && !weightsOpen;
        for (const QString &c : WeightColumns)
            weightsLocked ? m_edit->lock(c) : m_edit->unlock(c);
    }
}

// With nothing left to store, a plain post succeeds at once. With recalculateAlways the current
// row is stored anyway, so its figures are recalculated with m_rules. On a message the pending
// values stay and false is returned.
bool WeighingBrowserForm::post(bool recalculateAlways)
{
    QVariant key = m_edit->pendingKey();
    QMap<QString, QString> typed = m_edit->pending();
    // Values typed over with what the row already held change nothing, and need no mark.
    if (!typed.isEmpty() && !changesListed(typed, m_edit->listed(), m_edit->markColumn())) {
        m_edit->dropPending();
        typed.clear();
    }
    if (typed.isEmpty()) {
        if (!recalculateAlways)
            return true;
        key = keyOfRow(currentRow());
        if (!key.isValid())
            return true;
    }
    // The listed values and the mark column go along with the typed ones, so storeEdit sees what
    // the row was listed with.
    const QString message =
        storeEdit(DM().mainConnect(), m_traits.table, key, typed, recalculateAlways, m_rules,
                  m_edit->listed(), LoadedRow::askOver(this, Caption), m_edit->markColumn());
    if (!message.isEmpty()) {
        MessageLayer::warning(this, Caption, message);
        return false;
    }
    m_edit->dropPending();
    // Read again, so the grid shows what is stored; the operator stays on the same cell of the same
    // record, also where another station's new record moved it down the list.
    const QModelIndex current = ui->suiDBGrid1->currentIndex();
    // The key is read before the list is read again, because afterwards that row number may hold
    // another record.
    const QVariant currentKey = current.isValid() ? keyOfRow(current.row()) : QVariant();
    list()->storedRows(0, 0);
    if (current.isValid())
        keepCurrentRecord(current, currentKey);
    return true;
}

// Example: a record at row 40 that a new record pushed to row 41 is found at distance 1. Below is
// tried before above at each distance, up to 200 rows each way. When the record is not found, the
// cursor stays at the old row number.
void WeighingBrowserForm::keepCurrentRecord(const QModelIndex &current, const QVariant &key)
{
    // Rows are looked for near where the record stood; a list of millions is not read through.
    constexpr int Near = 200;
    if (!key.isValid() || keyOfRow(current.row()) == key)
        return;
    for (int distance = 1; distance <= Near; ++distance) {
        for (int row : {current.row() + distance, current.row() - distance}) {
            if (row >= 0 && row < m_edit->rowCount() && keyOfRow(row) == key) {
                ui->suiDBGrid1->setCurrentIndex(m_edit->index(row, current.column()));
                return;
            }
        }
    }
}

// The focused widget counts as a cell editor only when the grid's viewport is its parent.
QWidget *WeighingBrowserForm::openCellEditor() const
{
    QWidget *editor = QApplication::focusWidget();
    return editor && editor->parentWidget() == ui->suiDBGrid1->viewport() ? editor : nullptr;
}

// An open editor is closed with NoHint, so its text is neither committed nor recalculated, and
// then the typed values are dropped unstored.
void WeighingBrowserForm::endEditing()
{
    if (QWidget *editor = openCellEditor())
        emit ui->suiDBGrid1->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_edit->dropPending();
    m_edit->setEditing(false);
    ui->suiDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->suiDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// The editor's text is committed before post. The editor is closed only after a successful store,
// so on failure the text stays open for correction.
void WeighingBrowserForm::save()
{
    // What is still typed in an open cell editor belongs to the row being stored.
    QWidget *editor = openCellEditor();
    if (editor)
        emit ui->suiDBGrid1->itemDelegate()->commitData(editor);
    if (!post())
        return;
    if (editor)
        emit ui->suiDBGrid1->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_edit->setEditing(false);
    ui->suiDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->suiDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void WeighingBrowserForm::recalculateRow()
{
    // Only after 修改, while editing, on a row with a key. It stores and recalculates even when
    // nothing was typed.
    if (m_lastEditCommand != BrowserEditCommand::Edit || !m_edit->editing())
        return;
    const int row = currentRow();
    if (row < 0 || !keyOfRow(row).isValid())
        return;
    post(true);
}

// Return on the grid itself during editing recalculates the current row and is consumed, so the
// grid does not also move or edit.
bool WeighingBrowserForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a key meant for the grid itself: Enter in a cell editor reaches the grid too, before the editor
    // has handed its text over, and is answered when the editor closes.
    if (watched == ui->suiDBGrid1 && event->type() == QEvent::KeyPress &&
        QApplication::focusWidget() == watched) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            m_lastEditCommand == BrowserEditCommand::Edit && m_edit->editing()) {
            recalculateRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WeighingBrowserForm::moveFinishedRecords()
{
    QProgressDialog progress(QStringLiteral("正在提取已完成的数据…"), QStringLiteral("取消"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when moving takes longer than 500 ms.
    progress.setMinimumDuration(500);
    // Progress is reported back through the callback, and a false return from it cancels. The
    // maximum is kept at least 1, because a range of 0 to 0 would show a busy bar.
    const MoveOutcome outcome = moveFinished(DM().mainConnect(), [&](int done, int total) {
        progress.setMaximum(qMax(1, total));
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.reset();
    if (outcome.ok)
        MessageLayer::show(this, Caption, QStringLiteral("处理完成!"), MessageLayer::Icon::Warning,
                           QMessageBox::Yes);
    else
        MessageLayer::warning(this, Caption,
                              QStringLiteral("提取已完成的数据失败，两个数据表都没有改动：") + outcome.error);
}

// The form lives on the stack for one modal run, and the run's result is returned.
int ShowWeighingBrowser(QWidget *parent, const BrowserTraits &traits)
{
    WeighingBrowserForm form(traits, parent);
    return ModalRunner::run(form);
}

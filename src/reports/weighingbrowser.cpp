/*
 * A maximized dialog browses the weighing records of one table, unfinished or finished as its
 * traits say, through the data module's shared windowed list, which an editing proxy sits over.
 * Its toolbar buttons navigate, find by condition, choose columns, delete, edit in the grid and
 * move finished records, and clicking a title sorts. The table, key column, order and where of the
 * list live in the shared state, next to two process-wide flags: the start flag lets the
 * one-second timer ask for conditions once after the empty list opens, and the edit flag records
 * whether 修改 ("1") or delete ("2") came last. Typed values stay in the proxy until post stores
 * them: on a move to another row, on Enter or a submitting editor (with recalculation), or on 保存.
 * The list is then read again.
 */
#include "reports/weighingbrowser.h"
#include "ui_weighingbrowserform.h"

#include "frame/columnchooserform.h"
#include "frame/conditionrun.h"
#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/listbuilders.h"
#include "frame/modalrunner.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"
#include "reports/weighingbrowseredit.h"
#include "reports/weighingbrowserlogic.h"
#include "weighing/queryconditionsform.h"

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
class BrowserConditions : public Tfmzhacx {
public:
    using Tfmzhacx::Tfmzhacx;
    // The statement is built from the table and columns in the shared state, which
    // ToolButton11Click set just before. The browser then reads conditions() from the accepted
    // dialog and opens the list itself.
    void BitBtn2Click() override {
        const SharedState &s = Shared();
        RecordLastCondition(QueryConditions::statement(DM().mainConnect(), s.CurTableName, s.ListColumnNames,
                                                       s.ListColumnCaptions, conditions()));
        accept();
    }
};

} // namespace

// Built once on first call. The finished flag decides whether ToolButton3 shows and which columns
// 修改 locks. The class name without its first letter becomes the object name.
const BrowserTraits &UnfinishedBrowser() {
    static const BrowserTraits t{QStringLiteral("Tfmunitfhdxxbf"), QStringLiteral("未完成称重记录查询"),
                                 QStringLiteral("DICT_CZJL_first"), false};
    return t;
}

const BrowserTraits &FinishedBrowser() {
    static const BrowserTraits t{QStringLiteral("Tfmunitfhdxxbf_wc"), QStringLiteral("已完成称重记录查询"),
                                 QStringLiteral("DICT_CZJL"), true};
    return t;
}

namespace WeighingBrowser {
// Process-wide, and empty until a browser is created. FormCreate sets it to "1" and Timer1Timer to
// "2", so each created browser asks for conditions only once.
QString &BrowserStartFlag() {
    static QString flag;
    return flag;
}
// Process-wide. "1" after 修改 and "2" after 删除. gridEnter and the Enter key act only while it is
// "1", so a delete turns in-grid recalculation off.
QString &BrowserEditFlag() {
    static QString flag;
    return flag;
}
} // namespace WeighingBrowser

// The order matters: the proxy and the signal connections are set up before FormCreate opens the
// empty list, and the timer starts last, so its first tick already finds the start flag at "1".
Tfmunitfhdxxbf::Tfmunitfhdxxbf(const BrowserTraits &traits, QWidget *parent)
    : QDialog(parent), m_traits(traits), ui(std::make_unique<Ui::WeighingBrowserForm>()) {
    ui->setupUi(this);
    setObjectName(traits.className.mid(1));
    setWindowTitle(traits.caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    // Moving finished records is offered only by the finished browser.
    ui->ToolButton3->setVisible(traits.finished);

    m_printMenu = new QMenu(this);
    m_printMenu->addAction(QStringLiteral("按屏幕显示格式打印"), this, &Tfmunitfhdxxbf::N1Click)
        ->setObjectName(QStringLiteral("N1"));
    m_printMenu->addAction(QStringLiteral("屏幕显示格式打印单据设置"), this, &Tfmunitfhdxxbf::N2Click)
        ->setObjectName(QStringLiteral("N2"));
    m_printMenu->addAction(QStringLiteral("预览及打印当前所选记录磅单"), this, &Tfmunitfhdxxbf::N5Click)
        ->setObjectName(QStringLiteral("N5"));
    ui->ToolButton9->setMenu(m_printMenu);
    ui->ToolButton9->setPopupMode(QToolButton::InstantPopup);

    // Each toolbar button's clicked signal goes to the member beside it; ToolButton9 opens the
    // print menu instead.
    const std::pair<QToolButton *, void (Tfmunitfhdxxbf::*)()> handlers[] = {
        {ui->ToolButton1, &Tfmunitfhdxxbf::ToolButton1Click},
        {ui->ToolButton7, &Tfmunitfhdxxbf::ToolButton7Click},
        {ui->ToolButton4, &Tfmunitfhdxxbf::ToolButton4Click},
        {ui->ToolButton13, &Tfmunitfhdxxbf::ToolButton13Click},
        {ui->ToolButton14, &Tfmunitfhdxxbf::ToolButton14Click},
        {ui->ToolButton15, &Tfmunitfhdxxbf::ToolButton15Click},
        {ui->ToolButton16, &Tfmunitfhdxxbf::ToolButton16Click},
        {ui->ToolButton17, &Tfmunitfhdxxbf::ToolButton17Click},
        {ui->ToolButton11, &Tfmunitfhdxxbf::ToolButton11Click},
        {ui->ToolButton12, &Tfmunitfhdxxbf::ToolButton12Click},
        {ui->ToolButton6, &Tfmunitfhdxxbf::ToolButton6Click},
        {ui->ToolButton19, &Tfmunitfhdxxbf::ToolButton19Click},
        {ui->ToolButton8, &Tfmunitfhdxxbf::ToolButton8Click},
        {ui->ToolButton3, &Tfmunitfhdxxbf::ToolButton3Click}};
    for (const auto &[button, handler] : handlers)
        connect(button, &QToolButton::clicked, this, handler);

    // Whatever the shared list held is replaced at once by this browser's own; a grid set over a million
    // rows of it first would lay them all out for nothing.
    list()->clear();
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
            &Tfmunitfhdxxbf::titleClick);
    ui->suiDBGrid1->installEventFilter(this);
    connect(ui->suiDBGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // A delegate closes with SubmitModelCache when Enter commits a cell, and that is
                // the moment the row is stored with recalculation.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    gridEnter();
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
    connect(m_timer, &QTimer::timeout, this, &Tfmunitfhdxxbf::Timer1Timer);
    // FormCreate also sets the start flag that the timer waits for.
    FormCreate();
    m_timer->start();
}

Tfmunitfhdxxbf::~Tfmunitfhdxxbf() = default;

QTableView *Tfmunitfhdxxbf::grid() const {
    return ui->suiDBGrid1;
}

// The list belongs to the data module and is shared, not owned by this dialog; the constructor
// clears whatever it held.
WindowedListModel *Tfmunitfhdxxbf::list() const {
    return DM().qryOpenDs();
}

QToolButton *Tfmunitfhdxxbf::button(const char *name) const {
    return findChild<QToolButton *>(QString::fromLatin1(name));
}

// A where of "1=2" matches no row, so the list opens with its columns and titles but no data. The
// start flag is set even when loading fails, so the timer still asks for conditions.
void Tfmunitfhdxxbf::FormCreate() {
    m_lastSortColumn.clear();
    SharedState &s = Shared();
    s.CurTableName = m_traits.table;
    s.CurKeyColumn = keyColumn();
    s.CurOrderDir = QStringLiteral("  DESC");
    s.CurWhere = QStringLiteral("  where  1=2  ");
    s.CurWhereParams.clear();
    try {
        if (LoadFieldCaptions(m_traits.table))
            openList(QStringLiteral("where 1=2"), {});
    } catch (const DbError &e) {
        MessageLayer::warning(this, Caption, e.message());
    }
    BrowserStartFlag() = QStringLiteral("1");
}

void Tfmunitfhdxxbf::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // FormShow sets m_shown, so rights are applied on the first show only.
    if (!m_shown)
        FormShow();
}

void Tfmunitfhdxxbf::FormShow() {
    m_shown = true;
    // 修改 and 保存 appear with right 105 in any build; without it, only outside the plain edition, in
    // the finished browser, with right 106. Delete needs 107.
    const bool r105 = HasFunctionRight(QStringLiteral("105"));
    // The second build shows 修改 and 保存 of the finished records only with right 105.
    const bool editable =
        r105 || (!isPlainEdition() && m_traits.finished && HasFunctionRight(QStringLiteral("106")));
    ui->ToolButton19->setVisible(editable);
    ui->ToolButton8->setVisible(editable);
    ui->ToolButton6->setVisible(HasFunctionRight(QStringLiteral("107")));
}

// Ticks every second for the dialog's lifetime but acts once: it sets the flag to "2" before
// opening the conditions dialog, so a tick during the modal run does nothing.
void Tfmunitfhdxxbf::Timer1Timer() {
    if (BrowserStartFlag() != QLatin1String("1"))
        return;
    BrowserStartFlag() = QStringLiteral("2");
    ToolButton11Click();
}

// Every reopen ends editing without storing, drops locks and sort memory, so 修改 must be pressed
// again afterwards. Returns false when the open fails (OpenListShowError returning true counts as
// failure here) or throws, after showing the error.
bool Tfmunitfhdxxbf::openList(const QString &where, const QVariantList &binds) {
    endEditing();
    m_edit->clearLocks();
    m_lastSortColumn.clear();
    ui->suiDBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    const SharedState &s = Shared();
    const ListSource source =
        listSource(DM().mainConnect(), m_traits.table, s.ListColumnNames, s.ListColumnCaptions, where, binds);
    // The proxy learns the column names of this source, whose last is the key that keyOf reads.
    m_edit->setColumnNames(source.columns);
    try {
        if (OpenListShowError(list(), source))
            return false;
    } catch (const DbError &e) {
        MessageLayer::warning(this, Caption, e.message());
        return false;
    }
    if (list()->rowCount() > 0)
        moveTo(0);
    return true;
}

// Returns -1 with no current cell or one past the proxy's rows.
int Tfmunitfhdxxbf::currentRow() const {
    const QModelIndex i = ui->suiDBGrid1->currentIndex();
    return i.isValid() && i.row() < m_edit->rowCount() ? i.row() : -1;
}

QVariant Tfmunitfhdxxbf::keyOfRow(int row) const {
    return m_edit->keyOf(row);
}

// Leaves out the last column, the key, and any column hidden in the grid.
QVector<int> Tfmunitfhdxxbf::visibleColumns() const {
    QVector<int> columns;
    for (int c = 0; c + 1 < list()->columnCount(); ++c)
        if (!ui->suiDBGrid1->isColumnHidden(c))
            columns << c;
    return columns;
}

void Tfmunitfhdxxbf::ToolButton1Click() {
    close();
}

void Tfmunitfhdxxbf::ToolButton4Click() {
    MessageLayer::show(
        this, Caption,
        QStringLiteral("  点击每一列的字段的汉字标题可以进行排序 ！\r点一下为正序，再点一下为反序."),
        MessageLayer::Icon::Information, QMessageBox::Ok);
}

// Reloads the captions and lists with no where. ConditionRerunFlag "2" makes relistAfterDelete
// list everything and not the last condition.
void Tfmunitfhdxxbf::ToolButton13Click() {
    try {
        if (!LoadFieldCaptions(m_traits.table))
            return;
    } catch (const DbError &e) {
        MessageLayer::warning(this, Caption, e.message());
        return;
    }
    openList({}, {});
    Shared().ConditionRerunFlag = QStringLiteral("2");
}

// Keeps the current column (0 when there is none); rows outside the list are ignored.
void Tfmunitfhdxxbf::moveTo(int row) {
    if (row < 0 || row >= m_edit->rowCount())
        return;
    const int column = qMax(0, ui->suiDBGrid1->currentIndex().column());
    ui->suiDBGrid1->setCurrentIndex(m_edit->index(row, column));
    ui->suiDBGrid1->selectRow(row);
}

void Tfmunitfhdxxbf::ToolButton14Click() {
    moveTo(0);
}

void Tfmunitfhdxxbf::ToolButton15Click() {
    // From row 0, or with no current row (-1), this stays at row 0.
    moveTo(qMax(0, currentRow() - 1));
}

void Tfmunitfhdxxbf::ToolButton16Click() {
    // At the last row it stays there. With no current row it goes to row 0. With an empty list
    // moveTo(-1) does nothing.
    moveTo(qMin(m_edit->rowCount() - 1, currentRow() + 1));
}

void Tfmunitfhdxxbf::ToolButton17Click() {
    // With an empty list this is moveTo(-1), which does nothing.
    moveTo(m_edit->rowCount() - 1);
}

// The shared table and key are set first, because the dialog's statement is built from them. On
// accept, the where and its binds are kept for relistAfterDelete.
void Tfmunitfhdxxbf::ToolButton11Click() {
    SharedState &s = Shared();
    s.CurTableName = m_traits.table;
    s.CurKeyColumn = keyColumn();
    BrowserConditions dialog(this);
    ModalRunner::run(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    const BoundStatement terms = QueryConditions::conditionTerms(dialog.conditions());
    m_lastWhere = QStringLiteral("where ") + terms.sql;
    m_lastBinds = terms.binds;
    openList(m_lastWhere, m_lastBinds);
}

// The chooser's effect is seen only through the list's statement. When it changed, the list
// reopens empty under the new columns.
void Tfmunitfhdxxbf::ToolButton12Click() {
    const QString before = list()->statement();
    ShowColumnChooser(this);
    if (list()->statement() != before)
        openList(QStringLiteral("where 1=2"), {});
}

// The last section is the hidden key and is not sortable. Example: the first click on 毛重 sorts
// ascending, the second descending and forgets it, so the third is ascending again.
void Tfmunitfhdxxbf::titleClick(int section) {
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

// After a delete, the last condition is listed again only when ConditionRerunFlag is "1" and a
// condition was found; otherwise every row is listed.
void Tfmunitfhdxxbf::relistAfterDelete() {
    if (Shared().ConditionRerunFlag == QLatin1String("1") && !m_lastWhere.isEmpty())
        openList(m_lastWhere, m_lastBinds);
    else
        openList({}, {});
}

// Selected cells give rows, without duplicates and in ascending order, and rows without a key are
// skipped. Rights 107 and 108 go to deleteRows. The list is reread before the message, which is a
// warning when anything failed or was kept.
void Tfmunitfhdxxbf::ToolButton6Click() {
    BrowserEditFlag() = QStringLiteral("2");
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
        deleteRows(DM().mainConnect(), m_traits.table, keys, HasFunctionRight(QStringLiteral("107")),
                   HasFunctionRight(QStringLiteral("108")));
    relistAfterDelete();
    if (outcome.error.isEmpty() && outcome.kept.isEmpty())
        MessageLayer::information(this, QString(), deleteMessage(outcome));
    else
        MessageLayer::warning(this, Caption, deleteMessage(outcome));
}

// Outside the plain edition a current row with a key is needed. Cell selection and the edit
// triggers let single cells be typed into.
void Tfmunitfhdxxbf::ToolButton19Click() {
    const bool plain = isPlainEdition();
    const int row = currentRow();
    if (!plain && (row < 0 || !keyOfRow(row).isValid())) {
        MessageLayer::warning(this, Caption, QStringLiteral("请选择修改记录数据!！"));
        return;
    }
    ui->suiDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    ui->suiDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
    m_edit->setEditing(true);
    BrowserEditFlag() = QStringLiteral("1");
    if (plain) {
        // The second build only opens the grid for editing: no column is locked and no mark is written,
        // except the row's own identity, which is never written in either build.
        m_edit->lock(keyColumn());
        return;
    }
    // Weighing times, the key and the ticket number are never typed in this build, and the
    // weighing date is not typed in the finished browser either.
    QStringList locked = {QStringLiteral("称重时间2"), QStringLiteral("称重时间1"), keyColumn(),
                          QStringLiteral("磅单号")};
    if (m_traits.finished)
        locked << QStringLiteral("称重日期");
    for (const QString &c : locked)
        m_edit->lock(c);
    // The mark is pending on the current row before it is locked, so it is stored with the row
    // even though the operator cannot type over it.
    m_edit->setPending(row, QStringLiteral("备用字段9"), QStringLiteral("修改"));
    m_edit->lock(QStringLiteral("备用字段9"));
    // Example: right 106 without 105 locks all six weights; with 105 they are open; with neither
    // they stay unlocked, since openList cleared the locks.
    if (m_traits.finished) {
        const bool weightsOpen = HasFunctionRight(QStringLiteral("105"));
        const bool weightsLocked = HasFunctionRight(QStringLiteral("106")) && !weightsOpen;
        for (const QString &c : WeightColumns)
            weightsLocked ? m_edit->lock(c) : m_edit->unlock(c);
    }
}

// With nothing typed, a plain post succeeds at once. With recalculateAlways the current row is
// stored anyway, so its figures are recalculated. On a message the pending values stay and false
// is returned.
bool Tfmunitfhdxxbf::post(bool recalculateAlways) {
    QVariant key = m_edit->pendingKey();
    if (m_edit->pending().isEmpty()) {
        if (!recalculateAlways)
            return true;
        key = keyOfRow(currentRow());
        if (!key.isValid())
            return true;
    }
    const QString message = storeEdit(DM().mainConnect(), m_traits.table, key, m_edit->pending(),
                                      recalculateAlways, editColumns(DM().mainConnect()));
    if (!message.isEmpty()) {
        MessageLayer::warning(this, Caption, message);
        return false;
    }
    m_edit->dropPending();
    // Read again, so the grid shows what is stored; the operator stays on the same cell.
    const QModelIndex current = ui->suiDBGrid1->currentIndex();
    // The stored values replace what was typed. Only the row number and column are restored, not
    // the record.
    list()->refresh();
    if (current.isValid() && current.row() < m_edit->rowCount())
        ui->suiDBGrid1->setCurrentIndex(m_edit->index(current.row(), current.column()));
    return true;
}

// Drops typed values without storing them and returns the grid to whole-row selection.
void Tfmunitfhdxxbf::endEditing() {
    m_edit->dropPending();
    m_edit->setEditing(false);
    ui->suiDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->suiDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void Tfmunitfhdxxbf::ToolButton8Click() {
    // What is still typed in an open cell editor belongs to the row being stored.
    if (QWidget *editor = QApplication::focusWidget();
        editor && editor->parentWidget() == ui->suiDBGrid1->viewport())
        emit ui->suiDBGrid1->itemDelegate()->commitData(editor);
    // When storing fails, editing stays on so the operator can correct the row.
    if (!post())
        return;
    m_edit->setEditing(false);
    ui->suiDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->suiDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Only after 修改, while editing, on a row with a key. It stores and recalculates even when nothing
// was typed.
void Tfmunitfhdxxbf::gridEnter() {
    if (BrowserEditFlag() != QLatin1String("1") || !m_edit->editing())
        return;
    const int row = currentRow();
    if (row < 0 || !keyOfRow(row).isValid())
        return;
    post(true);
}

// Return on the grid itself during editing recalculates the current row and is consumed, so the
// grid does not also move or edit.
bool Tfmunitfhdxxbf::eventFilter(QObject *watched, QEvent *event) {
    // Only a key meant for the grid itself: Enter in a cell editor reaches the grid too, before the editor
    // has handed its text over, and is answered when the editor closes.
    if (watched == ui->suiDBGrid1 && event->type() == QEvent::KeyPress &&
        QApplication::focusWidget() == watched) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && BrowserEditFlag() == QLatin1String("1") &&
            m_edit->editing()) {
            gridEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Progress is reported back through the callback, and a false return from it cancels. The maximum
// is kept at least 1, because a range of 0 to 0 would show a busy bar.
void Tfmunitfhdxxbf::ToolButton3Click() {
    QProgressDialog progress(QStringLiteral("正在提取已完成的数据…"), QStringLiteral("取消"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when moving takes longer than 500 ms.
    progress.setMinimumDuration(500);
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
int ShowWeighingBrowser(QWidget *parent, const BrowserTraits &traits) {
    Tfmunitfhdxxbf form(traits, parent);
    return ModalRunner::run(form);
}

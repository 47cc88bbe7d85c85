/*
 * Lists operators in a tree and shows the selected one's name in the edits and its menu and
 * function rights in two grids, then adds, saves or deletes through OperatorStore. A click on a
 * tree item loads the operator into m_loaded and the grids. 保存 reads the grid rows back through
 * rowsOf and passes them with m_loaded to updateOperator, or to addOperator when the number edit
 * is empty. 添加 fills the grids with the template operator's rights, so a new operator starts with
 * copies of them. A double-click on a grid row flips its 允许 text, and nothing is stored until 保存.
 */
#include "shell/usermanagementform.h"

#include "frame/rightcodes.h"
#include "ui_usermanagementform.h"

#include "frame/forms/enterkeynavigate.h"
#include "frame/forms/handlertable.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "platform/passwordhash.h"
#include "platform/widgets/messagelayer.h"
#include "shell/mainwindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>

using OperatorStore::RightRow;

namespace {

// The two texts of a rights row's 允许 cell. switchAllowed flips between them, and any other text
// becomes Granted on the first switch.
const QString Granted = QStringLiteral("√");
const QString Refused = QStringLiteral("×");
// Column order of both grids, matching the header labels set in makeModel; rowsOf and
// switchAllowed read cells by these indices.
enum Column { AllowedColumn, CodeColumn, NameColumn, CurrentNameColumn };
// OpNoRole holds the operator number on tree items. OrderRole holds the 序号 on a grid row's 允许
// cell, so it goes from showRights to rowsOf unchanged.
constexpr int OpNoRole = Qt::UserRole;
constexpr int OrderRole = Qt::UserRole + 1;

// Builds an empty four-column rights model owned by parent; only the third header differs between
// the menu and function grids.
QStandardItemModel *makeModel(QObject *parent, const QString &nameTitle)
{
    auto *model = new QStandardItemModel(0, 4, parent);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("允许"), QStringLiteral("代码"), nameTitle, QStringLiteral("现用名称")});
    return model;
}

// The grids are read-only, so rights change only through the double-click switch; selection covers
// one whole row.
void setUpGrid(QTableView *view, QStandardItemModel *model)
{
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
}

} // namespace

UserManagementForm::UserManagementForm(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::UserManagementForm>())
{
    ui->setupUi(this);
    // Both edits share the hash's length limit, so the confirmation can never hold more than the
    // password it is compared with.
    ui->edtPassword->setMaxLength(PasswordHash::MaxLength);
    ui->edtPassword2->setMaxLength(PasswordHash::MaxLength);
    m_menu = makeModel(this, QStringLiteral("菜单名称"));
    m_functions = makeModel(this, QStringLiteral("功能名称"));
    setUpGrid(ui->DBGrid2, m_menu);
    setUpGrid(ui->DBGrid3, m_functions);
    EnterKeyNavigator::install(this);

    connect(ui->treeUser, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { showSelectedUser(item); });
    // Binds the form's buttons and the cbinit box, by object name, to the handlers.
    bindHandlers(this, {{"suiButton3", &UserManagementForm::addUser},
                        {"suiButton4", &UserManagementForm::saveUser},
                        {"suiButton1", &UserManagementForm::deleteUser},
                        {"suiButton5", &UserManagementForm::explainEditing},
                        {"btnClose", &UserManagementForm::exitForm},
                        {"cbinit", &UserManagementForm::toggleInitialPassword}});
    connect(ui->DBGrid2, &QTableView::doubleClicked, this, &UserManagementForm::switchMenuRight);
    connect(ui->DBGrid3, &QTableView::doubleClicked, this, &UserManagementForm::switchFunctionRight);
    // Runs last, after the models, grids and handlers exist.
    loadUsers();
}

UserManagementForm::~UserManagementForm() = default;

void UserManagementForm::loadUsers()
{
    // The text and its error are kept. With a non-empty error, saveUser refuses to save while
    // cbinit is checked.
    m_initialPassword = OperatorStore::initialPassword(&m_initialPasswordError);
    // The initial password opens every account reset to it: only a supervisor who manages users sees it.
    if (!MenuCodeGranted(Shared().CurRights, MenuRight::UserManagement))
        ui->cbinit->setText(QStringLiteral("口令初始化"));
    else
        ui->cbinit->setText(
            QStringLiteral("口令初始化(") +
            (m_initialPasswordError.isEmpty() ? m_initialPassword : QStringLiteral("初始口令无法读取")) +
            QLatin1Char(')'));
    fillTree();
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
}

void UserManagementForm::fillTree()
{
    // Rebuilds the tree from scratch and replaces m_operators, which showSelectedUser and
    // deleteUser then look numbers up in.
    ui->treeUser->clear();
    m_operators = OperatorStore::readOperators();
    for (const OperatorStore::OperatorRow &op : std::as_const(m_operators)) {
        auto *node = new QTreeWidgetItem(
            ui->treeUser, {QStringLiteral("[ ") + op.opNo + QStringLiteral(" ] ") + op.opName});
        // The node shows e.g. "[ 0003 ] X" for number "0003" and name "X"; the number itself is
        // kept in OpNoRole.
        node->setData(0, OpNoRole, op.opNo);
    }
}

void UserManagementForm::showRights(QStandardItemModel *model, const QList<RightRow> &rows)
{
    // Removes the rows but keeps the headers; an empty list leaves an empty grid, which deleteUser
    // relies on.
    model->removeRows(0, model->rowCount());
    for (const RightRow &r : rows) {
        QList<QStandardItem *> items{new QStandardItem(r.allowed), new QStandardItem(r.code),
                                     new QStandardItem(r.name), new QStandardItem(r.currentName)};
        items[AllowedColumn]->setTextAlignment(Qt::AlignCenter);
        // The order rides on the 允许 cell. storedAllowed is not kept in the grid, so rowsOf hands
        // it back empty.
        items[AllowedColumn]->setData(r.order, OrderRole);
        model->appendRow(items);
    }
}

// Rebuilds one RightRow per grid row. The fields follow RightRow's order: allowed, name, code,
// currentName, order, storedAllowed.
QList<RightRow> UserManagementForm::rowsOf(const QStandardItemModel *model)
{
    QList<RightRow> rows;
    for (int i = 0; i < model->rowCount(); ++i)
        rows.append({model->item(i, AllowedColumn)->text(), model->item(i, NameColumn)->text(),
                     model->item(i, CodeColumn)->text(), model->item(i, CurrentNameColumn)->text(),
                     model->item(i, AllowedColumn)->data(OrderRole), QVariant()});
    return rows;
}

QList<RightRow> UserManagementForm::menuRows() const
{
    return rowsOf(m_menu);
}

QList<RightRow> UserManagementForm::functionRows() const
{
    return rowsOf(m_functions);
}

void UserManagementForm::showSelectedUser(QTreeWidgetItem *item)
{
    // Ignores a null item and any item whose number is no longer in m_operators.
    if (!item)
        return;
    const QString opNo = item->data(0, OpNoRole).toString();
    for (const OperatorStore::OperatorRow &op : std::as_const(m_operators)) {
        if (op.opNo == opNo) {
            showOperator(opNo);
            return;
        }
    }
}

void UserManagementForm::showOperator(const QString &opNo)
{
    // Replaces m_loaded, which saveUser later passes to updateOperator as the state the edits
    // started from.
    m_loaded = OperatorStore::loadOperator(opNo);
    ui->edtNo->setText(opNo);
    ui->edtName->setText(m_loaded.row.shown(QStringLiteral("OpName")));
    // The stored hash gives no password back: empty edits keep it, a typed one replaces it.
    ui->edtPassword->clear();
    ui->edtPassword2->clear();
    showRights(m_menu, m_loaded.menu);
    showRights(m_functions, m_loaded.functions);
}

void UserManagementForm::addUser()
{
    // Clearing m_loaded and the number edit makes the next 保存 take the add path.
    m_loaded = {};
    ui->edtNo->clear();
    ui->edtName->clear();
    // While cbinit is checked the edits are disabled and unused, so their text is left alone.
    if (!ui->cbinit->isChecked()) {
        ui->edtPassword->clear();
        ui->edtPassword2->clear();
    }
    ui->edtName->setFocus();
    // The template operator's rights, ordered by 序号 (orderByCode false), become the starting
    // rights of the new operator.
    const QString pattern = OperatorStore::TemplateOperator;
    showRights(m_menu, OperatorStore::readRights(OperatorStore::Rights::Menu, pattern, false));
    showRights(m_functions, OperatorStore::readRights(OperatorStore::Rights::Function, pattern, false));
}

void UserManagementForm::warn(const QString &text, QWidget *focus)
{
    MessageLayer::show(this, QStringLiteral("警告"), text, MessageLayer::Icon::Warning, QMessageBox::Yes);
    if (focus)
        focus->setFocus();
}

void UserManagementForm::inform(const QString &text)
{
    MessageLayer::show(this, QStringLiteral("提示"), text, MessageLayer::Icon::Information, QMessageBox::Yes);
}

void UserManagementForm::saveUser()
{
    // A name of blanks only is refused, but a non-blank name is stored untrimmed.
    if (ui->edtName->text().trimmed().isEmpty()) {
        warn(QStringLiteral("单位名称不能为空，请输入!"), ui->edtName);
        return;
    }
    QString password;
    QString remark;
    // Add or update is chosen by the number edit, which is empty only after 添加, a delete, or
    // before any operator is shown.
    const bool existing = !ui->edtNo->text().isEmpty();
    // A checked box replaces the password with the initial one and records the remark.
    if (ui->cbinit->isChecked()) {
        if (!m_initialPasswordError.isEmpty()) {
            warn(m_initialPasswordError, nullptr);
            return;
        }
        password = m_initialPassword;
        remark = QStringLiteral("密码初始化");
    } else {
        // Blanks are part of the password as typed: the login compares what is typed there, untrimmed.
        password = ui->edtPassword->text();
        // Only an existing operator with both edits empty keeps the stored hash, and the empty
        // password tells updateOperator so. A new operator with empty edits still goes through
        // PasswordHash::problem.
        const bool keepStored = existing && password.isEmpty() && ui->edtPassword2->text().isEmpty();
        if (!keepStored) {
            if (const QString why = PasswordHash::problem(password); !why.isEmpty()) {
                warn(why, ui->edtPassword);
                return;
            }
        }
        // This also runs in the keep-stored case, where both edits are empty and so equal.
        if (password != ui->edtPassword2->text()) {
            ui->edtPassword->clear();
            ui->edtPassword2->clear();
            warn(QStringLiteral("两次输入口令不一致，请重新输入!"), ui->edtPassword);
            return;
        }
    }

    const QString name = ui->edtName->text();
    if (existing) {
        QString error;
        LoadedRow::Outcome::Status status = LoadedRow::Outcome::Status::Failed;
        // An exception counts as a failed save.
        try {
            status =
                OperatorStore::updateOperator(m_loaded, name, password, menuRows(), functionRows(), remark,
                                              LoadedRow::askOver(this, QStringLiteral("确认")), &error);
        } catch (const std::exception &) {
            status = LoadedRow::Outcome::Status::Failed;
        }
        // Gone means the operator was deleted meanwhile; `error` carries the text to show.
        if (status == LoadedRow::Outcome::Status::Gone) {
            warn(error, nullptr);
            return;
        }
        if (status != LoadedRow::Outcome::Status::Saved) {
            // Nothing of the operator was stored; the error log has the database's reason.
            warn(QStringLiteral("用户信息保存失败！"), nullptr);
            return;
        }
        // Refreshes the tree, since the name may have changed.
        fillTree();
        // The form shows the operator as stored now, rights switched elsewhere among them.
        showOperator(ui->edtNo->text());
        return;
    }
    bool saved = false;
    try {
        const QString opNo = OperatorStore::addOperator(name, password, menuRows(), functionRows(), remark);
        saved = !opNo.isEmpty();
        if (saved) {
            ui->edtNo->setText(opNo);
            // Reloading makes a later 保存 update the new operator against what was stored, not add
            // it again.
            m_loaded = OperatorStore::loadOperator(opNo);
        }
    } catch (const std::exception &) {
        saved = false;
    }
    if (!saved) {
        // Nothing of the operator was stored; the error log has the database's reason.
        warn(QStringLiteral("用户信息保存失败！"), nullptr);
        return;
    }
    fillTree();
}

void UserManagementForm::clearEdits()
{
    // Resetting m_loaded keeps a later update from starting from a deleted operator's state.
    m_loaded = {};
    ui->edtNo->clear();
    ui->edtName->clear();
    ui->edtPassword->clear();
    ui->edtPassword2->clear();
}

void UserManagementForm::deleteUser()
{
    const QString opNo = ui->edtNo->text();
    if (opNo.isEmpty()) {
        inform(QStringLiteral("请先选中要删除的用户！"));
        return;
    }
    // The template operator and the operator signed in are never deleted.
    if (opNo == OperatorStore::TemplateOperator) {
        inform(QStringLiteral("系统管理员用户不能删除！"));
        return;
    }
    if (opNo == Shared().CurOpNo) {
        inform(QStringLiteral("当前用户正处在活动中，不能删除！"));
        return;
    }
    QString name = ui->edtName->text();
    // The name from the last read list wins over the edit, which may hold an unsaved change; it is
    // used in the question and passed to deleteOperator.
    for (const OperatorStore::OperatorRow &op : std::as_const(m_operators)) {
        if (op.opNo == opNo)
            name = op.opName;
    }
    if (!MessageLayer::question(this, QStringLiteral("确认"),
                                QStringLiteral("您确定删除 ") + name + QStringLiteral(" 用户吗？")))
        return;
    bool deleted = false;
    try {
        deleted = OperatorStore::deleteOperator(opNo, name);
    } catch (const std::exception &) {
        deleted = false;
    }
    if (!deleted) {
        warn(QStringLiteral("用户删除失败！"), nullptr);
        return;
    }
    fillTree();
    clearEdits();
    // The grids showed the deleted operator's rights; a following 保存 must not copy them.
    showRights(m_menu, {});
    showRights(m_functions, {});
}

void UserManagementForm::explainEditing()
{
    inform(QStringLiteral("请您选择一位操作员然后在右边编辑口令及姓名，编辑完再保存!"));
}

void UserManagementForm::exitForm()
{
    // Inside an MDI child window the child window is closed, so no empty frame stays; otherwise
    // the form closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void UserManagementForm::toggleInitialPassword()
{
    // Unchecking enables the edits again with whatever text they held.
    const bool editable = !ui->cbinit->isChecked();
    ui->edtPassword->setEnabled(editable);
    ui->edtPassword2->setEnabled(editable);
}

void UserManagementForm::switchAllowed(QStandardItemModel *model, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A double-click on any column switches that row's 允许 cell.
    QStandardItem *allowed = model->item(index.row(), AllowedColumn);
    allowed->setText(allowed->text() == Granted ? Refused : Granted);
}

void UserManagementForm::switchMenuRight(const QModelIndex &index)
{
    switchAllowed(m_menu, index);
}

void UserManagementForm::switchFunctionRight(const QModelIndex &index)
{
    switchAllowed(m_functions, index);
}

void ShowUserManagementForm(MainWindow *mainWindow)
{
    // The handlers that nothing binds reach this too; the menu right is what guards it.
    if (!MenuCodeGranted(Shared().CurRights, MenuRight::UserManagement))
        return;
    // An open form is brought forward instead of opening a second one.
    const auto children = mainWindow->mdiArea()->subWindowList();
    for (QMdiSubWindow *sub : children) {
        if (qobject_cast<UserManagementForm *>(sub->widget())) {
            mainWindow->mdiArea()->setActiveSubWindow(sub);
            return;
        }
    }
    auto *form = new UserManagementForm;
    QMdiSubWindow *sub = mainWindow->openChildForm(form, MenuRight::UserManagement);
    sub->showMaximized();
}

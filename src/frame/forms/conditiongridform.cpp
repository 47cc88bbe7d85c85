/*
 * Edits query conditions as rows of a four-column table (relation, item, operator, value) and runs
 * them into the caller's list model. setUp builds the table, installs a delegate whose drop-downs
 * come from choicesFor, binds the toolbar buttons and fills the grid with default conditions. Rows
 * pass between the grid and Condition values through appendRow, rows and setRows. moveTo keeps a
 * current cell, and each change of row re-places the floating date picker. runQuery hands the rows
 * to ConditionGrid::run and accepts the dialog only when the query ran.
 */
#include "frame/forms/conditiongridform.h"

#include "ui_conditiongridform.h"

#include "frame/forms/enterkeynavigate.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyledItemDelegate>

#include <functional>

using ConditionGrid::Condition;

namespace {

// The grid's cells with choices edit through a drop-down. Only 取值 may take a typed text: the
// relation, the item and the operator must be one of their choices.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    using Choices = std::function<QStringList(const QModelIndex &)>;

    // The choices callback is asked again for every editor opened, so a cell's list follows the
    // row's current content, such as the item chosen in its row.
    ChoiceDelegate(Choices choices, QObject *parent)
        : QStyledItemDelegate(parent), m_choices(std::move(choices))
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const QStringList choices = m_choices(index);
        // An empty list means free text, so the standard editor of the cell's value is used.
        if (choices.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        combo->addItems(choices);
        // Only the value column takes typed text. In the other columns the combo's current text is
        // always one of the choices, so setModelData can write only a listed choice.
        combo->setEditable(index.column() == ConditionGridForm::Value);
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        const QString text = index.data().toString();
        const int at = combo->findText(text);
        // A text among the choices selects it. An unlisted text is shown as typed only in the
        // editable value combo; elsewhere the combo stays on its first choice.
        if (at >= 0)
            combo->setCurrentIndex(at);
        else if (combo->isEditable())
            combo->setEditText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // currentText is the typed text in the editable combo and the selected choice in the
        // others.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    Choices m_choices;
};

} // namespace

// The source and list are kept as plain pointers, not owned; they are used again by
// loadDefaultConditions and runQuery, so they must outlive the dialog.
ConditionGridForm::ConditionGridForm(ListSource *source, WindowedListModel *list, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ConditionGridForm>()), m_source(source), m_list(list)
{
    setUp();
}

void ConditionGridForm::setUp()
{
    ui->setupUi(this);
    // Saving and loading are hidden, and the date picker stays hidden until placeDatePicker shows
    // it over a date cell.
    ui->tbSave->hide();
    ui->tbLoad->hide();
    ui->DateTimePicker1->hide();

    QTableWidget *grid = ui->DBGrid1;
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("关系"), QStringLiteral("检索项目"), QStringLiteral("条件"), QStringLiteral("取值")});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate is parented to the grid, which owns it; the lambda asks choicesFor with the
    // edited cell's row and column each time.
    grid->setItemDelegate(new ChoiceDelegate(
        [this](const QModelIndex &index) { return choicesFor(index.row(), index.column()); }, grid));

    // Only the new row is taken, so a move to another column of the same row also re-places the
    // picker.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) { placeDatePicker(row); });
    // A click on a day both sets the picker and writes the value into the current row, which also
    // hides the picker.
    connect(ui->DateTimePicker1->calendarWidget(), &QCalendarWidget::clicked, this, [this](QDate date) {
        ui->DateTimePicker1->setDate(date);
        takePickedDate();
    });
    bindHandlers(this, {{"tbRefresh", &ConditionGridForm::reloadStoredConditions},
                        {"tbFirst", &ConditionGridForm::goToFirst},
                        {"tbPrior", &ConditionGridForm::goToPrevious},
                        {"tbNext", &ConditionGridForm::goToNext},
                        {"tbLast", &ConditionGridForm::goToLast},
                        {"tbAdd", &ConditionGridForm::addCondition},
                        {"tbDelete", &ConditionGridForm::deleteCondition},
                        {"tbQuery", &ConditionGridForm::runQuery},
                        {"tbExit", &ConditionGridForm::exitForm}});
    // Runs after the grid, delegate and connections exist, because filling rows moves the current
    // cell and places the picker.
    loadDefaultConditions();
}

ConditionGridForm::~ConditionGridForm() = default;

void ConditionGridForm::loadDefaultConditions()
{
    ui->DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    // As the other readers of the column dictionary: a failing read is shown and the grid opens with
    // what was read (the default rows then name the columns themselves).
    try {
        // A DbError is shown and not rethrown, so the dialog still opens with whatever state the
        // source was left in.
        ConditionGrid::setListState(m_source);
    } catch (const DbError &e) {
        MessageLayer::showMessage(this, e.message());
    }
    // Copied after setListState, so the item choices and the item of each added row follow the
    // titles the source then holds.
    m_items = m_source->titles;
    setRows(ConditionGrid::defaultConditions(QDate::currentDate(), *m_source));
}

QString ConditionGridForm::cellText(int row, int column) const
{
    // A cell never given an item reads as empty text, the same as an empty cell.
    const QTableWidgetItem *item = ui->DBGrid1->item(row, column);
    return item ? item->text() : QString();
}

void ConditionGridForm::appendRow(const Condition &condition)
{
    QTableWidget *grid = ui->DBGrid1;
    const int row = grid->rowCount();
    grid->insertRow(row);
    // The array is in the order of the Column enum, Relation 0 to Value 3, which the loop indexes
    // it by.
    const QString texts[] = {condition.relation, condition.item, condition.op, condition.value};
    for (int column = Relation; column <= Value; ++column)
        grid->setItem(row, column, new QTableWidgetItem(texts[column]));
}

QList<Condition> ConditionGridForm::rows() const
{
    QList<Condition> result;
    for (int row = 0; row < ui->DBGrid1->rowCount(); ++row)
        result.append(
            {cellText(row, Relation), cellText(row, Item), cellText(row, Operator), cellText(row, Value)});
    return result;
}

void ConditionGridForm::setRows(const QList<Condition> &rows)
{
    // Clearing first makes this a replacement; moveTo(0) then selects the first row, or on an
    // empty list hides the picker.
    ui->DBGrid1->setRowCount(0);
    for (const Condition &c : rows)
        appendRow(c);
    moveTo(0);
}

QStringList ConditionGridForm::choicesFor(int row, int column) const
{
    switch (column) {
    case Relation:
        return ConditionGrid::relations();
    case Item:
        return m_items;
    case Operator:
        return ConditionGrid::operators();
    default:
        // The value column offers the done choices only when the row's item is a done item; for
        // any other item it is free text.
        return ConditionGrid::isDoneItem(cellText(row, Item)) ? ConditionGrid::doneChoices() : QStringList();
    }
}

void ConditionGridForm::moveTo(int row)
{
    QTableWidget *grid = ui->DBGrid1;
    // With no rows there is no cell to select, and the picker is hidden.
    if (grid->rowCount() == 0) {
        placeDatePicker(-1);
        return;
    }
    // With 5 rows, moveTo(7) goes to row 4 and moveTo(-1) to row 0, so Next on the last row and
    // Prior on the first stay where they are.
    row = std::clamp(row, 0, grid->rowCount() - 1);
    // The current column is kept; it is -1 while no cell is current, which max turns into column
    // 0.
    grid->setCurrentCell(row, std::max(grid->currentColumn(), 0));
}

void ConditionGridForm::placeDatePicker(int row)
{
    QDateTimeEdit *picker = ui->DateTimePicker1;
    if (row < 0 || !ConditionGrid::isDateItem(cellText(row, Item))) {
        picker->hide();
        return;
    }
    QTableWidget *grid = ui->DBGrid1;
    const QRect cell = grid->visualRect(grid->model()->index(row, Value));
    // The cell's rectangle is in viewport coordinates and is mapped into Panel1's, placing the
    // picker over the 取值 cell with the cell's size.
    picker->setGeometry(QRect(grid->viewport()->mapTo(ui->Panel1, cell.topLeft()), cell.size()));
    picker->show();
    // Raised so that it is drawn above the grid.
    picker->raise();
}

void ConditionGridForm::takePickedDate()
{
    const int row = ui->DBGrid1->currentRow();
    if (row >= 0) {
        // The text is formed from the row's item and operator as well as the date, so the same
        // date can be written differently per condition.
        const QString value = ConditionGrid::pickedValue(cellText(row, Item), cellText(row, Operator),
                                                         ui->DateTimePicker1->dateTime());
        ui->DBGrid1->item(row, Value)->setText(value);
    }
    ui->DateTimePicker1->hide();
}

void ConditionGridForm::reloadStoredConditions()
{
    QList<Condition> stored;
    QString error;
    // On failure the grid keeps its rows.
    if (!ConditionGrid::storedConditions(&stored, &error)) {
        warn(error);
        return;
    }
    setRows(stored);
}

void ConditionGridForm::goToFirst()
{
    moveTo(0);
}

void ConditionGridForm::goToPrevious()
{
    moveTo(ui->DBGrid1->currentRow() - 1);
}

void ConditionGridForm::goToNext()
{
    moveTo(ui->DBGrid1->currentRow() + 1);
}

void ConditionGridForm::goToLast()
{
    moveTo(ui->DBGrid1->rowCount() - 1);
}

void ConditionGridForm::addCondition()
{
    // A new row takes the first relation, the first item (empty when there are none), the operator
    // 包含 and an empty value, and becomes current.
    appendRow({ConditionGrid::relations().first(), m_items.value(0), QStringLiteral("包含"), QString()});
    moveTo(ui->DBGrid1->rowCount() - 1);
}

void ConditionGridForm::deleteCondition()
{
    const int row = ui->DBGrid1->currentRow();
    if (row < 0)
        return;
    ui->DBGrid1->removeRow(row);
    // The row that took the deleted one's place becomes current; deleting the last row selects the
    // new last one, and an empty grid hides the picker.
    moveTo(row);
}

void ConditionGridForm::runQuery()
{
    // A message is shown whether or not the query ran; the condition is kept and the dialog
    // accepted only when it ran, so condition() stays empty after a cancel.
    const ConditionGrid::RunOutcome outcome = ConditionGrid::run(rows(), *m_source, m_list);
    if (!outcome.message.isEmpty())
        warn(outcome.message);
    if (outcome.ran) {
        m_condition = outcome.condition;
        accept();
    }
}

void ConditionGridForm::exitForm()
{
    reject();
}

void ConditionGridForm::warn(const QString &text)
{
    MessageLayer::show(this, QStringLiteral("信息提示"), text, MessageLayer::Icon::Warning, QMessageBox::Yes);
}

void ConditionGridForm::keyPressEvent(QKeyEvent *event)
{
    // Only keys no control took come here: the form does not look at its controls' keys first.
    int key = 0;
    // Return and Enter both become KeyCode::Enter and Tab becomes KeyCode::Tab; any other key
    // leaves 0 and goes straight to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = KeyCode::Enter;
    else if (event->key() == Qt::Key_Tab)
        key = KeyCode::Tab;
    if (key != 0) {
        const int original = key;
        EnterKeyNavigate(focusWidget() ? focusWidget() : this, this, key, event->modifiers());
        // EnterKeyNavigate may change key; a changed value counts as handled and the event stops
        // here, an unchanged one goes on to QDialog.
        if (key != original) {
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void ConditionGridForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Re-centred on its own screen after every resize, so a size set later still leaves it in the
    // middle; screen() can be null.
    if (const QScreen *shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
}

int ShowConditionGrid(QWidget *parent, ListSource *source, WindowedListModel *list)
{
    ConditionGridForm form(source, list, parent);
    // The form lives on the stack for the modal run; the result is Accepted only when runQuery
    // accepted it.
    return ModalRunner::run(form);
}

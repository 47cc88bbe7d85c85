/*
 * Lists one row per column of the caller's list: position, caption, shown flag and a hidden name,
 * from a statement run with the table name. Each double-click, move up or move down becomes a
 * ColumnChooser call. After each call, followOutcome shows its message and, when something was
 * stored, lists the rows again and puts the cursor back on the same column, found by its name.
 * Confirm hands the source and list model to ColumnChooser::applyToList.
 */
#include "frame/forms/columnchooserform.h"
#include "frame/listbuilders.h"

#include "ui_columnchooserform.h"

#include "frame/columnchooser.h"
#include "frame/datamodule.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {
// Positions of the listed statement's result columns; Name is hidden in the grid and identifies
// the column in every call.
enum Column { Position, Caption, Shown, Name };
const QString KCaption = QStringLiteral("信息提示");
} // namespace

ColumnChooserForm::ColumnChooserForm(ListSource *source, WindowedListModel *list, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ColumnChooserForm>()), m_source(source), m_list(list)
{
    setUp();
}

void ColumnChooserForm::setUp()
{
    ui->setupUi(this);
    // No close box: the operator leaves through "取消"; the chooser stays above the list it edits.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    m_rows = new QSqlQueryModel(this);
    ui->DBGrid1->setModel(m_rows);
    ui->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->DBGrid1->verticalHeader()->hide();

    // A double-click toggles the shown flag, since edit triggers are turned off in the grid.
    connect(ui->DBGrid1, &QTableView::doubleClicked, this, [this] { toggleColumnShown(); });
    bindHandlers(this, {{"BitBtn1", &ColumnChooserForm::moveColumnUp},
                        {"BitBtn2", &ColumnChooserForm::moveColumnDown},
                        {"BitBtn3", &ColumnChooserForm::applyColumns},
                        {"BitBtn4", &ColumnChooserForm::cancel}});
    listColumns();
}

ColumnChooserForm::~ColumnChooserForm() = default;

QString ColumnChooserForm::table() const
{
    return m_source->table;
}

QString ColumnChooserForm::keyColumn() const
{
    // The source's order column is what toggleShown receives as the key column.
    return m_source->orderColumn;
}

bool ColumnChooserForm::listRows()
{
    QSqlQuery q(DM().mainConnect());
    // With the main connection down or a failed statement, the grid is emptied. False then stops
    // listColumns before the count and current row are set.
    if (!DM().isMainConnected() || !execBound(q, ColumnChooser::listStatement(), {table()}, nullptr)) {
        m_rows->clear();
        return false;
    }
    setListQuery(m_rows, std::move(q));
    // Header titles are set after the query is in place, because the model's columns come from it.
    m_rows->setHeaderData(Position, Qt::Horizontal, QStringLiteral("序号"));
    m_rows->setHeaderData(Caption, Qt::Horizontal, QStringLiteral("项目名称"));
    m_rows->setHeaderData(Shown, Qt::Horizontal, QStringLiteral("显示"));
    ui->DBGrid1->setColumnHidden(Name, true);
    return true;
}

void ColumnChooserForm::listColumns()
{
    if (!listRows())
        return;
    ui->Panel1->setText(QStringLiteral("共%1条").arg(m_rows->rowCount()));
    // Row 0 becomes current; setCurrentRow ignores it when the list is empty.
    setCurrentRow(0);
}

QString ColumnChooserForm::cell(int row, int column) const
{
    return m_rows->index(row, column).data().toString();
}

int ColumnChooserForm::rowOf(const QString &column) const
{
    // A linear search by name. Rows are listed again after each change, so an earlier row number
    // may point at another column.
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (cell(row, Name) == column)
            return row;
    }
    return -1;
}

void ColumnChooserForm::setCurrentRow(int row)
{
    if (row >= 0 && row < m_rows->rowCount())
        ui->DBGrid1->setCurrentIndex(m_rows->index(row, Caption));
}

int ColumnChooserForm::currentRow() const
{
    // Gives -1 when the grid has no current index; each action then does nothing.
    return ui->DBGrid1->currentIndex().isValid() ? ui->DBGrid1->currentIndex().row() : -1;
}

// After a stored change the rows are listed again and the changed row stays current.
void ColumnChooserForm::followOutcome(const ColumnChooser::Outcome &outcome, const QString &column)
{
    if (!outcome.message.isEmpty())
        MessageLayer::warning(this, KCaption, outcome.message);
    if (!outcome.changed)
        return;
    listRows();
    setCurrentRow(rowOf(column));
}

void ColumnChooserForm::toggleColumnShown()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString column = cell(row, Name);
    const ColumnChooser::Outcome outcome =
        ColumnChooser::toggleShown(table(), column, cell(row, Caption), cell(row, Shown), keyColumn());
    followOutcome(outcome, column);
}

void ColumnChooserForm::moveCurrent(bool up)
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString column = cell(row, Name);
    const ColumnChooser::Outcome outcome =
        ColumnChooser::move(table(), column, m_rows->index(row, Position).data(),
                            up ? ColumnChooser::Direction::Up : ColumnChooser::Direction::Down);
    followOutcome(outcome, column);
}

void ColumnChooserForm::moveColumnUp()
{
    moveCurrent(true);
}

void ColumnChooserForm::moveColumnDown()
{
    moveCurrent(false);
}

void ColumnChooserForm::applyColumns()
{
    try {
        // The source and the list model are changed only here; moves and toggles already stored
        // stay even when the dialog is cancelled.
        ColumnChooser::applyToList(m_source, m_list);
    } catch (const DbError &e) {
        MessageLayer::warning(this, KCaption, e.message());
    }
}

void ColumnChooserForm::cancel()
{
    reject();
}

int ShowColumnChooser(QWidget *parent, ListSource *source, WindowedListModel *list)
{
    ColumnChooserForm form(source, list, parent);
    return ModalRunner::run(form);
}

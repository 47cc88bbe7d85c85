#include "frame/forms/recordtoolbar.h"

#include <QAbstractItemView>
#include <QTableView>

int RecordToolBar::currentRow() const
{
    const QModelIndex current = m_listGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RecordToolBar::goToFirst()
{
    moveTo(0);
}

// From no current row, 前项 and 后项 both reach the first row.
void RecordToolBar::goToPrevious()
{
    moveTo(currentRow() - 1);
}

void RecordToolBar::goToNext()
{
    moveTo(currentRow() + 1);
}

void RecordToolBar::goToLast()
{
    const QAbstractItemModel *list = m_listGrid->model();
    moveTo(list ? list->rowCount() - 1 : -1);
}

void RecordToolBar::moveTo(int row)
{
    const QAbstractItemModel *list = m_listGrid->model();
    if (!list || list->rowCount() == 0)
        return;
    row = qBound(0, row, list->rowCount() - 1);
    auto *table = qobject_cast<QTableView *>(m_listGrid);
    int column = qMax(0, m_listGrid->currentIndex().column());
    // A cursor on a hidden column would leave the keys nowhere to go.
    if (table && table->isColumnHidden(column)) {
        column = 0;
        while (column < list->columnCount() - 1 && table->isColumnHidden(column))
            ++column;
    }
    m_listGrid->setCurrentIndex(list->index(row, column));
    if (m_marking == Marking::WholeRow && table)
        table->selectRow(row);
}

/*
 * A proxy shows the read-only list unchanged except for one row, known by its key, whose typed but
 * unstored values it overlays, together with the values that row was listed with. While a mark
 * column is set, the first typing into a row also adds the mark value. Cells are editable only
 * while editing is on, outside locked columns and never in the last (key) column.
 */
#include "reports/weighingbrowseredit.h"

BrowserEditModel::BrowserEditModel(QObject *parent) : QIdentityProxyModel(parent) {}

// The cells' flags are asked for as they are edited: no reset, which would take the grid's current row
// away, so that an arrow key after 修改 would move from the first row instead of the one chosen.
void BrowserEditModel::setEditing(bool on)
{
    m_editing = on;
}

void BrowserEditModel::setMark(const QString &column, const QString &value)
{
    m_markColumn = column;
    m_markValue = value;
}

// Reads the last listed column from the source, past any pending value, so a row's key is always
// the stored one.
QVariant BrowserEditModel::keyOf(int row) const
{
    if (row < 0 || row >= rowCount() || m_names.isEmpty())
        return {};
    return QIdentityProxyModel::data(index(row, int(m_names.size()) - 1), Qt::EditRole);
}

QString BrowserEditModel::value(int row, const QString &column) const
{
    const int c = columnOf(column);
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    return data(index(row, c), Qt::EditRole).toString();
}

// A row with another key drops the values held before, so only one row is pending at a time. The
// listed value of each column is taken on its first typing and not on later ones.
void BrowserEditModel::setPending(int row, const QString &column, const QString &value)
{
    const QVariant key = keyOf(row);
    if (!key.isValid())
        return;
    if (m_pendingKey != key) {
        m_pending.clear();
        m_listed.clear();
        m_pendingKey = key;
    }
    const int c = columnOf(column);
    if (c >= 0 && !m_listed.contains(column))
        m_listed.insert(column, QIdentityProxyModel::data(index(row, c), Qt::EditRole));
    m_pending.insert(column, value);
    if (c >= 0)
        emit dataChanged(index(row, c), index(row, c));
}

void BrowserEditModel::dropPending()
{
    m_pending.clear();
    m_listed.clear();
    m_pendingKey = QVariant();
}

QVariant BrowserEditModel::data(const QModelIndex &index, int role) const
{
    // The overlay is checked by key and not by row number, so it follows the record if the list
    // moves it.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && !m_pending.isEmpty() && index.isValid()) {
        const QString name = m_names.value(index.column());
        if (m_pending.contains(name) && keyOf(index.row()) == m_pendingKey)
            return m_pending.value(name);
    }
    return QIdentityProxyModel::data(index, role);
}

bool BrowserEditModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A value typed into a row, then the mark once for that row: a second typing finds the mark
    // already pending.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    setPending(index.row(), m_names.value(index.column()), value.toString());
    // The mark goes with the row typed into.
    if (!m_markColumn.isEmpty() && !m_pending.contains(m_markColumn))
        setPending(index.row(), m_markColumn, m_markValue);
    return true;
}

Qt::ItemFlags BrowserEditModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    const QString name = m_names.value(index.column());
    // The last column is the key and is never editable.
    if (m_editing && index.isValid() && index.column() < int(m_names.size()) - 1 && !m_locked.contains(name))
        f |= Qt::ItemIsEditable;
    return f;
}

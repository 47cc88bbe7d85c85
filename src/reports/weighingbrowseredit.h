#pragma once

#include <QIdentityProxyModel>
#include <QMap>
#include <QSet>
#include <QStringList>

// The browser's grid over its read-only list: while editing, typed values of one row are held here
// (known by the row's key) until they are stored, with the values that row was listed with when each was
// first typed; locked columns take no typing. After a store the list is read again, so the grid shows
// what the database holds. Switching editing on or off leaves the grid's current row where it is.
class BrowserEditModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit BrowserEditModel(QObject *parent = nullptr);

    // The listed column names in model order (the hidden key last).
    void setColumnNames(const QStringList &names) { m_names = names; }
    const QStringList &columnNames() const { return m_names; }
    int columnOf(const QString &name) const { return int(m_names.indexOf(name)); }

    void setEditing(bool on);
    bool editing() const { return m_editing; }
    void lock(const QString &column) { m_locked.insert(column); }
    void unlock(const QString &column) { m_locked.remove(column); }
    bool locked(const QString &column) const { return m_locked.contains(column); }
    void clearLocks() { m_locked.clear(); }

    // The key (流水号) of a row; invalid for no row.
    QVariant keyOf(int row) const;
    // The row's value of a column as the grid shows it (typed or stored); empty when not listed.
    QString value(int row, const QString &column) const;
    // Sets a value of the row as if typed, locks aside.
    void setPending(int row, const QString &column, const QString &value);
    // A value that goes with every row the operator types into (the "修改" mark); none when empty.
    void setMark(const QString &column, const QString &value);

    QVariant pendingKey() const { return m_pendingKey; }
    const QMap<QString, QString> &pending() const { return m_pending; }
    // The pending row's values as listed, for the columns typed (a column the list does not show has
    // none).
    const QMap<QString, QVariant> &listed() const { return m_listed; }
    QString markColumn() const { return m_markColumn; }
    void dropPending();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_names;
    QSet<QString> m_locked;
    bool m_editing = false;
    QVariant m_pendingKey;
    QMap<QString, QString> m_pending;
    QMap<QString, QVariant> m_listed;
    QString m_markColumn;
    QString m_markValue;
};

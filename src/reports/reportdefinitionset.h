#pragma once

#include "frame/loadedrow.h"
#include "reports/reportdefinition.h"

#include <QAbstractTableModel>
#include <QVariantList>
#include <QVector>

// The listed report definitions (jl_bbgl) with a current row and the edit buffer that the definition
// form fills: browse, edit (the current row) or insert (a new row). The listing statement is kept, so the
// next opening of the report manager lists what the last one listed.
class ReportDefinitionSet : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    enum Column { Bbbh, Bblxbh, Bbmc, Bbms, Bbsql, Bblj, Bbdx, Jdm, ColumnCount };

    // Listing statements of the program with their bound values. Reopening drops an unposted edit.
    bool open(const QString &sql, const QVariantList &binds, QString *error);
    bool reopen(QString *error);
    QString statement() const { return m_sql; }
    QVariantList statementBinds() const { return m_binds; }

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const ReportDefinition &at(int row) const { return m_rows.at(row); }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // The current row; an empty definition when the list is empty.
    ReportDefinition current() const;

    State state() const { return m_state; }
    ReportDefinition &buffer() { return m_buffer; }
    void append();
    // False when there is no current row to edit.
    bool edit();
    // Stores the buffer (insert or update); afterwards the stored row, as the database then holds it, is
    // current and the state is browse. An update writes only the fields changed since the row was listed:
    // where another station changed such a field meanwhile, `ask` decides (without it the stored value
    // stays); a row deleted meanwhile is refused. On failure the state stays as it was, with the message
    // in `error`.
    bool post(QString *error, const LoadedRow::Asker &ask = {});
    void cancel();
    // Deletes the current row from jl_bbgl; false with a reason on an empty list or a database error.
    bool deleteCurrent(QString *error);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    const ReportDefinition &shown(int row) const;
    // Row `row` as `record` holds it, the list and the loaded copy alike.
    void take(int row, const QSqlRecord &record);

    QString m_sql = QStringLiteral("SELECT * FROM JL_BBGL");
    QVariantList m_binds;
    QVector<ReportDefinition> m_rows;
    QVector<LoadedRow::Snapshot> m_loaded; // each listed row as stored, which an update is decided on
    int m_current = -1;
    State m_state = State::Browse;
    ReportDefinition m_buffer;
};

// The one definition set of the process (DM.reportDefinitions).
ReportDefinitionSet &reportDefinitions();

#pragma once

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
    // Stores the buffer (insert or update); afterwards the stored row is current and the state is browse.
    // On failure the state stays as it was, with the database's message in `error`.
    bool post(QString *error);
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

    QString m_sql = QStringLiteral("SELECT * FROM JL_BBGL");
    QVariantList m_binds;
    QVector<ReportDefinition> m_rows;
    int m_current = -1;
    State m_state = State::Browse;
    ReportDefinition m_buffer;
};

// The one definition set of the process (DM.reportDefinitions).
ReportDefinitionSet &reportDefinitions();

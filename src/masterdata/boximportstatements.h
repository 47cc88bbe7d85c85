#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

struct sqlite3;

// The statements an import writes with, prepared once for the whole import. A failure is thrown as a
// Failure naming the line it stopped at.
namespace BoxImport {

// insert into <table> (<columns>) values (?, ...)
QString insertStatement(const QString &table, const QStringList &columns);

// A statement prepared once for the whole import and run once per line.
class Prepared
{
public:
    Prepared(const QSqlDatabase &db, const QString &sql);
    ~Prepared();
    void run(int number, const QVariantList &binds);
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
};

class EngineStatement;

// Rows inserted many to a statement, which costs far less per row than one statement each. A batch that
// fails is run again row by row, so that the failure names its line. `flush` stores what is pending.
class BatchedInsert
{
public:
    BatchedInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns);
    ~BatchedInsert();
    void add(int number, const QVariantList &values)
    {
        m_pending.append({number, values});
        if (m_pending.size() == m_rows)
            flush();
    }
    void flush();

private:
    bool engineBatch(QString *error);
    bool queryBatch(QString *error);

    QSqlDatabase m_db;
    sqlite3 *m_engine; // null: the rows go through QtSql
    QString m_table;
    QStringList m_columns;
    Prepared m_single;
    int m_rows;
    QList<QPair<int, QVariantList>> m_pending;
    std::unique_ptr<QSqlQuery> m_full, m_tail;
    QHash<const QSqlQuery *, int> m_preparedRows;
    std::unique_ptr<EngineStatement> m_fullEngine, m_tailEngine;
    qsizetype m_tailEngineRows = 0;
};

// The same row inserted once per line (the operation log of an import), many to a statement. Its values
// are bound once per statement and the statement is run again for each batch: binding a value costs more
// than inserting it. A batch that fails is run again row by row, so that the failure names its line.
class RepeatedInsert
{
public:
    RepeatedInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                   const QVariantList &values);
    void add(int number)
    {
        m_pending.append(number);
        if (m_pending.size() == m_rows)
            flush();
    }
    void flush();

private:
    std::unique_ptr<QSqlQuery> prepared(int rows) const;

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QVariantList m_values;
    Prepared m_single;
    int m_rows;
    QList<int> m_pending;
    std::unique_ptr<QSqlQuery> m_full, m_tail;
};

} // namespace BoxImport

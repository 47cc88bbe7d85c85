#include "masterdata/boximportstatements.h"

#include "frame/errorlog.h"
#include "masterdata/boximportlines.h"
#include "platform/sqldialect.h"

#include <QSqlError>

#include <algorithm>

#include <sqlite3.h>

namespace BoxImport {

namespace {

QString rowMarkers(qsizetype columns)
{
    return QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// insert into <table> (<columns>) values (?, ...), (?, ...) ...: `rows` rows of markers.
QString manyRowsStatement(const QString &table, const QStringList &columns, qsizetype rows)
{
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") values ") +
           QStringList(rows, rowMarkers(columns.size())).join(QStringLiteral(", "));
}

} // namespace

QString insertStatement(const QString &table, const QStringList &columns)
{
    return manyRowsStatement(table, columns, 1);
}

Prepared::Prepared(const QSqlDatabase &db, const QString &sql) : m_query(db)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw Failure{QStringLiteral("无法准备导入语句：") + m_query.lastError().text()};
}

Prepared::~Prepared()
{
    m_query.finish();
}

void Prepared::run(int number, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        m_query.bindValue(i, binds.at(i));
    if (!m_query.exec()) {
        WriteErrorLog(m_query.lastError().text(), QStringLiteral("BoxImport=>store"), m_query.lastQuery());
        throw Failure{lineText(number) + QStringLiteral("写入数据库失败：") + m_query.lastError().text()};
    }
}

// A statement stepped on the embedded engine itself. QtSql's binding names every marker and copies every
// value, which costs more than the engine's insert of it; here a text is handed over where it lies.
class EngineStatement
{
public:
    EngineStatement(sqlite3 *db, const QString &sql) : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw Failure{QStringLiteral("无法准备导入语句：") + error()};
    }
    ~EngineStatement() { sqlite3_finalize(m_statement); }
    EngineStatement(const EngineStatement &) = delete;
    EngineStatement &operator=(const EngineStatement &) = delete;

    // Bound as QtSql binds it: a null text or an invalid value is NULL. The value must outlive the run.
    void bind(int at, const QVariant &v)
    {
        switch (v.userType()) {
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(v.constData());
            if (text.isNull())
                sqlite3_bind_null(m_statement, at);
            else
                sqlite3_bind_text16(m_statement, at, text.constData(), int(text.size() * 2), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(m_statement, at, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_statement, at, v.toDouble());
            break;
        case QMetaType::UnknownType:
            sqlite3_bind_null(m_statement, at);
            break;
        default: {
            const QString text = v.toString();
            sqlite3_bind_text16(m_statement, at, text.constData(), int(text.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }
    // False with the engine's message; the statement is ready for the next run either way.
    bool run(QString *message)
    {
        const int result = sqlite3_step(m_statement);
        if (result != SQLITE_DONE)
            *message = error();
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return result == SQLITE_DONE;
    }

private:
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

BatchedInsert::BatchedInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_db(db), m_engine(SqlDialect::embeddedHandle(db)), m_table(table), m_columns(columns),
      m_single(db, insertStatement(table, columns)),
      // Well under the markers a statement may carry (999 in older SQLite, 2100 in SQL Server).
      m_rows(std::max(1, (m_engine ? 990 : 400) / int(columns.size())))
{}

BatchedInsert::~BatchedInsert() = default;

void BatchedInsert::flush()
{
    if (m_pending.isEmpty())
        return;
    QString error;
    if (!(m_engine ? engineBatch(&error) : queryBatch(&error))) {
        for (const auto &row : m_pending)
            m_single.run(row.first, row.second);
        throw Failure{QStringLiteral("写入数据库失败：") + error};
    }
    m_pending.clear();
}

bool BatchedInsert::engineBatch(QString *error)
{
    const bool full = m_pending.size() == m_rows;
    std::unique_ptr<EngineStatement> &batch = full ? m_fullEngine : m_tailEngine;
    if (!batch || (!full && m_tailEngineRows != m_pending.size())) {
        batch = std::make_unique<EngineStatement>(m_engine,
                                                  manyRowsStatement(m_table, m_columns, m_pending.size()));
        if (!full)
            m_tailEngineRows = m_pending.size();
    }
    int at = 1;
    for (const auto &row : m_pending)
        for (const QVariant &v : row.second)
            batch->bind(at++, v);
    return batch->run(error);
}

bool BatchedInsert::queryBatch(QString *error)
{
    std::unique_ptr<QSqlQuery> &batch = m_pending.size() == m_rows ? m_full : m_tail;
    if (!batch || m_preparedRows.value(batch.get()) != m_pending.size()) {
        batch = std::make_unique<QSqlQuery>(m_db);
        batch->setForwardOnly(true);
        if (!batch->prepare(manyRowsStatement(m_table, m_columns, m_pending.size())))
            throw Failure{QStringLiteral("无法准备导入语句：") + batch->lastError().text()};
        m_preparedRows.insert(batch.get(), int(m_pending.size()));
    }
    int at = 0;
    for (const auto &row : m_pending)
        for (const QVariant &v : row.second)
            batch->bindValue(at++, v);
    if (!batch->exec()) {
        *error = batch->lastError().text();
        return false;
    }
    batch->finish();
    return true;
}

RepeatedInsert::RepeatedInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                               const QVariantList &values)
    : m_db(db), m_table(table), m_columns(columns), m_values(values),
      m_single(db, insertStatement(table, columns)), m_rows(std::max(1, 400 / int(columns.size())))
{}

void RepeatedInsert::flush()
{
    if (m_pending.isEmpty())
        return;
    const bool full = m_pending.size() == m_rows;
    std::unique_ptr<QSqlQuery> &batch = full ? m_full : m_tail;
    if (!batch)
        batch = prepared(int(m_pending.size()));
    if (!batch->exec()) {
        const QString error = batch->lastError().text();
        for (int number : std::as_const(m_pending))
            m_single.run(number, m_values);
        throw Failure{QStringLiteral("写入数据库失败：") + error};
    }
    batch->finish();
    m_pending.clear();
}

std::unique_ptr<QSqlQuery> RepeatedInsert::prepared(int rows) const
{
    auto batch = std::make_unique<QSqlQuery>(m_db);
    batch->setForwardOnly(true);
    if (!batch->prepare(manyRowsStatement(m_table, m_columns, rows)))
        throw Failure{QStringLiteral("无法准备导入语句：") + batch->lastError().text()};
    int at = 0;
    for (int r = 0; r < rows; ++r)
        for (const QVariant &v : m_values)
            batch->bindValue(at++, v);
    return batch;
}

} // namespace BoxImport

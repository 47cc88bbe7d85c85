/*
 * Opens a separate read-write connection to an existing database and prepares each given statement
 * once. Each run() then steps them all to their end in order, reading every column of every row as
 * text. Repeated runs therefore pay only for stepping and reading.
 */
#include "statementreplay.h"

#include <sqlite3.h>

StatementReplay::StatementReplay(const QString &databasePath, const QStringList &statements)
{
    // Without SQLITE_OPEN_CREATE, a missing file fails here instead of becoming an empty database.
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return;
    }
    for (const QString &sql : statements) {
        sqlite3_stmt *statement = nullptr;
        // Preparing stops at the first failing statement; the statements prepared before it stay
        // in m_statements and are finalized by the destructor.
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(": ") + sql;
            return;
        }
        m_statements << statement;
    }
}

StatementReplay::~StatementReplay()
{
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

qint64 StatementReplay::run()
{
    qint64 rows = 0;
    for (sqlite3_stmt *statement : std::as_const(m_statements)) {
        const int columns = sqlite3_column_count(statement);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // Asking for the text and its length makes the engine convert each value to text;
                // the results themselves are discarded.
                sqlite3_column_text(statement, c);
                sqlite3_column_bytes(statement, c);
            }
            ++rows;
        }
        // Each statement is reset so that the next run() starts it from the beginning, even after
        // a failed step.
        sqlite3_reset(statement);
        if (step != SQLITE_DONE)
            return -1;
    }
    return rows;
}

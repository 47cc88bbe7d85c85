#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

// The baseline of a path that reads through the program's layers: the very statements the path ran (as
// the engine traced them, bound values in place), prepared once on a connection of their own to the
// same file and stepped through the sqlite3 C interface, every column of every row read as text.
class StatementReplay
{
public:
    StatementReplay(const QString &databasePath, const QStringList &statements);
    ~StatementReplay();
    StatementReplay(const StatementReplay &) = delete;
    StatementReplay &operator=(const StatementReplay &) = delete;

    // Empty when every statement was prepared; otherwise the engine's message.
    QString error() const { return m_error; }
    // Runs every statement once to its end; the rows read, or -1 when a step failed.
    qint64 run();

private:
    sqlite3 *m_db = nullptr;
    QList<sqlite3_stmt *> m_statements;
    QString m_error;
};

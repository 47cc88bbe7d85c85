#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;
struct sqlite3_stmt;

// A statement that a QSqlQuery keeps prepared on an embedded (SQLite) connection, bound and stepped on
// the engine's own handle. For the short statements a station runs for every vehicle, QtSql's cost per
// bound value (a hashed placeholder name each) and per value handed back is larger than the engine's
// work. Values go in and come back exactly as QSqlQuery binds and returns them: a null string binds
// NULL and an empty one '', whole numbers come back as qlonglong, reals as double, NULL as a null
// QString variant. The query keeps owning the statement, so closing the connection finalizes it.
class SqliteStatement
{
public:
    // The engine's statement that `query` holds prepared, or null when its connection is not SQLite's
    // or nothing is prepared; the caller then runs the query through QtSql.
    static sqlite3_stmt *handleOf(const QSqlQuery &query);

    explicit SqliteStatement(sqlite3_stmt *statement) : m_statement(statement) {}
    // Resets the statement: a read left open would keep the file's read lock.
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds `binds` by position and runs the statement to its first row, as QSqlQuery::exec does.
    bool exec(const QVariantList &binds, QString *error);
    // The first call stays on the row exec reached; later calls step on.
    bool next(QString *error = nullptr);
    int columnCount() const;
    QVariant value(int column) const;
    // A value of the row as the engine holds it, with no QVariant or QString made: an export that writes
    // text reads a million rows at the engine's own pace. Texts are UTF-8; bytes stay valid until the
    // next step.
    struct Cell
    {
        enum Kind : char { Null, Integer, Real, Text, Blob };
        Kind kind = Null;
        qint64 integer = 0;
        double real = 0;
        const char *bytes = nullptr;
        int size = 0;
        // The value as value() gives it.
        QVariant toVariant() const;
    };
    Cell cell(int column) const;
    // The rows the last insert, update or delete of the connection changed.
    int numRowsAffected() const;
    void finish();

private:
    enum class State { Idle, FirstRow, OnRow, Done };

    QString errorText(const char *what) const;

    sqlite3_stmt *m_statement;
    // Texts and blobs are bound without a copy: the values stay here until the statement is reset.
    QVariantList m_binds;
    State m_state = State::Idle;
};

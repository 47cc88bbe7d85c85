/*
 * Drives an SQLite prepared statement taken from a QSqlQuery directly through the engine's C API,
 * binding and reading values the way QtSql's SQLite driver does. handleOf() extracts the raw
 * statement from a query. exec() binds a list of values and takes the first step; next() walks the
 * rows, value() and cell() read the current one, and finish() resets the statement and drops its
 * bindings. Some engine bindings point into m_binds, the copy of the bound values, which therefore
 * lives until finish(). m_state says whether a stepped row awaits its first next(), a row is
 * current, or the rows are done.
 */
#include "platform/sqlitestatement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUuid>

#include <sqlite3.h>

namespace {

// QtSql binds NULL for a null variant and for a variant holding a null string, byte array, date, time,
// date-time or UUID; an empty but not null string is ''.
bool boundAsNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    // In Qt 6 isNull() is false for a variant holding a null QString and the like, so those types
    // are inspected directly.
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(value.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(value.constData())->isNull();
    case QMetaType::QUuid:
        return static_cast<const QUuid *>(value.constData())->isNull();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt *statement, int place, const QString &text, sqlite3_destructor_type keep)
{
    // The length is in bytes, so 5 characters give 10; `keep` says whether the engine may point
    // into the string or must copy it.
    return sqlite3_bind_text16(statement, place, text.constData(), int(text.size() * sizeof(QChar)), keep);
}

// The binding QtSql's SQLite driver gives each kind of value.
int bindValue(sqlite3_stmt *statement, int place, const QVariant &value)
{
    if (boundAsNull(value))
        return sqlite3_bind_null(statement, place);
    // QString and QByteArray are bound with SQLITE_STATIC, pointing into the variant's data, which
    // must outlive the binding; computed texts use SQLITE_TRANSIENT and are copied.
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        return sqlite3_bind_blob(statement, place, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    // Bool binds as 0 or 1.
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, place, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, place, value.toDouble());
    // UInt goes through the 64-bit call, so values above 2147483647 stay positive.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, place, value.toLongLong());
    case QMetaType::QDateTime:
        return bindText(statement, place, value.toDateTime().toString(Qt::ISODateWithMs), SQLITE_TRANSIENT);
    case QMetaType::QTime:
        return bindText(statement, place, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                        SQLITE_TRANSIENT);
    case QMetaType::QString:
        return bindText(statement, place, *static_cast<const QString *>(value.constData()), SQLITE_STATIC);
    default:
        // Any other type, QDate included, is bound as its toString() text.
        return bindText(statement, place, value.toString(), SQLITE_TRANSIENT);
    }
}

} // namespace

sqlite3_stmt *SqliteStatement::handleOf(const QSqlQuery &query)
{
    const QSqlDriver *driver = query.driver();
    // Null unless the query runs on an open SQLite driver and has a result.
    if (!driver || !driver->isOpen() || driver->dbmsType() != QSqlDriver::SQLite || !query.result())
        return nullptr;
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

SqliteStatement::~SqliteStatement()
{
    finish();
}

QString SqliteStatement::errorText(const char *what) const
{
    // As QSqlError::text() words the driver's errors: the engine's message, then what failed, in the
    // driver's own words from Qt's catalogue.
    sqlite3 *db = sqlite3_db_handle(m_statement);
    // The engine's message, a space, then Qt's translated phrase for the failed step.
    return QString::fromUtf8(sqlite3_errmsg(db)) + QLatin1Char(' ') +
           QCoreApplication::translate("QSQLiteResult", what);
}

bool SqliteStatement::exec(const QVariantList &binds, QString *error)
{
    // Drops the previous run's state and bindings, so exec() may be called again on the same
    // statement.
    finish();
    // QtSql may have left the statement on a row of its own.
    sqlite3_reset(m_statement);
    // Checked before anything is bound: a mismatch leaves the statement untouched and gives Qt's
    // own message.
    if (sqlite3_bind_parameter_count(m_statement) != binds.size()) {
        if (error)
            *error = QCoreApplication::translate("QSQLiteResult", "Parameter count mismatch");
        return false;
    }
    // Copied before binding; the engine is pointed at this copy, not at the caller's list.
    m_binds = binds;
    for (int i = 0; i < m_binds.size(); ++i) {
        // Places are 1-based; a failed bind clears every binding through finish().
        if (bindValue(m_statement, i + 1, m_binds.at(i)) != SQLITE_OK) {
            if (error)
                *error = errorText("Unable to bind parameters");
            finish();
            return false;
        }
    }
    // One step here makes errors surface from exec(); a row found waits for the first next().
    switch (sqlite3_step(m_statement)) {
    case SQLITE_ROW:
        m_state = State::FirstRow;
        return true;
    case SQLITE_DONE:
        // No rows, as for an insert or update: next() returns false at once.
        m_state = State::Done;
        return true;
    default:
        sqlite3_reset(m_statement);
        if (error)
            *error = errorText("Unable to fetch row");
        finish();
        return false;
    }
}

bool SqliteStatement::next(QString *error)
{
    // FirstRow only reports the row exec() already stepped onto; OnRow steps on; Idle and Done
    // have nothing more.
    switch (m_state) {
    case State::FirstRow:
        m_state = State::OnRow;
        return true;
    case State::OnRow:
        break;
    case State::Idle:
    case State::Done:
        return false;
    }
    const int step = sqlite3_step(m_statement);
    if (step == SQLITE_ROW)
        return true;
    // A step error resets the statement and fills `error`. Either way the state becomes Done, so
    // later calls return false without stepping.
    if (step != SQLITE_DONE) {
        sqlite3_reset(m_statement);
        if (error)
            *error = errorText("Unable to fetch row");
    }
    m_state = State::Done;
    return false;
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QVariant SqliteStatement::value(int column) const
{
    // Reads only after next() has reported a row; otherwise an invalid QVariant is returned.
    if (m_state != State::OnRow)
        return {};
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_NULL:
        // NULL is a null QString variant, as QtSql returns it.
        return QVariant(QMetaType::fromType<QString>());
    default:
        // The UTF-16 byte count is halved into characters.
        return QString(static_cast<const QChar *>(sqlite3_column_text16(m_statement, column)),
                       sqlite3_column_bytes16(m_statement, column) / int(sizeof(QChar)));
    }
}

SqliteStatement::Cell SqliteStatement::cell(int column) const
{
    // A Cell copies nothing: text and blobs point into the engine's buffer, which the next step,
    // reset or finish replaces.
    Cell c;
    if (m_state != State::OnRow)
        return c;
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        c.kind = Cell::Integer;
        c.integer = sqlite3_column_int64(m_statement, column);
        break;
    case SQLITE_FLOAT:
        c.kind = Cell::Real;
        c.real = sqlite3_column_double(m_statement, column);
        break;
    case SQLITE_NULL:
        break;
    case SQLITE_BLOB:
        c.kind = Cell::Blob;
        c.bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        c.size = sqlite3_column_bytes(m_statement, column);
        break;
    default:
        c.kind = Cell::Text;
        // Text is read as UTF-8 here, unlike value(), which reads UTF-16.
        c.bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        c.size = sqlite3_column_bytes(m_statement, column);
        break;
    }
    return c;
}

QVariant SqliteStatement::Cell::toVariant() const
{
    switch (kind) {
    case Integer:
        return qlonglong(integer);
    case Real:
        return real;
    case Text:
        return QString::fromUtf8(bytes, size);
    case Blob:
        return QByteArray(bytes, size);
    case Null:
        break;
    }
    // Null gives a null QString variant, matching value().
    return QVariant(QMetaType::fromType<QString>());
}

int SqliteStatement::numRowsAffected() const
{
    // sqlite3_changes counts the last completed insert, update or delete on the whole connection,
    // not only this statement.
    return sqlite3_changes(sqlite3_db_handle(m_statement));
}

void SqliteStatement::finish()
{
    // Nothing to release when no run has begun and nothing is bound.
    if (m_state == State::Idle && m_binds.isEmpty())
        return;
    sqlite3_reset(m_statement);
    // The bound texts point into m_binds; no later step may read them.
    sqlite3_clear_bindings(m_statement);
    m_binds.clear();
    // Until the next exec(), next(), value() and cell() report nothing.
    m_state = State::Idle;
}

#pragma once

#include <optional>

#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QSqlQuery;

// The shared database routines. Statements are fixed text with program-chosen names; every value
// that comes from an edit, a file or a scan is passed in `binds` (positional "?" markers).

// Connects the central database unless it is connected already (the string is then ignored); `error`,
// when given, gets why it failed.
bool ConnectDB(const QString &connectionString, QString *error = nullptr);

// Runs a statement that returns no rows; false when it failed (logged). `affected`, when given, gets the
// number of rows it changed.
bool ExecSQLStr(const QString &sql, const QVariantList &binds = {}, int *affected = nullptr);
bool LocExecSQLStr(const QString &sql, const QVariantList &binds = {});
// The opened shared query, or nullptr on failure (logged). The next call of the same routine reuses it.
QSqlQuery *SelectInfo(const QString &sql, const QVariantList &binds = {});
QSqlQuery *LocSelectInfo(const QString &sql, const QVariantList &binds = {});

// Runs `sql` on `query`, or tells the operator why it could not: true when the statement ran. When there
// is no open connection that is shown in a message box and the result is false; an error of the
// database itself is raised as DbError to the caller's handler. Nothing is logged.
bool OpenQueryOrTell(QSqlQuery &query, const QString &sql, const QVariantList &binds = {});
// True when `db` is not open, shown as OpenQueryOrTell shows it.
bool ClosedConnectionShown(const QSqlDatabase &db);
// The same for a statement that returns no rows.
bool ExecQueryOrTell(QSqlQuery &query, const QString &sql, const QVariantList &binds = {});

// The first field of the first row as text (empty when no row). Errors raise DbError.
QString GetFirstFieldText(const QString &sql, const QVariantList &binds = {});

// One OperateLog row for the logged-in operator at this station.
bool WriteOperateLog(const QString &typeCode, const QString &remark, const QString &accountNo = {});
// The statement and values of one operation-log row, for a caller that writes many rows through one
// prepared statement; nothing when the station has no number (written to the error log).
QString OperateLogInsert();
std::optional<QVariantList> OperateLogValues(const QString &typeCode, const QString &remark,
                                             const QString &accountNo = {});

// Runs `sql` on `query` with `binds`; false with the database's message in `error`.
bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &binds, QString *error);

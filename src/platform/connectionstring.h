#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QSqlDatabase;

// Connection strings in the stations' ADO form ("Provider=...;Data Source=...;..."), parsed and opened
// through QtSql: "Microsoft.Jet.OLEDB.4.0" is the embedded SQLite file named by Data Source,
// "SQLOLEDB.1" a SQL Server database through the ODBC driver (FreeTDS).
namespace ConnectionString {

using Pairs = QList<QPair<QString, QString>>;

// Values holding ";" or "=" (or starting with a quote) are quoted so that parse() gives them back.
QString quoteValue(const QString &value);
QString compose(const Pairs &pairs);
Pairs parse(const QString &text);
// The value of a key (case-insensitive), quotes removed.
QString value(const Pairs &pairs, const QString &key);

// Opens (or reopens) the named QtSql connection for `text`. A missing embedded file is not created;
// a file that is no database of ours fails. On failure `error` gets the reason. The connection string
// itself is never put into the error text, since it may carry a password.
bool open(const QString &connectionName, const QString &text, QString *error);

// Whether `error` from open() says that the embedded file is sound but kept locked by another station
// (longer than a connection waits); that message says what to do.
bool isLockedFailure(const QString &error);

} // namespace ConnectionString

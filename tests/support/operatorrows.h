#pragma once

#include <QString>
#include <QStringList>

// Operators and rights rows for tests, written straight into the central database.
namespace OperatorRows {

// An operator with its password enciphered as the login expects it, and granted menu rows ("√") for
// `menuCodes` in the given order.
void add(const QString &opNo, const QString &name, const QString &password, const QStringList &menuCodes);
// One function-right row for an operator.
void addFunction(const QString &opNo, const QString &code, const QString &allowed);
int operateLogCount(const QString &typeNo);
// The operator's OpPwd as stored; empty when there is no row.
QString storedPassword(const QString &opNo);

} // namespace OperatorRows

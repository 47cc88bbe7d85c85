#pragma once

#include <QString>
#include <QStringList>

// The column names of a table of the central connection, in the table's own order.
QStringList tableColumns(const QString &table);

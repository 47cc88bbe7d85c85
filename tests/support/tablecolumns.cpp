/*
 * Lists the field names that the main connection's record gives for a table; an unknown table
 * gives an empty list.
 */
#include "tablecolumns.h"

#include "frame/datamodule.h"

#include <QSqlRecord>

QStringList tableColumns(const QString &table)
{
    const QSqlRecord rec = DM().mainConnect().record(table);
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

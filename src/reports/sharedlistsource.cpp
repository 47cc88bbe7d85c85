/*
 * Copies a list source into the shared state field by field, turning its descending flag into the
 * order suffix "  DESC" or a blank "  ".
 */
#include "reports/sharedlistsource.h"

#include "frame/sharedstate.h"
#include "platform/windowedlistmodel.h"

void ShareListSource(const ListSource &source)
{
    SharedState &s = Shared();
    s.CurTableName = source.table;
    s.CurKeyColumn = source.orderColumn;
    s.CurOrderDir = source.descending ? QStringLiteral("  DESC") : QStringLiteral("  ");
    s.CurWhere = source.where;
    s.CurWhereParams = source.binds;
    s.ListColumnNames = source.columns;
    s.ListColumnCaptions = source.titles;
}

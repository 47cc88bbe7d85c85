#include "frame/finddialog.h"

#include "platform/windowedlistmodel.h"

namespace FindMatch {

namespace {
const QString KAnyPart = QStringLiteral("与项目内任何部分匹配");
const QString KWhole = QStringLiteral("匹配整个项目");
const QString KFromStart = QStringLiteral("从项目开始匹配");
const QString KFromEnd = QStringLiteral("从尾部开始匹配");
} // namespace

QStringList modes()
{
    return {KAnyPart, KWhole, KFromStart, KFromEnd};
}

BoundStatement condition(const QString &column, const QString &text, const QString &mode)
{
    BoundStatement s;
    const QString t = text.trimmed();
    const QString m = mode.trimmed();
    const QString like = QStringLiteral(" where ") + column + QStringLiteral(" like ?");
    const QString percent = QStringLiteral("%");
    // The two anchored modes are named from the item's point of view, the way the stations have
    // always used them: "从项目开始" keeps values ending with the text, "从尾部开始" values beginning with
    // it.
    if (m.isEmpty() || m == KAnyPart) {
        s.sql = like;
        s.binds << percent + t + percent;
    } else if (m == KWhole) {
        s.sql = QStringLiteral(" where ") + column + QStringLiteral("=?");
        s.binds << t;
    } else if (m == KFromStart) {
        s.sql = like;
        s.binds << percent + t;
    } else if (m == KFromEnd) {
        s.sql = like;
        s.binds << t + percent;
    }
    return s;
}

BoundStatement statement(const QStringList &columns, const QString &table, const QString &column,
                         const QString &text, const QString &mode)
{
    const BoundStatement where = condition(column, text, mode);
    return {QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table +
                where.sql,
            where.binds};
}

ListSource list(const QSqlDatabase &db, const QStringList &columns, const QString &table,
                const QString &column, const QString &text, const QString &mode)
{
    const BoundStatement where = condition(column, text, mode);
    ListSource source;
    source.table = table;
    source.columns = columns;
    source.where = where.sql;
    source.binds = where.binds;
    // The search has no order; its windows follow the table's key, so that none shows a row twice.
    source.keyColumn = ListStatements::uniqueKeyOf(db, table);
    source.text = statement(columns, table, column, text, mode).sql;
    return source;
}

ListSource list(const QSqlDatabase &db, const ListSource &listed, const QString &column, const QString &text,
                const QString &mode)
{
    return list(db, listed.columns, listed.table, column, text, mode);
}

} // namespace FindMatch

#include "frame/finddialog.h"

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

BoundStatement statement(const QStringList &columns, const QString &table, const QString &column,
                         const QString &text, const QString &mode)
{
    BoundStatement s{QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table,
                     {}};
    const QString t = text.trimmed();
    const QString m = mode.trimmed();
    const QString like = QStringLiteral(" where ") + column + QStringLiteral(" like ?");
    const QString percent = QStringLiteral("%");
    // The two anchored modes are named from the item's point of view, the way the stations have
    // always used them: "从项目开始" keeps values ending with the text, "从尾部开始" values beginning with it.
    if (m.isEmpty() || m == KAnyPart) {
        s.sql += like;
        s.binds << percent + t + percent;
    } else if (m == KWhole) {
        s.sql += QStringLiteral(" where ") + column + QStringLiteral("=?");
        s.binds << t;
    } else if (m == KFromStart) {
        s.sql += like;
        s.binds << percent + t;
    } else if (m == KFromEnd) {
        s.sql += like;
        s.binds << t + percent;
    }
    return s;
}

} // namespace FindMatch

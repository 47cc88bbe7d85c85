/*
 * Answers menu and function rights questions for the operators. Menu rights come from t_meun_t
 * rows and end up as a comma list that MenuCodeGranted searches. Function rights are read row by
 * row from t_meun_gn_t for the logged-in operator. In both tables a row grants only when its 允许
 * column holds the check mark.
 */
#include "frame/rights.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
const QString Granted = QStringLiteral("√");
}

QString FixedRightsList()
{
    return QStringLiteral(
        "A,A1,A2,A3,A5,B,B1,B2,B3,B4,B5,B7,C,C1,C2,C3,C4,C5,C6,C7,C8,C9,C10,C11,C12,C13,C14,C15,"
        "C17,D,D1,D2,D3,D4,D5,D7,D8,D9,D6,E,E1,E2,E3,E4");
}

bool MenuCodeGranted(const QString &rights, const QString &code)
{
    if (code.isEmpty())
        return false;
    // SkipEmptyParts drops the empty element before the leading comma that ReadOperatorRights
    // writes: ",B1,C10" gives B1 and C10, and the one-letter code "C" is then granted through C10.
    const QStringList elements = rights.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (code.size() == 1)
        return std::any_of(elements.begin(), elements.end(),
                           [&](const QString &e) { return e.startsWith(code); });
    return elements.contains(code);
}

QString ReadOperatorRights(const QString &opNo, bool *readOk)
{
    QSqlQuery *q =
        SelectInfo(QStringLiteral("Select 代码 from t_meun_t  where 允许=? and 操作员代码=? order by  序号"),
                   {Granted, opNo});
    if (readOk)
        *readOk = q != nullptr;
    QString rights;
    if (!q)
        return rights;
    while (q->next())
        rights += QLatin1Char(',') + q->value(0).toString();
    q->finish();
    return rights;
}

bool HasFunctionRight(const QString &code)
{
    QSqlQuery q(DM().mainConnect());
    try {
        if (!OpenQueryOrTell(q, QStringLiteral("select 允许 from t_meun_gn_t where 代码=? and  操作员代码=?"),
                             {code, Shared().CurOpNo}))
            return false;
    } catch (const DbError &) {
        return false;
    }
    const bool granted = q.next() && q.value(0).toString() == Granted;
    q.finish();
    return granted;
}

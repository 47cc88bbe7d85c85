/*
 * Reads single names from the Dictionary and Units tables and claims a SoftSystem station row for
 * this machine. The name reads share one helper that returns the first row's first column. The
 * claim runs its updates in one transaction on the main connection.
 */
#include "frame/stationinfo.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/mdpublic.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QString firstText(const QString &sql, const QVariant &bind)
{
    QSqlQuery *q = SelectInfo(sql, {bind});
    if (!q)
        return {};
    const QString text = q->next() ? q->value(0).toString() : QString();
    q->finish();
    return text;
}

} // namespace

QString GetTypeName(const QString &typeNo)
{
    return firstText(QStringLiteral("select TypeName from Dictionary where TypeNo=?"), typeNo);
}

QString GetUnitName(const QString &unitNo)
{
    bool isNumber = false;
    // The unit number is parsed first and bound as a number, so " 12" finds unit 12, while "A1"
    // returns empty without querying.
    const qlonglong number = unitNo.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return {};
    return firstText(QStringLiteral("select UnitName from Units where UnitNo=?"), number);
}

bool ClaimStation(const QString &oldSoftNo, const QString &newSoftNo, const QString &ipAddress)
{
    QSqlDatabase db = DM().mainConnect();
    if (!db.isOpen() || !db.transaction()) {
        WriteErrorLog(QStringLiteral("中心数据库没有连接，无法开始事务"),
                      QStringLiteral("mdPublic=>ExecSQLStr"),
                      QStringLiteral("公用执行非SELECT类SQL语句函数执行异常"));
        return false;
    }
    const bool changing = !oldSoftNo.isEmpty() && oldSoftNo != newSoftNo;
    bool ok = true;
    if (changing)
        ok = ExecSQLStr(QStringLiteral("update SoftSystem set IsUsing=0, IPAddress=? where SoftNo=?"),
                        {QString(), oldSoftNo});
    // Our own station may be claimed again; any other only while it is free.
    const QString claim =
        changing || oldSoftNo.isEmpty()
            ? QStringLiteral("update SoftSystem set IsUsing=1, IPAddress=? where SoftNo=? and IsUsing=0")
            : QStringLiteral("update SoftSystem set IsUsing=1, IPAddress=? where SoftNo=?");
    int claimed = 0;
    if (ok)
        ok = ExecSQLStr(claim, {ipAddress, newSoftNo}, &claimed);
    // claimed is the affected row count. It is 0 when newSoftNo does not exist or another machine
    // holds it, and that rolls back the release of the old station as well.
    if (ok && claimed != 1) {
        WriteErrorLog(QStringLiteral("系统编号%1不存在或已被其他站点使用").arg(newSoftNo),
                      QStringLiteral("mdPublic=>ExecSQLStr"),
                      QStringLiteral("公用执行非SELECT类SQL语句函数执行异常") + claim);
        ok = false;
    }
    if (ok && db.commit())
        return true;
    // Reached on any failure, including a failed commit; the rollback undoes both updates.
    db.rollback();
    return false;
}

/*
 * Finds which other plan in dict_jhgl already carries a task number, and builds the refusal
 * message shown when one does.
 */
#include "frame/plantasknumbers.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"

#include <QSqlQuery>
#include <QVariant>

TaskNumberUse TaskNumberHolder(QSqlDatabase db, const QString &taskNo, qlonglong serial)
{
    TaskNumberUse out;
    QSqlQuery q(db.isValid() ? db : DM().mainConnect());
    // Compared as the weighing's credit compares it (the column's collation), typed and trimmed.
    if (!execBound(
            q,
            QStringLiteral("select 计划单号 from dict_jhgl where (任务号 = ? or 任务号 = ?) and 流水号 <> ? "
                           "order by 流水号"),
            {taskNo, taskNo.trimmed(), serial}, &out.error))
        return out;
    out.ok = true;
    // Rows come ordered by 流水号, so when several other plans carry the number the holder reported
    // is the one with the lowest serial.
    out.held = q.next();
    if (out.held)
        out.holder = q.value(0).toString().trimmed();
    q.finish();
    return out;
}

QString taskNumberHeldMessage(const QString &taskNo, const QString &holder)
{
    return QStringLiteral("任务号“%1”已属于计划单“%2”，一个任务号只能属于一个计划单，请重新输入！")
        .arg(taskNo.trimmed(), holder);
}

#pragma once

#include <QSqlDatabase>
#include <QString>

// A task number belongs to one plan: a weighing credits every plan of dict_jhgl that carries its task
// number, so the plan form and the look-up list over the plans both refuse one that another plan holds.
struct TaskNumberUse
{
    bool ok = false; // false: the database could not be read (`error`)
    QString holder;  // the plan number of the plan that holds it
    bool held = false;
    QString error;
};
// Whether a plan other than the one with `serial` (0: a new plan) holds `taskNo`, as typed or trimmed;
// on the central connection when `db` is not given.
TaskNumberUse TaskNumberHolder(QSqlDatabase db, const QString &taskNo, qlonglong serial = 0);
// "任务号“T1”已属于计划单“JH0001”……"
QString taskNumberHeldMessage(const QString &taskNo, const QString &holder);

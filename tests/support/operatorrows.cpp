#include "operatorrows.h"

#include "frame/mdpublic.h"
#include "shell/passwordcheck.h"

#include <QSqlQuery>
#include <QTest>

namespace OperatorRows {

void add(const QString &opNo, const QString &name, const QString &password, const QStringList &menuCodes)
{
    QVERIFY(ExecSQLStr(
        QStringLiteral("insert into Operator (OpNo, OpName, OpPwd, CreateTime) values (?, ?, ?, ?)"),
        {opNo, name, password.isEmpty() ? QString() : StoredPasswordText(password),
         QStringLiteral("2024-05-01 08:00:00")}));
    int order = 1;
    for (const QString &code : menuCodes)
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into t_meun_t (允许, 菜单名称, 代码, 操作员代码, 现用名称, 序号) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("√"), code, code, opNo, code, order++}));
}

void addFunction(const QString &opNo, const QString &code, const QString &allowed)
{
    QVERIFY(ExecSQLStr(
        QStringLiteral("insert into t_meun_gn_t (允许, 功能名称, 代码, 操作员代码, 现用名称, 序号) "
                       "values (?, ?, ?, ?, ?, 1)"),
        {allowed, code, code, opNo, code}));
}

QString storedPassword(const QString &opNo)
{
    QSqlQuery *q = SelectInfo(QStringLiteral("select OpPwd from Operator where OpNo=?"), {opNo});
    const QString value = q && q->next() ? q->value(0).toString() : QString();
    if (q)
        q->finish();
    return value;
}

int operateLogCount(const QString &typeNo)
{
    QSqlQuery *q = SelectInfo(QStringLiteral("select count(*) from OperateLog where TypeNo=?"), {typeNo});
    if (!q || !q->next())
        return -1;
    const int n = q->value(0).toInt();
    q->finish();
    return n;
}

} // namespace OperatorRows

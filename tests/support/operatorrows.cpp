/*
 * Writes operator and rights rows through SqlKit into the central database and reads back a stored
 * password or a count of log rows; each failed insert fails the current test through QVERIFY.
 */
#include "operatorrows.h"

#include "shell/passwordcheck.h"
#include "sqlkit.h"

#include <QTest>

namespace OperatorRows {

void add(const QString &opNo, const QString &name, const QString &password, const QStringList &menuCodes)
{
    // An empty password is stored as NULL in OpPwd instead of being enciphered; the create time is
    // always the same fixed value.
    QVERIFY(SqlKit::exec(
        QStringLiteral("insert into Operator (OpNo, OpName, OpPwd, CreateTime) values (?, ?, ?, ?)"),
        {opNo, name, password.isEmpty() ? QString() : StoredPasswordText(password),
         QStringLiteral("2024-05-01 08:00:00")}));
    // Menu rows get 序号 1, 2, 3 … in the order of `menuCodes`, with the code also used as menu name
    // and current name; QVERIFY returns from add at the first failed insert, so later rows are not
    // written.
    int order = 1;
    for (const QString &code : menuCodes)
        QVERIFY(SqlKit::exec(
            QStringLiteral("insert into t_meun_t (允许, 菜单名称, 代码, 操作员代码, 现用名称, 序号) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("√"), code, code, opNo, code, order++}));
}

void addFunction(const QString &opNo, const QString &code, const QString &allowed)
{
    QVERIFY(SqlKit::exec(
        QStringLiteral("insert into t_meun_gn_t (允许, 功能名称, 代码, 操作员代码, 现用名称, 序号) "
                       "values (?, ?, ?, ?, ?, 1)"),
        {allowed, code, code, opNo, code}));
}

QString storedPassword(const QString &opNo)
{
    return SqlKit::text(QStringLiteral("select OpPwd from Operator where OpNo=?"), {opNo});
}

int operateLogCount(const QString &typeNo)
{
    return SqlKit::count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo=?"), {typeNo});
}

} // namespace OperatorRows

/*
 * Implements the shared database routines on top of the data module's long-lived queries. Each
 * routine takes one of DM()'s named queries and runs a prepared statement with positional binds
 * through execBound. ExecSQLStr, SelectInfo and their Loc variants log a failure through
 * execLogged. OpenQueryOrTell and GetFirstFieldText instead show a closed connection to the
 * operator or raise DbError. Because the queries are shared, a query handed back by SelectInfo
 * gets new rows on the next call. ConnectDB opens the main connection only once, then adds any
 * schema an older database lacks. The operation-log helpers build one OperateLog row from the
 * shared session state.
 */
#include "frame/mdpublic.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/operatormessages.h"
#include "platform/schemabuilder.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &binds, QString *error)
{
    // finish() releases any rows left from the previous use of this shared query before it is
    // prepared again.
    query.finish();
    if (!query.prepare(sql)) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // Values are bound in the order of the "?" markers in the statement.
    for (const QVariant &v : binds)
        query.addBindValue(v);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    return true;
}

namespace {

// What a database made by an older version lacks; without it the program still works, only slower
// (today's list reads itself again at every refresh, a drop-down list at its first use), so a failure
// is logged and the connection stays.
void addMissingSchema()
{
    QSqlDatabase db = DM().mainConnect();
    // Only a database of this system: a file of another program is not written to.
    if (!db.tables().contains(QStringLiteral("DICT_CZJL_first"), Qt::CaseInsensitive))
        return;
    // Both steps write their failure into why, and the || stops at the first failure, so the rows
    // are not added when the table could not be made.
    QString why;
    if (!SchemaBuilder::addMissingTable(db, QStringLiteral("record_changes"),
                                        QStringLiteral("215_todays_list.sql"), &why) ||
        !SchemaBuilder::addMissingRows(
            db, QStringLiteral("select 1 from record_changes where table_name='Dict_DWName'"),
            QStringLiteral("316_dictionary_changes.sql"), &why))
        WriteErrorLog(why, QStringLiteral("mdPublic=>ConnectDB"), QStringLiteral("变更计数表建立失败"));
}

} // namespace

bool ConnectDB(const QString &connectionString, QString *error)
{
    // A later call returns here at once, so its connection string is never used.
    if (DM().isMainConnected())
        return true;
    QString why;
    if (DM().openMain(connectionString, &why)) {
        addMissingSchema();
        return true;
    }
    // On failure the reason is logged and, when the caller asked for it, also returned through
    // error.
    WriteErrorLog(why, QStringLiteral("mdPublic=>ConnectDB"), QStringLiteral("无法连接服务器"));
    if (error)
        *error = why;
    return false;
}

namespace {

bool execLogged(QSqlQuery &query, const QString &sql, const QVariantList &binds, const QString &label,
                const QString &analysis)
{
    QString error;
    if (execBound(query, sql, binds, &error))
        return true;
    // The failed query is released so that the shared query holds nothing for its next caller, and
    // the full SQL text is appended to the logged analysis.
    query.finish();
    WriteErrorLog(error, label, analysis + sql);
    return false;
}

bool connectionOpen(const QSqlQuery &query)
{
    // A query made before its connection existed has no driver; the data module renews it on connect.
    return query.driver() && query.driver()->isOpen();
}

} // namespace

bool ExecSQLStr(const QString &sql, const QVariantList &binds, int *affected)
{
    QSqlQuery &query = DM().qryExec();
    if (!execLogged(query, sql, binds, QStringLiteral("mdPublic=>ExecSQLStr"),
                    QStringLiteral("公用执行非SELECT类SQL语句函数执行异常")))
        return false;
    // The count is read before finish() releases the query.
    if (affected)
        *affected = query.numRowsAffected();
    query.finish();
    return true;
}

bool LocExecSQLStr(const QString &sql, const QVariantList &binds)
{
    return execLogged(DM().LocQryExec(), sql, binds, QStringLiteral("mdPublic=>LocExecSQLStr"),
                      QStringLiteral("公用执行Access非SELECT类SQL语句函数执行异常"));
}

QSqlQuery *SelectInfo(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = DM().qryOpen();
    if (!execLogged(q, sql, binds, QStringLiteral("mdPublic=>SelectInfo"),
                    QStringLiteral("公用选择查询函数执行异常：")))
        return nullptr;
    // The shared query itself is returned, positioned before its first row; the caller reads it
    // with next() and must be done with it before SelectInfo runs again.
    return &q;
}

QSqlQuery *LocSelectInfo(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = DM().LocQryOpen();
    if (!execLogged(q, sql, binds, QStringLiteral("mdPublic=>LocSelectInfo"),
                    QStringLiteral("公用选择查询函数执行异常：")))
        return nullptr;
    return &q;
}

namespace {

void showClosedConnection()
{
    OperatorMessages::showMessage(nullptr, QStringLiteral("数据库连接没有打开，无法执行查询。"));
}

} // namespace

// Serves callers that hold a database rather than a query.
bool ClosedConnectionShown(const QSqlDatabase &db)
{
    if (db.isOpen())
        return false;
    showClosedConnection();
    return true;
}

bool OpenQueryOrTell(QSqlQuery &query, const QString &sql, const QVariantList &binds)
{
    // Checked first, so that a missing connection gives a message rather than a DbError; a query
    // with no driver also counts as closed.
    if (!connectionOpen(query)) {
        showClosedConnection();
        return false;
    }
    QString error;
    // Unlike execLogged, nothing is logged and the query is not finished: the database's message
    // reaches the caller as DbError.
    if (!execBound(query, sql, binds, &error))
        throw DbError(error);
    return true;
}

bool ExecQueryOrTell(QSqlQuery &query, const QString &sql, const QVariantList &binds)
{
    // Behaves exactly like OpenQueryOrTell and only gives statements that return no rows their own
    // name.
    return OpenQueryOrTell(query, sql, binds);
}

QString GetFirstFieldText(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &q = DM().ADODataSet_pub();
    QString error;
    if (!execBound(q, sql, binds, &error))
        throw DbError(error);
    QString result;
    // Only the first row is read: "select count(*) ..." gives the count as text, and no row gives
    // an empty string.
    if (q.next())
        result = q.value(0).toString();
    q.finish();
    return result;
}

QString OperateLogInsert()
{
    return QStringLiteral("insert into OperateLog (OpNo, TypeNo, DealTime, Remark, SoftNo, AccountNo) values "
                          "(?, ?, ?, ?, ?, ?)");
}

std::optional<QVariantList> OperateLogValues(const QString &typeCode, const QString &remark,
                                             const QString &accountNo)
{
    const SharedState &s = Shared();
    // The station number is a number column: an empty one cannot be stored, on any database.
    if (s.CurSoftNo.trimmed().isEmpty()) {
        WriteErrorLog(QStringLiteral("本站系统编号为空，操作日志无法写入"),
                      QStringLiteral("mdPublic=>ExecSQLStr"),
                      QStringLiteral("公用执行非SELECT类SQL语句函数执行异常") + OperateLogInsert());
        return std::nullopt;
    }
    bool isNumber = false;
    // A number is bound as qlonglong. Text that does not parse, such as "A1", is bound as the
    // original string and left for the database to accept or refuse. The date goes in as
    // yyyy-MM-dd text.
    const qlonglong softNo = s.CurSoftNo.trimmed().toLongLong(&isNumber);
    return QVariantList{s.CurOpNo,
                        typeCode,
                        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                        remark,
                        isNumber ? QVariant(softNo) : QVariant(s.CurSoftNo),
                        accountNo};
}

bool WriteOperateLog(const QString &typeCode, const QString &remark, const QString &accountNo)
{
    const std::optional<QVariantList> values = OperateLogValues(typeCode, remark, accountNo);
    // No statement runs when the values could not be built.
    return values && ExecSQLStr(OperateLogInsert(), *values);
}

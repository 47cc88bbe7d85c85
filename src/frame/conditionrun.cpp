#include "frame/conditionrun.h"

#include "frame/datamodule.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"

#include <QSqlQuery>
#include <QSqlQueryModel>

QString RunConditionIntoList(const BoundStatement &statement) {
    QSqlQueryModel *list = DM().qryOpenDs();
    QSqlQuery query(DM().mainConnect());
    QString message;
    try {
        if (OpenQueryShowError(query, statement.sql, statement.binds))
            list->clear();
        else
            setListQuery(list, std::move(query));
    } catch (const DbError &e) {
        list->clear();
        message = e.message();
    }
    SharedState &s = Shared();
    s.LastConditionSql = statement.sql;
    s.LastConditionParams = statement.binds;
    s.ConditionRerunFlag = QStringLiteral("1");
    return message;
}

/*
 * Opens a condition dialog's statement into a list, turning a database error thrown on the way
 * into a returned message, empty on success.
 */
#include "frame/conditionrun.h"

#include "frame/datamodule.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"

#include "platform/windowedlistmodel.h"

QString RunConditionIntoList(const BoundStatement &statement, WindowedListModel *list)
{
    QString message;
    try {
        OpenListOrTell(list, statement);
    } catch (const DbError &e) {
        message = e.message();
    }
    return message;
}

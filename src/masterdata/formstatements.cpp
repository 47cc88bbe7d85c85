/*
 * Runs the master-data forms' bound statements through the data module's helpers and shows the
 * fixed warning boxes for failed or empty writes. Each box has a single Yes button.
 */
#include "masterdata/formstatements.h"

#include "frame/datamodule.h"
#include "frame/loadedrow.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"

namespace FormStatements {

namespace {

void warn(QWidget *parent, const QString &text)
{
    MessageLayer::show(parent, QStringLiteral("信息提示"), text, MessageLayer::Icon::Warning,
                       QMessageBox::Yes);
}

} // namespace

bool open(QSqlQuery &query, const BoundStatement &statement, QWidget *parent)
{
    try {
        // OpenQueryOrTell may throw DbError. The error is caught and shown here, so callers only
        // ever see false.
        return OpenQueryOrTell(query, statement.sql, statement.binds);
    } catch (const DbError &e) {
        MessageLayer::showMessage(parent, e.message());
        return false;
    }
}

int exec(const BoundStatement &statement)
{
    int affected = 0;
    // -1 keeps a failed statement apart from one that ran and changed 0 rows.
    if (!ExecSQLStr(statement.sql, statement.binds, &affected))
        return -1;
    return affected;
}

QString saveFailedText()
{
    return QStringLiteral("保存失败，数据没有写入数据库！");
}

void saveFailed(QWidget *parent)
{
    warn(parent, saveFailedText());
}

void deleteFailed(QWidget *parent)
{
    warn(parent, QStringLiteral("删除失败，数据没有从数据库中删除！"));
}

void nothingChanged(QWidget *parent)
{
    warn(parent, LoadedRow::goneMessage());
}

void nothingDeleted(QWidget *parent)
{
    warn(parent, QStringLiteral("对不起，要删除的记录在数据库中已经不存在！"));
}

} // namespace FormStatements

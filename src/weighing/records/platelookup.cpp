#include "weighing/records/platelookup.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/operatormessages.h"
#include "platform/sqldialect.h"
#include "platform/sqlitestatement.h"
#include "platform/windowedlistmodel.h"
#include "weighing/records/entryfields.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace PlateLookup {

namespace {

// The plate is compared as it is stored: every save and 存皮 store it trimmed, and the column's
// collation ignores case, so the bare comparison finds the same rows and the column's index serves it
// (a function around the column would scan the table on every vehicle).
QString plateEquals(const QString &column)
{
    return column + QStringLiteral("=?");
}

} // namespace

QString plateCondition()
{
    return QStringLiteral("where ") + plateEquals(QStringLiteral("车号"));
}

void selectPlate(const QString &plate, ListSource *list)
{
    list->where = plateCondition();
    list->binds = {plate};
}

BoundStatement storedTareStatement(const QString &plate)
{
    return {QStringLiteral("select 皮重 from dict_pz where ") + plateEquals(QStringLiteral("编号")),
            {plate.trimmed()}};
}

namespace {

// Only the columns a second pass loads: the look-up runs for every vehicle.
const QStringList &loadedColumns()
{
    static const QStringList names = [] {
        QStringList n;
        for (const auto &field : secondPassFields()) {
            if (!n.contains(field.second))
                n << field.second;
        }
        return n;
    }();
    return names;
}

} // namespace

BoundStatement newestRecordStatement(const QSqlDatabase &db, const QString &plate)
{
    // The text depends only on the database's kind; it is made once per kind. A few columns decide
    // the pass: the database driver's cost grows with every column a statement hands back.
    const auto make = [&db] {
        return SqlDialect::selectTop(db, 1,
                                     QStringLiteral("流水号, 磅单号, 毛重, 皮重 from DICT_CZJL_first ") +
                                         plateCondition() + QStringLiteral(" order by 流水号 desc"));
    };
    if (SqlDialect::kindOf(db) == SqlDialect::Kind::SqlServer) {
        static const QString server = make();
        return {server, {plate.trimmed()}};
    }
    static const QString embedded = make();
    return {embedded, {plate.trimmed()}};
}

BoundStatement loadedRecordStatement(const QVariant &serial)
{
    static const QString sql = QStringLiteral("select ") + loadedColumns().join(QLatin1Char(',')) +
                               QStringLiteral(" from DICT_CZJL_first where 流水号=?");
    return {sql, {serial}};
}

namespace {

// Runs `statement` on the query kept prepared under `name` and hands back its first row, empty when it
// has none: the statement text is the same for every vehicle, so only the plate is bound anew. False
// (after the message) when the connection is closed.
bool readFirstRow(const char *name, const BoundStatement &statement, QVariantList &row)
{
    row.clear();
    QSqlQuery &query = DM().preparedQuery(name);
    if (!query.driver() || !query.driver()->isOpen()) {
        OperatorMessages::showMessage(nullptr, QStringLiteral("数据库连接没有打开，无法执行查询。"));
        return false;
    }
    query.finish();
    if (query.lastQuery() != statement.sql) {
        query.setForwardOnly(true);
        if (!query.prepare(statement.sql))
            throw DbError(query.lastError().text());
    }
    QString error;
    if (sqlite3_stmt *handle = SqliteStatement::handleOf(query)) {
        SqliteStatement direct(handle);
        if (direct.exec(statement.binds, &error) && direct.next(&error)) {
            const int columns = direct.columnCount();
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << direct.value(i);
        }
    } else {
        for (int i = 0; i < statement.binds.size(); ++i)
            query.bindValue(i, statement.binds.at(i));
        if (!query.exec()) {
            error = query.lastError().text();
        } else if (query.next()) {
            const int columns = query.record().count();
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << query.value(i);
        }
        query.finish();
    }
    if (!error.isEmpty()) {
        // Prepared afresh next time: the failure may have come from a schema change.
        query.clear();
        throw DbError(error);
    }
    return true;
}

} // namespace

std::optional<QString> readStoredTare(const QString &plate)
{
    QVariantList row;
    if (!readFirstRow("plateLookupTare", storedTareStatement(plate), row) || row.isEmpty())
        return std::nullopt;
    return row.at(0).toString();
}

bool isComplete(const QVariant &gross, const QVariant &tare)
{
    return gross.toString().trimmed().toDouble() > 0 && tare.toString().trimmed().toDouble() > 0;
}

NewestRecord readNewestRecord(const QString &plate)
{
    NewestRecord newest;
    QVariantList row;
    if (!readFirstRow("plateLookupNewest", newestRecordStatement(DM().mainConnect(), plate), row) ||
        row.size() < 4)
        return newest;
    const QVariant serial = row.at(0);
    newest.outcome = isComplete(row.at(2), row.at(3)) ? Outcome::Complete : Outcome::Incomplete;
    newest.record.insert(QStringLiteral("流水号"), serial);
    newest.record.insert(QStringLiteral("磅单号"), row.at(1));
    newest.record.insert(QStringLiteral("毛重"), row.at(2));
    newest.record.insert(QStringLiteral("皮重"), row.at(3));
    if (newest.outcome != Outcome::Incomplete)
        return newest;
    // Only a second pass needs the whole record, read by its key; by position, the columns are the ones
    // the statement names, in its order.
    if (!readFirstRow("plateLookupRecord", loadedRecordStatement(serial), row))
        return newest;
    const QStringList &columns = loadedColumns();
    for (int i = 0; i < columns.size() && i < row.size(); ++i)
        newest.record.insert(columns.at(i), row.at(i));
    return newest;
}

const QVector<QPair<QString, QString>> &secondPassFields()
{
    return EntryFields::loadedFields();
}

const QStringList &loadedNumberControls()
{
    static const QStringList controls = {
        QStringLiteral("db_maozhong"),  QStringLiteral("db_pizhong"), QStringLiteral("db_jinzhong"),
        QStringLiteral("db_baozhuang"), QStringLiteral("db_lingkou"), QStringLiteral("db_jgzl"),
        QStringLiteral("db_jieshu"),    QStringLiteral("db_danjia"),  QStringLiteral("db_jine"),
        QStringLiteral("db_yangben"),   QStringLiteral("db_ybsl"),    QStringLiteral("db_djzl"),
        QStringLiteral("db_hwzl"),      QStringLiteral("db_hwsl"),
    };
    return controls;
}

} // namespace PlateLookup

#include "weighing/records/recordlist.h"

#include "weighing/records/entryfields.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/sqldialect.h"
#include "platform/windowedlistmodel.h"
#include "weighing/records/platelookup.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace RecordList {

QString sortColumn(Sort sort)
{
    switch (sort) {
    case Sort::Time:
        return QStringLiteral("称重时间1");
    case Sort::Plate:
        return QStringLiteral("车号");
    case Sort::Serial:
        break;
    }
    return QStringLiteral("流水号");
}

void applyChoice(const Choice &choice, const QString &today, ListSource *list)
{
    list->table = QStringLiteral("DICT_CZJL_first");
    list->orderColumn = sortColumn(choice.sort);
    list->descending = !choice.ascending;
    list->where = QStringLiteral("where 称重日期=?");
    list->binds = {today};
    if (choice.view != View::All) {
        list->where += QStringLiteral(" and 是否完成=?");
        list->binds << (choice.view == View::Complete ? QStringLiteral("是") : QStringLiteral("否"));
    }
}

bool loadCaptions(ListSource *list)
{
    ListSource read;
    const bool loaded = LoadFieldCaptions(list->table, &read);
    list->columns = read.columns;
    list->titles = read.titles;
    return loaded;
}

namespace {

size_t valueDigest(const QVariant &value)
{
    if (value.isNull())
        return 1;
    switch (value.typeId()) {
    case QMetaType::QString:
        return qHash(value.toString());
    case QMetaType::Double:
        return qHash(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return qHash(value.toLongLong());
    default:
        return qHash(value.toString());
    }
}

QByteArray fingerprintOf(size_t digest, int rows)
{
    return QByteArray::number(qulonglong(digest)) + '/' + QByteArray::number(rows);
}

} // namespace

bool Relister::relist(WindowedListModel *model, const ListSource &list)
{
    const BoundStatement statement = ListStatements::captionedSelect(DM().mainConnect(), list);
    QSqlQuery query(DM().mainConnect());
    try {
        if (OpenQueryShowError(query, statement.sql, statement.binds))
            return false;
    } catch (const DbError &e) {
        WriteErrorLog(e.message(), QStringLiteral("Tfmweight_check_bf=>Timer3Timer"),
                      QStringLiteral("列表语句执行异常：") + statement.sql);
        return false;
    }
    // Today's rows are few: a digest of all of them tells whether the grid would show anything new, and
    // the statement is read to the end, so it is done with the file whatever follows.
    const QSqlRecord record = query.record();
    size_t digest = 0;
    for (int c = 0; c < record.count(); ++c)
        digest = qHashMulti(digest, record.fieldName(c));
    int rows = 0;
    while (query.next()) {
        for (int c = 0; c < record.count(); ++c)
            digest = qHashMulti(digest, valueDigest(query.value(c)));
        ++rows;
    }
    query.finish();
    const QByteArray fingerprint = fingerprintOf(digest, rows);
    const bool unchanged = fingerprint == m_fingerprint && model->isOpen() && model->rowCount() == rows &&
                           model->statement() == statement.sql && model->boundValues() == statement.binds;
    m_fingerprint = fingerprint;
    if (unchanged)
        return false;
    OpenCaptionedSelect(model, list);
    return true;
}

void Relister::reopen(WindowedListModel *model, const ListSource &list)
{
    m_fingerprint.clear();
    OpenCaptionedSelect(model, list);
    // Only a list the opening read whole can give the digest; a longer one is read by the next relist.
    const int rows = model->rowCount();
    if (!model->isOpen() || model->counting() || rows > model->windowRows())
        return;
    const QSqlRecord record = model->record();
    size_t digest = 0;
    for (int c = 0; c < record.count(); ++c)
        digest = qHashMulti(digest, record.fieldName(c));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < record.count(); ++c)
            digest = qHashMulti(digest, valueDigest(model->index(r, c).data()));
    }
    m_fingerprint = fingerprintOf(digest, rows);
}

const QList<QPair<QString, QString>> &mirroredFields()
{
    return EntryFields::mirroredFields();
}

std::optional<QStringList> newestRecord(const QString &today)
{
    QStringList columns;
    for (const auto &field : mirroredFields())
        columns << field.first;
    QSqlQuery query(DM().mainConnect());
    std::optional<QStringList> values;
    try {
        if (OpenQueryShowError(
                query,
                QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                    QStringLiteral(" from DICT_CZJL_first where 称重日期=? order by 流水号 desc"),
                {today}))
            return std::nullopt;
        if (query.next()) {
            QStringList row;
            for (int c = 0; c < columns.size(); ++c)
                row << PlateLookup::fieldText(query.value(c));
            const int net = columns.indexOf(QStringLiteral("净重"));
            if (row.at(net).trimmed().isEmpty())
                row[net] = QStringLiteral("0");
            values = row;
        }
    } catch (const DbError &e) {
        WriteErrorLog(e.message(), QStringLiteral("Tfmweight_check_bf=>Timer3Timer"),
                      QStringLiteral("最新称重记录读取异常"));
    }
    query.finish();
    return values;
}

bool entryIdle(const EntryState &entry)
{
    if (entry.ownIndicatorOpen || entry.typedByOperator)
        return false;
    return entry.loadedTicket.isEmpty() || entry.loadedTicket == entry.mirroredTicket;
}

std::optional<QString> sharedLiveWeight(int decimals)
{
    QSqlDatabase local = DM().LocConnect();
    if (!local.isOpen())
        return std::nullopt;
    QSqlQuery query(local);
    QString error;
    std::optional<QString> weight;
    // Asked twice a second: a failure is the sharing station's to see on its own display, not a log line
    // twice a second, so only the first one of a run is written down.
    static bool failureLogged = false;
    if (!execBound(query, QStringLiteral("select weight from temp_weight "), {}, &error)) {
        if (!failureLogged)
            WriteErrorLog(error, QStringLiteral("Tfmweight_check_bf=>Timer4Timer"),
                          QStringLiteral("实时重量读取异常"));
        failureLogged = true;
        return weight;
    }
    failureLogged = false;
    if (query.next() && !query.value(0).isNull())
        weight = QString::number(query.value(0).toDouble(), 'f', decimals);
    query.finish();
    return weight;
}

struct ShortLockWait::Saved
{
    QSqlDatabase db;
    bool sqlite = true;
    QVariant before;
};

ShortLockWait::ShortLockWait(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen())
        return;
    const bool sqlite = SqlDialect::kindOf(db) == SqlDialect::Kind::Sqlite;
    QSqlQuery q(db);
    if (!q.exec(sqlite ? QStringLiteral("PRAGMA busy_timeout") : QStringLiteral("select @@LOCK_TIMEOUT")) ||
        !q.next())
        return;
    const QVariant before = q.value(0);
    q.finish();
    if (!q.exec(sqlite ? QStringLiteral("PRAGMA busy_timeout = %1").arg(WaitMs)
                       : QStringLiteral("SET LOCK_TIMEOUT %1").arg(WaitMs)))
        return;
    q.finish();
    m_saved = new Saved{db, sqlite, before};
}

ShortLockWait::~ShortLockWait()
{
    if (!m_saved)
        return;
    if (m_saved->db.isOpen()) {
        QSqlQuery q(m_saved->db);
        const qlonglong before = m_saved->before.toLongLong();
        q.exec(m_saved->sqlite ? QStringLiteral("PRAGMA busy_timeout = %1").arg(before)
                               : QStringLiteral("SET LOCK_TIMEOUT %1").arg(before));
        q.finish();
    }
    delete m_saved;
}

} // namespace RecordList

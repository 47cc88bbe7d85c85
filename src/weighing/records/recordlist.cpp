/*
 * Builds and refreshes today's weighing-record list, and reads the values the weighing screen
 * polls. applyChoice and loadCaptions fill a ListSource. Relister reopens the model through
 * OpenCaptionedSelect only when readListChange reports something new, and carries the selection
 * across by row key. newestRecord and entryIdle serve copying the newest record into an idle
 * entry, and sharedLiveWeight reads the local temp_weight. ShortLockWait shortens the connection's
 * lock wait for the life of one object and puts the earlier value back when it is destroyed.
 */
#include "weighing/records/recordlist.h"

#include "weighing/records/entryfields.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/sqldialect.h"
#include "platform/windowedlistmodel.h"

#include <QItemSelectionModel>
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

// Overwrites the table, order, direction, where part and binds, but leaves columns and titles
// alone. Example: a Complete view sorted by time, not ascending, gives order column 称重时间1,
// descending, where "where 称重日期=? and 是否完成=?" and binds today's text followed by 是.
void applyChoice(const Choice &choice, const QString &today, ListSource *list)
{
    list->table = QStringLiteral("DICT_CZJL_first");
    list->orderColumn = sortColumn(choice.sort);
    list->descending = !choice.ascending;
    list->where = QStringLiteral("where 称重日期=?");
    list->binds = {today};
    // The All view adds no 是否完成 test, so finished and unfinished records both appear.
    if (choice.view != View::All) {
        list->where += QStringLiteral(" and 是否完成=?");
        list->binds << (choice.view == View::Complete ? QStringLiteral("是") : QStringLiteral("否"));
    }
}

bool loadCaptions(ListSource *list)
{
    // Reads into a scratch source and copies only its columns and titles, so the table, order and
    // binds set by applyChoice stay. The copy happens whether or not the read succeeded.
    ListSource read;
    const bool loaded = LoadFieldCaptions(list->table, &read);
    list->columns = read.columns;
    list->titles = read.titles;
    return loaded;
}

namespace {

const QString KCountedTable = QStringLiteral("DICT_CZJL_first");
// Selections beyond one window are not carried over an opening: each kept row costs a statement.
constexpr int KKeptRows = 200;

} // namespace

QString changeCheckStatement()
{
    // Two subqueries without an outer table: both dialects take that form.
    return QStringLiteral("select (select changes from record_changes where table_name=?), "
                          "(select max(流水号) from DICT_CZJL_first where 称重日期=?)");
}

std::optional<ListChange> readListChange(const QString &day)
{
    QSqlQuery query(DM().mainConnect());
    query.setForwardOnly(true);
    std::optional<ListChange> change;
    // Both values come from one row. A null counter value gives counted false, so that check never
    // matches another.
    if (execBound(query, changeCheckStatement(), {KCountedTable, day}, nullptr) && query.next()) {
        change = ListChange{!query.value(0).isNull(), query.value(0), query.value(1)};
    } else if (!DM().mainConnect().tables().contains(QStringLiteral("record_changes"), Qt::CaseInsensitive) &&
               execBound(query, QStringLiteral("select max(流水号) from DICT_CZJL_first where 称重日期=?"),
                         {day}, nullptr) &&
               query.next()) {
        // A database the start could not give the counter to; where the counter is there, the check
        // failed because another station holds it.
        change = ListChange{false, QVariant(), query.value(0)};
    }
    query.finish();
    return change;
}

bool Relister::relist(WindowedListModel *model, const ListSource &list, const QString &day,
                      QItemSelectionModel *selection)
{
    // Read before the list, so that a write landing in between is seen by the next check.
    const std::optional<ListChange> now = readListChange(day);
    if (!now)
        return false; // another station holds the database: the next check tries again
    const BoundStatement statement = ListStatements::captionedSelect(DM().mainConnect(), list);
    // Counts as unchanged only when both checks were counted and match, the model is still open,
    // and the model would run the same SQL with the same values. An uncounted check never equals
    // anything, so such a database reopens on every call.
    if (m_seen && *m_seen == *now && model->isOpen() && model->statement() == statement.sql &&
        model->boundValues() == statement.binds)
        return false;
    if (!now->counted && !m_uncountedLogged) {
        WriteErrorLog(std::nullopt, QStringLiteral("Tfmweight_check_bf=>Timer3Timer"),
                      QStringLiteral("数据库缺少变更计数表 record_changes，今日称重记录每次刷新都重新读取"));
        m_uncountedLogged = true;
    }
    // Stored before opening, so the next check compares against what was read ahead of this
    // listing.
    m_seen = now;
    open(model, list, selection);
    return true;
}

void Relister::reopen(WindowedListModel *model, const ListSource &list, const QString &day,
                      QItemSelectionModel *selection)
{
    // Unlike relist, this opens even when the check fails. It then leaves m_seen empty, so the
    // next relist opens again.
    m_seen = readListChange(day);
    open(model, list, selection);
}

void Relister::open(WindowedListModel *model, const ListSource &list, QItemSelectionModel *selection)
{
    // Rows are carried over only when the selection model belongs to this model.
    const bool keeps = selection && selection->model() == model;
    QVariantList kept;
    QVariant currentKey;
    int currentColumn = 0;
    if (keeps) {
        for (const QItemSelectionRange &range : selection->selection()) {
            // Collection stops once kept passes KKeptRows, so at most 201 keys are read. With 250
            // rows selected, 201 keys are gathered and then all dropped below, so no rows are
            // reselected while the current row still is.
            for (int row = range.top(); row <= range.bottom() && kept.size() <= KKeptRows; ++row)
                kept << model->keyOf(row);
        }
        if (kept.size() > KKeptRows)
            kept.clear();
        if (const QModelIndex current = selection->currentIndex(); current.isValid()) {
            currentKey = model->keyOf(current.row());
            currentColumn = current.column();
        }
    }
    OpenCaptionedSelect(model, list);
    if (!keeps || model->columnCount() == 0)
        return;
    QItemSelection rows;
    const int last = model->columnCount() - 1;
    for (const QVariant &key : std::as_const(kept)) {
        const qint64 row = model->rowOfKey(key);
        if (row >= 0 && row < model->rowCount())
            rows.select(model->index(int(row), 0), model->index(int(row), last));
    }
    // The column is clamped to the new last column in case the list now has fewer. NoUpdate moves
    // the current index without touching the selection.
    const qint64 current = model->rowOfKey(currentKey);
    if (current >= 0 && current < model->rowCount())
        selection->setCurrentIndex(model->index(int(current), qMin(currentColumn, last)),
                                   QItemSelectionModel::NoUpdate);
    if (!rows.isEmpty())
        selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

const QList<QPair<QString, QString>> &mirroredFields()
{
    return EntryFields::mirroredFields();
}

std::optional<QVariantList> newestRecord(const QString &today)
{
    QStringList columns;
    for (const auto &field : mirroredFields())
        columns << field.first;
    QSqlDatabase db = DM().mainConnect();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    std::optional<QVariantList> values;
    // The select takes only the day's highest-流水号 row. A failed open returns nothing; a DbError is
    // logged and leaves the result empty.
    try {
        if (!OpenQueryOrTell(query,
                             SqlDialect::selectTop(db, 1,
                                                   columns.join(QLatin1Char(',')) +
                                                       QStringLiteral(" from DICT_CZJL_first where "
                                                                      "称重日期=? order by 流水号 desc")),
                             {today}))
            return std::nullopt;
        if (query.next()) {
            QVariantList row;
            for (int c = 0; c < columns.size(); ++c)
                row << query.value(c);
            // A null or blank 净重 becomes 0, so the entry receives a number rather than a blank.
            const int net = columns.indexOf(QStringLiteral("净重"));
            if (row.at(net).isNull() || row.at(net).toString().trimmed().isEmpty())
                row[net] = 0;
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
    // An open indicator or operator typing blocks the mirror outright. Otherwise the entry is idle
    // when it holds no ticket, or only the ticket the last mirror put there.
    if (entry.ownIndicatorOpen || entry.typedByOperator)
        return false;
    return entry.loadedTicket.isEmpty() || entry.loadedTicket == entry.mirroredTicket;
}

std::optional<FixedPoint> sharedLiveWeight(int decimals)
{
    QSqlDatabase local = DM().LocConnect();
    if (!local.isOpen())
        return std::nullopt;
    QSqlQuery query(local);
    QString error;
    std::optional<FixedPoint> weight;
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
    // Reset after any success, so the next run of failures logs its first one again. The flag is
    // shared by every caller.
    failureLogged = false;
    if (query.next() && !query.value(0).isNull())
        weight = FixedPoint::fromDouble(query.value(0).toDouble(), decimals);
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
    // An invalid or closed connection, a failed read of the current timeout, or a failed change
    // leaves m_saved null, so the destructor does nothing.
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
    // A connection closed in the meantime gets no restore, but the saved copy is still freed.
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

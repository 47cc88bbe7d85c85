#pragma once

#include "weighing/records/fixedpoint.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

class WindowedListModel;
class QItemSelectionModel;
class QSqlDatabase;
struct ListSource;

// Today's record list below the weighing screen's entry, and the live-weight sharing of stations that
// use one local database: widget-free, so the screen and the tests call the same rules.
namespace RecordList {

// 全部, 一次 (first passes, 是否完成 '否'), 二次 (complete records, 是否完成 '是').
enum class View { All, FirstPasses, Complete };
// 序号 (流水号), 时间 (称重时间1), 车号.
enum class Sort { Serial, Time, Plate };

// What the list shows: today's records of a view, in the order of a sort option.
struct Choice
{
    View view = View::All;
    Sort sort = Sort::Serial;
    bool ascending = false;
};

QString sortColumn(Sort sort);
// Puts the choice into `list` (DICT_CZJL_first; order column and direction; the where part with today's
// date bound). Its columns and titles are the caller's (loadCaptions).
void applyChoice(const Choice &choice, const QString &today, ListSource *list);

// The shown columns of `list`'s table under their captions into its columns and titles. An error of the
// database passes to the caller as DbError and leaves `list` as it was; false when the read could not run.
bool loadCaptions(ListSource *list);

// What tells whether today's records changed: how often the weighing records were written (a counter
// that triggers keep in record_changes in every writing transaction, whichever station writes) and the
// newest 流水号 of the day, read from the counter's key and the date's index. `counted` is false on a
// database without the counter: then nothing tells an update in place, so the list reads itself again
// at every check.
struct ListChange
{
    bool counted = false;
    QVariant changes;
    QVariant newest;
    bool operator==(const ListChange &other) const
    {
        return counted && other.counted && changes == other.changes && newest == other.newest;
    }
};

// The change check's statement: one row read from the counter's key and the records' date index, never
// a record, so it costs the same on any day.
QString changeCheckStatement();
// The check for the records of `day`; nothing when the database could not be read (another station
// holds it).
std::optional<ListChange> readListChange(const QString &day);

// Lists `list` (today's records of `day`) into a model only when the change check finds something new
// since the last listing, or the list asks for other rows (another view, order or day, other columns):
// an unchanged list costs the check alone, however many records the day has, and keeps the operator's
// selection and scroll position. A list that is opened again keeps its selected rows selected (by
// their 流水号) while they are still in it, and its current row with them.
class Relister
{
public:
    // True when the model was filled again.
    bool relist(WindowedListModel *model, const ListSource &list, const QString &day,
                QItemSelectionModel *selection = nullptr);
    // The list after this program stored a row into it: it has changed, so it is opened again at once.
    void reopen(WindowedListModel *model, const ListSource &list, const QString &day,
                QItemSelectionModel *selection = nullptr);

private:
    void open(WindowedListModel *model, const ListSource &list, QItemSelectionModel *selection);

    std::optional<ListChange> m_seen; // what the check read before the last opening
    bool m_uncountedLogged = false;
};

// The record columns copied into the entry when a station mirrors the newest record of the day, with
// the entry control each goes to.
const QList<QPair<QString, QString>> &mirroredFields();

// The newest of today's records, column by column in the order of mirroredFields() as stored (a missing
// 净重 as 0); nothing when there is none or the read fails.
std::optional<QVariantList> newestRecord(const QString &today);

// Whether a station's entry may be overwritten by the mirror: never while its own 1# indicator is open,
// nor once the operator typed into it or a record of its own (a plate look-up) is loaded.
struct EntryState
{
    bool ownIndicatorOpen = false;
    bool typedByOperator = false;
    QString loadedTicket;   // Edit42
    QString mirroredTicket; // what the last mirror put into Edit42
};
bool entryIdle(const EntryState &entry);

// The shared live weight of the local database's temp_weight at `decimals` places (as the station's
// own readings show), nothing when the table has no row or the read fails. Finished before it returns.
std::optional<FixedPoint> sharedLiveWeight(int decimals);

// For its lifetime the connection waits only a few milliseconds for another station's lock instead of
// the usual fifteen seconds: the screen's periodic reads skip a tick rather than hold up the window.
class ShortLockWait
{
public:
    static constexpr int WaitMs = 5;
    explicit ShortLockWait(const QSqlDatabase &db);
    ~ShortLockWait();
    ShortLockWait(const ShortLockWait &) = delete;
    ShortLockWait &operator=(const ShortLockWait &) = delete;

private:
    struct Saved;
    Saved *m_saved = nullptr;
};

} // namespace RecordList

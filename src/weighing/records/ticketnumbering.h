#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Ticket numbers: base-number counting (settings code "0415" = "2": the number is "0416") or
// date-and-serial numbering ("yyyymmdd" + 6 digits, kept in ZY_SYSINFO; the serial starts again
// on the first ticket of a new day, read lazily rather than by any nightly job).
namespace TicketNumbering {

// The daily number that a stored value stands for today.
QString dailyTicketFrom(const QString &stored, const QDate &today);
// What is stored after `ticket` was given: its date and its serial plus one, in 6 digits.
std::optional<QString> nextDailyValue(const QString &ticket);
std::optional<QString> nextBaseValue(const QString &ticket);
// The cyclic counter: one more, back to 1 above 1000.
QString nextCounterValue(const QString &stored);

} // namespace TicketNumbering

// The ticket number that the next first pass of numbering mode `mode` ("1" date and serial, "2" base
// number) will get, past any number a record already holds; empty when the save would refuse. Only the
// save reserves a number; two stations may show the same one. Database errors raise DbError.
QString NextTicketNumber(const QString &mode, const QDate &today = QDate::currentDate(),
                         QSqlDatabase db = QSqlDatabase());
// The same for the mode that settings code "0415" names (a missing row counts as "1", as the save
// makes it).
QString TicketNumberPreview(const QDate &today = QDate::currentDate(), QSqlDatabase db = QSqlDatabase());

// Advances the ZY_SYSINFO counter `key` by the rule of nextCounterValue, making the row when it is
// missing; runs inside the caller's transaction. False with *error set when the database refused.
bool AdvanceSysInfoCounter(const QString &key, QSqlDatabase db, QString *error);

// A ticket number taken inside an open ReservingTransaction: the counters already hold the next
// number, so a rollback gives it back and a commit makes it this transaction's alone. Numbering rows
// that are missing ("0415", "0416", ZY_SYSINFO "1" and "2") are made in the same transaction; a
// numbering mode other than "1" or "2" is refused with a message that names the setting.
struct TicketReservation
{
    enum class Status { Reserved, Conflict, Failed };
    Status status = Status::Failed;
    QString ticketNo;
    QString error;
};
TicketReservation reserveTicketNumber(QSqlDatabase db, const QDate &today);

// A write transaction that holds the database's write lock from its first statement on, so that
// a number read inside it cannot be read by another station before this one commits. Rolls back
// unless committed.
class ReservingTransaction
{
public:
    explicit ReservingTransaction(QSqlDatabase db);
    ~ReservingTransaction();
    ReservingTransaction(const ReservingTransaction &) = delete;
    ReservingTransaction &operator=(const ReservingTransaction &) = delete;

    bool begin(QString *error);
    bool commit(QString *error);
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

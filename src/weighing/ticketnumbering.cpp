/*
 * Issues weighing-ticket numbers from counter rows in the database. The InforCode row 0415 picks
 * the numbering used by reserveTicketNumber. A value of "2" uses the integer kept in InforCode row
 * 0416. Any other value uses a daily number: an eight-digit yyyyMMdd date plus a six-digit serial,
 * kept in ZY_SYSINFO under that value. A missing 0415 row gives the fixed 1001. NextTicketNumber
 * only computes the next number for a mode, while reservations also advance the stored value with
 * an update guarded by the value read, so a stale read gets Conflict rather than a duplicate.
 * ReservingTransaction holds the write lock: begin before reserving on the same connection, commit
 * after; its destructor rolls back whatever is still open.
 */
#include "weighing/ticketnumbering.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace TicketNumbering {

namespace {
constexpr int DateLength = 8;
constexpr int SerialLength = 6;
} // namespace

// A stored number is carried over only while its first eight characters equal today's date. A
// number from another day, or an empty one, restarts at today's date followed by 000001.
QString dailyTicketFrom(const QString &stored, const QDate &today)
{
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    if (stored.left(DateLength) != day)
        return day + QStringLiteral("000001");
    return stored;
}

// The six characters after the date are taken as the serial and one is added, keeping the date
// part: a serial of 000041 becomes 000042. A ticket too short to hold a serial, or a serial that
// is not a non-negative number, gives nullopt.
std::optional<QString> nextDailyValue(const QString &ticket)
{
    bool ok = false;
    const qlonglong serial = ticket.mid(DateLength, SerialLength).toLongLong(&ok);
    if (!ok || serial < 0)
        return std::nullopt;
    // Only six digits are kept: 999999 is followed by 000000.
    const QString next = QString::number(serial + 1).rightJustified(SerialLength, QLatin1Char('0')).right(SerialLength);
    return ticket.left(DateLength) + next;
}

// Surrounding spaces are ignored and leading zeros are lost: " 00100" gives "101". Text that is
// not an integer gives nullopt.
std::optional<QString> nextBaseValue(const QString &ticket)
{
    bool ok = false;
    const qlonglong n = ticket.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QString::number(n + 1);
}

QString nextCounterValue(const QString &stored)
{
    // A counter that holds no number starts its cycle again.
    const int next = stored.trimmed().toInt() + 1;
    // The counter runs from 1 to 1000 and then wraps: "999" gives "1000", and "1000" gives "1".
    return QString::number(next > 1000 ? 1 : next);
}

} // namespace TicketNumbering

using namespace TicketNumbering;

namespace {

// A default-constructed, invalid connection stands for the main connection.
QSqlDatabase orMain(QSqlDatabase db)
{
    return db.isValid() ? db : DM().mainConnect();
}

// The first value of a one-column read; nullopt when no row. Database errors raise DbError.
std::optional<QString> readOne(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    QString error;
    if (!execBound(q, sql, binds, &error))
        throw DbError(error);
    std::optional<QString> value;
    if (q.next())
        value = q.value(0).toString();
    // finish releases the result set so the same query object can run the next statement.
    q.finish();
    return value;
}

std::optional<QString> readInfor(QSqlQuery &q, const QString &code)
{
    return readOne(q, QStringLiteral("select Infor from InforCode where Code = ?"), {code});
}

std::optional<QString> readSysInfo(QSqlQuery &q, const QString &key)
{
    return readOne(q, QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY = ?"), {key});
}

const QString BaseNumberMode = QStringLiteral("2");
const QString DefaultBaseNumber = QStringLiteral("10001");
const QString NoModeTicket = QStringLiteral("1001");

// Runs a guarded update: exactly `expectedRows` rows must change, or another station got there first.
TicketReservation::Status guardedUpdate(QSqlQuery &q, const QString &sql, const QVariantList &binds,
                                        int expectedRows, QString *error)
{
    if (!execBound(q, sql, binds, error))
        return TicketReservation::Status::Failed;
    // A failed statement gives Failed, with the driver's message in error. Zero rows changed means
    // the guarded value no longer matched.
    return q.numRowsAffected() == expectedRows ? TicketReservation::Status::Reserved
                                               : TicketReservation::Status::Conflict;
}

TicketReservation reserveBaseNumber(QSqlQuery &q)
{
    TicketReservation r;
    const std::optional<QString> stored = readInfor(q, QStringLiteral("0416"));
    // The value read is the one handed out; the incremented value is what gets stored for the next
    // reservation.
    r.ticketNo = stored ? stored->trimmed() : DefaultBaseNumber;
    const std::optional<QString> next = nextBaseValue(r.ticketNo);
    if (!next) {
        r.error = QStringLiteral("基号“%1”不是整数，请在系统参数设置中改正！").arg(r.ticketNo);
        return r;
    }
    // Without an 0416 row the default 10001 is handed out and nothing is written, so the next
    // reservation again reads no row.
    if (!stored) {
        r.status = TicketReservation::Status::Reserved;
        return r;
    }
    // The where clause repeats the value read. coalesce lets a NULL, which reads as an empty
    // string, match that bind.
    r.status = guardedUpdate(q,
                             QStringLiteral("update InforCode set Infor = ? where Code = ? and coalesce(Infor, '') = ?"),
                             {*next, QStringLiteral("0416"), *stored}, 1, &r.error);
    return r;
}

TicketReservation reserveDailyNumber(QSqlQuery &q, const QString &mode, const QDate &today)
{
    TicketReservation r;
    const std::optional<QString> stored = readSysInfo(q, mode);
    r.ticketNo = dailyTicketFrom(stored.value_or(QString()), today);
    const std::optional<QString> next = nextDailyValue(r.ticketNo);
    if (!next) {
        r.error = QStringLiteral("磅单流水号“%1”不正确，无法产生下一个磅单号！").arg(r.ticketNo);
        return r;
    }
    // Only the rows keyed "1" and "2" are advanced under the guard, and only when the row exists.
    // Any other mode's row is read here but not written.
    const bool modeRowIsWritten = stored && (mode == QLatin1String("1") || mode == QLatin1String("2"));
    if (modeRowIsWritten) {
        r.status = guardedUpdate(
            q, QStringLiteral("update ZY_SYSINFO set KEYVALUES = ? where VIEWKEY = ? and coalesce(KEYVALUES, '') = ?"),
            {*next, mode, *stored}, 1, &r.error);
        if (r.status != TicketReservation::Status::Reserved)
            return r;
    }
    // Rows "1" and "2" end at the same next value. After a guarded write, the other of the two is
    // set. Without one, the empty bind excludes neither key, so both rows are set unguarded.
    if (!execBound(q, QStringLiteral("update ZY_SYSINFO set KEYVALUES = ? where VIEWKEY in ('1', '2') and VIEWKEY <> ?"),
                   {*next, modeRowIsWritten ? mode : QString()}, &r.error)) {
        r.status = TicketReservation::Status::Failed;
        return r;
    }
    r.status = TicketReservation::Status::Reserved;
    return r;
}

} // namespace

// Computes what the next reservation would hand out for the given mode, without writing. A missing
// 0416 row gives 10001 and a missing daily row gives today's 000001 number; a DbError from the
// read reaches the caller.
QString NextTicketNumber(const QString &mode, const QDate &today, QSqlDatabase db)
{
    QSqlQuery q(orMain(db));
    if (mode == BaseNumberMode)
        return readInfor(q, QStringLiteral("0416")).value_or(DefaultBaseNumber).trimmed();
    return dailyTicketFrom(readSysInfo(q, mode).value_or(QString()), today);
}

// Returns the counter value written, or an empty string with error set. A missing key is read as
// 1, so its first value is 2. Unlike the ticket reservations, the update is not guarded.
QString NextSysInfoCounter(const QString &key, QSqlDatabase db, QString *error)
{
    QSqlQuery q(orMain(db));
    try {
        const QString next = nextCounterValue(readSysInfo(q, key).value_or(QStringLiteral("1")));
        if (!execBound(q, QStringLiteral("update ZY_SYSINFO set KEYVALUES = ? where VIEWKEY = ?"), {next, key}, error))
            return {};
        return next;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return {};
    }
}

TicketReservation reserveTicketNumber(QSqlDatabase db, const QDate &today)
{
    QSqlQuery q(orMain(db));
    try {
        const std::optional<QString> mode = readInfor(q, QStringLiteral("0415"));
        // A missing 0415 row hands out 1001 as Reserved without touching the database.
        if (!mode) {
            TicketReservation r;
            r.status = TicketReservation::Status::Reserved;
            r.ticketNo = NoModeTicket;
            return r;
        }
        const QString m = mode->trimmed();
        return m == BaseNumberMode ? reserveBaseNumber(q) : reserveDailyNumber(q, m, today);
    } catch (const DbError &e) {
        TicketReservation r;
        r.error = e.message();
        return r;
    }
}

ReservingTransaction::ReservingTransaction(QSqlDatabase db) : m_db(orMain(db)) {}

// Leaving scope without a commit undoes any reservation made inside the transaction.
ReservingTransaction::~ReservingTransaction()
{
    rollback();
}

// The one place where the two databases take their write lock differently: SQLite's immediate
// transaction locks at BEGIN; SQL Server locks the counter rows at the guarded update, whose row
// count then tells a station that lost the race.
bool ReservingTransaction::begin(QString *error)
{
    if (SqlDialect::kindOf(m_db) == SqlDialect::Kind::Sqlite) {
        QSqlQuery q(m_db);
        if (!execBound(q, QStringLiteral("BEGIN IMMEDIATE"), {}, error))
            return false;
    } else if (!m_db.transaction()) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    m_open = true;
    return true;
}

bool ReservingTransaction::commit(QString *error)
{
    // A commit without a successful begin fails and leaves error untouched.
    if (!m_open)
        return false;
    bool ok = false;
    if (SqlDialect::kindOf(m_db) == SqlDialect::Kind::Sqlite) {
        QSqlQuery q(m_db);
        ok = execBound(q, QStringLiteral("COMMIT"), {}, error);
    } else {
        ok = m_db.commit();
        if (!ok && error)
            *error = m_db.lastError().text();
    }
    // A failed commit rolls back, so the transaction is not left open.
    if (ok)
        m_open = false;
    else
        rollback();
    return ok;
}

void ReservingTransaction::rollback()
{
    if (!m_open)
        return;
    // m_open is cleared before rolling back, so a second call, the destructor's included, does
    // nothing. Rollback errors are not reported.
    m_open = false;
    if (SqlDialect::kindOf(m_db) == SqlDialect::Kind::Sqlite) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        m_db.rollback();
    }
}

#include "weighing/records/ticketnumbering.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/sqldialect.h"
#include "weighing/records/weighingsave.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace TicketNumbering {

namespace {
constexpr int DateLength = 8;
constexpr int SerialLength = 6;
} // namespace

QString dailyTicketFrom(const QString &stored, const QDate &today)
{
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    if (stored.left(DateLength) != day)
        return day + QStringLiteral("000001");
    return stored;
}

std::optional<QString> nextDailyValue(const QString &ticket)
{
    bool ok = false;
    const qlonglong serial = ticket.mid(DateLength, SerialLength).toLongLong(&ok);
    if (!ok || serial < 0)
        return std::nullopt;
    // Only six digits are kept: 999999 is followed by 000000.
    const QString next =
        QString::number(serial + 1).rightJustified(SerialLength, QLatin1Char('0')).right(SerialLength);
    return ticket.left(DateLength) + next;
}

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
    const qlonglong next = qlonglong(stored.trimmed().toInt()) + 1;
    return QString::number(next > 1000 ? 1 : next);
}

} // namespace TicketNumbering

using namespace TicketNumbering;

namespace {

QSqlDatabase orMain(QSqlDatabase db)
{
    return db.isValid() ? db : DM().mainConnect();
}

// The first value of a one-column read; nullopt when no row. Database errors raise DbError.
std::optional<QString> readOne(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    QString error;
    QList<QVariantList> rows;
    if (!SaveStatements::read(q, sql, binds, &error, rows))
        throw DbError(error);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(0).toString();
}

std::optional<QString> readInfor(QSqlQuery &q, const QString &code)
{
    return readOne(q, QStringLiteral("select Infor from InforCode where Code = ?"), {code});
}

std::optional<QString> readSysInfo(QSqlQuery &q, const QString &key)
{
    return readOne(q, QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY = ?"), {key});
}

// The numbering mode and the base number, read together: a save by base number needs both.
struct NumberingSettings
{
    std::optional<QString> mode;
    std::optional<QString> base;
};

const QString BaseNumberMode = QStringLiteral("2");
const QString DailyMode = QStringLiteral("1");

// Rows a database may have lost. They are made again, inside the save's transaction, with the
// values a new database brings (a missing base number stands for 10001, as it always has).
struct MissingRow
{
    const char *key;
    const char *caption; // InforCode's caption, or ZY_SYSINFO's beg
    const char *end;     // ZY_SYSINFO's en
    const char *value;
};
constexpr MissingRow ModeRow{"0415", "磅单号产生方式", "", "1"};
constexpr MissingRow BaseRow{"0416", "基号", "", "10001"};
constexpr MissingRow DailyRows[] = {{"1", "", "", "20000101000001"}, {"2", "", "", "20000101000001"}};
constexpr MissingRow CycleRow{"5", "1", "1000", "1"};

// A number counted past every ticket already held would wrap or run on for ever; this many taken
// numbers in a row mean the counters are far behind the records, and a person must look.
constexpr int MaxHeldInARow = 10000;

// Runs a guarded update: exactly `expectedRows` rows must change, or another station got there first.
TicketReservation::Status guardedUpdate(QSqlQuery &q, const QString &sql, const QVariantList &binds,
                                        int expectedRows, QString *error)
{
    const int changed = SaveStatements::write(q, sql, binds, error);
    if (changed < 0)
        return TicketReservation::Status::Failed;
    return changed == expectedRows ? TicketReservation::Status::Reserved
                                   : TicketReservation::Status::Conflict;
}

// Inserts a missing row holding `value`. When the insert fails because another station has just made
// the row, that is a lost race, not a failure.
TicketReservation::Status insertMissing(QSqlQuery &q, bool settingsRow, const MissingRow &row,
                                        const QString &value, QString *error)
{
    const QString key = QString::fromUtf8(row.key);
    const int inserted =
        settingsRow
            ? SaveStatements::write(
                  q, QStringLiteral("insert into InforCode (Code, Caption, Infor) values (?, ?, ?)"),
                  {key, QString::fromUtf8(row.caption), value}, error)
            : SaveStatements::write(
                  q,
                  QStringLiteral("insert into ZY_SYSINFO (VIEWKEY, beg, en, KEYVALUES) values (?, ?, ?, ?)"),
                  {key, QString::fromUtf8(row.caption), QString::fromUtf8(row.end), value}, error);
    if (inserted >= 0)
        return TicketReservation::Status::Reserved;
    const bool nowThere = settingsRow ? readInfor(q, key).has_value() : readSysInfo(q, key).has_value();
    return nowThere ? TicketReservation::Status::Conflict : TicketReservation::Status::Failed;
}

// Sets a counter row from `stored` to `next`, making the row when it is missing.
TicketReservation::Status advance(QSqlQuery &q, bool settingsRow, const MissingRow &row,
                                  const std::optional<QString> &stored, const QString &next, QString *error)
{
    if (!stored)
        return insertMissing(q, settingsRow, row, next, error);
    const QString sql =
        settingsRow
            ? QStringLiteral("update InforCode set Infor = ? where Code = ? and coalesce(Infor, '') = ?")
            : QStringLiteral(
                  "update ZY_SYSINFO set KEYVALUES = ? where VIEWKEY = ? and coalesce(KEYVALUES, '') = ?");
    return guardedUpdate(q, sql, {next, QString::fromUtf8(row.key), *stored}, 1, error);
}

bool ticketHeld(QSqlQuery &q, const QString &ticket)
{
    return readOne(q,
                   QStringLiteral("select 磅单号 from DICT_CZJL_first where 磅单号 = ? "
                                  "union all select 磅单号 from DICT_CZJL where 磅单号 = ?"),
                   {ticket, ticket})
        .has_value();
}

// The number a save gives when the counters start at `from`: past any number a record already holds.
struct Planned
{
    QString ticketNo;
    QString next;  // what the counters hold afterwards
    QString error; // why no number can be given
};

Planned plan(QSqlQuery &q, const QString &from, std::optional<QString> (*next)(const QString &),
             const QString &notANumber)
{
    Planned p;
    if (!next(from)) {
        p.error = notANumber;
        return p;
    }
    QString candidate = from;
    for (int i = 0; i < MaxHeldInARow; ++i) {
        if (!ticketHeld(q, candidate)) {
            p.ticketNo = candidate;
            p.next = *next(candidate);
            return p;
        }
        candidate = *next(candidate);
    }
    p.error = QStringLiteral("从磅单号“%1”起的磅单号都已被称重记录占用，请在系统参数设置中检查磅单号设置！")
                  .arg(from);
    return p;
}

Planned planBase(QSqlQuery &q, const std::optional<QString> &stored)
{
    const QString from = stored ? stored->trimmed() : QString::fromUtf8(BaseRow.value);
    return plan(q, from, nextBaseValue,
                QStringLiteral("基号“%1”不是整数，请在系统参数设置中改正！").arg(from));
}

Planned planDaily(QSqlQuery &q, const std::optional<QString> &stored, const QDate &today)
{
    const QString from = dailyTicketFrom(stored.value_or(QString::fromUtf8(DailyRows[0].value)), today);
    return plan(q, from, nextDailyValue,
                QStringLiteral("磅单流水号“%1”不正确，无法产生下一个磅单号！").arg(from));
}

NumberingSettings readNumberingSettings(QSqlQuery &q)
{
    const QString mode = QString::fromUtf8(ModeRow.key);
    const QString base = QString::fromUtf8(BaseRow.key);
    QString error;
    QList<QVariantList> rows;
    if (!SaveStatements::read(q, QStringLiteral("select Code, Infor from InforCode where Code in (?, ?)"),
                              {mode, base}, &error, rows))
        throw DbError(error);
    NumberingSettings s;
    for (const QVariantList &row : std::as_const(rows)) {
        const QString code = row.value(0).toString().trimmed();
        std::optional<QString> &into = code == mode ? s.mode : s.base;
        if (!into && (code == mode || code == base))
            into = row.value(1).toString();
    }
    return s;
}

TicketReservation reserveBaseNumber(QSqlQuery &q, const std::optional<QString> &stored)
{
    TicketReservation r;
    const Planned p = planBase(q, stored);
    r.error = p.error;
    if (!p.error.isEmpty())
        return r;
    r.ticketNo = p.ticketNo;
    r.status = advance(q, true, BaseRow, stored, p.next, &r.error);
    return r;
}

TicketReservation reserveDailyNumber(QSqlQuery &q, const QDate &today)
{
    TicketReservation r;
    // Row "1" leads; row "2" is kept equal to it.
    const std::optional<QString> stored = readSysInfo(q, QString::fromUtf8(DailyRows[0].key));
    const Planned p = planDaily(q, stored, today);
    r.error = p.error;
    if (!p.error.isEmpty())
        return r;
    r.ticketNo = p.ticketNo;
    r.status = advance(q, false, DailyRows[0], stored, p.next, &r.error);
    if (r.status != TicketReservation::Status::Reserved)
        return r;
    const int followed =
        SaveStatements::write(q, QStringLiteral("update ZY_SYSINFO set KEYVALUES = ? where VIEWKEY = ?"),
                              {p.next, QString::fromUtf8(DailyRows[1].key)}, &r.error);
    if (followed < 0)
        r.status = TicketReservation::Status::Failed;
    else if (followed == 0)
        r.status = insertMissing(q, false, DailyRows[1], p.next, &r.error);
    return r;
}

} // namespace

QString NextTicketNumber(const QString &mode, const QDate &today, QSqlDatabase db)
{
    QSqlQuery q(orMain(db));
    if (mode == BaseNumberMode)
        return planBase(q, readInfor(q, QString::fromUtf8(BaseRow.key))).ticketNo;
    if (mode == DailyMode)
        return planDaily(q, readSysInfo(q, QString::fromUtf8(DailyRows[0].key)), today).ticketNo;
    return {};
}

QString TicketNumberPreview(const QDate &today, QSqlDatabase db)
{
    QSqlQuery q(orMain(db));
    const QString mode =
        readInfor(q, QString::fromUtf8(ModeRow.key)).value_or(QString::fromUtf8(ModeRow.value));
    return NextTicketNumber(mode.trimmed(), today, db);
}

bool AdvanceSysInfoCounter(const QString &key, QSqlDatabase db, QString *error)
{
    const QSqlDatabase on = orMain(db);
    // One statement per database kind, built once: the save keeps it prepared by its text.
    static const QString updates[2] = {
        QStringLiteral("update ZY_SYSINFO set KEYVALUES = %1 where VIEWKEY = ?")
            .arg(SqlDialect::nextCycleValue(SqlDialect::Kind::Sqlite, QStringLiteral("KEYVALUES"), 1000)),
        QStringLiteral("update ZY_SYSINFO set KEYVALUES = %1 where VIEWKEY = ?")
            .arg(SqlDialect::nextCycleValue(SqlDialect::Kind::SqlServer, QStringLiteral("KEYVALUES"), 1000)),
    };
    QSqlQuery q(on);
    const bool server = SqlDialect::kindOf(on) == SqlDialect::Kind::SqlServer;
    const int changed = SaveStatements::write(q, updates[server ? 1 : 0], {key}, error);
    if (changed != 0)
        return changed > 0;
    const bool cycle = key == QLatin1String(CycleRow.key);
    return SaveStatements::write(
               q, QStringLiteral("insert into ZY_SYSINFO (VIEWKEY, beg, en, KEYVALUES) values (?, ?, ?, ?)"),
               {key, cycle ? QString::fromUtf8(CycleRow.caption) : QString(),
                cycle ? QString::fromUtf8(CycleRow.end) : QString(), nextCounterValue(QStringLiteral("1"))},
               error) >= 0;
}

TicketReservation reserveTicketNumber(QSqlDatabase db, const QDate &today)
{
    QSqlQuery q(orMain(db));
    try {
        const NumberingSettings settings = readNumberingSettings(q);
        std::optional<QString> mode = settings.mode;
        if (!mode) {
            TicketReservation r;
            r.status = insertMissing(q, true, ModeRow, QString::fromUtf8(ModeRow.value), &r.error);
            if (r.status != TicketReservation::Status::Reserved)
                return r;
            mode = QString::fromUtf8(ModeRow.value);
        }
        const QString m = mode->trimmed();
        if (m == BaseNumberMode)
            return reserveBaseNumber(q, settings.base);
        if (m == DailyMode)
            return reserveDailyNumber(q, today);
        TicketReservation r;
        r.error = QStringLiteral("系统参数“磅单号产生方式”（代码0415）的值“%1”不正确，"
                                 "请在系统参数设置中选择“年+月+日+流水号”或“基号递增”！")
                      .arg(*mode);
        return r;
    } catch (const DbError &e) {
        TicketReservation r;
        r.error = e.message();
        return r;
    }
}

ReservingTransaction::ReservingTransaction(QSqlDatabase db) : m_db(orMain(db)) {}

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
        if (SaveStatements::write(q, QStringLiteral("BEGIN IMMEDIATE"), {}, error) < 0)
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
    if (!m_open)
        return false;
    bool ok = false;
    if (SqlDialect::kindOf(m_db) == SqlDialect::Kind::Sqlite) {
        QSqlQuery q(m_db);
        ok = SaveStatements::write(q, QStringLiteral("COMMIT"), {}, error) >= 0;
    } else {
        ok = m_db.commit();
        if (!ok && error)
            *error = m_db.lastError().text();
    }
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
    m_open = false;
    if (SqlDialect::kindOf(m_db) == SqlDialect::Kind::Sqlite) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        m_db.rollback();
    }
}

/*
 * Derives plan and task numbers and keeps the daily plan counter in ZY_SYSINFO. PreviewPlanNumber
 * only reads. When the InforCode row is absent it offers the fixed number; otherwise it offers the
 * serial after the counter's value. Either way it pairs the number with the first task number no
 * plan holds. NextPlanSerial is the writing counterpart, run inside the inserting transaction. It
 * moves the counter with a guarded update or creates its row, and reports Conflict so the caller
 * can begin again. PlanSerial::next is the shared rule both use to follow the stored value.
 */
#include "masterdata/planorderserial.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"

#include <QSqlQuery>
#include <QVariant>

namespace PlanSerial {

namespace {
constexpr int DateLength = 8;
constexpr int NumberLength = 3;
} // namespace

std::optional<QString> next(const QString &stored, const QDate &today)
{
    // The eight-character day prefix that the stored value is compared with and that a new day's
    // serial begins with.
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    // A day's plans begin at 002: 001 was never handed out.
    if (stored.left(DateLength) != day)
        return day + QStringLiteral("002");
    bool ok = false;
    // The up to three characters after the date, trimmed. For example, a stored value ending in
    // "005" gives 5, so the result ends in "006". Anything after the eleventh character is
    // dropped.
    const int number = stored.mid(DateLength, NumberLength).trimmed().toInt(&ok);
    if (!ok || number < 0)
        return std::nullopt;
    const QString digits =
        QString::number(number + 1).rightJustified(NumberLength, QLatin1Char('0')).right(NumberLength);
    return stored.left(DateLength) + digits;
}

QString planNumber(const QString &serial)
{
    return QStringLiteral("JH") + serial;
}

QString taskNumber(const QString &planNumber, int n)
{
    // n is padded to two digits but never cut: 3 gives "-03" and 100 would give "-100".
    return planNumber + QLatin1Char('-') + QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString fixedPlanNumber()
{
    return QStringLiteral("JH1001");
}

} // namespace PlanSerial

namespace {

const QString CounterKey = QStringLiteral("3");

QSqlDatabase orMain(QSqlDatabase db)
{
    // An invalid, default-constructed database stands for the main connection.
    return db.isValid() ? db : DM().mainConnect();
}

QString badCounterMessage(const QString &stored)
{
    return QStringLiteral("计划单号计数器的值“%1”不正确，无法产生新的计划单号！").arg(stored);
}

// The counter's value; nullopt without a row. False when the read failed.
bool readCounter(QSqlQuery &q, std::optional<QString> *value, QString *error)
{
    if (!execBound(q, QStringLiteral("SELECT KEYVALUES FROM ZY_SYSINFO WHERE VIEWKEY = ?"), {CounterKey},
                   error))
        return false;
    // With no row the optional stays unset, and callers treat that as a counter that was never
    // written.
    if (q.next())
        *value = q.value(0).toString();
    q.finish();
    return true;
}

} // namespace

QString FreeTaskNumber(QSqlDatabase db, const QString &planNo, QString *error)
{
    constexpr int MostTasks = 99;
    // Tries "-01" to "-99" in turn. A failed read stops at once rather than skipping that number.
    for (int n = 1; n <= MostTasks; ++n) {
        const QString taskNo = PlanSerial::taskNumber(planNo, n);
        const TaskNumberUse use = TaskNumberHolder(db, taskNo);
        if (!use.ok) {
            if (error)
                *error = use.error;
            return {};
        }
        if (!use.held)
            return taskNo;
    }
    if (error)
        *error = QStringLiteral("计划单号“%1”的任务号都已被使用，请输入另一个计划单号！").arg(planNo);
    return {};
}

PlanNumberPreview PreviewPlanNumber(const QDate &today, QSqlDatabase db)
{
    PlanNumberPreview out;
    QSqlQuery q(orMain(db));
    // Only whether the row exists counts, whatever its value.
    if (!execBound(q, QStringLiteral("select Code from InforCode where Code = ?"), {SettingCode::SerialPort1},
                   &out.error))
        return out;
    const bool counted = q.next();
    q.finish();
    if (!counted) {
        out.planNo = PlanSerial::fixedPlanNumber();
        // An empty taskNo means no free task number or a failed read, with the reason in
        // out.error.
        out.taskNo = FreeTaskNumber(db, out.planNo, &out.error);
        out.ok = !out.taskNo.isEmpty();
        return out;
    }
    std::optional<QString> stored;
    if (!readCounter(q, &stored, &out.error))
        return out;
    // A missing counter row reads as empty text, which next turns into today's first serial, 002.
    const std::optional<QString> serial = PlanSerial::next(stored.value_or(QString()), today);
    if (!serial) {
        out.error = badCounterMessage(*stored);
        return out;
    }
    out.fromCounter = true;
    out.planNo = PlanSerial::planNumber(*serial);
    out.taskNo = FreeTaskNumber(db, out.planNo, &out.error);
    out.ok = !out.taskNo.isEmpty();
    return out;
}

PlanSerialReservation NextPlanSerial(QSqlDatabase db, const QDate &today)
{
    PlanSerialReservation out;
    QSqlQuery q(orMain(db));
    std::optional<QString> stored;
    if (!readCounter(q, &stored, &out.error))
        return out;
    // As in the preview, a missing row gives today's 002, and that serial is then written into a
    // new row below.
    const std::optional<QString> serial = PlanSerial::next(stored.value_or(QString()), today);
    if (!serial) {
        out.error = badCounterMessage(stored.value_or(QString()));
        return out;
    }
    // A set value means the row existed. The guard compares against the same text, coalesced so
    // that a NULL value, read as empty, still matches.
    if (stored) {
        // Guarded by the value read: on a database that locks rows only at the write, a station that
        // lost the race changes no row and draws again.
        if (!execBound(
                q,
                QStringLiteral(
                    "UPDATE ZY_SYSINFO set KEYVALUES = ? where VIEWKEY = ? and coalesce(KEYVALUES, '') = ?"),
                {*serial, CounterKey, *stored}, &out.error))
            return out;
        // Zero rows means the value changed after the read; the caller rolls back and draws again.
        if (q.numRowsAffected() != 1) {
            out.status = PlanSerialReservation::Status::Conflict;
            return out;
        }
    } else if (!execBound(q,
                          QStringLiteral(
                              "insert into ZY_SYSINFO (VIEWKEY, beg, en, KEYVALUES) values (?, '', '', ?)"),
                          {CounterKey, *serial}, &out.error)) {
        // Another station may have created the row at the same moment: drawing again finds it.
        out.status = PlanSerialReservation::Status::Conflict;
        return out;
    }
    out.status = PlanSerialReservation::Status::Reserved;
    out.serial = *serial;
    return out;
}

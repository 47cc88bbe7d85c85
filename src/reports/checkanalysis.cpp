/*
 * Runs the statements of the box-check analyses and stores their results. Every statement goes
 * through a Reader, whose rows() first refuses work once the stop flag is set, then reports the
 * statement to its tracer, then executes it; column(), numbers() and number() narrow what rows()
 * returns. RunApart gives a job a Reader over a cloned connection on a worker thread, uses the
 * tracer to count statements for progress, and interrupts the embedded engine on stop. StoreRun
 * then replaces the station's rows of a result table, tagging each row with the station and a
 * fresh run key that StationCondition and RunCondition later filter on.
 */
#include "reports/checkanalysis.h"

#include "platform/sqldialect.h"

#include <QEventLoop>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <sqlite3.h>

namespace CheckAnalysis {

namespace {

const QString StationMark = QStringLiteral("cx_soft");
const QString RunMark = QStringLiteral("cx_run");

// Binds `binds` positionally in list order, so their count and order must match the markers in
// `sql`; `error` is written without a check, so it must point somewhere.
bool prepared(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString *error)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// Both bounds are inclusive and optional. For example, pickerFrom " 003 " with an empty pickerTo
// gives " and col>=?" with binds ["003"]; two empty bounds give an empty fragment.
Fragment PickerBounds(const QString &column, const Range &range)
{
    Fragment f;
    const QString from = range.pickerFrom.trimmed();
    const QString to = range.pickerTo.trimmed();
    if (!from.isEmpty()) {
        f.sql += QStringLiteral(" and ") + column + QStringLiteral(">=?");
        f.binds << from;
    }
    if (!to.isEmpty()) {
        f.sql += QStringLiteral(" and ") + column + QStringLiteral("<=?");
        f.binds << to;
    }
    return f;
}

QString RateText(qint64 dividend, qint64 divisor)
{
    if (divisor == 0)
        return QStringLiteral("0");
    // Whole numbers in, so the hundredths are rounded exactly: a tie such as 1/8 goes away from zero.
    const bool negative = (dividend < 0) != (divisor < 0);
    // For 1/8: n = 100 and d = 8, so hundredths is 12 with remainder 4; 2*4 >= 8 rounds up to 13,
    // and the text is "    0.13". The sign is applied after rounding, so -1/8 gives -0.13.
    const qint64 n = 100 * qAbs(dividend);
    const qint64 d = qAbs(divisor);
    qint64 hundredths = n / d;
    if (2 * (n % d) >= d)
        ++hundredths;
    const double value = double(negative ? -hundredths : hundredths) / 100.0;
    return QString::asprintf("%8.2f", value);
}

bool Reader::rows(const QString &sql, const QVariantList &binds, QVector<QVariantList> *out)
{
    // The stop check comes before the tracer, so a refused statement is neither counted nor
    // recorded.
    if (refusedAsStopped())
        return false;
    if (m_tracer)
        m_tracer(sql, binds);
    QSqlQuery q(m_db);
    if (!prepared(q, sql, binds, &m_error))
        return false;
    // `out` is cleared only after the statement ran, so a failed prepare or exec leaves the
    // caller's rows as they were.
    out->clear();
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        out->append(row);
    }
    // An error while fetching shows up only in lastError after the loop; rows read before it stay
    // in `out`, but the call reports failure.
    const bool ok = !q.lastError().isValid();
    if (!ok)
        m_error = q.lastError().text();
    q.finish();
    return ok;
}

bool Reader::run(const QString &sql, const QVariantList &binds)
{
    if (refusedAsStopped())
        return false;
    if (m_tracer)
        m_tracer(sql, binds);
    QSqlQuery q(m_db);
    const bool ok = prepared(q, sql, binds, &m_error);
    q.finish();
    return ok;
}

bool Reader::refusedAsStopped()
{
    if (!stopped())
        return false;
    // This text becomes the job's error, so a stopped run fails with a reason rather than an empty
    // message.
    m_error = QStringLiteral("已取消");
    return true;
}

bool Reader::column(const QString &sql, const QVariantList &binds, QVariantList *out)
{
    QVector<QVariantList> all;
    if (!rows(sql, binds, &all))
        return false;
    out->clear();
    for (const QVariantList &r : all)
        *out << r.value(0);
    return true;
}

bool Reader::numbers(const QString &sql, const QVariantList &binds, QVector<qint64> *out)
{
    QVector<QVariantList> all;
    if (!rows(sql, binds, &all))
        return false;
    out->clear();
    // Only the first row counts; no rows give an empty list, and a NULL (such as a sum over no
    // rows) is read as 0.
    for (const QVariant &v : all.value(0))
        *out << (v.isNull() ? 0 : v.toLongLong());
    return true;
}

bool Reader::number(const QString &sql, const QVariantList &binds, qint64 *out)
{
    QVector<qint64> values;
    if (!numbers(sql, binds, &values))
        return false;
    *out = values.value(0, 0);
    return true;
}

bool RunApart(const QSqlDatabase &db, const std::function<bool(Reader &)> &job,
              const std::function<void(int)> &progress, QString *error, const std::atomic<bool> *stop)
{
    // Atomic because the tracer increments it on the worker thread while the timer reads it on the
    // calling thread.
    std::atomic<int> statements{0};
    const auto count = [&statements](const QString &, const QVariantList &) { ++statements; };
    // A unique name keeps concurrent runs from sharing or removing each other's cloned connection.
    const QString name = QStringLiteral("analysis-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    bool opened = false;
    QString message;
    // The worker's engine handle while its connection is open; the window thread interrupts through it.
    QMutex handleGuard;
    sqlite3 *running = nullptr;
    QThread *worker = QThread::create([&] {
        {
            // The clone is made and opened inside the worker, because a Qt connection is used in
            // the thread that created it.
            QSqlDatabase apart = QSqlDatabase::cloneDatabase(db.connectionName(), name);
            opened = apart.open();
            if (opened) {
                if (stop) {
                    QMutexLocker lock(&handleGuard);
                    // A stop cuts the running statement short; other drivers' statements run to their end.
                    running = SqlDialect::embeddedHandle(apart);
                }
                Reader reader(apart);
                reader.setTracer(count);
                reader.setStop(stop);
                ok = job(reader);
                message = reader.error();
                {
                    QMutexLocker lock(&handleGuard);
                    // The handle is cleared before close, so the timer never interrupts a closed
                    // connection.
                    running = nullptr;
                }
                apart.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    QEventLoop loop;
    QTimer tick;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    bool interrupted = false;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // The engine is interrupted at most once; later ticks only report progress.
        if (stop && stop->load() && !interrupted) {
            QMutexLocker lock(&handleGuard);
            if (running)
                sqlite3_interrupt(running);
            interrupted = true;
        }
        if (progress)
            progress(statements.load());
    });
    // Every 100 ms the timer checks the stop flag and reports the count.
    tick.start(100);
    worker->start();
    loop.exec(stop ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // finished only quits the loop; wait makes sure the thread has fully ended before it is
    // deleted.
    worker->wait();
    delete worker;
    // When the clone could not open, the job runs synchronously here on `db`, so progress is
    // reported only once, at the end.
    if (!opened) {
        Reader reader(db);
        reader.setTracer(count);
        reader.setStop(stop);
        ok = job(reader);
        message = reader.error();
    }
    if (progress)
        progress(statements.load());
    // `error` is written only on failure, so a caller's earlier text survives a success.
    if (!ok && error)
        *error = message;
    return ok;
}

bool StoreRun(const QSqlDatabase &db, const ResultRows &result, const QString &station, QString *runKey,
              QString *error)
{
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList targets, markers;
    for (const QString &c : result.columns) {
        targets << SqlDialect::quoteIdentifier(db, c);
        markers << QStringLiteral("?");
    }
    // The station and run columns come after the result columns, matching the bind order below:
    // row values, then station, then key.
    targets << StationMark << RunMark;
    markers << QStringLiteral("?") << QStringLiteral("?");
    const QString insert = QStringLiteral("insert into ") + result.table + QStringLiteral(" (") +
                           targets.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                           markers.join(QLatin1Char(',')) + QStringLiteral(")");

    // A non-const handle to the same connection, needed for transaction(), commit() and
    // rollback().
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        *error = conn.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // Removes every earlier row of this station in the table, whatever run it came from.
    bool ok = prepared(q,
                       QStringLiteral("delete from ") + result.table + QStringLiteral(" where ") +
                           StationMark + QStringLiteral("=?"),
                       {station}, error);
    if (ok)
        ok = q.prepare(insert) || (*error = q.lastError().text(), false);
    // The loop stops at the first failed row; each row must carry one value per entry of
    // `result.columns`.
    for (int i = 0; ok && i < result.rows.size(); ++i) {
        for (const QVariant &v : result.rows.at(i))
            q.addBindValue(v);
        q.addBindValue(station);
        q.addBindValue(key);
        if (!q.exec()) {
            *error = q.lastError().text();
            ok = false;
        }
    }
    q.finish();
    if (ok && !conn.commit()) {
        *error = conn.lastError().text();
        ok = false;
    }
    if (!ok) {
        // The rollback also undoes the delete, so the station keeps its previous rows when storing
        // fails.
        conn.rollback();
        return false;
    }
    // The key is handed out only after a successful commit.
    if (runKey)
        *runKey = key;
    return true;
}

QString StationCondition()
{
    // Takes one bind, the station; callers may append further " and ..." conditions.
    return QStringLiteral("where ") + StationMark + QStringLiteral("=?");
}

QString RunCondition()
{
    return QStringLiteral("where ") + RunMark + QStringLiteral("=?");
}

} // namespace CheckAnalysis

/*
 * Runs a thread of its own that writes the newest posted weight into temp_weight over a connection
 * cloned from the local one and named after this object. post() stores the value under m_mutex and
 * wakes the thread; run() waits for a fresh value, spaces writes by m_minIntervalMs, writes
 * outside the lock and then notifies m_idle so waitIdle() can return. A failed write sets
 * m_failing, emits writeFailed once and makes run() wake every RetryMs to retry. The destructor
 * sets m_stop and joins the thread, and a value still fresh at that point is written first.
 */
#include "weighing/indicator/liveweightwriter.h"

#include "frame/datamodule.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <chrono>
#include <optional>

LiveWeightWriter::LiveWeightWriter(QObject *parent, int minWriteIntervalMs)
    : QObject(parent), m_connection(QStringLiteral("LiveWeight-%1").arg(quintptr(this), 0, 16)),
      m_minIntervalMs(minWriteIntervalMs)
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("LiveWeightWriter"));
    m_thread->start();
}

LiveWeightWriter::~LiveWeightWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_stop is set under the lock so that run()'s wait predicate cannot miss it between its
        // check and its sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread is joined before it is deleted; run() removes its connection on that thread
    // before it ends.
    m_thread->wait();
    delete m_thread;
}

void LiveWeightWriter::post(std::optional<double> weight)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the newest value is kept; a value that arrives before the thread takes the previous
        // one replaces it.
        m_value = weight;
        m_fresh = true;
    }
    m_wake.notify_one();
}

bool LiveWeightWriter::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns true once nothing is fresh and no write is running, which also holds right after a
    // failed write; returns false on time-out.
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return !m_fresh && !m_busy; });
}

quint64 LiveWeightWriter::writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

void LiveWeightWriter::run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_mutex);
    std::optional<Clock::time_point> lastWrite;
    for (;;) {
        // While failing, the thread also wakes after RetryMs with no new value, so that the
        // current value is written again.
        if (m_failing)
            m_wake.wait_for(lock, std::chrono::milliseconds(RetryMs), [this] { return m_stop || m_fresh; });
        else
            m_wake.wait(lock, [this] { return m_stop || m_fresh; });
        // With a value still fresh, a stop does one last write before the loop ends.
        if (m_stop && !m_fresh)
            break;
        if (!m_fresh && !m_failing)
            continue;
        // Values that come meanwhile replace this one; a writer that goes still writes the newest.
        if (lastWrite && !m_failing)
            m_wake.wait_until(lock, *lastWrite + std::chrono::milliseconds(m_minIntervalMs),
                              [this] { return m_stop; });
        // The time is stamped before the write, so the interval runs from start to start: with 250
        // ms, a write at t=0 and a post at t=100 give the next write at t=250.
        lastWrite = Clock::now();
        // The value is copied and the lock dropped, so post() never waits on a slow database.
        const std::optional<double> value = m_value;
        m_fresh = false;
        // m_busy keeps waitIdle() from returning while the write runs without the lock.
        m_busy = true;
        lock.unlock();
        QString error;
        const bool ok = write(value, error);
        lock.lock();
        m_busy = false;
        if (ok) {
            m_failing = false;
            // A write that finds no local database returns true, so it is counted here as well.
            ++m_writes;
        } else if (!m_failing) {
            m_failing = true;
            // The lock is released around the emit, so a slot connected directly can call post()
            // or writes() without deadlocking on the non-recursive mutex.
            lock.unlock();
            emit writeFailed(error);
            lock.lock();
        }
        m_idle.notify_all();
    }
    lock.unlock();
    dropConnection();
}

bool LiveWeightWriter::write(std::optional<double> weight, QString &error)
{
    const QString local = QLatin1String(DataModule::LocalConnectionName);
    // The clone is made on first use and again after dropConnection() has removed it.
    if (!QSqlDatabase::contains(m_connection)) {
        // No local database: there is nobody to share the weight with.
        if (!QSqlDatabase::contains(local))
            return true;
        QSqlDatabase clone = QSqlDatabase::cloneDatabase(local, m_connection);
        // SQLite then waits up to LockWaitMs for a locked database before the update fails.
        if (clone.driverName() == QLatin1String("QSQLITE"))
            clone.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockWaitMs));
    }
    bool ok = false;
    {
        // Passing false fetches the handle without opening it, so that the open below can record
        // its error text.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.isOpen() && !db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("update temp_weight set weight = ?"));
            // An empty weight binds a null double, which sets the column to NULL.
            q.addBindValue(weight ? QVariant(*weight) : QVariant(QMetaType::fromType<double>()));
            ok = q.exec();
            if (!ok)
                error = q.lastError().text();
            q.finish();
        }
    }
    // A connection that failed is made afresh next time: the local database may have been reopened.
    if (!ok)
        dropConnection();
    return ok;
}

void LiveWeightWriter::dropConnection()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // The handle lives only inside this block, so no copy of it is still alive when
        // removeDatabase() runs.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

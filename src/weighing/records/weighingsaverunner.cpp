/*
 * Runs each weighing save on a worker thread that owns a clone of the central connection, while
 * the calling thread waits in a local event loop. save hands the entry and context to run through
 * m_job and m_done under m_mutex and wakes the worker. run takes the job, opens or reuses the
 * clone in ensureConnection, calls SaveWeighing on it with its kept statements, and posts the
 * outcome back to the caller's thread through a queued call. The clone and its statements are made
 * and dropped on the worker thread, and a failed save drops the connection so the next one opens
 * it afresh.
 */
#include "weighing/records/weighingsaverunner.h"

#include "frame/datamodule.h"
#include "platform/sqldialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// Read by ensureConnection only when it opens a connection, so a change reaches the next
// connection made, not one already open.
std::atomic<int> g_lockWaitMs{WeighingSaveRunner::DefaultLockWaitMs};

// A database a second connection cannot share: each connection to it is a database of its own.
bool sharable(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen())
        return false;
    // Every non-SQLite database counts as sharable. For SQLite an empty name, ":memory:" or a
    // mode=memory name gives each connection its own database, so a clone would not see the
    // central data.
    if (SqlDialect::kindOf(db) != SqlDialect::Kind::Sqlite)
        return true;
    const QString name = db.databaseName();
    return !name.isEmpty() && name != QLatin1String(":memory:") &&
           !name.contains(QLatin1String("mode=memory"));
}

} // namespace

WeighingSaveRunner::WeighingSaveRunner()
    : m_connection(QStringLiteral("WeighingSave-%1").arg(quintptr(this), 0, 16))
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("WeighingSaveRunner"));
    m_thread->start();
}

WeighingSaveRunner::~WeighingSaveRunner()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so the worker's wait predicate cannot miss it; run then breaks out
        // even if a job is still queued.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread->wait();
    delete m_thread;
}

void WeighingSaveRunner::setLockWaitMs(int ms)
{
    g_lockWaitMs = ms;
}

int WeighingSaveRunner::lockWaitMs()
{
    return g_lockWaitMs;
}

QString WeighingSaveRunner::lockedMessage(int waitedMs)
{
    // Seconds are rounded to the nearest: 20400 ms shows 20, and 1499 ms shows 1.
    return QStringLiteral("数据库正被其他磅站占用，等待 %1 秒后仍未能保存。本次称重没有保存，"
                          "数据仍在屏幕上，请稍后再按保存。")
        .arg((waitedMs + 500) / 1000);
}

SaveOutcome WeighingSaveRunner::save(const WeighingEntry &entry, const SaveContext &context,
                                     const std::function<void(bool)> &waiting)
{
    // These saves run on the caller's thread and connection, without the worker.
    if (context.db.isValid() || !sharable(DM().mainConnect()))
        return SaveWeighing(entry, context);

    SaveOutcome outcome;
    bool finished = false;
    QEventLoop loop;
    // Lives on this thread: the worker's result comes back through its queue.
    QObject receiver;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = std::make_pair(entry, context);
        // The outcome is posted to `receiver`, which lives on this thread, so outcome, finished
        // and loop are written only here; the guard skips the post when receiver is already gone.
        QPointer<QObject> guard(&receiver);
        m_done = [guard, &outcome, &finished, &loop](SaveOutcome r) {
            if (!guard)
                return;
            QMetaObject::invokeMethod(
                guard.data(),
                [&outcome, &finished, &loop, r = std::move(r)] {
                    outcome = r;
                    finished = true;
                    loop.quit();
                },
                Qt::QueuedConnection);
        };
    }
    m_wake.notify_one();

    bool shown = false;
    QTimer showWaiting;
    showWaiting.setSingleShot(true);
    // Fires only if the save is still running after ShowWaitingAfterMs; `shown` makes the end
    // report false only after true was reported.
    QObject::connect(&showWaiting, &QTimer::timeout, &receiver, [&] {
        shown = true;
        if (waiting)
            waiting(true);
    });
    showWaiting.start(ShowWaitingAfterMs);
    // Input waits for the end of the save: the entry must not change under it, and a second 保存 would
    // only be refused. Painting, timers and the indicators' reads go on.
    while (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    showWaiting.stop();
    if (shown && waiting)
        waiting(false);
    return outcome;
}

void WeighingSaveRunner::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        // Sleeps until there is a job or a stop; a stop wins over a pending job.
        m_wake.wait(lock, [this] { return m_stop || m_job.has_value(); });
        if (m_stop)
            break;
        auto [entry, context] = std::move(*m_job);
        m_job.reset();
        // The job and callback are moved out and cleared under the lock, and the lock is then
        // released so the save itself runs without holding m_mutex.
        const std::function<void(SaveOutcome)> done = std::move(m_done);
        m_done = nullptr;
        lock.unlock();

        SaveOutcome r;
        QString error;
        if (!ensureConnection(error)) {
            r.status = SaveOutcome::Status::Failed;
            r.message = error;
        } else {
            // The connection is fetched by name on this thread, the one that opened it.
            context.db = QSqlDatabase::database(m_connection, false);
            context.statements = m_statements.get();
            QElapsedTimer took;
            took.start();
            // An exception out of SaveWeighing becomes a Failed outcome, so the caller's wait
            // still ends.
            try {
                r = SaveWeighing(entry, context);
            } catch (const std::exception &e) {
                r.status = SaveOutcome::Status::Failed;
                r.message = QString::fromLocal8Bit(e.what());
            }
            // A failure whose message speaks of a lock, a busy database or a lock request timeout
            // is replaced by the lock message with the time actually waited.
            const QString text = r.message.toLower();
            if (!r.ok() && (text.contains(QLatin1String("locked")) || text.contains(QLatin1String("busy")) ||
                            text.contains(QLatin1String("lock request time out"))))
                r.message = lockedMessage(int(took.elapsed()));
            // Cleared so no copy of the connection is left in the context when dropConnection
            // removes it just below.
            context.db = QSqlDatabase();
            context.statements = nullptr;
            // A connection that failed is made afresh next time.
            if (r.status == SaveOutcome::Status::Failed)
                dropConnection();
        }
        // Called with the lock released; it only posts to the caller's thread.
        if (done)
            done(r);
        lock.lock();
    }
    lock.unlock();
    // The connection is closed on the thread that opened it, before the destructor's wait returns.
    dropConnection();
}

bool WeighingSaveRunner::ensureConnection(QString &error)
{
    // An open connection is reused with its kept statements; one that is named but closed is
    // removed and cloned anew.
    if (QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen())
        return true;
    dropConnection();
    const int waitMs = lockWaitMs();
    QSqlDatabase clone =
        QSqlDatabase::cloneDatabase(QLatin1String(DataModule::MainConnectionName), m_connection);
    // For SQLite the lock wait is the driver's busy timeout. Any earlier QSQLITE_BUSY_TIMEOUT is
    // cut out and the new one appended, so with the default wait "A;QSQLITE_BUSY_TIMEOUT=5000"
    // becomes "A;QSQLITE_BUSY_TIMEOUT=20000".
    const bool sqlite = clone.driverName() == QLatin1String("QSQLITE");
    if (sqlite) {
        QString options = clone.connectOptions();
        options.remove(QRegularExpression(QStringLiteral("QSQLITE_BUSY_TIMEOUT=\\d+;?")));
        if (!options.isEmpty() && !options.endsWith(QLatin1Char(';')))
            options += QLatin1Char(';');
        clone.setConnectOptions(options + QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs));
    }
    if (!clone.open()) {
        error = clone.lastError().text();
        return false;
    }
    // Other engines get the same wait, in milliseconds, as the session's lock timeout.
    if (!sqlite) {
        QSqlQuery q(clone);
        q.exec(QStringLiteral("SET LOCK_TIMEOUT %1").arg(waitMs));
    }
    // Statements are kept per connection, so each new connection gets a new set.
    m_statements = std::make_unique<SaveStatements>(clone);
    return true;
}

void WeighingSaveRunner::dropConnection()
{
    // Kept statements go first, before the connection they were prepared on is closed and removed.
    m_statements.reset();
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

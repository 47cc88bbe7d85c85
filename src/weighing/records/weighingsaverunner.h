#pragma once

#include "weighing/records/weighingsave.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

// Runs the weighing save on a thread and a connection of its own (a clone of the central connection),
// so that while another station holds the database the window goes on: readings, displays, automatic
// weighing and timers. The caller waits with the window's events running (input held back until the
// save ends, so the entry cannot change under it). The wait is bounded by the connection's own lock
// wait: a save that cannot get the database in that time fails, rolls back and says so, and the
// entry stays on the screen.
class WeighingSaveRunner
{
public:
    static constexpr int DefaultLockWaitMs = 20000;
    // A save that takes longer than this is shown as waiting.
    static constexpr int ShowWaitingAfterMs = 150;

    WeighingSaveRunner();
    ~WeighingSaveRunner();
    WeighingSaveRunner(const WeighingSaveRunner &) = delete;
    WeighingSaveRunner &operator=(const WeighingSaveRunner &) = delete;

    // How long a save waits for another station's lock; tests shorten it.
    static void setLockWaitMs(int ms);
    static int lockWaitMs();

    // Saves `entry`. `waiting` is told true once the save takes longer than a moment and false when it
    // ends. A context whose db is set, or a central database that a second connection cannot share
    // (an in-memory one), saves on the caller's thread as before.
    SaveOutcome save(const WeighingEntry &entry, const SaveContext &context,
                     const std::function<void(bool)> &waiting = {});

    // The message of a save that could not get the database within the wait.
    static QString lockedMessage(int waitedMs);

private:
    void run();
    bool ensureConnection(QString &error);
    void dropConnection();

    const QString m_connection;
    QThread *m_thread = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::pair<WeighingEntry, SaveContext>> m_job;
    std::function<void(SaveOutcome)> m_done;
    bool m_stop = false;
    std::unique_ptr<SaveStatements> m_statements;
};

#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

class QThread;

// Writes the 1# live weight into temp_weight for the other screens of the station, on a thread and a
// connection of its own (a clone of the local connection), so that a slow or locked database never
// holds up the next read or the screen. Only the newest value is written: values handed over while a
// write waits replace each other, and a write follows the one before it by MinWriteIntervalMs at the
// least, so a weight that changes with every read costs a few writes a second; the newest value is
// always written in the end (also when the writer goes). A failing write is retried with the newest
// value and reported once until a write succeeds again.
class LiveWeightWriter : public QObject
{
    Q_OBJECT
public:
    // How long one write waits for a lock before it counts as failed and is retried.
    static constexpr int LockWaitMs = 1000;
    static constexpr int RetryMs = 500;
    static constexpr int MinWriteIntervalMs = 250;

    explicit LiveWeightWriter(QObject *parent = nullptr, int minWriteIntervalMs = MinWriteIntervalMs);
    ~LiveWeightWriter() override;

    // The newest weight; nothing means that no reading arrives (the row is emptied). Never waits.
    void post(std::optional<double> weight);
    // Waits until what was handed over is written or has failed; for tests and benchmarks.
    bool waitIdle(int timeoutMs);
    // Successful writes so far.
    quint64 writes() const;

signals:
    // The first failure after a success, raised on the writer's own thread (connect queued or auto).
    void writeFailed(const QString &error);

private:
    void run();
    bool write(std::optional<double> weight, QString &error);
    void dropConnection();

    QThread *m_thread = nullptr;
    const QString m_connection;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<double> m_value;
    bool m_fresh = false;
    bool m_busy = false;
    bool m_failing = false;
    bool m_stop = false;
    quint64 m_writes = 0;
    const int m_minIntervalMs;
};

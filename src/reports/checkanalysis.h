#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <atomic>
#include <functional>

// What the four box-check analyses share: the range a run covers, the picker bounds, the rate text, the
// reader of their statements, and the run that stores a result table's rows for this station.
namespace CheckAnalysis {

// The form's bounds: dates as "yyyy-mm-dd" texts, picker numbers trimmed (empty: no bound).
struct Range
{
    QString dateFrom;
    QString dateTo;
    QString pickerFrom;
    QString pickerTo;
};

// A piece of statement text with the values bound to its markers, in marker order.
struct Fragment
{
    QString sql;
    QVariantList binds;
};

// The picker bounds on `column` (" and column>=? and column<=?", each only when given).
Fragment PickerBounds(const QString &column, const Range &range);

// A quotient written "%8.2f" with ties rounded away from zero; "0" when the divisor is 0.
QString RateText(qint64 dividend, qint64 divisor);

// The rows of a result table as the analysis computed them, in the order they are listed.
struct ResultRows
{
    QString table;
    QStringList columns;
    QVector<QVariantList> rows;
};

// Runs the statements of an analysis. Every statement passes through here, so that a failure stops the
// run with the database's message and a benchmark can replay the same statements elsewhere.
class Reader
{
public:
    using Tracer = std::function<void(const QString &sql, const QVariantList &binds)>;

    explicit Reader(const QSqlDatabase &db) : m_db(db) {}
    // Called before every statement: a benchmark records them, a form counts them as its progress.
    void setTracer(Tracer tracer) { m_tracer = std::move(tracer); }
    // Once `stop` is set, every further statement is refused and a job can end at its next step.
    void setStop(const std::atomic<bool> *stop) { m_stop = stop; }
    bool stopped() const { return m_stop && m_stop->load(); }

    // The rows of a select (every column as read); false with the error kept.
    bool rows(const QString &sql, const QVariantList &binds, QVector<QVariantList> *out);
    // The first column of each row.
    bool column(const QString &sql, const QVariantList &binds, QVariantList *out);
    // The first row's values, as whole numbers (an empty sum is 0).
    bool numbers(const QString &sql, const QVariantList &binds, QVector<qint64> *out);
    bool number(const QString &sql, const QVariantList &binds, qint64 *out);
    // A statement that returns no rows (work tables, their rows and indexes).
    bool run(const QString &sql, const QVariantList &binds = {});

    const QSqlDatabase &database() const { return m_db; }

    QString error() const { return m_error; }

private:
    bool refusedAsStopped();

    QSqlDatabase m_db;
    Tracer m_tracer;
    const std::atomic<bool> *m_stop = nullptr;
    QString m_error;
};

// Runs `job` on a thread of its own over a second connection to `db`'s database, while the calling
// thread's event loop goes on painting (user input waits); `progress` is called there now and then with
// the number of statements run so far. Without a second connection the job runs here on `db`.
// The job's result; `error` gets the reader's message when it fails.
// With a `stop`, the reader is told of it and user input is let through, so that the caller's modal
// progress window can set it; without one, user input waits until the job ends.
bool RunApart(const QSqlDatabase &db, const std::function<bool(Reader &)> &job,
              const std::function<void(int)> &progress, QString *error,
              const std::atomic<bool> *stop = nullptr);

// Stores `result` as this station's rows: in one transaction the station's earlier rows of the table are
// removed and the new rows inserted under a run key of their own. A failed statement rolls everything
// back; false with the reason. `runKey` receives the key of the stored run.
bool StoreRun(const QSqlDatabase &db, const ResultRows &result, const QString &station, QString *runKey,
              QString *error);

// The list conditions that show a station's rows of a result table, and the rows of one run.
QString StationCondition();
QString RunCondition();

} // namespace CheckAnalysis

#pragma once

#include "platform/sqlitestatement.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <map>
#include <memory>

// A list of any length for a grid, read from the database in short windows as the grid asks for rows.
//
// Every window is one short statement read to the end: no statement stays open between two windows, so
// the list never holds the embedded database file locked against another station's writes, and memory
// holds only the few windows last looked at (`maxWindows` × `windowRows` rows). The row count comes from
// its own statement when the list is opened (and again on refresh()).
//
// What is listed is described in one of two ways:
//
//  - A ListSource (open()): the table, its columns with the titles they are listed under, a selection with
//    its bound values, the order column and a key column. The key must be unique and never empty in the
//    table (流水号 of the weighing records, a dictionary's primary key). Ordered by the key (or by nothing),
//    the window after a shown window starts behind that window's last key, so a list read from its top to
//    its end shows each of its rows once and in order even while other stations insert or delete rows.
//    Ordered by another column, the key breaks ties and the windows step on (order value, key) in the same
//    way, NULLs first as the databases order them. A jump far into the list (the scroll bar dragged) finds
//    the row at that place by its order value and key alone, counting from the nearer end, and reads on
//    from it as a step does; near an end (the last row) a short offset from that end reads the window in
//    one statement, in the reverse order at the bottom. Ordered by a column that is not the key, the list
//    reads its keys in their order once, just after it opens (on a connection of its own in another
//    thread where a second connection reaches the database), and from then on every window, the next
//    one or one anywhere in the list, is read by its keys: one sort, however long the list and whether or
//    not the column has an index. A row deleted meanwhile is dropped from the list when its window is
//    read (the rows below move up and the end follows); a row stored meanwhile shows after "刷新". The
//    export of a sorted list reads its keys afresh in the same way. Without a key, windows go by offset.
//
//  - A whole select statement (openStatement()): any single select, ordered or not; windows go by offset.
//
// sort() re-queries in the database: a ListSource is then ordered by the sorted column (and the key), a
// statement is read as a derived table ordered by the sorted title. Nothing is ever sorted in memory.
//
// The statements of the windows come from SqlDialect (TOP / OFFSET … FETCH on SQL Server, LIMIT / OFFSET
// on SQLite). Names in a ListSource are statement text: they must come from the program or from column
// dictionary rows checked against the table; titles are quoted here; values are only ever bound.
//
// Rows that need the whole list (exports, printing, report data) are read with forEachRow(), window by
// window, without going through the grid's windows.
//
// A whole table, newest first, as a record browser lists it:
//     ListSource s;
//     s.table = "DICT_CZJL_first";
//     s.columns = {"流水号", "车号", "毛重"};
//     s.titles = {"流水号", "车号", "毛重(kg)"};
//     s.where = "where 称重日期>=?";
//     s.binds = {from};
//     s.orderColumn = s.keyColumn = "流水号";
//     s.descending = true;
//     model.open(db, s, &error);
struct ListSource
{
    QString table;       // a table or view
    QStringList columns; // the listed columns, in order
    QStringList titles;  // the title of each column (an alias); empty: the columns' own names
    QString where;       // empty, or "where ..." with "?" markers for `binds`
    QVariantList binds;
    QString orderColumn; // empty: the database's own order (or the key's, when there is a key)
    bool descending = false;
    QString keyColumn; // unique and never empty; empty: windows by offset
    // The list opens with its first window alone and is counted just after on a connection of its own
    // in another thread (or, for a database that a second connection cannot reach, once the window
    // thread is free again): a list of millions shows its first rows at the cost of their own statement.
    // Until then rowCount() is the first window's; counting() tells, and rowCountKnown() follows.
    bool countAfterOpening = false;
    // The routine's own statement for the whole list, reported by statement() for logs and tests; it is
    // not run as such (the windows are composed from the fields above).
    QString text;
};

class WindowedListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit WindowedListModel(QObject *parent = nullptr);
    ~WindowedListModel() override;

    // Opens the list: its first window and its row count. False with the database's message when either
    // statement failed; the list is then empty (no columns).
    bool open(const QSqlDatabase &db, const ListSource &source, QString *error = nullptr);
    bool openStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {},
                       QString *error = nullptr);
    // An empty list without columns.
    void clear();
    // Counts again and drops every window read so far; the grid reads what it shows anew.
    bool refresh(QString *error = nullptr);
    // Rows that this program has just stored into the listed table, at `first` in the list's order (or
    // rows it has just changed, with `count` 0): the count grows by them without counting the table
    // again, and the windows are read anew as the grid asks for them.
    void storedRows(int first, int count);

    bool isOpen() const { return m_open; }
    // True between an opening that counts later and its count.
    bool counting() const { return m_counting; }
    // The whole list's statement and its bound values, as the routine that opened it composed it (after a
    // sort, the statement that orders it so).
    QString statement() const { return m_text; }
    QVariantList boundValues() const { return m_binds; }
    // The field names (titles) of the listed columns, without values.
    QSqlRecord record() const { return m_record; }
    // One row's field names and values.
    QSqlRecord record(int row) const;
    // The key column's value of a row (shown or not); invalid for a list without a key.
    QVariant keyOf(int row) const;
    // Where the row of `key` stands in the list now, counted in the database (one statement over the
    // list's selection, two for a list sorted by another column); -1 when the list holds no such row or
    // has no key.
    qint64 rowOfKey(const QVariant &key) const;
    QString lastError() const { return m_lastError; }

    int windowRows() const { return m_windowRows; }
    void setWindowRows(int rows);
    int maxWindows() const { return m_maxWindows; }
    void setMaxWindows(int windows);
    // Windows held now, and statements run since the model was made (counts and windows).
    int heldWindows() const { return int(m_windows.size()); }
    int statementsRun() const { return m_statementsRun; }

    // Reads every row in the list's order, window by window (`rows` at a time), and hands each row's values
    // to `row`; stops when `row` returns false. `progress` (done, total) is asked after each window and
    // stops the reading when it returns false. False when a statement failed (message in `error`) or the
    // reading was stopped (then `*cancelled` is true).
    bool forEachRow(const std::function<bool(const QVector<QVariant> &values)> &row,
                    const std::function<bool(qint64 done, qint64 total)> &progress = {},
                    QString *error = nullptr, bool *cancelled = nullptr, int rows = 1000) const;
    // As forEachRow, each row's shown cells as the embedded engine holds them, for an export that writes
    // them as they are. False with `*unsupported` true, and nothing read, where the list cannot be read so
    // (another database, a list sorted by a title, which is read by its keys).
    bool forEachEngineRow(const std::function<bool(const SqliteStatement::Cell *cells)> &row,
                          const std::function<bool(qint64 done, qint64 total)> &progress, QString *error,
                          bool *cancelled, bool *unsupported, int rows = 1000) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // The whole list's row count, after an opening that counted later (the rows are inserted first).
    void rowCountKnown(qint64 rows);

private:
    struct Window
    {
        QVector<QVector<QVariant>> rows; // visible columns, then the order and key values
        quint64 used = 0;
    };
    struct Fetched
    {
        bool ok = false;
        QVector<QVector<QVariant>> rows; // when handed on to an engine row sink: the last row's only
        QSqlRecord record;
        qint64 handedOn = -1; // the rows handed on to the sink
    };
    using EngineSink = std::function<bool(const SqliteStatement::Cell *cells)>;
    // The rows after the last one read, window by window, to `row` (or, while m_engineSink is set, to it).
    bool stepThroughRows(const std::function<bool(const QVector<QVariant> &values)> &row,
                         const std::function<bool(qint64 done, qint64 total)> &progress, QString *error,
                         bool *cancelled, int rows) const;
    Fetched handOn(QSqlQuery &q, const QVariantList &binds) const;
    struct OrderTerm
    {
        QString column;
        bool descending = false;
    };

    bool openCurrent(QString *error, bool countLater = false);
    void startCount(quint64 opened);
    void finishCount(quint64 opened);
    void applyCount(quint64 opened, bool ok, qint64 rows, const QString &error);
    bool keyset() const;
    // Ordered by a column that is not the key, with a key to break ties.
    bool sortedKeyset() const;
    // The rows after (or before) `row` in a sorted list; `inclusive` takes `row` itself too.
    QString sortedCondition(const QVector<QVariant> &row, bool after, QVariantList *binds,
                            bool inclusive = false) const;
    Fetched readFromAnchor(qint64 first, int count) const;
    // The keys of the list in its order, held as integers where they are (serial keys).
    class OrderedKeys
    {
    public:
        void append(const QVariant &key);
        void removeAt(qint64 i);
        qint64 size() const { return m_numeric ? m_numbers.size() : m_values.size(); }
        QVariant at(qint64 i) const { return m_numeric ? QVariant(m_numbers.at(i)) : m_values.at(i); }
        void clear();

    private:
        bool m_numeric = true;
        QVector<qint64> m_numbers;
        QVector<QVariant> m_values;
    };
    struct KeysRead
    {
        bool ok = false;
        OrderedKeys keys;
        QString error;
    };
    QString orderedKeysStatement() const;
    bool readOrderedKeys(OrderedKeys *keys) const;
    // The rows of the keys at [first, first + count) of `keys`, in that order; a key whose row is gone
    // leaves its row empty (and its place in `missing`).
    Fetched readByKeys(const OrderedKeys &keys, qint64 first, int count,
                       QVector<qint64> *missing = nullptr) const;
    // A window of a sorted list by the list's keys, once they are read; false when they cannot be.
    bool windowByKeys(int index, qint64 first, int count, Fetched *out) const;
    void startReadingKeys();
    void takeKeys(quint64 opened) const;
    QVector<OrderTerm> orderTerms() const;
    QString selectList() const;
    QString visibleList() const;
    QString restOf(const QString &extraCondition, bool reverse) const;
    QString keysetCondition(bool after) const;
    // Prepares, binds and runs `sql` forward only; false with the message in lastError().
    bool start(QSqlQuery &query, const QString &sql, const QVariantList &binds) const;
    Fetched run(const QString &sql, const QVariantList &binds) const;
    Fetched readRange(qint64 first, int count, const QVector<QVariant> *afterRow,
                      const QVector<QVariant> *beforeRow) const;
    // `eitherEnd`: rows far from the top are read backwards from the end the count found.
    Fetched readByOffset(qint64 first, int count, bool eitherEnd) const;
    const Window *window(int index) const;
    void evict() const;
    void followEnd(quint64 opened, qint64 end);
    QString countStatement() const;
    int hiddenColumns() const;

    QSqlDatabase m_db;
    bool m_open = false;
    bool m_isStatement = false;
    ListSource m_source;
    QString m_statement; // openStatement's statement
    bool m_statementOrdered = false;
    QString m_sortTitle; // a statement sorted by a title
    QString m_text;
    QVariantList m_binds;
    QSqlRecord m_record;
    qint64 m_rowCount = 0;
    int m_windowRows = 200;
    int m_maxWindows = 12;
    quint64 m_opened = 0; // counts openings, so that a late change of the end finds its own list
    bool m_counting = false;
    QList<QPointer<QThread>> m_countThreads; // counts still running, waited for when the model goes
    mutable std::map<int, Window> m_windows;
    mutable quint64 m_useClock = 0;
    mutable int m_statementsRun = 0;
    // The keys of a sorted list in its order, read once after it opened.
    mutable OrderedKeys m_sortedKeys;
    mutable bool m_sortedKeysReady = false;
    mutable bool m_sortedKeysFailed = false;
    mutable std::shared_ptr<KeysRead> m_keysRead;
    QPointer<QThread> m_keysThread;
    mutable QString m_lastError;
    mutable const EngineSink *m_engineSink = nullptr;
    mutable bool m_sinkStopped = false;
};

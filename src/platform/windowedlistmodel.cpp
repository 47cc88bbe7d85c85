/*
 * A table model over a SQL list that keeps only a few windows of rows, each of windowRows rows,
 * and reads a window when a cell in it is asked for. A list is a ListSource (table, columns,
 * where, order and key columns) or a plain statement. Windows are read by offset, by keyset steps
 * from a neighbouring window's last or first row, or, when sorted on another column than the key,
 * through all keys read once in order. Counts and key lists run on cloned connections in worker
 * threads; every open increments m_opened, and late results for an older list are dropped.
 */
#include "platform/windowedlistmodel.h"

#include "platform/busycursor.h"
#include "platform/sqldialect.h"

#include <QAtomicInt>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The hidden trailing columns: selectList puts the order value before the key, so the key is
// always a row's last value and the order value the one before it.
const QString KKeyAlias = QStringLiteral("lw_key");
const QString KOrderAlias = QStringLiteral("lw_order");
// Keys bound in one window read by its keys; far below every dialect's limit of bound values.
constexpr int KKeysPerStatement = 500;
// Windows this near an end are read by a short offset from it in one statement; farther, by an anchor.
constexpr int KShortSkip = 10;

// "where ..." without its keyword; an empty text when there is no selection.
bool selectionOf(const QString &where, QString *condition)
{
    // Surrounding blanks are dropped, so a where of only spaces means no selection.
    const QString w = where.trimmed();
    if (w.isEmpty()) {
        condition->clear();
        return true;
    }
    // The keyword must be followed by a blank or "(": "where a=1" and "where(a=1)" pass, "where"
    // alone or "wherea=1" do not.
    static const QRegularExpression keyword(QStringLiteral("^where(\\s|\\()"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!keyword.match(w).hasMatch())
        return false;
    *condition = w.mid(5).trimmed();
    return true;
}

// A statement counts as ordered when its last "order by" is not inside a derived table.
bool endsOrdered(const QString &sql)
{
    // Word boundaries and any run of blanks match "order by", "ORDER  BY" and the like, but not
    // "reorder by".
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype last = -1;
    for (auto it = orderBy.globalMatch(sql); it.hasNext();)
        last = it.next().capturedStart();
    // The last "order by" counts only when it comes after the last ")": "select * from (select a
    // from t order by a) x" is not ordered, "select a from t where f(a) order by a" is.
    return last >= 0 && last > sql.lastIndexOf(QLatin1Char(')'));
}

// A second connection to the same database sees the same rows: a file or a server, not a database that
// lives in one connection's memory.
bool reachableFromAnotherThread(const QSqlDatabase &db)
{
    // A connection is cloned by its name, so an invalid or unnamed one cannot be reached from
    // another thread.
    if (!db.isValid() || db.connectionName().isEmpty())
        return false;
    // ODBC connections are always taken to reach a shared database.
    if (db.driverName() == QLatin1String("QODBC"))
        return true;
    const QString file = db.databaseName();
    // SQLite qualifies only with a file name that is neither ":memory:" nor a memory URI.
    return db.driverName() == QLatin1String("QSQLITE") && !file.isEmpty() &&
           file != QLatin1String(":memory:") && !file.contains(QLatin1String("mode=memory"));
}

bool execForwardOnly(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    // Forward-only lets the driver drop each row once it has been read.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : binds)
        q.addBindValue(v);
    return q.exec();
}

struct CountResult
{
    bool ok = false;
    qint64 rows = 0;
    QString error;
};

// Runs in a worker thread: the connection is made, used and removed there, as a connection must stay in
// the thread that opened it.
CountResult countOnOwnConnection(const QString &connection, const QString &sql, const QVariantList &binds)
{
    // An atomic serial gives every worker a connection name of its own, even with several workers
    // running at once.
    static QAtomicInt serial;
    const QString name = QStringLiteral("lw_count_%1").arg(serial.fetchAndAddRelaxed(1));
    CountResult result;
    {
        // The clone copies the named connection's settings and is opened in this thread.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(connection, name);
        if (db.open()) {
            QSqlQuery q(db);
            // The one row of the count statement holds the count in its first column.
            if (execForwardOnly(q, sql, binds) && q.next()) {
                result.ok = true;
                result.rows = q.value(0).toLongLong();
            } else {
                result.error = q.lastError().text();
            }
        } else {
            result.error = db.lastError().text();
        }
        // The query and database handle are out of scope before removeDatabase, which Qt requires
        // for a connection to be removed while nothing still uses it.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

WindowedListModel::WindowedListModel(QObject *parent) : QAbstractTableModel(parent) {}

WindowedListModel::~WindowedListModel()
{
    // Count and key threads still running are waited for before the model goes; a QPointer is null
    // once its thread has finished and been deleted.
    for (const QPointer<QThread> &thread : std::as_const(m_countThreads))
        if (thread)
            thread->wait();
}

void WindowedListModel::setWindowRows(int rows)
{
    // A window has at least one row, as data() divides row numbers by it.
    m_windowRows = qMax(1, rows);
}

void WindowedListModel::setMaxWindows(int windows)
{
    // At least two windows stay cached, so the window just read and the neighbour it was read on
    // from are both kept after evict().
    m_maxWindows = qMax(2, windows);
}

bool WindowedListModel::open(const QSqlDatabase &db, const ListSource &source, QString *error)
{
    m_db = db;
    m_isStatement = false;
    m_source = source;
    m_text = source.text;
    m_binds = source.binds;
    // countAfterOpening lets the first window show before the list is counted.
    return openCurrent(error, source.countAfterOpening);
}

bool WindowedListModel::openStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                                      QString *error)
{
    m_db = db;
    m_isStatement = true;
    m_source = ListSource();
    m_statement = sql.trimmed();
    // Whether the statement is ordered decides how the dialect counts it and windows it.
    m_statementOrdered = endsOrdered(m_statement);
    // With no sort title, readByOffset windows the statement as given rather than m_text.
    m_sortTitle.clear();
    m_text = sql;
    m_binds = binds;
    return openCurrent(error);
}

void WindowedListModel::clear()
{
    beginResetModel();
    m_open = false;
    m_counting = false;
    // Raising m_opened makes queued end-following, count and key results for the old list do
    // nothing.
    ++m_opened;
    m_isStatement = false;
    m_source = ListSource();
    m_statement.clear();
    // Holding no copy of the connection, which may then be closed and removed.
    m_db = QSqlDatabase();
    m_text.clear();
    m_binds.clear();
    m_record = QSqlRecord();
    m_rowCount = 0;
    m_windows.clear();
    endResetModel();
}

bool WindowedListModel::refresh(QString *error)
{
    return openCurrent(error);
}

// Called after rows are stored: count > 0 inserts that many rows at first; otherwise only the
// cached windows are dropped so the rows are read again.
void WindowedListModel::storedRows(int first, int count)
{
    if (!m_open)
        return;
    if (count > 0) {
        // The position is held within the list, e.g. -5 becomes 0 and a place past the end becomes
        // the end.
        first = int(qBound(qint64(0), qint64(first), m_rowCount));
        beginInsertRows({}, first, first + count - 1);
        m_rowCount += count;
        // Every cached window is dropped, as the rows after the insertion have all moved down.
        m_windows.clear();
        endInsertRows();
    } else {
        m_windows.clear();
    }
    // A sorted list's keys no longer match the rows and are read again.
    if (sortedKeyset())
        startReadingKeys();
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, qMax(0, columnCount() - 1)));
}

// The key column alone orders the list (no order column or the key itself), so one hidden key
// column is read.
bool WindowedListModel::keyset() const
{
    return !m_isStatement && !m_source.keyColumn.isEmpty() &&
           (m_source.orderColumn.isEmpty() || m_source.orderColumn == m_source.keyColumn);
}

bool WindowedListModel::sortedKeyset() const
{
    // Sorted on another column with the key breaking ties; the order value and key are both read
    // hidden.
    return !m_isStatement && !m_source.keyColumn.isEmpty() && !m_source.orderColumn.isEmpty() &&
           m_source.orderColumn != m_source.keyColumn;
}

int WindowedListModel::hiddenColumns() const
{
    // 1 for a keyset, 2 for a sorted keyset, 0 otherwise; openCurrent strips these from the
    // record.
    return keyset() ? 1 : (sortedKeyset() ? 2 : 0);
}

// The key follows the order column in the same direction, e.g. order name, key id, descending
// gives "name desc, id desc", so rows with equal names keep one fixed order.
QVector<WindowedListModel::OrderTerm> WindowedListModel::orderTerms() const
{
    QVector<OrderTerm> terms;
    if (!m_source.orderColumn.isEmpty())
        terms.append({m_source.orderColumn, m_source.descending});
    if (!m_source.keyColumn.isEmpty() && m_source.keyColumn != m_source.orderColumn)
        terms.append({m_source.keyColumn, m_source.descending});
    return terms;
}

QString WindowedListModel::visibleList() const
{
    QStringList items;
    for (int i = 0; i < m_source.columns.size(); ++i) {
        QString item = m_source.columns.at(i);
        if (i < m_source.titles.size())
            item += QStringLiteral(" as ") + SqlDialect::quoteIdentifier(m_db, m_source.titles.at(i));
        items << item;
    }
    return items.join(QLatin1Char(','));
}

QString WindowedListModel::selectList() const
{
    QString items = visibleList();
    // Hidden values come after the visible columns, the key last; handOn, sortedCondition, keyOf
    // and readByKeys depend on this.
    if (sortedKeyset())
        items += QLatin1Char(',') + m_source.orderColumn + QStringLiteral(" as ") + KOrderAlias;
    if (keyset() || sortedKeyset())
        items += QLatin1Char(',') + m_source.keyColumn + QStringLiteral(" as ") + KKeyAlias;
    return items;
}

QString WindowedListModel::keysetCondition(bool after) const
{
    // Ascending, the rows after a row have greater keys; descending, smaller ones.
    const bool greater = after != m_source.descending;
    // E.g. ascending and after gives "key>?", descending and after "key<?", ascending and before
    // "key<?".
    return m_source.keyColumn + (greater ? QStringLiteral(">?") : QStringLiteral("<?"));
}

QString WindowedListModel::sortedCondition(const QVector<QVariant> &row, bool after, QVariantList *binds,
                                           bool inclusive) const
{
    // The rows after (value, key) in ascending order, NULL lowest as both databases sort it; descending
    // and backwards the comparisons turn round. The leading comparison of the value alone lets an index
    // on the sorted column start at the row and stop after one window.
    const bool greater = after != m_source.descending;
    const QString &col = m_source.orderColumn;
    const QString &key = m_source.keyColumn;
    // The row carries its order value second to last and its key last, as selectList puts them.
    const QVariant value = row.value(row.size() - 2);
    const QVariant k = row.last();
    const QString strict = greater ? QStringLiteral(">?") : QStringLiteral("<?");
    const QString keyCmp = inclusive ? (greater ? QStringLiteral(">=?") : QStringLiteral("<=?")) : strict;
    // With a NULL order value ascending, rows after it are NULLs with a larger key or any non-NULL
    // row; before it, only NULLs with a smaller key.
    if (value.isNull()) {
        *binds << k;
        return greater ? QStringLiteral("((") + col + QStringLiteral(" is null and ") + key + keyCmp +
                             QStringLiteral(") or ") + col + QStringLiteral(" is not null)")
                       : QStringLiteral("(") + col + QStringLiteral(" is null and ") + key + keyCmp +
                             QLatin1Char(')');
    }
    *binds << value << value << k;
    // E.g. after (5, 10) ascending binds 5, 5, 10: "col>=5 and (col>? or key>?)", i.e. a larger
    // value, or 5 with a larger key; inclusive makes the key test ">=" so the row itself is read
    // too.
    const QString range = col + (greater ? QStringLiteral(">=?") : QStringLiteral("<=?")) +
                          QStringLiteral(" and (") + col + strict + QStringLiteral(" or ") + key + keyCmp +
                          QLatin1Char(')');
    // Going down from a non-NULL value also takes every NULL row, as NULLs sort below all values.
    return greater
               ? QStringLiteral("(") + range + QLatin1Char(')')
               : QStringLiteral("((") + range + QStringLiteral(") or ") + col + QStringLiteral(" is null)");
}

// Builds "from table [where …] order by …"; reverse turns every order term round, so the rows
// counted from the end can be read forwards.
QString WindowedListModel::restOf(const QString &extraCondition, bool reverse) const
{
    QString condition;
    selectionOf(m_source.where, &condition);
    QString rest = QStringLiteral("from ") + m_source.table;
    // With only one of the two conditions present the other is empty, so joining them gives that
    // one.
    if (!condition.isEmpty() && !extraCondition.isEmpty())
        rest += QStringLiteral(" where (") + condition + QStringLiteral(") and ") + extraCondition;
    else if (!condition.isEmpty() || !extraCondition.isEmpty())
        rest += QStringLiteral(" where ") + condition + extraCondition;
    const QVector<OrderTerm> terms = orderTerms();
    QStringList order;
    for (const OrderTerm &t : terms)
        order << t.column + ((t.descending != reverse) ? QStringLiteral(" desc") : QString());
    if (!order.isEmpty())
        rest += QStringLiteral(" order by ") + order.join(QLatin1Char(','));
    return rest;
}

QString WindowedListModel::countStatement() const
{
    // A plain statement is counted through the dialect, which knows whether it ends ordered.
    if (m_isStatement)
        return SqlDialect::countOfStatement(SqlDialect::kindOf(m_db), m_statement, m_statementOrdered);
    QString condition;
    selectionOf(m_source.where, &condition);
    // The count takes the selection and its binds but no order.
    return QStringLiteral("select count(*) from ") + m_source.table +
           (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition);
}

bool WindowedListModel::start(QSqlQuery &q, const QString &sql, const QVariantList &binds) const
{
    // Every statement run is counted in m_statementsRun.
    ++m_statementsRun;
    const bool ok = execForwardOnly(q, sql, binds);
    if (!ok) {
        m_lastError = q.lastError().text();
        // On failure the error is kept for lastError and the statement released.
        q.finish();
    }
    return ok;
}

// The engine path: the prepared statement runs through its SQLite handle and each row's visible
// cells go to the sink, with no QVariant rows built. Only the last row's hidden values are kept,
// so stepThroughRows can step on from that row; handedOn holds the number of rows passed.
WindowedListModel::Fetched WindowedListModel::handOn(QSqlQuery &q, const QVariantList &binds) const
{
    Fetched f;
    SqliteStatement statement(SqliteStatement::handleOf(q));
    if (!statement.exec(binds, &m_lastError))
        return f;
    const int columns = statement.columnCount();
    const int shown = columns - hiddenColumns();
    // At least one cell is allocated, so cells.data() points at storage even with no visible
    // columns.
    std::vector<SqliteStatement::Cell> cells(size_t(qMax(1, shown)));
    QVector<QVariant> last(columns);
    f.handedOn = 0;
    QString failed;
    while (statement.next(&failed)) {
        for (int c = 0; c < shown; ++c)
            cells[size_t(c)] = statement.cell(c);
        ++f.handedOn;
        for (int c = shown; c < columns; ++c)
            last[c] = statement.value(c);
        // The sink returns false to stop; m_sinkStopped tells stepThroughRows it was stopped
        // rather than at the end.
        if (!(*m_engineSink)(cells.data())) {
            m_sinkStopped = true;
            break;
        }
    }
    statement.finish();
    q.finish();
    if (!failed.isEmpty()) {
        m_lastError = failed;
        return f;
    }
    if (f.handedOn > 0)
        f.rows.append(last);
    f.ok = true;
    return f;
}

WindowedListModel::Fetched WindowedListModel::run(const QString &sql, const QVariantList &binds) const
{
    Fetched f;
    QSqlQuery q(m_db);
    // With a sink set, rows go to it instead of into f.rows.
    if (m_engineSink) {
        ++m_statementsRun;
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            m_lastError = q.lastError().text();
            return f;
        }
        return handOn(q, binds);
    }
    if (!start(q, sql, binds))
        return f;
    f.record = q.record();
    const int columns = f.record.count();
    // Without the sink every row of the window is copied, hidden columns included.
    while (q.next()) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = q.value(c);
        f.rows.append(std::move(row));
    }
    // Read to the end above; finish() lets the driver drop the statement's lock at once.
    q.finish();
    f.ok = true;
    return f;
}

WindowedListModel::Fetched WindowedListModel::readByOffset(qint64 first, int count, bool eitherEnd) const
{
    const SqlDialect::Kind kind = SqlDialect::kindOf(m_db);
    if (m_isStatement) {
        // A sorted statement is windowed from m_text, the statement wrapped with its order, and
        // always counts as ordered.
        const bool sorted = !m_sortTitle.isEmpty();
        return run(SqlDialect::windowOfStatement(kind, sorted ? m_text : m_statement,
                                                 sorted || m_statementOrdered, first, count),
                   m_binds);
    }
    // Far from the top, an ordered list is read backwards from its end: skipping rows costs their number.
    const bool reversible = eitherEnd && !orderTerms().isEmpty() && m_open;
    const qint64 fromEnd = m_rowCount - (first + count);
    // E.g. 1000 rows, window at 850 of 100: 50 rows lie after it and 850 before, so the list is
    // read reversed, skipping 50 and taking 100.
    if (reversible && fromEnd < first) {
        // A window reaching past the counted end gives a negative distance, read as 0.
        const qint64 skip = qMax<qint64>(0, fromEnd);
        // The take stops at the counted end, e.g. 950 rows and first 900 take 50, so no earlier
        // rows slip into the window.
        const int take = int(qMin<qint64>(count, m_rowCount - first));
        Fetched f =
            run(SqlDialect::windowSelect(m_db, selectList(), restOf(QString(), true), true, skip, take),
                m_source.binds);
        // The reversed read comes back last row first and is turned round into list order.
        std::reverse(f.rows.begin(), f.rows.end());
        return f;
    }
    return run(SqlDialect::windowSelect(m_db, selectList(), restOf(QString(), false), !orderTerms().isEmpty(),
                                        first, count),
               m_source.binds);
}

WindowedListModel::Fetched WindowedListModel::readRange(qint64 first, int count,
                                                        const QVector<QVariant> *afterRow,
                                                        const QVector<QVariant> *beforeRow) const
{
    // A step from a neighbour: on from the previous window's last row, or back from the next
    // window's first row, with no skipping.
    if ((keyset() || sortedKeyset()) && (afterRow || beforeRow)) {
        const bool after = afterRow != nullptr;
        QVariantList binds = m_source.binds;
        QString condition;
        if (keyset()) {
            // A keyset step binds only the neighbour's key, the row's last value.
            binds << (after ? afterRow->last() : beforeRow->last());
            condition = keysetCondition(after);
        } else {
            condition = sortedCondition(after ? *afterRow : *beforeRow, after, &binds);
        }
        Fetched f = run(
            SqlDialect::windowSelect(m_db, selectList(), restOf(condition, !after), true, 0, count), binds);
        if (!after)
            std::reverse(f.rows.begin(), f.rows.end());
        return f;
    }
    // A jump: the row at the place is found by its order value and key alone, and the window read on from
    // it as a step would, so the wide rows are never skipped over.
    const qint64 nearerEnd = qMin(first, m_rowCount - (first + count));
    if ((keyset() || sortedKeyset()) && nearerEnd > KShortSkip * m_windowRows)
        return readFromAnchor(first, count);
    return readByOffset(first, count, true);
}

// Reads only the key, and the order value when sorted, of the window's first row (or, backwards,
// its last) by offset, which is cheap for narrow rows; then reads the window from that row on by
// condition.
WindowedListModel::Fetched WindowedListModel::readFromAnchor(qint64 first, int count) const
{
    // From the nearer end: below the middle the window's last row is found counting from the end, and
    // the window read backwards from it.
    const qint64 fromEnd = m_rowCount - (first + count);
    const bool backwards = fromEnd < first;
    QString anchorList = m_source.keyColumn + QStringLiteral(" as ") + KKeyAlias;
    if (sortedKeyset())
        anchorList.prepend(m_source.orderColumn + QStringLiteral(" as ") + KOrderAlias + QLatin1Char(','));
    // Backwards, skipping fromEnd rows of the reversed order lands on the window's last row.
    Fetched anchor = run(SqlDialect::windowSelect(m_db, anchorList, restOf(QString(), backwards), true,
                                                  backwards ? qMax<qint64>(0, fromEnd) : first, 1),
                         m_source.binds);
    // A failed or empty anchor read is handed back as the window's result.
    if (!anchor.ok || anchor.rows.isEmpty())
        return anchor;
    QVariantList binds = m_source.binds;
    QString condition;
    if (sortedKeyset()) {
        // Inclusive, so the anchor row itself opens the window (or closes it, backwards).
        condition = sortedCondition(anchor.rows.first(), !backwards, &binds, true);
    } else {
        // ">=" when reading forwards ascending or backwards descending, "<=" in the other two
        // cases.
        const bool greater = backwards == m_source.descending;
        condition = m_source.keyColumn + (greater ? QStringLiteral(">=?") : QStringLiteral("<=?"));
        binds << anchor.rows.first().last();
    }
    // The take stops at the counted end, as in readByOffset.
    const int take = int(qMin<qint64>(count, m_rowCount - first));
    Fetched f =
        run(SqlDialect::windowSelect(m_db, selectList(), restOf(condition, backwards), true, 0, take), binds);
    if (backwards)
        std::reverse(f.rows.begin(), f.rows.end());
    return f;
}

// While every key is a non-NULL integer they are kept packed as qint64; the first other key turns
// all held keys into QVariants, and later keys stay QVariants until clear().
void WindowedListModel::OrderedKeys::append(const QVariant &key)
{
    const int type = key.typeId();
    const bool integer = !key.isNull() && (type == QMetaType::LongLong || type == QMetaType::Int ||
                                           type == QMetaType::UInt || type == QMetaType::ULongLong);
    if (m_numeric && integer) {
        m_numbers.append(key.toLongLong());
        return;
    }
    if (m_numeric) {
        m_values.reserve(m_numbers.size() + 1);
        for (qint64 n : std::as_const(m_numbers))
            m_values.append(QVariant(n));
        m_numbers = {};
        m_numeric = false;
    }
    m_values.append(key);
}

// The index refers to whichever storage is in use.
void WindowedListModel::OrderedKeys::removeAt(qint64 i)
{
    if (m_numeric)
        m_numbers.removeAt(i);
    else
        m_values.removeAt(i);
}

// A cleared list starts packed again.
void WindowedListModel::OrderedKeys::clear()
{
    m_numeric = true;
    m_numbers = {};
    m_values = {};
}

QString WindowedListModel::orderedKeysStatement() const
{
    // Keys in the list's own order, so key i is the key of row i.
    return QStringLiteral("select ") + m_source.keyColumn + QLatin1Char(' ') + restOf(QString(), false);
}

bool WindowedListModel::readOrderedKeys(OrderedKeys *keys) const
{
    // Straight into the list of keys: a million of them are held once.
    QSqlQuery q(m_db);
    if (!start(q, orderedKeysStatement(), m_source.binds))
        return false;
    keys->clear();
    while (q.next())
        keys->append(q.value(0));
    // next() returns false both at the end and on an error, so the error is checked after the
    // loop.
    const QSqlError failed = q.lastError();
    q.finish();
    if (failed.isValid()) {
        m_lastError = failed.text();
        return false;
    }
    return true;
}

// Reads rows first to first + count of the key list with "key in (…)" in batches of 500 keys and
// puts each row at its key's place; a key whose row is gone or no longer selected leaves an empty
// row and goes into missing.
WindowedListModel::Fetched WindowedListModel::readByKeys(const OrderedKeys &keys, qint64 first, int count,
                                                         QVector<qint64> *missing) const
{
    Fetched out;
    out.ok = true;
    // The end stops at the keys' end, e.g. 1200 keys, first 1100, count 200 gives end 1200.
    const qint64 end = qMin<qint64>(first + qMax(0, count), keys.size());
    if (first >= end)
        return out;
    const int width = m_source.columns.size() + hiddenColumns();
    QHash<QString, int> place;
    // Keys are matched by their text, so an integer 7 and a text "7" from the driver meet.
    for (qint64 i = first; i < end; ++i)
        place.insert(keys.at(i).toString(), int(i - first));
    // Rows start with invalid values, so a row no statement filled is recognised by its key.
    out.rows = QVector<QVector<QVariant>>(int(end - first), QVector<QVariant>(width));
    QString condition;
    selectionOf(m_source.where, &condition);
    // E.g. 1200 keys from 0 run three statements of 500, 500 and 200 keys.
    for (qint64 from = first; from < end; from += KKeysPerStatement) {
        const qint64 to = qMin<qint64>(from + KKeysPerStatement, end);
        QStringList markers;
        QVariantList binds = m_source.binds;
        for (qint64 i = from; i < to; ++i) {
            markers << QStringLiteral("?");
            binds << keys.at(i);
        }
        const QString inKeys =
            m_source.keyColumn + QStringLiteral(" in (") + markers.join(QLatin1Char(',')) + QLatin1Char(')');
        const Fetched f = run(QStringLiteral("select ") + selectList() + QStringLiteral(" from ") +
                                  m_source.table + QStringLiteral(" where ") +
                                  (condition.isEmpty()
                                       ? inKeys
                                       : QStringLiteral("(") + condition + QStringLiteral(") and ") + inKeys),
                              binds);
        if (!f.ok)
            return f;
        out.record = f.record;
        for (const QVector<QVariant> &r : f.rows) {
            const auto it = place.constFind(r.last().toString());
            if (it != place.constEnd())
                out.rows[it.value()] = r;
        }
    }
    if (missing)
        for (int i = 0; i < out.rows.size(); ++i)
            if (!out.rows[i].last().isValid())
                missing->append(first + i);
    return out;
}

namespace {

// Runs in a worker thread, on a connection of its own as the count does.
template <typename Keys, typename Append>
bool keysOnOwnConnection(const QString &connection, const QString &sql, const QVariantList &binds, Keys *keys,
                         QString *error, Append append)
{
    // A separate serial names the key workers' connections apart from the count workers'.
    static QAtomicInt serial;
    const QString name = QStringLiteral("lw_keys_%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(connection, name);
        if (db.open()) {
            QSqlQuery q(db);
            if (execForwardOnly(q, sql, binds)) {
                while (q.next())
                    append(keys, q.value(0));
                // The read counts only when no error followed the last row.
                ok = !q.lastError().isValid();
            }
            if (!ok)
                *error = q.lastError().text();
            q.finish();
        } else {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

// Starts reading a sorted list's keys in a worker thread when another connection can see the data;
// otherwise takeKeys reads them on this connection when a window first needs them.
void WindowedListModel::startReadingKeys()
{
    m_sortedKeys.clear();
    m_sortedKeysReady = false;
    m_sortedKeysFailed = false;
    m_keysRead.reset();
    m_keysThread = nullptr;
    if (!sortedKeyset() || !reachableFromAnotherThread(m_db))
        return; // read when a window first needs them
    auto result = std::make_shared<KeysRead>();
    m_keysRead = result;
    // The thread gets copies of the connection name, statement and binds and the shared result, so
    // it never touches the model; the shared result stays alive whichever side finishes first.
    QThread *thread = QThread::create([result, connection = m_db.connectionName(),
                                       sql = orderedKeysStatement(), binds = m_source.binds] {
        result->ok = keysOnOwnConnection(connection, sql, binds, &result->keys, &result->error,
                                         [](OrderedKeys *keys, const QVariant &key) { keys->append(key); });
    });
    // The open number taken here lets takeKeys ignore keys of a list opened since.
    const quint64 opened = m_opened;
    connect(thread, &QThread::finished, this, [this, thread, opened] {
        m_countThreads.removeAll(thread);
        takeKeys(opened);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Pointers to threads already deleted are dropped before the new one is added.
    m_countThreads.removeAll(nullptr);
    m_countThreads.append(thread);
    m_keysThread = thread;
    thread->start();
}

// Called from the thread's finished handler or when a window needs keys; a running read is waited
// for under a busy cursor, or with no thread the keys are read here.
void WindowedListModel::takeKeys(quint64 opened) const
{
    // Keys already taken, or a read that failed, are not read again.
    if (opened != m_opened || m_sortedKeysReady || m_sortedKeysFailed)
        return;
    if (m_keysRead) {
        if (m_keysThread && m_keysThread->isRunning()) {
            BusyCursor busy;
            m_keysThread->wait();
        }
        ++m_statementsRun;
        m_sortedKeysReady = m_keysRead->ok;
        if (m_keysRead->ok)
            m_sortedKeys = std::move(m_keysRead->keys);
        else
            m_lastError = m_keysRead->error;
        m_keysRead.reset();
    } else {
        BusyCursor busy;
        m_sortedKeysReady = readOrderedKeys(&m_sortedKeys);
    }
    m_sortedKeysFailed = !m_sortedKeysReady;
    // The keys tell the list's length: the end follows them once the grid has finished painting.
    if (m_sortedKeysReady && m_sortedKeys.size() != m_rowCount) {
        // The method is const for the data path; the row count changes only through followEnd,
        // queued so the view is not changed during painting.
        auto *self = const_cast<WindowedListModel *>(this);
        const qint64 end = m_sortedKeys.size();
        QMetaObject::invokeMethod(
            self, [self, opened, end] { self->followEnd(opened, end); }, Qt::QueuedConnection);
    }
}

// Returns false only when no keys are available, so window() falls back to stepping; otherwise out
// holds the window, or an error.
bool WindowedListModel::windowByKeys(int index, qint64 first, int count, Fetched *out) const
{
    takeKeys(m_opened);
    if (!m_sortedKeysReady)
        return false;
    QVector<qint64> missing;
    *out = readByKeys(m_sortedKeys, first, count, &missing);
    if (!out->ok || missing.isEmpty())
        return true;
    // Rows deleted since the keys were read leave the list: the rows below move up into the window, the
    // windows read below it are read again, and the end follows.
    for (int pass = 0; pass < 8 && !missing.isEmpty(); ++pass) {
        // Keys are removed from the back so the earlier places in missing stay right, e.g. {105,
        // 110}: 110 first, then 105; up to 8 passes take further deletions.
        for (auto it = missing.crbegin(); it != missing.crend(); ++it)
            m_sortedKeys.removeAt(*it);
        missing.clear();
        *out = readByKeys(m_sortedKeys, first, count, &missing);
        if (!out->ok)
            return true;
    }
    // Windows after this one are dropped as their rows moved up; windows before it are unchanged.
    for (auto it = m_windows.begin(); it != m_windows.end();)
        it = it->first > index ? m_windows.erase(it) : std::next(it);
    auto *self = const_cast<WindowedListModel *>(this);
    const quint64 opened = m_opened;
    const qint64 end = m_sortedKeys.size();
    QMetaObject::invokeMethod(
        self, [self, opened, end] { self->followEnd(opened, end); }, Qt::QueuedConnection);
    return true;
}

// Reads the first window by offset and, unless counting later, the count; the hidden columns are
// stripped from the record, window 0 is cached and the key read and count begun as needed.
bool WindowedListModel::openCurrent(QString *error, bool countLater)
{
    // The reset empties the view before anything is read, so a failed open leaves an empty list.
    BusyCursor busy;
    beginResetModel();
    m_open = false;
    m_counting = false;
    m_windows.clear();
    m_record = QSqlRecord();
    m_rowCount = 0;
    ++m_opened;
    m_lastError.clear();
    m_sortedKeys.clear();
    m_sortedKeysReady = false;
    m_keysRead.reset();
    QString condition;
    // A where that does not start with the keyword fails the open with this message.
    if (!m_isStatement && !selectionOf(m_source.where, &condition))
        m_lastError = QStringLiteral("列表的条件不是 where 子句：") + m_source.where;
    Fetched first;
    if (m_lastError.isEmpty())
        first = readByOffset(0, m_windowRows, false);
    Fetched count;
    if (first.ok && !countLater)
        count = run(countStatement(), m_isStatement ? m_binds : m_source.binds);
    if (!first.ok || (!countLater && (!count.ok || count.rows.isEmpty()))) {
        if (error)
            *error = m_lastError;
        endResetModel();
        return false;
    }
    m_record = first.record;
    // The hidden order and key columns are stripped from the record, so the view sees only the
    // visible ones.
    for (int i = 0; i < hiddenColumns(); ++i)
        m_record.remove(m_record.count() - 1);
    // With a later count, e.g. 100-row windows: a first read of 37 rows makes the list 37 rows
    // long; a full 100 is taken provisionally while counting goes on.
    m_rowCount = countLater ? first.rows.size() : count.rows.first().value(0).toLongLong();
    // Rows written between the two statements: the count holds, the window follows it.
    if (first.rows.size() > m_rowCount)
        first.rows.resize(m_rowCount);
    m_windows[0] = Window{std::move(first.rows), ++m_useClock};
    m_open = true;
    // A first window that is not full is the whole list.
    m_counting = countLater && m_rowCount == m_windowRows;
    endResetModel();
    // Keys are read only when the list may have more than one window.
    if (m_counting || m_rowCount > m_windowRows)
        startReadingKeys();
    if (m_counting) {
        startCount(m_opened);
    } else if (countLater) {
        // With a later count and a short first window the length is already final and reported.
        emit rowCountKnown(m_rowCount);
    }
    return true;
}

void WindowedListModel::startCount(quint64 opened)
{
    // A list another connection cannot see is counted on this connection, queued so open returns
    // with its first window first.
    if (!reachableFromAnotherThread(m_db)) {
        QMetaObject::invokeMethod(
            this, [this, opened] { finishCount(opened); }, Qt::QueuedConnection);
        return;
    }
    auto result = std::make_shared<CountResult>();
    QThread *thread = QThread::create([result, connection = m_db.connectionName(), sql = countStatement(),
                                       binds = m_isStatement ? m_binds : m_source.binds] {
        *result = countOnOwnConnection(connection, sql, binds);
    });
    connect(thread, &QThread::finished, this, [this, thread, result, opened] {
        m_countThreads.removeAll(thread);
        // The worker's statement is counted here, on the model's thread.
        ++m_statementsRun;
        applyCount(opened, result->ok, result->rows, result->error);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_countThreads.removeAll(nullptr);
    m_countThreads.append(thread);
    thread->start();
}

void WindowedListModel::finishCount(quint64 opened)
{
    // A list reopened, or a count already applied, is left alone.
    if (opened != m_opened || !m_counting)
        return;
    BusyCursor busy;
    const Fetched count = run(countStatement(), m_isStatement ? m_binds : m_source.binds);
    const bool ok = count.ok && !count.rows.isEmpty();
    // run leaves the error in m_lastError.
    applyCount(opened, ok, ok ? count.rows.first().value(0).toLongLong() : 0, m_lastError);
}

void WindowedListModel::applyCount(quint64 opened, bool ok, qint64 rows, const QString &error)
{
    if (opened != m_opened || !m_counting)
        return;
    m_counting = false;
    if (!ok) {
        m_lastError = error;
        emit rowCountKnown(m_rowCount); // the window shown stays; the error is in lastError()
        return;
    }
    // A list read by its keys is as long as its keys.
    if (m_sortedKeysReady)
        rows = m_sortedKeys.size();
    // The insert stops at the int maximum the view can address.
    if (rows > m_rowCount) {
        beginInsertRows({}, int(m_rowCount), int(qMin<qint64>(rows, std::numeric_limits<int>::max()) - 1));
        m_rowCount = rows;
        endInsertRows();
    } else if (rows < m_rowCount) {
        beginRemoveRows({}, int(rows), int(m_rowCount - 1));
        m_rowCount = rows;
        endRemoveRows();
    }
    emit rowCountKnown(m_rowCount);
}

// Finds a cached window and marks it just used, or reads it: by keys for a sorted list, else by
// step from a neighbour, by anchor or by offset; each read may evict the least recently used
// window.
const WindowedListModel::Window *WindowedListModel::window(int index) const
{
    auto it = m_windows.find(index);
    if (it != m_windows.end()) {
        it->second.used = ++m_useClock;
        return &it->second;
    }
    const qint64 first = qint64(index) * m_windowRows;
    const int count = int(qMin<qint64>(m_windowRows, m_rowCount - first));
    // An index past the end gives no window.
    if (count <= 0)
        return nullptr;
    Fetched f;
    // After the keys failed once, windows are read without them rather than trying again.
    if (sortedKeyset() && !m_sortedKeysFailed && windowByKeys(index, first, count, &f)) {
        Window &w = m_windows[index];
        w.rows = std::move(f.rows);
        w.used = ++m_useClock;
        evict();
        return &w;
    }
    const QVector<QVariant> *afterRow = nullptr;
    const QVector<QVariant> *beforeRow = nullptr;
    const auto previous = m_windows.find(index - 1);
    const auto next = m_windows.find(index + 1);
    // The previous window is stepped on from only when full; otherwise the next window's first row
    // is stepped back from.
    if (previous != m_windows.end() && previous->second.rows.size() == m_windowRows)
        afterRow = &previous->second.rows.last();
    else if (next != m_windows.end() && !next->second.rows.isEmpty())
        beforeRow = &next->second.rows.first();
    // The last window read on from the one before it is asked for a whole window: the list then follows
    // rows that other stations added or removed at its end since it was counted.
    const bool followsEnd = (keyset() || sortedKeyset()) && afterRow && first + count >= m_rowCount;
    f = readRange(first, followsEnd ? m_windowRows : count, afterRow, beforeRow);
    // A failed window stays empty rather than being asked again for every cell.
    if (!followsEnd && f.rows.size() > count)
        f.rows.resize(count);
    // E.g. 250 rows, 100-row windows, window 2: a full window is asked for and 63 rows come back,
    // so the end moves to 263.
    if (followsEnd && f.ok && first + f.rows.size() != m_rowCount) {
        // Not while the grid is painting: the rows change once it has finished.
        const quint64 opened = m_opened;
        const qint64 end = first + f.rows.size();
        auto *self = const_cast<WindowedListModel *>(this);
        QMetaObject::invokeMethod(
            self, [self, opened, end] { self->followEnd(opened, end); }, Qt::QueuedConnection);
    }
    Window &w = m_windows[index];
    w.rows = std::move(f.rows);
    w.used = ++m_useClock;
    evict();
    return &w;
}

// Drops the least recently used windows until m_maxWindows remain; the clock rises with each use.
void WindowedListModel::evict() const
{
    while (int(m_windows.size()) > m_maxWindows) {
        auto oldest = std::min_element(m_windows.begin(), m_windows.end(), [](const auto &a, const auto &b) {
            return a.second.used < b.second.used;
        });
        m_windows.erase(oldest);
    }
}

void WindowedListModel::followEnd(quint64 opened, qint64 end)
{
    // A list reopened since, or an end already reached, changes nothing.
    if (opened != m_opened || end == m_rowCount)
        return;
    if (end > m_rowCount) {
        beginInsertRows({}, int(m_rowCount), int(end - 1));
        m_rowCount = end;
        endInsertRows();
    } else {
        beginRemoveRows({}, int(end), int(m_rowCount - 1));
        m_rowCount = end;
        endRemoveRows();
    }
}

int WindowedListModel::rowCount(const QModelIndex &parent) const
{
    // A count above the int maximum is shown as that maximum.
    return parent.isValid() ? 0 : int(qMin<qint64>(m_rowCount, std::numeric_limits<int>::max()));
}

int WindowedListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_record.count();
}

QVariant WindowedListModel::data(const QModelIndex &index, int role) const
{
    // Only display and edit roles carry values; rows past the count and hidden columns give
    // nothing.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= m_rowCount ||
        index.column() >= m_record.count())
        return {};
    // E.g. row 250 with 100-row windows is row 50 of window 2.
    const Window *w = window(index.row() / m_windowRows);
    if (!w)
        return {};
    const int r = index.row() % m_windowRows;
    // A window shorter than its place, as after a failed read, gives empty cells.
    if (r >= w->rows.size())
        return {};
    return w->rows.at(r).value(index.column());
}

QVariant WindowedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section < m_record.count() ? QVariant(m_record.fieldName(section)) : QVariant();
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}

// Each value goes through data(), so the row's window is read if it is not cached.
QSqlRecord WindowedListModel::record(int row) const
{
    QSqlRecord r = m_record;
    for (int c = 0; c < r.count(); ++c)
        r.setValue(c, data(index(row, c)));
    return r;
}

// A row's key is the last value of its window row; lists without a key column give no key.
QVariant WindowedListModel::keyOf(int row) const
{
    if (!(keyset() || sortedKeyset()) || row < 0 || row >= m_rowCount)
        return {};
    const Window *w = window(row / m_windowRows);
    const int r = row % m_windowRows;
    return w && r < w->rows.size() ? w->rows.at(r).value(w->rows.at(r).size() - 1) : QVariant();
}

// Counts the rows before the key's row together with the row itself; the row number is that count
// minus 1, e.g. 42 gives 41, and a key counted other than once gives -1.
qint64 WindowedListModel::rowOfKey(const QVariant &key) const
{
    if (!m_open || !(keyset() || sortedKeyset()) || !key.isValid() || key.isNull())
        return -1;
    QString condition;
    selectionOf(m_source.where, &condition);
    const QString from =
        QStringLiteral(" from ") + m_source.table + QStringLiteral(" where ") +
        (condition.isEmpty() ? QString() : QStringLiteral("(") + condition + QStringLiteral(") and "));
    QVariantList binds = m_source.binds;
    QString before;
    // A keyset list's rows before the key are those with keys on the near side.
    if (keyset()) {
        binds << key;
        before = keysetCondition(false);
    } else {
        // The rows before it follow from its order value, read first.
        const Fetched row =
            run(QStringLiteral("select ") + m_source.orderColumn + QStringLiteral(" as ") + KOrderAlias +
                    QLatin1Char(',') + m_source.keyColumn + QStringLiteral(" as ") + KKeyAlias + from +
                    m_source.keyColumn + QStringLiteral("=?"),
                binds + QVariantList{key});
        // A key not in the selected rows has no order value and no place.
        if (!row.ok || row.rows.isEmpty())
            return -1;
        before = sortedCondition(row.rows.first(), false, &binds);
    }
    // Counted with the row itself, so that one statement also tells whether the list holds it.
    binds << key;
    // The case placeholder comes first in the statement, so its key is bound before the selection,
    // position and row binds.
    const Fetched counted =
        run(QStringLiteral("select count(*), sum(case when ") + m_source.keyColumn +
                QStringLiteral("=? then 1 else 0 end)") + from + QStringLiteral("(") + before +
                QStringLiteral(" or ") + m_source.keyColumn + QStringLiteral("=?)"),
            QVariantList{key} + binds);
    // A key that matched other than once is not taken to be in the list.
    if (!counted.ok || counted.rows.isEmpty() || counted.rows.first().value(1).toLongLong() != 1)
        return -1;
    return counted.rows.first().value(0).toLongLong() - 1;
}

// A statement is wrapped as a derived table ordered by the column's title; a source is ordered by
// the column's expression. Either way the list is opened again, so windows, count and keys are
// read afresh.
void WindowedListModel::sort(int column, Qt::SortOrder order)
{
    if (!m_open || column < 0 || column >= m_record.count())
        return;
    const bool descending = order == Qt::DescendingOrder;
    if (m_isStatement) {
        m_sortTitle = m_record.fieldName(column);
        m_text = QStringLiteral("select * from ") +
                 SqlDialect::derivedTable(SqlDialect::kindOf(m_db), m_statement, m_statementOrdered,
                                          QStringLiteral("lw_sorted")) +
                 QStringLiteral(" order by ") + SqlDialect::quoteIdentifier(m_db, m_sortTitle) +
                 (descending ? QStringLiteral(" desc") : QString());
    } else {
        // The column's expression becomes the order column, so the key, if different, now only
        // breaks ties.
        m_source.orderColumn = m_source.columns.value(column);
        m_source.descending = descending;
        m_text = QStringLiteral("select ") + visibleList() + QLatin1Char(' ') + restOf(QString(), false);
    }
    openCurrent(nullptr, !m_isStatement && m_source.countAfterOpening);
}

// Hands each visible row to row in list order, in batches of rows, reporting progress after each
// batch; false on an error or when row or progress asks to stop, with cancelled then set.
bool WindowedListModel::forEachRow(const std::function<bool(const QVector<QVariant> &)> &row,
                                   const std::function<bool(qint64, qint64)> &progress, QString *error,
                                   bool *cancelled, int rows) const
{
    BusyCursor busy;
    if (cancelled)
        *cancelled = false;
    // A list that is not open has no rows and counts as done.
    if (!m_open)
        return true;
    rows = qMax(1, rows);
    const int shown = m_record.count();
    if (sortedKeyset()) {
        // The keys in the list's order once, then the rows by their keys: one sort for the whole list,
        // where stepping on an unindexed sorted value would pass over the table for every window.
        OrderedKeys keys;
        if (!readOrderedKeys(&keys)) {
            if (error)
                *error = m_lastError;
            return false;
        }
        const qint64 total = keys.size();
        for (qint64 done = 0; done < total; done += rows) {
            const Fetched f = readByKeys(keys, done, rows);
            if (!f.ok) {
                if (error)
                    *error = m_lastError;
                return false;
            }
            for (const QVector<QVariant> &values : f.rows) {
                // A key whose row has gone since the keys were read is passed over.
                if (!values.last().isValid())
                    continue; // cleared since the keys were read
                // The hidden order value and key are cut off before the row is handed over.
                if (!row(values.mid(0, shown))) {
                    if (cancelled)
                        *cancelled = true;
                    return false;
                }
            }
            // Progress is rows done out of keys, e.g. 500 of 1200, then 1000, then 1200.
            if (progress && !progress(qMin(done + rows, total), total)) {
                if (cancelled)
                    *cancelled = true;
                return false;
            }
        }
        return true;
    }
    return stepThroughRows(row, progress, error, cancelled, rows);
}

// The first batch is read by offset, every later one stepped on from the last row read; a batch
// shorter than rows ends the list.
bool WindowedListModel::stepThroughRows(const std::function<bool(const QVector<QVariant> &)> &row,
                                        const std::function<bool(qint64, qint64)> &progress, QString *error,
                                        bool *cancelled, int rows) const
{
    const int shown = m_record.count();
    qint64 done = 0;
    QVector<QVariant> last;
    for (;;) {
        // On from the last row read, never from the end: rows may have come or gone since the count.
        Fetched f = ((keyset() || sortedKeyset()) && !last.isEmpty()) ? readRange(done, rows, &last, nullptr)
                                                                      : readByOffset(done, rows, false);
        if (!f.ok) {
            if (error)
                *error = m_lastError;
            return false;
        }
        if (m_sinkStopped) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
        // On the engine path the rows were already handed to the sink, and f.rows holds only the
        // last row's hidden values.
        const qint64 read = f.handedOn >= 0 ? f.handedOn : f.rows.size();
        for (QVector<QVariant> &values : f.rows) {
            if (f.handedOn >= 0)
                break;
            // Only the visible columns are handed to row.
            values.resize(shown);
            if (!row(values)) {
                if (cancelled)
                    *cancelled = true;
                return false;
            }
        }
        done += read;
        if (!f.rows.isEmpty())
            last = f.rows.last();
        // The total never drops below done, so rows added since the count still give a sensible
        // fraction.
        if (progress && !progress(done, qMax(done, m_rowCount))) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
        if (read < rows)
            return true;
    }
}

// Hands rows straight to an engine sink from the SQLite statement, with no QVariant rows; sorted
// keyset lists and connections without a SQLite handle set unsupported and return false.
bool WindowedListModel::forEachEngineRow(const EngineSink &row,
                                         const std::function<bool(qint64, qint64)> &progress, QString *error,
                                         bool *cancelled, bool *unsupported, int rows) const
{
    *unsupported = false;
    if (cancelled)
        *cancelled = false;
    if (!m_open)
        return true;
    QSqlQuery probe(m_db);
    *unsupported =
        sortedKeyset() || !probe.prepare(QStringLiteral("select 1")) || !SqliteStatement::handleOf(probe);
    probe.finish();
    if (*unsupported)
        return false;
    BusyCursor busy;
    m_engineSink = &row;
    m_sinkStopped = false;
    // m_engineSink makes run() go through handOn for the whole walk; no row function is given, as
    // the loop over f.rows stops on the engine path.
    const bool ok = stepThroughRows({}, progress, error, cancelled, qMax(1, rows));
    m_engineSink = nullptr;
    m_sinkStopped = false;
    return ok;
}

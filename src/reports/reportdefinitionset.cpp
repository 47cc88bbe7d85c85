/*
 * A table model over the rows of jl_bbgl. reopen runs the kept listing statement and fills m_rows
 * with definitions and m_loaded with a snapshot of each record, index for index. A single buffer
 * holds the row being edited or inserted, and m_state decides what data() and rowCount show and
 * what post does. Updates go through LoadedRow::save against the current row's snapshot. Inserts
 * run in a transaction and then reread the stored row. append and deleteCurrent cancel any pending
 * edit first, and views follow the current row through currentRowChanged.
 */
#include "reports/reportdefinitionset.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace {

// Always returns false, so callers can write "return fail(...)" or "ok || fail(...)".
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// For example, a type entered as "  " gives a null Int, while "3" passes through unchanged as the
// string "3".
QVariant typeValue(const QVariant &v)
{
    // An empty type is stored as NULL of the column's type, which every driver binds.
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::Int));
    return v;
}

const QString Table = QStringLiteral("jl_bbgl");
const QString KeyColumn = QStringLiteral("bbbh");

// A field missing from the record reads as an empty string.
QString text(const QSqlRecord &r, const char *name)
{
    return r.value(QLatin1String(name)).toString();
}

ReportDefinition definitionOf(const QSqlRecord &r)
{
    ReportDefinition d;
    // bbbh and bblxbh stay QVariants so that a null key or a null type remains distinct from text.
    d.bbbh = r.value(KeyColumn);
    d.bblxbh = r.value(QStringLiteral("bblxbh"));
    d.bbmc = text(r, "bbmc");
    d.bbms = text(r, "bbms");
    d.bbsql = text(r, "bbsql");
    d.bblj = text(r, "bblj");
    d.bbdx = text(r, "bbdx");
    d.jdm = text(r, "jdm");
    return d;
}

LoadedRow::Snapshot snapshotOf(const QSqlRecord &r)
{
    // The snapshot is keyed by table, key column and this record's key value, and holds the whole
    // record as read. Later updates are decided against it.
    LoadedRow::Snapshot loaded({Table, {KeyColumn}, {r.value(KeyColumn)}});
    loaded.takeRecord(r);
    return loaded;
}

// The fields the form changes, as it names them. The statement and the column list come from the ticked
// boxes, the template path from the name; the column 'bbdx' the form never touches.
QList<LoadedRow::Edit> editsOf(const ReportDefinition &d)
{
    using LoadedRow::edit;
    // Only bblxbh is a number and bound through typeValue; the other fields bind their text as is.
    return {edit(QStringLiteral("bblxbh"), QStringLiteral("报表类型"), d.bblxbh.toString(),
                 typeValue(d.bblxbh), LoadedRow::Kind::Number),
            edit(QStringLiteral("bbmc"), QStringLiteral("报表名称"), d.bbmc, d.bbmc),
            edit(QStringLiteral("bbms"), QStringLiteral("简要说明"), d.bbms, d.bbms),
            edit(QStringLiteral("jdm"), QStringLiteral("字段名称"), d.jdm, d.jdm),
            edit(QStringLiteral("bbsql"), QStringLiteral("报表语句"), d.bbsql, d.bbsql),
            edit(QStringLiteral("bblj"), QStringLiteral("报表模板路径"), d.bblj, d.bblj)};
}

// The statement goes with its column list and the template path with the name: asked about both, the
// second takes the first one's answer, so that a definition never keeps half of another station's change.
LoadedRow::Asker pairedAsker(const LoadedRow::Asker &ask)
{
    // The answers live as long as the returned asker and are shared by its copies. This lets the
    // columns of one save see each other's answer. A follower takes its lead's answer only when
    // the lead was asked earlier in that save: if jdm was answered yes, bbsql is replaced without
    // asking.
    auto answers = std::make_shared<QHash<QString, bool>>();
    return [ask, answers](const LoadedRow::Conflict &c) {
        static const QHash<QString, QString> follows{{QStringLiteral("bbsql"), QStringLiteral("jdm")},
                                                     {QStringLiteral("bblj"), QStringLiteral("bbmc")}};
        const auto lead = answers->constFind(follows.value(c.column));
        if (lead != answers->constEnd())
            return *lead;
        // Without an asker the answer is false, so the stored value stays.
        const bool replace = ask && ask(c);
        answers->insert(c.column, replace);
        return replace;
    };
}

} // namespace

bool ReportDefinitionSet::open(const QString &sql, const QVariantList &binds, QString *error)
{
    // Kept so that reopen, and the next opening of the manager, repeat this listing.
    m_sql = sql;
    m_binds = binds;
    return reopen(error);
}

bool ReportDefinitionSet::reopen(QString *error)
{
    // Every row may change, so the model is reset. The state returns to browse and the buffer is
    // emptied, which drops any unposted edit.
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_state = State::Browse;
    m_buffer = {};
    QSqlQuery q(DM().mainConnect());
    QString reason;
    const bool ok = execBound(q, m_sql, m_binds, &reason);
    // m_loaded is cleared even when the query fails, so m_rows and m_loaded always keep the same
    // length.
    m_loaded.clear();
    if (ok) {
        while (q.next()) {
            const QSqlRecord r = q.record();
            m_rows.append(definitionOf(r));
            m_loaded.append(snapshotOf(r));
        }
        // The first row becomes current, or -1 when nothing was listed.
        m_current = m_rows.isEmpty() ? -1 : 0;
    }
    endResetModel();
    emit currentRowChanged(m_current);
    return ok || fail(error, reason);
}

void ReportDefinitionSet::setCurrentRow(int row)
{
    // The current row is pinned while editing or inserting, so the buffer always belongs to
    // m_current. An out-of-range or unchanged row is ignored without a signal.
    if (m_state != State::Browse || row < 0 || row >= m_rows.size() || row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

ReportDefinition ReportDefinitionSet::current() const
{
    // While editing or inserting, the buffer is what callers see, including for a row that is not
    // stored yet.
    if (m_state != State::Browse)
        return m_buffer;
    return m_current < 0 ? ReportDefinition{} : m_rows.at(m_current);
}

void ReportDefinitionSet::append()
{
    // An unposted edit or insert is dropped before a new insert starts.
    cancel();
    // A reset is needed because rowCount grows by one for the insert row, which shown() backs with
    // the buffer.
    beginResetModel();
    m_buffer = {};
    m_state = State::Insert;
    endResetModel();
    // Emits the index of the insert row while m_current stays unchanged. With 3 listed rows it
    // emits 3.
    emit currentRowChanged(m_rows.size());
}

bool ReportDefinitionSet::edit()
{
    if (m_state != State::Browse)
        return true;
    if (m_current < 0)
        return false;
    // The buffer is a copy, so m_rows keeps the listed values until a post succeeds and cancel
    // only has to drop the buffer.
    m_buffer = m_rows.at(m_current);
    m_state = State::Edit;
    return true;
}

bool ReportDefinitionSet::post(QString *error, const LoadedRow::Asker &ask)
{
    if (m_state == State::Browse)
        return true;
    QSqlDatabase db = DM().mainConnect();
    QSqlQuery q(db);
    QString reason;
    // The order matches the insert's column list. bbdx is passed through as the buffer holds it.
    const QVariantList values{typeValue(m_buffer.bblxbh),
                              m_buffer.bbmc,
                              m_buffer.bbms,
                              m_buffer.bbsql,
                              m_buffer.bblj,
                              m_buffer.bbdx,
                              m_buffer.jdm};
    if (m_state == State::Edit) {
        const LoadedRow::Outcome saved =
            LoadedRow::save(db, m_loaded.at(m_current), editsOf(m_buffer), pairedAsker(ask));
        if (saved.status != LoadedRow::Outcome::Status::Saved)
            return fail(error, saved.error);
        // Replaces both the list entry and the snapshot, so the next update is decided against
        // what was just stored.
        take(m_current, saved.row);
    } else {
        if (!db.transaction())
            return fail(error, db.lastError().text());
        bool ok = execBound(q,
                            QStringLiteral("insert into jl_bbgl (bblxbh, bbmc, bbms, bbsql, bblj, bbdx, jdm) "
                                           "values (?, ?, ?, ?, ?, ?, ?)"),
                            values, &reason);
        // When the driver gives no insert id, the key is read as max(bbbh) inside the same
        // transaction.
        QVariant key = ok ? q.lastInsertId() : QVariant();
        if (ok && !key.isValid()) {
            ok = execBound(q, QStringLiteral("select max(bbbh) from jl_bbgl"), {}, &reason) && q.next();
            if (ok)
                key = q.value(0);
        }
        q.finish();
        // If a statement failed, its reason is already set. If only the commit failed, the
        // database's error is taken instead. Either way the transaction is rolled back and the
        // state stays in insert.
        if (!ok || !db.commit()) {
            if (ok)
                reason = db.lastError().text();
            db.rollback();
            return fail(error, reason);
        }
        beginResetModel();
        m_buffer.bbbh = key;
        m_rows.append(m_buffer);
        // An empty snapshot keeps m_loaded parallel to m_rows until the reread replaces it.
        m_loaded.append(LoadedRow::Snapshot());
        m_current = m_rows.size() - 1;
        QSqlRecord stored;
        // If the reread fails or finds no row, the appended row keeps the buffer's values with the
        // new key and an empty snapshot.
        if (LoadedRow::read(db, {Table, {KeyColumn}, {key}}, &stored, &reason) && !stored.isEmpty())
            take(m_current, stored);
        m_state = State::Browse;
        endResetModel();
        emit currentRowChanged(m_current);
        return true;
    }
    m_state = State::Browse;
    // An update leaves the row count as it is, so only the current row's cells are signalled.
    emit dataChanged(index(m_current, 0), index(m_current, ColumnCount - 1));
    return true;
}

void ReportDefinitionSet::cancel()
{
    if (m_state == State::Browse)
        return;
    // Only an insert changes rowCount, so only it needs a model reset and a new current-row
    // signal.
    const bool inserting = m_state == State::Insert;
    if (inserting)
        beginResetModel();
    m_state = State::Browse;
    m_buffer = {};
    if (inserting) {
        endResetModel();
        emit currentRowChanged(m_current);
    }
}

bool ReportDefinitionSet::deleteCurrent(QString *error)
{
    // Cancelling first removes any insert row, so m_current refers to a listed row.
    cancel();
    if (m_current < 0)
        return fail(error, QStringLiteral("当前没有报表记录，无法删除。"));
    QSqlQuery q(DM().mainConnect());
    QString reason;
    if (!execBound(q, QStringLiteral("delete from jl_bbgl where bbbh=?"), {m_rows.at(m_current).bbbh},
                   &reason))
        return fail(error, reason);
    // Views move their current row while the row goes; the row removed is the one deleted.
    const int removed = m_current;
    beginRemoveRows({}, removed, removed);
    m_rows.removeAt(removed);
    m_loaded.removeAt(removed);
    // The next row takes the deleted one's place. Deleting the last row moves back one, and
    // deleting the only row leaves -1. With 3 rows, deleting index 2 makes row 1 current.
    m_current = std::min<int>(removed, m_rows.size() - 1);
    endRemoveRows();
    emit currentRowChanged(m_current);
    return true;
}

void ReportDefinitionSet::take(int row, const QSqlRecord &record)
{
    m_rows[row] = definitionOf(record);
    m_loaded[row] = snapshotOf(record);
}

const ReportDefinition &ReportDefinitionSet::shown(int row) const
{
    // A row past the listed ones is the insert row, which is backed by the buffer.
    return row < m_rows.size() ? m_rows.at(row) : m_buffer;
}

int ReportDefinitionSet::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Insert state shows one extra row after the listed ones.
    return m_rows.size() + (m_state == State::Insert ? 1 : 0);
}

int ReportDefinitionSet::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReportDefinitionSet::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // While editing, the current row shows the buffer so that views reflect edits that are not yet
    // stored.
    const bool editing = m_state == State::Edit && index.row() == m_current;
    const ReportDefinition &d = editing ? m_buffer : shown(index.row());
    switch (index.column()) {
    case Bbbh:
        return d.bbbh;
    case Bblxbh:
        return d.bblxbh;
    case Bbmc:
        return d.bbmc;
    case Bbms:
        return d.bbms;
    case Bbsql:
        return d.bbsql;
    case Bblj:
        return d.bblj;
    case Bbdx:
        return d.bbdx;
    case Jdm:
        return d.jdm;
    default:
        return {};
    }
}

QVariant ReportDefinitionSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles follow the order of the Column enum, and ColumnCount bounds the index.
    static const char *const titles[] = {"bbbh",  "bblxbh",   "报表名称", "报表说明",
                                         "bbsql", "报表位置", "bbdx",     "jdm"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

ReportDefinitionSet &reportDefinitions()
{
    // A function-local static: one set for the whole process, created on first use and shared by
    // every manager and form.
    static ReportDefinitionSet set;
    return set;
}

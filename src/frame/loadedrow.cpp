/*
 * Saves edits to rows a form loaded earlier, writing only fields the operator changed and guarding
 * each write against changes made meanwhile. Snapshot holds the loaded values and shown texts.
 * plan reads the row again, compares each Edit with the snapshot and the current value, asks
 * through an Asker on conflicts, and records what to write plus the values the write expects.
 * write issues one update guarded by those values. saveAll repeats plan and write for up to Rounds
 * rounds, reusing the Answers so a conflict is asked once per stored value. It wraps several rows
 * or an alongside step in one transaction.
 */
#include "frame/loadedrow.h"

#include "frame/errorlog.h"
#include "frame/mdpublic.h"
#include "frame/numbertext.h"
#include "platform/operatormessages.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace LoadedRow {

namespace {

// Rounds of reading and writing before a save gives up on a row that keeps changing under it.
constexpr int Rounds = 5;

// Binds are appended in column order, so the caller must append the set binds before calling this
// and the guard binds after; a column with no matching value binds a null QVariant.
QString keyCondition(const Key &key, QVariantList *binds)
{
    QStringList parts;
    for (int i = 0; i < key.columns.size(); ++i) {
        parts << key.columns.at(i) + QStringLiteral("=?");
        binds->append(key.values.value(i));
    }
    return parts.join(QStringLiteral(" and "));
}

bool isNumberKind(Kind kind)
{
    return kind != Kind::Text;
}

// Two stored values (as read, or as a field would store them) are the same value.
bool sameStored(Kind kind, const QVariant &a, const QVariant &b)
{
    // NULL equals only NULL, so NULL and '' are different stored values.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Numbers compare as doubles when both sides convert: 2.5 and "2.50" are the same; otherwise
    // the texts are compared.
    if (isNumberKind(kind)) {
        bool aNumber = false;
        bool bNumber = false;
        const double x = a.toDouble(&aNumber);
        const double y = b.toDouble(&bNumber);
        if (aNumber && bNumber)
            return x == y;
    }
    return a.toString() == b.toString();
}

// Two texts of a field say the same.
bool sameText(Kind kind, const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (!isNumberKind(kind))
        return false;
    NumberText::Rule rule;
    rule.negativeAllowed = true;
    const NumberText::Reading x = NumberText::read(a, rule);
    const NumberText::Reading y = NumberText::read(b, rule);
    const auto value = [kind](const NumberText::Reading &r) -> std::optional<double> {
        if (r.isNumber())
            return r.value;
        if (r.isEmpty() && kind == Kind::NumberOrZero)
            return 0.0;
        return std::nullopt;
    };
    // Two empty texts match under any number kind; an empty text against "0" matches only for
    // NumberOrZero, where empty reads as 0.0, while for Number it has no value and differs.
    if (x.isEmpty() && y.isEmpty())
        return true;
    const std::optional<double> vx = value(x);
    const std::optional<double> vy = value(y);
    // A text that is neither a number nor empty has no value, so it never equals anything but an
    // identical text, checked above.
    return vx && vy && *vx == *vy;
}

QString shownForQuestion(const Edit &edit, const QString &text)
{
    // Both the stored and the typed value go through this, so a secret field's question reveals
    // neither.
    return edit.secret ? QStringLiteral("******") : text;
}

void logFailure(const QString &error, const Key &key)
{
    WriteErrorLog(error, key.table + QStringLiteral(".保存"), QStringLiteral("保存修改的记录时语句执行异常"));
}

Outcome failed(const QString &error)
{
    Outcome out;
    out.error = error;
    return out;
}

Outcome gone()
{
    Outcome out;
    out.status = Outcome::Status::Gone;
    out.error = goneMessage();
    return out;
}

} // namespace

void Snapshot::take(const QString &column, const QVariant &stored, const QString &shown)
{
    m_stored.insert(column, stored);
    m_shown.insert(column, shown);
}

void Snapshot::takeRecord(const QSqlRecord &row)
{
    // Each column's shown text is its stored value's string, so changed() later compares the
    // field's text against that.
    for (int i = 0; i < row.count(); ++i)
        take(row.fieldName(i), row.value(i), row.value(i).toString());
}

Edit edit(const QString &column, const QString &name, const QString &typed, const QVariant &value, Kind kind)
{
    return {column, name, typed, value, kind, false, false};
}

bool changed(const Snapshot &loaded, const Edit &edit)
{
    // A field the snapshot never loaded is the operator's own value and is always written.
    if (!loaded.has(edit.column))
        return true;
    return !sameText(edit.kind, edit.typed, loaded.shown(edit.column));
}

QString conflictQuestion(const Conflict &c)
{
    return QStringLiteral("其他站点已把“%1”改为“%2”，您输入的是“%3”。\r要用您输入的“%3”替换“%2”吗？"
                          "选“否”则保留“%2”。")
        .arg(c.name, c.stored, c.typed);
}

Asker askOver(QObject *context, const QString &caption)
{
    // context and caption are captured by value; the returned Asker must not outlive the context
    // object.
    return [context, caption](const Conflict &c) {
        return OperatorMessages::question(context, caption, conflictQuestion(c));
    };
}

QString goneMessage()
{
    return QStringLiteral("对不起，要修改的记录在数据库中已经不存在（可能已被其他站点删除），数据没有保存！");
}

QString shownText(const QVariant &stored, Kind kind)
{
    if (stored.isNull())
        return {};
    // Numbers are shown with up to 15 significant digits and no trailing zeros: a stored 2.50
    // shows as "2.5", 100.0 as "100".
    if (isNumberKind(kind)) {
        bool ok = false;
        const double d = stored.toDouble(&ok);
        if (ok)
            return QString::number(d, 'g', 15);
    }
    return stored.toString();
}

bool read(QSqlDatabase db, const Key &key, QSqlRecord *row, QString *error)
{
    QVariantList binds;
    const QString where = keyCondition(key, &binds);
    QSqlQuery q(db);
    if (!execBound(q, QStringLiteral("select * from ") + key.table + QStringLiteral(" where ") + where, binds,
                   error))
        return false;
    *row = q.next() ? q.record() : QSqlRecord();
    q.finish();
    return true;
}

Plan plan(QSqlDatabase db, const Snapshot &loaded, const QList<Edit> &edits, const Asker &ask,
          Answers *answers)
{
    Plan out;
    // The status stays Failed from its default, so a read failure or a missing column is reported
    // as Failed.
    if (!read(db, loaded.key(), &out.current, &out.error)) {
        logFailure(out.error, loaded.key());
        return out;
    }
    if (out.current.isEmpty()) {
        out.status = Plan::Status::Gone;
        out.error = goneMessage();
        return out;
    }
    Answers local;
    // Without a caller's Answers, answers given here last only for this one plan.
    Answers &given = answers ? *answers : local;
    bool ownChange = false;
    for (const Edit &edit : edits) {
        if (!changed(loaded, edit))
            continue;
        const int index = out.current.indexOf(edit.column);
        if (index < 0) {
            out.error =
                QStringLiteral("数据表%1中没有字段“%2”，数据没有保存！").arg(loaded.key().table, edit.column);
            return out;
        }
        const QVariant now = out.current.value(index);
        // A field whose current value still equals the loaded one is written without asking; only
        // a value changed by another station leads further.
        if (loaded.has(edit.column) && !sameStored(edit.kind, now, loaded.stored(edit.column))) {
            // Another station stored something here since the form loaded the row.
            if (sameStored(edit.kind, now, edit.value))
                continue;
            const QString storedText = shownText(now, edit.kind);
            bool replace = false;
            const auto answered = given.constFind(edit.column);
            // An answer is reused only while the stored text is the same as when it was given; if
            // the row changed again, the operator is asked again.
            if (answered != given.constEnd() && answered->first == storedText) {
                replace = answered->second;
            } else {
                // Without an Asker the stored value is kept.
                replace = ask && ask({edit.column, edit.name, shownForQuestion(edit, storedText),
                                      shownForQuestion(edit, edit.typed)});
                given.insert(edit.column, {storedText, replace});
            }
            if (!replace)
                continue;
        }
        out.writes.append({edit.column, edit.value});
        // The value read now is what the write's guard expects, so a change after this read makes
        // the update match no row.
        out.seen.insert(edit.column, now);
        if (!edit.follows)
            ownChange = true;
    }
    // Only following fields left (every real change given up): nothing is written, so the row is
    // not marked as changed by this station.
    if (!ownChange) {
        out.writes.clear();
        out.seen.clear();
    }
    out.status = Plan::Status::Ready;
    return out;
}

QString stillAsSeen(const QHash<QString, QVariant> &seen, QVariantList *binds)
{
    QStringList columns = seen.keys();
    // Sorting gives the same statement text for the same set of columns regardless of hash order.
    columns.sort(); // one statement text for one set of columns
    QString condition;
    for (const QString &column : std::as_const(columns)) {
        const QVariant value = seen.value(column);
        // "=?" with a NULL bind never matches in SQL, so a NULL seen value is guarded with "is
        // null" and binds nothing.
        if (value.isNull()) {
            condition += QStringLiteral(" and ") + column + QStringLiteral(" is null");
        } else {
            condition += QStringLiteral(" and ") + column + QStringLiteral("=?");
            binds->append(value);
        }
    }
    return condition;
}

Written write(QSqlDatabase db, const Key &key, const Plan &plan, QString *error)
{
    // A plan with no writes succeeds without running any statement.
    if (plan.writes.isEmpty())
        return Written::Yes;
    QStringList sets;
    QVariantList binds;
    for (const auto &[column, value] : plan.writes) {
        sets << column + QStringLiteral("=?");
        binds << value;
    }
    const QString where = keyCondition(key, &binds);
    const QString guard = stillAsSeen(plan.seen, &binds);
    QSqlQuery q(db);
    if (!execBound(q,
                   QStringLiteral("update ") + key.table + QStringLiteral(" set ") +
                       sets.join(QLatin1Char(',')) + QStringLiteral(" where ") + where + guard,
                   binds, error)) {
        logFailure(*error, key);
        return Written::Failed;
    }
    const int affected = q.numRowsAffected();
    q.finish();
    // No affected row means the key or a guarded value no longer matches: the row changed or
    // vanished after plan read it, and the next round decides again.
    return affected > 0 ? Written::Yes : Written::ChangedMeanwhile;
}

Outcome save(QSqlDatabase db, const Snapshot &loaded, const QList<Edit> &edits, const Asker &ask)
{
    return saveAll(db, {{loaded, edits}}, ask);
}

bool anyChanged(const Snapshot &loaded, const QList<Edit> &edits)
{
    return std::any_of(edits.cbegin(), edits.cend(), [&loaded](const Edit &e) { return changed(loaded, e); });
}

Outcome saveAll(QSqlDatabase db, const QList<RowEdits> &rows, const Asker &ask, const Alongside &alongside)
{
    // Kept across rounds, so a retried save does not repeat a question whose stored value has not
    // changed.
    Answers answers;
    for (int round = 0; round < Rounds; ++round) {
        QList<Plan> plans;
        for (const RowEdits &row : rows) {
            const Plan p = plan(db, row.loaded, row.edits, ask, &answers);
            // A deleted row or a failed read ends the whole save before any transaction is opened.
            if (p.status == Plan::Status::Gone)
                return gone();
            if (p.status == Plan::Status::Failed)
                return failed(p.error);
            plans << p;
        }
        bool anyWrite = false;
        for (const Plan &p : std::as_const(plans))
            anyWrite = anyWrite || !p.writes.isEmpty();
        Outcome out;
        out.status = Outcome::Status::Saved;
        if (!anyWrite) {
            // Nothing to write: the save succeeds with written empty and the first row as just
            // read.
            out.row = plans.first().current;
            return out;
        }
        // Several rows (or a row and what belongs to it) land together or not at all; a single guarded
        // update needs no more.
        const bool together = rows.size() > 1 || alongside;
        if (together && !db.transaction())
            return failed(db.lastError().text());
        bool again = false;
        QString error;
        for (int i = 0; i < rows.size() && !again; ++i) {
            switch (write(db, rows.at(i).loaded.key(), plans.at(i), &error)) {
            case Written::Yes:
                for (const auto &w : plans.at(i).writes)
                    out.written << w.first;
                break;
            case Written::ChangedMeanwhile:
                again = true;
                break;
            case Written::Failed:
                // A failing later row undoes rows already written in this round; a single-row
                // write has no transaction to roll back.
                if (together)
                    db.rollback();
                return failed(error);
            }
        }
        if (again) {
            // Without a transaction, ChangedMeanwhile came from the only row, whose update wrote
            // nothing, so nothing needs undoing before the retry.
            if (together)
                db.rollback();
            continue;
        }
        if (alongside && !alongside(&error)) {
            // alongside makes together true, so a transaction is open here.
            db.rollback();
            return failed(error);
        }
        if (together && !db.commit()) {
            error = db.lastError().text();
            db.rollback();
            logFailure(error, rows.first().loaded.key());
            return failed(error);
        }
        // The returned row is read after the commit; if that read fails, the row as read before
        // the write is returned instead.
        if (!read(db, rows.first().loaded.key(), &out.row, &error))
            out.row = plans.first().current;
        return out;
    }
    // Every round saw the row change under it between read and write.
    const QString busy = QStringLiteral("其他站点正在不断修改这条记录，数据没有保存，请稍后再试！");
    logFailure(busy, rows.first().loaded.key());
    return failed(busy);
}

} // namespace LoadedRow

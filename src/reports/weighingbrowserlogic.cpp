/*
 * Holds the SQL side of the weighing-record browsers: the list's select text, saving a typed row
 * with its weights and amount worked out again, deleting chosen rows and moving complete records
 * from DICT_CZJL_first into DICT_CZJL. A save plans its writes through LoadedRow and then, in one
 * transaction, claims the row, reads its stored figures, computes them with the typed values over
 * them and updates it. Deletes and the move each run in one transaction, and any failure rolls
 * everything back. The module keeps no state between calls apart from constant tables and column
 * lists.
 */
#include "reports/weighingbrowserlogic.h"

#include "frame/errorlog.h"
#include "frame/mdpublic.h"
#include "frame/numbertext.h"
#include "weighing/records/screensettings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace WeighingBrowser {

namespace {

const QString FinishedTable = QStringLiteral("DICT_CZJL");
const QString WorkingTable = QStringLiteral("DICT_CZJL_first");
// Keys per batch in the move; each batch binds one 是否完成 value plus at most this many keys.
constexpr int MoveBatch = 500;

// Builds the placeholder list for an in-list: markers(3) gives "?,?,?" and markers(0) gives an
// empty string.
QString markers(int count)
{
    QStringList m;
    for (int i = 0; i < count; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

} // namespace

QString keyTitle()
{
    return QStringLiteral("RowKey_流水号");
}

QString keyColumn()
{
    return QStringLiteral("流水号");
}

// Only names the table really has are listed, each under captions[i], or under its own name when
// captions is shorter. The key always comes last under keyTitle(). `where` must be a whole where
// part, since it is appended after one space.
ListSource listSource(const QSqlDatabase &db, const QString &table, const QStringList &names,
                      const QStringList &captions, const QString &where, const QVariantList &binds)
{
    const QSqlRecord real = db.record(table);
    ListSource s;
    s.table = table;
    for (int i = 0; i < names.size(); ++i) {
        if (real.indexOf(names.at(i)) < 0)
            continue;
        s.columns << names.at(i);
        s.titles << captions.value(i, names.at(i));
    }
    s.columns << keyColumn();
    s.titles << keyTitle();
    s.where = where;
    s.binds = binds;
    s.orderColumn = s.keyColumn = keyColumn();
    s.descending = true;
    // A million records show their newest rows at once; the count follows.
    s.countAfterOpening = true;
    QStringList items;
    for (int i = 0; i < s.columns.size(); ++i)
        items << s.columns.at(i) + QStringLiteral(" as ") + s.titles.at(i);
    // Example: names {毛重, 车号} with captions {"Gross"} give "select 毛重 as Gross,车号 as 车号,流水号 as
    // RowKey_流水号 from T order by 流水号 DESC" when `where` is empty.
    s.text = QStringLiteral("select ") + items.join(QLatin1Char(',')) + QStringLiteral(" from ") + table +
             (where.isEmpty() ? QString() : QStringLiteral(" ") + where) +
             QStringLiteral(" order by 流水号 DESC");
    return s;
}

// Matching is exact and case-sensitive. These columns are bound as doubles on save, not as text.
bool isNumberColumn(const QString &column)
{
    static const QStringList numbers = {
        QStringLiteral("毛重"),     QStringLiteral("净重"),     QStringLiteral("包装物重量"),
        QStringLiteral("另扣量"),   QStringLiteral("结算重量"), QStringLiteral("件数"),
        QStringLiteral("单价"),     QStringLiteral("金额"),     QStringLiteral("原皮重"),
        QStringLiteral("单件重量"), QStringLiteral("货物重量"), QStringLiteral("皮重"),
        QStringLiteral("货物数量"), QStringLiteral("水份"),     QStringLiteral("含油"),
        QStringLiteral("杂质"),     QStringLiteral("另增"),     QStringLiteral("计划数量"),
        QStringLiteral("已完成"),   QStringLiteral("将完成"),   QStringLiteral("剩余"),
        QStringLiteral("样本重量"), QStringLiteral("样本数量")};
    return numbers.contains(column);
}

// An empty result means the text is accepted. `value`, when given, receives the reading even when
// the text is refused.
QString numberRefusal(const QString &column, const QString &text, double *value)
{
    // DECIMAL(18,6): twelve digits before the point.
    const NumberText::Reading r = NumberText::read(text);
    if (value)
        *value = r.value;
    return NumberText::message(r, column, text);
}

bool isWeightColumn(const QString &column)
{
    static const QStringList weights = {QStringLiteral("毛重"),   QStringLiteral("皮重"),
                                        QStringLiteral("净重"),   QStringLiteral("包装物重量"),
                                        QStringLiteral("另扣量"), QStringLiteral("结算重量")};
    return weights.contains(column);
}

namespace {

// Where each stored number of an edited row enters the computation, and at which decimals.
enum class Scale { Weight, Amount, Column };
struct FigureSource
{
    const char *column;
    Scale scale;
};
// Each stored number a recalculation reads, in the order figureSourceColumns() lists them and the
// select in recalculateInto binds them.
const FigureSource kSources[] = {
    {"毛重", Scale::Weight},   {"皮重", Scale::Weight},     {"包装物重量", Scale::Weight},
    {"另扣量", Scale::Weight}, {"件数", Scale::Column},     {"单价", Scale::Column},
    {"金额", Scale::Amount},   {"货物重量", Scale::Weight},
};

int decimalsOf(Scale scale, const CalcRules &rules)
{
    return scale == Scale::Weight   ? rules.weightDecimals
           : scale == Scale::Amount ? rules.amountDecimals
                                    : FixedPoint::ColumnDecimals;
}

// A figure's source or a figure itself: typing it makes the row's figures be worked out again.
bool feedsFigures(const QString &column)
{
    // 净重 and 结算重量 are not sources, but typing them still forces a recalculation, and the computed
    // values then take their place in the update.
    if (isWeightColumn(column))
        return true;
    for (const FigureSource &s : kSources) {
        if (column == QString::fromUtf8(s.column))
            return true;
    }
    return false;
}

} // namespace

const QStringList &figureSourceColumns()
{
    // Built once from kSources; recalculateInto reads q.value(i) by this order.
    static const QStringList columns = [] {
        QStringList c;
        for (const FigureSource &s : kSources)
            c << QString::fromUtf8(s.column);
        return c;
    }();
    return columns;
}

QString rowFigures(const QHash<QString, QVariant> &stored, const QMap<QString, QString> &typed,
                   const CalcRules &rules, QMap<QString, QVariant> *figures)
{
    // For each source, a typed value wins over the stored one. A blank typed text or a null stored
    // value becomes an empty optional.
    QHash<QString, std::optional<FixedPoint>> number;
    for (const FigureSource &s : kSources) {
        const QString column = QString::fromUtf8(s.column);
        const int decimals = decimalsOf(s.scale, rules);
        if (typed.contains(column)) {
            const QString text = typed.value(column);
            const QString refusal = numberRefusal(column, text);
            // The first refused typed number ends the computation with its message, and nothing is
            // written to `figures`.
            if (!refusal.isEmpty())
                return refusal + QStringLiteral("未保存。");
            number.insert(column,
                          text.trimmed().isEmpty() ? std::nullopt : FixedPoint::fromText(text, decimals));
        } else {
            const QVariant v = stored.value(column);
            number.insert(column, v.isNull() ? std::nullopt
                                             : std::optional<FixedPoint>(
                                                   FixedPoint::fromDouble(v.toDouble(), decimals)));
        }
    }
    // Missing figures count as zero, except 件数 and 金额, which reach CalculateEntry as optionals so
    // it can tell "not given" from zero.
    const auto value = [&](const char *column) {
        return number.value(QString::fromUtf8(column)).value_or(FixedPoint());
    };
    EntryValues v;
    v.gross = value("毛重");
    v.tare = value("皮重");
    v.packaging = value("包装物重量");
    v.deduction = value("另扣量");
    v.pieces = number.value(QStringLiteral("件数"));
    v.unitPrice = value("单价");
    v.typedAmount = number.value(QStringLiteral("金额"));
    v.goodsWeight = value("货物重量");
    const EntryFigures f = CalculateEntry(v, rules);
    if (!f.ok())
        return f.message + QStringLiteral("未保存。");
    // A typed weight is kept as the station keeps its weights.
    for (const FigureSource &s : kSources) {
        const QString column = QString::fromUtf8(s.column);
        if (typed.contains(column) && !typed.value(column).trimmed().isEmpty())
            figures->insert(column, number.value(column).value_or(FixedPoint()).toDouble());
    }
    // These five computed columns are always returned on success, overwriting any typed value for
    // the same column once storeEdit merges them.
    figures->insert(QStringLiteral("净重"), f.net.toDouble());
    figures->insert(QStringLiteral("结算重量"), f.settlement.toDouble());
    figures->insert(QStringLiteral("金额"), f.amount.toDouble());
    figures->insert(QStringLiteral("备用字段6"), f.amountInWords);
    figures->insert(QStringLiteral("备用字段7"), f.settlementInWords);
    return {};
}

CalcRules readCalcRules()
{
    // Each calculation setting is read before ScreenSettings builds the rules, so the rules
    // reflect the settings as just read.
    for (const QString &code : ScreenSettingCodes::calculation())
        ReadScreenSetting(code);
    return ScreenSettings().calcRules();
}

namespace {

// The row's stored numbers, the typed ones over them; its figures into `figures`.
QString recalculateInto(QSqlQuery &q, const QString &table, const QVariant &key, const CalcRules &rules,
                        const QMap<QString, QString> &typed, QMap<QString, QVariant> *figures)
{
    QString error;
    // Runs inside storeEdit's transaction, after the row was claimed, so the figures come from the
    // row the update will overwrite.
    if (!execBound(q,
                   QStringLiteral("select ") + figureSourceColumns().join(QLatin1Char(',')) +
                       QStringLiteral(" from ") + table + QStringLiteral(" where 流水号=?"),
                   {key}, &error))
        return QStringLiteral("保存失败：") + error;
    // A row deleted since the claim is reported by its key rather than saved with default figures.
    if (!q.next()) {
        q.finish();
        return QStringLiteral("流水号为 %1 的记录已不存在，未保存。").arg(key.toString());
    }
    QHash<QString, QVariant> stored;
    for (int i = 0; i < figureSourceColumns().size(); ++i)
        stored.insert(figureSourceColumns().at(i), q.value(i));
    q.finish();
    return rowFigures(stored, typed, rules, figures);
}

} // namespace

namespace {

// The typed values as the loaded-row save takes them, over the row as it was listed.
QList<LoadedRow::Edit> typedEdits(const QMap<QString, QString> &typed, const QMap<QString, QVariant> &listed,
                                  const QString &table, const QVariant &key, LoadedRow::Snapshot *loaded,
                                  const QString &mark = {})
{
    *loaded = LoadedRow::Snapshot({table, {keyColumn()}, {key}});
    // The key column is never an edit. A typed column is snapshotted with its listed value only
    // when the list showed it. A refused number becomes 0, which storeEdit refuses before this
    // point.
    QList<LoadedRow::Edit> edits;
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        if (it.key() == keyColumn())
            continue;
        const bool number = isNumberColumn(it.key());
        if (listed.contains(it.key())) {
            const QVariant was = listed.value(it.key());
            loaded->take(it.key(), was, was.toString());
        }
        double value = 0;
        if (number)
            numberRefusal(it.key(), it.value(), &value);
        edits << LoadedRow::edit(it.key(), it.key(), it.value(),
                                 number ? QVariant(value) : QVariant(it.value()),
                                 number ? LoadedRow::Kind::NumberOrZero : LoadedRow::Kind::Text);
        // Only the edit for `mark`, if one is given, is flagged to follow.
        edits.last().follows = !mark.isEmpty() && it.key() == mark;
    }
    return edits;
}

} // namespace

// Returns an empty string on success, otherwise the message to show. Every typed column is checked
// against the table and every number is checked before anything is planned or written.
QString storeEdit(const QSqlDatabase &db, const QString &table, const QVariant &key,
                  const QMap<QString, QString> &typed, bool recalculateAlways, const CalcRules &rules,
                  const QMap<QString, QVariant> &listed, const LoadedRow::Asker &ask, const QString &mark)
{
    if (!key.isValid() || key.toString().trimmed().isEmpty())
        return QStringLiteral("请选择修改记录数据!！");
    const QSqlRecord real = db.record(table);
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        if (it.key() == keyColumn())
            continue;
        if (real.indexOf(it.key()) < 0)
            return QStringLiteral("数据表中没有字段“%1”，未保存。").arg(it.key());
        if (isNumberColumn(it.key())) {
            const QString refusal = numberRefusal(it.key(), it.value());
            if (!refusal.isEmpty())
                return refusal + QStringLiteral("未保存。");
        }
    }
    LoadedRow::Snapshot loaded;
    const QList<LoadedRow::Edit> edits = typedEdits(typed, listed, table, key, &loaded, mark);
    LoadedRow::Answers answers;
    // Each round that finds the row changed since it was planned decides again. After five such
    // rounds the save gives up with the message at the end.
    constexpr int Rounds = 5;
    for (int round = 0; round < Rounds; ++round) {
        const LoadedRow::Plan plan = LoadedRow::plan(db, loaded, edits, ask, &answers);
        if (plan.status == LoadedRow::Plan::Status::Gone)
            return plan.error;
        if (plan.status == LoadedRow::Plan::Status::Failed)
            return QStringLiteral("保存失败：") + plan.error;
        QMap<QString, QString> values;
        // Only the columns the plan decided to write are taken, each with its typed text, so
        // answers given through `ask` can drop some of them.
        for (const auto &[column, value] : plan.writes)
            values.insert(column, typed.value(column));
        bool recalc = recalculateAlways;
        for (auto it = values.cbegin(); it != values.cend() && !recalc; ++it)
            recalc = feedsFigures(it.key());
        // Nothing to write and no recalculation: success without opening a transaction.
        if (values.isEmpty() && !recalc)
            return {};

        // A copy of the handle, so the transaction applies to the same connection the queries use.
        QSqlDatabase conn = db;
        if (!conn.transaction())
            return QStringLiteral("保存失败：") + conn.lastError().text();
        QSqlQuery q(db);
        QString error;
        const auto fail = [&](const QString &message) {
            q.finish();
            conn.rollback();
            return message;
        };
        // The row is claimed first, while it still holds what the values were decided on, so the weights
        // read below are the ones the update overwrites, whatever another station does meanwhile.
        QVariantList claimBinds{key};
        // The conditions compare the row with what the plan saw; their binds are appended after
        // the key.
        const QString stillSeen = LoadedRow::stillAsSeen(plan.seen, &claimBinds);
        if (!execBound(q,
                       QStringLiteral("update ") + table +
                           QStringLiteral(" set 流水号=流水号 where 流水号=?") + stillSeen,
                       claimBinds, &error))
            return fail(QStringLiteral("保存失败：") + error);
        // No row matched, so the row changed or vanished since planning. The empty fail only rolls
        // back before the next round.
        if (q.numRowsAffected() < 1) {
            fail(QString());
            continue; // changed (or deleted) since it was read: decided again
        }
        // Each value as it is bound: a typed number read once, the figures as the computation gives them.
        QMap<QString, QVariant> written;
        // A number is converted once here, so the bound value is the one validation accepted.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key() == keyColumn())
                continue;
            double number = 0;
            if (isNumberColumn(it.key()))
                numberRefusal(it.key(), it.value(), &number);
            written.insert(it.key(), isNumberColumn(it.key()) ? QVariant(number) : QVariant(it.value()));
        }
        if (recalc) {
            QMap<QString, QVariant> figures;
            const QString refusal = recalculateInto(q, table, key, rules, values, &figures);
            if (!refusal.isEmpty())
                return fail(refusal);
            // QMap::insert with a map replaces existing keys, so computed figures override typed
            // ones for the same column.
            written.insert(figures);
        }
        QStringList sets;
        QVariantList binds;
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            binds << it.value();
            sets << it.key() + QStringLiteral("=?");
        }
        // `sets` is empty only when the key was the sole planned write; then the claim alone is
        // committed.
        if (!sets.isEmpty()) {
            binds << key;
            if (!execBound(q,
                           QStringLiteral("update ") + table + QStringLiteral(" set ") +
                               sets.join(QLatin1Char(',')) + QStringLiteral(" where 流水号=?"),
                           binds, &error))
                return fail(QStringLiteral("保存失败：") + error);
        }
        q.finish();
        if (!conn.commit())
            return fail(QStringLiteral("保存失败：") + conn.lastError().text());
        return {};
    }
    return QStringLiteral("其他站点正在不断修改这条记录，未保存，请稍后再试。");
}

// The marked column is left out, so a row whose only typed change is `mark` counts as unchanged
// against the list.
bool changesListed(const QMap<QString, QString> &typed, const QMap<QString, QVariant> &listed,
                   const QString &mark)
{
    QMap<QString, QString> real = typed;
    real.remove(mark);
    LoadedRow::Snapshot loaded;
    const QList<LoadedRow::Edit> edits = typedEdits(real, listed, {}, {}, &loaded);
    return LoadedRow::anyChanged(loaded, edits);
}

// Without either right nothing is touched and every key is reported kept. right107 allows any row.
// With only right108, a row is deleted only when dict_czjl holds it with 是否完成='否'.
DeleteOutcome deleteRows(const QSqlDatabase &db, const QString &table, const QVariantList &keys,
                         bool right107, bool right108)
{
    DeleteOutcome out;
    if (!right107 && !right108) {
        out.kept = keys;
        return out;
    }
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        out.error = conn.lastError().text();
        out.kept = keys;
        return out;
    }
    QSqlQuery q(db);
    QString error;
    for (const QVariant &key : keys) {
        bool allowed = right107;
        if (!allowed) {
            if (!execBound(q, QStringLiteral("select 流水号 from dict_czjl where 是否完成='否' and 流水号=?"),
                           {key}, &error))
                break;
            allowed = q.next();
            q.finish();
        }
        if (!allowed) {
            out.kept << key;
            continue;
        }
        if (!execBound(q, QStringLiteral("delete from ") + table + QStringLiteral(" where 流水号=?"), {key},
                       &error))
            break;
        (q.numRowsAffected() > 0 ? out.deleted : out.kept) << key;
    }
    q.finish();
    // Any SQL error or a failed commit undoes every delete of the call. The result then lists all
    // keys as kept and none as deleted, and the error is logged.
    if (error.isEmpty() && conn.commit())
        return out;
    out.error = error.isEmpty() ? conn.lastError().text() : error;
    conn.rollback();
    WriteErrorLog(out.error, QStringLiteral("unitfhdxxbf=>ToolButton6Click"),
                  QStringLiteral("删除称重记录异常：") + table);
    out.deleted.clear();
    out.kept = keys;
    return out;
}

// Example: 3 deleted and keys 12 and 15 kept give "已删除 3 条记录；以下记录没有删除（已不存在或无权删除）：流水号 12、15".
QString deleteMessage(const DeleteOutcome &o)
{
    if (!o.error.isEmpty())
        return QStringLiteral("数据删除失败，没有删除任何记录：") + o.error;
    if (o.kept.isEmpty())
        return QStringLiteral("数据删除成功！");
    QStringList kept;
    for (const QVariant &k : o.kept)
        kept << k.toString();
    return QStringLiteral("已删除 %1 条记录；以下记录没有删除（已不存在或无权删除）：流水号 %2")
        .arg(o.deleted.size())
        .arg(kept.join(QStringLiteral("、")));
}

const QStringList &movedColumns()
{
    // The same list names both the insert's columns and the select's, so values land by name. 流水号
    // is not among them.
    static const QStringList columns = [] {
        QStringList c =
            QStringLiteral(
                "称重时间2,称重时间1,称重日期,磅单号,车号,业务类别,品名,规格,供货单位,运货单位,提货单位,"
                "重量单位,毛重,净重,包装物重量,另扣量,结算重量,件数,单价,金额,司磅员1,司磅员2,秤号1,"
                "计划单号,任务号,备注,原皮重,发货人,执行标准,单件重量,货位,班次,钢号,批号,货物重量,皮重,"
                "货物数量,监督人,收货员,驾驶员,发货员,水份,含油,杂质,另增")
                .split(QLatin1Char(','));
        for (int i = 1; i <= 10; ++i)
            c << QStringLiteral("备用字段%1").arg(i);
        c << QStringLiteral("计划数量") << QStringLiteral("已完成") << QStringLiteral("将完成")
          << QStringLiteral("剩余") << QStringLiteral("是否完成") << QStringLiteral("秤号2");
        return c;
    }();
    return columns;
}

MoveOutcome moveFinished(const QSqlDatabase &db, const std::function<bool(int, int)> &progress)
{
    MoveOutcome out;
    QSqlQuery q(db);
    // The keys are pinned first: the copy and the delete both name exactly these rows.
    QVariantList keys;
    // The complete rows are read before the transaction and in key order, so batches and progress
    // work over a fixed count.
    if (!execBound(q,
                   QStringLiteral("select 流水号 from ") + WorkingTable +
                       QStringLiteral(" where 是否完成=? order by 流水号"),
                   {QStringLiteral("是")}, &out.error))
        return out;
    while (q.next())
        keys << q.value(0);
    q.finish();
    const int total = int(keys.size());
    // Cancelling at 0 returns before the transaction opens, with nothing changed or logged.
    if (progress && !progress(0, total)) {
        out.error = QStringLiteral("已取消");
        return out;
    }
    const QString columns = movedColumns().join(QLatin1Char(','));
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        out.error = conn.lastError().text();
        return out;
    }
    const auto fail = [&](const QString &reason) {
        q.finish();
        conn.rollback();
        out.error = reason;
        out.moved = 0;
        WriteErrorLog(reason, QStringLiteral("unitfhdxxbf_wc=>ToolButton3Click"),
                      QStringLiteral("提取已完成的数据异常"));
        return out;
    };
    // Example: 1234 keys run in batches of 500, 500 and 234, and progress reports 500, 1000 and
    // 1234 of 1234. Zero keys skip the loop and commit an empty transaction with ok set.
    for (int first = 0; first < total; first += MoveBatch) {
        const QVariantList batch = keys.mid(first, MoveBatch);
        QVariantList binds{QStringLiteral("是")};
        binds += batch;
        // The copy and the delete share this where part, which re-checks 是否完成. A row changed since
        // it was selected is then neither copied nor deleted, and the two counts stay comparable.
        const QString pinned = QStringLiteral(" where 是否完成=? and 流水号 in (") +
                               markers(int(batch.size())) + QStringLiteral(")");
        QString error;
        if (!execBound(q,
                       QStringLiteral("insert into ") + FinishedTable + QStringLiteral("(") + columns +
                           QStringLiteral(") select ") + columns + QStringLiteral(" from ") + WorkingTable +
                           pinned + QStringLiteral(" order by 流水号"),
                       binds, &error))
            return fail(error);
        const int copied = q.numRowsAffected();
        if (!execBound(q, QStringLiteral("delete from ") + WorkingTable + pinned, binds, &error))
            return fail(error);
        // A mismatch between rows copied and rows deleted rolls back every batch of the call.
        if (q.numRowsAffected() != copied)
            return fail(
                QStringLiteral("复制 %1 条、删除 %2 条记录，数目不符").arg(copied).arg(q.numRowsAffected()));
        out.moved += copied;
        // Cancelling between batches rolls back those already moved, and `moved` returns as 0.
        if (progress && !progress(first + int(batch.size()), total))
            return fail(QStringLiteral("已取消"));
    }
    q.finish();
    if (!conn.commit())
        return fail(conn.lastError().text());
    out.ok = true;
    return out;
}

} // namespace WeighingBrowser

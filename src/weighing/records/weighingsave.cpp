/*
 * Stores a weighing in DICT_CZJL_first inside one transaction: a first pass reserves a new ticket
 * number and inserts the row, and a second pass updates the loaded row only while it is still as
 * it was read. After the row is written, the plan in dict_jhgl is credited with the net.
 * SaveWeighing computes the figures once, refuses entries that cannot be stored, and retries
 * saveOnce when another station wins the ticket number. Every value is placed by a column index
 * that recordSlots resolves once. SaveStatements can keep prepared statements for a connection: a
 * thread-local Scope makes them the ones that write, read and run use, with a direct SQLite path
 * when a kept statement gives a handle.
 */
#include "weighing/records/weighingsave.h"

#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/errorlog.h"
#include "frame/mdpublic.h"
#include "platform/sqldialect.h"
#include "platform/sqlitestatement.h"
#include "weighing/records/takerules.h"
#include "weighing/records/ticketnumbering.h"
#include "weighing/records/weighingcalc.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <mutex>

namespace {

// Copied as text straight from the entry by column name; with the spare columns they are also the
// texts whose length is checked against the column width.
const QStringList TextColumns = {
    QStringLiteral("车号"),     QStringLiteral("业务类别"), QStringLiteral("品名"),
    QStringLiteral("规格"),     QStringLiteral("供货单位"), QStringLiteral("运货单位"),
    QStringLiteral("提货单位"), QStringLiteral("计划单号"), QStringLiteral("任务号"),
    QStringLiteral("备注"),     QStringLiteral("执行标准"), QStringLiteral("货位"),
    QStringLiteral("班次"),     QStringLiteral("钢号"),     QStringLiteral("监督人"),
    QStringLiteral("收货员"),   QStringLiteral("驾驶员"),   QStringLiteral("发货员"),
};
// The numbers of the entry that a record stores as they were entered (at the decimals of their values).
using EntryNumber = FixedPoint EntryValues::*;
// The list order is the index order recordValues pairs with r.number, since both are built from
// this one list.
const QList<QPair<QString, EntryNumber>> &enteredNumbers()
{
    static const QList<QPair<QString, EntryNumber>> numbers = {
        {QStringLiteral("毛重"), &EntryValues::gross},
        {QStringLiteral("皮重"), &EntryValues::tare},
        {QStringLiteral("包装物重量"), &EntryValues::packaging},
        {QStringLiteral("另扣量"), &EntryValues::deduction},
        {QStringLiteral("单件重量"), &EntryValues::unitWeight},
        {QStringLiteral("货物重量"), &EntryValues::goodsWeight},
        {QStringLiteral("货物数量"), &EntryValues::goodsCount},
        {QStringLiteral("水份"), &EntryValues::moisture},
        {QStringLiteral("含油"), &EntryValues::oil},
        {QStringLiteral("杂质"), &EntryValues::impurity},
        {QStringLiteral("另增"), &EntryValues::addition},
        {QStringLiteral("计划数量"), &EntryValues::planQuantity},
        {QStringLiteral("已完成"), &EntryValues::planDone},
    };
    return numbers;
}

QStringList enteredNumberColumns()
{
    QStringList c;
    for (const auto &n : enteredNumbers())
        c << n.first;
    return c;
}

// 备用字段1 to 备用字段10. Slots 6, 7 and 10 are copied from the entry first and then overwritten with the
// words and the ticket number.
const QStringList &spareColumns()
{
    static const QStringList names = [] {
        QStringList n;
        for (int i = 1; i <= 10; ++i)
            n << QStringLiteral("备用字段%1").arg(i);
        return n;
    }();
    return names;
}

// What a second pass writes; the first-pass times, date, ticket, unit, first operator and scale stay.
const QStringList &secondPassColumns()
{
    // The order is both the SET order of the update and the bind order from r.update, so the
    // update statement and its values stay aligned only while both are built from this list.
    static const QStringList columns = [] {
        QStringList c = {
            QStringLiteral("车号"),     QStringLiteral("业务类别"),  QStringLiteral("品名"),
            QStringLiteral("规格"),     QStringLiteral("供货单位"),  QStringLiteral("运货单位"),
            QStringLiteral("秤号2"),    QStringLiteral("称重时间2"), QStringLiteral("提货单位"),
            QStringLiteral("毛重"),     QStringLiteral("净重"),      QStringLiteral("包装物重量"),
            QStringLiteral("另扣量"),   QStringLiteral("结算重量"),  QStringLiteral("件数"),
            QStringLiteral("单价"),     QStringLiteral("金额"),      QStringLiteral("司磅员2"),
            QStringLiteral("备注"),     QStringLiteral("是否完成"),  QStringLiteral("执行标准"),
            QStringLiteral("单件重量"), QStringLiteral("货位"),      QStringLiteral("班次"),
            QStringLiteral("钢号"),     QStringLiteral("批号"),      QStringLiteral("货物重量"),
            QStringLiteral("皮重"),     QStringLiteral("货物数量"),  QStringLiteral("监督人"),
            QStringLiteral("收货员"),   QStringLiteral("计划单号"),  QStringLiteral("任务号"),
            QStringLiteral("驾驶员"),   QStringLiteral("发货员"),    QStringLiteral("水份"),
            QStringLiteral("含油"),     QStringLiteral("杂质"),      QStringLiteral("另增"),
        };
        c << spareColumns();
        c << QStringLiteral("计划数量") << QStringLiteral("已完成") << QStringLiteral("将完成")
          << QStringLiteral("剩余");
        return c;
    }();
    return columns;
}

// 3 gives "?, ?, ?"; 0 gives an empty text.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

const QStringList &fullFirstPassColumns();

// A record's values are kept by their place in one list of every column a save writes: the columns are
// looked up by name once, not at every save.
struct RecordSlots
{
    // Each column name mapped to its index in the record's value list; count is the list's length.
    QHash<QString, int> place;
    int count = 0;
    QList<int> text, spare, number, planFigures, insertFull, insertPlain, update;
    // Single places looked up once, for the values that recordValues sets by name.
    int net, settlement, pieces, price, amount, spare6, spare7, spare10, planWillDone, planRemaining, batch,
        complete, time2, time1, date, ticket, unit, operator1, operator2, scale1, scale2, oldTare, sender,
        taskNo;

    // A name missing from the table yields 0, which is the place of the first column, so every
    // name given here has to be one of the listed columns.
    int of(const char *column) const { return place.value(QString::fromUtf8(column)); }
    QList<int> of(const QStringList &columns) const
    {
        QList<int> places;
        for (const QString &c : columns)
            places << place.value(c);
        return places;
    }
};

const RecordSlots &recordSlots()
{
    static const RecordSlots table = [] {
        RecordSlots r;
        // The first-pass columns come first and keep their order, and second-pass names not among
        // them are appended. Of those, only 秤号2 is new, so it takes the last place.
        QStringList all = fullFirstPassColumns();
        for (const QString &c : secondPassColumns())
            if (!all.contains(c))
                all << c;
        for (const QString &c : all)
            r.place.insert(c, r.count++);
        r.text = r.of(TextColumns);
        r.spare = r.of(spareColumns());
        r.number = r.of(enteredNumberColumns());
        r.planFigures = r.of({QStringLiteral("计划数量"), QStringLiteral("已完成"), QStringLiteral("将完成"),
                              QStringLiteral("剩余")});
        // Must match the column list that insertStatement takes from firstPassColumns: the same
        // full list with 司磅员2 removed, in the same order.
        QStringList plain = fullFirstPassColumns();
        plain.removeAll(QStringLiteral("司磅员2"));
        r.insertFull = r.of(fullFirstPassColumns());
        r.insertPlain = r.of(plain);
        r.update = r.of(secondPassColumns());
        r.net = r.of("净重");
        r.settlement = r.of("结算重量");
        r.pieces = r.of("件数");
        r.price = r.of("单价");
        r.amount = r.of("金额");
        r.spare6 = r.of("备用字段6");
        r.spare7 = r.of("备用字段7");
        r.planWillDone = r.of("将完成");
        r.planRemaining = r.of("剩余");
        r.spare10 = r.of("备用字段10");
        r.batch = r.of("批号");
        r.complete = r.of("是否完成");
        r.time2 = r.of("称重时间2");
        r.time1 = r.of("称重时间1");
        r.date = r.of("称重日期");
        r.ticket = r.of("磅单号");
        r.unit = r.of("重量单位");
        r.operator1 = r.of("司磅员1");
        r.operator2 = r.of("司磅员2");
        r.scale1 = r.of("秤号1");
        r.scale2 = r.of("秤号2");
        r.oldTare = r.of("原皮重");
        r.sender = r.of("发货人");
        r.taskNo = r.of("任务号");
        return r;
    }();
    return table;
}

// The values are picked in the order of `places`, which is the statement's column or SET order.
QVariantList valuesOf(const QList<int> &places, const QVariantList &values)
{
    QVariantList list;
    list.reserve(places.size() + 2);
    for (const int i : places)
        list << values.at(i);
    return list;
}

// Every value of the record, by its place in recordSlots(), as the save stores it: the entered numbers as
// they were entered, the figures as the one computation gives them.
QVariantList recordValues(const WeighingEntry &entry, const EntryFigures &figures, const SaveContext &cx,
                          const QString &ticketNo)
{
    // The value list is sized to every place, and the copies below follow a fixed order; later
    // assignments overwrite earlier ones for the same column.
    const RecordSlots &at = recordSlots();
    QVariantList v(at.count);
    for (int i = 0; i < TextColumns.size(); ++i)
        v[at.text.at(i)] = entry.value(TextColumns.at(i));
    for (int i = 0; i < spareColumns().size(); ++i)
        v[at.spare.at(i)] = entry.value(spareColumns().at(i));
    const QList<QPair<QString, EntryNumber>> &numbers = enteredNumbers();
    for (int i = 0; i < numbers.size(); ++i)
        v[at.number.at(i)] = (entry.values.*(numbers.at(i).second)).toDouble();
    // No pieces typed are stored as 0.
    v[at.pieces] = entry.values.pieces.value_or(FixedPoint()).toDouble();
    // When the plan was not worked out (no plan chosen or no settlement weight), the figures the
    // panel showed are the ones stored.
    const bool planShownFigures = !figures.planWorkedOut;
    v[at.planWillDone] = (planShownFigures ? entry.values.planWillDone : figures.planWillDone).toDouble();
    v[at.planRemaining] = (planShownFigures ? entry.values.planRemaining : figures.planRemaining).toDouble();
    // The plan figures belong to the plan the record names; without one they are no record's.
    if (v.at(at.taskNo).toString().isEmpty()) {
        for (const int i : at.planFigures)
            v[i] = 0.0;
    }

    v[at.net] = figures.net.toDouble();
    v[at.settlement] = figures.settlement.toDouble();
    v[at.price] = figures.price.toDouble();
    v[at.amount] = figures.amount.toDouble();
    v[at.spare6] = figures.amountInWords;
    v[at.spare7] = figures.settlementInWords;
    v[at.spare10] = ticketNo;
    // 批号 repeats the text of 运货单位.
    v[at.batch] = entry.value(QStringLiteral("运货单位"));
    v[at.complete] = figures.complete ? QStringLiteral("是") : QStringLiteral("否");

    // Both times get the same stamp, but a second pass only writes 称重时间2, because 称重时间1 is not
    // among its columns.
    const QString nowText = cx.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    v[at.time2] = nowText;
    v[at.time1] = nowText;
    v[at.date] = cx.now.date().toString(QStringLiteral("yyyy-MM-dd"));
    v[at.ticket] = ticketNo;
    v[at.unit] = cx.weightUnitText;
    v[at.operator1] = entry.operatorName.trimmed();
    v[at.operator2] = entry.operatorName.trimmed();
    v[at.scale1] = QStringLiteral("1#");
    v[at.scale2] = QStringLiteral("2#");
    v[at.oldTare] = 0;
    v[at.sender] = QStringLiteral("001");
    return v;
}

// The text columns whose width a save checks, and their widths in that order.
const QStringList &checkedTextColumns()
{
    // The order is the one widths are read in, so widths.at(i) belongs to textColumns.at(i).
    static const QStringList columns = TextColumns + spareColumns();
    return columns;
}

QList<int> checkedTextWidths(const QSqlDatabase &db)
{
    // A column that the width lookup does not report gets width 0, which the check passes over.
    const QHash<QString, int> byName = SqlDialect::textColumnWidths(db, QStringLiteral("DICT_CZJL_first"));
    QList<int> widths;
    for (const QString &c : checkedTextColumns())
        widths << byName.value(c);
    return widths;
}

// Why the entry cannot be saved as it stands, and the column of the field to correct; empty when it can.
struct Refusal
{
    QString message;
    QString column;
};

// The checks run in a fixed order and the first one that fails is reported, with the column that
// the operator's cursor should go to.
Refusal refusal(const WeighingEntry &entry, const EntryFigures &figures, const SaveContext &cx,
                const QSqlDatabase &db)
{
    if (entry.value(QStringLiteral("车号")).isEmpty())
        return {QString::fromUtf8(PlateMissingMessage), QStringLiteral("车号")};
    // A loaded first pass is completed under its own plate only: a corrected plate is another vehicle.
    const QString plate = entry.value(QStringLiteral("车号"));
    // Only for a loaded first pass. The plates are compared ignoring case, so "ab123" still
    // completes "AB123".
    if (!entry.ticketNo.trimmed().isEmpty() &&
        plate.compare(entry.loadedPlate.trimmed(), Qt::CaseInsensitive) != 0)
        return {QStringLiteral("车号“%1”不是调入的磅单号 %2 的车号“%3”，本次称重没有保存。"
                               "请在车号处按回车重新查找！")
                    .arg(plate, entry.ticketNo.trimmed(), entry.loadedPlate.trimmed()),
                QStringLiteral("车号")};
    // One weight is enough to save a first pass; only an entry with neither weight above 0 is
    // refused.
    if (!entry.values.gross.isPositive() && !entry.values.tare.isPositive())
        return {QStringLiteral("毛重、皮重都没有重量，请先取重量!"), QStringLiteral("毛重")};
    // A record whose figures do not add up is not stored: the operator corrects the entry.
    switch (figures.refusal) {
    case EntryFigures::Refusal::None:
        break;
    case EntryFigures::Refusal::GrossBelowTare:
        return {figures.message, QStringLiteral("皮重")};
    case EntryFigures::Refusal::DeductionsAboveNet:
        return {figures.message, QStringLiteral("包装物重量")};
    case EntryFigures::Refusal::AmountTooLarge:
        return {figures.message, QStringLiteral("单价")};
    }
    // A text longer than its column would be cut (or refused) by the database; the operator shortens it.
    const QList<int> widths = cx.statements ? cx.statements->checkedTextWidths() : checkedTextWidths(db);
    const QStringList &textColumns = checkedTextColumns();
    for (int i = 0; i < textColumns.size(); ++i) {
        const QString &c = textColumns.at(i);
        const int width = widths.at(i);
        // The length is counted in QString UTF-16 units, so each Chinese character counts as one.
        if (width > 0 && entry.value(c).size() > width)
            return {QStringLiteral("%1最多%2个字，现在有%3个字，请改短！")
                        .arg(c)
                        .arg(width)
                        .arg(entry.value(c).size()),
                    c};
    }
    return {};
}

// Built once per edition: without the second weigher the insert names one column less.
QString insertStatement()
{
    // The two texts are cached lazily under a mutex, one per value of the edition flag.
    // firstPassColumns picks its list by the same flag, so the columns named here match the values
    // bound from insertFull or insertPlain.
    static std::mutex mutex;
    static QString statements[2];
    const std::lock_guard<std::mutex> lock(mutex);
    QString &sql = statements[editionTraits().firstPassStoresSecondWeigher ? 0 : 1];
    if (sql.isEmpty()) {
        const QStringList &columns = firstPassColumns();
        sql = QStringLiteral("insert into DICT_CZJL_first (%1) values (%2)")
                  .arg(columns.join(QStringLiteral(", ")), placeholders(columns.size()));
    }
    return sql;
}

const QString &updateStatement()
{
    // Binds are the SET values in secondPassColumns order, then 流水号, 磅单号, 车号, 毛重 and 皮重 for the
    // WHERE clause, the order that saveOnce appends them in.
    static const QString sql = [] {
        QStringList sets;
        for (const QString &c : secondPassColumns())
            sets << c + QStringLiteral(" = ?");
        // Only while the row is still the first pass that was loaded: another station may have completed
        // it, or a browser corrected its plate or a weight, since this station read it.
        return QStringLiteral("update DICT_CZJL_first set %1 where 流水号 = ? and 磅单号 = ? and 车号 = ? "
                              "and coalesce(毛重, 0) = ? and coalesce(皮重, 0) = ? "
                              "and (是否完成 is null or 是否完成 <> '是')")
            .arg(sets.join(QStringLiteral(", ")));
    }();
    return sql;
}

// Runs the statement, kept prepared when the save keeps its statements; `changed` is the rows it changed.
bool writeStatement(QSqlQuery &own, const QString &sql, const QVariantList &binds, QString *error,
                    int *changed)
{
    *changed = SaveStatements::write(own, sql, binds, error);
    return *changed >= 0;
}

// A weight as the guard of a second pass compares it: no weight is 0.
double storedWeight(const QVariant &value)
{
    // Matches the guard's coalesce(..., 0), so a loaded null weight compares equal to a null in
    // the row.
    return value.isNull() ? 0.0 : value.toDouble();
}

// Why a second pass's update changed no row: the row is gone, or another station completed or changed it.
QString whyTheFirstPassWasNotUpdated(QSqlQuery &own, const QVariant &serial, const QString &ticketNo)
{
    QList<QVariantList> rows;
    QString error;
    // A read that fails leaves the rows empty and is reported the same way as a missing row.
    SaveStatements::read(
        own, QStringLiteral("select 是否完成 from DICT_CZJL_first where 流水号 = ? and 磅单号 = ?"),
        {serial, ticketNo}, &error, rows);
    // The lookup leaves out the plate and the weights, so a row that still exists but was changed
    // falls through to the completed or changed messages.
    if (rows.isEmpty())
        return QStringLiteral("磅单号 %1 的称重记录已不存在或已被改动，本次称重没有保存，请重新输入车号！")
            .arg(ticketNo);
    if (rows.first().value(0).toString().trimmed() == QStringLiteral("是"))
        return QStringLiteral("磅单号 %1 的称重记录已由其他磅站完成称重，本次称重没有保存。"
                              "请在车号处按回车重新查找！")
            .arg(ticketNo);
    return QStringLiteral(
               "磅单号 %1 的称重记录已被其他磅站改动，本次称重没有保存。请在车号处按回车重新查找！")
        .arg(ticketNo);
}

// One attempt inside its own transaction. Conflict: another station took the number first.
enum class Attempt { Saved, Conflict, Failed };

// Runs in order: kept statements active, transaction opened, ticket number reserved or taken from
// the entry, counter advanced, row written, plan credited, commit. Any Failed or Conflict return
// skips the commit.
Attempt saveOnce(const WeighingEntry &entry, const EntryFigures &figures, const SaveContext &cx,
                 QSqlDatabase db, SaveOutcome &out)
{
    // Makes cx.statements the thread's kept statements for this attempt only; the previous ones
    // return when the attempt ends.
    const SaveStatements::Scope kept(cx.statements);
    ReservingTransaction tx(db);
    if (!tx.begin(&out.message))
        return Attempt::Failed;

    // An empty loaded ticket number means that nothing was loaded, so this save is a first pass.
    out.firstPass = entry.ticketNo.trimmed().isEmpty();
    if (out.firstPass) {
        const TicketReservation r = reserveTicketNumber(db, cx.now.date());
        if (r.status == TicketReservation::Status::Conflict)
            return Attempt::Conflict;
        if (r.status == TicketReservation::Status::Failed) {
            out.message = r.error;
            return Attempt::Failed;
        }
        out.ticketNo = r.ticketNo;
    } else {
        out.ticketNo = entry.ticketNo.trimmed();
    }
    // Runs on every attempt, inside the transaction and before the row is written, so it is
    // committed or dropped together with the record.
    if (!AdvanceSysInfoCounter(QStringLiteral("5"), db, &out.message))
        return Attempt::Failed;

    const QVariantList v = recordValues(entry, figures, cx, out.ticketNo);
    QSqlQuery own(db);
    if (out.firstPass) {
        const QList<int> &columns = editionTraits().firstPassStoresSecondWeigher ? recordSlots().insertFull
                                                                                 : recordSlots().insertPlain;
        int inserted = 0;
        if (!writeStatement(own, insertStatement(), valuesOf(columns, v), &out.message, &inserted))
            return Attempt::Failed;
    } else {
        bool serialIsNumber = false;
        // The serial is bound as a number when its text reads as one, and as the trimmed text
        // otherwise.
        const qlonglong serial = entry.serialNo.trimmed().toLongLong(&serialIsNumber);
        const QVariant serialValue = serialIsNumber ? QVariant(serial) : QVariant(entry.serialNo.trimmed());
        QVariantList binds = valuesOf(recordSlots().update, v);
        // These five binds follow the WHERE clause of updateStatement; the weights go through
        // storedWeight to match its coalesce.
        binds << serialValue << out.ticketNo << entry.loadedPlate << storedWeight(entry.loadedGross)
              << storedWeight(entry.loadedTare);
        int updated = 0;
        if (!writeStatement(own, updateStatement(), binds, &out.message, &updated))
            return Attempt::Failed;
        // Zero rows means the guard no longer matched, so the attempt fails with the reason read
        // back from the row.
        if (updated != 1) {
            out.message = whyTheFirstPassWasNotUpdated(own, serialValue, out.ticketNo);
            return Attempt::Failed;
        }
    }

    // The plan is credited on the pass that completes the weight, and whether it is finished is decided
    // from its row as it stands inside this transaction: another station may have credited it meanwhile.
    const QString taskNo = entry.value(QStringLiteral("任务号"));
    // out.net was set before the attempts begin, so only a pass with both weights credits the
    // plan, and the credit is the net, not the settlement weight.
    if (out.net.isPositive() && !taskNo.isEmpty()) {
        const double credit = out.net.toDouble();
        // The credit is bound twice because the CASE reads the count from before this update: with
        // 80 done, a quantity of 100 and a credit of 25, 105 ≥ 100 marks the plan 是.
        const QString sql = QStringLiteral(
            "update dict_jhgl set 完成数量 = coalesce(完成数量, 0) + ?, "
            "是否完成 = case when coalesce(计划数量, 0) > 0 and coalesce(完成数量, 0) + ? >= 计划数量 "
            "then '是' else 是否完成 end where 任务号 = ?");
        int credited = 0;
        if (!writeStatement(own, sql, {credit, credit, taskNo}, &out.message, &credited))
            return Attempt::Failed;
        QList<QVariantList> completed;
        if (!SaveStatements::read(
                own, QStringLiteral("select count(*) from dict_jhgl where 任务号 = ? and 是否完成 = '是'"),
                {taskNo}, &out.message, completed))
            return Attempt::Failed;
        // True whenever the plan row is marked 是, including a plan that another save had already
        // completed.
        out.planCompleted = !completed.isEmpty() && completed.first().value(0).toInt() > 0;
    }
    return tx.commit(&out.message) ? Attempt::Saved : Attempt::Failed;
}

} // namespace

namespace {

// Declared ahead so that recordSlots can use it. This order is the insert's column order and also
// sets the first places of every record's value list.
const QStringList &fullFirstPassColumns()
{
    static const QStringList columns = [] {
        QStringList c = {
            QStringLiteral("称重时间2"), QStringLiteral("称重时间1"), QStringLiteral("称重日期"),
            QStringLiteral("磅单号"),    QStringLiteral("车号"),      QStringLiteral("业务类别"),
            QStringLiteral("品名"),      QStringLiteral("规格"),      QStringLiteral("供货单位"),
            QStringLiteral("运货单位"),  QStringLiteral("提货单位"),  QStringLiteral("重量单位"),
            QStringLiteral("毛重"),      QStringLiteral("净重"),      QStringLiteral("包装物重量"),
            QStringLiteral("另扣量"),    QStringLiteral("结算重量"),  QStringLiteral("件数"),
            QStringLiteral("单价"),      QStringLiteral("金额"),      QStringLiteral("司磅员1"),
            QStringLiteral("司磅员2"),   QStringLiteral("秤号1"),     QStringLiteral("计划单号"),
            QStringLiteral("任务号"),    QStringLiteral("备注"),      QStringLiteral("原皮重"),
            QStringLiteral("发货人"),    QStringLiteral("执行标准"),  QStringLiteral("单件重量"),
            QStringLiteral("货位"),      QStringLiteral("班次"),      QStringLiteral("钢号"),
            QStringLiteral("批号"),      QStringLiteral("货物重量"),  QStringLiteral("皮重"),
            QStringLiteral("货物数量"),  QStringLiteral("监督人"),    QStringLiteral("收货员"),
            QStringLiteral("驾驶员"),    QStringLiteral("发货员"),    QStringLiteral("水份"),
            QStringLiteral("含油"),      QStringLiteral("杂质"),      QStringLiteral("另增"),
        };
        c << spareColumns();
        c << QStringLiteral("计划数量") << QStringLiteral("已完成") << QStringLiteral("将完成")
          << QStringLiteral("剩余") << QStringLiteral("是否完成");
        return c;
    }();
    return columns;
}

} // namespace

// Both lists are built once; the edition flag decides at each call which one is returned, matching
// insertStatement's choice.
const QStringList &firstPassColumns()
{
    const QStringList &columns = fullFirstPassColumns();
    // Left to the second pass, the second operator is not named by a first pass: only 司磅员1 is.
    static const QStringList plainColumns = [] {
        QStringList c = fullFirstPassColumns();
        c.removeAll(QStringLiteral("司磅员2"));
        return c;
    }();
    return editionTraits().firstPassStoresSecondWeigher ? columns : plainColumns;
}

SaveOutcome SaveWeighing(const WeighingEntry &entry, const SaveContext &cx)
{
    SaveOutcome out;
    // An invalid connection in the context means the main connection is used.
    const QSqlDatabase db = cx.db.isValid() ? cx.db : DM().mainConnect();
    // The figures are computed once and reused on every attempt, so a retry stores the same
    // numbers.
    const EntryFigures figures = CalculateEntry(entry.values, cx.rules);
    // Refused entries return before any transaction starts, and nothing is logged for them.
    const Refusal refused = refusal(entry, figures, cx, db);
    if (!refused.message.isEmpty()) {
        out.status = SaveOutcome::Status::Refused;
        out.message = refused.message;
        out.focusColumn = refused.column;
        return out;
    }
    out.net = figures.net;

    // Only a server database can lose the race for a number (its guarded update reports it); a few
    // tries are plenty, since the winner holds the counters for one statement's time.
    constexpr int Attempts = 5;
    // The message is cleared before each try so that a conflict leaves none behind; after five
    // conflicts the operator is asked to save again.
    for (int i = 0; i < Attempts; ++i) {
        out.message.clear();
        switch (saveOnce(entry, figures, cx, db, out)) {
        case Attempt::Saved:
            out.status = SaveOutcome::Status::Saved;
            return out;
        case Attempt::Conflict:
            continue;
        case Attempt::Failed:
            out.status = SaveOutcome::Status::Failed;
            // Only failures are written to the error log, with the ticket number that was reached,
            // which is empty if no number was reserved.
            WriteErrorLog(out.message, QStringLiteral("Tfmweight_check_bf=>ToolButton8Click"),
                          QStringLiteral("称重数据保存失败，磅单号：") + out.ticketNo);
            return out;
        }
    }
    out.status = SaveOutcome::Status::Failed;
    out.message = QStringLiteral("磅单号被其他磅站同时占用，请再保存一次！");
    return out;
}

SaveStatements::SaveStatements(QSqlDatabase db) : m_db(db) {}

SaveStatements::~SaveStatements()
{
    // The kept queries are owned here and deleted with the statements; m_byBuffer only points at
    // them.
    qDeleteAll(m_queries);
}

QSqlQuery *SaveStatements::prepared(const QString &sql, QString *error)
{
    // The first check matches by buffer identity: the stored copy shares the caller's QString data
    // under implicit sharing, so the static statement texts match without hashing. A text built
    // anew at each call, such as the plan update, falls through to the hash lookup.
    for (const auto &[text, q] : std::as_const(m_byBuffer)) {
        if (text.constData() == sql.constData() && text.size() == sql.size()) {
            // finish() drops any pending result of the last run before the query is reused.
            q->finish();
            return q;
        }
    }
    if (QSqlQuery *q = m_queries.value(sql)) {
        q->finish();
        return q;
    }
    auto *q = new QSqlQuery(m_db);
    // A query that fails to prepare is not kept, so the next call tries to prepare it again.
    if (!q->prepare(sql)) {
        if (error)
            *error = q->lastError().text();
        delete q;
        return nullptr;
    }
    m_queries.insert(sql, q);
    m_byBuffer.append({sql, q});
    return q;
}

const QList<int> &SaveStatements::checkedTextWidths()
{
    // Read from the database on first use and kept for the life of these statements.
    if (!m_widths)
        m_widths = ::checkedTextWidths(m_db);
    return *m_widths;
}

namespace {
// The kept statements of the running save on this thread; null outside a Scope, or when a save
// keeps none.
thread_local SaveStatements *t_active = nullptr;
} // namespace

SaveStatements::Scope::Scope(SaveStatements *statements) : m_previous(t_active)
{
    // Scopes nest: each one restores the pointer it found when it ends.
    t_active = statements;
}

SaveStatements::Scope::~Scope()
{
    t_active = m_previous;
}

sqlite3_stmt *SaveStatements::keptHandle(const QSqlQuery &query, const QString &sql, QString *error,
                                         bool *failed)
{
    *failed = false;
    // Null with failed false means the ordinary path should run: no kept statements, or a query on
    // another driver. Null with failed true means the kept statement could not be prepared.
    SaveStatements *kept = t_active;
    if (!kept || !query.driver() || kept->m_db.driver() != query.driver())
        return nullptr;
    QSqlQuery *q = kept->prepared(sql, error);
    if (!q) {
        *failed = true;
        return nullptr;
    }
    return SqliteStatement::handleOf(*q);
}

int SaveStatements::write(QSqlQuery &query, const QString &sql, const QVariantList &binds, QString *error)
{
    bool failed = false;
    if (sqlite3_stmt *handle = keptHandle(query, sql, error, &failed)) {
        SqliteStatement direct(handle);
        // The direct path returns the affected rows of the SQLite statement, or -1 when it fails
        // to run.
        return direct.exec(binds, error) ? direct.numRowsAffected() : -1;
    }
    // A failed kept prepare is not retried on the caller's query; the error already holds the
    // reason.
    if (failed)
        return -1;
    QSqlQuery *ran = run(query, sql, binds, error);
    return ran ? ran->numRowsAffected() : -1;
}

bool SaveStatements::read(QSqlQuery &query, const QString &sql, const QVariantList &binds, QString *error,
                          QList<QVariantList> &rows)
{
    // Rows are cleared first, so a failure never leaves rows from an earlier read.
    rows.clear();
    bool failed = false;
    if (sqlite3_stmt *handle = keptHandle(query, sql, error, &failed)) {
        SqliteStatement direct(handle);
        if (!direct.exec(binds, error))
            return false;
        QString stepError;
        while (direct.next(&stepError)) {
            QVariantList row;
            const int columns = direct.columnCount();
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << direct.value(i);
            rows << row;
        }
        // Rows stepped before an error are kept in `rows`, but the read still reports failure.
        if (!stepError.isEmpty() && error)
            *error = stepError;
        return stepError.isEmpty();
    }
    if (failed)
        return false;
    // Without a direct handle, the rows come from whichever query run executed: the kept one or
    // the caller's.
    QSqlQuery *ran = run(query, sql, binds, error);
    if (!ran)
        return false;
    const int columns = ran->record().count();
    while (ran->next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << ran->value(i);
        rows << row;
    }
    // Finishing releases the result so that the query can be run again at once.
    ran->finish();
    return true;
}

QSqlQuery *SaveStatements::run(QSqlQuery &query, const QString &sql, const QVariantList &binds,
                               QString *error)
{
    SaveStatements *kept = t_active;
    // The caller's own query is only used when no kept statements match its driver.
    if (!kept || !query.driver() || kept->m_db.driver() != query.driver())
        return execBound(query, sql, binds, error) ? &query : nullptr;
    QSqlQuery *q = kept->prepared(sql, error);
    if (!q)
        return nullptr;
    // Values are bound by position, in the order of the statement's placeholders.
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, binds.at(i));
    if (!q->exec()) {
        if (error)
            *error = q->lastError().text();
        return nullptr;
    }
    // The kept query is returned, not the caller's, so results are read from the query that ran.
    return q;
}

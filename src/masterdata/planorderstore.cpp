/*
 * Reads, checks, stores and deletes rows of dict_jhgl, whose thirteen fields are kept as text in
 * the order of columns(). save pads and zero-fills the fields. It inserts when no plan is loaded
 * and otherwise updates the loaded row by its 流水号. An insert reserves the plan number and checks
 * or moves the task number inside one transaction, retrying a lost counter race up to three times.
 * An update writes only what differs from the loaded-row snapshot, retrying up to five rounds when
 * another station changed the row meanwhile.
 */
#include "masterdata/planorderstore.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/mdpublic.h"
#include "frame/numbertext.h"
#include "masterdata/planorderserial.h"
#include "platform/apperror.h"
#include "weighing/records/ticketnumbering.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace PlanOrders {

namespace {

// Positions of 计划单号 and 任务号 in columns().
constexpr int PlanNoField = 0;
constexpr int TaskNoField = 1;
// A reservation that keeps losing the race gives up rather than hold the operator forever.
constexpr int ReserveAttempts = 3;

// Source label written with every logged save failure.
const QString SaveLabel = QStringLiteral("Tfmunitjhgl.ToolButton8Click");

std::optional<double> numberOf(const QString &text)
{
    // Text that NumberText does not accept gives nullopt; check turns that into a refusal and
    // boundValues into 0.
    const NumberText::Reading r = NumberText::read(text);
    if (!r.acceptable())
        return std::nullopt;
    return r.value;
}

QString numberText(const QVariant &value)
{
    if (value.isNull())
        return {};
    // For example, a stored "12.500" gives "12.5"; a value that is no number is shown as it
    // stands.
    bool ok = false;
    const double d = value.toDouble(&ok);
    // Decimal columns come back as doubles or as text with trailing zeros, depending on the driver.
    return ok ? QString::number(d, 'g', 15) : value.toString();
}

QVariantList boundValues(const Fields &fields)
{
    QVariantList values;
    // One value per column in columns() order, matching the insert's placeholders. Number columns
    // are bound as doubles, and an unreadable or empty one as 0.
    for (int i = 0; i < columns().size(); ++i)
        values << (isNumberColumn(i) ? QVariant(numberOf(fields.value(i)).value_or(0.0))
                                     : QVariant(fields.value(i)));
    return values;
}

Fields zeroFilled(Fields fields)
{
    // Pads a short list to the thirteen columns, then writes "0" into every blank number field, so
    // the stored text agrees with the zero that boundValues binds.
    while (fields.size() < columns().size())
        fields << QString();
    for (int i = 0; i < fields.size(); ++i)
        if (isNumberColumn(i) && fields.at(i).trimmed().isEmpty())
            fields[i] = QStringLiteral("0");
    return fields;
}

bool runLogged(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString *error)
{
    if (execBound(q, sql, binds, error))
        return true;
    // Logs the failed statement under the save label before passing the failure on.
    WriteErrorLog(*error, SaveLabel, QStringLiteral("计划单保存语句执行异常：") + sql);
    return false;
}

SaveOutcome failed(const QString &error)
{
    SaveOutcome out;
    out.message = QStringLiteral("计划单保存失败：") + error;
    return out;
}

SaveOutcome refusedTask(const QString &taskNo, const QString &holder)
{
    SaveOutcome out;
    out.status = SaveOutcome::Status::Refused;
    out.message = taskNumberHeldMessage(taskNo, holder);
    // Points the form at the task-number field.
    out.field = TaskNoField;
    return out;
}

// The fields of a loaded plan as the loaded-row save takes them.
QList<LoadedRow::Edit> edits(const Fields &stored)
{
    QList<LoadedRow::Edit> list;
    // Each edit carries the column, the shown text and the value to bind; number columns are
    // written as number-or-zero.
    const QVariantList values = boundValues(stored);
    for (int i = 0; i < columns().size(); ++i)
        list << LoadedRow::edit(columns().at(i), columns().at(i), stored.value(i), values.at(i),
                                isNumberColumn(i) ? LoadedRow::Kind::NumberOrZero : LoadedRow::Kind::Text);
    return list;
}

// Only what the supervisor changed is written: 完成数量 and 是否完成, which every weighing of the plan
// writes, keep what the weighings stored unless they were changed here. A new task number is checked
// in the transaction that writes it.
SaveOutcome update(const Fields &stored, qlonglong serial, LoadedRow::Snapshot loaded,
                   const LoadedRow::Asker &ask)
{
    const QSqlDatabase db = DM().mainConnect();
    const LoadedRow::Key key{QStringLiteral("dict_jhgl"), {QStringLiteral("流水号")}, {serial}};
    // The snapshot taken when the plan was shown is keyed to the row being written.
    loaded.setKey(key);
    const QList<LoadedRow::Edit> changes = edits(stored);
    LoadedRow::Answers answers;
    QString error;
    constexpr int Rounds = 5;
    for (int round = 0; round < Rounds; ++round) {
        // plan compares the snapshot, the row now stored and the edits, asking through ask. The
        // same answers are passed to every round.
        const LoadedRow::Plan plan = LoadedRow::plan(db, loaded, changes, ask, &answers);
        if (plan.status == LoadedRow::Plan::Status::Gone) {
            SaveOutcome out;
            out.status = SaveOutcome::Status::Missing;
            out.message = plan.error;
            return out;
        }
        if (plan.status == LoadedRow::Plan::Status::Failed)
            return failed(plan.error);
        ReservingTransaction transaction(db);
        if (!transaction.begin(&error))
            return failed(error);
        // The task number is checked only when the plan writes that column, that is, when it was
        // changed.
        const bool newTask = std::any_of(plan.writes.cbegin(), plan.writes.cend(),
                                         [](const auto &w) { return w.first == columns().at(TaskNoField); });
        if (newTask) {
            // Checked inside the transaction, before the write.
            const TaskNumberUse use = TaskNumberHolder(db, stored.at(TaskNoField), serial);
            if (!use.ok)
                return failed(use.error);
            if (use.held)
                return refusedTask(stored.at(TaskNoField), use.holder);
        }
        switch (LoadedRow::write(db, key, plan, &error)) {
        case LoadedRow::Written::Failed:
            return failed(error);
        case LoadedRow::Written::ChangedMeanwhile:
            // Another station wrote the row between plan and write, so a new round plans again
            // against the fresh row.
            continue;
        case LoadedRow::Written::Yes:
            break;
        }
        if (!transaction.commit(&error))
            return failed(error);
        SaveOutcome out;
        out.status = SaveOutcome::Status::Updated;
        out.serial = serial;
        out.stored = stored;
        return out;
    }
    // Reached only after five rounds that each ended with ChangedMeanwhile.
    return failed(QStringLiteral("其他站点正在不断修改这个计划单，请稍后再保存。"));
}

// 流水号 of the row just inserted, read inside the inserting transaction.
std::optional<qlonglong> insertedSerial(QSqlQuery &q, const Fields &stored, QString *error)
{
    // Drivers that report the last insert id give it directly. Otherwise the highest 流水号 with this
    // plan and task number is taken, read in the same transaction as the insert.
    if (q.driver()->hasFeature(QSqlDriver::LastInsertId)) {
        const QVariant id = q.lastInsertId();
        if (id.isValid())
            return id.toLongLong();
    }
    if (!execBound(q, QStringLiteral("select max(流水号) from dict_jhgl where 计划单号=? and 任务号=?"),
                   {stored.at(PlanNoField), stored.at(TaskNoField)}, error))
        return std::nullopt;
    const std::optional<qlonglong> serial =
        q.next() ? std::optional<qlonglong>(q.value(0).toLongLong()) : std::nullopt;
    q.finish();
    return serial;
}

SaveOutcome insert(Fields stored, const Numbering &numbering, const QDate &today)
{
    const QSqlDatabase db = DM().mainConnect();
    // Thirteen placeholders, one per entry of columns(), bound in that order by boundValues.
    const QString sql = QStringLiteral("insert into dict_jhgl (") + columns().join(QLatin1Char(',')) +
                        QStringLiteral(") values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    ReservingTransaction transaction(db);
    QString error;
    // Each attempt begins its own transaction. Only a counter Conflict rolls back and loops; every
    // other failure returns.
    for (int attempt = 0; attempt < ReserveAttempts; ++attempt) {
        if (!transaction.begin(&error))
            return failed(error);
        if (numbering.reserve) {
            const PlanSerialReservation drawn = NextPlanSerial(db, today);
            if (drawn.status == PlanSerialReservation::Status::Conflict) {
                error = drawn.error;
                transaction.rollback();
                continue;
            }
            if (drawn.status != PlanSerialReservation::Status::Reserved)
                return failed(drawn.error);
            // The reserved number replaces whatever plan number 添加 showed.
            stored[PlanNoField] = PlanSerial::planNumber(drawn.serial);
        }
        // A task number belongs to one plan; the one 添加 derived moves on to the next free one.
        if (numbering.taskFollows) {
            stored[TaskNoField] = FreeTaskNumber(db, stored.at(PlanNoField), &error);
            if (stored.at(TaskNoField).isEmpty())
                return failed(error);
        } else {
            // A task number typed by the operator is refused when a plan holds it; it is not moved
            // on.
            const TaskNumberUse use = TaskNumberHolder(db, stored.at(TaskNoField));
            if (!use.ok)
                return failed(use.error);
            if (use.held)
                return refusedTask(stored.at(TaskNoField), use.holder);
        }
        QSqlQuery q(db);
        if (!runLogged(q, sql, boundValues(stored), &error))
            return failed(error);
        // Read before the commit, on the same query and connection as the insert.
        const std::optional<qlonglong> serial = insertedSerial(q, stored, &error);
        if (!serial)
            return failed(error);
        if (!transaction.commit(&error))
            return failed(error);
        SaveOutcome out;
        out.status = SaveOutcome::Status::Inserted;
        out.serial = *serial;
        out.stored = stored;
        return out;
    }
    // Reached after three conflicts; the last conflict's error is shown when it has one.
    return failed(error.isEmpty() ? QStringLiteral("计划单号正被其他站点同时使用，请重新保存。") : error);
}

} // namespace

const QStringList &columns()
{
    static const QStringList names = {
        QStringLiteral("计划单号"), QStringLiteral("任务号"),   QStringLiteral("是否完成"),
        QStringLiteral("业务类别"), QStringLiteral("计划数量"), QStringLiteral("完成数量"),
        QStringLiteral("货物名称"), QStringLiteral("货主名称"), QStringLiteral("规格"),
        QStringLiteral("计划价格"), QStringLiteral("供货单位"), QStringLiteral("收货单位"),
        QStringLiteral("备注")};
    return names;
}

bool isNumberColumn(int index)
{
    // 计划数量, 完成数量 and 计划价格.
    return index == 4 || index == 5 || index == 9;
}

std::optional<Loaded> load(qlonglong serial)
{
    QSqlQuery q(DM().mainConnect());
    // A query that cannot open, or throws DbError, reads as no plan, the same as a missing row.
    try {
        if (!OpenQueryOrTell(q, QStringLiteral("select * from dict_jhgl where 流水号=?"), {serial}))
            return std::nullopt;
    } catch (const DbError &) {
        return std::nullopt;
    }
    if (!q.next()) {
        q.finish();
        return std::nullopt;
    }
    Loaded plan;
    for (int i = 0; i < columns().size(); ++i) {
        const QVariant value = q.value(columns().at(i));
        // fields holds the text shown, with numbers normalised by numberText; stored keeps the raw
        // values for the snapshot.
        plan.fields << (isNumberColumn(i) ? numberText(value) : value.toString());
        plan.stored << value;
    }
    q.finish();
    return plan;
}

LoadedRow::Snapshot snapshotOf(qlonglong serial, const QVariantList &stored, const Fields &shown)
{
    // Records, per column, the value read and the text shown, keyed by 流水号 like the update.
    LoadedRow::Snapshot loaded({QStringLiteral("dict_jhgl"), {QStringLiteral("流水号")}, {serial}});
    for (int i = 0; i < columns().size(); ++i)
        loaded.take(columns().at(i), stored.value(i), shown.value(i));
    return loaded;
}

std::optional<Refusal> check(const Fields &fields)
{
    // Checked in order: plan number, then task number, then the first unreadable number column.
    // The returned index lets the form focus that field.
    if (fields.value(PlanNoField).trimmed().isEmpty())
        return Refusal{QStringLiteral("计划单号不能为空，请输入!"), PlanNoField};
    if (fields.value(TaskNoField).trimmed().isEmpty())
        return Refusal{QStringLiteral("任务号不能为空，请输入!"), TaskNoField};
    for (int i = 0; i < columns().size(); ++i)
        if (isNumberColumn(i) && !numberOf(fields.value(i)))
            return Refusal{
                NumberText::message(NumberText::read(fields.value(i)), columns().at(i), fields.value(i)), i};
    return std::nullopt;
}

SaveOutcome save(const Fields &fields, const QString &loadedKey, const Numbering &numbering,
                 const QDate &today, const LoadedRow::Snapshot &loaded, const LoadedRow::Asker &ask)
{
    const Fields stored = zeroFilled(fields);
    // No loaded key means a new plan; a key of only spaces counts as none.
    if (loadedKey.trimmed().isEmpty())
        return insert(stored, numbering, today);
    const std::optional<qlonglong> serial = serialOf(loadedKey);
    if (!serial)
        return failed(QStringLiteral("流水号“%1”不是数字").arg(loadedKey.trimmed()));
    return update(stored, *serial, loaded, ask);
}

bool remove(qlonglong serial, QString *error)
{
    QSqlQuery q(DM().mainConnect());
    const QString sql = QStringLiteral("delete from dict_jhgl where 流水号=?");
    if (execBound(q, sql, {serial}, error))
        return true;
    // A failed delete is logged under the delete button's label.
    WriteErrorLog(*error, QStringLiteral("Tfmunitjhgl.ToolButton6Click"),
                  QStringLiteral("计划单删除语句执行异常：") + sql);
    return false;
}

std::optional<qlonglong> serialOf(const QString &key)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 42 " gives 42; empty or non-digit text gives nullopt.
    const qlonglong serial = key.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(serial) : std::nullopt;
}

} // namespace PlanOrders

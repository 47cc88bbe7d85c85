/*
 * Reads, checks and writes the stored vehicle tares of dict_pz for the tare form. read looks a
 * plate up by its trimmed 编号, and snapshotOf records what was loaded and shown. save either
 * inserts a new plate inside one transaction together with its duplicate look-up, or writes an
 * edited row through LoadedRow::save against that snapshot. It reports a SaveOutcome that names
 * the control to focus when it refuses.
 */
#include "weighing/records/storedtare.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/mdpublic.h"
#include "frame/numbertext.h"
#include "weighing/records/ticketnumbering.h"

#include <QSqlQuery>
#include <QVariant>

namespace StoredTares {

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

bool runLogged(QSqlQuery &q, const QString &sql, const QVariantList &binds, const QString &label,
               QString *error)
{
    // The caller must pass an error string, because it is written through when a failed statement
    // is logged with its SQL.
    if (execBound(q, sql, binds, error))
        return true;
    WriteErrorLog(*error, label, QStringLiteral("皮重信息语句执行异常：") + sql);
    return false;
}

// Refusals are warnings unless asked otherwise; the duplicate-plate refusal is the one call that
// passes false.
SaveOutcome refused(const QString &message, const QString &focus, bool warning = true)
{
    SaveOutcome out;
    out.status = SaveOutcome::Status::Refused;
    out.message = message;
    out.focusControl = focus;
    out.warning = warning;
    return out;
}

SaveOutcome failed(const QString &error)
{
    SaveOutcome out;
    out.message = QStringLiteral("皮重信息保存失败：") + error;
    return out;
}

// The weighing screen takes a stored tare into 皮重: it is a number by the rule of that field.
bool isNumber(const QString &text)
{
    return NumberText::read(text).isNumber();
}

const QString SaveLabel = QStringLiteral("Tfmunitpizong.ToolButton8Click");
const QString PlateEdit = QStringLiteral("suiEdit1");
const QString TareEdit = QStringLiteral("suiEdit2");

} // namespace

QString listStatement()
{
    return QStringLiteral(" select * from dict_pz order by 编号");
}

std::optional<Row> read(const QString &plate, QString *error)
{
    QSqlQuery q(DM().mainConnect());
    QString message;
    // Both sides are trimmed, so a stored 编号 with surrounding spaces still matches.
    if (!execBound(q, QStringLiteral("select 编号, 皮重, 记录时间 from dict_pz where LTRIM(RTRIM(编号))=?"),
                   {plate.trimmed()}, &message)) {
        if (error)
            *error = message;
        return std::nullopt;
    }
    // A missing plate and a failed statement both give nothing. Only the failure fills error, and
    // only when error is given.
    if (!q.next())
        return std::nullopt;
    // The tare and time come both as text and as raw values; the raw ones feed the snapshot.
    return Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(1), q.value(2)};
}

LoadedRow::Snapshot snapshotOf(const Row &row, const QString &shownTare, const QDate &shownDate)
{
    LoadedRow::Snapshot loaded({QStringLiteral("dict_pz"), {QStringLiteral("编号")}, {row.plate}});
    loaded.take(QStringLiteral("皮重"), row.storedTare, shownTare);
    loaded.take(QStringLiteral("记录时间"), row.storedTime, shownDate.toString(DateFormat));
    return loaded;
}

QDate recordDate(const QString &recordTime, const QDate &today)
{
    // Only the first ten characters are parsed as yyyy-MM-dd; text that does not parse falls back
    // to today.
    const QDate date = QDate::fromString(recordTime.left(10), DateFormat);
    return date.isValid() ? date : today;
}

SaveOutcome save(const QString &plate, const QString &typedTare, const std::optional<FixedPoint> &tare,
                 const QDate &date, const QString &editKey, const LoadedRow::Snapshot &loaded,
                 const LoadedRow::Asker &ask)
{
    const QString p = plate.trimmed();
    const QString t = typedTare.trimmed();
    if (p.isEmpty())
        return refused(QStringLiteral("编号不能为空，请输入!"), PlateEdit);

    const QSqlDatabase db = DM().mainConnect();
    // An empty edit key means no row was loaded, so the plate is added rather than edited.
    const bool isNew = editKey.trimmed().isEmpty();
    // The look-up and the insert are one transaction, so that two stations cannot both add the vehicle.
    ReservingTransaction transaction(db);
    QString error;
    if (isNew) {
        if (!transaction.begin(&error))
            return failed(error);
        // A plate that is found is refused without a warning. An empty result with error set is a
        // failed look-up, not a free plate.
        if (read(p, &error))
            return refused(QStringLiteral("对不起，您新增的车号:") + p +
                               QStringLiteral("数据库中已经存在，请重新输入车号！"),
                           PlateEdit, false);
        if (!error.isEmpty())
            return failed(error);
    }
    if (t.isEmpty())
        return refused(QStringLiteral("皮重不能为空，请输入!"), TareEdit);
    // The text must read as a number and the caller's parsed tare must exist. The parsed value,
    // not the typed text, is what gets stored.
    if (!isNumber(t) || !tare)
        return refused(QStringLiteral("皮重必须是数字，请重新输入!"), TareEdit);
    const QString stored = tare->toText();

    const QString day = date.toString(DateFormat);
    QSqlQuery q(db);
    SaveOutcome out;
    if (isNew) {
        if (!runLogged(q, QStringLiteral("insert into dict_pz (编号, 皮重, 记录时间) values (?, ?, ?)"),
                       {p, stored, day}, SaveLabel, &error) ||
            !transaction.commit(&error))
            return failed(error);
        out.status = SaveOutcome::Status::Inserted;
        return out;
    }
    LoadedRow::Snapshot row = loaded;
    // The row is keyed by the loaded key, not the typed plate, and only 皮重 and 记录时间 are written.
    row.setKey({QStringLiteral("dict_pz"), {QStringLiteral("编号")}, {editKey}});
    const LoadedRow::Outcome written =
        LoadedRow::save(db, row,
                        {LoadedRow::edit(QStringLiteral("皮重"), QStringLiteral("皮重"), typedTare, stored),
                         LoadedRow::edit(QStringLiteral("记录时间"), QStringLiteral("记录时间"), day, day)},
                        ask);
    switch (written.status) {
    case LoadedRow::Outcome::Status::Failed:
        return failed(written.error);
    case LoadedRow::Outcome::Status::Gone:
        out.status = SaveOutcome::Status::Missing;
        out.message = written.error;
        return out;
    case LoadedRow::Outcome::Status::Saved:
        break;
    }
    out.status = SaveOutcome::Status::Updated;
    return out;
}

bool remove(const QString &editKey, QString *error)
{
    QSqlQuery q(DM().mainConnect());
    // The key is matched exactly, without the trimming that read uses.
    return runLogged(q, QStringLiteral("delete from dict_pz where 编号=?"), {editKey},
                     QStringLiteral("Tfmunitpizong.ToolButton6Click"), error);
}

} // namespace StoredTares

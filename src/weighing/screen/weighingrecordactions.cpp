/*
 * Carries out the weighing screen's record writes and builds the texts that go with them, each
 * call opening its own query on the main connection. DeleteWeighingRecords deletes serial by
 * serial inside one ReservingTransaction, and deleteQuestion and deleteMessage give the question
 * asked before and the report after. StoreTare looks the plate up in dict_pz, then inserts or
 * updates depending on whether it is there and which right is held. StorePieceWeight only updates
 * a goods name that already exists. Every outcome carries either a refusal or the database's error
 * text as its message.
 */
#include "weighing/screen/weighingrecordactions.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "weighing/records/takerules.h"
#include "weighing/records/ticketnumbering.h"

#include <QSqlQuery>

// With neither right it returns at once with 0 deleted and no error, which deleteMessage reports
// as nothing deleted. A statement that fails returns before the commit, so the count stays 0 and
// the error is set.
DeleteOutcome DeleteWeighingRecords(const QList<qlonglong> &serials, bool right107, bool right108)
{
    DeleteOutcome out;
    if (!right107 && !right108)
        return out;
    const QSqlDatabase db = DM().mainConnect();
    ReservingTransaction tx(db);
    if (!tx.begin(&out.error))
        return out;
    // With 107 every selected record goes, so the narrower test of 108 has nothing left to add.
    const QString sql =
        right107 ? QStringLiteral("delete from DICT_CZJL_first where 流水号 = ?")
                 : QStringLiteral("delete from DICT_CZJL_first where 流水号 = ? and exists "
                                  "(select 1 from DICT_CZJL where 是否完成 = '否' and 流水号 = ?)");
    QSqlQuery q(db);
    int deleted = 0;
    for (qlonglong serial : serials) {
        // Right 108's statement has two placeholders, both bound to the same serial: one for the
        // row deleted, one for the unfinished check in DICT_CZJL.
        const QVariantList binds = right107 ? QVariantList{serial} : QVariantList{serial, serial};
        if (!execBound(q, sql, binds, &out.error))
            return out;
        // numRowsAffected gives -1 when the driver cannot tell, so it is clamped to 0 to keep the
        // sum from shrinking. Example: rows reported as 1, -1 and 1 count as 2.
        deleted += std::max(0, q.numRowsAffected());
    }
    // The count reaches the outcome only after a successful commit. A failed commit leaves 0 with
    // its message.
    if (tx.commit(&out.error))
        out.deleted = deleted;
    return out;
}

QString deleteMessage(const DeleteOutcome &outcome)
{
    if (!outcome.error.isEmpty())
        return QStringLiteral("数据删除失败：") + outcome.error;
    if (outcome.deleted > 0)
        return QStringLiteral("数据删除成功！");
    return QStringLiteral("没有删除任何数据（没有权限，或所选记录不能删除）！");
}

// Names at most the first five records, and a failed query stops the naming but still asks. A
// serial with no row adds no name. When more serials are selected than named, the total is
// appended. Example: 3 selected with 1 missing gives 2 names plus " 等 3 条".
QString deleteQuestion(const QList<qlonglong> &serials)
{
    constexpr int Named = 5;
    QStringList named;
    QSqlQuery q(DM().mainConnect());
    QString error;
    for (qlonglong serial : serials.mid(0, Named)) {
        if (!execBound(q, QStringLiteral("select 磅单号, 车号 from DICT_CZJL_first where 流水号 = ?"),
                       {serial}, &error))
            break;
        if (q.next())
            named << QStringLiteral("磅单号 %1（车号 %2）")
                         .arg(q.value(0).toString(), q.value(1).toString().trimmed());
        // The result is finished before the next serial reuses the same query.
        q.finish();
    }
    QString which = named.join(QStringLiteral("、"));
    if (serials.size() > named.size())
        which += QStringLiteral(" 等 %1 条").arg(serials.size());
    return QStringLiteral("您确定要删除%1的称重记录吗？").arg(which);
}

// The trimmed plate is checked before the tare, so a blank plate is refused with the focus on
// db_biahao even when the tare is empty too. A failed lookup or write returns with the default
// status Failed and the database's message.
StoreTareOutcome StoreTare(const QString &plate, const std::optional<FixedPoint> &tareValue, bool right102,
                           bool right103, const QDateTime &now)
{
    StoreTareOutcome out;
    const QString p = plate.trimmed();
    if (p.isEmpty()) {
        out.status = StoreTareOutcome::Status::Refused;
        out.message = QString::fromUtf8(PlateMissingMessage);
        out.focusControl = QStringLiteral("db_biahao");
        return out;
    }
    if (!tareValue) {
        out.status = StoreTareOutcome::Status::Refused;
        out.message = QStringLiteral("皮重重量不能为空，请输入!");
        out.focusControl = QStringLiteral("db_pizhong");
        return out;
    }
    const QString tare = tareValue->toText();
    QSqlQuery q(DM().mainConnect());
    if (!execBound(q, QStringLiteral("select 编号 from dict_pz where 编号 = ?"), {p}, &out.message))
        return out;
    const bool exists = q.next();
    q.finish();
    // The time comes from `now`, formatted as yyyy-MM-dd HH:mm:ss, and is written in the same
    // statement as the tare.
    const QString time = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A new plate needs 102 and a known plate needs 103. Example: a plate already in dict_pz, with
    // only 102 held, ends in NotPermitted with the 103 message.
    if (!exists && right102) {
        if (!execBound(q, QStringLiteral("insert into dict_pz (编号, 皮重, 记录时间) values (?, ?, ?)"),
                       {p, tare, time}, &out.message))
            return out;
        out.status = StoreTareOutcome::Status::Inserted;
    } else if (exists && right103) {
        if (!execBound(q, QStringLiteral("update dict_pz set 皮重 = ?, 记录时间 = ? where 编号 = ?"),
                       {tare, time, p}, &out.message))
            return out;
        out.status = StoreTareOutcome::Status::Updated;
    } else {
        // Nothing is stored; the operator learns which right is missing and the entry stays.
        out.status = StoreTareOutcome::Status::NotPermitted;
        out.message =
            exists ? QStringLiteral("没有“存皮（修改皮重）”权限（103），车号 %1 的皮重没有修改！").arg(p)
                   : QStringLiteral("没有“存皮（新车号）”权限（102），车号 %1 的皮重没有保存！").arg(p);
    }
    return out;
}

// The goods name is trimmed and must exist in Dict_HWName, or the message names it. An empty
// unitWeight stores 0, and out.unitWeight reports what was written.
PieceWeightOutcome StorePieceWeight(const QString &goodsName, const std::optional<FixedPoint> &unitWeight)
{
    PieceWeightOutcome out;
    const QString name = goodsName.trimmed();
    QSqlQuery q(DM().mainConnect());
    if (!execBound(q, QStringLiteral("select 品名 from Dict_HWName where 品名 = ?"), {name}, &out.message))
        return out;
    const bool found = q.next();
    q.finish();
    if (!found) {
        out.message = QStringLiteral("没有此 ") + name + QStringLiteral(" 品名，请查核!");
        return out;
    }
    if (name.isEmpty()) {
        out.message = QStringLiteral("品名不能为空，请选择产品名称(或者输入)!");
        return out;
    }
    out.unitWeight = unitWeight.value_or(FixedPoint());
    // The weight is bound as a double. stored turns true once the update runs, whatever number of
    // rows it touched.
    if (!execBound(q, QStringLiteral("update Dict_HWName set 单件重量 = ? where 品名 = ?"),
                   {out.unitWeight.toDouble(), name}, &out.message))
        return out;
    out.stored = true;
    return out;
}

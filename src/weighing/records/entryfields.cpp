/*
 * Holds one static table of the weighing entry's fields and derives the screen's lists from it.
 * Each field has a control name, a column, a source column and a bitmask of roles. From these come
 * the controls with a given role, the (control, column) pairs the save stores, the (control,
 * source) pairs a second pass loads, and the (source, control) pairs the mirror shows. A separate
 * table maps each control whose edit recomputes something to an EntryChange. Every table is built
 * once on first use and returned by reference, so its order is the order callers walk.
 */
#include "weighing/records/entryfields.h"

namespace EntryFields {

namespace {

// A plain list rather than a map: changeOf and changeControls walk it in this order, and each
// control appears in it once.
const QList<QPair<QString, EntryChange>> &changes()
{
    static const QList<QPair<QString, EntryChange>> list = {
        {QStringLiteral("db_maozhong"), EntryChange::Gross},
        {QStringLiteral("db_jhdh"), EntryChange::PlanNo},
        {QStringLiteral("db_pizhong"), EntryChange::Tare},
        {QStringLiteral("db_baozhuang"), EntryChange::Packaging},
        {QStringLiteral("db_lingkou"), EntryChange::Deduction},
        {QStringLiteral("db_danjia"), EntryChange::UnitPrice},
        {QStringLiteral("db_jieshu"), EntryChange::Pieces},
        {QStringLiteral("db_hwsl"), EntryChange::GoodsCount},
        {QStringLiteral("db_yangben"), EntryChange::SampleWeight},
        {QStringLiteral("db_ybsl"), EntryChange::SampleCount},
        {QStringLiteral("db_djzl"), EntryChange::UnitWeight},
        {QStringLiteral("db_hwzl"), EntryChange::GoodsWeight},
    };
    return list;
}

} // namespace

const QList<Field> &fields()
{
    static const QList<Field> table = [] {
        // The two role sets that most rows share. They differ only in Described versus Cleared,
        // and that bit decides whether 新增 may keep the field.
        constexpr unsigned Descriptive = Stored | Loaded | Mirrored | Described;
        constexpr unsigned Weight = Stored | Loaded | Mirrored | Cleared;
        // source defaults to column, so only rows that read back from another column (运货单位 from
        // 批号) pass it. Control names are read as Latin-1, columns as UTF-8.
        const auto f = [](const char *control, const char *column, unsigned roles,
                          const char *source = nullptr) {
            return Field{QString::fromLatin1(control), QString::fromUtf8(column),
                         QString::fromUtf8(source ? source : column), roles};
        };
        // Row order matters, because storedFields, loadedFields, mirroredFields and controlsWith
        // keep it. 车号 takes Weight, so it is Cleared by every 新增 instead of being kept like the
        // descriptive fields. 另增 lacks Mirrored; ed_jwc and ed_sy are only Stored.
        QList<Field> t = {
            f("db_biahao", "车号", Weight),
            f("db_yiewulaibi", "业务类别", Descriptive),
            f("db_pinming", "品名", Descriptive),
            f("db_guige", "规格", Descriptive),
            f("db_ghdw", "供货单位", Descriptive),
            // The carrier is stored as 运货单位 and 批号, and read back from 批号.
            f("db_pihao", "运货单位", Descriptive, "批号"),
            f("db_thdw", "提货单位", Descriptive),
            f("db_ganghao", "钢号", Descriptive),
            f("db_howei", "货位", Descriptive),
            f("db_zxbz", "执行标准", Descriptive),
            f("db_banchi", "班次", Descriptive),
            f("db_beizu", "备注", Descriptive),
            f("db_maozhong", "毛重", Weight | Number),
            f("db_pizhong", "皮重", Weight | Number),
            // The save works the net weight out itself from the two weights.
            f("db_jinzhong", "净重", Loaded | Mirrored | Cleared),
            f("db_baozhuang", "包装物重量", Weight | Number),
            f("db_lingkou", "另扣量", Weight | Number),
            // Worked out from the weights by the save itself too.
            f("db_jgzl", "结算重量", Loaded | Mirrored | Cleared),
            f("db_jieshu", "件数", Weight | Number),
            f("db_danjia", "单价", Weight | Number),
            f("db_jine", "金额", Weight),
            f("db_yangben", "样本重量", Loaded | Mirrored | Cleared | Number),
            f("db_ybsl", "样本数量", Loaded | Mirrored | Cleared | Number),
            f("db_djzl", "单件重量", Stored | Loaded | Mirrored | Zeroed | Number),
            f("db_hwzl", "货物重量", Stored | Loaded | Mirrored | Zeroed | Number),
            f("db_hwsl", "货物数量", Weight | Number),
            f("db_suifen", "水份", Weight | Number),
            f("db_hanyu", "含油", Weight | Number),
            f("db_zaze", "杂质", Weight | Number),
            f("db_fahoyuan", "发货员", Descriptive),
            f("db_sohuyuan", "收货员", Descriptive),
            f("db_jiashiyuan", "驾驶员", Descriptive),
            f("db_jiandu", "监督人", Descriptive),
            f("db_ninzen", "另增", Stored | Loaded | Described | Number),
            // The plan: chosen afresh for every vehicle, kept by its second pass (see WeighingActions).
            f("db_jhdh", "计划单号", Stored | Loaded | Mirrored | Cleared),
            f("db_ranwuhao", "任务号", Descriptive),
            f("ed_jhsl", "计划数量", Stored | Loaded),
            f("ed_ywc", "已完成", Stored | Loaded),
            f("ed_jwc", "将完成", Stored),
            f("ed_sy", "剩余", Stored),
            // The record under edit: its ticket and serial number.
            f("Edit42", "磅单号", Loaded | Mirrored | Cleared),
            f("Edit41", "流水号", Loaded | Cleared),
        };
        // The ten spare fields come last, with control db_by<i> and both column and source
        // 备用字段<i>; for example, i = 3 gives db_by3, stored in and loaded from 备用字段3.
        for (int i = 1; i <= 10; ++i) {
            // 备用字段6 and 7 are the words of the amount and the settlement weight: worked out, never
            // typed, and gone with every 新增.
            const unsigned roles = i == 6 || i == 7 ? (Loaded | Mirrored | Cleared) : Descriptive;
            t.append({QStringLiteral("db_by%1").arg(i), QStringLiteral("备用字段%1").arg(i),
                      QStringLiteral("备用字段%1").arg(i), roles});
        }
        return t;
    }();
    return table;
}

// Walks the whole table, spare fields included, on each call; a role that no field has gives an
// empty list.
QStringList controlsWith(Role role)
{
    QStringList names;
    for (const Field &f : fields()) {
        if (f.has(role))
            names << f.control;
    }
    return names;
}

namespace {

// The (first, second) members of every field with `role`, in the table's order.
template <typename List> List pairsOf(Role role, QString Field::*first, QString Field::*second)
{
    List l;
    for (const Field &f : fields()) {
        if (f.has(role))
            l.append({f.*first, f.*second});
    }
    return l;
}

} // namespace

const QList<QPair<QString, QString>> &storedFields()
{
    // The member pointers pick which strings form each pair. The list is built once, on the first
    // call, from the already built field table.
    static const auto list = pairsOf<QList<QPair<QString, QString>>>(Stored, &Field::control, &Field::column);
    return list;
}

const QVector<QPair<QString, QString>> &loadedFields()
{
    static const auto list =
        pairsOf<QVector<QPair<QString, QString>>>(Loaded, &Field::control, &Field::source);
    return list;
}

const QList<QPair<QString, QString>> &mirroredFields()
{
    // The mirror's pairs run the other way, (source, control), because it reads a record column
    // and writes a control; db_pihao is therefore fed from 批号.
    static const auto list =
        pairsOf<QList<QPair<QString, QString>>>(Mirrored, &Field::source, &Field::control);
    return list;
}

QString controlOf(const QString &column)
{
    // Matches on column, not source: controlOf("运货单位") gives db_pihao, but controlOf("批号") gives
    // an empty text.
    for (const Field &f : fields()) {
        if (f.column == column)
            return f.control;
    }
    return {};
}

std::optional<EntryChange> changeOf(const QString &control)
{
    // Any control outside the changes table gives nullopt, for example db_jinzhong.
    for (const auto &[name, change] : changes()) {
        if (name == control)
            return change;
    }
    return std::nullopt;
}

QStringList changeControls()
{
    QStringList names;
    // Kept in the table's order, from db_maozhong to db_hwzl.
    for (const auto &c : changes())
        names << c.first;
    return names;
}

} // namespace EntryFields

/*
 * Maps the weighing screen's control names to stored columns, to EntryNumbers members and to
 * EntryChange values. readEntry and readNumbers pull control texts through a Reader, writeNumbers
 * pushes changed members back through a Writer, and changeOf and changeControls say which controls
 * trigger a recompute. Each table is a function-local static built on first use, and the order of
 * its entries is the order in which controls are read, written or listed.
 */
#include "weighing/entryfields.h"

namespace EntryFields {

namespace {

using Member = QString EntryNumbers::*;

// Pointers to the EntryNumbers members, each paired with the control it is read from and written
// to. db_by7 appears here as resultInWords and also as a spare field in storedFields.
const QList<QPair<QString, Member>> &numberMembers()
{
    static const QList<QPair<QString, Member>> members = {
        {QStringLiteral("db_maozhong"), &EntryNumbers::gross},
        {QStringLiteral("db_pizhong"), &EntryNumbers::tare},
        {QStringLiteral("db_jinzhong"), &EntryNumbers::net},
        {QStringLiteral("db_baozhuang"), &EntryNumbers::packaging},
        {QStringLiteral("db_lingkou"), &EntryNumbers::deduction},
        {QStringLiteral("db_jgzl"), &EntryNumbers::result},
        {QStringLiteral("db_jieshu"), &EntryNumbers::pieces},
        {QStringLiteral("db_jine"), &EntryNumbers::amount},
        {QStringLiteral("db_yangben"), &EntryNumbers::sampleWeight},
        {QStringLiteral("db_ybsl"), &EntryNumbers::sampleCount},
        {QStringLiteral("db_djzl"), &EntryNumbers::unitWeight},
        {QStringLiteral("db_hwzl"), &EntryNumbers::goodsWeight},
        {QStringLiteral("db_hwsl"), &EntryNumbers::goodsCount},
        {QStringLiteral("db_jhdh"), &EntryNumbers::planNo},
        {QStringLiteral("db_by7"), &EntryNumbers::resultInWords},
        {QStringLiteral("ed_jhsl"), &EntryNumbers::planQuantity},
        {QStringLiteral("ed_jwc"), &EntryNumbers::planWillDone},
        {QStringLiteral("ed_sy"), &EntryNumbers::planRemaining},
    };
    return members;
}

// Controls whose key-up maps to a change. db_danjia is here but has no member in numberMembers, so
// its text is never read or written through EntryNumbers.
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

// Built once by the lambda: 37 named fields plus 10 spare ones, 47 pairs in all.
const QList<QPair<QString, QString>> &storedFields()
{
    static const QList<QPair<QString, QString>> fields = [] {
        QList<QPair<QString, QString>> f = {
            {QStringLiteral("db_biahao"), QStringLiteral("车号")},
            {QStringLiteral("db_yiewulaibi"), QStringLiteral("业务类别")},
            {QStringLiteral("db_pinming"), QStringLiteral("品名")},
            {QStringLiteral("db_guige"), QStringLiteral("规格")},
            {QStringLiteral("db_ghdw"), QStringLiteral("供货单位")},
            {QStringLiteral("db_pihao"), QStringLiteral("运货单位")},
            {QStringLiteral("db_thdw"), QStringLiteral("提货单位")},
            {QStringLiteral("db_ganghao"), QStringLiteral("钢号")},
            {QStringLiteral("db_howei"), QStringLiteral("货位")},
            {QStringLiteral("db_zxbz"), QStringLiteral("执行标准")},
            {QStringLiteral("db_banchi"), QStringLiteral("班次")},
            {QStringLiteral("db_beizu"), QStringLiteral("备注")},
            {QStringLiteral("db_maozhong"), QStringLiteral("毛重")},
            {QStringLiteral("db_pizhong"), QStringLiteral("皮重")},
            {QStringLiteral("db_baozhuang"), QStringLiteral("包装物重量")},
            {QStringLiteral("db_lingkou"), QStringLiteral("另扣量")},
            {QStringLiteral("db_jgzl"), QStringLiteral("结算重量")},
            {QStringLiteral("db_jieshu"), QStringLiteral("件数")},
            {QStringLiteral("db_danjia"), QStringLiteral("单价")},
            {QStringLiteral("db_jine"), QStringLiteral("金额")},
            {QStringLiteral("db_djzl"), QStringLiteral("单件重量")},
            {QStringLiteral("db_hwzl"), QStringLiteral("货物重量")},
            {QStringLiteral("db_hwsl"), QStringLiteral("货物数量")},
            {QStringLiteral("db_suifen"), QStringLiteral("水份")},
            {QStringLiteral("db_hanyu"), QStringLiteral("含油")},
            {QStringLiteral("db_zaze"), QStringLiteral("杂质")},
            {QStringLiteral("db_fahoyuan"), QStringLiteral("发货员")},
            {QStringLiteral("db_sohuyuan"), QStringLiteral("收货员")},
            {QStringLiteral("db_jiashiyuan"), QStringLiteral("驾驶员")},
            {QStringLiteral("db_jiandu"), QStringLiteral("监督人")},
            {QStringLiteral("db_ninzen"), QStringLiteral("另增")},
            {QStringLiteral("db_jhdh"), QStringLiteral("计划单号")},
            {QStringLiteral("db_ranwuhao"), QStringLiteral("任务号")},
            {QStringLiteral("ed_jhsl"), QStringLiteral("计划数量")},
            {QStringLiteral("ed_ywc"), QStringLiteral("已完成")},
            {QStringLiteral("ed_jwc"), QStringLiteral("将完成")},
            {QStringLiteral("ed_sy"), QStringLiteral("剩余")},
        };
        // Adds the spare fields, e.g. i = 3 gives control db_by3 stored in column 备用字段3.
        for (int i = 1; i <= 10; ++i)
            f.append({QStringLiteral("db_by%1").arg(i), QStringLiteral("备用字段%1").arg(i)});
        return f;
    }();
    return fields;
}

WeighingEntry readEntry(const Reader &read)
{
    WeighingEntry e;
    for (const auto &[control, column] : storedFields())
        e.fields[column] = read(control);
    // These three texts come from controls that are not in storedFields and are kept outside
    // `fields`.
    e.ticketNo = read(QStringLiteral("Edit42"));
    e.serialNo = read(QStringLiteral("Edit41"));
    e.operatorName = read(QStringLiteral("Edit39"));
    return e;
}

EntryNumbers readNumbers(const Reader &read)
{
    EntryNumbers n;
    for (const auto &[control, member] : numberMembers())
        n.*member = read(control);
    return n;
}

void writeNumbers(const EntryNumbers &before, const EntryNumbers &after, const Writer &write)
{
    // Compares member by member; only differing texts are written, in table order, so an unchanged
    // computation writes nothing.
    for (const auto &[control, member] : numberMembers()) {
        if (before.*member != after.*member)
            write(control, after.*member);
    }
}

std::optional<EntryChange> changeOf(const QString &control)
{
    // Linear search through the short table; an unlisted control gives nullopt.
    for (const auto &[name, change] : changes()) {
        if (name == control)
            return change;
    }
    return std::nullopt;
}

QStringList changeControls()
{
    QStringList names;
    for (const auto &c : changes())
        names << c.first;
    return names;
}

} // namespace EntryFields

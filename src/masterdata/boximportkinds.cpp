// The seven kinds of import file: each one's form, caption, file filter, target table and fields.
#include "masterdata/boximport.h"

namespace BoxImport {

using BoxImportReader::Drop;

namespace {

// Used by the product and turnover-box kinds, which offer only .csv and all files. The other kinds
// use KTextFilter, which offers .txt as well.
const QString KCsvFilter = QStringLiteral("出货文件(*.csv) (*.csv);;全部文件(*.*) (*)");

const QString KTextFilter =
    QStringLiteral("出货文件(*.txt) (*.txt);;出货文件(*.csv) (*.csv);;全部文件(*.*) (*)");

// asRead keeps a value's surrounding blanks, while cut trims them. blanks is how many spaces an
// empty value is stored as; for example, asRead("摆货人编号", 3) stores three spaces for an empty
// field.
Field asRead(const char *column, int blanks = 0)
{
    return {QString::fromUtf8(column), false, blanks};
}
Field cut(const char *column, int blanks = 0)
{
    return {QString::fromUtf8(column), true, blanks};
}

const QList<KindInfo> &kinds()
{
    // Each entry follows KindInfo's member order: kind, formClass, caption, filter,
    // confirmBeforeEcho, hasCheckPass, writesPdfile, checkDrop, importDrop, table, fields. Only
    // shipping asks twice. Only product and turnover box have a check pass. Shipping, product and
    // turnover box write [pdfile]. The product check drops stray marks but its import drops '"'
    // instead, so its two passes read the file differently. The turnover box drops stray marks in
    // both passes. Each fields list gives the order of values on a line.
    static const QList<KindInfo> list = {
        {Kind::Shipping,
         QStringLiteral("TFmoutfile"),
         QStringLiteral("加载出货信息文件"),
         KTextFilter,
         true,
         false,
         true,
         Drop::Nothing,
         Drop::StrayMarks,
         QStringLiteral("t_pd_packing_check_t"),
         {cut("发货单号"), cut("产品编号"), cut("产品数量"), cut("库位"), cut("合计重量"), cut("箱子型号"),
          cut("帐号")}},
        {Kind::SpecialProduct,
         QStringLiteral("TFmunitinputfilecscp"),
         QStringLiteral("加载特殊产品文件"),
         KTextFilter,
         false,
         false,
         false,
         Drop::Nothing,
         Drop::Nothing,
         QStringLiteral("t_product_list_t"),
         {asRead("产品编号", 3), asRead("开始时间", 2), cut("结束时间", 2)}},
        {Kind::Picker,
         QStringLiteral("TFmunitinputfile"),
         QStringLiteral("加载拣货人员文件"),
         KTextFilter,
         false,
         false,
         false,
         Drop::Nothing,
         Drop::Nothing,
         QStringLiteral("t_agein_emp_t"),
         {cut("库位", 2), asRead("摆货人编号", 3), asRead("摆货人姓名", 2), asRead("起始时间", 2),
          cut("结束时间", 2)}},
        {Kind::Product,
         QStringLiteral("TFmoutfile_product"),
         QStringLiteral("加载产品信息文件"),
         KCsvFilter,
         false,
         true,
         true,
         Drop::StrayMarks,
         Drop::Quotes,
         QStringLiteral("t_base_pd_t"),
         {cut("产品编号"), asRead("产品名称"), asRead("条形码", 2), cut("属性", 2)}},
        {Kind::Blacklist,
         QStringLiteral("TFmunitinputfile_hmd"),
         QStringLiteral("加载黑名单信息文件"),
         KTextFilter,
         false,
         false,
         false,
         Drop::Nothing,
         Drop::Nothing,
         QStringLiteral("t_black_list_product_t"),
         {asRead("帐号", 3), asRead("起始时间", 2), cut("结束时间", 2)}},
        {Kind::TurnoverBox,
         QStringLiteral("TFmunitboxreturnfile"),
         QStringLiteral("加载周转箱文件"),
         KCsvFilter,
         false,
         true,
         true,
         Drop::StrayMarks,
         Drop::StrayMarks,
         QStringLiteral("t_boxreturn_t"),
         {cut("周转箱编号"), cut("重量")}},
        {Kind::PickerPerNote,
         QStringLiteral("TFmunitinputfile_jhry_fhd"),
         QStringLiteral("加载捡货人员与发货单的关系信息文件"),
         KTextFilter,
         false,
         false,
         false,
         Drop::Nothing,
         Drop::Nothing,
         QStringLiteral("t_jhry_chd_t"),
         {asRead("发货单号", 3), cut("捡货人员", 2)}},
    };
    // A function-local static, built once on first use and shared by info and allKinds.
    return list;
}

} // namespace

const KindInfo &info(Kind kind)
{
    for (const KindInfo &k : kinds()) {
        if (k.kind == kind)
            return k;
    }
    // Every Kind value has an entry, so the loop always returns first. The fallback to the first
    // entry (shipping) only keeps a reference returned on every path.
    return kinds().first();
}

QList<Kind> allKinds()
{
    QList<Kind> list;
    // In list order, which matches the enum's declaration order.
    for (const KindInfo &k : kinds())
        list << k.kind;
    return list;
}

} // namespace BoxImport

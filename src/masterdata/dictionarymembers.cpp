/*
 * Builds, once, the table of dictionary-form descriptions that `DictionaryForm` is driven by. The
 * table covers columns, labels, length limits, check order, the change and delete behaviour, and
 * the kind of member. `build` fills the list, `members` keeps it in a function-local static const,
 * and `memberOf` looks a description up by form class. Because that list never changes after it is
 * built, pointers from `memberOf` and the `Member` reference a form holds stay valid for the
 * program's life.
 */
#include "masterdata/dictionarymembers.h"

#include "frame/rightcodes.h"

#include <tuple>

namespace Dictionary {

namespace {

const QString KDuplicate; // the position of the duplicate-key look-up among the checks

// A field whose label is its column name. The default length 0 means no limit.
Field text(const QString &column, int maxLength = 0)
{
    return {column, column, maxLength, ValueKind::Text};
}

// 助记符, 地址, 联系人, then 电话 to 备注; the members that limit their entries limit these six to 10.
QList<Field> contactBlock(int limit)
{
    return {text(QStringLiteral("助记符")),       text(QStringLiteral("地址")),
            text(QStringLiteral("联系人")),       text(QStringLiteral("电话"), limit),
            text(QStringLiteral("Email"), limit), text(QStringLiteral("开户行"), limit),
            text(QStringLiteral("帐号"), limit),  text(QStringLiteral("税号"), limit),
            text(QStringLiteral("备注"), limit)};
}

// A check whose column and caption are both the column name.
Check field(const QString &column)
{
    return {column, column};
}

// Its column is empty, and `DictionaryForm::passesChecks` takes a check with an empty column as
// the duplicate-key look-up, at whatever position it holds in a member's `checks`.
const Check KDup{KDuplicate, KDuplicate};

// One `Member` is reused and reset with `Member{}` before each entry. Without the reset, settings
// such as `log`, `deleteClears` or `ignoreEmptyKeyClick` would carry over into the next member.
QList<Member> build()
{
    const QString code = QStringLiteral("编码");
    const QString unitCode = QStringLiteral("单位编码");
    const QString plate = QStringLiteral("车号");
    const QString mnemonic = QStringLiteral("助记符");
    const QString record = QStringLiteral("”记录吗？");
    QList<Member> list;

    Member m;
    m.formClass = QStringLiteral("Tfmghdw");
    m.caption = QStringLiteral("供货单位设置");
    m.table = QStringLiteral("Dict_DWName");
    m.keyColumn = code;
    m.rightCode = FunctionRight::Suppliers;
    // The key column comes first in every field list. The form treats field 0 as the key for
    // duplicate checks, typed-over keys and overwrite questions.
    m.fields = QList<Field>{text(code), text(QStringLiteral("供货单位"))} + contactBlock(0);
    m.checks = {field(code), field(QStringLiteral("供货单位")), KDup};
    m.log = true;
    m.deleteAskColumn = code;
    m.deleteAskSuffix = QStringLiteral("”供货单位吗？");
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmhwdw");
    m.caption = QStringLiteral("货运单位设置");
    m.table = QStringLiteral("Dict_WHName");
    m.keyColumn = code;
    m.rightCode = FunctionRight::Carriers;
    m.fields = QList<Field>{text(code), text(QStringLiteral("运货单位"))} + contactBlock(0);
    m.checks = {field(code), field(QStringLiteral("运货单位")), KDup};
    m.log = true;
    m.deleteAskColumn = code;
    m.deleteAskSuffix = QStringLiteral("”运货单位吗？");
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tssjcsz");
    m.caption = QStringLiteral("省市简称设置");
    m.table = QStringLiteral("Dict_SSJC");
    m.keyColumn = QStringLiteral("省市名称");
    m.rightCode = FunctionRight::ProvinceAbbreviations;
    m.fields = {text(QStringLiteral("省市名称")), text(QStringLiteral("省市简称"))};
    m.checks = {field(QStringLiteral("省市名称")), field(QStringLiteral("省市简称")), KDup};
    // With `ChangeBy::LoadedKey`, a key typed over the loaded one causes neither a whole write nor
    // the overwrite question in `DictionaryForm`. This member alone shows the row-count footer and
    // does not centre itself.
    m.changeBy = ChangeBy::LoadedKey;
    m.deleteAskColumn = m.keyColumn;
    m.deleteAskSuffix = QStringLiteral("”省市名称吗？");
    m.centred = false;
    m.footer = true;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunithydw");
    m.caption = QStringLiteral("代理单位设置");
    m.table = QStringLiteral("Dict_DLSName");
    m.keyColumn = unitCode;
    m.rightCode = FunctionRight::Agents;
    // Unlike the supplier and carrier members, this one limits its code and the last six contact
    // fields to 10 characters.
    m.fields = QList<Field>{text(unitCode, 10), text(QStringLiteral("单位名称"))} + contactBlock(10);
    m.checks = {field(unitCode), field(QStringLiteral("单位名称")), KDup, field(mnemonic)};
    // The delete question names the unit by its name column, not by its code.
    m.deleteAskColumn = QStringLiteral("单位名称");
    m.deleteAskSuffix = QStringLiteral("”单位名称吗？");
    // After a delete only the code and the name are cleared. The contact fields keep showing until
    // the next load or clear.
    m.deleteClears = {unitCode, QStringLiteral("单位名称")};
    m.ignoreEmptyKeyClick = true;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitthdw");
    m.caption = QStringLiteral("收货单位设置");
    m.table = QStringLiteral("Dict_THName");
    m.keyColumn = unitCode;
    m.rightCode = FunctionRight::Consignees;
    m.fields = QList<Field>{text(unitCode, 10), text(QStringLiteral("提货单位"))} + contactBlock(10);
    m.checks = {field(unitCode), field(QStringLiteral("提货单位")), field(mnemonic), KDup};
    m.deleteAskColumn = QStringLiteral("提货单位");
    m.deleteAskSuffix = QStringLiteral("”单位名称吗？");
    m.deleteClears = {unitCode, QStringLiteral("提货单位")};
    m.ignoreEmptyKeyClick = true;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitcmxx");
    m.caption = QStringLiteral("船名信息设置");
    m.table = QStringLiteral("Dict_CMName");
    m.keyColumn = code;
    m.rightCode = FunctionRight::Ships;
    m.fields = QList<Field>{text(code, 10), text(QStringLiteral("原皮重"))} + contactBlock(10);
    // 原皮重 is checked after the duplicate look-up.
    m.checks = {field(code), KDup, field(QStringLiteral("原皮重")), field(mnemonic)};
    // 添加 clears only these three fields.
    m.addClears = {code, QStringLiteral("原皮重"), mnemonic};
    m.deleteAskColumn = code;
    m.deleteAskSuffix = QStringLiteral("”记录？");
    m.deleteClears = {code, QStringLiteral("原皮重")};
    m.ignoreEmptyKeyClick = true;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitjsy");
    m.caption = QStringLiteral("驾驶员信息设置");
    m.table = QStringLiteral("Dict_Car");
    m.keyColumn = plate;
    m.rightCode = FunctionRight::DriversAndVehicles;
    // These 10-character limits are the member's own, set here rather than through `contactBlock`.
    m.fields = {text(plate, 10),
                text(QStringLiteral("执行标准")),
                text(mnemonic),
                text(QStringLiteral("身份证")),
                text(QStringLiteral("电话"), 10),
                text(QStringLiteral("备注"), 10)};
    m.checks = {field(plate), KDup, field(QStringLiteral("执行标准")), field(mnemonic)};
    m.deleteAskColumn = plate;
    m.deleteAskSuffix = record;
    m.ignoreEmptyKeyClick = true;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitfhry");
    m.caption = QStringLiteral("发货人信息设置");
    m.table = QStringLiteral("Dict_FHRY");
    m.keyColumn = plate;
    m.rightCode = FunctionRight::Dispatchers;
    m.fields = {text(plate, 10), text(QStringLiteral("发货人")), text(mnemonic),
                text(QStringLiteral("电话"), 10), text(QStringLiteral("备注"), 10)};
    m.checks = {field(plate), KDup, field(QStringLiteral("发货人")), field(mnemonic)};
    m.deleteAskColumn = plate;
    m.deleteAskSuffix = record;
    m.ignoreEmptyKeyClick = true;
    // Set on this member but not on the receivers' member.
    m.centreOnResize = true;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitshry");
    m.caption = QStringLiteral("收货人信息设置");
    m.table = QStringLiteral("Dict_shry");
    m.keyColumn = code;
    m.rightCode = FunctionRight::Receivers;
    m.fields = {text(code, 10), text(QStringLiteral("执行标准")), text(mnemonic),
                text(QStringLiteral("电话"), 10), text(QStringLiteral("备注"), 10)};
    m.checks = {field(code), KDup, field(QStringLiteral("执行标准")), field(mnemonic)};
    m.deleteAskColumn = code;
    m.deleteAskSuffix = record;
    m.ignoreEmptyKeyClick = true;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunithwmc");
    m.caption = QStringLiteral("业务类别设置");
    m.table = QStringLiteral("DICT_YWLX");
    m.keyColumn = code;
    m.rightCode = FunctionRight::BusinessTypes;
    m.fields = {text(code, 10), text(QStringLiteral("业务类别")), text(mnemonic)};
    m.checks = {field(code), field(QStringLiteral("业务类别")), KDup};
    m.changeBy = ChangeBy::LoadedKey;
    m.deleteAskColumn = code;
    m.deleteAskSuffix = record;
    m.ignoreEmptyKeyClick = true;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitywlx");
    m.caption = QStringLiteral("货物名称设置");
    m.table = QStringLiteral("Dict_HWName");
    m.keyColumn = code;
    m.rightCode = FunctionRight::Goods;
    m.fields = {text(code, 10),
                text(QStringLiteral("品名")),
                text(mnemonic),
                {QStringLiteral("单件重量"), QStringLiteral("单件重量"), 0, ValueKind::NumberOrZero},
                text(QStringLiteral("备注"), 10)};
    m.checks = {field(code), field(QStringLiteral("品名")), field(mnemonic), KDup};
    m.addClears = {code, QStringLiteral("品名"), mnemonic};
    m.deleteAskColumn = code;
    m.deleteAskSuffix = record;
    m.deleteClears = {code, QStringLiteral("品名"), mnemonic, QStringLiteral("备注")};
    m.ignoreEmptyKeyClick = true;
    // When a save targets a freshly read row, `saveLoadedRow` writes 单件重量 only if the operator
    // changed it after loading.
    m.writtenElsewhere = {QStringLiteral("单件重量")};
    m.kind = Kind::GoodsName;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunithwxx");
    m.caption = QStringLiteral("信息设置");
    m.table = QStringLiteral("Dict_CWName");
    m.keyColumn = code;
    m.rightCode = FunctionRight::Locations;
    // These labels differ from the columns: 编码 is shown as 卡号 and 货位 as 姓名, and the check messages
    // use those labels. 金额 is a plain number field.
    m.fields = {{code, QStringLiteral("卡号"), 10, ValueKind::Text},
                {QStringLiteral("货位"), QStringLiteral("姓名"), 0, ValueKind::Text},
                {QStringLiteral("金额"), QStringLiteral("金额"), 0, ValueKind::Number, true},
                text(mnemonic),
                text(QStringLiteral("备注"), 10)};
    m.checks = {{code, QStringLiteral("卡号")},
                {QStringLiteral("货位"), QStringLiteral("姓名")},
                field(mnemonic),
                KDup};
    m.deleteAskColumn = code;
    m.deleteAskSuffix = record;
    m.ignoreEmptyKeyClick = true;
    // The list column for this member's key is found through its caption, as
    // `DictionaryForm::listedKey` does.
    m.keyFromCaption = true;
    list << m;

    // Both reason lists share one layout: a code and a reason, each limited to 10 characters. They
    // check only the code here; the reason's value is checked by `saveReason`. Unlike the other
    // members, no `rightCode` is set.
    for (const auto &[cls, caption, table, reason] :
         {std::tuple{"Tfmhgyy", "合格原因设置", "t_hgyy_t", "合格原因"},
          std::tuple{"Tfmbhgyy", "不合格原因设置", "t_bhgyy_t", "不合格原因"}}) {
        m = Member{};
        m.formClass = QString::fromUtf8(cls);
        m.caption = QString::fromUtf8(caption);
        m.table = QString::fromUtf8(table);
        m.keyColumn = code;
        m.fields = {text(code, 10), text(QString::fromUtf8(reason), 10)};
        m.checks = {field(code)};
        m.changeBy = ChangeBy::LoadedKey;
        m.log = true;
        m.deleteAskColumn = code;
        m.deleteAskSuffix = record;
        m.ignoreEmptyKeyClick = true;
        m.centreOnResize = true;
        m.kind = Kind::Reason;
        list << m;
    }
    return list;
}

} // namespace

// Gives the first field with that exact column, or -1 when there is none.
int Member::fieldIndex(const QString &column) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).column == column)
            return i;
    return -1;
}

QStringList Member::columns() const
{
    QStringList names;
    for (const Field &f : fields)
        names << f.column;
    return names;
}

const QList<Member> &members()
{
    // `build` runs on the first call only, and C++ makes that initialisation happen exactly once.
    static const QList<Member> list = build();
    return list;
}

// A linear, case-sensitive match on the form class. It returns nullptr for an unknown class, which
// `ShowDictionaryForm` turns into Rejected.
const Member *memberOf(const QString &formClass)
{
    for (const Member &m : members())
        if (m.formClass == formClass)
            return &m;
    return nullptr;
}

} // namespace Dictionary

/*
 * Builds the fixed set of box-check list form descriptions once and looks them up by form class.
 * The helpers text, number and shown each make an Edit. In the first two, the listed column and
 * the stored column start equal. shown leaves the stored column empty, so the edit is never
 * written. build() fills one Member per form, resets it to its defaults before the next, and
 * appends a copy of each. members() keeps the result in a function-local static made on the first
 * call, so the pointers that edit() and memberOf() return stay valid while the program runs.
 */
#include "masterdata/boxlistmembers.h"
#include "frame/settingcodes.h"

namespace BoxList {

namespace {

// Reads and writes the same column. An empty `required` lets 保存 accept the edit blank.
Edit text(const char *name, const char *column, const char *label, int maxLength, const char *required = "")
{
    return {QString::fromUtf8(name),
            QString::fromUtf8(column),
            QString::fromUtf8(column),
            QString::fromUtf8(label),
            maxLength,
            EditKind::Text,
            QString::fromUtf8(required)};
}

// A number edit sets no length and always needs a warning text, so every number edit made here
// must be filled.
Edit number(const char *name, const char *column, const char *label, const char *required)
{
    return {QString::fromUtf8(name),
            QString::fromUtf8(column),
            QString::fromUtf8(column),
            QString::fromUtf8(label),
            0,
            EditKind::Number,
            QString::fromUtf8(required)};
}

// Gets no stored column and no warning, so a click or a look-up fills it, 保存 never writes it and
// never demands it.
Edit shown(const char *name, const char *column, const char *label)
{
    return {QString::fromUtf8(name),
            QString::fromUtf8(column),
            QString(),
            QString::fromUtf8(label),
            0,
            EditKind::Display,
            QString()};
}

// Turns a brace list of UTF-8 literals into a QStringList in the same order, for enterOrder,
// addKeeps and hidden.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromUtf8(n);
    return out;
}

// Object names of the two date pickers; only a form whose enterOrder lists them lets Enter move
// into the period.
const QString KFrom = QStringLiteral("dtpDateFr");
const QString KTo = QStringLiteral("dtpDateTo");

QList<Member> build()
{
    QList<Member> list;

    // One Member is reused for every form; each is copied into the list by value with <<.
    Member m;
    m.formClass = QStringLiteral("Tfmtscpwcsz");
    m.caption = QStringLiteral("特殊产品准许单位误差设置");
    m.table = QStringLiteral("t_view_tscpwc_t");
    m.keyColumn = QStringLiteral("特殊产品编号");
    m.storeTable = QStringLiteral("t_dict_tscpwc_t");
    m.storeKey = m.keyColumn;
    // The radio edit is written out in full because no helper makes a Radio, and its object name
    // is the column name rather than a suiEdit name.
    m.edits = {text("suiEdit2", "特殊产品编号", "特殊产品编号：", 10, "特殊产品编号不能为空，请输入!"),
               shown("suiEdit4", "特殊产品名称", "特殊产品名称："),
               number("suiEdit5", "准许误差", "准许误差：", "准许误差不能为零，请输入!"),
               {QStringLiteral("误差类型"), QStringLiteral("误差类型"), QStringLiteral("误差类型"),
                QStringLiteral("误差类型："), 0, EditKind::Radio, QString()}};
    // switchEditable is set only on this form.
    m.switchCode = SettingCode::SpecialTolerances;
    m.switchEditable = true;
    m.askEdit = QStringLiteral("suiEdit2");
    m.askSuffix = QStringLiteral("”特殊产品名称吗？");
    m.noneChosen = QStringLiteral("对不起，请您先选中要删除的特殊产品名称！");
    m.duplicate = QStringLiteral("特殊产品编号不能重复录入，请查对!");
    m.enterOrder = names({"suiEdit2", "suiEdit5"});
    // Typing a special product code fills its name into suiEdit4; employee false means a product
    // look-up.
    m.nameFill = NameFill{QStringLiteral("suiEdit2"), QStringLiteral("suiEdit4"), false};
    m.kind = Kind::Tolerance;
    list << m;

    // Resetting to Member{} stops fields set for the form before, such as nameFill or
    // switchEditable, from carrying into this one.
    m = Member{};
    m.formClass = QStringLiteral("Tfmbzszlsz");
    m.caption = QStringLiteral("出货标准箱重量设置");
    m.table = QStringLiteral("t_standard_set_t");
    m.keyColumn = QStringLiteral("空箱型号");
    m.storeTable = m.table;
    m.storeKey = m.keyColumn;
    m.edits = {text("suiEdit2", "空箱型号", "空箱型号：", 10, "空箱型号不能为空，请输入!"),
               number("suiEdit4", "重量", "重量：", "重量不能为空，请输入!"),
               number("suiEdit5", "整箱重量增加", "整箱重量增加：", "整箱重量增加不能为空，请输入!")};
    m.switchCode = SettingCode::PickingBox;
    m.askEdit = QStringLiteral("suiEdit2");
    m.duplicate = QStringLiteral("空箱型号不能重复录入，请查对!");
    m.enterOrder = names({"suiEdit2", "suiEdit4", "suiEdit5"});
    // Enter in suiEdit5 goes back to suiEdit2.
    m.enterCycles = true;
    m.showFocus = QStringLiteral("suiEdit2");
    m.kind = Kind::StandardBox;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmbhrysz");
    m.caption = QStringLiteral("库位与拣货人员设置");
    m.table = QStringLiteral("t_agein_emp_t");
    m.keyColumn = QStringLiteral("序号");
    m.storeTable = m.table;
    m.storeKey = m.keyColumn;
    // With textKey false, keyValue binds the clicked 序号 as an integer when it parses.
    m.textKey = false;
    m.edits = {text("suiEdit2", "库位", "库号：", 8, "库位不能为空，请输入!"),
               text("suiEdit4", "摆货人编号", "拣货人编号：", 10, "拣货人编号不能为空，请输入!"),
               text("suiEdit5", "摆货人姓名", "拣货人姓名：", 20, "拣货人姓名不能为空，请输入!")};
    m.period = true;
    m.import = BoxImport::Kind::Picker;
    // The import button of this form is captioned 导出 instead of the default 导入.
    m.importCaption = QStringLiteral("导出");
    m.askEdit = QStringLiteral("suiEdit2");
    // Enter goes suiEdit2, suiEdit4, the from date, then the to date; suiEdit5 is skipped because
    // the employee look-up fills it.
    m.enterOrder = QStringList{QStringLiteral("suiEdit2"), QStringLiteral("suiEdit4"), KFrom, KTo};
    m.nameFill = NameFill{QStringLiteral("suiEdit4"), QStringLiteral("suiEdit5"), true};
    m.showFocus = QStringLiteral("suiEdit2");
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmblackname");
    m.caption = QStringLiteral("黑名单设置");
    m.table = QStringLiteral("t_black_list_product_t");
    m.keyColumn = QStringLiteral("序号");
    m.storeTable = m.table;
    m.storeKey = m.keyColumn;
    m.textKey = false;
    m.edits = {text("suiEdit2", "帐号", "帐号：", 20, "帐号不能为空，请输入!")};
    m.period = true;
    m.import = BoxImport::Kind::Blacklist;
    // The delete confirmation names the hidden suiEdit3, which holds the clicked row's key, since
    // this form has no text key.
    m.askEdit = QStringLiteral("suiEdit3");
    // Set only on this form.
    m.resetsPeriodOnDelete = true;
    m.showFocus = QStringLiteral("suiEdit2");
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunittscphmdsz");
    m.caption = QStringLiteral("黑名单的特殊产品设置");
    m.table = QStringLiteral("t_view_hmdtscp_t");
    m.keyColumn = QStringLiteral("序号");
    // Lists a view but deletes and inserts in t_agein_list_product_t by the same 序号.
    m.storeTable = QStringLiteral("t_agein_list_product_t");
    m.storeKey = m.keyColumn;
    m.textKey = false;
    m.edits = {text("suiEdit2", "帐号", "帐号：", 20, "帐号不能为空，请输入!"),
               text("suiEdit4", "产品编号", "产品编号：", 10), shown("suiEdit5", "产品名称", "产品名称：")};
    m.period = true;
    m.find = Find::ConditionGrid;
    m.askEdit = QStringLiteral("suiEdit3");
    m.enterOrder = names({"suiEdit2", "suiEdit4"});
    m.showFocus = QStringLiteral("suiEdit2");
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunittscpsz");
    m.caption = QStringLiteral("特殊产品设置");
    m.table = QStringLiteral("t_view_tscp_t");
    m.keyColumn = QStringLiteral("序号");
    m.storeTable = QStringLiteral("t_product_list_t");
    m.storeKey = m.keyColumn;
    m.textKey = false;
    Edit code = text("suiEdit2", "特殊产品编号", "特殊产品编号：", 10, "特殊产品编号不能为空，请输入!");
    // The edit is filled from the listed 特殊产品编号 but stored into 产品编号 of t_product_list_t.
    code.store = QStringLiteral("产品编号");
    m.edits = {code, shown("suiEdit4", "特殊产品名称", "特殊产品名称：")};
    m.period = true;
    // Only the start column is renamed; the end keeps the default 结束时间.
    m.storeFrom = QStringLiteral("开始时间");
    m.import = BoxImport::Kind::SpecialProduct;
    m.askEdit = QStringLiteral("suiEdit3");
    m.nameFill = NameFill{QStringLiteral("suiEdit2"), QStringLiteral("suiEdit4"), false};
    m.showFocus = QStringLiteral("suiEdit2");
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitjhryyfhdgx");
    m.caption = QStringLiteral("捡货人员与发货单的关系设置");
    m.table = QStringLiteral("t_jhry_chd_t");
    m.keyColumn = QStringLiteral("序号");
    m.storeTable = m.table;
    m.storeKey = m.keyColumn;
    m.textKey = false;
    Edit picker = text("suiEdit4", "捡货人员", "捡货人员：", 0, "捡货人员不能为空，请输入!");
    // Made by text() then turned into a drop-down; employeeChoices below fills it with every
    // employee's name.
    picker.kind = EditKind::Combo;
    m.edits = {text("suiEdit2", "发货单号", "发货单号：", 10, "发货单号不能为空，请输入!"), picker};
    // period stays false, so this form stores no dates.
    m.import = BoxImport::Kind::PickerPerNote;
    m.askEdit = QStringLiteral("suiEdit2");
    m.enterOrder = names({"suiEdit2", "suiEdit4"});
    m.employeeChoices = true;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitsweep");
    m.caption = QStringLiteral("周转箱扫描");
    m.table = QStringLiteral("t_boxsweep_t");
    m.keyColumn = QStringLiteral("序号");
    m.storeTable = m.table;
    m.storeKey = m.keyColumn;
    m.textKey = false;
    m.edits = {text("suiEdit2", "周转箱箱号", "周转箱箱号：", 16, "周转箱编号不能为空，请输入!"),
               text("suiEdit4", "标准箱箱号", "标准箱箱号：", 55, "标准箱箱号不能为空，请输入!")};
    m.find = Find::ConditionGrid;
    m.askEdit = QStringLiteral("suiEdit2");
    m.showFocus = QStringLiteral("suiEdit2");
    m.opensEmpty = true;
    m.operatorColumn = QStringLiteral("扫描人员");
    m.dateColumn = QStringLiteral("扫描时间");
    // Appended to the default hidden list, so suiEdit1, suiEdit3 and suiEdit5 are hidden.
    m.hidden << QStringLiteral("suiEdit5");
    // Sweep and BoxCheck are the two kinds for which scan() is true.
    m.kind = Kind::Sweep;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitboxcheck");
    m.caption = QStringLiteral("复检扫描");
    m.table = QStringLiteral("t_boxcheck_t");
    m.keyColumn = QStringLiteral("序号");
    m.storeTable = m.table;
    m.storeKey = m.keyColumn;
    m.textKey = false;
    Edit count = shown("suiEdit5", "数量", "数量：");
    // Given a stored column, so 数量 is written even though a Display edit cannot be typed into.
    count.store = count.column;
    m.edits = {text("suiEdit2", "箱号", "箱号：", 60, "编号不能为空，请输入!"),
               text("suiEdit4", "产品编码", "产品编码：", 55, "产品编码不能为空，请输入!"), count};
    m.find = Find::ConditionGrid;
    m.askEdit = QStringLiteral("suiEdit2");
    m.showFocus = QStringLiteral("suiEdit2");
    // 添加 leaves the count as it is between scans.
    m.addKeeps = names({"suiEdit5"});
    m.opensEmpty = true;
    m.operatorColumn = QStringLiteral("扫描人员");
    // Each scan stores the operator in 扫描人员 and the time in 时间, not 扫描时间 as on the sweep form.
    m.dateColumn = QStringLiteral("时间");
    m.kind = Kind::BoxCheck;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitboxreturn");
    m.caption = QStringLiteral("加载周转箱文件");
    m.table = QStringLiteral("t_boxreturn_t");
    m.keyColumn = QStringLiteral("周转箱编号");
    m.storeTable = m.table;
    m.storeKey = m.keyColumn;
    m.edits = {text("suiEdit1", "周转箱编号", "周转箱编号：", 15, "周转箱编号不能为空，请输入!"),
               number("suiEdit2", "重量", "周转箱重量：", "重量不能为空，请输入!")};
    m.switchCode = SettingCode::TurnoverBoxes;
    m.import = BoxImport::Kind::TurnoverBox;
    m.askEdit = QStringLiteral("suiEdit1");
    m.duplicate = QStringLiteral("周转箱编号不能重复录入，请查对!");
    m.enterOrder = names({"suiEdit1", "suiEdit2"});
    // Set only on this form.
    m.trimsKeyOnEnter = true;
    m.showFocus = QStringLiteral("suiEdit1");
    // Replaces the default list, so suiEdit1 stays visible as the key edit.
    m.hidden = names({"suiEdit3"});
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmfhdxx");
    m.caption = QStringLiteral("出货信息文件查询修改");
    m.table = QStringLiteral("t_pd_packing_check_t");
    m.keyColumn = QStringLiteral("发货单号");
    m.storeTable = m.table;
    m.storeKey = m.keyColumn;
    Edit quantity = text("suiEdit5", "产品数量", "产品数量：", 0, "产品数量不能为空，请输入!");
    // Built by text() and then limited to digits.
    quantity.kind = EditKind::Digits;
    m.edits = {text("suiEdit2", "发货单号", "发货单号：", 16, "发货单号不能为空，请输入!"),
               text("suiEdit4", "产品编号", "产品编号：", 16, "产品编号不能为空，请输入!"),
               quantity,
               text("suiEdit6", "库位", "库位：", 16, "库位不能为空，请输入!"),
               number("suiEdit7", "合计重量", "合计重量：", "合计重量不能为空，请输入!"),
               text("suiEdit8", "箱子型号", "箱子型号：", 16, "箱子型号不能为空，请输入!"),
               text("suiEdit9", "帐号", "帐号：", 16, "帐号不能为空，请输入!")};
    m.import = BoxImport::Kind::Shipping;
    m.find = Find::ConditionGrid;
    m.askEdit = QStringLiteral("suiEdit3");
    m.enterOrder =
        names({"suiEdit2", "suiEdit4", "suiEdit5", "suiEdit6", "suiEdit7", "suiEdit8", "suiEdit9"});
    m.enterCycles = true;
    m.showFocus = QStringLiteral("suiEdit4");
    m.addFocus = QStringLiteral("suiEdit4");
    // 添加 keeps the shipping note number and focuses suiEdit4, so further product lines of one note
    // can be entered.
    m.addKeeps = names({"suiEdit2"});
    m.keyEditLocked = true;
    m.hidden = names({"suiEdit1", "suiEdit3", "suiEdit10"});
    // Shipment rows are found by 发货单号 together with 产品编号, the second key rowStatement adds.
    m.kind = Kind::Shipment;
    list << m;

    m = Member{};
    m.formClass = QStringLiteral("Tfmunitcpxx");
    m.caption = QStringLiteral("产品信息文件查询修改");
    m.table = QStringLiteral("t_base_pd_t");
    m.keyColumn = QStringLiteral("产品编号");
    m.storeTable = m.table;
    m.storeKey = m.keyColumn;
    m.edits = {text("suiEdit2", "产品编号", "产品编号：", 16, "产品编号不能为空，请输入!"),
               text("suiEdit4", "产品名称", "产品名称：", 50, "产品名称不能为空，请输入!"),
               text("suiEdit5", "条形码", "条形码：", 0), text("suiEdit6", "属性", "属性：", 16)};
    m.import = BoxImport::Kind::Product;
    m.find = Find::ConditionGrid;
    m.askEdit = QStringLiteral("suiEdit3");
    m.duplicate = QStringLiteral("产品编号不能重复录入，请查对!");
    m.enterOrder = names({"suiEdit2", "suiEdit4", "suiEdit5", "suiEdit6"});
    m.showFocus = QStringLiteral("suiEdit4");
    // 添加 focuses the product code and also keeps its text.
    m.addFocus = QStringLiteral("suiEdit2");
    m.addKeeps = names({"suiEdit2"});
    m.keyEditLocked = true;
    m.kind = Kind::Product;
    list << m;
    return list;
}

} // namespace

// Linear search by object name; the first match wins, and -1 means no such edit.
int Member::editIndex(const QString &name) const
{
    for (int i = 0; i < edits.size(); ++i)
        if (edits.at(i).name == name)
            return i;
    return -1;
}

// Returns a pointer into `edits`, or nullptr for an unknown name.
const Edit *Member::edit(const QString &name) const
{
    const int i = editIndex(name);
    return i < 0 ? nullptr : &edits.at(i);
}

const QList<Member> &members()
{
    // Built on the first call only; C++ makes this static's initialisation run once.
    static const QList<Member> list = build();
    return list;
}

// Linear search; nullptr for an unknown form class, otherwise a pointer into the static list.
const Member *memberOf(const QString &formClass)
{
    for (const Member &m : members())
        if (m.formClass == formClass)
            return &m;
    return nullptr;
}

} // namespace BoxList

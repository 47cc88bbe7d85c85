/*
 * Holds the weighing screen's fixed lookup tables for dictionary-backed fields, plus the small
 * rules around them. Each table is a function-local static vector built once and searched
 * linearly, so the first matching row wins and the returned pointers stay valid for the program's
 * life. pickers ties a picker button to its field, dictionary table and columns, and to a
 * ResultRule that shapes the chosen text; typeAheads, dropDownLists and dictionaryLists do the
 * same for typing, drop-down queries and dictionary combos. planFigures reads a plan row's
 * quantity and done figures and derives what will be done and what remains.
 */
#include "weighing/records/pickerrules.h"

#include "frame/numbertext.h"
#include "weighing/records/weighingcalc.h"

#include <algorithm>

namespace PickerRules {

namespace {

// Turns the tables' UTF-8 literals into QString.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A figure of the plan row as a value, and as the text a refusal names; a blank one counts as 0.
struct PlanFigure
{
    std::optional<FixedPoint> value;
    QString text;
};

PlanFigure figure(const QVariant &value)
{
    PlanFigure f;
    // A null value gives an empty text, and WeighingCalc::readNumber decides whether that text
    // counts as a number.
    f.text = value.isNull() ? QString() : value.toString().trimmed();
    bool ok = false;
    const double number = WeighingCalc::readNumber(f.text, &ok);
    // Read at the columns' 6 decimals, so the plan figures and the net meet at one scale.
    if (ok)
        f.value = FixedPoint::fromDouble(number, FixedPoint::ColumnDecimals);
    return f;
}

} // namespace

const std::vector<Picker> &pickers()
{
    // bt_pinming and bt_djzl read the same Dict_HWName rows and differ only in their rule:
    // GoodsName keeps what precedes a "/", UnitWeight what follows it. bt_zxbz and bt_jiashiyuan
    // share Dict_Car with the same columns. Only bt_guige passes an empty text in place of a 助记符
    // column.
    static const std::vector<Picker> table = {
        {s("bt_pinming"), s("db_pinming"), s("Dict_HWName"), s("编码"), s("品名"), s("助记符"), s("品名"),
         ResultRule::GoodsName},
        {s("bt_djzl"), s("db_djzl"), s("Dict_HWName"), s("编码"), s("品名"), s("助记符"), s("单件重量"),
         ResultRule::UnitWeight},
        {s("bt_guige"), s("db_guige"), s("Dict_gg"), s("品名"), s("规格"), QString(), s("规格"),
         ResultRule::AsIs},
        {s("bt_ghdw"), s("db_ghdw"), s("Dict_DWName"), s("编码"), s("供货单位"), s("助记符"), s("供货单位"),
         ResultRule::AsIs},
        {s("bt_thdw"), s("db_thdw"), s("Dict_THName"), s("单位编码"), s("提货单位"), s("助记符"),
         s("提货单位"), ResultRule::AsIs},
        {s("bt_pihao"), s("db_pihao"), s("Dict_WHName"), s("编码"), s("运货单位"), s("助记符"), s("批号"),
         ResultRule::AsIs},
        {s("bt_ganghao"), s("db_ganghao"), s("Dict_DLSName"), s("单位编码"), s("单位名称"), s("助记符"),
         s("钢号"), ResultRule::AsIs},
        {s("bt_howei"), s("db_howei"), s("Dict_CWName"), s("编码"), s("货位"), s("助记符"), s("货位"),
         ResultRule::AsIs},
        {s("bt_zxbz"), s("db_zxbz"), s("Dict_Car"), s("车号"), s("执行标准"), s("助记符"), s("执行标准"),
         ResultRule::AsIs},
        {s("bt_yiewulaibi"), s("db_yiewulaibi"), s("DICT_YWLX"), s("编码"), s("业务类别"), s("助记符"),
         s("业务类别"), ResultRule::AsIs},
        {s("bt_jiashiyuan"), s("db_jiashiyuan"), s("Dict_Car"), s("车号"), s("执行标准"), s("助记符"),
         s("驾驶员"), ResultRule::AsIs},
        {s("bt_fahoyuan"), s("db_fahoyuan"), s("Dict_FHRY"), s("车号"), s("发货人"), s("助记符"), s("发货员"),
         ResultRule::AsIs},
        {s("bt_sohuyuan"), s("db_sohuyuan"), s("Dict_shry"), s("编码"), s("执行标准"), s("助记符"),
         s("收货员"), ResultRule::AsIs},
        {s("bt_pizhong"), s("db_pizhong"), s("Dict_pz"), s("编号"), s("皮重"), s("记录时间"), s("皮重"),
         ResultRule::Trimmed},
    };
    return table;
}

const Picker *pickerOf(const QString &button)
{
    for (const Picker &p : pickers()) {
        // Matches on the button name; a button without a picker gives nullptr.
        if (p.button == button)
            return &p;
    }
    return nullptr;
}

QString applyResultRule(ResultRule rule, const QString &result)
{
    // The trimmed text and the slash position are worked out once for all rules; AsIs ignores both
    // and returns the result untouched, surrounding blanks included.
    const QString trimmed = result.trimmed();
    const int slash = trimmed.indexOf(QLatin1Char('/'));
    switch (rule) {
    case ResultRule::AsIs:
        return result;
    case ResultRule::Trimmed:
        return trimmed;
    case ResultRule::GoodsName:
        // Example: " 钢材 / 12.5 " gives "钢材" under GoodsName, and under UnitWeight it gives "12.5"
        // if NumberText reads that as a number, or an empty text otherwise.
        return slash < 0 ? trimmed : trimmed.left(slash).trimmed();
    case ResultRule::UnitWeight: {
        // 单件重量 is a number field: a goods name (or anything else) is never written into it.
        const QString weight = (slash < 0 ? trimmed : trimmed.mid(slash + 1)).trimmed();
        return NumberText::read(weight).isNumber() ? weight : QString();
    }
    }
    // Reached only for a value outside the listed rules, which passes through unchanged.
    return result;
}

const std::vector<TypeAhead> &typeAheads()
{
    // db_thdw1 and db_pihao1 are not here: Enter in them runs the key-down variants of the entry.
    static const std::vector<TypeAhead> table = {
        {s("db_pinming"), s("db_pinming1"), s("Dict_HWName"), s("编码"), s("品名"), s("助记符"),
         s("bt_pinming"), s("品名")},
        {s("db_guige"), s("db_guige1"), s("Dict_gg"), s("品名"), s("规格"), s("规格"), s("bt_guige"),
         s("规格")},
        {s("db_ghdw"), s("db_ghdw1"), s("Dict_DWName"), s("编码"), s("供货单位"), s("助记符"), s("bt_ghdw"),
         s("供货单位")},
        {s("db_thdw"), QString(), s("Dict_THName"), s("单位编码"), s("提货单位"), s("助记符"), s("bt_thdw"),
         s("提货单位")},
        {s("db_pihao"), QString(), s("Dict_WHName"), s("编码"), s("运货单位"), s("助记符"), s("bt_pihao"),
         s("批号")},
        {s("db_ganghao"), s("db_ganghao1"), s("Dict_DLSName"), s("单位编码"), s("单位名称"), s("助记符"),
         s("bt_ganghao"), s("钢号")},
        {s("db_howei"), s("db_howei1"), s("Dict_CWName"), s("编码"), s("货位"), s("助记符"), s("bt_howei"),
         s("货位")},
        {s("db_zxbz"), s("db_zxbz1"), s("Dict_Car"), s("车号"), s("执行标准"), s("助记符"), s("bt_zxbz"),
         s("执行标准")},
        {s("db_yiewulaibi"), s("db_yiewulaibi1"), s("DICT_YWLX"), s("编码"), s("业务类别"), s("助记符"),
         s("bt_yiewulaibi"), s("业务类别")},
        {s("db_jiashiyuan"), s("db_jiashiyuan1"), s("Dict_Car"), s("车号"), s("执行标准"), s("助记符"),
         s("bt_jiashiyuan"), s("驾驶员")},
        {s("db_fahoyuan"), s("db_fahoyuan1"), s("Dict_FHRY"), s("车号"), s("发货人"), s("助记符"),
         s("bt_fahoyuan"), s("发货员")},
        {s("db_sohuyuan"), s("db_sohuyuan1"), s("Dict_shry"), s("编码"), s("执行标准"), s("助记符"),
         s("bt_sohuyuan"), s("收货员")},
    };
    return table;
}

const TypeAhead *typeAheadOf(const QString &control)
{
    // An empty control is refused up front, because the db_thdw and db_pihao rows have empty
    // companions and would otherwise match it.
    if (control.isEmpty())
        return nullptr;
    for (const TypeAhead &t : typeAheads()) {
        // A row matches by its field or by its companion, so db_ghdw1 finds the db_ghdw row.
        if (t.field == control || t.companion == control)
            return &t;
    }
    return nullptr;
}

bool isSingleMatch(const QString &found)
{
    // Any text other than "-1" and "0", an empty one included, counts as a single match.
    return found != QLatin1String("-1") && found != QLatin1String("0");
}

const std::vector<DropDownList> &dropDownLists()
{
    // The queries of every row except db_banchi, db_howei and db_zxbz skip dictionary rows whose
    // code or name is blank. db_jiashiyuan and db_zxbz both read Dict_Car's 执行标准, with and without
    // that filter.
    static const std::vector<DropDownList> table = {
        {s("db_fahoyuan"),
         s("select 车号,发货人 from Dict_FHRY where  车号 <>'' and 发货人<>'' order by 车号,发货人 "),
         s("发货人"), true, s("Dict_FHRY")},
        {s("db_jiashiyuan"),
         s("select 车号,执行标准 from Dict_Car where  车号 <>'' and 执行标准<>'' order by 车号,执行标准 "),
         s("执行标准"), true, s("Dict_Car")},
        {s("db_guige"), s("select 品名,规格 from Dict_gg where  品名 <>'' and 规格<>'' order by 品名,规格 "),
         s("规格"), true, s("Dict_gg")},
        {s("db_ganghao"),
         s("select 单位编码,单位名称 from Dict_DLSName where  单位编码 <>'' and 单位名称<>'' order by "
           "单位编码 "),
         s("单位名称"), true, s("Dict_DLSName")},
        {s("db_pihao"),
         s("select 编码,运货单位 from Dict_WHName where  编码 <>'' and 运货单位<>'' order by 编码 "),
         s("运货单位"), true, s("Dict_WHName")},
        {s("db_thdw"),
         s("select 单位编码,提货单位 from Dict_THName where  单位编码 <>'' and 提货单位<>'' order by "
           "单位编码 "),
         s("提货单位"), false, s("Dict_THName")},
        {s("db_yiewulaibi"),
         s("select 编码,业务类别 from DICT_YWLX where 编码<>'' and  业务类别<>''  order by 编码"),
         s("业务类别"), false, s("DICT_YWLX")},
        {s("db_ghdw"),
         s("select 编码,供货单位 from Dict_DWName where 编码<>'' and 供货单位 <>''  order by 编码"),
         s("供货单位"), false, s("Dict_DWName")},
        {s("db_pinming"), s("select 编码,品名 from Dict_HWName where 编码<>'' and 品名<>''  order by 编码"),
         s("品名"), false, s("Dict_HWName")},
        {s("db_banchi"), s("select cBanCi from Dict_BanCi order by cID"), s("cBanCi"), false,
         s("Dict_BanCi")},
        {s("db_howei"), s("select 编码,货位 from Dict_CWName order by 编码"), s("货位"), false,
         s("Dict_CWName")},
        {s("db_zxbz"), s("select 车号,执行标准 from Dict_Car order by 车号"), s("执行标准"), false,
         s("Dict_Car")},
    };
    return table;
}

QStringList itemsOf(const std::vector<QVariant> &values, bool trimmed)
{
    QStringList items;
    for (const QVariant &value : values) {
        // A row without a name is no item; the rows after it still are.
        if (value.isNull())
            continue;
        // Trimmed or not by the caller's choice; a non-null empty text is still kept as an item.
        items << (trimmed ? value.toString().trimmed() : value.toString());
    }
    return items;
}

const std::vector<DictionaryList> &dictionaryLists()
{
    // The last text of each row names another combo or nothing: db_pinming leads to db_guige,
    // which leads to db_ghdw, then db_thdw, db_pihao, db_banchi, db_yiewulaibi and db_jiashiyuan,
    // where that chain ends. Rows for db_sohuyuan and db_zxbz end theirs at once, and db_fahoyuan
    // alone passes a trailing false.
    static const std::vector<DictionaryList> table = {
        {s("db_pinming"), s("Dict_HWName"), s("编码"), s("编码"), s("品名"), s("助记符"), s("db_guige")},
        {s("db_guige"), s("Dict_gg"), s("品名"), s("品名"), s("规格"), s("规格"), s("db_ghdw")},
        {s("db_ghdw"), s("Dict_DWName"), s("编码"), s("编码"), s("供货单位"), s("助记符"), s("db_thdw")},
        {s("db_thdw"), s("Dict_THName"), s("单位编码"), s("单位编码"), s("提货单位"), s("助记符"),
         s("db_pihao")},
        {s("db_pihao"), s("Dict_WHName"), s("编码"), s("编码"), s("运货单位"), s("助记符"), s("db_banchi")},
        {s("db_banchi"), s("Dict_BanCi"), s("cID"), s("cID"), s("cBanCi"), s("cBanCi"), s("db_yiewulaibi")},
        {s("db_yiewulaibi"), s("DICT_YWLX"), s("编码"), s("编码"), s("业务类别"), s("助记符"),
         s("db_jiashiyuan")},
        {s("db_jiashiyuan"), s("Dict_Car"), s("车号"), s("车号"), s("执行标准"), s("助记符"), QString()},
        {s("db_fahoyuan"), s("Dict_FHRY"), s("车号"), s("车号"), s("发货人"), s("助记符"), s("db_sohuyuan"),
         false},
        {s("db_sohuyuan"), s("Dict_shry"), s("编码"), s("编码"), s("执行标准"), s("助记符"), QString()},
        {s("db_ganghao"), s("Dict_DLSName"), s("单位编码"), s("单位编码"), s("单位名称"), s("助记符"),
         s("db_pihao")},
        {s("db_howei"), s("Dict_CWName"), s("编码"), s("编码"), s("货位"), s("助记符"), s("db_thdw")},
        {s("db_zxbz"), s("Dict_Car"), s("车号"), s("车号"), s("执行标准"), s("助记符"), QString()},
    };
    return table;
}

const DictionaryList *dictionaryListOf(const QString &combo)
{
    for (const DictionaryList &l : dictionaryLists()) {
        if (l.combo == combo)
            return &l;
    }
    return nullptr;
}

const DictionaryList *dictionaryListOfTable(const QString &table)
{
    // The first list of the table: for "Dict_Car" the driver's, which comes before 执行标准's.
    for (const DictionaryList &l : dictionaryLists()) {
        if (l.table == table)
            return &l;
    }
    return nullptr;
}

QString notANumberMessage(const QString &plan, const QString &field, const QString &value)
{
    // The refusal names the plan, the figure and its raw text, which is empty for a null value.
    return QStringLiteral("计划单“%1”的%2“%3”不是数字，计划信息未填入！").arg(plan, field, value);
}

PlanFiguresResult planFigures(const QString &plan, const QVariant &quantity, const QVariant &done,
                              const FixedPoint &net)
{
    PlanFiguresResult out;
    const PlanFigure q = figure(quantity);
    const PlanFigure d = figure(done);
    // Quantity is checked before done, so a row where both are unreadable reports only 计划数量.
    if (!q.value) {
        out.refusal = notANumberMessage(plan, QStringLiteral("计划数量"), q.text);
        return out;
    }
    if (!d.value) {
        out.refusal = notANumberMessage(plan, QStringLiteral("完成数量"), d.text);
        return out;
    }
    PlanFigures f;
    f.quantity = *q.value;
    f.done = *d.value;
    // The net is brought to the figures' 6 decimals, rounding ties away from zero, before it is
    // added or subtracted.
    const FixedPoint n = net.at(FixedPoint::ColumnDecimals);
    // willDone is assigned only for a positive net; for zero or a negative net it is left as the
    // struct holds it.
    if (n.isPositive())
        f.willDone = n + f.done;
    // remaining subtracts the net whatever its sign. Example: quantity 100, done 40 and net 12.5
    // give willDone 52.5 and remaining 47.5, and a net of 0 leaves remaining at 60.
    f.remaining = f.quantity - f.done - n;
    out.figures = f;
    return out;
}

} // namespace PickerRules

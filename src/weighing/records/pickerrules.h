#pragma once

#include "weighing/records/fixedpoint.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// What the weighing screen's descriptive fields do with its dictionaries, apart from the widgets: the
// picker buttons, type-ahead on Enter, the item lists of the combo boxes, the dictionary lists of the
// list grid, and the figures of a chosen plan order.
namespace PickerRules {

// How a picker's result is put into its field.
enum class ResultRule {
    AsIs,
    Trimmed,
    GoodsName,  // trimmed, and only the trimmed part before the first "/"
    UnitWeight, // the part of the trimmed result after the first "/" (all of it without "/"), when a number
};

struct Picker
{
    QString button;
    QString field;
    QString table; // spelled as the lookup list compares it
    QString codeField;
    QString nameField; // the result
    QString mnemonicField;
    QString nextColumn; // the record column FocusNextField moves on from
    ResultRule rule = ResultRule::AsIs;
};

// The picker buttons "---" beside the descriptive fields (the plan and plate pickers are apart).
const std::vector<Picker> &pickers();
const Picker *pickerOf(const QString &button);
QString applyResultRule(ResultRule rule, const QString &result);

// Enter in a descriptive field (or its companion edit) looks the text up among the dictionary's codes
// and mnemonics.
struct TypeAhead
{
    QString field;     // the combo box whose text is looked up and written
    QString companion; // the small edit beside it that acts on the combo box; may be empty
    QString table;
    QString firstMatch;
    QString nameField;
    QString secondMatch;
    QString picker;
    QString nextColumn;
};
const std::vector<TypeAhead> &typeAheads();
// The rule that Enter in `control` (a combo box or a companion edit) runs; nullptr when none.
const TypeAhead *typeAheadOf(const QString &control);
// A look-up answer other than "-1" (several rows) and "0" (none) is the one matching name.
bool isSingleMatch(const QString &found);

// The item list of a combo box: the rows of a fixed statement, in its order, from one table.
struct DropDownList
{
    QString combo;
    QString statement;
    QString itemColumn;
    bool trimmed = false;
    QString table;
};
const std::vector<DropDownList> &dropDownLists();
// The items of a statement's item column, in order. An empty (NULL) value is left out and the list
// goes on with the next row.
QStringList itemsOf(const std::vector<QVariant> &values, bool trimmed);

// A field's dictionary as the list grid suiDBGrid21 shows it.
struct DictionaryList
{
    QString combo;
    QString table;
    QString keyColumn;
    QString codeField;
    QString nameField;
    QString mnemonicField;
    QString nextList;          // the combo box whose list a double-click in this one opens; may be empty
    bool onDoubleClick = true; // the consignor field shows its list on a click only
};
const std::vector<DictionaryList> &dictionaryLists();
const DictionaryList *dictionaryListOf(const QString &combo);
// The field a pick from a list of `table` goes to (compared exactly; "Dict_Car" is the driver's).
const DictionaryList *dictionaryListOfTable(const QString &table);

// The figures of a plan order for the plan panel, as values at the decimals of the plan's columns: a
// blank figure of the plan row counts as 0, and the sums are exact (100 - 70.15 - 20 is 9.85).
struct PlanFigures
{
    FixedPoint quantity;                // 计划数量
    FixedPoint done;                    // 完成数量
    std::optional<FixedPoint> willDone; // 将完成: net + done when the net weight is above 0, else none
    FixedPoint remaining;               // 剩余: quantity - done - net
};
struct PlanFiguresResult
{
    std::optional<PlanFigures> figures;
    QString refusal; // the message when a figure is no number
};
// `plan` names the plan in a refusal (its task or plan number); `net` is the entry's net weight.
PlanFiguresResult planFigures(const QString &plan, const QVariant &quantity, const QVariant &done,
                              const FixedPoint &net);
QString notANumberMessage(const QString &plan, const QString &field, const QString &value);

} // namespace PickerRules

// The picker buttons, type-ahead and the plan-number entry of the weighing screen.
#include "weighing/screen/weighingpickers.h"

#include "frame/datamodule.h"
#include "frame/forms/comboitemlist.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/records/pickerrules.h"
#include "weighing/records/screensettings.h"
#include "weighing/screen/entryboundary.h"

#include "platform/windowedlistmodel.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>
#include <QTextEdit>

using namespace PickerRules;

namespace {

// A bare key code of 13 counts as Enter as well as Qt's Return and keypad Enter keys.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == 13;
}

// One plan row, read to the end before the handler goes on.
struct PlanRow
{
    bool found = false;
    QSqlRecord record;
};

// The column name is joined into the SQL text and the value is bound as its one parameter. Only
// the first row in 流水号 order is kept. found stays false when OpenQueryOrTell returns false or no
// row comes back. A thrown error first finishes the query, so no open result is left on the
// connection, and then passes on.
PlanRow readPlan(const QString &column, const QString &value)
{
    PlanRow row;
    QSqlQuery query(DM().mainConnect());
    // The column is one of the two this screen finds plans by; the value is what was typed or chosen.
    const QString sql =
        QStringLiteral("select 计划单号,任务号,供货单位,收货单位,货物名称,规格,业务类别,计划数量,完成数量 "
                       "from dict_jhgl where ") +
        column + QStringLiteral("=? order by 流水号");
    try {
        if (OpenQueryOrTell(query, sql, {value}) && query.next()) {
            row.found = true;
            row.record = query.record();
        }
    } catch (...) {
        query.finish();
        throw;
    }
    query.finish();
    return row;
}

// The weight of one piece stored for a goods name, when it is a number; empty otherwise.
QString storedUnitWeight(const QString &goodsName)
{
    QString weight;
    try {
        weight =
            GetFirstFieldText(QStringLiteral("select 单件重量 from Dict_HWName where 品名=?"), {goodsName})
                .trimmed();
    } catch (const DbError &) {
        // A database error counts as no stored weight. pickFieldValue then leaves the field as it
        // was instead of the error reaching the picker.
        return {};
    }
    // applyResultRule is what turns a weight it does not accept into empty here, and the caller
    // reads empty as nothing to place.
    return applyResultRule(ResultRule::UnitWeight, weight);
}

} // namespace

// Finds the list grid, message box and plan picker under the screen by object name. Each picker
// button found, except bt_djzl, is connected to pickFieldValue with its own name, and buttons
// missing from the screen are passed over. The plan button reaches pickPlan through the handler
// table. Every dictionary combo gets this object as event filter. m_settings and m_todaysList are
// kept as references, so both must outlive this object.
WeighingPickers::WeighingPickers(const EntryControls &fields, const ListSource &todaysList,
                                 const WeighingScreenSettings &settings, QObject *parent)
    : QObject(parent), m_fields(fields), m_screen(fields.root()), m_todaysList(todaysList),
      m_settings(settings)
{
    m_listModel = new WindowedListModel(this);
    m_readAhead = new ComboReadAhead(this);
    m_listModel->setObjectName(QStringLiteral("ADOQuery_cx"));
    m_listGrid = m_screen->findChild<QTableView *>(QStringLiteral("suiDBGrid21"));
    m_messages = m_screen->findChild<QTextEdit *>(QStringLiteral("re_edit"));
    m_planPicker = m_screen->findChild<QAbstractButton *>(QStringLiteral("bt_jhdh"));
    for (const Picker &p : pickers()) {
        // 单件重量's picker belongs to the counting handlers, which call back here.
        if (p.button == QLatin1String("bt_djzl"))
            continue;
        if (auto *button = m_screen->findChild<QAbstractButton *>(p.button)) {
            // The name is copied into the lambda, so each connection stays bound to its own button
            // after the loop moves on.
            const QString name = p.button;
            connect(button, &QAbstractButton::clicked, this, [this, name] { pickFieldValue(name); });
        }
    }
    bindHandlers<WeighingPickers>(m_screen, this, {{"bt_jhdh", &WeighingPickers::pickPlan}});
    connect(m_listGrid, &QTableView::doubleClicked, this, &WeighingPickers::takeListValue);
    for (const DictionaryList &l : dictionaryLists()) {
        if (QComboBox *c = m_fields.combo(l.combo)) {
            c->installEventFilter(this);
            // An editable combo's line edit is watched too, as mouse presses land on the edit
            // rather than the combo.
            if (c->lineEdit())
                c->lineEdit()->installEventFilter(this);
        }
    }
}

void WeighingPickers::showError(const QString &message)
{
    MessageLayer::showMessage(m_screen, message);
}

// Unknown button names do nothing, not even a focus move. The chosen code passes through the
// picker's result rule before it is placed. Example: with the UnitWeight rule, a choice the rule
// empties is run through the GoodsName rule and looked up in Dict_HWName. A weight found there
// goes into the field; none leaves the field as it was.
void WeighingPickers::pickFieldValue(const QString &button)
{
    const Picker *p = pickerOf(button);
    if (!p)
        return;
    const QString chosen =
        lookUp(m_screen, p->table, p->codeField, p->nameField, p->mnemonicField, QString(), {});
    // Closing the list without a choice keeps what the field holds.
    if (!chosen.isEmpty()) {
        QString placed = applyResultRule(p->rule, chosen);
        // The goods list hands back a name: its stored weight of one piece is what 单件重量 takes.
        if (p->rule == ResultRule::UnitWeight && placed.isEmpty())
            placed = storedUnitWeight(applyResultRule(ResultRule::GoodsName, chosen));
        if (p->rule != ResultRule::UnitWeight || !placed.isEmpty())
            m_fields.setText(p->field, placed);
    }
    // Emitted whether or not a value was chosen, so cancelling the list still moves the focus to
    // nextColumn.
    emit focusNext(p->nextColumn);
}

bool WeighingPickers::enter(const QString &control)
{
    // For db_jhdh both steps run at once with Return: the plan's figures go to the message box
    // first, then the plan picker opens. Any other control goes to typeAhead, whose false tells
    // the caller the key is not handled here.
    if (control == QLatin1String("db_jhdh")) {
        showPlanFiguresOnEnter(Qt::Key_Return);
        pickPlanOnEnter(Qt::Key_Return);
        return true;
    }
    return typeAhead(control);
}

// Returns true for every control that has a type-ahead rule, even when the setting turns
// type-ahead off or the lookup fails, so the caller counts Enter as handled. The typed text is
// given to both of LookupByTwoLikes's patterns.
bool WeighingPickers::typeAhead(const QString &control)
{
    const TypeAhead *t = typeAheadOf(control);
    if (!t)
        return false;
    if (!m_settings.typeAhead)
        return true;
    const QString typed = m_fields.text(t->field);
    QString found;
    try {
        found = LookupByTwoLikes(t->table, t->firstMatch, t->nameField, typed, t->secondMatch, typed);
    } catch (const DbError &e) {
        showError(e.message());
        return true;
    }
    // Only a result that isSingleMatch accepts replaces the typed text. Otherwise the field is
    // emptied.
    if (isSingleMatch(found)) {
        m_fields.setText(t->field, found);
    } else {
        m_fields.setText(t->field, QString());
        auto *picker = m_screen->findChild<QAbstractButton *>(t->picker);
        // A picker the layout hides is not clicked, so its field is simply left empty.
        if (picker && picker->isVisibleTo(m_screen))
            picker->click();
    }
    emit focusNext(t->nextColumn);
    return true;
}

// The chosen value, trimmed, is read back from dict_jhgl as 任务号. When no plan row has it, only the
// two task-number fields take it and nothing else changes. Otherwise planFigures checks the plan's
// quantities against the current net weight before any field is written.
void WeighingPickers::pickPlan()
{
    const QString chosen = lookUp(m_screen, QStringLiteral("Dict_jhgl"), QStringLiteral("货物名称"),
                                  QStringLiteral("任务号"), QStringLiteral("货主名称"), QString(), {});
    if (chosen.isEmpty())
        return;
    const QString task = chosen.trimmed();
    PlanRow plan;
    try {
        plan = readPlan(QStringLiteral("任务号"), task);
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    const auto text = [&plan](const char *column) {
        return plan.record.value(QString::fromUtf8(column)).toString();
    };
    if (!plan.found) {
        m_fields.setText(QStringLiteral("ed_rwh"), task);
        m_fields.setText(QStringLiteral("db_ranwuhao"), task);
        return;
    }
    const QString netText = m_fields.text(QStringLiteral("db_jinzhong"));
    // An empty or unreadable net weight counts as zero at the column decimals. Example: "" gives
    // FixedPoint(), so planFigures works with 0.
    const FixedPoint net =
        EntryBoundary::numberOf(netText, FixedPoint::ColumnDecimals).value_or(FixedPoint());
    // Figures that are no number refuse the whole plan: nothing of it is filled in.
    const PlanFiguresResult figures = planFigures(task, plan.record.value(QStringLiteral("计划数量")),
                                                  plan.record.value(QStringLiteral("完成数量")), net);
    if (!figures.figures) {
        showError(figures.refusal);
        return;
    }
    // An empty net becomes "0" only once the figures are accepted, matching the zero they were
    // worked out with.
    if (netText.trimmed().isEmpty())
        m_fields.setText(QStringLiteral("db_jinzhong"), QStringLiteral("0"));
    m_fields.setText(QStringLiteral("db_jhdh"), text("计划单号"));
    m_fields.setText(QStringLiteral("ed_jhdh"), text("计划单号"));
    m_fields.setText(QStringLiteral("db_ghdw"), text("供货单位"));
    m_fields.setText(QStringLiteral("db_thdw"), text("收货单位"));
    m_fields.setText(QStringLiteral("db_pinming"), text("货物名称"));
    m_fields.setText(QStringLiteral("db_guige"), text("规格"));
    m_fields.setText(QStringLiteral("db_yiewulaibi"), text("业务类别"));
    m_fields.setText(QStringLiteral("db_ranwuhao"), text("任务号"));
    m_fields.setText(QStringLiteral("ed_rwh"), text("任务号"));
    const PlanFigures &shown = *figures.figures;
    m_fields.setText(QStringLiteral("ed_jhsl"), EntryBoundary::plainText(shown.quantity));
    m_fields.setText(QStringLiteral("ed_ywc"), EntryBoundary::plainText(shown.done));
    // ed_jwc stays blank when planFigures gives no willDone figure.
    m_fields.setText(QStringLiteral("ed_jwc"),
                     shown.willDone ? EntryBoundary::plainText(*shown.willDone) : QString());
    m_fields.setText(QStringLiteral("ed_sy"), EntryBoundary::plainText(shown.remaining));
}

// The plan is looked up by 计划单号 with the trimmed entry, and nothing happens when no row has it.
// The figures are worked out with a zero net weight. Each Enter appends another block of lines to
// the message box, and the lines show the number as typed.
void WeighingPickers::showPlanFiguresOnEnter(int key)
{
    if (!isEnter(key))
        return;
    const QString planNo = m_fields.text(QStringLiteral("db_jhdh"));
    PlanRow plan;
    try {
        plan = readPlan(QStringLiteral("计划单号"), planNo.trimmed());
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    if (!plan.found)
        return;
    const PlanFiguresResult figures =
        planFigures(planNo.trimmed(), plan.record.value(QStringLiteral("计划数量")),
                    plan.record.value(QStringLiteral("完成数量")), FixedPoint());
    if (!figures.figures) {
        showError(figures.refusal);
        return;
    }
    QTextEdit *messages = m_messages;
    for (const QString &line :
         {QStringLiteral("计划单信息:"), QStringLiteral("计划单号:") + planNo,
          QStringLiteral("计划数量:") + EntryBoundary::plainText(figures.figures->quantity),
          QStringLiteral("完成数量:") + EntryBoundary::plainText(figures.figures->done),
          QStringLiteral("剩余：:") + EntryBoundary::plainText(figures.figures->remaining)})
        messages->append(line);
}

// Clicks the button the constructor bound to pickPlan, so Enter opens the same list the button
// does.
void WeighingPickers::pickPlanOnEnter(int key)
{
    if (isEnter(key))
        m_planPicker->click();
}

// Builds a captioned request from the table and the three field names, adds the optional SQL tail
// and its bound parameters, and runs the form modally. It returns only after the form closes, with
// empty when nothing was chosen.
QString WeighingPickers::lookUp(QWidget *parent, const QString &table, const QString &code,
                                const QString &name, const QString &mnemonic, const QString &tail,
                                const QVariantList &params)
{
    LookupList::Request request = LookupList::captioned({table, code, name, mnemonic, {}, {}});
    request.sqlTail = tail;
    request.sqlParams = params;
    LookupListForm lookup(request, parent);
    ModalRunner::run(lookup);
    return lookup.chosen().value_or(QString());
}

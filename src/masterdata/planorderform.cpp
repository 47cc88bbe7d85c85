/*
 * A dialog for plan orders (dict_jhgl): a list of stored plans above thirteen field widgets,
 * ordered as in PlanOrders::columns() and the index constants below. A list click loads a plan by
 * its 流水号 into the fields and keeps a snapshot of what it stored. 添加 fills in plan and task
 * numbers from PreviewPlanNumber. 保存 checks content, rights and column lengths, then passes
 * everything to PlanOrders::save, with db_lsh holding the loaded key or nothing for a new plan.
 * m_shownPlanNo and m_shownTaskNo remember the previewed numbers so a save can tell whether they
 * were kept; they are cleared whenever the fields show a stored plan.
 */
#include "masterdata/planorderform.h"

#include "ui_planorderform.h"

#include "frame/datamodule.h"
#include "frame/forms/formenterkey.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "frame/rightcodes.h"
#include "frame/rights.h"
#include "masterdata/entrylimits.h"
#include "masterdata/planorderserial.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"

#include <QKeyEvent>
#include <QSqlQuery>

namespace {

const QString Table = QStringLiteral("dict_jhgl");
const QString KeyColumn = QStringLiteral("流水号");
const QString Caption = QStringLiteral("提示");

// Positions in PlanOrders::columns() and in the widget and label arrays. All three orders must
// agree.
constexpr int PlanNoField = 0;
constexpr int TaskNoField = 1;
constexpr int FinishedField = 2;
constexpr int BusinessTypeField = 3;
constexpr int GoodsField = 6;
constexpr int RemarkField = 12;

// The look-up behind each "---" button: the table and its code, name (the result) and mnemonic columns.
struct LookupSource
{
    const char *column;
    const char *table;
    const char *code;
    const char *name;
    const char *mnemonic;
};
// Found by the column name each button passes to lookUp. The 规格 look-up reads Dict_gg by 品名 and
// has no mnemonic column.
const LookupSource LookupSources[] = {
    {"业务类别", "DICT_YWLX", "编码", "业务类别", "助记符"},
    {"货物名称", "Dict_HWName", "编码", "品名", "助记符"},
    {"货主名称", "Dict_THName", "单位编码", "提货单位", "助记符"},
    {"规格", "Dict_gg", "品名", "规格", ""},
    {"供货单位", "Dict_DWName", "编码", "供货单位", "助记符"},
    {"收货单位", "Dict_THName", "单位编码", "提货单位", "助记符"},
};

} // namespace

PlanOrderForm::PlanOrderForm(QWidget *parent)
    : RecordListForm(Caption, parent), ui(std::make_unique<Ui::PlanOrderForm>())
{
    ui->setupUi(this);

    attachList<PlanOrderForm>(this, ui->suiDBGrid1,
                              {&PlanOrderForm::exitForm, &PlanOrderForm::refreshList,
                               &PlanOrderForm::findRecords, &PlanOrderForm::chooseColumns,
                               &PlanOrderForm::addRecord, nullptr, &PlanOrderForm::deleteRecord});
    // Connected directly; save's result is not used here.
    connect(ui->ToolButton8, &QToolButton::clicked, this, [this] { save(); });
    const std::pair<QToolButton *, const char *> buttons[] = {
        {ui->btn_ywlb, "业务类别"}, {ui->btn_hwmc, "货物名称"}, {ui->btn_hzmc, "货主名称"},
        {ui->btn_gg, "规格"},       {ui->btn_ghdw, "供货单位"}, {ui->btn_shdw, "收货单位"}};
    for (const auto &[button, column] : buttons) {
        const QString name = QString::fromUtf8(column);
        connect(button, &QToolButton::clicked, this, [this, name] { lookUp(name); });
    }
    // The fields handle Enter themselves; the form sees only the keys no control took.
    for (int i = 0; i < PlanOrders::columns().size(); ++i) {
        fieldWidget(i)->installEventFilter(this);
        field(i)->installEventFilter(this);
        // A field left at QLineEdit's default maximum is recorded as 0, meaning no designed limit,
        // so showWhole keeps the default of 32767.
        m_designedLimits << (field(i)->maxLength() == QLineEdit().maxLength() ? 0 : field(i)->maxLength());
    }

    setUpList();
}

PlanOrderForm::~PlanOrderForm() = default;

QWidget *PlanOrderForm::fieldWidget(int index) const
{
    QWidget *const widgets[] = {ui->db_jhdh, ui->db_rwh,  ui->db_sfwc, ui->db_ywlb, ui->db_jhsl,
                                ui->db_wcsl, ui->db_hwmc, ui->db_hzmc, ui->db_gg,   ui->db_jhjg,
                                ui->db_ghdw, ui->db_shdw, ui->db_bz};
    // Not bounds-checked: the index must be between 0 and 12.
    return widgets[index];
}

QLineEdit *PlanOrderForm::field(int index) const
{
    // 是否完成 is a combo box whose text lives in its line edit. QComboBox gives a line edit only when
    // it is editable.
    if (index == FinishedField)
        return ui->db_sfwc->lineEdit();
    return static_cast<QLineEdit *>(fieldWidget(index));
}

PlanOrders::Fields PlanOrderForm::fields() const
{
    PlanOrders::Fields values;
    for (int i = 0; i < PlanOrders::columns().size(); ++i)
        values << field(i)->text();
    return values;
}

void PlanOrderForm::setFields(const PlanOrders::Fields &values)
{
    // A missing value counts as empty, so setFields({}) empties every field.
    for (int i = 0; i < PlanOrders::columns().size(); ++i)
        EntryLimits::showWhole(field(i), values.value(i), m_designedLimits.value(i));
}

void PlanOrderForm::setUpList()
{
    setUpSource(Table, KeyColumn);
    refreshList();
    relabel();
}

void PlanOrderForm::relabel()
{
    QLabel *const labels[] = {ui->lb_jhdh, ui->lb_rwh,  ui->lb_sfwc, ui->lb_ywlb, ui->lb_jhsl,
                              ui->lb_wcsl, ui->lb_hwmc, ui->lb_hzmc, ui->lb_gg,   ui->lb_jhjg,
                              ui->lb_ghdw, ui->lb_shdw, ui->lb_bz};
    // One query object is reused for every column and finished after each caption read.
    QSqlQuery q(DM().mainConnect());
    for (int i = 0; i < PlanOrders::columns().size(); ++i) {
        const BoundStatement statement = ListStatements::caption(Table, PlanOrders::columns().at(i));
        try {
            // A false return stops relabelling for all the remaining labels. A thrown DbError
            // skips only this column.
            if (!OpenQueryOrTell(q, statement.sql, statement.binds))
                return;
        } catch (const DbError &) {
            continue; // the designed label stays
        }
        QStringList captions;
        while (q.next())
            captions << q.value(0).toString();
        q.finish();
        // Only a single, unambiguous caption relabels. No caption or several captions keep the
        // designed label.
        if (captions.size() == 1)
            labels[i]->setText(captions.first() + QLatin1Char(':'));
    }
}

void PlanOrderForm::loadClickedRow(const QModelIndex &index)
{
    if (index.isValid())
        loadClickedRow(index.row());
}

void PlanOrderForm::loadClickedRow(int row)
{
    const WindowedListModel *model = list();
    int keyColumn = -1;
    // The key column is found by its header text; if several match, the last one wins.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == KeyColumn)
            keyColumn = c;
    if (keyColumn < 0)
        return;
    const QString key = model->index(row, keyColumn).data().toString().trimmed();
    const std::optional<qlonglong> serial = PlanOrders::serialOf(key);
    // A key that is not a serial, or a plan that cannot be loaded, leaves the fields and db_lsh
    // untouched.
    if (!serial || !showPlan(*serial))
        return;
    ui->db_lsh->setText(key);
    // Cleared so that a later save does not treat this loaded plan as a new one with previewed
    // numbers.
    m_shownPlanNo.clear();
    m_shownTaskNo.clear();
}

bool PlanOrderForm::showPlan(qlonglong serial)
{
    const std::optional<PlanOrders::Loaded> plan = PlanOrders::load(serial);
    if (!plan)
        return false;
    setFields(plan->fields);
    // The snapshot is taken from fields() after setFields, so it pairs the stored values with
    // exactly what the fields show.
    m_loaded = PlanOrders::snapshotOf(serial, plan->stored, fields());
    return true;
}

void PlanOrderForm::exitForm()
{
    close();
}

void PlanOrderForm::findRecords()
{
    // Without the right the search does nothing and says nothing.
    if (HasFunctionRight(FunctionRight::FindPlan))
        RecordListForm::findRecords();
}

void PlanOrderForm::addRecord()
{
    if (!HasFunctionRight(FunctionRight::AddPlan))
        return;
    // The numbers are previewed before anything is cleared, so a failed preview leaves the fields
    // as they were.
    const PlanNumberPreview preview = PreviewPlanNumber();
    if (!preview.ok) {
        warn(preview.error);
        return;
    }
    setFields({});
    ui->db_lsh->clear();
    m_loaded = {};
    field(PlanNoField)->setText(preview.planNo);
    field(TaskNoField)->setText(preview.taskNo);
    m_shownPlanNo = preview.planNo;
    m_shownTaskNo = preview.taskNo;
    // Whether the numbers came from the counter decides at save whether they are reserved.
    m_shownFromCounter = preview.fromCounter;
    // Focus starts at 是否完成 because both numbers are already filled in.
    ui->db_sfwc->setFocus();
}

bool PlanOrderForm::save()
{
    // Warns and puts focus on the refused field's widget.
    const auto refuse = [this](const PlanOrders::Refusal &refusal) {
        warn(refusal.message, fieldWidget(refusal.field));
        return false;
    };
    // The numbers are required before anything else; the quantities are looked at once they are filled.
    if (const std::optional<PlanOrders::Refusal> refusal = PlanOrders::check(fields());
        refusal && !PlanOrders::isNumberColumn(refusal->field))
        return refuse(*refusal);
    for (int i = 0; i < PlanOrders::columns().size(); ++i)
        if (PlanOrders::isNumberColumn(i) && field(i)->text().trimmed().isEmpty())
            field(i)->setText(QStringLiteral("0"));
    if (const std::optional<PlanOrders::Refusal> refusal = PlanOrders::check(fields()))
        return refuse(*refusal);
    // The right is tested only after the content checks pass. Without it the list is refreshed and
    // nothing is written.
    if (!HasFunctionRight(FunctionRight::SavePlan)) {
        refreshList();
        return false;
    }
    const PlanOrders::Fields entered = fields();
    QList<Entered> lengths;
    for (int i = 0; i < PlanOrders::columns().size(); ++i)
        lengths.append(
            {PlanOrders::columns().at(i), entered.at(i), PlanOrders::columns().at(i), fieldWidget(i)});
    // fitsColumns refuses the first value longer than its column in dict_jhgl.
    if (!fitsColumns(Table, lengths))
        return false;

    const QString loadedKey = ui->db_lsh->text().trimmed();
    PlanOrders::Numbering numbering;
    // True only for a new plan whose plan number is still the preview. With preview "JH001" left
    // unchanged, asShown holds; after typing "JH009" nothing is reserved and the task number does
    // not follow.
    const bool asShown =
        loadedKey.isEmpty() && !m_shownPlanNo.isEmpty() && entered.at(PlanNoField).trimmed() == m_shownPlanNo;
    // Only numbers drawn from the counter are reserved.
    numbering.reserve = asShown && m_shownFromCounter;
    numbering.taskFollows = asShown && entered.at(TaskNoField).trimmed() == m_shownTaskNo;

    const PlanOrders::SaveOutcome outcome =
        PlanOrders::save(entered, loadedKey, numbering, QDate::currentDate(), m_loaded, askOver());
    if (outcome.status == PlanOrders::SaveOutcome::Status::Refused) {
        refuse({outcome.message, outcome.field});
        refreshList();
        return false;
    }
    const bool stored = outcome.status == PlanOrders::SaveOutcome::Status::Inserted ||
                        outcome.status == PlanOrders::SaveOutcome::Status::Updated;
    if (stored) {
        const QString planNo = outcome.stored.at(PlanNoField);
        // A reserved number can differ from the preview when another station used it first; the
        // operator is told both numbers.
        if (numbering.reserve && planNo != m_shownPlanNo)
            inform(QStringLiteral("计划单号“%1”已被其他站点使用，本计划单保存为“%2”。")
                       .arg(m_shownPlanNo, planNo));
        // The fields show the plan as stored: a value kept at the question, what weighings stored into
        // the fields left alone. A second 保存 changes the plan just stored instead of storing it twice.
        if (!showPlan(outcome.serial)) {
            field(PlanNoField)->setText(planNo);
            field(TaskNoField)->setText(outcome.stored.at(TaskNoField));
        }
        // With the serial in db_lsh, a second 保存 changes this plan.
        ui->db_lsh->setText(QString::number(outcome.serial));
        m_shownPlanNo.clear();
        m_shownTaskNo.clear();
    } else {
        // Any status other than Inserted, Updated or Refused is warned with its message.
        warn(outcome.message);
    }
    refreshList();
    return stored;
}

void PlanOrderForm::deleteRecord()
{
    const QString key = ui->db_lsh->text().trimmed();
    if (key.isEmpty()) {
        inform(QStringLiteral("对不起，请您先选中要删除的数据！"));
        return;
    }
    // The question comes before the right test, so without the right a confirmed delete ends
    // silently.
    if (!MessageLayer::question(this, Caption,
                                QStringLiteral("您确定要删除“") + field(PlanNoField)->text() +
                                    QStringLiteral("”的数据吗？")))
        return;
    if (!HasFunctionRight(FunctionRight::DeletePlan))
        return;
    // A key that is not a serial gives the warning with an empty reason.
    const std::optional<qlonglong> serial = PlanOrders::serialOf(key);
    QString error;
    if (!serial || !PlanOrders::remove(*serial, &error)) {
        warn(QStringLiteral("计划单删除失败：") + error);
        return;
    }
    rowDeleted();
}

void PlanOrderForm::rowDeleted()
{
    // Cleared here first because addRecord may return early, when the right is missing or the
    // preview fails.
    refreshList();
    // The fields no longer describe a stored plan, also when 添加 is refused below.
    ui->db_lsh->clear();
    m_loaded = {};
    m_shownPlanNo.clear();
    m_shownTaskNo.clear();
    addRecord();
}

void PlanOrderForm::lookUp(const QString &column)
{
    // The column must be both one of PlanOrders::columns() and one of LookupSources.
    const int index = PlanOrders::columns().indexOf(column);
    for (const LookupSource &source : LookupSources) {
        if (column != QString::fromUtf8(source.column))
            continue;
        const LookupList::Request request = LookupList::captioned({QString::fromUtf8(source.table),
                                                                   QString::fromUtf8(source.code),
                                                                   QString::fromUtf8(source.name),
                                                                   QString::fromUtf8(source.mnemonic),
                                                                   {},
                                                                   {}});
        // Closing the list without a choice leaves the field as it was.
        std::optional<QString> chosen;
        {
            LookupListForm form(request, this);
            // The list form is destroyed before the field is set. An accepted list without a
            // choice gives an empty string, which empties the field.
            if (ModalRunner::run(form) == QDialog::Accepted)
                chosen = form.chosen().value_or(QString());
        }
        if (chosen)
            EntryLimits::showWhole(field(index), index == GoodsField ? chosen->trimmed() : *chosen,
                                   m_designedLimits.value(index));
        // Only 业务类别 gets focus back after a look-up.
        if (index == BusinessTypeField)
            fieldWidget(index)->setFocus();
        return;
    }
}

void PlanOrderForm::advanceFromField(int index)
{
    // Enter on 是否完成 does nothing.
    if (index == FinishedField)
        return;
    if (index == RemarkField) {
        // The next plan is prepared only once this one is stored: a refused save keeps what was typed.
        if (save())
            addRecord();
        return;
    }
    // Otherwise focus moves to the next widget in column order.
    fieldWidget(index + 1)->setFocus();
}

bool PlanOrderForm::enterPressed(QObject *watched)
{
    // The watched object may be either a field's widget or its line edit.
    for (int i = 0; i < PlanOrders::columns().size(); ++i) {
        if (watched == fieldWidget(i) || watched == field(i)) {
            advanceFromField(i);
            return true;
        }
    }
    return false;
}

void PlanOrderForm::keyPressEvent(QKeyEvent *event)
{
    // Keys go to the Enter navigation first; only the ones it does not take reach QDialog.
    if (!PassFormKeyToEnterKeyNavigate(this, event))
        QDialog::keyPressEvent(event);
}

int ShowPlanOrderForm(QWidget *parent)
{
    PlanOrderForm form(parent);
    // Runs the form modally and returns the dialog's result.
    return ModalRunner::run(form);
}

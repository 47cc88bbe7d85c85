#include "weighing/screen/weighingactions.h"

#include "frame/errorlog.h"
#include "frame/rightcodes.h"
#include "platform/messagelayer.h"
#include "weighing/records/platelookup.h"
#include "weighing/screen/weighingrecordactions.h"

namespace {

// Clears a flag on every way out, so one failed save never blocks the next.
class FlagScope
{
public:
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
};

QString controlOfColumn(const QString &column)
{
    for (const auto &[control, c] : EntryFields::storedFields()) {
        if (c == column)
            return control;
    }
    return {};
}

} // namespace

WeighingActions::WeighingActions(Hooks hooks) : m_hooks(std::move(hooks)) {}

void WeighingActions::tell(const QString &text, Mode mode, const QString &focusControl)
{
    if (mode == Mode::Automatic) {
        if (m_hooks.status)
            m_hooks.status(text);
        WriteErrorLog(std::nullopt, QStringLiteral("Tfmweight_check_bf=>自动称重"), text);
        return;
    }
    MessageLayer::warning(m_hooks.parent, QString(), text);
    if (!focusControl.isEmpty() && m_hooks.focus)
        m_hooks.focus(focusControl);
}

void WeighingActions::applyNumbers(const EntryNumbers &before, const EntryNumbers &after,
                                   const RecalcOutcome &outcome, Mode mode)
{
    EntryFields::writeNumbers(before, after, m_hooks.write);
    if (outcome.planWarning)
        warnPlanReached(mode);
}

void WeighingActions::warnPlanReached(Mode mode)
{
    if (mode == Mode::Automatic)
        tell(QString::fromUtf8(PlanNearlyDoneMessage), mode);
    else
        MessageLayer::showMessage(m_hooks.parent, QString::fromUtf8(PlanNearlyDoneMessage));
}

bool WeighingActions::take(TakeKind kind, const QString &scale, Mode mode, const QString &reading)
{
    const QString value =
        reading.isEmpty()
            ? m_hooks.read(scale == QLatin1String("2") ? QStringLiteral("Edit17") : QStringLiteral("Edit14"))
            : reading;
    const EntryNumbers before = EntryFields::readNumbers(m_hooks.read);
    EntryNumbers e = before;
    RecalcOutcome outcome;
    const TakeResult r =
        TakeWeight(kind, scale, m_hooks.read(QStringLiteral("db_biahao")), value, e, calc, Plan, &outcome);
    if (!r.taken) {
        tell(r.refusal, mode, r.focusPlate ? QStringLiteral("db_biahao") : QString());
        return false;
    }
    if (m_hooks.setTakeState)
        m_hooks.setTakeState(QStringLiteral("1"));
    if (m_hooks.showSource)
        m_hooks.showSource(scale == QLatin1String("2") ? 2 : 1);
    applyNumbers(before, e, outcome, mode);
    return true;
}

void WeighingActions::takeForCounting(const QString &control)
{
    const SampleTake t = TakeForCounting(m_hooks.read(QStringLiteral("Edit14")), calc.weightDecimals);
    if (!t.refusal.isEmpty()) {
        tell(t.refusal, Mode::Manual);
        return;
    }
    m_hooks.write(control, t.value);
    keyUp(control);
}

void WeighingActions::keyUp(const QString &control)
{
    const std::optional<EntryChange> change = EntryFields::changeOf(control);
    if (!change)
        return;
    const EntryNumbers before = EntryFields::readNumbers(m_hooks.read);
    EntryNumbers e = before;
    const RecalcOutcome outcome =
        ApplyEntryChange(*change, e, calc, Plan, m_hooks.read(QStringLiteral("db_danjia")));
    applyNumbers(before, e, outcome, Mode::Manual);
}

bool WeighingActions::save(Mode mode)
{
    if (m_saving) {
        // Only an automatic request can arrive while a save runs (a manual one's message is open).
        tell(QStringLiteral("上一次保存还没有完成，本次保存没有进行。"), Mode::Automatic);
        return false;
    }
    FlagScope busy(m_saving);

    SaveContext cx;
    cx.weightDecimals = calc.weightDecimals;
    cx.amountDecimals = calc.amountDecimals;
    cx.weightUnitText = weightUnitText;
    cx.unitPrice = calc.unitPrice;
    cx.planState = Plan.PlanState;
    cx.moneyToCapital = m_hooks.moneyToCapital;
    if (!m_saveRunner)
        m_saveRunner = std::make_unique<WeighingSaveRunner>();
    WeighingEntry entry = EntryFields::readEntry(m_hooks.read);
    entry.loadedPlate = m_loadedPlate;
    entry.loadedGross = m_loadedGross;
    entry.loadedTare = m_loadedTare;
    const SaveOutcome r = m_saveRunner->save(entry, cx, [this](bool waiting) {
        if (m_hooks.status)
            m_hooks.status(waiting ? QStringLiteral("正在保存，等待其他磅站释放数据库……") : QString());
    });
    if (r.status == SaveOutcome::Status::Refused) {
        tell(r.message, mode, controlOfColumn(r.focusColumn));
        return false;
    }
    if (r.status == SaveOutcome::Status::Failed) {
        if (mode == Mode::Automatic)
            tell(QStringLiteral("自动称重保存失败：") + r.message, mode);
        else
            MessageLayer::warning(m_hooks.parent, QStringLiteral("保存失败"), r.message);
        return false;
    }

    LastSavedTicketNo = r.ticketNo;
    // Another station's weighings may have finished the plan since the operator's figures were worked out.
    if (r.planCompleted && Plan.PlanState != QLatin1String("2"))
        warnPlanReached(mode);
    Plan.PlanDone = Plan.PlanWillDone;
    m_hooks.write(QStringLiteral("ed_jwc"), QString());
    m_hooks.write(QStringLiteral("ed_ywc"), Plan.PlanDone);
    if (m_hooks.afterSave)
        m_hooks.afterSave(r);
    if (mode == Mode::Automatic && m_hooks.status)
        m_hooks.status(QStringLiteral("自动称重已保存，磅单号：") + r.ticketNo);
    return true;
}

void WeighingActions::autoTake(int indicator, const QString &reading)
{
    if (m_saving) {
        tell(QStringLiteral("上一次保存还没有完成，本次自动取重没有进行。"), Mode::Automatic);
        return;
    }
    // Either indicator's reading is taken by the rules of 取重量: it fills the weight the entry lacks,
    // so a loaded first pass gets its second weight and keeps its stored one (the larger of the two is
    // the gross, whichever was weighed first).
    if (!take(TakeKind::Decide, QString::number(indicator), Mode::Automatic, reading))
        return;
    save(Mode::Automatic);
}

void WeighingActions::rememberLoadedRecord(const QHash<QString, QVariant> &record)
{
    m_loadedPlate = record.value(QStringLiteral("车号")).toString();
    m_loadedGross = record.value(QStringLiteral("毛重"));
    m_loadedTare = record.value(QStringLiteral("皮重"));
    m_loadedNumbers.clear();
    for (const QString &control : PlateLookup::loadedNumberControls())
        m_loadedNumbers.insert(control, m_hooks.read(control));
}

void WeighingActions::startFreshRecord()
{
    const bool recordLoaded = !m_hooks.read(QStringLiteral("Edit42")).trimmed().isEmpty();
    bool cleared = false;
    if (recordLoaded) {
        for (auto it = m_loadedNumbers.cbegin(); it != m_loadedNumbers.cend(); ++it) {
            if (!it.value().isEmpty() && m_hooks.read(it.key()) == it.value()) {
                m_hooks.write(it.key(), QString());
                cleared = true;
            }
        }
    }
    m_loadedNumbers.clear();
    m_loadedPlate.clear();
    m_loadedGross = m_loadedTare = QVariant();
    m_hooks.write(QStringLiteral("Edit41"), QString());
    m_hooks.write(QStringLiteral("Edit42"), QString());
    // What was worked out from a weight that went is worked out again from what is left.
    if (cleared)
        keyUp(QStringLiteral("db_maozhong"));
}

namespace {

const QStringList &planControls()
{
    static const QStringList controls = {QStringLiteral("db_jhdh"), QStringLiteral("db_ranwuhao"),
                                         QStringLiteral("ed_jhdh"), QStringLiteral("ed_rwh"),
                                         QStringLiteral("ed_jhsl"), QStringLiteral("ed_ywc"),
                                         QStringLiteral("ed_jwc"),  QStringLiteral("ed_sy")};
    return controls;
}

} // namespace

void WeighingActions::attachLoadedPlan()
{
    Plan = PlanProgress();
    const QString task = m_hooks.read(QStringLiteral("db_ranwuhao")).trimmed();
    if (task.isEmpty()) {
        detachPlan();
        return;
    }
    m_hooks.write(QStringLiteral("ed_rwh"), task);
    m_hooks.write(QStringLiteral("ed_jhdh"), m_hooks.read(QStringLiteral("db_jhdh")));
    Plan.PlanQuantity = m_hooks.read(QStringLiteral("ed_jhsl"));
    Plan.PlanDone = m_hooks.read(QStringLiteral("ed_ywc"));
    m_hooks.write(QStringLiteral("ed_jwc"), QString());
    m_hooks.write(QStringLiteral("ed_sy"), QString());
}

void WeighingActions::detachPlan(TaskField task)
{
    Plan = PlanProgress();
    for (const QString &control : planControls()) {
        if (task == TaskField::Clear || control != QLatin1String("db_ranwuhao"))
            m_hooks.write(control, QString());
    }
}

void WeighingActions::deleteSelected(const QList<qlonglong> &serials)
{
    if (serials.isEmpty()) {
        MessageLayer::warning(m_hooks.parent, QString(), QStringLiteral("请选择称重数据记录！"));
        return;
    }
    if (!MessageLayer::question(m_hooks.parent, QStringLiteral("提示"), deleteQuestion(serials)))
        return;
    const bool right107 = m_hooks.hasRight && m_hooks.hasRight(FunctionRight::DeleteRecord);
    const bool right108 = m_hooks.hasRight && m_hooks.hasRight(FunctionRight::DeleteUnfinished);
    const DeleteOutcome r = DeleteWeighingRecords(serials, right107, right108);
    if (m_hooks.relist)
        m_hooks.relist();
    if (r.deleted > 0)
        MessageLayer::information(m_hooks.parent, QString(), deleteMessage(r));
    else
        MessageLayer::warning(m_hooks.parent, QString(), deleteMessage(r));
}

void WeighingActions::storeTare()
{
    const bool right102 = m_hooks.hasRight && m_hooks.hasRight(FunctionRight::StoreNewTare);
    const bool right103 = m_hooks.hasRight && m_hooks.hasRight(FunctionRight::ChangeStoredTare);
    const StoreTareOutcome r = StoreTare(m_hooks.read(QStringLiteral("db_biahao")),
                                         m_hooks.read(QStringLiteral("db_pizhong")), right102, right103);
    if (r.status == StoreTareOutcome::Status::Refused || r.status == StoreTareOutcome::Status::NotPermitted) {
        tell(r.message, Mode::Manual, r.focusControl);
        return;
    }
    if (r.status == StoreTareOutcome::Status::Failed) {
        MessageLayer::warning(m_hooks.parent, QStringLiteral("存皮失败"), r.message);
        return;
    }
    if (m_hooks.newEntry)
        m_hooks.newEntry();
}

void WeighingActions::storePieceWeight()
{
    const PieceWeightOutcome r =
        StorePieceWeight(m_hooks.read(QStringLiteral("db_pinming")), m_hooks.read(QStringLiteral("db_djzl")));
    if (!r.stored) {
        tell(r.message, Mode::Manual, QStringLiteral("db_pinming"));
        return;
    }
    m_hooks.write(QStringLiteral("db_djzl"), r.unitWeight);
}

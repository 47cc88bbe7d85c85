#include "weighing/screen/weighingactions.h"

#include "frame/errorlog.h"
#include "frame/rightcodes.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/records/platelookup.h"
#include "weighing/screen/numberfields.h"
#include "weighing/screen/weighingrecordactions.h"

#include <utility>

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

} // namespace

using namespace EntryBoundary;

WeighingActions::WeighingActions(Hooks hooks) : m_hooks(std::move(hooks)) {}

void WeighingActions::tell(const QString &text, Mode mode, const QString &focusControl)
{
    if (mode == Mode::Automatic) {
        if (m_hooks.status)
            m_hooks.status(text);
        if (text != m_lastAutoLogged)
            WriteErrorLog(std::nullopt, QStringLiteral("Tfmweight_check_bf=>自动称重"), text);
        m_lastAutoLogged = text;
        return;
    }
    MessageLayer::warning(m_hooks.parent, QString(), text);
    if (!focusControl.isEmpty() && m_hooks.focus)
        m_hooks.focus(focusControl);
}

EntryValues WeighingActions::values() const
{
    return readValues(m_hooks.read, rules, unitPrice, false).values;
}

EntryFigures WeighingActions::recalculate(Mode mode)
{
    const EntryFigures figures = CalculateEntry(values(), rules);
    showFigures(figures, m_hooks.read, m_hooks.write);
    if (figures.planWorkedOut && figures.ok()) {
        PlanState = figures.planReached ? QStringLiteral("2") : QStringLiteral("1");
        if (figures.planReached)
            warnPlanReached(mode);
    }
    return figures;
}

bool WeighingActions::holdsNumberOrNothing(const QString &control)
{
    const QString message = NumberFields::checkComplete(control, m_hooks.read(control));
    if (message.isEmpty())
        return true;
    tell(message, Mode::Manual, control);
    return false;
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
    const QString display =
        reading.isEmpty()
            ? m_hooks.read(scale == QLatin1String("2") ? QStringLiteral("Edit17") : QStringLiteral("Edit14"))
            : reading;
    const EntryValues before = values();
    TakenWeights weights{before.gross, before.tare};
    const TakeResult r = TakeWeight(kind, scale, m_hooks.read(QStringLiteral("db_biahao")),
                                    readingOf(display, rules.weightDecimals), weights);
    if (!r.taken) {
        m_takeRefusal = r.refusal;
        tell(r.refusal, mode, r.focusPlate ? QStringLiteral("db_biahao") : QString());
        return false;
    }
    if (m_hooks.setTakeState)
        m_hooks.setTakeState(TakeState::Taken);
    m_takenFrom = scale == QLatin1String("2") ? 2 : 1;
    m_takenReading = display;
    if (m_hooks.showSource)
        m_hooks.showSource(m_takenFrom);
    if (weights.grossChanged)
        m_hooks.write(QStringLiteral("db_maozhong"), weightText(weights.gross));
    if (weights.tareChanged)
        m_hooks.write(QStringLiteral("db_pizhong"), weightText(weights.tare));
    if (r.clearsDeductions) {
        m_hooks.write(QStringLiteral("db_baozhuang"), QString());
        m_hooks.write(QStringLiteral("db_lingkou"), QString());
    }
    recalculate(mode);
    return true;
}

void WeighingActions::takeForCounting(const QString &control)
{
    const SampleTake t =
        TakeForCounting(readingOf(m_hooks.read(QStringLiteral("Edit14")), rules.weightDecimals));
    if (!t.value) {
        tell(t.refusal, Mode::Manual);
        return;
    }
    m_hooks.write(control, weightText(*t.value));
    keyUp(control);
}

void WeighingActions::countPieces()
{
    const int wd = rules.weightDecimals;
    const std::optional<FixedPoint> sample = numberOf(m_hooks.read(QStringLiteral("db_yangben")), wd);
    const std::optional<FixedPoint> piece =
        PieceWeight(sample.value_or(FixedPoint()), numberOf(m_hooks.read(QStringLiteral("db_ybsl")), wd), wd);
    // A sample of no pieces says nothing about one piece: the weight stays as it was.
    if (piece)
        m_hooks.write(QStringLiteral("db_djzl"), weightText(*piece));
}

void WeighingActions::countGoods(bool zeroWithoutGoods)
{
    const int wd = rules.weightDecimals;
    const std::optional<FixedPoint> goods = numberOf(m_hooks.read(QStringLiteral("db_hwzl")), wd);
    if (!goods || !goods->isPositive()) {
        if (zeroWithoutGoods)
            m_hooks.write(QStringLiteral("db_hwsl"), QStringLiteral("0"));
        return;
    }
    const std::optional<FixedPoint> count =
        GoodsCount(*goods, numberOf(m_hooks.read(QStringLiteral("db_djzl")), wd), wd);
    if (count)
        m_hooks.write(QStringLiteral("db_hwsl"), count->at(0).toText(8));
}

void WeighingActions::keyUp(const QString &control)
{
    const std::optional<EntryFields::EntryChange> change = EntryFields::changeOf(control);
    if (!change)
        return;
    using C = EntryFields::EntryChange;
    const int wd = rules.weightDecimals;
    const auto text = [this](const char *name) { return m_hooks.read(QString::fromLatin1(name)); };
    switch (*change) {
    case C::Gross:
    case C::PlanNo:
    case C::Tare: {
        // Without both weights there is no net: what was deducted from the last one goes.
        const EntryValues v = values();
        if (!v.gross.isPositive() || !v.tare.isPositive()) {
            m_hooks.write(QStringLiteral("db_baozhuang"), QString());
            m_hooks.write(QStringLiteral("db_lingkou"), QString());
        }
        break;
    }
    case C::UnitPrice:
        // The price typed is the entry's; an empty 单价 (a key that typed nothing, a price rubbed out) is
        // no price of its own, and the amount follows the price kept for every vehicle.
        break;
    case C::SampleWeight:
    case C::SampleCount:
        if (text(*change == C::SampleWeight ? "db_yangben" : "db_ybsl").isEmpty())
            return;
        countPieces();
        countGoods();
        if (*change == C::SampleCount)
            return;
        break;
    case C::UnitWeight:
        // Rewriting the text at each key would turn 0.2 into 0.20 before the 5 of 0.25 is typed.
        m_unitWeightTyped = true;
        if (const std::optional<FixedPoint> unit = numberOf(text("db_djzl"), wd); unit && unit->isPositive())
            countGoods();
        return;
    case C::GoodsWeight:
        if (text("db_hwzl").isEmpty())
            return;
        if (!text("db_djzl").trimmed().isEmpty())
            countGoods(true);
        break;
    case C::Packaging:
    case C::Deduction:
    case C::Pieces:
    case C::GoodsCount:
        break;
    }
    recalculate();
}

void WeighingActions::unitWeightLeft()
{
    if (!std::exchange(m_unitWeightTyped, false))
        return;
    const QString unitWeight = QStringLiteral("db_djzl");
    // A weight finer than the station's shows as the station keeps it (0.4 at whole kilograms is 0).
    if (const std::optional<FixedPoint> unit = numberOf(m_hooks.read(unitWeight), rules.weightDecimals))
        m_hooks.write(unitWeight, weightText(*unit));
}

bool WeighingActions::save(Mode mode)
{
    if (m_saving) {
        // Only an automatic request can arrive while a save runs (a manual one's message is open).
        tell(QStringLiteral("上一次保存还没有完成，本次保存没有进行。"), Mode::Automatic);
        return false;
    }
    FlagScope busy(m_saving);

    // A tool button takes no focus: 单件重量 typed just before shows what is stored.
    unitWeightLeft();
    const EntryReading entry = readEntry(m_hooks.read, rules, unitPrice);
    if (!entry.refusal.isEmpty()) {
        m_saveProblem = entry.refusal;
        tell(entry.refusal, mode, entry.control);
        return false;
    }
    // The screen shows the figures the save stores, whatever changed without a key-up.
    showFigures(CalculateEntry(entry.entry.values, rules), m_hooks.read, m_hooks.write);

    SaveContext cx;
    cx.rules = rules;
    cx.weightUnitText = weightUnitText;
    cx.planState = PlanState;
    if (!m_saveRunner)
        m_saveRunner = std::make_unique<WeighingSaveRunner>();
    WeighingEntry saved = entry.entry;
    saved.loadedPlate = m_loadedPlate;
    saved.loadedGross = m_loadedGross;
    saved.loadedTare = m_loadedTare;
    const SaveOutcome r = m_saveRunner->save(saved, cx, [this](bool waiting) {
        if (m_hooks.status)
            m_hooks.status(waiting ? QStringLiteral("正在保存，等待其他磅站释放数据库……") : QString());
    });
    m_saveProblem = r.message;
    if (r.status == SaveOutcome::Status::Refused) {
        tell(r.message, mode, EntryFields::controlOf(r.focusColumn));
        return false;
    }
    if (r.status == SaveOutcome::Status::Failed) {
        if (mode == Mode::Automatic)
            tell(QStringLiteral("自动称重保存失败：") + r.message, mode);
        else
            MessageLayer::warning(m_hooks.parent, QStringLiteral("保存失败"), r.message);
        return false;
    }

    m_saveProblem.clear();
    m_lastAutoLogged.clear();
    LastSavedTicketNo = r.ticketNo;
    // A price the operator typed and saved with is the price of the vehicles that follow.
    if (const std::optional<FixedPoint> typed =
            numberOf(m_hooks.read(QStringLiteral("db_danjia")), FixedPoint::ColumnDecimals))
        unitPrice = *typed;
    // Another station's weighings may have finished the plan since the operator's figures were worked out.
    if (r.planCompleted && PlanState != QLatin1String("2"))
        warnPlanReached(mode);
    // What this weighing completes of the plan is now done.
    m_hooks.write(QStringLiteral("ed_ywc"), m_hooks.read(QStringLiteral("ed_jwc")));
    m_hooks.write(QStringLiteral("ed_jwc"), QString());
    if (m_hooks.afterSave)
        m_hooks.afterSave(r);
    m_takenFrom = 0;
    m_takenReading.clear();
    if (mode == Mode::Automatic && m_hooks.status)
        m_hooks.status(QStringLiteral("自动称重已保存，磅单号：") + r.ticketNo);
    return true;
}

WeighingActions::AutoResult WeighingActions::autoTake(int indicator, const QString &reading)
{
    // The request comes again with the next reading; a save that runs now is not interrupted.
    if (m_saving)
        return {AutoResult::Status::Busy, {}};
    // Either indicator's reading is taken by the rules of 取重量: it fills the weight the entry lacks,
    // so a loaded first pass gets its second weight and keeps its stored one (the larger of the two is
    // the gross, whichever was weighed first).
    if (!take(TakeKind::Decide, QString::number(indicator), Mode::Automatic, reading))
        return {AutoResult::Status::NotTaken, m_takeRefusal};
    return autoSaveAgain();
}

WeighingActions::AutoResult WeighingActions::autoSaveAgain()
{
    if (m_saving)
        return {AutoResult::Status::Busy, {}};
    if (save(Mode::Automatic))
        return {AutoResult::Status::Stored, {}};
    return {AutoResult::Status::NotSaved, m_saveProblem};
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
    PlanState.clear();
    const QString task = m_hooks.read(QStringLiteral("db_ranwuhao")).trimmed();
    if (task.isEmpty()) {
        detachPlan();
        return;
    }
    m_hooks.write(QStringLiteral("ed_rwh"), task);
    m_hooks.write(QStringLiteral("ed_jhdh"), m_hooks.read(QStringLiteral("db_jhdh")));
    m_hooks.write(QStringLiteral("ed_jwc"), QString());
    m_hooks.write(QStringLiteral("ed_sy"), QString());
}

void WeighingActions::detachPlan(TaskField task)
{
    PlanState.clear();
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
    const QString tare = QStringLiteral("db_pizhong");
    if (!holdsNumberOrNothing(tare))
        return;
    const StoreTareOutcome r =
        StoreTare(m_hooks.read(QStringLiteral("db_biahao")),
                  numberOf(m_hooks.read(tare), rules.weightDecimals), right102, right103);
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
    unitWeightLeft();
    const QString unitWeight = QStringLiteral("db_djzl");
    if (!holdsNumberOrNothing(unitWeight))
        return;
    // The weight of one piece as the field shows it: finer than the station's weights, as a piece may be.
    const std::optional<FixedPoint> unit = numberOf(m_hooks.read(unitWeight), FixedPoint::ColumnDecimals);
    const PieceWeightOutcome r = StorePieceWeight(m_hooks.read(QStringLiteral("db_pinming")), unit);
    if (!r.stored) {
        tell(r.message, Mode::Manual, QStringLiteral("db_pinming"));
        return;
    }
    if (!unit)
        m_hooks.write(unitWeight, plainText(r.unitWeight));
}

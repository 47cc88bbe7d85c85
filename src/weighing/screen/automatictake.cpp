/*
 * Decides, for each reading an indicator reports, whether automatic weighing takes it now, waits,
 * asks or retries, and keeps that state between requests. request works through in order: a take
 * whose save did not store, retried by its own indicator after m_retryAfterMs while the entry
 * still shows it; an indicator waiting for a plate until a new plate look-up; and, with two
 * indicators, which one the plate belongs to. finish turns each take's result into that state,
 * while answered, dismissed and stored are how the screen reports the operator's choice, a
 * dismissed question and a stored record.
 */
#include "weighing/screen/automatictake.h"

#include <QScopedValueRollback>

namespace {

int slot(int indicator)
{
    // Indicator 2 uses the second slot of m_waitsForPlate; any other number, 1 included, uses the
    // first.
    return indicator == 2 ? 1 : 0;
}

} // namespace

QString AutomaticTake::questionText(const QString &plate)
{
    return QStringLiteral("1#、2#都有车辆停稳在秤上：车号%1是哪一台磅上的车？请选择1#或2#。").arg(plate);
}

QString AutomaticTake::waitsForPlateText(int indicator)
{
    return QStringLiteral("%1#自动称重：车辆已停稳，还没有车号。请输入车号并按回车，回车后自动取重。")
        .arg(indicator);
}

QString AutomaticTake::waitsForOtherText(int indicator, const QString &plate)
{
    // 3 - indicator names the other one: 1 gives 2, and 2 gives 1.
    return QStringLiteral("%1#自动称重：%2#也有车辆在秤上，等两台车都停稳后再问车号%3是1#还是2#的车。")
        .arg(indicator)
        .arg(3 - indicator)
        .arg(plate);
}

QString AutomaticTake::notSavedText(int indicator, const QString &why)
{
    return QStringLiteral("%1#自动称重：本车没有保存：%2 车辆仍在秤上，将自动再次保存（也可按保存）。")
        .arg(indicator)
        .arg(why);
}

void AutomaticTake::request(int indicator, const QString &reading)
{
    // A save that waits lets readings in; they ask again once it is over.
    if (m_asking || m_running || m_hooks.saving())
        return;
    const QString plate = m_hooks.plate();

    // An entry that still shows the take whose save did not store is saved again, as it stands, by the
    // indicator it came from; the other indicator's vehicle waits for the entry to be free.
    if (m_unsaved && (m_unsaved->plate != plate || m_unsaved->weights != m_hooks.weights()))
        m_unsaved.reset();
    if (m_unsaved) {
        if (m_unsaved->indicator != indicator || m_unsaved->since.elapsed() < m_retryAfterMs)
            return;
        const QScopedValueRollback<bool> running(m_running, true);
        finish(indicator, m_hooks.saveAgain());
        return;
    }

    std::optional<int> &waits = m_waitsForPlate[slot(indicator)];
    if (waits) {
        // The wait ends only once a plate is entered and the look-up count differs from the one
        // recorded when the wait began.
        if (!m_hooks.plateEntered() || m_hooks.plateLookUps() == *waits)
            return;
        waits.reset();
    }

    if (m_hooks.twoIndicators() && !plate.isEmpty()) {
        // A choice made for another plate no longer applies.
        if (m_choice && m_choice->plate != plate)
            m_choice.reset();
        if (m_choice && m_choice->indicator != indicator)
            return;
        if (!m_choice) {
            // With no choice yet, the other indicator decides: none lets this take go on, settling
            // waits, and ready asks which indicator the plate belongs to, holding every request
            // until it is answered or dismissed.
            switch (m_hooks.standing(3 - indicator)) {
            case AutoStanding::None:
                break;
            case AutoStanding::Settling:
                m_hooks.status(waitsForOtherText(indicator, plate));
                return;
            case AutoStanding::Ready:
                m_asking = true;
                m_hooks.status(questionText(plate));
                m_hooks.ask(plate);
                return;
            }
        }
    }

    // m_running also turns away requests arriving while take runs, such as those let through
    // during a save's wait.
    const QScopedValueRollback<bool> running(m_running, true);
    finish(indicator, m_hooks.take(indicator, reading));
}

void AutomaticTake::finish(int indicator, const WeighingActions::AutoResult &result)
{
    using Status = WeighingActions::AutoResult::Status;
    switch (result.status) {
    case Status::Stored:
    case Status::Busy:
        break;
    case Status::NotTaken:
        waitForPlate(indicator);
        if (!m_hooks.plate().isEmpty())
            m_hooks.status(QStringLiteral("%1#自动称重：没有取重：%2 改正后请在车号处按回车。")
                               .arg(indicator)
                               .arg(result.message));
        break;
    case Status::NotSaved:
        // The plate and weights shown now identify the take to retry, and the started timer
        // measures the retry delay.
        m_unsaved = Unsaved{indicator, m_hooks.plate(), m_hooks.weights(), {}};
        m_unsaved->since.start();
        m_hooks.status(notSavedText(indicator, result.message));
        break;
    }
}

void AutomaticTake::waitForPlate(int indicator)
{
    // The current look-up count is recorded; request compares it with the count at each later
    // call.
    m_waitsForPlate[slot(indicator)] = m_hooks.plateLookUps();
    m_hooks.status(waitsForPlateText(indicator));
}

void AutomaticTake::answered(int indicator)
{
    m_asking = false;
    m_choice = Choice{indicator, m_hooks.plate()};
    m_hooks.status(QStringLiteral("自动称重：车号%1是%2#的车，%2#的车辆停稳后取重。")
                       .arg(m_choice->plate)
                       .arg(indicator));
}

void AutomaticTake::dismissed()
{
    if (!m_asking)
        return;
    m_asking = false;
    const QString plate = m_hooks.plate();
    // Both indicators wait, so neither takes the plate until it is entered again and the question
    // can be asked anew.
    waitForPlate(1);
    waitForPlate(2);
    m_hooks.status(
        QStringLiteral("自动称重：没有选择1#或2#，车号%1没有取重。请在车号处按回车后重新选择。").arg(plate));
}

void AutomaticTake::stored()
{
    // A stored record ends any retry and the plate's choice of indicator.
    m_unsaved.reset();
    m_choice.reset();
}

/*
 * Checks one taken scale reading and applies it to an entry's gross and tare. TakeWeight first
 * refuses a blank plate, then an empty or unreadable reading, and changes `weights` only after
 * both checks pass. A 取重量 take follows takeScaleWeight's rules, while a caption click sets that
 * one weight directly. Every take reports whether the deductions clear: they do when no positive
 * net remains.
 */
#include "weighing/records/takerules.h"

const char *const PlateMissingMessage = "车号不能为空，请输入!";

namespace {

// What a take that names the weight leaves: a net of 0 recalculates for the gross, not for the tare.
bool explicitTakeClears(const TakenWeights &w, bool zeroRecalculates)
{
    // A missing weight leaves no net. With gross 30 and tare 30, a gross take keeps the deductions
    // but a tare take clears them.
    if (!w.gross.isPositive() || !w.tare.isPositive())
        return true;
    const FixedPoint net = w.gross - w.tare;
    return !(net.isPositive() || (net.isZero() && zeroRecalculates));
}

void setGross(TakenWeights &w, const FixedPoint &value)
{
    w.gross = value;
    w.grossChanged = true;
}

void setTare(TakenWeights &w, const FixedPoint &value)
{
    w.tare = value;
    w.tareChanged = true;
}

// 取重量: with one weight present the larger of the two becomes the gross, whichever came first.
bool takeScaleWeight(TakenWeights &w, const FixedPoint &v)
{
    // These are copies taken before the take, because the branches below still compare against the
    // old values after setGross or setTare has changed `w`.
    const FixedPoint g = w.gross;
    const FixedPoint t = w.tare;
    if (!t.isPositive() && !g.isPositive()) {
        setTare(w, FixedPoint::zero(v.decimals()));
        setGross(w, v);
    } else if (!t.isPositive()) {
        if (v < g) {
            setTare(w, v);
        } else if (v > g) {
            setTare(w, g);
            setGross(w, v);
        }
    } else if (!g.isPositive()) {
        if (v < t) {
            setGross(w, t);
            setTare(w, v);
        } else if (v > t) {
            setGross(w, v);
        }
    } else {
        // With both weights present, a reading below the tare becomes the tare and one above the
        // tare becomes the gross. So gross 30, tare 12 and a reading of 20 give gross 20.
        if (v < t)
            setTare(w, v);
        if (v > t || v > g)
            setGross(w, v);
    }
    // Gross 30, tare 0 and a reading of 30 change nothing, and the deductions still clear.
    return !(w.gross.isPositive() && w.tare.isPositive() && (w.gross - w.tare).isPositive());
}

} // namespace

TakeResult TakeWeight(TakeKind kind, const QString &scale, const QString &plate, const ScaleReading &reading,
                      TakenWeights &weights)
{
    TakeResult r;
    // The plate is checked before the reading, so when both are missing the operator is sent to
    // the plate.
    if (plate.trimmed().isEmpty()) {
        r.refusal = QString::fromUtf8(PlateMissingMessage);
        r.focusPlate = true;
        return r;
    }
    if (reading.state == ScaleReading::State::Empty) {
        r.refusal = scale + QStringLiteral("#没有称重数据，请先称重!");
        return r;
    }
    if (reading.state == ScaleReading::State::NotANumber) {
        r.refusal = reading.unreadable;
        return r;
    }
    switch (kind) {
    case TakeKind::Decide:
        r.clearsDeductions = takeScaleWeight(weights, reading.value);
        break;
    case TakeKind::Gross:
        setGross(weights, reading.value);
        r.clearsDeductions = explicitTakeClears(weights, true);
        break;
    case TakeKind::Tare:
        setTare(weights, reading.value);
        r.clearsDeductions = explicitTakeClears(weights, false);
        break;
    }
    r.taken = true;
    return r;
}

SampleTake TakeForCounting(const ScaleReading &reading)
{
    SampleTake t;
    if (reading.state == ScaleReading::State::Empty)
        t.refusal = QStringLiteral("没有称重数据，请先称重!");
    else if (reading.state == ScaleReading::State::NotANumber)
        t.refusal = reading.unreadable;
    else
        t.value = reading.value;
    return t;
}

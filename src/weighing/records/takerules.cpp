#include "weighing/records/takerules.h"

using namespace WeighingCalc;

const char *const PlateMissingMessage = "车号不能为空，请输入!";

namespace {

TakeFollowUp afterExplicitTake(const QString &gross, const QString &tare, int decimals, bool zeroRecalculates)
{
    if (readNumber(gross) > 0 && readNumber(tare) > 0) {
        const double net = netDifference(gross, tare, decimals);
        if (net > 0 || (net == 0 && zeroRecalculates))
            return TakeFollowUp::Recalculate;
        return TakeFollowUp::ClearDeductions;
    }
    return TakeFollowUp::ClearDerived;
}

// The text of a reading that cannot be read as a number, as the conversion reports it.
QString notANumber(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text.trimmed());
}

// The reading formatted with the weight decimals, or empty with the conversion's message.
QString formattedReading(const QString &reading, int decimals, QString *refusal)
{
    bool isNumber = false;
    const double value = readNumber(reading, &isNumber);
    if (!isNumber) {
        *refusal = notANumber(reading);
        return {};
    }
    return formatFixed(value, decimals);
}

} // namespace

TakeFollowUp TakeAsGross(QString &gross, QString &tare, const QString &w, int decimals)
{
    gross = w;
    return afterExplicitTake(gross, tare, decimals, true);
}

TakeFollowUp TakeAsTare(QString &gross, QString &tare, const QString &w, int decimals)
{
    tare = w;
    return afterExplicitTake(gross, tare, decimals, false);
}

TakeFollowUp TakeScaleWeight(QString &gross, QString &tare, const QString &w, int decimals)
{
    const double t = readNumber(tare);
    const double g = readNumber(gross);
    const double v = readNumber(w);
    // With one weight present the larger of the two becomes the gross, whichever came first.
    if (t <= 0 && g <= 0) {
        tare = QStringLiteral("0");
        gross = w;
    } else if (t <= 0) {
        if (v < g) {
            tare = w;
        } else if (v > g) {
            tare = gross;
            gross = w;
        }
    } else if (g <= 0) {
        if (v < t) {
            gross = tare;
            tare = w;
        } else if (v > t) {
            gross = w;
        }
    } else {
        if (v < t)
            tare = w;
        if (v > t || v > g)
            gross = w;
    }
    if (readNumber(gross) > 0 && readNumber(tare) > 0 && netDifference(gross, tare, decimals) > 0)
        return TakeFollowUp::Recalculate;
    return TakeFollowUp::ClearDerived;
}

TakeResult TakeWeight(TakeKind kind, const QString &scale, const QString &plate, const QString &reading,
                      EntryNumbers &e, const CalcSettings &s, PlanProgress &plan, RecalcOutcome *recalc)
{
    TakeResult r;
    if (plate.trimmed().isEmpty()) {
        r.refusal = QString::fromUtf8(PlateMissingMessage);
        r.focusPlate = true;
        return r;
    }
    if (reading.trimmed().isEmpty()) {
        r.refusal = scale + QStringLiteral("#没有称重数据，请先称重!");
        return r;
    }
    const QString w = formattedReading(reading, s.weightDecimals, &r.refusal);
    if (w.isEmpty())
        return r;
    switch (kind) {
    case TakeKind::Decide:
        r.followUp = TakeScaleWeight(e.gross, e.tare, w, s.weightDecimals);
        break;
    case TakeKind::Gross:
        r.followUp = TakeAsGross(e.gross, e.tare, w, s.weightDecimals);
        break;
    case TakeKind::Tare:
        r.followUp = TakeAsTare(e.gross, e.tare, w, s.weightDecimals);
        break;
    }
    r.taken = true;
    switch (r.followUp) {
    case TakeFollowUp::Recalculate: {
        const RecalcOutcome out = RecalculateEntry(e, s, plan);
        if (recalc)
            *recalc = out;
        break;
    }
    case TakeFollowUp::ClearDeductions:
        clearDeductions(e);
        break;
    case TakeFollowUp::ClearDerived:
        clearDerivedWeights(e);
        break;
    }
    return r;
}

SampleTake TakeForCounting(const QString &reading, int decimals)
{
    SampleTake t;
    if (reading.trimmed().isEmpty()) {
        t.refusal = QStringLiteral("没有称重数据，请先称重!");
        return t;
    }
    t.value = formattedReading(reading, decimals, &t.refusal);
    return t;
}

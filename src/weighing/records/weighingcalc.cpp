#include "weighing/records/weighingcalc.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

const char *const PlanNearlyDoneMessage = "注意：此单计划任务号即将完成或超额完成！";

namespace WeighingCalc {

namespace {

constexpr int SignificantDigits = 15;

// The value's shortest decimal text as 15 significant digits d0 d1 ... with d0 standing for 10^exponent.
struct DecimalDigits
{
    QString digits;
    int exponent = 0;
    bool negative = false;
};

DecimalDigits decimalDigits(double value)
{
    DecimalDigits d;
    d.negative = std::signbit(value);
    const QString e = QString::number(std::fabs(value), 'e', SignificantDigits - 1);
    const int ePos = e.indexOf(QLatin1Char('e'));
    d.digits = e.left(ePos);
    d.digits.remove(QLatin1Char('.'));
    d.exponent = e.mid(ePos + 1).toInt();
    return d;
}

// Adds one to a text of decimal digits.
QString incremented(QString digits)
{
    for (int i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// Digits of |value| x 10^decimals rounded half away from zero to a whole number.
QString scaledRoundedDigits(const DecimalDigits &d, int decimals)
{
    const int kept = d.exponent + decimals + 1; // digits that stand at or above 10^-decimals
    if (kept < 0)
        return QStringLiteral("0");
    if (kept == 0)
        return d.digits[0] >= QLatin1Char('5') ? QStringLiteral("1") : QStringLiteral("0");
    if (kept >= d.digits.size())
        return d.digits + QString(kept - d.digits.size(), QLatin1Char('0'));
    QString head = d.digits.left(kept);
    if (d.digits[kept] >= QLatin1Char('5'))
        head = incremented(head);
    return head;
}

QString withPoint(QString scaled, int decimals)
{
    while (scaled.size() > 1 && scaled[0] == QLatin1Char('0'))
        scaled.remove(0, 1);
    if (decimals == 0)
        return scaled;
    if (scaled.size() <= decimals)
        scaled = QString(decimals + 1 - scaled.size(), QLatin1Char('0')) + scaled;
    return scaled.left(scaled.size() - decimals) + QLatin1Char('.') + scaled.right(decimals);
}

bool allZeros(const QString &digits)
{
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

} // namespace

QString formatFixed(double value, int decimals, int width)
{
    decimals = std::clamp(decimals, 0, 15);
    if (!std::isfinite(value))
        return QString::asprintf("%*.*f", width, decimals, value);
    const DecimalDigits d = decimalDigits(value);
    const QString scaled = scaledRoundedDigits(d, decimals);
    QString text = withPoint(scaled, decimals);
    if (d.negative && !allZeros(scaled))
        text.prepend(QLatin1Char('-'));
    return text.rightJustified(width, QLatin1Char(' '));
}

double readNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        if (ok)
            *ok = true;
        return 0;
    }
    bool isNumber = false;
    const double v = t.toDouble(&isNumber);
    if (ok)
        *ok = isNumber && std::isfinite(v);
    return isNumber && std::isfinite(v) ? v : 0;
}

double fmt(double value, int decimals)
{
    // Most weight fields of an entry are empty: nothing to round.
    if (value == 0)
        return 0;
    return readNumber(formatFixed(value, decimals));
}

double fmtText(const QString &text, int decimals)
{
    return fmt(readNumber(text), decimals);
}

QString plainNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const DecimalDigits d = decimalDigits(value);
    if (allZeros(d.digits))
        return QStringLiteral("0");
    // All 15 digits written out, then the trailing zeros of the fraction dropped.
    const int decimals = std::max(0, SignificantDigits - 1 - d.exponent);
    QString text = withPoint(scaledRoundedDigits(d, decimals), decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return d.negative ? QLatin1Char('-') + text : text;
}

QString plainSum(std::initializer_list<double> terms)
{
    double sum = 0;
    int decimals = 0;
    for (double t : terms) {
        sum += t;
        const QString text = plainNumber(t);
        const int point = text.indexOf(QLatin1Char('.'));
        decimals = std::max(decimals, point < 0 ? 0 : int(text.size()) - point - 1);
    }
    return plainNumber(readNumber(formatFixed(sum, decimals, 0)));
}

int weightDecimalsFor(const QString &code0404)
{
    bool ok = false;
    const int n = code0404.trimmed().toInt(&ok);
    return ok ? std::clamp(n, 0, 5) : 2;
}

int amountDecimalsFor(const QString &code0413)
{
    const QString c = code0413.trimmed();
    if (c == QLatin1String("1"))
        return 0;
    if (c == QLatin1String("2"))
        return 1;
    return 2;
}

double netDifference(const QString &gross, const QString &tare, int decimals)
{
    return readNumber(plainNumber(fmtText(gross, decimals) - fmtText(tare, decimals)));
}

QString storedNet(const QString &gross, const QString &tare, int decimals)
{
    if (readNumber(gross) <= 0 || readNumber(tare) <= 0)
        return QStringLiteral("0");
    const double net = netDifference(gross, tare, decimals);
    return net > 0 ? formatFixed(net, decimals) : QStringLiteral("0");
}

} // namespace WeighingCalc

using namespace WeighingCalc;

namespace {

QString orZero(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

// The field that the amount is computed from; empty when the basis leaves 金额 alone.
const QString *amountBasisField(const EntryNumbers &e, const QString &basis)
{
    if (basis == QLatin1String("2"))
        return &e.net;
    if (basis == QLatin1String("3"))
        return &e.gross;
    if (basis == QLatin1String("4"))
        return &e.result;
    if (basis == QLatin1String("5"))
        return readNumber(e.goodsWeight) > 0 ? &e.goodsWeight : nullptr;
    if (basis == QLatin1String("6"))
        return &e.pieces;
    return nullptr;
}

void computeAmount(EntryNumbers &e, const CalcSettings &s)
{
    const QString basis = s.amountBasis.trimmed();
    if (basis == QLatin1String("1")) {
        e.amount.clear();
        return;
    }
    const QString *field = amountBasisField(e, basis);
    if (!field || field->trimmed().isEmpty())
        return;
    QString amount = formatFixed(readNumber(*field) * readNumber(s.unitPrice), s.amountDecimals);
    bool minimumIsNumber = false;
    const double minimum = readNumber(s.minimumAmount, &minimumIsNumber);
    if (!s.minimumAmount.trimmed().isEmpty() && minimumIsNumber && readNumber(amount) < minimum)
        amount = s.minimumAmount;
    e.amount = amount;
}

} // namespace

void clearDeductions(EntryNumbers &e)
{
    e.packaging.clear();
    e.deduction.clear();
    e.result.clear();
    e.resultInWords.clear();
}

void clearDerivedWeights(EntryNumbers &e)
{
    clearDeductions(e);
    e.net.clear();
}

RecalcOutcome RecalculateEntry(EntryNumbers &e, const CalcSettings &s, PlanProgress &plan)
{
    RecalcOutcome out;
    const int wd = s.weightDecimals;
    double net = 0;
    if (!e.gross.trimmed().isEmpty() && readNumber(e.gross) > 0)
        net = netDifference(e.gross, orZero(e.tare), wd);
    if (net < 0) {
        clearDeductions(e);
        return out;
    }
    e.net = formatFixed(net, wd);

    const double result = readNumber(plainNumber(net - readNumber(e.packaging) - readNumber(e.deduction)));
    e.result = result < 0 ? QString() : plainNumber(result);

    // The words always name tonnes, whatever unit the station weighs in.
    const double resultTonnes = s.weightUnitKg ? readNumber(e.result) / 1000.0 : readNumber(e.result);
    // No settlement weight has no words either (a bare "吨" would print on the ticket).
    if (s.weightToCapitalTons)
        e.resultInWords = result > 0 ? s.weightToCapitalTons(resultTonnes) : QString();

    plan.PlanQuantity = e.planQuantity.trimmed().isEmpty() ? QStringLiteral("0") : e.planQuantity.trimmed();
    if (plan.PlanDone.trimmed().isEmpty())
        plan.PlanDone = QStringLiteral("0");
    const QString planNo = e.planNo.trimmed();
    if (readNumber(e.result) > 0 && !planNo.isEmpty() && planNo != QLatin1String("0")) {
        const double quantity = readNumber(plan.PlanQuantity);
        const double done = readNumber(plan.PlanDone);
        plan.PlanWillDone = plainSum({readNumber(e.result), done});
        plan.PlanRemaining = plainSum({quantity, -done, -readNumber(e.result)});
        const double remaining = readNumber(plan.PlanRemaining);
        e.planWillDone = plan.PlanWillDone;
        e.planRemaining = plan.PlanRemaining;
        if (remaining > 0 || quantity <= 0) {
            plan.PlanState = QStringLiteral("1");
        } else {
            plan.PlanState = QStringLiteral("2");
            out.planWarning = true;
        }
    }

    computeAmount(e, s);
    return out;
}

void CountPieceWeight(EntryNumbers &e, const CalcSettings &s)
{
    if (readNumber(e.sampleWeight) <= 0)
        return;
    const double count =
        fmtText(e.sampleCount.trimmed().isEmpty() ? QStringLiteral("1") : e.sampleCount, s.weightDecimals);
    // A sample of no pieces says nothing about one piece: the weight stays as it was.
    if (count == 0)
        return;
    e.unitWeight = formatFixed(fmtText(e.sampleWeight, s.weightDecimals) / count, s.weightDecimals);
}

void CountGoods(EntryNumbers &e, const CalcSettings &s)
{
    if (readNumber(e.goodsWeight) <= 0)
        return;
    const double unit =
        fmtText(e.unitWeight.trimmed().isEmpty() ? QStringLiteral("1") : e.unitWeight, s.weightDecimals);
    if (unit == 0)
        return;
    e.goodsCount = formatFixed(fmtText(e.goodsWeight, s.weightDecimals) / unit, 0);
}

RecalcOutcome ApplyEntryChange(EntryChange change, EntryNumbers &e, CalcSettings &s, PlanProgress &plan,
                               const QString &unitPriceText)
{
    const int wd = s.weightDecimals;
    switch (change) {
    case EntryChange::Gross:
    case EntryChange::PlanNo:
    case EntryChange::Tare:
        if (readNumber(e.gross) > 0 && readNumber(e.tare) > 0) {
            if (netDifference(e.gross, e.tare, wd) >= 0)
                return RecalculateEntry(e, s, plan);
        } else {
            clearDerivedWeights(e);
        }
        return {};
    case EntryChange::Packaging:
    case EntryChange::Deduction:
        if (netDifference(e.gross, e.tare, wd) >= 0)
            return RecalculateEntry(e, s, plan);
        return {};
    case EntryChange::UnitPrice:
        // An empty 单价 is no price of its own: the amount follows the price kept for every vehicle.
        if (!unitPriceText.trimmed().isEmpty())
            s.unitPrice = unitPriceText.trimmed();
        return RecalculateEntry(e, s, plan);
    case EntryChange::Pieces:
        return {};
    case EntryChange::GoodsCount:
        return RecalculateEntry(e, s, plan);
    case EntryChange::SampleWeight:
        if (e.sampleWeight.isEmpty())
            return {};
        CountPieceWeight(e, s);
        CountGoods(e, s);
        return RecalculateEntry(e, s, plan);
    case EntryChange::SampleCount:
        if (!e.sampleCount.isEmpty()) {
            CountPieceWeight(e, s);
            CountGoods(e, s);
        }
        return {};
    case EntryChange::UnitWeight:
        if (readNumber(e.unitWeight) > 0) {
            e.unitWeight = formatFixed(readNumber(e.unitWeight), wd);
            CountGoods(e, s);
        }
        return {};
    case EntryChange::GoodsWeight:
        if (e.goodsWeight.isEmpty())
            return {};
        if (!e.unitWeight.trimmed().isEmpty()) {
            if (readNumber(e.goodsWeight) > 0)
                CountGoods(e, s);
            else
                e.goodsCount = QStringLiteral("0");
        }
        return RecalculateEntry(e, s, plan);
    }
    return {};
}

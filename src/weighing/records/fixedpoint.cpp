/*
 * Implements two decimal helpers. DecimalText takes a double's 15 significant decimal digits and
 * exponent from scientific notation, then rounds those digits half away from zero at the wanted
 * decimals, so rounding works on the shortest digits rather than the binary value. FixedPoint
 * keeps a 64-bit count of units of 10^-decimals and does every alignment, product and quotient in
 * 128-bit integers. It rounds through dividedRounded and either clamps or refuses results outside
 * ±(2^63−1). fromDouble joins the two: it formats with DecimalText::fixed and parses that text
 * back with fromText.
 */
#include "weighing/records/fixedpoint.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// "20.4600" -> "20.46", "18000.000" -> "18000".
QString withoutTrailingZeros(QString text)
{
    // Only text with a point is trimmed, so "18000" keeps its zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

namespace DecimalText {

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
    // Precision 14 in 'e' format gives one digit, a point, 14 digits and an exponent; 2.675 gives
    // "2.67500000000000e+00", that is, digits "267500000000000" and exponent 0.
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
    // Carries like written addition: "199" becomes "200", and an all-nines text such as "99" grows
    // to "100".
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
    // Example: 2.675 at 2 decimals has exponent 0, so kept = 3; the head "267" is followed by the
    // digit 5, which rounds it to "268", that is, 2.68.
    const int kept = d.exponent + decimals + 1; // digits that stand at or above 10^-decimals
    // The leading digit sits two or more places below 10^-decimals, so the value is under half a
    // unit and rounds to 0.
    if (kept < 0)
        return QStringLiteral("0");
    // The leading digit stands just below the last kept place: 0.005 at 2 decimals rounds to 1
    // unit, and 0.004 rounds to 0.
    if (kept == 0)
        return d.digits[0] >= QLatin1Char('5') ? QStringLiteral("1") : QStringLiteral("0");
    // All 15 digits are kept and the value is exact at these decimals, so it is padded: 1.5e20 at
    // 0 decimals has kept = 21, and six zeros are appended.
    if (kept >= d.digits.size())
        return d.digits + QString(kept - d.digits.size(), QLatin1Char('0'));
    QString head = d.digits.left(kept);
    if (d.digits[kept] >= QLatin1Char('5'))
        head = incremented(head);
    return head;
}

QString withPoint(QString scaled, int decimals)
{
    // Leading zeros are stripped down to one digit, then the text is padded so that a digit
    // precedes the point: "5" at 2 decimals becomes "005", then "0.05".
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

QString fixed(double value, int decimals, int width)
{
    decimals = std::clamp(decimals, 0, 15);
    // Non-finite values fall back to printf formatting.
    if (!std::isfinite(value))
        return QString::asprintf("%*.*f", width, decimals, value);
    const DecimalDigits d = decimalDigits(value);
    const QString scaled = scaledRoundedDigits(d, decimals);
    QString text = withPoint(scaled, decimals);
    // A sign is added only when some digit survives, so -0.004 at 2 decimals prints "0.00", not
    // "-0.00".
    if (d.negative && !allZeros(scaled))
        text.prepend(QLatin1Char('-'));
    // rightJustified pads but does not truncate, so width is only a minimum.
    return text.rightJustified(width, QLatin1Char(' '));
}

QString shortest(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const DecimalDigits d = decimalDigits(value);
    // Covers -0 as well, which would otherwise print as "-0".
    if (allZeros(d.digits))
        return QStringLiteral("0");
    // All 15 digits written out, then the trailing zeros of the fraction dropped.
    const int decimals = std::max(0, SignificantDigits - 1 - d.exponent);
    const QString text = withoutTrailingZeros(withPoint(scaledRoundedDigits(d, decimals), decimals));
    return d.negative ? QLatin1Char('-') + text : text;
}

} // namespace DecimalText

namespace {

using Wide = __int128;

// The bounds are symmetric at ±(2^63−1), so the most negative qint64 is never produced.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Within this file n is at most 18 (two operands of 9 decimals each), and 10^18 fits easily in 128
// bits.
Wide powerOfTen(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// n / d rounded half away from zero (d > 0).
Wide dividedRounded(Wide n, Wide d)
{
    const bool negative = n < 0;
    const Wide magnitude = negative ? -n : n;
    Wide q = magnitude / d;
    // Comparing twice the remainder with d rounds halves up on the magnitude: n = -25, d = 10
    // gives q = 2 with remainder 5, 10 >= 10, so q = 3 and the result is -3.
    if ((magnitude % d) * 2 >= d)
        ++q;
    return negative ? -q : q;
}

std::optional<qint64> counted(Wide units)
{
    // A result outside the 64-bit range becomes nothing instead of a wrapped count.
    if (units > kMax || units < -kMax)
        return std::nullopt;
    return qint64(units);
}

// Both values' units at the larger number of decimals.
struct Aligned
{
    Wide a, b;
    int decimals;
};

Aligned aligned(const FixedPoint &a, const FixedPoint &b)
{
    const int d = std::max(a.decimals(), b.decimals());
    // Scaling up by at most 10^9 keeps both values well within 128 bits, so comparisons and sums
    // are exact before any clamping.
    return {Wide(a.units()) * powerOfTen(d - a.decimals()), Wide(b.units()) * powerOfTen(d - b.decimals()),
            d};
}

FixedPoint saturated(Wide units, int decimals)
{
    // Results beyond the range stick at the bound instead of wrapping; +, - and at use this
    // because they cannot report failure.
    return FixedPoint::fromUnits(qint64(std::clamp<Wide>(units, -kMax, kMax)), decimals);
}

} // namespace

FixedPoint FixedPoint::fromUnits(qint64 units, int decimals)
{
    FixedPoint v;
    v.m_units = units;
    // Out-of-range decimals are clamped without rescaling units, so fromUnits(5, 12) means 5 units
    // at 9 decimals.
    v.m_decimals = std::clamp(decimals, 0, MaxDecimals);
    return v;
}

std::optional<FixedPoint> FixedPoint::fromText(const QString &text, int decimals)
{
    decimals = std::clamp(decimals, 0, MaxDecimals);
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // A lone sign still fails below, because digits stays 0.
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    // 27 significant digits are more than any column holds; a longer text is no value of a record.
    constexpr int MaxDigits = 27;
    Wide units = 0;
    int digits = 0;
    int significant = 0;
    int fractionDigits = 0;
    bool point = false;
    bool roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ++digits;
        // Example: "2.675" at 2 decimals accumulates 267, takes roundUp from the 5 and ends as 268
        // units.
        if (point && fractionDigits >= decimals) {
            // The first digit beyond the kept ones decides the rounding; the rest cannot change it.
            if (fractionDigits == decimals)
                roundUp = c >= u'5';
            ++fractionDigits;
            continue;
        }
        // Leading zeros do not count toward the limit, so "0000.5" is accepted, while a 28th
        // significant digit is refused.
        if ((units > 0 || c != u'0') && ++significant > MaxDigits)
            return std::nullopt;
        units = units * 10 + (c.unicode() - u'0');
        if (point)
            ++fractionDigits;
    }
    if (digits == 0)
        return std::nullopt;
    // Pads missing fraction digits: "3.5" at 2 decimals has 1 fraction digit, so 35 becomes 350.
    units *= powerOfTen(decimals - std::min(fractionDigits, decimals));
    if (roundUp)
        ++units;
    // units is still a magnitude here, so the round-up above moved away from zero; the sign is
    // applied only now.
    const std::optional<qint64> n = counted(negative ? -units : units);
    if (!n)
        return std::nullopt;
    return fromUnits(*n, decimals);
}

FixedPoint FixedPoint::fromDouble(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, MaxDecimals);
    if (!std::isfinite(value))
        return zero(decimals);
    // The text of fixed has exactly `decimals` fraction digits, so fromText parses it with no
    // second rounding; a width of 0 adds no padding.
    if (const std::optional<FixedPoint> v = fromText(DecimalText::fixed(value, decimals, 0), decimals))
        return *v;
    // fromText fails here only for more than 27 significant digits or a count beyond 64 bits, so
    // the value takes the bound of its own sign.
    return saturated(value < 0 ? -Wide(kMax) : Wide(kMax), decimals);
}

FixedPoint FixedPoint::at(int decimals) const
{
    decimals = std::clamp(decimals, 0, MaxDecimals);
    // More decimals multiply and may saturate; fewer decimals divide with rounding, which cannot
    // overflow.
    if (decimals >= m_decimals)
        return saturated(Wide(m_units) * powerOfTen(decimals - m_decimals), decimals);
    return fromUnits(qint64(dividedRounded(m_units, powerOfTen(m_decimals - decimals))), decimals);
}

double FixedPoint::toDouble() const
{
    // Below 2^53 both operands are exact and the division is correctly rounded: the nearest double.
    constexpr qint64 Exact = qint64(1) << 53;
    if (m_units > -Exact && m_units < Exact)
        return double(m_units) / double(powerOfTen(m_decimals));
    // Beyond 2^53, double(m_units) would already round once before the division, so the text is
    // parsed instead.
    return toText().toDouble();
}

QString FixedPoint::toText(int width) const
{
    const bool negative = m_units < 0;
    // Unsigned negation takes the magnitude of any qint64 without signed overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString digits = QString::number(magnitude);
    if (m_decimals > 0) {
        // Pads so that a digit precedes the point: 5 units at 2 decimals give "005", then "0.05".
        if (digits.size() <= m_decimals)
            digits = QString(m_decimals + 1 - digits.size(), QLatin1Char('0')) + digits;
        digits.insert(digits.size() - m_decimals, QLatin1Char('.'));
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits.rightJustified(width, QLatin1Char(' '));
}

QString FixedPoint::toPlainText() const
{
    const QString text = withoutTrailingZeros(toText());
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

std::optional<FixedPoint> FixedPoint::product(const FixedPoint &a, const FixedPoint &b, int decimals)
{
    decimals = std::clamp(decimals, 0, MaxDecimals);
    // Both operands carry at most 18 digits: their product fits 128 bits exactly.
    const Wide exact = Wide(a.units()) * Wide(b.units());
    const int exactDecimals = a.decimals() + b.decimals();
    // Example: 1.5 (15 at 1) times 2.25 (225 at 2) is 3375 at 3 decimals; at 2 decimals this
    // becomes 3375 / 10 rounded, 338, that is, 3.38.
    const Wide units = exactDecimals >= decimals ? dividedRounded(exact, powerOfTen(exactDecimals - decimals))
                                                 : exact * powerOfTen(decimals - exactDecimals);
    const std::optional<qint64> n = counted(units);
    if (!n)
        return std::nullopt;
    return fromUnits(*n, decimals);
}

std::optional<FixedPoint> FixedPoint::quotient(const FixedPoint &a, const FixedPoint &b, int decimals)
{
    decimals = std::clamp(decimals, 0, MaxDecimals);
    if (b.isZero())
        return std::nullopt;
    // a / b at `decimals`: (ua × 10^(db + decimals - da)) / ub, with a negative exponent on the divisor.
    const int shift = b.decimals() + decimals - a.decimals();
    // Example: 10 (10 at 0) divided by 4 (400 at 2) at 2 decimals gives shift = 4, so 100000 / 400
    // = 250, that is, 2.50.
    Wide numerator = Wide(a.units());
    Wide divisor = Wide(b.units());
    if (shift >= 0)
        numerator *= powerOfTen(shift);
    else
        divisor *= powerOfTen(-shift);
    // dividedRounded requires a positive divisor, so the sign moves onto the numerator.
    if (divisor < 0) {
        numerator = -numerator;
        divisor = -divisor;
    }
    const std::optional<qint64> n = counted(dividedRounded(numerator, divisor));
    if (!n)
        return std::nullopt;
    return fromUnits(*n, decimals);
}

FixedPoint operator+(const FixedPoint &a, const FixedPoint &b)
{
    const Aligned x = aligned(a, b);
    return saturated(x.a + x.b, x.decimals);
}

FixedPoint operator-(const FixedPoint &a, const FixedPoint &b)
{
    const Aligned x = aligned(a, b);
    return saturated(x.a - x.b, x.decimals);
}

int FixedPoint::compare(const FixedPoint &a, const FixedPoint &b)
{
    const Aligned x = aligned(a, b);
    // Both sides are compared as 128-bit counts at the common decimals, so no scaling can overflow
    // the comparison.
    return x.a < x.b ? -1 : x.a > x.b ? 1 : 0;
}

QDebug operator<<(QDebug debug, const FixedPoint &value)
{
    // The saver restores the stream's spacing after nospace, so later output keeps its own format.
    QDebugStateSaver saver(debug);
    debug.nospace() << value.toText();
    return debug;
}

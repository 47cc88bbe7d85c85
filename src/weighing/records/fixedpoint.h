#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QDebug;

// Doubles written as decimal text by their shortest digits (15 significant), so that a stored 2.675
// reads as 2.675 and not as the binary 2.67499...; ties are rounded away from zero on those digits.
namespace DecimalText {
// printf-style "%<width>.<decimals>f" of any magnitude.
QString fixed(double value, int decimals, int width = 8);
// No exponent, no trailing zeros.
QString shortest(double value);
} // namespace DecimalText

// A decimal number held exactly, as a whole count of units of 10^-decimals: the weights of an entry at
// the station's weight decimals, its amount at the amount's decimals, a price at the decimals its column
// keeps. Sums and differences are exact; a value is rounded only where it is brought to fewer decimals,
// with ties away from zero, the one rounding rule of the weighing records.
class FixedPoint
{
public:
    // The most decimals any figure of a record carries (the columns are DECIMAL(18,6)).
    static constexpr int ColumnDecimals = 6;
    static constexpr int MaxDecimals = 9;

    FixedPoint() = default;
    static FixedPoint fromUnits(qint64 units, int decimals);
    static FixedPoint zero(int decimals) { return fromUnits(0, decimals); }

    // The text read as a number (blanks around, an optional sign, digits and at most one point) at
    // `decimals`, further digits rounded; nothing for a text that is no number or too large.
    static std::optional<FixedPoint> fromText(const QString &text, int decimals);
    // A value as the database or a computation holds it, read by its shortest decimal digits (so a
    // stored 2.675 is 2.675, not the binary 2.67499...) and rounded to `decimals`.
    static FixedPoint fromDouble(double value, int decimals);

    qint64 units() const { return m_units; }
    int decimals() const { return m_decimals; }
    // The same value at `decimals`: exact with more decimals, rounded (ties away from zero) with fewer.
    // A value beyond what that many decimals can count keeps its nearest countable bound.
    FixedPoint at(int decimals) const;

    bool isZero() const { return m_units == 0; }
    bool isPositive() const { return m_units > 0; }
    bool isNegative() const { return m_units < 0; }

    // The nearest double, as a statement binds it.
    double toDouble() const;
    // Fixed-point text with all its decimals, right-aligned to `width` ("%8.2f" for width 8).
    QString toText(int width = 0) const;
    // The shortest text: no trailing zeros, no point without decimals ("19950", "20.46").
    QString toPlainText() const;

    // a × b rounded once to `decimals`; nothing when the result cannot be counted at those decimals.
    static std::optional<FixedPoint> product(const FixedPoint &a, const FixedPoint &b, int decimals);
    // a ÷ b rounded once to `decimals`; nothing for b = 0 or a result too large.
    static std::optional<FixedPoint> quotient(const FixedPoint &a, const FixedPoint &b, int decimals);

    // Exact across decimals: 1.50 equals 1.5. The result of + and - has the larger number of decimals.
    friend FixedPoint operator+(const FixedPoint &a, const FixedPoint &b);
    friend FixedPoint operator-(const FixedPoint &a, const FixedPoint &b);
    friend bool operator==(const FixedPoint &a, const FixedPoint &b) { return compare(a, b) == 0; }
    friend bool operator!=(const FixedPoint &a, const FixedPoint &b) { return compare(a, b) != 0; }
    friend bool operator<(const FixedPoint &a, const FixedPoint &b) { return compare(a, b) < 0; }
    friend bool operator>(const FixedPoint &a, const FixedPoint &b) { return compare(a, b) > 0; }
    friend bool operator<=(const FixedPoint &a, const FixedPoint &b) { return compare(a, b) <= 0; }
    friend bool operator>=(const FixedPoint &a, const FixedPoint &b) { return compare(a, b) >= 0; }

private:
    static int compare(const FixedPoint &a, const FixedPoint &b);

    qint64 m_units = 0;
    int m_decimals = 0;
};

QDebug operator<<(QDebug debug, const FixedPoint &value);

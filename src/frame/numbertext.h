#pragma once

#include <QString>

// The one rule for a number typed, pasted or entered by an input method into any numeric field:
// an optional sign, ASCII digits and at most one point, blanks around allowed. No exponent, no
// thousands separator, no "inf"/"nan", no full-width digits: such a text is refused with a message
// that names the field, never stored as 0, NULL or infinity.
namespace NumberText {

struct Rule
{
    bool negativeAllowed = false;
    // Digits before the point as the column declares them: DECIMAL(18,6) holds 12. Further
    // decimals are rounded by the column, not refused.
    int integerDigits = 12;
};

struct Reading
{
    enum Status { Empty, Number, NotANumber, Negative, TooLong };
    Status status = Empty;
    double value = 0;

    bool isNumber() const { return status == Number; }
    bool isEmpty() const { return status == Empty; }
    // Empty or a number: what a field that may stay blank accepts.
    bool acceptable() const { return status == Empty || status == Number; }
};

Reading read(const QString &text, const Rule &rule = {});

// "毛重只能输入数字，“1e20”不是数字，请改正！" and its kin; empty when the reading is acceptable.
QString message(const Reading &reading, const QString &fieldName, const QString &text, const Rule &rule = {});

// True when `text` may be the beginning of an acceptable number (for refusing keys as they are
// typed): "", "-" (where a sign is allowed), "12.", ".5".
bool isPrefix(const QString &text, const Rule &rule = {});

} // namespace NumberText

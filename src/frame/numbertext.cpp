#include "frame/numbertext.h"

namespace NumberText {

namespace {

// Counts from one scan; valid is set only when every character after the sign was a digit or the
// single point.
struct Shape
{
    bool negative = false;
    int integerDigits = 0;
    int decimals = 0;
    bool point = false;
    bool valid = false;
};

Shape shapeOf(const QString &t)
{
    Shape s;
    int i = 0;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        s.negative = t.at(i) == u'-';
        ++i;
    }
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'.') {
            // A second point stops the scan with valid still false.
            if (s.point)
                return s;
            s.point = true;
        } else if (c >= u'0' && c <= u'9') {
            (s.point ? s.decimals : s.integerDigits)++;
        } else {
            return s;
        }
    }
    s.valid = true;
    return s;
}

int significantIntegerDigits(const QString &t)
{
    int digits = 0;
    bool leading = true;
    for (const QChar c : t) {
        if (c == u'.')
            break;
        if (c < u'0' || c > u'9')
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

} // namespace

Reading read(const QString &text, const Rule &rule)
{
    Reading r;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return r;
    const Shape s = shapeOf(t);
    // A lone sign or point, such as "+" or ".", has a valid shape but no digits.
    if (!s.valid || s.integerDigits + s.decimals == 0) {
        r.status = Reading::NotANumber;
        return r;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) {
        r.status = Reading::NotANumber;
        return r;
    }
    // The v != 0 test lets "-0" and "-0.00" pass even where negatives are refused.
    if (s.negative && v != 0 && !rule.negativeAllowed) {
        r.status = Reading::Negative;
        return r;
    }
    // Leading zeros do not count: "000123.4" has 3 significant integer digits and passes a limit
    // of 3.
    if (significantIntegerDigits(t) > rule.integerDigits) {
        r.status = Reading::TooLong;
        return r;
    }
    r.status = Reading::Number;
    r.value = v == 0 ? 0.0 : v; // no "-0" stored
    return r;
}

QString message(const Reading &reading, const QString &fieldName, const QString &text, const Rule &rule)
{
    switch (reading.status) {
    case Reading::Empty:
    case Reading::Number:
        return {};
    case Reading::NotANumber:
        return QStringLiteral("%1只能输入数字，“%2”不是数字，请改正！").arg(fieldName, text.trimmed());
    case Reading::Negative:
        return QStringLiteral("%1不能是负数，“%2”请改正！").arg(fieldName, text.trimmed());
    case Reading::TooLong:
        return QStringLiteral("%1的整数部分最多%2位，“%3”太大，请改正！")
            .arg(fieldName)
            .arg(rule.integerDigits)
            .arg(text.trimmed());
    }
    return {};
}

bool isPrefix(const QString &text, const Rule &rule)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    // A lone sign or point cannot be read as a number, so these are accepted here as the start of
    // one; a leading "-" only where negatives are allowed.
    if (t == QStringLiteral("-"))
        return rule.negativeAllowed;
    if (t == QStringLiteral("+") || t == QStringLiteral(".") || t == QStringLiteral("-.") ||
        t == QStringLiteral("+."))
        return t.front() != u'-' || rule.negativeAllowed;
    const Reading r = read(t, rule);
    // Any other text must already read as a number: "12." reads as 12, while "1e" is refused
    // because the shape rejects the letter.
    return r.status == Reading::Number;
}

} // namespace NumberText

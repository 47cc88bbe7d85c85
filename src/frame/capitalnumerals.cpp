#include "frame/capitalnumerals.h"

#include "platform/apperror.h"

#include <QStringList>

#include <cmath>

namespace {

const QString kNumerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// Index = position + 2: the two decimals, then the units digit up to the hundred-billions.
// Thousands are "千" and ten-billions "十" on purpose: that is how the tickets have always read.
const QStringList kWeightUnits = {QString(),
                                  QString(),
                                  QStringLiteral("点"),
                                  QStringLiteral("拾"),
                                  QStringLiteral("佰"),
                                  QStringLiteral("千"),
                                  QStringLiteral("万"),
                                  QStringLiteral("拾"),
                                  QStringLiteral("佰"),
                                  QStringLiteral("千"),
                                  QStringLiteral("亿"),
                                  QStringLiteral("十"),
                                  QStringLiteral("佰"),
                                  QStringLiteral("千")};
const QStringList kMoneyUnits = {QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"),
                                 QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("千"),
                                 QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"),
                                 QStringLiteral("千"), QStringLiteral("亿"), QStringLiteral("十"),
                                 QStringLiteral("佰"), QStringLiteral("千")};

constexpr int kMaxIntegerDigits = 12;

// The value with two decimals ("0.00"), checked to be something the unit table can word.
QString twoDecimals(double value, const QString &what)
{
    if (std::isnan(value) || std::isinf(value))
        throw AppError(QStringLiteral("%1不是有效数字，无法转换为大写").arg(what));
    if (value < 0)
        throw AppError(
            QStringLiteral("%1为负数（%2），无法转换为大写").arg(what, QString::number(value, 'f', 2)));
    const QString text = QString::number(value == 0 ? 0.0 : value, 'f', 2);
    if (text.indexOf(QLatin1Char('.')) > kMaxIntegerDigits)
        throw AppError(QStringLiteral("%1过大（%2），最多十二位整数才能转换为大写").arg(what, text));
    return text;
}

// Each digit followed by the unit of its position, from the decimals up.
QString digitsWithUnits(const QString &twoDecimalText, const QStringList &units)
{
    QString built;
    int position = -2;
    for (int i = twoDecimalText.size() - 1; i >= 0; --i) {
        const QChar c = twoDecimalText.at(i);
        if (c == QLatin1Char('.'))
            continue;
        built.prepend(kNumerals.at(c.digitValue()) + units.at(position + 2));
        ++position;
    }
    return built;
}

void replaceFirst(QString &text, const QString &pattern, const QString &replacement, int times = 1)
{
    for (int n = 0; n < times; ++n) {
        const int at = text.indexOf(pattern);
        if (at < 0)
            return;
        text.replace(at, pattern.size(), replacement);
    }
}

// The ticket wording of a value below 100 000: every digit with its unit, then the fixed clean-up
// passes. The passes only ever meet one 拾, 佰 and 千 and no 万 group of zeros, which is why larger
// values are worded group by group below.
QString smallWeightWords(const QString &twoDecimalText)
{
    QString text = digitsWithUnits(twoDecimalText, kWeightUnits) + QStringLiteral("吨");
    replaceFirst(text, QStringLiteral("零千"), QStringLiteral("零"));
    replaceFirst(text, QStringLiteral("零佰"), QStringLiteral("零"));
    replaceFirst(text, QStringLiteral("零拾"), QStringLiteral("零"));
    replaceFirst(text, QStringLiteral("零点"), QStringLiteral("点"));
    replaceFirst(text, QStringLiteral("零吨"), QStringLiteral("吨"));
    replaceFirst(text, QStringLiteral("零零"), QStringLiteral("零"), 5);
    replaceFirst(text, QStringLiteral("零吨"), QStringLiteral("吨"), 6);
    replaceFirst(text, QStringLiteral("零点吨"), QStringLiteral("吨"), 4);
    replaceFirst(text, QStringLiteral("零吨"), QStringLiteral("吨"), 4);
    replaceFirst(text, QStringLiteral("点吨"), QStringLiteral("吨"));
    return text;
}

// A group of four digits (0..9999) read in the usual way: inner runs of zeros become one 零,
// trailing zeros vanish. `units` are the units of the group's ones, tens, hundreds, thousands digits.
QString groupWords(int group, const QStringList &units)
{
    QString text;
    bool pendingZero = false;
    for (int place = 3; place >= 0; --place) {
        static const int kPowers[] = {1, 10, 100, 1000};
        const int digit = group / kPowers[place] % 10;
        if (digit == 0) {
            pendingZero = !text.isEmpty();
            continue;
        }
        if (pendingZero)
            text += kNumerals.at(0);
        pendingZero = false;
        text += kNumerals.at(digit) + units.at(place);
    }
    return text;
}

} // namespace

QString WeightToCapitalTons(double weight)
{
    const QString text = twoDecimals(weight, QStringLiteral("重量"));
    const int point = text.indexOf(QLatin1Char('.'));
    const qlonglong whole = text.left(point).toLongLong();
    if (whole < 100000)
        return smallWeightWords(text);

    const int hundredMillions = int(whole / 100000000);
    const int tenThousands = int(whole / 10000 % 10000);
    const int ones = int(whole % 10000);
    QString words;
    bool skipped = false; // the ten-thousands group is all zeros, so the ones group needs its 零
    if (hundredMillions > 0)
        words += groupWords(hundredMillions,
                            {QString(), QStringLiteral("十"), QStringLiteral("佰"), QStringLiteral("千")}) +
                 QStringLiteral("亿");
    if (tenThousands > 0) {
        if (!words.isEmpty() && tenThousands < 1000)
            words += kNumerals.at(0);
        words += groupWords(tenThousands,
                            {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("千")}) +
                 QStringLiteral("万");
    } else {
        skipped = true;
    }
    // The last group and the decimals keep the ticket wording of small weights ("叁拾点伍吨").
    const QString rest = smallWeightWords(QString::number(ones) + text.mid(point));
    if (ones > 0 && (ones < 1000 || skipped))
        words += kNumerals.at(0);
    return words + rest;
}

QString MoneyToCapital(double amount)
{
    return digitsWithUnits(twoDecimals(amount, QStringLiteral("金额")), kMoneyUnits);
}

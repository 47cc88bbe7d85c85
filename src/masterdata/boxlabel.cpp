/*
 * Turns a scanned standard-box label into its delivery-note form and checks it against the site's
 * company prefix. readLabel checks the prefix before the length, so a label too short to reach
 * past character 11 is refused with `wrongPrefix` rather than the short-label message. An
 * unreadable prefix row comes back empty and is then reported as a station not configured.
 */
#include "masterdata/boxlabel.h"

#include "frame/mdpublic.h"
#include "frame/systemsettings.h"
#include "platform/apperror.h"

namespace BoxLabel {

std::optional<QString> ConvertBoxLabel(const QString &label)
{
    const QString text = label.trimmed();
    // Example: a trimmed label of 28 characters gives characters 17–24, a dash, then 25–28, such
    // as "12345678-0001". At 27 characters the result is nothing.
    if (text.size() < ConvertedLength)
        return std::nullopt;
    return text.mid(16, 8) + QLatin1Char('-') + text.mid(24, 4);
}

Prefix checkPrefix(const QString &label, const QString &prefix)
{
    if (prefix.isEmpty())
        return Prefix::NotConfigured;
    if (!SystemSettings::isCompanyPrefix(prefix))
        return Prefix::Malformed;
    // The label is trimmed before it is cut, so leading blanks from the scanner do not shift the
    // positions.
    return label.trimmed().mid(3, 8) == prefix ? Prefix::Matches : Prefix::Differs;
}

Reading readLabel(const QString &label, const QString &prefix, const QString &what,
                  const QString &wrongPrefix)
{
    switch (checkPrefix(label, prefix)) {
    case Prefix::NotConfigured:
        return {std::nullopt, notConfiguredMessage()};
    case Prefix::Malformed:
        return {std::nullopt, malformedMessage(prefix)};
    case Prefix::Differs:
        return {std::nullopt, wrongPrefix};
    case Prefix::Matches:
        break;
    }
    if (std::optional<QString> note = ConvertBoxLabel(label))
        return {note, QString()};
    return {std::nullopt, tooShortMessage(what)};
}

QString BoxLabelPrefix()
{
    try {
        // A DbError from the read is swallowed. Callers see an empty prefix, which checkPrefix
        // turns into NotConfigured.
        return GetFirstFieldText(QStringLiteral("select Infor from InforCode where Code=?"), {PrefixCode})
            .trimmed();
    } catch (const DbError &) {
        return QString();
    }
}

QString notConfiguredMessage()
{
    return QStringLiteral(
        "本站尚未设置标准箱标签的公司前缀，无法核对标准箱标签！请主管在“系统设置”的“基本参数”页"
        "“标准箱标签公司前缀”中设置后再扫描。");
}

QString malformedMessage(const QString &prefix)
{
    return QStringLiteral("本站设置的标准箱标签公司前缀“") + prefix +
           QStringLiteral("”不是8位数字，无法核对标准箱标签！请主管在“系统设置”中改正后再扫描。");
}

QString tooShortMessage(const QString &what)
{
    return what + QStringLiteral("不足") + QString::number(ConvertedLength) +
           QStringLiteral("位，不是完整的标准箱标签，请重新输入!");
}

} // namespace BoxLabel

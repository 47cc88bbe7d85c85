#pragma once

#include "frame/settingcodes.h"

#include <QString>

#include <optional>

// The standard-box label that a keyboard-wedge scanner types: characters 4 to 11 (counting from 1) are
// the site's company prefix, 17 to 24 the order number and 25 to 28 the box number.
namespace BoxLabel {

// The InforCode row that holds the site's company prefix (BoxLabelPrefix); 系统设置 edits it.
inline const QString PrefixCode = SettingCode::BoxLabelPrefix;
// The positions the conversion reads end here.
constexpr int ConvertedLength = 28;
// Labels longer than this are converted by the re-check scan; shorter texts are stored as typed.
constexpr int PlainLength = 25;

// "order-box" of the trimmed label ("12345678-0001"); nothing when the label is too short to hold
// both parts, so that no part is read past its end.
std::optional<QString> ConvertBoxLabel(const QString &label);

enum class Prefix { Matches, Differs, NotConfigured, Malformed };
// Characters 4 to 11 of the trimmed label compared whole, as text, with `prefix`. An empty prefix is a
// station that has not been configured, and a prefix that is not eight digits one configured wrongly
// (it would match other companies' labels, or none): neither is a label that is wrong.
Prefix checkPrefix(const QString &label, const QString &prefix);

// BoxLabelPrefix as stored, trimmed; empty when the row is missing or cannot be read.
QString BoxLabelPrefix();

// A scanned standard-box label in its delivery-note form, or the message that refuses it: `wrongPrefix`
// for another company's label, the configuration message without a prefix, the short-label message
// (naming `what`) for a label that ends before the box number.
struct Reading
{
    std::optional<QString> note;
    QString problem;
};
Reading readLabel(const QString &label, const QString &prefix, const QString &what,
                  const QString &wrongPrefix);

// The messages of the conditions above.
QString notConfiguredMessage();
QString malformedMessage(const QString &prefix);
QString tooShortMessage(const QString &what);

} // namespace BoxLabel

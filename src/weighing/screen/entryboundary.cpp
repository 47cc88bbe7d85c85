/*
 * Turns the entry's field texts into FixedPoint values and writes the figures worked out from them
 * back as texts. readValues walks the kNumbers table. It reads each control through the Reader at
 * the decimals its Scale picks and stores the value by its Slot. readEntry wraps that strict
 * reading with the stored text fields and the ticket, serial and operator fields. showFigures
 * compares each figure's text with its field before writing, and readingOf turns an indicator
 * display into a ScaleReading.
 */
#include "weighing/screen/entryboundary.h"

#include "frame/numbertext.h"
#include "weighing/screen/numberfields.h"

namespace EntryBoundary {

namespace {

// The decimals a number field's value is read with.
enum class Scale {
    Weight, // the station's weight decimals ("0404")
    Amount, // the amount's decimals ("0413")
    Column, // the decimals the record's column keeps
};

// How a field's value enters EntryValues.
enum class Slot { Plain, Pieces, Price, Amount };

// member is set only for Slot::Plain; the other slots fill their own EntryValues members and leave
// it null.
struct NumberField
{
    const char *control;
    FixedPoint EntryValues::*member; // for the plain slots
    Scale scale;
    Slot slot;
    bool strict; // a save refuses a text that is no number
};

// The order here decides which field a strict reading names, because only the first refused field
// is reported.
const NumberField kNumbers[] = {
    {"db_maozhong", &EntryValues::gross, Scale::Weight, Slot::Plain, true},
    {"db_pizhong", &EntryValues::tare, Scale::Weight, Slot::Plain, true},
    {"db_baozhuang", &EntryValues::packaging, Scale::Weight, Slot::Plain, true},
    {"db_lingkou", &EntryValues::deduction, Scale::Weight, Slot::Plain, true},
    {"db_jieshu", nullptr, Scale::Column, Slot::Pieces, true},
    {"db_danjia", nullptr, Scale::Column, Slot::Price, true},
    {"db_jine", nullptr, Scale::Amount, Slot::Amount, true},
    {"db_djzl", &EntryValues::unitWeight, Scale::Weight, Slot::Plain, true},
    {"db_hwzl", &EntryValues::goodsWeight, Scale::Weight, Slot::Plain, true},
    {"db_hwsl", &EntryValues::goodsCount, Scale::Weight, Slot::Plain, true},
    {"db_suifen", &EntryValues::moisture, Scale::Weight, Slot::Plain, true},
    {"db_hanyu", &EntryValues::oil, Scale::Weight, Slot::Plain, true},
    {"db_zaze", &EntryValues::impurity, Scale::Weight, Slot::Plain, true},
    {"db_ninzen", &EntryValues::addition, Scale::Weight, Slot::Plain, true},
    // The plan panel is filled by the program; what it cannot read counts as 0.
    {"ed_jhsl", &EntryValues::planQuantity, Scale::Column, Slot::Plain, false},
    {"ed_ywc", &EntryValues::planDone, Scale::Column, Slot::Plain, false},
    {"ed_jwc", &EntryValues::planWillDone, Scale::Column, Slot::Plain, false},
    {"ed_sy", &EntryValues::planRemaining, Scale::Column, Slot::Plain, false},
};

int decimalsOf(Scale scale, const CalcRules &rules)
{
    switch (scale) {
    case Scale::Weight:
        return rules.weightDecimals;
    case Scale::Amount:
        return rules.amountDecimals;
    case Scale::Column:
        return FixedPoint::ColumnDecimals;
    }
    return FixedPoint::ColumnDecimals;
}

// Lets readEntry leave numeric controls out of the text fields, so a number reaches the save only
// through EntryValues.
bool isNumberControl(const QString &control)
{
    for (const NumberField &n : kNumbers) {
        if (control == QLatin1String(n.control))
            return true;
    }
    return false;
}

} // namespace

std::optional<FixedPoint> numberOf(const QString &text, int decimals)
{
    // Whitespace alone counts as empty and gives nothing without being parsed.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return FixedPoint::fromText(text, decimals);
}

ValuesReading readValues(const Reader &read, const CalcRules &rules, const FixedPoint &keptPrice, bool strict)
{
    ValuesReading r;
    EntryValues &v = r.values;
    // The kept price is the starting unit price; a non-empty db_danjia replaces it in the loop.
    v.unitPrice = keptPrice.at(FixedPoint::ColumnDecimals);
    for (const NumberField &n : kNumbers) {
        const QString control = QString::fromLatin1(n.control);
        const QString text = read(control);
        const int decimals = decimalsOf(n.scale, rules);
        // r.ok() stops the check after the first refusal, so that message stands; the loop still
        // reads every field so the values stay complete.
        if (strict && n.strict && r.ok()) {
            const QString column = NumberFields::fieldName(control);
            const QString message = NumberText::message(NumberText::read(text), column, text);
            if (!message.isEmpty()) {
                r.refusal = message;
                r.control = control;
            }
        }
        const std::optional<FixedPoint> value = numberOf(text, decimals);
        switch (n.slot) {
        case Slot::Plain:
            // An empty or unreadable plain field becomes zero at its decimals, while pieces and
            // typedAmount below keep nullopt so that empty stays distinct from 0.
            v.*(n.member) = value.value_or(FixedPoint::zero(decimals));
            break;
        case Slot::Pieces:
            v.pieces = value;
            break;
        case Slot::Price:
            // An empty 单价 is no price of its own: the station's price stands.
            if (value)
                v.unitPrice = *value;
            break;
        case Slot::Amount:
            v.typedAmount = value;
            break;
        }
    }
    const QString planNo = read(QStringLiteral("db_jhdh")).trimmed();
    // A plan counts as chosen only when db_jhdh holds something other than "0"; " 0 " trims to "0"
    // and counts as none.
    v.planChosen = !planNo.isEmpty() && planNo != QLatin1String("0");
    return r;
}

EntryReading readEntry(const Reader &read, const CalcRules &rules, const FixedPoint &keptPrice)
{
    EntryReading r;
    // The save's reading is always strict.
    ValuesReading values = readValues(read, rules, keptPrice, true);
    r.refusal = values.refusal;
    r.control = values.control;
    r.entry.values = values.values;
    for (const auto &[control, column] : EntryFields::storedFields()) {
        if (!isNumberControl(control))
            r.entry.fields[column] = read(control);
    }
    r.entry.ticketNo = read(QStringLiteral("Edit42"));
    r.entry.serialNo = read(QStringLiteral("Edit41"));
    r.entry.operatorName = read(QStringLiteral("Edit39"));
    return r;
}

QString recordText(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Fifteen significant digits give a stored double without its binary tail: 30000.0 shows as
    // "30000" and 12.345 as "12.345".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString weightText(const FixedPoint &weight)
{
    return weight.toText(8);
}

QString plainText(const FixedPoint &value)
{
    return value.toPlainText();
}

void showFigures(const EntryFigures &f, const Reader &read, const Writer &write)
{
    // A field is written only when its text differs, so an unchanged figure leaves its field
    // untouched.
    const auto show = [&](const char *control, const QString &text) {
        const QString name = QString::fromLatin1(control);
        if (read(name) != text)
            write(name, text);
    };
    // Once the figures are complete, the net stays shown for every refusal except a gross below
    // the tare.
    const bool netShown = f.complete && f.refusal != EntryFigures::Refusal::GrossBelowTare;
    show("db_jinzhong", netShown ? weightText(f.net) : QString());
    show("db_jgzl", f.complete && f.ok() ? plainText(f.settlement) : QString());
    // An amount the operator typed is the entry's own and is never overwritten here.
    if (!f.amountTyped)
        show("db_jine", f.hasNet && f.ok() ? f.amount.toText(8) : QString());
    show("db_by6", f.hasNet && f.ok() ? f.amountInWords : QString());
    show("db_by7", f.ok() ? f.settlementInWords : QString());
    // Without a worked-out plan, or with a refusal, ed_jwc and ed_sy keep what they hold rather
    // than being emptied.
    if (f.planWorkedOut && f.ok()) {
        show("ed_jwc", plainText(f.planWillDone));
        show("ed_sy", plainText(f.planRemaining));
    }
}

ScaleReading readingOf(const QString &display, int weightDecimals)
{
    ScaleReading r;
    if (display.trimmed().isEmpty())
        return r;
    const std::optional<FixedPoint> value = FixedPoint::fromText(display, weightDecimals);
    // A display that is not blank but reads as no number gives NotANumber with a message quoting
    // the trimmed text.
    if (!value) {
        r.state = ScaleReading::State::NotANumber;
        r.unreadable = QStringLiteral("“%1”不是有效的数值").arg(display.trimmed());
        return r;
    }
    r.state = ScaleReading::State::Value;
    r.value = *value;
    return r;
}

} // namespace EntryBoundary

#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <optional>

// The program-wide settings of InforCode and the ticket cycle of ZY_SYSINFO as the system settings form
// edits them, and the caption renames of its two caption tabs. Nothing here needs a widget.
namespace SystemSettings {

// How a setting's control holds its value.
enum class Kind {
    Text,   // edit, drop-down or spin edit: the text itself
    Tick12, // check box: "1" ticked, "2" not
    Tick10, // check box: "1" ticked, "0" not
    Choice, // radio buttons: the value of the selected one; none selected writes nothing
};

struct SettingControl
{
    QString code;
    Kind kind = Kind::Text;
    QStringList controls; // object names; for a choice the buttons in the order of `values`
    QStringList values;   // a choice's value per button
    QString initial;      // the control's value before loading (a choice: the selected value, "" for none)
    QString caption;      // the field's caption, for messages
};

// Every code the form loads, in load order (0302 has rules of its own and is not listed).
const QVector<SettingControl> &controls();
const SettingControl *controlFor(const QString &code);

// The order of the updates of "确定" after 0302 and 0401; CycleStep marks the ZY_SYSINFO "5" row.
inline const QString CycleStep = QStringLiteral("ZY_SYSINFO 5");
QStringList saveOrder();

using CodeValues = QMap<QString, QString>;

struct Cycle
{
    QString beg;
    QString en;
    QString now;
};

// What "确定" found in the form, and what the form loaded when it was shown.
struct Values
{
    QString companyName;        // 0302
    CodeValues codes;           // other codes; a choice without a selected button is absent
    std::optional<Cycle> cycle; // the ZY_SYSINFO "5" row
};

// --- reading ---------------------------------------------------------------------------------
// The Infor of one code, or nothing when the row is missing or the read could not run.
std::optional<QString> readCode(const QString &code);
std::optional<Cycle> readCycle();
// The company-name row with its default, for a database that lacks it.
bool insertCompanyRow();

// --- checking and saving -------------------------------------------------------------------------
// Number fields that hold no number, and a label prefix of the wrong shape, as messages; an empty list
// lets the save go on.
QStringList invalidNumbers(const CodeValues &codes);
// The company prefix of the standard-box label (code 5003): the label's characters 4 to 11, eight digits.
bool isCompanyPrefix(const QString &text);

struct Write
{
    QString sql;
    QVariantList binds;
    QString what; // what a failure message names
};

// What "确定" is to store: a value the supervisor left as the form showed it after loading stays as it
// is stored, text for text, also where the control could not show it (a fraction or an empty text in a
// whole-number box, a value no choice stands for); only a control that changed gives its own value.
Values untouchedAsStored(const Values &loaded, const Values &shown, const Values &now);
// The codes of `now` that differ from `loaded`, the ones a save would write.
CodeValues changedCodes(const Values &loaded, const Values &now);

// The updates of "确定" in their fixed order, only for values that differ from what was loaded: a row
// another station advanced meanwhile (the running ticket number, the counters) is not rolled back.
QVector<Write> changedWrites(const Values &loaded, const Values &now);

struct Outcome
{
    bool ok = true;
    QString failure; // what failed and why
};
// Runs the writes in one transaction on the central connection.
Outcome runWrites(const QVector<Write> &writes);

// executable's folder + "Report\" + the template name + ".rmf"; empty for a name that would lead out of
// the Report folder (the default template is printed then).
QString ticketTemplatePath(const QString &templateName);
// Why a stored template name cannot name a file of the Report folder, for a message; empty when it can,
// and for a name left blank (the default template is meant then).
QString ticketTemplateNameProblem(const QString &templateName);

// --- caption renames -----------------------------------------------------------------------------
// Captions the weighing lists and tickets rely on; a rename to one of them is ignored (the second build
// ignores none).
bool isReservedCaption(const QString &trimmedCaption);

struct LinkedCaption
{
    QString table;       // dict_sz bm
    QString column;      // dict_sz jdywmc
    QString menuCaption; // t_meun_t 菜单名称
};
// A weighing column whose caption is also the caption of a dictionary's column and of its menu item.
std::optional<LinkedCaption> linkedCaptionFor(const QString &item);

enum class RenameResult { Renamed, Ignored, Failed };
// Renames the caption (and next field) of `item` in `table`, with the linked renames, in one transaction.
RenameResult renameFieldCaption(const QString &table, const QString &item, const QString &caption,
                                const QString &jumpName, QString *error);
// Every operator's menu row of `menuCaption` takes `caption`.
bool renameMenuCaption(const QString &menuCaption, const QString &caption, QString *error);

} // namespace SystemSettings

#pragma once

#include "platform/report/reportrunner.h"
#include "weighing/records/weighingcalc.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
struct ListSource;

// Weigh tickets: one weighing record printed through the station's ticket template. The template is
// named by settings code "0401" (Report\<name>.rmf in the program folder); when that file is missing
// the ticket prints through Report\过称单.rmf. The record is the ticket's row of DICT_CZJL_first with
// the shown columns under their captions, so templates refer to fields by caption; the company name
// is the variable dwmc.
// What 打印 and 确认 tell the operator when the system has no printer at all.
extern const char *const NoPrinterMessage;

namespace TicketPrinting {

QString fallbackTemplatePath();

// Which file a ticket loads: `templatePath` when it exists, else the fallback. Empty, with the
// message for the operator, when neither exists.
QString chooseTemplate(const QString &templatePath, QString *message);

// A stored value of `column` as a ticket prints it: the weights with the station's weight decimals and
// the amount with the amount's, as the screen showed them; everything else as stored.
QVariant printedFigure(const QString &column, const QVariant &value, const CalcRules &rules);

// Reads the ticket's row of DICT_CZJL_first (磅单号 bound): every column, under its caption and its
// own name, the weights as text with the station's weight decimals and the amount with the amount's, as
// the screen showed them. `list`, when given, is left set to that row as a list of the records would
// select it (its columns stay); the query is read to the end and finished.
Report::ReportData openTicketRow(const QString &ticketNo, const CalcRules &rules, ListSource *list = nullptr);

} // namespace TicketPrinting

// The weighing screen's report component: the loaded ticket template with its data set and dwmc, and
// the commands print, preview and design. Every failure is told to the operator; nothing prints from
// a template that could not be loaded.
class TicketPrinter
{
public:
    using PrintFunction = std::function<bool(const Report::ReportDocument &doc, QString *error)>;

    void setCompanyName(const QString &name) { m_companyName = name; }
    // The report asks for variables by name; only dwmc is the screen's.
    std::optional<QVariant> ticketFieldValue(const QString &name) const;

    // Loads the ticket template (or the fallback); false after the reason was shown. `storedName` is the
    // name settings code "0401" holds: when it is no plain file name (so `templatePath` is empty) the
    // operator is told, once for this printer, that it is passed over for the fallback.
    bool loadTemplate(QWidget *parent, const QString &templatePath, const QString &storedName = {});
    // As loadTemplate, but a missing template may be started afresh for the designer (asked first).
    bool loadTemplateForDesign(QWidget *parent, const QString &templatePath, const QString &storedName = {});
    void setData(const Report::ReportData &data) { m_runner.setData(data); }

    // Prints without a preview; false after a failure was shown.
    bool print(QWidget *parent);
    void preview(QWidget *parent);
    void design(QWidget *parent);

    Report::ReportRunner &runner() { return m_runner; }
    // Where prints go; the system's default printer unless a test or an installation sets another.
    void setPrintFunction(PrintFunction print) { m_print = std::move(print); }

private:
    void prepareRunner();
    // The stored name's refusal, when `templatePath` is empty for that reason; empty otherwise.
    static QString refusedName(const QString &templatePath, const QString &storedName);
    void tellRefusedName(QWidget *parent, const QString &storedName, const QString &refusal,
                         const QString &usedPath);

    Report::ReportRunner m_runner;
    QString m_companyName;
    PrintFunction m_print;
    std::optional<QString> m_toldName; // the refused stored name the operator was told about
};

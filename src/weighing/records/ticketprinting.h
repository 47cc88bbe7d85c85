#pragma once

#include "platform/operatormessages.h"
#include "platform/report/reportjob.h"
#include "weighing/records/weighingcalc.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

struct ListSource;

// Weigh tickets: one weighing record printed through the station's ticket template. The template is
// named by settings code "0401" (Report\<name>.rmf in the program folder); when that file is missing
// the ticket prints through Report\过称单.rmf. The record is the ticket's row of DICT_CZJL_first with
// the shown columns under their captions, so templates refer to fields by caption; the company name
// is the variable dwmc.
// What 打印 and 确认 tell the operator when the system has no printer at all.
extern const char *const NoPrinterMessage;

namespace TicketPrinting {

// A message about the ticket as the operator is told it (caption "提示").
OperatorMessage message(const QString &text);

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

// The ticket as the rules keep it: the station's template loaded into a report job, with dwmc, and what
// a load has to tell the operator handed back. The windows that print, preview and design it are the
// TicketPrinter's (weighing/screen/ticketprinter.h).
class TicketReport
{
public:
    // What a load did and has to tell.
    struct Load
    {
        bool loaded = false;               // the template (or the fallback) is in the job
        QVector<OperatorMessage> messages; // to be told in this order, before anything else happens
        // For the designer when there is nothing to load: the file to start afresh once `createQuestion`
        // is answered Yes.
        QString createPath;
        QString createQuestion;
    };

    explicit TicketReport(Report::ReportJob &job) : m_job(job) {}

    void setCompanyName(const QString &name) { m_companyName = name; }
    // The report asks for variables by name; only dwmc is the ticket's.
    std::optional<QVariant> ticketFieldValue(const QString &name) const;

    // Loads the ticket template (or the fallback); not loaded, with the reason last among the messages,
    // when neither can be read. `storedName` is the name settings code "0401" holds: when it is no plain
    // file name (so `templatePath` is empty) the operator is told, once for this ticket, that it is
    // passed over for the fallback.
    Load loadTemplate(const QString &templatePath, const QString &storedName = {});
    // As loadTemplate, but a missing template is offered to the designer to start afresh.
    Load loadTemplateForDesign(const QString &templatePath, const QString &storedName = {});

private:
    void prepareJob();
    // The stored name's refusal, when `templatePath` is empty for that reason; empty otherwise.
    static QString refusedName(const QString &templatePath, const QString &storedName);
    void tellRefusedName(Load &load, const QString &storedName, const QString &refusal,
                         const QString &usedPath);

    Report::ReportJob &m_job;
    QString m_companyName;
    std::optional<QString> m_toldName; // the refused stored name the operator was told about
};

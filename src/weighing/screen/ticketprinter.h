#pragma once

#include "platform/widgets/reportrunner.h"
#include "weighing/records/ticketprinting.h"

#include <QString>

#include <functional>

class QWidget;

// The report component of the forms that print weigh tickets: the ticket (TicketReport) loaded into a
// report runner, and the commands print, preview and design. Every failure is told to the operator;
// nothing prints from a template that could not be loaded.
class TicketPrinter
{
public:
    using PrintFunction = std::function<bool(const Report::ReportDocument &doc, QString *error)>;

    TicketPrinter() = default;
    TicketPrinter(const TicketPrinter &) = delete;
    TicketPrinter &operator=(const TicketPrinter &) = delete;

    void setCompanyName(const QString &name) { m_ticket.setCompanyName(name); }
    std::optional<QVariant> ticketFieldValue(const QString &name) const
    {
        return m_ticket.ticketFieldValue(name);
    }

    // TicketReport::loadTemplate, its messages shown over `parent`; false when nothing can print.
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
    bool told(QWidget *parent, const TicketReport::Load &load);

    Report::ReportRunner m_runner;
    TicketReport m_ticket{m_runner};
    PrintFunction m_print;
};

/*
 * Sits between ticket commands and the report layer. The TicketReport object loads a ticket
 * template, and the runner prints, previews or designs it. Every load shows its messages to the
 * operator before reporting success. When m_print is set, printing goes through that function and
 * the printer check is skipped.
 */
#include "weighing/screen/ticketprinter.h"

#include "platform/widgets/messagelayer.h"

#include <QPrinterInfo>

bool TicketPrinter::told(QWidget *parent, const TicketReport::Load &load)
{
    // Every message is shown, including on a successful load.
    for (const OperatorMessage &message : load.messages)
        MessageLayer::tell(parent, message);
    return load.loaded;
}

bool TicketPrinter::loadTemplate(QWidget *parent, const QString &templatePath, const QString &storedName)
{
    return told(parent, m_ticket.loadTemplate(templatePath, storedName));
}

bool TicketPrinter::loadTemplateForDesign(QWidget *parent, const QString &templatePath,
                                          const QString &storedName)
{
    const TicketReport::Load load = m_ticket.loadTemplateForDesign(templatePath, storedName);
    const bool loaded = told(parent, load);
    // When the load names a path to create, told's result no longer decides. Only a cancelled
    // load-or-create fails.
    if (load.createPath.isEmpty())
        return loaded;
    return m_runner.loadOrCreate(parent, load.createPath, load.createQuestion) !=
           Report::ReportRunner::LoadResult::Cancelled;
}

bool TicketPrinter::print(QWidget *parent)
{
    // Without a print function, printing needs either a default printer or at least one named one.
    if (!m_print && QPrinterInfo::defaultPrinter().isNull() &&
        QPrinterInfo::availablePrinterNames().isEmpty()) {
        MessageLayer::tell(parent, TicketPrinting::message(QString::fromUtf8(NoPrinterMessage)));
        return false;
    }
    QString error;
    // With m_print set, the runner only prepares the output and m_print prints it. Either way,
    // error text becomes part of the operator's message.
    const bool printed = m_print ? m_print(m_runner.prepare(), &error) : m_runner.print(nullptr, &error);
    if (!printed)
        MessageLayer::tell(parent, TicketPrinting::message(QStringLiteral("磅单没有打印：") + error));
    return printed;
}

void TicketPrinter::preview(QWidget *parent)
{
    m_runner.preview(parent);
}

void TicketPrinter::design(QWidget *parent)
{
    m_runner.design(parent);
}

/*
 * Binds the weighing screen's ticket buttons and builds the right-click menu on today's list
 * grids, all found by object name under the screen. print() and design() fetch the ticket's row
 * through ticketRow and load the template named in Shared(). They then give the row to the shared
 * TicketPrinter to print, preview or design. The TicketNumbers passed in are shared with the
 * screen. lastSaved is set when a list row is chosen, and current is copied from lastSaved before
 * a save-driven or preview print. The save callback decides whether the save-driven prints go
 * ahead.
 */
#include "weighing/screen/ticketcommands.h"

#include "frame/edition.h"
#include "frame/forms/handlertable.h"
#include "frame/rightcodes.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/records/screensettings.h"
#include "weighing/screen/todayslist.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTableView>

#include <tuple>

namespace {

// This is shown when the ticket number finds no row, for example when nothing has been saved or
// chosen yet.
const QString kNothingToPreview = QStringLiteral("请先录入并保存磅单！或从下面的数据窗口中选一条记录。");

} // namespace

TicketCommands::TicketCommands(QWidget *screen, TodaysList &list, TicketNumbers &numbers,
                               const WeighingScreenSettings &settings, std::function<bool()> save)
    : QObject(screen), m_screen(screen), m_list(list), m_numbers(numbers), m_settings(settings),
      m_save(std::move(save)),
      m_printAfterConfirm(screen->findChild<QAbstractButton *>(QStringLiteral("chk_print")))
{
    m_printer.setCompanyName(settings.ticketCompanyName);
    bindHandlers<TicketCommands>(screen, this,
                                 {{"ToolButton9", &TicketCommands::saveAndPrint},
                                  {"rb_qr", &TicketCommands::confirmEntry},
                                  {"ToolButton15", &TicketCommands::previewLastTicket},
                                  {"ToolButton19", &TicketCommands::openTicketDesigner}});
    // Choosing a row in today's list makes that ticket the one that 预览 and the prints after a save
    // use.
    connect(&list, &TodaysList::rowChosen, this,
            [this](const QString &ticket) { m_numbers.lastSaved = ticket; });

    m_listMenu = new QMenu(screen);
    m_listMenu->setObjectName(QStringLiteral("PopupMenu1"));
    const QList<std::tuple<const char *, QString, std::function<void()>>> items = {
        {"N7", QStringLiteral("打印"), [this] { printSelectedTicket(); }},
        {"N3", QStringLiteral("打印预览"), [this] { previewSelectedTicket(); }},
        {"N5", QStringLiteral("修改磅单格式"), [this] { designSelectedTicket(); }},
        {"N2", QStringLiteral("刷选"), [&list] { list.chooseColumns(); }},
        {"N6", QStringLiteral("退出"), [screen] { screen->close(); }},
    };
    // Each action gets its object name, so the menu items can be found by name like the designer's
    // controls.
    for (const auto &[name, caption, handler] : items) {
        QAction *action = m_listMenu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
    }
    // The plain build has no list grid of its own (suiDBGrid21).
    for (const char *name : {"suiDBGrid2", "suiDBGrid21"}) {
        auto *grid = screen->findChild<QTableView *>(QLatin1String(name));
        if (!grid)
            continue;
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &pos) { m_listMenu->popup(grid->mapToGlobal(pos)); });
    }
}

Report::ReportData TicketCommands::ticketRow(const QString &ticketNo)
{
    // A list kept in the chosen order keeps its order column and condition across the look-up.
    return TicketPrinting::openTicketRow(ticketNo, m_settings.calcRules(),
                                         editionTraits().listKeepsChosenOrder ? nullptr : &m_list.source());
}

// An empty row shows the message and loads no template. A template that fails to load ends here
// silently, because the printer has already shown its own messages.
void TicketCommands::print(const QString &ticketNo, bool previewOnly)
{
    const Report::ReportData data = ticketRow(ticketNo);
    if (data.rowCount() == 0) {
        MessageLayer::show(m_screen, QStringLiteral("提示"), kNothingToPreview,
                           MessageLayer::Icon::Information, QMessageBox::Ok);
        return;
    }
    if (!m_printer.loadTemplate(m_screen, Shared().TicketTemplatePath, Shared().TicketTemplateName))
        return;
    m_printer.setData(data);
    if (previewOnly)
        m_printer.preview(m_screen);
    else
        m_printer.print(m_screen);
}

void TicketCommands::design(const QString &ticketNo)
{
    // Without the ticket-format right, nothing happens. The row is fetched only after the check,
    // and unlike print, an empty row still opens the designer.
    if (!HasFunctionRight(FunctionRight::TicketFormat))
        return;
    const Report::ReportData data = ticketRow(ticketNo);
    if (!m_printer.loadTemplateForDesign(m_screen, Shared().TicketTemplatePath, Shared().TicketTemplateName))
        return;
    m_printer.setData(data);
    m_printer.design(m_screen);
}

void TicketCommands::saveAndPrint()
{
    // The list is switched to the weighing records before saving, so that the look-up after the
    // save finds the new record.
    m_list.setToWeighingRecords();
    // A failed save prints nothing: the row opened before it belongs to another weighing.
    if (!m_save())
        return;
    // This relies on the save having set lastSaved to the new ticket.
    m_numbers.current = m_numbers.lastSaved;
    print(m_numbers.current, false);
}

void TicketCommands::confirmEntry()
{
    // The ticket is printed only when the save succeeds and the print box is ticked. Otherwise the
    // numbers are left as they are.
    if (!m_save() || !m_printAfterConfirm->isChecked())
        return;
    m_numbers.current = m_numbers.lastSaved;
    print(m_numbers.current, false);
}

void TicketCommands::previewLastTicket()
{
    // No save happens here. This previews whichever ticket was saved last or chosen in the list.
    m_numbers.current = m_numbers.lastSaved;
    print(m_numbers.current, true);
}

void TicketCommands::openTicketDesigner()
{
    m_list.setToWeighingRecords();
    // A ticket number no record has: the designer sees the fields without data.
    design(QStringLiteral("0o"));
}

void TicketCommands::printSelectedTicket()
{
    // The menu commands act on the list's current row and leave TicketNumbers unchanged.
    print(m_list.currentTicket(), false);
}

void TicketCommands::previewSelectedTicket()
{
    print(m_list.currentTicket(), true);
}

void TicketCommands::designSelectedTicket()
{
    design(m_list.currentTicket());
}

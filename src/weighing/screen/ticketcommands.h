#pragma once

#include "weighing/screen/ticketprinter.h"

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QMenu;
class QWidget;
class TodaysList;
struct WeighingScreenSettings;

// The entry's ticket numbers: the one shown for the entry, and the one saved last or chosen in today's
// list, which 预览 and the prints after a save print.
struct TicketNumbers
{
    QString current;
    QString lastSaved;
};

// The weighing screen's weigh tickets: 打印, 确认 (prints when 是否打印 is ticked), 预览, 磅单设置, and
// the list menu (PopupMenu1) of today's list with 打印, 打印预览, 修改磅单格式, 刷选 and 退出. The
// buttons and grids are found by name under the screen once.
class TicketCommands : public QObject
{
    Q_OBJECT
public:
    // `save`: the screen's 保存, true when it stored the entry.
    TicketCommands(QWidget *screen, TodaysList &list, TicketNumbers &numbers,
                   const WeighingScreenSettings &settings, std::function<bool()> save);

    void saveAndPrint();
    void confirmEntry();
    void previewLastTicket();
    void openTicketDesigner();
    void printSelectedTicket();
    void previewSelectedTicket();
    void designSelectedTicket();

    TicketPrinter &printer() { return m_printer; }
    QMenu *listMenu() const { return m_listMenu; }

private:
    // The ticket's row; today's list is left set to it unless the list keeps its chosen order.
    Report::ReportData ticketRow(const QString &ticketNo);
    void print(const QString &ticketNo, bool previewOnly);
    void design(const QString &ticketNo);

    QWidget *m_screen;
    TodaysList &m_list;
    TicketNumbers &m_numbers;
    const WeighingScreenSettings &m_settings;
    std::function<bool()> m_save;
    QAbstractButton *m_printAfterConfirm = nullptr; // chk_print
    TicketPrinter m_printer;
    QMenu *m_listMenu = nullptr;
};

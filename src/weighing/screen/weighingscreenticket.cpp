// The weighing screen's weigh tickets: printing after a save, previews, the template designer and the
// list menu of today's records.
#include "weighing/screen/weighingscreen.h"

#include "ui_weighingscreen.h"

#include "frame/edition.h"
#include "frame/forms/handlertable.h"
#include "frame/rightcodes.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/records/entryfields.h"
#include "weighing/records/screensettings.h"
#include "weighing/screen/entryboundary.h"
#include "weighing/screen/weighingentryeditor.h"

#include <QMenu>
#include <QSqlQueryModel>

#include <tuple>

namespace {

const QString kNothingToPreview = QStringLiteral("请先录入并保存磅单！或从下面的数据窗口中选一条记录。");

} // namespace

void WeighingScreen::wireTicketPrinting()
{
    m_ticket.setCompanyName(ScreenSettings().ticketCompanyName);
    bindHandlers<WeighingScreen>(this, {{"ToolButton9", &WeighingScreen::saveAndPrint},
                                        {"rb_qr", &WeighingScreen::confirmEntry},
                                        {"ToolButton15", &WeighingScreen::previewLastTicket},
                                        {"ToolButton19", &WeighingScreen::openTicketDesigner}});

    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("PopupMenu1"));
    const QList<std::tuple<const char *, QString, void (WeighingScreen::*)()>> items = {
        {"N7", QStringLiteral("打印"), &WeighingScreen::printSelectedTicket},
        {"N3", QStringLiteral("打印预览"), &WeighingScreen::previewSelectedTicket},
        {"N5", QStringLiteral("修改磅单格式"), &WeighingScreen::designSelectedTicket},
        {"N2", QStringLiteral("刷选"), &WeighingScreen::chooseColumnsFromMenu},
        {"N6", QStringLiteral("退出"), nullptr},
    };
    for (const auto &[name, caption, handler] : items) {
        QAction *action = m_listMenu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (handler)
            bindHandlers<WeighingScreen>(this, {{name, handler}});
        else
            connect(action, &QAction::triggered, this, &QWidget::close);
    }
    for (QWidget *grid : {static_cast<QWidget *>(ui->suiDBGrid2), static_cast<QWidget *>(ui->suiDBGrid21)}) {
        if (!grid)
            continue;
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &pos) { m_listMenu->popup(grid->mapToGlobal(pos)); });
    }
}

bool WeighingScreen::pressSave()
{
    // A mirrored entry shows another station's record: saving it here would store that vehicle's
    // second pass again under this station's operator.
    if (!m_mirroredTicket.isEmpty() && ui->Edit42->text() == m_mirroredTicket) {
        MessageLayer::warning(
            this, QStringLiteral("提示"),
            QStringLiteral("录入区显示的是其他磅站保存的称重记录（磅单号 %1），不能在本站保存。"
                           "请输入本站车辆的车号。")
                .arg(m_mirroredTicket));
        return false;
    }
    if (!lookUpCorrectedPlate())
        return false;
    setEntryListToWeighingRecords(true);
    return m_weighing->save();
}

bool WeighingScreen::lookUpCorrectedPlate()
{
    // 保存 and 打印 take no focus and the plate keyboard writes without moving it, so a corrected plate
    // may not have left its field yet: it is looked up now, as Enter does. When that changes the entry
    // (a loaded record let go, another one loaded, weights cleared), the save would store what the
    // operator has not seen: nothing is saved, and the operator looks at the entry first.
    // What the operator sees of the entry: its texts and its numbers as the save reads them (an empty
    // tare is the 0 a taken gross shows, a price left empty the station's), and the record under edit.
    // The ticket number shown for a first pass (备用字段10) is only a preview; the save gives the number.
    const auto shown = [this] {
        WeighingEntry entry =
            EntryBoundary::readEntry([this](const QString &control) { return entryText(control); },
                                     m_weighing->rules, m_weighing->unitPrice)
                .entry;
        entry.fields.remove(QStringLiteral("备用字段10"));
        for (QString &text : entry.fields)
            text = text.trimmed();
        return std::tuple{entry.fields, entry.values, entry.ticketNo.trimmed(), entry.serialNo.trimmed()};
    };
    const auto before = shown();
    if (!m_entry->lookUpChangedPlate())
        return true;
    if (shown() == before)
        return true;
    MessageLayer::warning(this, QStringLiteral("提示"),
                          QStringLiteral("车号已改为“%1”，录入区已按此车号重新调入，本次没有保存。"
                                         "请核对后再保存！")
                              .arg(ui->db_biahao->currentText().trimmed()));
    return false;
}

namespace {

// The ticket's row. A list kept in the chosen order keeps its order column and condition across the
// look-up; otherwise today's list is left set to the ticket's row.
Report::ReportData ticketRow(const QString &ticketNo, ListSource *todaysList)
{
    return TicketPrinting::openTicketRow(ticketNo, ScreenSettings().calcRules(),
                                         editionTraits().listKeepsChosenOrder ? nullptr : todaysList);
}

} // namespace

void WeighingScreen::printTicket(const QString &ticketNo, bool previewOnly)
{
    const Report::ReportData data = ticketRow(ticketNo, &m_todaysList);
    if (data.rowCount() == 0) {
        MessageLayer::show(this, QStringLiteral("提示"), kNothingToPreview, MessageLayer::Icon::Information,
                           QMessageBox::Ok);
        return;
    }
    if (!m_ticket.loadTemplate(this, Shared().TicketTemplatePath, Shared().TicketTemplateName))
        return;
    m_ticket.setData(data);
    if (previewOnly)
        m_ticket.preview(this);
    else
        m_ticket.print(this);
}

void WeighingScreen::designTicket(const QString &ticketNo)
{
    if (!HasFunctionRight(FunctionRight::TicketFormat))
        return;
    const Report::ReportData data = ticketRow(ticketNo, &m_todaysList);
    if (!m_ticket.loadTemplateForDesign(this, Shared().TicketTemplatePath, Shared().TicketTemplateName))
        return;
    m_ticket.setData(data);
    m_ticket.design(this);
}

int WeighingScreen::todaysListColumn(const QString &name) const
{
    const QAbstractItemModel *model = ui->suiDBGrid2->model();
    if (!model)
        return -1;
    QString caption = m_recordCaptions.value(name);
    if (caption.isEmpty())
        caption = name;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

QString WeighingScreen::currentRowTicket() const
{
    const QModelIndex current = ui->suiDBGrid2->currentIndex();
    const int column = todaysListColumn(QStringLiteral("磅单号"));
    if (!current.isValid() || column < 0)
        return {};
    return ui->suiDBGrid2->model()->index(current.row(), column).data().toString();
}

void WeighingScreen::saveAndPrint()
{
    setEntryListToWeighingRecords();
    // A failed save prints nothing: the row opened before it belongs to another weighing.
    if (!pressSave())
        return;
    CurTicketNo = LastSavedTicketNo;
    printTicket(CurTicketNo, false);
}

void WeighingScreen::confirmEntry()
{
    if (!pressSave() || !ui->chk_print->isChecked())
        return;
    CurTicketNo = LastSavedTicketNo;
    printTicket(CurTicketNo, false);
}

void WeighingScreen::previewLastTicket()
{
    CurTicketNo = LastSavedTicketNo;
    printTicket(CurTicketNo, true);
}

void WeighingScreen::openTicketDesigner()
{
    setEntryListToWeighingRecords();
    // A ticket number no record has: the designer sees the fields without data.
    designTicket(QStringLiteral("0o"));
}

void WeighingScreen::printSelectedTicket()
{
    printTicket(currentRowTicket(), false);
}

void WeighingScreen::previewSelectedTicket()
{
    printTicket(currentRowTicket(), true);
}

void WeighingScreen::designSelectedTicket()
{
    designTicket(currentRowTicket());
}

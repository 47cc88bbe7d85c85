// The browsers' exports and prints: the list to a file, the list through its grid-report template, and
// one row's weigh ticket.
#include "reports/weighingbrowserform.h"

#include "frame/datamodule.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "frame/rightcodes.h"
#include "frame/rights.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "frame/systemsettings.h"
#include "platform/apperror.h"
#include "platform/gridexport.h"
#include "platform/programfolder.h"
#include "platform/widgets/messagelayer.h"
#include "reports/reportrunstate.h"
#include "reports/weighingbrowseredit.h"
#include "reports/weighingbrowserlogic.h"

#include <QProgressDialog>
#include <QSqlQuery>

namespace {

// Title shared by every message box these form methods show.
const QString Caption = QStringLiteral("信息提示");

// The shown columns of the list under their titles, every row of it read window by window.
Report::ReportData listRows(const WindowedListModel &list, const QVector<int> &columns)
{
    Report::ReportData data;
    for (int c : columns)
        data.fields << list.headerData(c, Qt::Horizontal).toString();
    // Fields are the header captions of `columns` in the order given, and each row takes its cells
    // at those same indices, so field f and cell f always describe one column; the callback
    // returns true to read the next row.
    list.forEachRow([&](const QVector<QVariant> &values) {
        QVector<QVariant> row;
        row.reserve(columns.size());
        for (int c : columns)
            row << values.value(c);
        data.rows << row;
        return true;
    });
    return data;
}

} // namespace

// Both preview and design open this one file, so a format designed here is the one previewed.
QString WeighingBrowser::listTemplatePath()
{
    return ProgramFolder::filePath(QStringLiteral("Report\\车号--毛皮净称重记录明细报表.rls"));
}

void WeighingBrowserForm::exportList()
{
    QString filter;
    const QString chosen =
        MessageLayer::getSaveFileName(this, QStringLiteral("导出"), {}, GridExport::filterString(), &filter);
    if (chosen.isEmpty())
        return;
    // A filter that maps to no known format ends the export without a message.
    const std::optional<GridExport::Format> format = GridExport::formatForFilter(filter);
    if (!format)
        return;
    const QString path = GridExport::fileNameFor(chosen, *format);
    QProgressDialog progress(QStringLiteral("正在导出…"), QStringLiteral("取消"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QString error;
    bool cancelled = false;
    const bool ok = GridExport::exportModel(
        *list(), path, *format, &error, visibleColumns(),
        [&](qint64 done, qint64 total) {
            // A total of 0 is raised to 1 so the bar keeps a bounded range; returning false once
            // Cancel is pressed asks the export to stop.
            progress.setMaximum(int(qMax<qint64>(1, total)));
            progress.setValue(int(done));
            return !progress.wasCanceled();
        },
        &cancelled);
    progress.reset();
    // A cancelled export is not reported; only a failure that cancel did not cause is shown.
    if (!ok && !cancelled)
        MessageLayer::warning(this, Caption, error);
}

bool WeighingBrowserForm::loadListReport()
{
    // Only a cancelled load stops here; any other result goes on, and the report then gets the
    // rows and the shown columns of the list as it stands.
    if (m_report.loadOrCreate(this, WeighingBrowser::listTemplatePath(), MissingTemplateQuestion()) ==
        Report::ReportRunner::LoadResult::Cancelled)
        return false;
    m_report.setData(listRows(*list(), visibleColumns()));
    return true;
}

void WeighingBrowserForm::previewList()
{
    if (loadListReport())
        m_report.preview(this);
}

void WeighingBrowserForm::designListPrint()
{
    // Designing a print format is the template right of the weighing screen, or the report-design menu.
    if (!HasFunctionRight(FunctionRight::TicketFormat) &&
        !MenuCodeGranted(Shared().CurRights, MenuRight::ReportSettings)) {
        MessageLayer::warning(this, Caption, QStringLiteral("没有修改打印格式的权限！"));
        return;
    }
    if (loadListReport())
        m_report.design(this);
}

void WeighingBrowserForm::previewTicket()
{
    // An invalid key means no row is selected.
    const int row = currentRow();
    const QVariant key = keyOfRow(row);
    if (!key.isValid()) {
        MessageLayer::warning(this, Caption, QStringLiteral("请选择称重数据记录！"));
        return;
    }
    QString templateName;
    {
        // A missing setting row or a failed query leaves the template name empty, and that empty
        // name is what is passed on.
        QSqlQuery q(DM().mainConnect());
        if (execBound(q, QStringLiteral("select Infor from InforCode where code=?"),
                      {SettingCode::TicketTemplate}, nullptr) &&
            q.next())
            templateName = q.value(0).toString().trimmed();
        q.finish();
    }
    const QString templatePath = SystemSettings::ticketTemplatePath(templateName);
    SharedState &s = Shared();
    // The shared template path changes only when a path was found; otherwise it keeps its earlier
    // value.
    if (!templatePath.isEmpty())
        s.TicketTemplatePath = templatePath;
    // A copy of the list's source with its filter replaced by the key, so the ticket has the
    // list's columns and captions but only the one row.
    ListSource ticket = m_source;
    ticket.where = QStringLiteral(" where  流水号=?");
    ticket.binds = {key};
    Report::ReportData data;
    QSqlQuery query(DM().mainConnect());
    OpenCaptionedSelect(query, ticket);
    // If the select did not run, the data stays empty and the ticket is still loaded and previewed
    // without rows.
    if (query.isActive()) {
        data = Report::ReportData::fromQuery(query);
        query.finish();
    }
    // The figures print as the weighing screen's ticket prints the same record.
    for (int f = 0; f < data.fields.size(); ++f) {
        // The query's fields are captions; indexOf maps each one back through titles to its column
        // name, and a caption not found gives -1, so value() yields an empty name.
        const QString column = m_source.columns.value(int(m_source.titles.indexOf(data.fields.at(f))));
        for (QVector<QVariant> &values : data.rows)
            values[f] = TicketPrinting::printedFigure(column, values.at(f), m_rules);
    }
    m_ticket.setCompanyName(s.CompanyName);
    // A template that fails to load ends here, before any data is set.
    if (!m_ticket.loadTemplate(this, templatePath, templateName))
        return;
    m_ticket.setData(data);
    m_ticket.preview(this);
}

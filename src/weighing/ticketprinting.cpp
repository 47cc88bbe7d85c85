/*
 * Finds and loads the weighing-ticket report template, fetches a ticket's record for it, and
 * prints, previews or designs it. chooseTemplate takes the station's path when that file exists,
 * else the fallback under the program folder, and otherwise explains why neither works.
 * TicketPrinter loads that choice into its ReportRunner after installing a resolver that answers
 * the report's dwmc variable with the company name.
 */
#include "weighing/ticketprinting.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/listbuilders.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString kCaption = QStringLiteral("提示");

QString shownPath(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

namespace TicketPrinting {

QString fallbackTemplatePath() {
    return ProgramFolder::filePath(QStringLiteral("Report\\过称单.rmf"));
}

// A blank path goes straight to the fallback. The message then names only the fallback; when a
// given path was missing, it names both.
QString chooseTemplate(const QString &templatePath, QString *message) {
    if (!templatePath.trimmed().isEmpty() && QFileInfo(templatePath).isFile())
        return templatePath;
    const QString fallback = fallbackTemplatePath();
    if (QFileInfo(fallback).isFile())
        return fallback;
    if (message) {
        *message = templatePath.trimmed().isEmpty()
                       ? QStringLiteral("找不到磅单格式文件 %1，磅单无法打印。").arg(shownPath(fallback))
                       : QStringLiteral("找不到磅单格式文件 %1，也没有默认格式文件 %2，磅单无法打印。")
                             .arg(shownPath(templatePath), shownPath(fallback));
    }
    return {};
}

// Points the shared working table at DICT_CZJL_first, sorted descending, and selects the rows
// whose 磅单号 matches; these settings stay in Shared() after the call. A false LoadFieldCaptions, or
// a DbError (which is logged), gives empty data.
Report::ReportData openTicketRow(const QString &ticketNo) {
    SharedState &s = Shared();
    s.CurTableName = QStringLiteral("DICT_CZJL_first");
    s.CurKeyColumn = QStringLiteral("流水号");
    Report::ReportData data;
    QSqlQuery &query = DM().adqreport();
    try {
        if (!LoadFieldCaptions(s.CurTableName))
            return data;
        s.CurOrderDir = QStringLiteral("  DESC");
        s.CurWhere = QStringLiteral("where 磅单号=?");
        s.CurWhereParams = {ticketNo};
        OpenCaptionedSelectWhere(query);
        data = Report::ReportData::fromQuery(query);
    } catch (const DbError &e) {
        WriteErrorLog(e.message(), QStringLiteral("Tfmweight_check_bf=>磅单"),
                      QStringLiteral("磅单记录读取异常"));
    }
    query.finish();
    return data;
}

} // namespace TicketPrinting

std::optional<QVariant> TicketPrinter::RMReport1GetValue(const QString &name) const {
    // Matching ignores case, so DWMC also matches; other names are left to the runner.
    if (name.compare(QLatin1String("dwmc"), Qt::CaseInsensitive) == 0)
        return QVariant(m_companyName);
    return std::nullopt;
}

void TicketPrinter::prepareRunner() {
    // Both load paths call this, so the resolver is in place before any template is used.
    m_runner.setResolver([this](const QString &name) { return RMReport1GetValue(name); });
}

bool TicketPrinter::loadTemplate(QWidget *parent, const QString &templatePath) {
    prepareRunner();
    QString message;
    const QString path = TicketPrinting::chooseTemplate(templatePath, &message);
    if (path.isEmpty()) {
        MessageLayer::warning(parent, kCaption, message);
        return false;
    }
    QString error;
    if (!m_runner.load(path, &error)) {
        MessageLayer::warning(
            parent, kCaption,
            QStringLiteral("磅单格式文件 %1 无法读取（%2），磅单无法打印。").arg(shownPath(path), error));
        return false;
    }
    return true;
}

bool TicketPrinter::loadTemplateForDesign(QWidget *parent, const QString &templatePath) {
    prepareRunner();
    QString message;
    // This call only tests whether any template exists; loadTemplate chooses again itself.
    if (!TicketPrinting::chooseTemplate(templatePath, &message).isEmpty())
        return loadTemplate(parent, templatePath);
    // Nothing to load: the designer may start the station's template afresh under its own name.
    const QString target =
        templatePath.trimmed().isEmpty() ? TicketPrinting::fallbackTemplatePath() : templatePath;
    const auto answer = m_runner.loadOrCreate(
        parent, target,
        QStringLiteral("磅单格式文件 %1 不存在，是否新建一个空白的磅单格式？").arg(shownPath(target)));
    // Any outcome but Cancelled, a newly created blank template included, counts as loaded.
    return answer != Report::ReportRunner::LoadResult::Cancelled;
}

bool TicketPrinter::print(QWidget *parent) {
    QString error;
    // When a print hook is set, it gets the prepared report instead of the runner printing it. A
    // failure from either path is shown with its error.
    const bool printed = m_print ? m_print(m_runner.prepare(), &error) : m_runner.print(nullptr, &error);
    if (!printed)
        MessageLayer::warning(parent, kCaption, QStringLiteral("磅单没有打印：") + error);
    return printed;
}

void TicketPrinter::preview(QWidget *parent) {
    m_runner.preview(parent);
}

void TicketPrinter::design(QWidget *parent) {
    m_runner.design(parent);
}

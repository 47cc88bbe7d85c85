/*
 * Finds and loads the ticket template and reads the rows that a printed ticket shows.
 * chooseTemplate prefers the station's path, then the program folder's default, and otherwise
 * produces the operator's warning. TicketReport's loads go through it and point the report job's
 * field resolver at the company name. They also warn once per stored name when a refused template
 * name fell back to the default. openTicketRow reads every record of one ticket number and offers
 * each column both under its caption and under its own name, with weights and amounts formatted at
 * the station's decimals.
 */
#include "weighing/records/ticketprinting.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "frame/systemsettings.h"
#include "platform/apperror.h"
#include "platform/programfolder.h"
#include "platform/windowedlistmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kCaption = QStringLiteral("提示");

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool isWeightColumn(const QString &column)
{
    // These columns print at the weight decimals; 金额 is handled separately at the amount decimals.
    static const QStringList weights = {QStringLiteral("毛重"),   QStringLiteral("皮重"),
                                        QStringLiteral("净重"),   QStringLiteral("包装物重量"),
                                        QStringLiteral("另扣量"), QStringLiteral("结算重量")};
    return weights.contains(column);
}

} // namespace

const char *const NoPrinterMessage =
    "没有可用的打印机，磅单没有打印。请在系统的“打印机”设置中添加一台打印机并设为默认打印机。";

namespace TicketPrinting {

OperatorMessage message(const QString &text)
{
    return {OperatorMessage::Kind::Warning, kCaption, text};
}

QString fallbackTemplatePath()
{
    return ProgramFolder::filePath(QStringLiteral("Report\\过称单.rmf"));
}

QString chooseTemplate(const QString &templatePath, QString *message)
{
    // A blank path, or one that names no file, falls back to the default. The message names the
    // given path only when one was given.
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
    // An empty result means nothing can print. `message` may be null when the caller only needs
    // the path.
    return {};
}

QVariant printedFigure(const QString &column, const QVariant &value, const CalcRules &rules)
{
    if (value.isNull())
        return value;
    if (isWeightColumn(column))
        return FixedPoint::fromDouble(value.toDouble(), rules.weightDecimals).toText();
    if (column == QStringLiteral("金额"))
        return FixedPoint::fromDouble(value.toDouble(), rules.amountDecimals).toText();
    return value;
}

Report::ReportData openTicketRow(const QString &ticketNo, const CalcRules &rules, ListSource *list)
{
    const QString table = QStringLiteral("DICT_CZJL_first");
    // When asked, the list is pointed at the same table and ticket as the read below, newest 流水号
    // first.
    if (list) {
        list->table = table;
        list->orderColumn = QStringLiteral("流水号");
        list->descending = true;
        list->where = QStringLiteral("where 磅单号=?");
        list->binds = {ticketNo};
    }
    Report::ReportData data;
    const QSqlDatabase db = DM().mainConnect();
    QSqlQuery query(db);
    QString error;
    // Every caption of the table, shown in today's list or not: a ticket prints fields the list hides.
    QHash<QString, QString> captions;
    // A failed caption read is not reported; every column then goes by its own name.
    if (execBound(query, QStringLiteral("select jdywmc, jdzwmc from dict_sz where bm=?"), {table}, &error)) {
        while (query.next()) {
            const QString caption = query.value(1).toString().trimmed();
            if (!caption.isEmpty())
                captions.insert(query.value(0).toString().trimmed(), caption);
        }
    }
    query.finish();
    if (!execBound(query, QStringLiteral("select * from DICT_CZJL_first where 磅单号=? order by 流水号 desc"),
                   {ticketNo}, &error)) {
        WriteErrorLog(error, QStringLiteral("Tfmweight_check_bf=>磅单"), QStringLiteral("磅单记录读取异常"));
        // The error is logged, and the ReportData is returned with no fields and no rows.
        return data;
    }
    const QSqlRecord record = query.record();
    QVector<int> sources;
    // A column 毛重 captioned 毛重(kg) is offered here as 毛重(kg) and by the next loop as 毛重. A column
    // with no caption is offered only once, because its name is already in the list.
    for (int c = 0; c < record.count(); ++c) {
        data.fields << captions.value(record.fieldName(c), record.fieldName(c));
        sources << c;
    }
    // A template may name a field by its column as well as by its caption.
    for (int c = 0; c < record.count(); ++c) {
        if (!data.fields.contains(record.fieldName(c))) {
            data.fields << record.fieldName(c);
            sources << c;
        }
    }
    while (query.next()) {
        QVector<QVariant> row(sources.size());
        for (int i = 0; i < sources.size(); ++i)
            row[i] = printedFigure(record.fieldName(sources[i]), query.value(sources[i]), rules);
        data.rows.append(row);
    }
    query.finish();
    return data;
}

} // namespace TicketPrinting

std::optional<QVariant> TicketReport::ticketFieldValue(const QString &name) const
{
    if (name.compare(QLatin1String("dwmc"), Qt::CaseInsensitive) == 0)
        return QVariant(m_companyName);
    return std::nullopt;
}

void TicketReport::prepareJob()
{
    // This runs before every load, so the job resolves dwmc from this report's company name.
    m_job.setResolver([this](const QString &name) { return ticketFieldValue(name); });
}

QString TicketReport::refusedName(const QString &templatePath, const QString &storedName)
{
    // A stored name is examined only when no path was given; a given path is used without that
    // check.
    return templatePath.trimmed().isEmpty() ? SystemSettings::ticketTemplateNameProblem(storedName)
                                            : QString();
}

void TicketReport::tellRefusedName(Load &load, const QString &storedName, const QString &refusal,
                                   const QString &usedPath)
{
    // m_toldName keeps the last name told, so repeated loads with the same refused name warn only
    // once.
    if (refusal.isEmpty() || m_toldName == storedName)
        return;
    m_toldName = storedName;
    load.messages << TicketPrinting::message(
        refusal + QStringLiteral("。磅单按默认格式 %1 打印。").arg(shownPath(usedPath)));
}

TicketReport::Load TicketReport::loadTemplate(const QString &templatePath, const QString &storedName)
{
    prepareJob();
    Load load;
    QString message;
    const QString path = TicketPrinting::chooseTemplate(templatePath, &message);
    const QString refusal = refusedName(templatePath, storedName);
    // When no template exists at all, the refusal joins the missing-file text on every load, and
    // the name is not marked as told.
    if (path.isEmpty()) {
        load.messages << TicketPrinting::message(
            refusal.isEmpty() ? message : refusal + QStringLiteral("。\n") + message);
        return load;
    }
    tellRefusedName(load, storedName, refusal, path);
    QString error;
    if (!m_job.load(path, &error)) {
        load.messages << TicketPrinting::message(
            QStringLiteral("磅单格式文件 %1 无法读取（%2），磅单无法打印。").arg(shownPath(path), error));
        return load;
    }
    load.loaded = true;
    return load;
}

TicketReport::Load TicketReport::loadTemplateForDesign(const QString &templatePath, const QString &storedName)
{
    prepareJob();
    QString message;
    // An existing template loads exactly as it does for printing.
    if (!TicketPrinting::chooseTemplate(templatePath, &message).isEmpty())
        return loadTemplate(templatePath, storedName);
    // Nothing to load: the designer may start the station's template afresh under its own name.
    Load load;
    // The designer's new file goes to the given path, or to the program folder's default when none
    // was given.
    load.createPath =
        templatePath.trimmed().isEmpty() ? TicketPrinting::fallbackTemplatePath() : templatePath;
    tellRefusedName(load, storedName, refusedName(templatePath, storedName), load.createPath);
    load.createQuestion = QStringLiteral("磅单格式文件 %1 不存在，是否新建一个空白的磅单格式？")
                              .arg(shownPath(load.createPath));
    return load;
}

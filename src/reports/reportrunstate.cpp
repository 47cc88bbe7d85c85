/*
 * Builds the values a report run needs from a stored definition and rewrites report statements.
 * MakeReportRunState trims the statement, keeps an ASCII-uppercased copy, the column list and a
 * template path taken from the report name. SplitReportStatement cuts a statement at GROUP and
 * locates WHERE in the part before it, which RestrictReportStatement uses to add a condition.
 */
#include "reports/reportrunstate.h"

#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "platform/programfolder.h"
#include "reports/reportdefinition.h"
#include "reports/weighingbrowserlogic.h"
#include "weighing/records/weighingcalc.h"

ReportRunState MakeReportRunState(const ReportDefinition &definition)
{
    ReportRunState r;
    r.ReportStatement = definition.bbsql.trimmed();
    // Only ASCII a to z change, so "select 毛重 from t" gives "SELECT 毛重 FROM T".
    r.ReportSql = CapitalizeAscii(r.ReportStatement);
    r.ReportColumnList = definition.jdm;
    r.ReportTemplatePath = ReportTemplatePathFor(definition.bbmc);
    return r;
}

QString CapitalizeAscii(const QString &text)
{
    QString out = text;
    for (QChar &ch : out)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 'a' + 'A');
    return out;
}

QString ReportTemplatePathFor(const QString &reportName)
{
    // The template is the report name with ".rls" in the program's Report folder.
    return ProgramFolder::fileInFolder(QStringLiteral("Report"), reportName, QStringLiteral(".rls"));
}

QString ReportNameProblem(const QString &reportName)
{
    const QString why = ProgramFolder::plainFileNameProblem(reportName);
    // Empty means the name can serve as a file name; otherwise the problem is prefixed with the
    // report's message.
    return why.isEmpty() ? QString() : QStringLiteral("报表名称不能用作报表模板的文件名：") + why;
}

QString StationWeightFormat(const QString &field)
{
    if (!WeighingBrowser::isWeightColumn(field))
        return {};
    // Weight columns get as many decimals as the stored setting gives: 0 gives "0", 2 gives
    // "0.00".
    const int decimals = WeighingCalc::weightDecimalsFor(GetFirstFieldText(
        QStringLiteral("select Infor from InforCode where Code=?"), {SettingCode::WeightDecimals}));
    return decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

QString MissingTemplateQuestion()
{
    return QStringLiteral("磅单格式文件未找到或已被损坏 ！\r是否重新创建?");
}

ReportStatementParts SplitReportStatement(const QString &statement)
{
    // Found as words outside quoted text, cut in the statement as written: a literal keeps its case, and
    // a "group" or "where" inside one cuts nothing.
    const QString text = statement.trimmed();
    ReportStatementParts parts;
    // Everything from GROUP on is kept whole and re-appended after the condition.
    const int groupPos = FindKeyword(text, QStringLiteral("GROUP"));
    parts.group = groupPos < 0 ? QString() : text.mid(groupPos).trimmed();
    parts.head = (groupPos < 0 ? text : text.left(groupPos)).trimmed();
    parts.wherePos = FindKeyword(parts.head, QStringLiteral("WHERE"));
    return parts;
}

QString RestrictReportStatement(const QString &statement, const QString &condition)
{
    const ReportStatementParts parts = SplitReportStatement(statement);
    QString sql;
    if (parts.wherePos < 0) {
        sql = parts.head + QStringLiteral(" where ") + condition;
    } else {
        // 5 is the length of "WHERE": "select a from t where x=1" with "y=2" gives "select a from
        // t where (x=1) and y=2", keeping the existing condition grouped.
        const int after = parts.wherePos + 5;
        sql = parts.head.left(after) + QStringLiteral(" (") + parts.head.mid(after).trimmed() +
              QStringLiteral(") and ") + condition;
    }
    if (!parts.group.isEmpty())
        sql += QLatin1Char(' ') + parts.group;
    return sql;
}

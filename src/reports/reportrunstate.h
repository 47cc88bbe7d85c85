#pragma once

#include <QString>

struct ReportDefinition;

// What the report manager's run command hands to the period selectors and the query conditions: the
// chosen definition as it is run.
struct ReportRunState
{
    QString ReportSql;        // the stored statement, trimmed, ASCII letters in capitals
    QString ReportStatement;  // the same statement as stored (trimmed): the text that is run
    QString ReportColumnList; // the definition's jdm
    QString
        ReportTemplatePath; // Report\<bbmc>.rls in the program folder; empty for a name that is no file name
};

ReportRunState MakeReportRunState(const ReportDefinition &definition);

// a to z in capitals, every other character unchanged (so positions stay the same).
QString CapitalizeAscii(const QString &text);

// The grid-report template of a report name: Report\<name>.rls in the program folder; empty when the
// name cannot be a file of that folder (a path, "..", a control character, nothing at all), which is
// checked here, where the name becomes a path, whoever stored it.
QString ReportTemplatePathFor(const QString &reportName);
// Why a report name cannot name its template, for a message; empty when it can.
QString ReportNameProblem(const QString &reportName);
// The format a weight column of a report prints with when its template gives none: the station's
// weight decimals (settings code "0404", read now), as the weighing screen and the ticket show weights;
// empty for other columns.
QString StationWeightFormat(const QString &field);

// Asked when a report's template is missing or unreadable.
QString MissingTemplateQuestion();

// A stored statement cut where the restriction of a run goes: the head up to the group part, whether the
// head has a where part of its own (`wherePos`, -1 when none) and the group part from "GROUP" on.
struct ReportStatementParts
{
    QString head;
    QString group;
    int wherePos = -1;
};
ReportStatementParts SplitReportStatement(const QString &statement);

// The statement restricted by `condition` (statement text with "?" markers): a stored where part is put in
// parentheses and joined with "and", so that an "or" in either cannot widen the other; the group part
// follows the condition.
QString RestrictReportStatement(const QString &statement, const QString &condition);

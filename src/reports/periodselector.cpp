/*
 * Turns a chosen report period into a bound condition on 称重日期 and merges it into a stored report
 * statement. MakePeriodCondition builds the marker text and its values per period kind.
 * RestrictToPeriod hands the text to RestrictReportStatement and carries the values along
 * unchanged.
 */
#include "reports/periodselector.h"

#include "platform/sqldialect.h"
#include "reports/reportrunstate.h"

namespace {

const QString DateColumn = QStringLiteral("称重日期");

QString twoDigits(int number)
{
    // Pads to two digits by prefixing a zero and keeping the last two characters: 3 gives "03",
    // and 11 gives "011" then "11".
    return (QStringLiteral("0") + QString::number(number)).right(2);
}

QString yearText(int year)
{
    return QString::number(year);
}

} // namespace

PeriodCondition MakePeriodCondition(const QSqlDatabase &db, const ReportPeriod &period)
{
    PeriodCondition c;
    switch (period.kind) {
    case ReportPeriod::Kind::Day:
        c.text = DateColumn + QStringLiteral("=?");
        c.binds << period.day.toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case ReportPeriod::Kind::Month:
        c.text = SqlDialect::leftExpression(db, DateColumn, 7) + QStringLiteral("=?");
        c.binds << yearText(period.year) + QLatin1Char('-') + twoDigits(period.part);
        break;
    case ReportPeriod::Kind::Quarter: {
        const QString month = SqlDialect::leftExpression(db, DateColumn, 7) + QStringLiteral("=?");
        c.text = QStringLiteral("(") + month + QStringLiteral(" or ") + month + QStringLiteral(" or ") +
                 month + QStringLiteral(")");
        // First month of the quarter: part 2 gives (2-1)*3+1 = 4, so "yyyy-04", "yyyy-05" and
        // "yyyy-06" are bound to the three markers in order.
        const int first = (period.part - 1) * 3 + 1;
        for (int m = first; m < first + 3; ++m)
            c.binds << yearText(period.year) + QLatin1Char('-') + twoDigits(m);
        break;
    }
    case ReportPeriod::Kind::Year:
        c.text = SqlDialect::leftExpression(db, DateColumn, 4) + QStringLiteral("=?");
        c.binds << yearText(period.year);
        break;
    }
    return c;
}

PeriodStatement RestrictToPeriod(const QString &statement, const PeriodCondition &condition)
{
    PeriodStatement s;
    s.sql = RestrictReportStatement(statement, condition.text);
    s.binds = condition.binds;
    // Found by a plain text search, so the column name anywhere in the restricted statement sets
    // the flag, including inside a condition.
    s.orderByTime = s.sql.contains(QStringLiteral("称重时间1"));
    return s;
}

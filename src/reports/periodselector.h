#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

class QSqlDatabase;

// The period of a day, month, quarter or year report and the condition on 称重日期 that selects it.
// 称重日期 holds "yyyy-mm-dd" text, so a period is a text comparison of its first ten, seven or four
// characters; the period's values are bound, never written into the statement.
struct ReportPeriod
{
    enum class Kind { Day, Month, Quarter, Year };
    Kind kind = Kind::Day;
    QDate day;    // Day
    int year = 0; // Month, Quarter, Year
    int part = 0; // the month (1-12) or the quarter (1-4)

    static ReportPeriod ofDay(const QDate &date) { return {Kind::Day, date, 0, 0}; }
    static ReportPeriod ofMonth(int year, int month) { return {Kind::Month, {}, year, month}; }
    static ReportPeriod ofQuarter(int year, int quarter) { return {Kind::Quarter, {}, year, quarter}; }
    static ReportPeriod ofYear(int year) { return {Kind::Year, {}, year, 0}; }
};

struct PeriodCondition
{
    QString text;       // statement text with "?" markers
    QVariantList binds; // the values of the markers, in order
};

PeriodCondition MakePeriodCondition(const QSqlDatabase &db, const ReportPeriod &period);

// The report's stored statement restricted to the period, with the period's values; `orderByTime` when
// the statement shows 称重时间1, so that the rows are read back in weighing order.
struct PeriodStatement
{
    QString sql;
    QVariantList binds;
    bool orderByTime = false;
};

PeriodStatement RestrictToPeriod(const QString &statement, const PeriodCondition &condition);

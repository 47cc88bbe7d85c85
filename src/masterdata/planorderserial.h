#pragma once

#include "frame/plantasknumbers.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Plan numbers: "JH" followed by a daily serial "yyyymmdd" + three digits, counted in ZY_SYSINFO key "3".
// 添加 only shows the number the next plan will get; the save reserves it inside the transaction that
// inserts the plan, so two stations never store the same number.
namespace PlanSerial {

// The serial that follows `stored` today: a new day starts at 002; otherwise characters 9 to 11 plus
// one, of which the last three digits are kept. Nothing when those characters are no whole number.
std::optional<QString> next(const QString &stored, const QDate &today);

QString planNumber(const QString &serial);
// The plan number followed by "-01", or by the two-digit `n` ("-02" ...).
QString taskNumber(const QString &planNumber, int n = 1);

// The number a plan gets when the settings table has no row "0417".
QString fixedPlanNumber();

} // namespace PlanSerial

// The first task number of `planNo` ("-01", "-02" ...) that no plan holds; empty with `error` when the
// database could not be read or every one is taken.
QString FreeTaskNumber(QSqlDatabase db, const QString &planNo, QString *error = nullptr);

// What 添加 shows. `fromCounter` is false for the fixed number (no "0417" row); `error` is set when the
// counter holds a value no serial can follow, or the database could not be read. The task number is the
// plan number's first one that no plan holds.
struct PlanNumberPreview
{
    bool ok = false;
    bool fromCounter = false;
    QString planNo;
    QString taskNo;
    QString error;
};
PlanNumberPreview PreviewPlanNumber(const QDate &today = QDate::currentDate(),
                                    QSqlDatabase db = QSqlDatabase());

// Advances the plan counter and returns the serial it now holds. Runs inside the caller's transaction;
// Conflict when another station moved the counter between the read and the write. A missing counter
// row is created, so that numbering goes on instead of repeating the day's first number.
struct PlanSerialReservation
{
    enum class Status { Reserved, Conflict, Failed };
    Status status = Status::Failed;
    QString serial;
    QString error;
};
PlanSerialReservation NextPlanSerial(QSqlDatabase db, const QDate &today);

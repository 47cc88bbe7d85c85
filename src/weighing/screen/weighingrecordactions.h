#pragma once

#include "weighing/records/fixedpoint.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The weighing screen's other writes: deleting selected records, storing a vehicle's tare and the
// weight of one piece of a goods name. Rights are tested by the caller right before calling.

struct DeleteOutcome
{
    int deleted = 0;
    QString error; // the database's message; nothing was deleted then
};
// Right 107 deletes every selected record; right 108 only those that the finished records hold as
// unfinished. All in one transaction.
DeleteOutcome DeleteWeighingRecords(const QList<qlonglong> &serials, bool right107, bool right108);
QString deleteMessage(const DeleteOutcome &outcome);
// The question 删除 asks before anything goes, naming the tickets and plates of the selected records.
QString deleteQuestion(const QList<qlonglong> &serials);

struct StoreTareOutcome
{
    enum class Status { Inserted, Updated, NotPermitted, Refused, Failed };
    Status status = Status::Failed;
    QString message;      // refusal or database message
    QString focusControl; // db_biahao or db_pizhong after a refusal
};
// `tare` as the entry holds it, at the station's weight decimals; none for an empty 皮重. dict_pz keeps it
// as text, written as the entry shows a weight.
StoreTareOutcome StoreTare(const QString &plate, const std::optional<FixedPoint> &tare, bool right102,
                           bool right103, const QDateTime &now = QDateTime::currentDateTime());

struct PieceWeightOutcome
{
    bool stored = false;
    QString message;       // refusal or database message
    FixedPoint unitWeight; // the weight stored (0 for an empty field)
};
// `unitWeight` none for an empty 单件重量, which stores 0.
PieceWeightOutcome StorePieceWeight(const QString &goodsName, const std::optional<FixedPoint> &unitWeight);

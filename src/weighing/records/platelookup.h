#pragma once

#include "frame/listbuilders.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class QSqlDatabase;

// What the weighing screen finds for a plate when it is entered: the vehicle's stored tare and its
// newest weighing record. The plate is a bound value, trimmed, and compared without regard to case
// with the plate as stored (stored trimmed), so that the look-up runs on the plate column's index.
namespace PlateLookup {

// The selection part of a list of the plate's records; the plate is its one bound value.
QString plateCondition();
// Narrows `list` to the plate's records (its where and binds).
void selectPlate(const QString &plate, ListSource *list);
BoundStatement storedTareStatement(const QString &plate);
// The newest record's 流水号, 磅单号, 毛重 and 皮重 by plate; then, for a second pass only, the columns the
// pass loads by 流水号.
BoundStatement newestRecordStatement(const QSqlDatabase &db, const QString &plate);
BoundStatement loadedRecordStatement(const QVariant &serial);

// The stored tare of dict_pz, or nothing when the vehicle has none.
std::optional<QString> readStoredTare(const QString &plate);

enum class Outcome {
    NoRecord,   // never weighed: a first pass
    Complete,   // newest record has both weights: a fresh first pass
    Incomplete, // newest record waits for its second weight: load it
};

struct NewestRecord
{
    Outcome outcome = Outcome::NoRecord;
    QHash<QString, QVariant> record; // column -> value, for the columns a second pass loads
};

// A record is complete when gross and tare are both above 0 (an empty tare counts as 0).
bool isComplete(const QVariant &gross, const QVariant &tare);

// Reads the newest record of the plate. Database errors pass to the caller as DbError.
NewestRecord readNewestRecord(const QString &plate);

// The entry fields a second pass loads, each with the record column it comes from.
const QVector<QPair<QString, QString>> &secondPassFields();

// The number fields among them (weights, counts, price and amount): what a fresh record must not inherit.
const QStringList &loadedNumberControls();

} // namespace PlateLookup

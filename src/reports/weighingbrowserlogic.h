#pragma once

#include "frame/loadedrow.h"
#include "platform/windowedlistmodel.h"
#include "weighing/records/weighingcalc.h"

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The record browsers' work apart from their window: the lists they open, storing an edited row,
// the recalculation of net and settlement weight, deleting selected rows and the move of complete
// records into the finished table. Table and column names come from the program or from dict_sz rows
// checked against the table; every value is bound.
namespace WeighingBrowser {

// Each list carries the row's 流水号 under this name as its last column, hidden in the grid, so a row
// is known by its key whatever the captions say or which columns the operator chose.
QString keyTitle();
QString keyColumn(); // 流水号

// The shown columns (names and captions) of `table` with the hidden key last, restricted by `where`
// ("where ..." with "?" markers, or empty), newest first; read in windows by the key.
ListSource listSource(const QSqlDatabase &db, const QString &table, const QStringList &names,
                      const QStringList &captions, const QString &where = {}, const QVariantList &binds = {});

// Whether a column of the weighing records holds numbers (weights, prices, amounts, quantities).
bool isNumberColumn(const QString &column);

// The one rule for a typed number in the browsers: a finite decimal within DECIMAL(18,6), or empty
// (stored 0). Returns the message naming the column, empty when `text` is acceptable.
QString numberRefusal(const QString &column, const QString &text, double *value = nullptr);

// The figures of an edited row, worked out by the one computation of a weighing: the row's stored
// numbers (column -> value) with the typed texts over them, each typed text read once into a value, the
// weights at the station's decimals and the amount at the amount's. On success `figures` holds what the
// row stores, as values to bind: the typed weights as the station keeps them and the worked-out 净重,
// 结算重量, 金额 and their words; otherwise the message for the operator (a text that is no number, a gross
// below the tare, deductions above the net).
QString rowFigures(const QHash<QString, QVariant> &stored, const QMap<QString, QString> &typed,
                   const CalcRules &rules, QMap<QString, QVariant> *figures);
// The stored columns rowFigures works from.
const QStringList &figureSourceColumns();

// The settings the figures follow, read from the settings table.
CalcRules readCalcRules();

// The columns whose typed value makes a store recalculate net and settlement weight.
bool isWeightColumn(const QString &column);

// Stores typed values into the row of `table` whose 流水号 is `key`. Number columns must hold a number
// (empty counts 0); 流水号 is never written; unknown columns are refused. Only values that differ from
// what the row was listed with (`listed`, by column) are written, as every loaded row is saved: where
// another station changed such a column since, `ask` decides (without it the stored value stays). When
// `recalculateAlways` is set or a figure's source is among the values written, the row's figures are
// worked out again (rowFigures) from its stored numbers with the written ones over them, read and written
// in one transaction, so a number the grid does not list counts with its stored value. The typed column
// `mark` (the "修改" mark) is written only along with a change of the operator's that is stored. Returns
// the message for the operator, empty when the row was stored.
QString storeEdit(const QSqlDatabase &db, const QString &table, const QVariant &key,
                  const QMap<QString, QString> &typed, bool recalculateAlways, const CalcRules &rules,
                  const QMap<QString, QVariant> &listed = {}, const LoadedRow::Asker &ask = {},
                  const QString &mark = {});

// Whether any typed value (but the column `mark`) differs from what the row was listed with.
bool changesListed(const QMap<QString, QString> &typed, const QMap<QString, QVariant> &listed,
                   const QString &mark = {});

// Deleting the selected rows by their keys. With right 107 every selected row goes; with only right 108
// a row goes when dict_czjl holds an unfinished row (是否完成 '否') of that 流水号. One transaction.
struct DeleteOutcome
{
    QVariantList deleted;
    QVariantList kept; // asked for and not deleted (gone meanwhile, or not allowed)
    QString error;     // the database's message; nothing was deleted then
};
DeleteOutcome deleteRows(const QSqlDatabase &db, const QString &table, const QVariantList &keys,
                         bool right107, bool right108);
// What the operator is told after a delete.
QString deleteMessage(const DeleteOutcome &outcome);

// "提取已完成的数据": the complete records of DICT_CZJL_first are pinned by their keys, copied into
// DICT_CZJL in the order of their keys (new 流水号 there) and exactly those rows deleted, in one
// transaction. A record completed meanwhile at another station is not among the pinned keys and stays
// for the next move. Any failure rolls everything back.
struct MoveOutcome
{
    bool ok = false;
    int moved = 0;
    QString error;
};
// The copied columns, in their order.
const QStringList &movedColumns();
// `progress(done, total)` after each batch; false stops and rolls back.
MoveOutcome moveFinished(const QSqlDatabase &db, const std::function<bool(int, int)> &progress = {});

} // namespace WeighingBrowser

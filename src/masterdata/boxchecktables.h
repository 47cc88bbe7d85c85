#pragma once

#include <QString>

// Rules of the box-check tables that the imports, the row editors and the main window share.
namespace BoxCheckTables {

// 订单号 and 箱号 of a delivery-note number "order-box": the trimmed parts around the first "-";
// without "-" the order number is empty and the box number is the whole number.
struct DeliveryNoteParts
{
    QString orderNo;
    QString boxNo;
};
DeliveryNoteParts splitDeliveryNote(const QString &deliveryNote);

// A number as plain decimal text of up to 15 significant digits, without exponent or trailing zeros
// ("20.35", "3.33333333333333", "-2").
QString plainDecimalText(double value);
// The value that plainDecimalText writes, as a number to bind.
double roundedToText(double value);

// A box-check switch of InforCode: on only when the row exists and holds "1". False with `error` set when
// the read fails.
bool switchIsOn(const QString &code, bool *ok = nullptr, QString *error = nullptr);

// Copies every row of `table` into `historyTable` (same columns, same order) and then empties `table`,
// both in one transaction: the rows end up in exactly one of the two. A failure is written to the error
// log and returned in `error`; nothing changes then.
bool moveToHistory(const QString &table, const QString &historyTable, QString *error = nullptr);

} // namespace BoxCheckTables

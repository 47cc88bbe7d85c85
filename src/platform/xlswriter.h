#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVector>

// A worksheet in the Excel record format (a BIFF4 worksheet stream, which every Excel reads): text cells
// as LABEL records in code page 936 (GBK), integers as RK records, other numbers as NUMBER records,
// empty cells as BLANK records.
namespace XlsWriter {

// Row-major cells; a QString cell is text whatever it holds, integer types become RK, floating-point
// types NUMBER, null values and empty texts BLANK.
QByteArray worksheet(const QVector<QVector<QVariant>> &rows);

// The longest text a LABEL record carries, in bytes of the code page.
constexpr int kMaxLabelBytes = 255;

} // namespace XlsWriter

#pragma once

#include "frame/listbuilders.h"

#include <QString>

// The statements of the 规格 rows (dict_gg) of a goods name, which belong to it by the
// 品名 text alone. A serial is the number the database gave the row.
namespace GoodsSpecs {

BoundStatement list(const QString &goodsName);
BoundStatement row(qlonglong serial);
BoundStatement insert(const QString &goodsName, const QString &spec);
BoundStatement remove(qlonglong serial);

} // namespace GoodsSpecs

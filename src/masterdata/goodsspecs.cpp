/*
 * Builds the fixed bound statements for dict_gg. Rows belong to a goods name only by their 品名
 * text. 序号 is assigned by the database, so the insert binds only 品名 and 规格.
 */
#include "masterdata/goodsspecs.h"

namespace GoodsSpecs {

BoundStatement list(const QString &goodsName)
{
    return {QStringLiteral("select 品名,规格,序号 from dict_gg where 品名=? order by 序号"), {goodsName}};
}

BoundStatement row(qlonglong serial)
{
    return {QStringLiteral("select * from dict_gg where 序号=?"), {serial}};
}

BoundStatement insert(const QString &goodsName, const QString &spec)
{
    return {QStringLiteral("insert into dict_gg (品名,规格) values (?,?)"), {goodsName, spec}};
}

BoundStatement remove(qlonglong serial)
{
    return {QStringLiteral("delete from dict_gg where 序号=?"), {serial}};
}

} // namespace GoodsSpecs

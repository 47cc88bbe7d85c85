/*
 * Builds the SQL text and bound values that the box-check list forms run. The list's and the
 * store's table and column names come from a Member. Every function returns a BoundStatement with
 * its values in the order of their ? markers. Only names from the Member or fixed text go into the
 * SQL; typed values travel as binds.
 */
#include "masterdata/boxliststatements.h"

#include "masterdata/boxchecktables.h"

namespace BoxList {

namespace {

// markers(3) gives "?,?,?" and markers(0) an empty string.
QString markers(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("?");
    return list.join(QLatin1Char(','));
}

const QString KSecondKey = QStringLiteral("产品编号");

} // namespace

// In a numeric-key form " 42 " becomes the integer 42, while "A7" falls back to the trimmed text
// "A7".
QVariant keyValue(const Member &member, const QString &text)
{
    if (member.textKey)
        return text.trimmed();
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text.trimmed());
}

// An invalid secondKey selects by the key alone; a valid one adds " and 产品编号=?" and binds key,
// then secondKey.
BoundStatement rowStatement(const Member &member, const QVariant &key, const QVariant &secondKey)
{
    BoundStatement s{QStringLiteral("select * from ") + member.table + QStringLiteral("  where  ") +
                         member.keyColumn + QStringLiteral("=?"),
                     {key}};
    if (secondKey.isValid()) {
        s.sql += QStringLiteral(" and ") + KSecondKey + QStringLiteral("=?");
        s.binds << secondKey;
    }
    return s;
}

BoundStatement insertStatement(const Member &member, const Values &values)
{
    QStringList columns;
    BoundStatement s;
    // Columns and binds are gathered in one pass, so each marker lines up with its column.
    for (const auto &[column, value] : values) {
        columns << column;
        s.binds << value;
    }
    s.sql = QStringLiteral("insert into ") + member.storeTable + QStringLiteral(" (") +
            columns.join(QLatin1Char(',')) + QStringLiteral(") values (") + markers(columns.size()) +
            QLatin1Char(')');
    return s;
}

BoundStatement deleteStatement(const Member &member, const QVariant &key)
{
    return {QStringLiteral("delete from ") + member.storeTable + QStringLiteral(" where ") + member.storeKey +
                QStringLiteral("=?"),
            {key}};
}

// A row is kept only when its whole period lies inside the window, both ends inclusive.
BoundStatement periodWindow(const QString &from, const QString &to)
{
    return {QStringLiteral("where 起始时间>=? and 结束时间<=?"), {from, to}};
}

// Returns nullopt when either text fails to parse or the quantity is zero. Example: "10" and "4"
// give 2.5; changing formats it as "   2.500" and trims it to "2.500".
std::optional<QString> unitWeightText(const QString &totalWeight, const QString &quantity, bool changing)
{
    bool weightOk = false;
    bool quantityOk = false;
    const double weight = totalWeight.trimmed().toDouble(&weightOk);
    const double count = quantity.trimmed().toDouble(&quantityOk);
    if (!weightOk || !quantityOk || count == 0)
        return std::nullopt;
    const double unit = weight / count;
    if (changing)
        return QString::asprintf("%8.3f", unit).trimmed();
    return BoxCheckTables::plainDecimalText(unit);
}

BoundStatement openPairingCount(const QString &turnoverBox)
{
    // Counts the turnover box's pairings whose 标志 is "0".
    return {QStringLiteral("select count(*) from t_boxsweep_t where 周转箱箱号=? and 标志=?"),
            {turnoverBox, QStringLiteral("0")}};
}

BoundStatement replaceOpenPairing(const QString &turnoverBox, const QString &standardBox, const QString &opNo,
                                  const QString &date)
{
    // The three new values bind first, then the two where values, matching the marker order.
    return {QStringLiteral(
                "update t_boxsweep_t set 标准箱箱号=?,扫描人员=?,扫描时间=? where 周转箱箱号=? and 标志=?"),
            {standardBox, opNo, date, turnoverBox, QStringLiteral("0")}};
}

BoundStatement standardBoxWeight(const QString &boxType)
{
    return {QStringLiteral("select 重量 from t_standard_set_t where 空箱型号=?"), {boxType}};
}

} // namespace BoxList

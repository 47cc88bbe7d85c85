/*
 * Builds the picker's SQL: the list statement with captioned columns, the same statement with the
 * row key appended under hidden names, and the insert, delete and existence statements. Each is
 * returned as text plus bound values in marker order. rowKeyOf decides the key, and
 * keyedListStatement places its values after the listed ones; the caller reads them back from
 * there for deleteStatement and rowExistsStatement. Two helpers search an item model by header and
 * by cell text, and choose turns the current row into the picker's result.
 */
#include "frame/lookuplist.h"

#include "platform/sqldialect.h"

#include <QAbstractItemModel>
#include <QSqlDatabase>
#include <QSqlIndex>

namespace LookupList {

Request captioned(Request request)
{
    // TranslateThreeColumns rewrites the three field names on this copy only; the caller's request
    // is not changed.
    TranslateThreeColumns(request.table, &request.codeField, &request.nameField, &request.mnemonicField);
    return request;
}

BoundStatement listStatement(const QSqlDatabase &db, const Request &request, const Columns &columns)
{
    QStringList items;
    for (int i = 0; i < columns.names.size(); ++i)
        items << columns.names.at(i) + QStringLiteral(" as ") +
                     SqlDialect::quoteIdentifier(db, columns.captions.value(i));
    return {QStringLiteral("select ") + items.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                request.table + request.sqlTail,
            request.sqlParams};
}

RowKey rowKeyOf(const QSqlDatabase &db, const QString &table)
{
    RowKey key;
    const QSqlIndex primary = db.primaryIndex(table);
    for (int i = 0; i < primary.count(); ++i)
        key.columns << primary.fieldName(i);
    if (!key.columns.isEmpty())
        return key;
    // With no primary index, the row identity stands in: %%physloc%% on SQL Server and rowid on
    // any other kind.
    key.rowIdentity = true;
    key.columns << (SqlDialect::kindOf(db) == SqlDialect::Kind::SqlServer ? QStringLiteral("%%physloc%%")
                                                                          : QStringLiteral("rowid"));
    return key;
}

QString hiddenKeyName(int i)
{
    return QStringLiteral("ponderix_row_key_%1").arg(i);
}

BoundStatement keyedListStatement(const QSqlDatabase &db, const Request &request, const Columns &columns,
                                  const RowKey &key)
{
    Columns keyed = columns;
    for (int i = 0; i < key.columns.size(); ++i) {
        // Key columns are appended after the listed columns, so those keep their positions and key
        // value i sits at column names.size()+i of the result.
        keyed.names << key.columns.at(i);
        keyed.captions << hiddenKeyName(i);
    }
    return listStatement(db, request, keyed);
}

namespace {

QString keyCondition(const RowKey &key, const QVariantList &keyValues, QVariantList *binds)
{
    QStringList parts;
    for (int i = 0; i < key.columns.size(); ++i) {
        parts << key.columns.at(i) + QStringLiteral("=?");
        // A missing key value binds a null QVariant.
        binds->append(keyValues.value(i));
    }
    return parts.join(QStringLiteral(" and "));
}

// "a=? and b is null and ...": the values the row was listed with, so that exactly that row is meant.
QString rowCondition(const QStringList &names, const QVariantList &listedValues, QVariantList *binds,
                     const RowKey &key = {}, const QVariantList &keyValues = {})
{
    QStringList parts;
    if (!key.columns.isEmpty())
        parts << keyCondition(key, keyValues, binds);
    for (int i = 0; i < names.size(); ++i) {
        const QVariant value = listedValues.value(i);
        if (value.isNull()) {
            // A null cannot match "=?", so it is tested with "is null" and binds nothing. For
            // example, names a,b with values 1,null give "a=? and b is null" with binds {1}.
            parts << names.at(i) + QStringLiteral(" is null");
        } else {
            parts << names.at(i) + QStringLiteral("=?");
            binds->append(value);
        }
    }
    return parts.join(QStringLiteral(" and "));
}

} // namespace

BoundStatement insertStatement(const QString &table, const QStringList &names, const QVariantList &values)
{
    QStringList markers;
    for (int i = 0; i < names.size(); ++i)
        markers << QStringLiteral("?");
    return {QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
                QStringLiteral(") values (") + markers.join(QLatin1Char(',')) + QLatin1Char(')'),
            values.mid(0, names.size())};
}

BoundStatement deleteStatement(const QString &table, const QStringList &names,
                               const QVariantList &listedValues, const RowKey &key,
                               const QVariantList &keyValues)
{
    QVariantList binds;
    const QString where = rowCondition(names, listedValues, &binds, key, keyValues);
    return {QStringLiteral("delete from ") + table + QStringLiteral(" where ") + where, binds};
}

BoundStatement rowExistsStatement(const QString &table, const RowKey &key, const QVariantList &keyValues)
{
    QVariantList binds;
    const QString where = keyCondition(key, keyValues, &binds);
    // After a delete that removed nothing, a count of 0 means the row was deleted, and a non-zero
    // count means it was changed meanwhile.
    return {QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + where, binds};
}

int columnOfCaption(const QAbstractItemModel &model, const QString &caption)
{
    // An empty caption never matches, not even an empty header.
    if (caption.isEmpty())
        return -1;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

int findRow(const QAbstractItemModel &model, int column, const QString &text)
{
    if (column < 0 || column >= model.columnCount())
        return -1;
    // Only the search text is trimmed. " abc " finds a cell holding "ABC", but not one holding
    // "ABC ".
    const QString wanted = text.trimmed();
    for (int r = 0; r < model.rowCount(); ++r) {
        const QString value = model.data(model.index(r, column)).toString();
        if (value.compare(wanted, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

Choice choose(const QString &table, const QString &nameValue, const QString &tare, const QString &finished)
{
    Choice choice;
    // By default the name value is handed back and the picker closes.
    choice.setResult = true;
    choice.close = true;
    choice.result = nameValue;
    // The finished weighing records are looked up for their tare, not for the plate that was searched.
    if (table == QLatin1String("DICT_CZJL"))
        choice.result = tare;
    // A finished plan (是) cannot be chosen: the result is emptied, the picker stays open and the
    // message is shown. setResult stays true, so the empty result is still handed back.
    if (table == QLatin1String("Dict_jhgl") && finished == QStringLiteral("是")) {
        choice.result.clear();
        choice.close = false;
        choice.message = QStringLiteral("所选计划单号已经完成！");
    }
    return choice;
}

} // namespace LookupList

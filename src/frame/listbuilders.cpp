/*
 * Builds the SQL statements that list a table's columns under captions read from dict_sz, and runs
 * them through the main connection. The functions in ListStatements only compose text and binds.
 * The unnamed-namespace wrappers and the public functions open those statements on
 * DM().mainConnect(). A DbError is logged, or turned into an empty or sentinel result, before it
 * reaches a form. A form first fills a ListSource with LoadFieldCaptions, then hands it to
 * OpenCaptionedSelect or KeyExists; the columns and titles lists are read pairwise by index.
 */
#include "frame/listbuilders.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/operatormessages.h"
#include "platform/sqldialect.h"
#include "platform/windowedlistmodel.h"

#include <QSqlDatabase>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace ListStatements {

BoundStatement fieldCaptions(const QString &table)
{
    // Only rows marked bz='√' are read, in xh order; jdywmc is the column name and jdzwmc its
    // caption, taken by position 0 and 1 in LoadFieldCaptions.
    return {QStringLiteral("select jdywmc,jdzwmc,xh from dict_sz  where bz='√' and bm=? order by xh"),
            {table}};
}

namespace {

// What a list statement is composed from; `orderDir` is appended to the key as it stands ("  DESC").
struct ListParts
{
    QString table;
    QString key;
    QString where;
    QVariantList binds;
    QString orderDir;
    QStringList names;
    QStringList captions;
};

// Flattens a ListSource so the builders below share one shape; descending becomes the literal
// suffix appended after the order column.
ListParts partsOf(const ListSource &source)
{
    return {source.table,
            source.orderColumn,
            source.where,
            source.binds,
            source.descending ? QStringLiteral("  DESC") : QString(),
            source.columns,
            source.titles};
}

// "name as alias,name as alias": captions are edited by supervisors, so each is quoted as an identifier.
QString captionedColumns(const QSqlDatabase &db, const ListParts &parts)
{
    // Names and captions pair by index; a name without a caption gets a default-constructed
    // QString from value(i), so a shorter captions list does not go out of range.
    QStringList items;
    for (int i = 0; i < parts.names.size(); ++i)
        items << parts.names.at(i) + QStringLiteral(" as ") +
                     SqlDialect::quoteIdentifier(db, parts.captions.value(i));
    return items.join(QLatin1Char(','));
}

BoundStatement captionedSelect(const QSqlDatabase &db, const ListParts &parts, bool withWhere)
{
    QString sql =
        QStringLiteral("select ") + captionedColumns(db, parts) + QStringLiteral(" from ") + parts.table;
    // The where text is appended as given (it must carry its own "where"), and its binds are
    // passed only when it is used, so a statement never receives binds it has no placeholders for.
    if (withWhere)
        sql += QLatin1Char(' ') + parts.where;
    // For a descending source the order suffix is "  DESC", giving e.g. "order by xh  DESC".
    sql += QStringLiteral(" order by ") + parts.key + parts.orderDir;
    return {sql, withWhere ? parts.binds : QVariantList()};
}

ListSource captionedList(const QSqlDatabase &db, const ListParts &parts, bool withWhere)
{
    ListSource source;
    source.table = parts.table;
    source.columns = parts.names;
    // One title per name, in the same order, so the model's columns and headers stay aligned even
    // when fewer captions were given.
    for (int i = 0; i < parts.names.size(); ++i)
        source.titles << parts.captions.value(i);
    if (withWhere) {
        source.where = parts.where;
        source.binds = parts.binds;
    }
    source.orderColumn = parts.key;
    // Recovers the flag from the suffix: "  DESC" trims to "DESC", which matches "desc"
    // case-insensitively, so descending survives the round trip through partsOf.
    source.descending = parts.orderDir.trimmed().compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    // An empty key column means the table has no single-column primary key.
    source.keyColumn = uniqueKeyOf(db, parts.table);
    // The model keeps the composed text as well as the parts; the where's binds travel separately
    // in source.binds.
    source.text = captionedSelect(db, parts, withWhere).sql;
    return source;
}

BoundStatement keyExists(const QString &table, const QString &key, const QString &value)
{
    // The key is the list's order column, not its primary key; the value is bound, and any row at
    // all counts as existing.
    return {QStringLiteral("select * from ") + table + QStringLiteral("  where ") + key +
                QStringLiteral("=?"),
            {value}};
}

} // namespace

BoundStatement captionedSelect(const QSqlDatabase &db, const ListSource &source)
{
    // A non-empty where decides both whether it is appended and whether the binds go along.
    return captionedSelect(db, partsOf(source), !source.where.isEmpty());
}

QString uniqueKeyOf(const QSqlDatabase &db, const QString &table)
{
    const QSqlIndex key = db.primaryIndex(table);
    // Only a one-column primary key is returned; a two-column key or none yields an empty string.
    return key.count() == 1 ? key.fieldName(0) : QString();
}

ListSource captionedList(const QSqlDatabase &db, const ListSource &source)
{
    return captionedList(db, partsOf(source), !source.where.isEmpty());
}

BoundStatement keyExists(const ListSource &source, const QString &value)
{
    return keyExists(source.table, source.orderColumn, value);
}

BoundStatement caption(const QString &table, const QString &column)
{
    return {QStringLiteral("select jdzwmc from dict_sz where jdywmc=? and bm=?"), {column, table}};
}

BoundStatement twoLikes(const QString &table, const QString &firstColumn, const QString &resultColumn,
                        const QString &firstValue, const QString &secondColumn, const QString &secondValue)
{
    // Both values are trimmed and wrapped in % so each matches as a substring: " ab " binds as
    // "%ab%".
    const QString percent = QStringLiteral("%");
    return {QStringLiteral("select ") + resultColumn + QStringLiteral(" from ") + table +
                QStringLiteral(" where ") + firstColumn + QStringLiteral(" like ? or ") + secondColumn +
                QStringLiteral(" like ?"),
            {percent + firstValue.trimmed() + percent, percent + secondValue.trimmed() + percent}};
}

BoundStatement productName(const QString &productCode)
{
    return {QStringLiteral("select 产品名称 from t_base_pd_t where 产品编号=?"), {productCode}};
}

BoundStatement employeeName(const QString &employeeNo)
{
    return {QStringLiteral("select 姓名 from t_yzxm_t where 员工编号=?"), {employeeNo}};
}

} // namespace ListStatements

void setListQuery(QSqlQueryModel *model, QSqlQuery &&query)
{
    // The fetchMore loop runs until the driver reports no more rows, so the whole result is in the
    // model before control returns.
    model->setQuery(std::move(query));
    while (model->canFetchMore())
        model->fetchMore();
}

namespace {

// Opens a list statement; false when it failed. The form shows an empty grid then, and the reason
// goes to the error log rather than to a message nobody could act on.
bool openList(QSqlQuery &query, const BoundStatement &statement)
{
    // Only a DbError is logged here; a false return from OpenQueryOrTell falls through without a
    // log entry.
    try {
        if (OpenQueryOrTell(query, statement.sql, statement.binds))
            return true;
    } catch (const DbError &e) {
        WriteErrorLog(e.message(), QStringLiteral("mdPublic=>OpenCaptionedSelect"),
                      QStringLiteral("列表语句执行异常：") + statement.sql);
    }
    // Either way the query is finished so a failed or half-run statement releases its resources
    // before the caller sees false.
    query.finish();
    return false;
}

bool connectedOrTold()
{
    if (DM().isMainConnected())
        return true;
    // The message has no parent window.
    OperatorMessages::showMessage(nullptr, QStringLiteral("数据库连接没有打开，无法执行查询。"));
    return false;
}

void openListModel(WindowedListModel *model, const ListSource &source)
{
    try {
        // A closed connection already showed its message and returns false, which is ignored; only
        // a DbError is written to the error log.
        OpenListOrTell(model, source);
    } catch (const DbError &e) {
        WriteErrorLog(e.message(), QStringLiteral("mdPublic=>OpenCaptionedSelect"),
                      QStringLiteral("列表语句执行异常：") + source.text);
    }
}

// The first field of the single-value look-ups, trimmed; " " without a row, empty when the read fails.
QString lookUpName(const BoundStatement &statement)
{
    QSqlQuery query(DM().mainConnect());
    try {
        // Both a false return and a DbError yield an empty string, which callers can tell apart
        // from " " (no row).
        if (!OpenQueryOrTell(query, statement.sql, statement.binds))
            return {};
    } catch (const DbError &) {
        return {};
    }
    return query.next() ? query.value(0).toString().trimmed() : QStringLiteral(" ");
}

} // namespace

bool LoadFieldCaptions(const QString &table, ListSource *source)
{
    // Cleared first, so a failed read leaves the source with no columns rather than a previous
    // table's.
    source->columns.clear();
    source->titles.clear();
    QSqlQuery query(DM().mainConnect());
    const BoundStatement statement = ListStatements::fieldCaptions(table);
    // A false return leaves columns and titles empty.
    if (!OpenQueryOrTell(query, statement.sql, statement.binds))
        return false;
    // A column name becomes statement text, so only names the table really has are taken.
    const QSqlRecord columns = DM().mainConnect().record(table);
    while (query.next()) {
        const QString name = query.value(0).toString().trimmed();
        // A dict_sz row naming a column the table lacks is skipped together with its caption, so
        // columns and titles keep the same length and order.
        if (columns.indexOf(name) < 0)
            continue;
        source->columns << name;
        source->titles << query.value(1).toString().trimmed();
    }
    query.finish();
    return true;
}

bool OpenListOrTell(WindowedListModel *model, const ListSource &source)
{
    // Both overloads clear the model before reporting, so a failed open never leaves a previous
    // list on screen.
    if (!connectedOrTold()) {
        model->clear();
        return false;
    }
    QString error;
    if (model->open(DM().mainConnect(), source, &error))
        return true;
    model->clear();
    // The model's own error text becomes the DbError message.
    throw DbError(error);
}

bool OpenListOrTell(WindowedListModel *model, const BoundStatement &statement)
{
    if (!connectedOrTold()) {
        model->clear();
        return false;
    }
    QString error;
    if (model->openStatement(DM().mainConnect(), statement.sql, statement.binds, &error))
        return true;
    model->clear();
    throw DbError(error);
}

void OpenCaptionedSelect(WindowedListModel *model, const ListSource &source)
{
    // captionedList also looks up the key column from the table's primary index before the model
    // opens.
    openListModel(model, ListStatements::captionedList(DM().mainConnect(), source));
}

void OpenCaptionedSelect(QSqlQuery &query, const ListSource &source)
{
    // The result is discarded; on failure the query has been finished and the grid stays empty.
    openList(query, ListStatements::captionedSelect(DM().mainConnect(), source));
}

namespace {

bool keyExists(const BoundStatement &statement)
{
    QSqlQuery query(DM().mainConnect());
    bool found = false;
    try {
        // A failed read and a DbError both count as not found.
        if (!OpenQueryOrTell(query, statement.sql, statement.binds))
            return false;
        found = query.next();
    } catch (const DbError &) {
        found = false;
    }
    query.finish();
    return found;
}

} // namespace

bool KeyExists(const ListSource &source, const QString &value)
{
    return keyExists(ListStatements::keyExists(source, value));
}

void TranslateThreeColumns(const QString &table, QString *codeField, QString *nameField,
                           QString *mnemonicField)
{
    QSqlQuery query(DM().mainConnect());
    // One query is reused for the three look-ups; each field's current text is the column name
    // looked up, and is replaced only when a dict_sz row exists.
    for (QString *field : {codeField, nameField, mnemonicField}) {
        const BoundStatement statement = ListStatements::caption(table, *field);
        try {
            // An error returns at once: fields already translated keep their captions, the
            // remaining ones keep their column names.
            if (!OpenQueryOrTell(query, statement.sql, statement.binds))
                return;
        } catch (const DbError &) {
            return;
        }
        if (query.next())
            *field = query.value(0).toString().trimmed();
        query.finish();
    }
}

QString LookupByTwoLikes(const QString &table, const QString &firstColumn, const QString &resultColumn,
                         const QString &firstValue, const QString &secondColumn, const QString &secondValue)
{
    QSqlQuery query(DM().mainConnect());
    const BoundStatement statement =
        ListStatements::twoLikes(table, firstColumn, resultColumn, firstValue, secondColumn, secondValue);
    // A failed read returns the same "0" as no match.
    if (!OpenQueryOrTell(query, statement.sql, statement.binds))
        return QStringLiteral("0");
    QString result = QStringLiteral("0");
    // A second row makes the match ambiguous: one row returns its value, two or more return "-1".
    if (query.next()) {
        result = query.value(0).toString();
        if (query.next())
            result = QStringLiteral("-1");
    }
    query.finish();
    return result;
}

QString GetProductName(const QString &productCode)
{
    return lookUpName(ListStatements::productName(productCode));
}

QString GetEmployeeName(const QString &employeeNo)
{
    return lookUpName(ListStatements::employeeName(employeeNo));
}

/*
 * Reads and changes dict_sz rows for a table, each holding a position xh, a caption jdzwmc, a
 * shown mark bz and a column name jdywmc. It also reloads a caller's list from them. Reserved
 * captions are matched against captions translated for DICT_CZJL. A move first reads the table's
 * end position, then swaps two positions inside one transaction on the main connection.
 */
#include "frame/columnchooser.h"

#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "platform/windowedlistmodel.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace ColumnChooser {

namespace {

const QString KNotWholeNumber = QStringLiteral("序号“%1”不是整数，无法移动，请先在字段字典中改正。");

// The three literal captions are translated for DICT_CZJL first, so the comparison is against the
// captions as they are currently named; equality with any one of them is enough.
bool captionAmongTranslated(const QString &caption, const char *code, const char *name, const char *mnemonic)
{
    QString first = QString::fromUtf8(code);
    QString second = QString::fromUtf8(name);
    QString third = QString::fromUtf8(mnemonic);
    TranslateThreeColumns(QStringLiteral("DICT_CZJL"), &first, &second, &third);
    return caption == first || caption == second || caption == third;
}

// The first or last position of the table in numeric order; nullopt when the read failed.
std::optional<int> endPosition(const QString &table, Direction direction, QString *error)
{
    QSqlQuery q(DM().mainConnect());
    const QString sql = direction == Direction::Up ? QStringLiteral("select min(xh) from dict_sz where bm=?")
                                                   : QStringLiteral("select max(xh) from dict_sz where bm=?");
    if (!execBound(q, sql, {table}, error))
        return std::nullopt;
    // On a table with no rows, min or max returns one NULL row, which toInt turns into 0.
    const int end = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return end;
}

} // namespace

QString listStatement()
{
    return QStringLiteral("select xh,jdzwmc,bz,jdywmc from dict_sz where bm=? order by xh,jdywmc");
}

bool isReservedCaption(const QString &caption, const QString &keyColumn)
{
    const QString trimmed = caption.trimmed();
    // In an edition without protected captions, only the key column is reserved.
    if (!editionTraits().protectsReservedCaptions)
        return trimmed == keyColumn;
    if (captionAmongTranslated(trimmed, "称重日期", "称重时间2", "称重时间1"))
        return true;
    if (captionAmongTranslated(trimmed, "磅单号", "流水号", "备用字段9"))
        return true;
    return trimmed == keyColumn;
}

Outcome toggleShown(const QString &table, const QString &column, const QString &caption, const QString &shown,
                    const QString &keyColumn)
{
    // A reserved row gives an empty Outcome: nothing changed and nothing to tell.
    if (isReservedCaption(caption, keyColumn))
        return {};
    // Only a trimmed "√" becomes "×"; an empty mark, "×" or any other text becomes "√".
    const QString next = shown.trimmed() == QStringLiteral("√") ? QStringLiteral("×") : QStringLiteral("√");
    try {
        QSqlQuery q(DM().mainConnect());
        // A false return from ExecQueryOrTell gives an Outcome with no message; only a DbError
        // fills the message.
        if (!ExecQueryOrTell(q, QStringLiteral("update dict_sz set bz=? where bm=? and jdywmc=?"),
                             {next, table, column}))
            return {};
    } catch (const DbError &e) {
        return {false, e.message()};
    }
    return {true, {}};
}

Outcome move(const QString &table, const QString &column, const QVariant &position, Direction direction)
{
    bool whole = false;
    // The position arrives as a grid cell; " 3 " reads as 3, while "3.5" or an empty cell gives
    // the not-a-whole-number message.
    const int n = position.toString().trimmed().toInt(&whole);
    if (!whole)
        return {false, KNotWholeNumber.arg(position.toString().trimmed())};
    QString error;
    const std::optional<int> end = endPosition(table, direction, &error);
    if (!end)
        return {false, error};
    // A row already at the end, for example at min(xh) when moving up, does not move, and no
    // message is given.
    if (n == *end)
        return {};
    // Example: moving the row at xh 5 up gives p = 4. Other rows at 4 take 5, then this column
    // takes 4. If no row holds 4, only the second update changes anything.
    const int p = direction == Direction::Up ? n - 1 : n + 1;

    // The swap is two updates; done apart, a failure in between would leave two rows at one place.
    QSqlDatabase db = DM().mainConnect();
    if (!db.transaction())
        return {false, db.lastError().text()};
    QSqlQuery q(db);
    const bool done =
        execBound(q, QStringLiteral("update dict_sz set xh=? where bm=? and xh=? and jdywmc<>?"),
                  {n, table, p, column}, &error) &&
        execBound(q, QStringLiteral("update dict_sz set xh=? where bm=? and jdywmc=?"), {p, table, column},
                  &error);
    q.finish();
    // When an update failed, `error` already holds its text; only a failed commit takes the
    // database's message.
    if (!done || !db.commit()) {
        if (done)
            error = db.lastError().text();
        db.rollback();
        return {false, error};
    }
    return {true, {}};
}

void applyToList(ListSource *source, WindowedListModel *list)
{
    LoadFieldCaptions(source->table, source);
    // "1=2" is never true, so the list opens with its columns and titles but no rows. The binds
    // are cleared because the condition has no markers.
    source->where = QStringLiteral("  where 1=2");
    source->binds.clear();
    OpenCaptionedSelect(list, *source);
}

} // namespace ColumnChooser

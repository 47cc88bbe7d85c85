#pragma once

#include <QString>
#include <QVariant>

class WindowedListModel;
struct ListSource;

// What the column chooser does to the column dictionary dict_sz and to the caller's list, apart from
// its window so that tests call it directly. Table names come from the caller's list, column names from
// the dict_sz rows themselves; every value is bound.
namespace ColumnChooser {

// The dict_sz rows of `table` as the chooser lists them: xh, jdzwmc, bz and the hidden column name.
QString listStatement();

// Weighing columns no list may hide (their captions in the DICT_CZJL dictionary) and the list's key
// column; in the second build the key column only.
bool isReservedCaption(const QString &caption, const QString &keyColumn);

struct Outcome
{
    bool changed = false;
    QString message; // set when a person has to be told why nothing changed
};

// Flips bz of the row of `table` whose jdywmc is `column`: '√' becomes '×', anything else '√'.
// Reserved rows stay as they are.
Outcome toggleShown(const QString &table, const QString &column, const QString &caption, const QString &shown,
                    const QString &keyColumn);

enum class Direction { Up, Down };
// Moves the row one place: it takes position n∓1 and the rows there take its position n, in one
// transaction. The first row does not move up, the last not down (numeric order of xh).
Outcome move(const QString &table, const QString &column, const QVariant &position, Direction direction);

// "确定": reloads the captions of the source's table into its columns and titles and lists it in `list`
// with no rows, leaving the condition that selects none as the source's selection.
void applyToList(ListSource *source, WindowedListModel *list);

} // namespace ColumnChooser

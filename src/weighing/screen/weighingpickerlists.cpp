// The drop-down lists of the weighing screen: the combo boxes' item lists, and each field's dictionary
// in the list grid suiDBGrid21, from which a double-click takes the value.
#include "weighing/screen/weighingpickers.h"

#include "frame/datamodule.h"
#include "frame/forms/comboitemlist.h"
#include "frame/listbuilders.h"
#include "frame/lookuplist.h"
#include "frame/mdpublic.h"
#include "platform/apperror.h"
#include "weighing/records/pickerrules.h"
#include "weighing/records/recordlist.h"

#include "platform/windowedlistmodel.h"
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <vector>

using namespace PickerRules;

namespace {

// How often `table` was written, as the triggers count it; invalid when the database keeps no count.
QVariant writesOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    QVariant count;
    if (execBound(q, QStringLiteral("select changes from record_changes where table_name=?"), {table},
                  &error) &&
        q.next())
        count = q.value(0);
    q.finish();
    return count;
}

bool readItems(QSqlQuery &query, const DropDownList &list, ComboItemList::Items &items)
{
    return ComboItemList::readColumn(query, query.record().indexOf(list.itemColumn), list.trimmed, items);
}

} // namespace

void WeighingPickers::FillDropDownLists()
{
    QList<QComboBox *> boxes;
    for (const DropDownList &list : dropDownLists()) {
        QComboBox *box = m_fields.combo(list.combo);
        if (!box)
            continue;
        boxes << box;
        // One item per row of a dictionary that may hold a million: read ahead once the screen has
        // opened, or when the box is first used after each showing, never while the screen opens.
        ComboItemList::attach(box)->setItemReader(
            [list](ComboItemList::Items &items) {
                // Read forward only into the packed items: a million rows are never held as strings.
                QSqlQuery query(DM().mainConnect());
                query.setForwardOnly(true);
                // A list that cannot be read stays empty; the others are filled all the same.
                try {
                    if (OpenQueryOrTell(query, list.statement))
                        readItems(query, list, items);
                } catch (const DbError &) {
                }
                query.finish();
            },
            {[table = list.table](const QSqlDatabase &db) { return writesOf(db, table); },
             [list](const QSqlDatabase &db, ComboItemList::Items &items) {
                 QSqlQuery query(db);
                 query.setForwardOnly(true);
                 QString error;
                 const bool read =
                     execBound(query, list.statement, {}, &error) && readItems(query, list, items);
                 query.finish();
                 return read;
             }});
    }
    // In the order the operator goes through the fields; a field the layout hides is read at its use.
    QList<ComboItemList *> ahead;
    for (QWidget *w = m_screen->nextInFocusChain(); w && w != m_screen; w = w->nextInFocusChain()) {
        auto *box = qobject_cast<QComboBox *>(w);
        if (box && boxes.contains(box) && box->isVisibleTo(m_screen) &&
            !ahead.contains(ComboItemList::of(box)))
            ahead << ComboItemList::of(box);
    }
    m_readAhead->start(DM().mainConnect(), ahead);
}

void WeighingPickers::showDictionaryList(const QString &combo)
{
    const DictionaryList *list = dictionaryListOf(combo);
    QTableView *grid = m_listGrid;
    // The second build has no list grid: a click into 班次 shows nothing and changes no list state.
    if (!list || !grid)
        return;
    m_listSource.table = list->table;
    m_listSource.orderColumn = list->keyColumn;
    m_listedNameField =
        LookupList::captioned({list->table, list->codeField, list->nameField, list->mnemonicField, {}, {}})
            .nameField;
    // The dictionaries are listed in the direction today's list was last listed in.
    m_listSource.descending = m_todaysList.descending;
    try {
        RecordList::loadCaptions(&m_listSource);
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    OpenCaptionedSelect(m_listModel, m_listSource);
    if (grid->model() != m_listModel)
        grid->setModel(m_listModel);
    if (m_listModel->rowCount() > 0)
        grid->setCurrentIndex(m_listModel->index(0, 0));
}

void WeighingPickers::takeListValue()
{
    if (m_listModel->rowCount() == 0 || !m_listGrid)
        return;
    const int row = std::max(0, m_listGrid->currentIndex().row());
    const int column = LookupList::columnOfCaption(*m_listModel, m_listedNameField);
    if (column < 0)
        return;
    const QString value = m_listModel->index(row, column).data().toString();
    const DictionaryList *list = dictionaryListOfTable(m_listSource.table);
    if (!list)
        return;
    m_fields.setText(list->combo, value);
    if (list->nextList.isEmpty())
        return;
    const DictionaryList *next = dictionaryListOf(list->nextList);
    QComboBox *nextBox = m_fields.combo(list->nextList);
    if (next && next->onDoubleClick && nextBox && nextBox->isVisibleTo(m_screen))
        showDictionaryList(list->nextList);
}

bool WeighingPickers::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    // A combo box's line edit acts for the combo box.
    auto *box = qobject_cast<QComboBox *>(watched);
    if (!box && watched->parent())
        box = qobject_cast<QComboBox *>(watched->parent());
    if (!box)
        return QObject::eventFilter(watched, event);
    const DictionaryList *list = dictionaryListOf(box->objectName());
    if (list && (type == QEvent::MouseButtonPress || list->onDoubleClick))
        showDictionaryList(list->combo);
    return QObject::eventFilter(watched, event);
}

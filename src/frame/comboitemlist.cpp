/*
 * Replaces a QComboBox's model with a list that reads its items only at the operator's first
 * press, wheel or key on the box. It stores them packed in blocks of characters. attach installs
 * the model and keeps the typed text. setReader or setItemReader sets how to read and drops
 * earlier items. ensureRead fills the list once, and invalidate empties it for a later read. Every
 * reset goes through keepingText, so the operator's text, cursor and selection survive it.
 */
#include "frame/comboitemlist.h"

#include "platform/sqlitestatement.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QSqlQuery>

#include <optional>

ComboItemList::ComboItemList(QComboBox *box) : QAbstractListModel(box), m_box(box) {}

ComboItemList *ComboItemList::of(const QComboBox *box)
{
    // Null when the box is null or its model is of another type.
    return box ? qobject_cast<ComboItemList *>(box->model()) : nullptr;
}

ComboItemList *ComboItemList::attach(QComboBox *box)
{
    // Attaching twice returns the first model, so its reader and items stay.
    if (ComboItemList *list = of(box))
        return list;
    auto *list = new ComboItemList(box);
    const QString typed = box->currentText();
    {
        // Signals are blocked so that swapping the model and restoring the text emit no index or
        // text change.
        const QSignalBlocker blocker(box);
        box->setModel(list);
        box->setCurrentIndex(-1);
        box->setEditText(typed);
    }
    // Both are filtered because in an editable box, keys and clicks reach the line edit rather
    // than the box.
    box->installEventFilter(list);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(list);
    return list;
}

void ComboItemList::Items::append(const QChar *text, qsizetype size)
{
    // A new block starts every kBlockItems items. The finished block's characters are squeezed to
    // drop spare capacity, since nothing more is appended to it.
    if (m_size % kBlockItems == 0) {
        if (!m_blocks.isEmpty())
            m_blocks.last().chars.squeeze();
        m_blocks.append(Block{});
        m_blocks.last().starts.reserve(kBlockItems);
    }
    Block &block = m_blocks.last();
    block.starts.append(quint32(block.chars.size()));
    block.chars.append(text, size);
    ++m_size;
}

QString ComboItemList::Items::at(qsizetype i) const
{
    // An out-of-range index gives an empty string.
    if (i < 0 || i >= m_size)
        return {};
    const Block &block = m_blocks.at(i / kBlockItems);
    const qsizetype inBlock = i % kBlockItems;
    const qsizetype start = block.starts.at(inBlock);
    // Example: with starts {0,3,7} and 10 characters, the middle item is characters 3 to 7 and the
    // last is 7 to 10.
    const qsizetype end =
        inBlock + 1 < block.starts.size() ? block.starts.at(inBlock + 1) : block.chars.size();
    return QString(block.chars.constData() + start, end - start);
}

void ComboItemList::Items::clear()
{
    m_blocks = {};
    m_size = 0;
}

namespace {

void appendItem(ComboItemList::Items &items, const QChar *text, qsizetype size, bool trimmed)
{
    if (trimmed) {
        // Trimming moves the start past leading spaces, then shrinks the size past trailing ones;
        // an all-space value is still appended, as an empty item.
        while (size > 0 && text->isSpace()) {
            ++text;
            --size;
        }
        while (size > 0 && text[size - 1].isSpace())
            --size;
    }
    items.append(text, size);
}

} // namespace

void ComboItemList::readColumn(QSqlQuery &query, int column, bool trimmed, Items &items, Nulls nulls)
{
    // A negative column reads nothing and leaves `items` as it was.
    if (column < 0)
        return;
    const bool leftOut = nulls == Nulls::LeftOut;
    // When the query exposes an SQLite statement handle, rows are stepped through it directly;
    // otherwise the QSqlQuery is read row by row.
    if (sqlite3_stmt *handle = SqliteStatement::handleOf(query)) {
        SqliteStatement statement(handle);
        if (statement.exec({}, nullptr)) {
            while (statement.next()) {
                const SqliteStatement::Cell cell = statement.cell(column);
                // With Nulls::LeftOut, NULL cells are skipped; otherwise a NULL becomes an item
                // from its variant's text.
                if (cell.kind == SqliteStatement::Cell::Null && leftOut)
                    continue;
                const QString text = cell.toVariant().toString();
                appendItem(items, text.constData(), text.size(), trimmed);
            }
        }
        statement.finish();
        return;
    }
    while (query.next()) {
        const QVariant value = query.value(column);
        if (value.isNull() && leftOut)
            continue;
        const QString text = value.toString();
        appendItem(items, text.constData(), text.size(), trimmed);
    }
}

void ComboItemList::setReader(Reader reader)
{
    setItemReader([reader = std::move(reader)](Items &items) {
        const QStringList read = reader ? reader() : QStringList();
        for (const QString &item : read)
            items.append(item);
    });
}

void ComboItemList::setItemReader(ItemReader reader)
{
    m_reader = std::move(reader);
    // Replacing the reader drops items already read, so the next use reads through the new reader.
    invalidate();
}

void ComboItemList::invalidate()
{
    // When nothing has been read, there is nothing to drop and no reset is needed.
    if (!m_read)
        return;
    keepingText([this] {
        beginResetModel();
        m_items.clear();
        m_read = false;
        endResetModel();
    });
}

void ComboItemList::ensureRead()
{
    if (m_read)
        return;
    // A million rows of equal height: the popup lays them out without asking each for its size. Its view
    // is made here, at first use, not with the box.
    if (auto *view = qobject_cast<QListView *>(m_box->view()))
        view->setUniformItemSizes(true);
    Items items;
    // Without a reader, the list still counts as read, though empty, and is not read again until
    // invalidate.
    if (m_reader)
        m_reader(items);
    // Items are gathered in a local list first, so the model resets once with the full list.
    keepingText([&] {
        beginResetModel();
        m_items = std::move(items);
        m_read = true;
        endResetModel();
    });
}

// A model reset empties an editable box and then chooses its first item; neither is the operator's.
void ComboItemList::keepingText(const std::function<void()> &change)
{
    QLineEdit *edit = m_box->lineEdit();
    const QString typed = m_box->currentText();
    const int cursor = edit ? edit->cursorPosition() : 0;
    const int selectionStart = edit ? edit->selectionStart() : -1;
    const int selectionLength = edit ? int(edit->selectedText().size()) : 0;
    const QSignalBlocker boxSignals(m_box);
    std::optional<QSignalBlocker> editSignals;
    if (edit)
        editSignals.emplace(edit);
    change();
    if (!edit) {
        // A box without a line edit shows its current item: the item of the same text again, once the
        // items are there (an emptied list keeps the text for its next reading).
        const QString shown = typed.isEmpty() ? m_shownItem : typed;
        const int index = shown.isEmpty() ? -1 : m_box->findText(shown);
        m_box->setCurrentIndex(index);
        // The text is kept only when no item matches. Example: the box shows "A" and the list is
        // emptied, so "A" is kept; after the next read, the empty current text makes "A" be
        // searched for again.
        m_shownItem = index < 0 ? shown : QString();
        return;
    }
    m_box->setCurrentIndex(-1);
    m_box->setEditText(typed);
    // A selection start of -1 means nothing was selected, so only the cursor is restored.
    if (selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    else
        edit->setCursorPosition(cursor);
}

int ComboItemList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ComboItemList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_items.at(index.row());
}

bool ComboItemList::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        // The filter sees these events before the box handles them, so the popup or wheel step
        // already finds the items.
        ensureRead();
        break;
    default:
        break;
    }
    // The event is never consumed here.
    return QAbstractListModel::eventFilter(watched, event);
}

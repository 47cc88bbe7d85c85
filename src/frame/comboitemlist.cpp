#include "frame/comboitemlist.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>

#include <optional>

ComboItemList::ComboItemList(QComboBox *box) : QAbstractListModel(box), m_box(box) {}

ComboItemList *ComboItemList::of(const QComboBox *box)
{
    return box ? qobject_cast<ComboItemList *>(box->model()) : nullptr;
}

ComboItemList *ComboItemList::attach(QComboBox *box)
{
    if (ComboItemList *list = of(box))
        return list;
    auto *list = new ComboItemList(box);
    const QString typed = box->currentText();
    {
        const QSignalBlocker blocker(box);
        box->setModel(list);
        box->setCurrentIndex(-1);
        box->setEditText(typed);
    }
    box->installEventFilter(list);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(list);
    return list;
}

void ComboItemList::setReader(Reader reader)
{
    m_reader = std::move(reader);
    invalidate();
}

void ComboItemList::invalidate()
{
    if (!m_read)
        return;
    keepingText([this] {
        beginResetModel();
        m_items.clear();
        m_items.squeeze();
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
    QStringList items = m_reader ? m_reader() : QStringList();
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
        m_shownItem = index < 0 ? shown : QString();
        return;
    }
    m_box->setCurrentIndex(-1);
    m_box->setEditText(typed);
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
        ensureRead();
        break;
    default:
        break;
    }
    return QAbstractListModel::eventFilter(watched, event);
}

#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <functional>

class QComboBox;

// The item list of a drop-down box over a dictionary of any size, one item per row. The items are read
// when the box is first used (clicked, scrolled, or a key pressed in it), not when its window opens,
// and held as plain texts instead of the box's own items, a small part of their memory. Reading them
// keeps what the box shows: its text, cursor and selection stay, and the box reports no change.
//
//     ComboItemList::attach(box)->setReader([] { return namesFromTheDictionary(); });
class ComboItemList : public QAbstractListModel
{
    Q_OBJECT
public:
    using Reader = std::function<QStringList()>;

    // The list of `box`, put on it at the first call; the box then lists nothing until it is used.
    static ComboItemList *attach(QComboBox *box);
    // The list of `box`, or nullptr when none was attached.
    static ComboItemList *of(const QComboBox *box);

    // Sets what reads the items; they are read again at the next use.
    void setReader(Reader reader);
    // Drops the items read; the next use reads them again.
    void invalidate();
    bool isRead() const { return m_read; }
    // Reads the items now, unless they are read.
    void ensureRead();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ComboItemList(QComboBox *box);
    void keepingText(const std::function<void()> &change);

    QComboBox *m_box;
    Reader m_reader;
    QStringList m_items;
    bool m_read = false;
    QString m_shownItem; // the current item of a box without a line edit while its list is empty
};

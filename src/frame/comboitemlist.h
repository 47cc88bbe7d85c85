#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVector>

#include <functional>

class QComboBox;
class QSqlQuery;

// The item list of a drop-down box over a dictionary of any size, one item per row. The items are read
// when the box is first used (clicked, scrolled, or a key pressed in it), not when its window opens,
// and held packed, their characters side by side in a few large blocks, a small part of the memory of
// the box's own items or of a list of strings. Reading them keeps what the box shows: its text, cursor
// and selection stay, and the box reports no change.
//
//     ComboItemList::attach(box)->setReader([] { return namesFromTheDictionary(); });
//     ComboItemList::attach(box)->setItemReader([](ComboItemList::Items &items) {
//         ComboItemList::readColumn(query, 0, false, items); });
class ComboItemList : public QAbstractListModel
{
    Q_OBJECT
public:
    // The items, in order: their characters in blocks of a few thousand items each.
    class Items
    {
    public:
        void append(const QChar *text, qsizetype size);
        void append(const QString &text) { append(text.constData(), text.size()); }
        qsizetype size() const { return m_size; }
        QString at(qsizetype i) const;
        void clear();

    private:
        static constexpr qsizetype kBlockItems = 4096;
        struct Block
        {
            QString chars;
            QVector<quint32> starts; // each item's start in `chars`
        };
        // Blocks of a fixed number of items, each made to its size when full: a million items grow no
        // large array, so that reading them never holds two copies of one.
        QVector<Block> m_blocks;
        qsizetype m_size = 0;
    };
    using Reader = std::function<QStringList()>;
    using ItemReader = std::function<void(Items &items)>;

    // What a row without a value (NULL) makes: no item, or an empty one.
    enum class Nulls { LeftOut, Empty };
    // The items of `column` of an executed query, each row one item; `trimmed` drops blanks at both ends
    // as QString::trimmed does. On the embedded database the rows are stepped on the engine's own handle,
    // their texts taken as the engine holds them.
    static void readColumn(QSqlQuery &query, int column, bool trimmed, Items &items,
                           Nulls nulls = Nulls::LeftOut);

    // The list of `box`, put on it at the first call; the box then lists nothing until it is used.
    static ComboItemList *attach(QComboBox *box);
    // The list of `box`, or nullptr when none was attached.
    static ComboItemList *of(const QComboBox *box);

    // Sets what reads the items; they are read again at the next use.
    void setReader(Reader reader);
    void setItemReader(ItemReader reader);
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
    ItemReader m_reader;
    Items m_items;
    bool m_read = false;
    QString m_shownItem; // the current item of a box without a line edit while its list is empty
};

#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class ComboReadAhead;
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
    // The items, in order: their characters in blocks of a few thousand items each, a character of
    // ASCII in one byte and an ideograph in two (as in UTF-16; the station's names are mostly both),
    // each item behind its length.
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
        // Every so many items a block notes where the next begins; an item is found from the nearest.
        static constexpr qsizetype kMarkEvery = 4;
        struct Block
        {
            QByteArray bytes;
            QVector<quint32> marks; // where items 0, kMarkEvery, 2 * kMarkEvery ... begin in `bytes`
        };
        // Blocks of a fixed number of items, each made to its size when full: a million items grow no
        // large array, so that reading them never holds two copies of one.
        QVector<Block> m_blocks;
        qsizetype m_size = 0;
    };
    using Reader = std::function<QStringList()>;
    using ItemReader = std::function<void(Items &items)>;
    // Reads the items ahead on a connection of its own, in a thread of its own.
    struct AheadReader
    {
        // The state of the rows the items are read from, on `db`: read on the read-ahead's connection
        // before the items, and on the window thread's connection at the first use. The items read
        // ahead are taken only when the two are equal, so that a list changed meanwhile (by another
        // station) is read again then. An invalid value (the state cannot be told) takes nothing.
        std::function<QVariant(const QSqlDatabase &db)> version;
        // Reads the items on `db`; false when they could not all be read.
        std::function<bool(const QSqlDatabase &db, Items &items)> read;
        explicit operator bool() const { return version && read; }
    };

    // What a row without a value (NULL) makes: no item, or an empty one.
    enum class Nulls { LeftOut, Empty };
    // The items of `column` of an executed query, each row one item; `trimmed` drops blanks at both ends
    // as QString::trimmed does. On the embedded database the rows are stepped on the engine's own handle,
    // their texts taken as the engine holds them. False when a row could not be read.
    static bool readColumn(QSqlQuery &query, int column, bool trimmed, Items &items,
                           Nulls nulls = Nulls::LeftOut);

    // The list of `box`, put on it at the first call; the box then lists nothing until it is used.
    static ComboItemList *attach(QComboBox *box);
    // The list of `box`, or nullptr when none was attached.
    static ComboItemList *of(const QComboBox *box);

    // Sets what reads the items; they are read again at the next use (or ahead, with `ahead`).
    void setReader(Reader reader);
    void setItemReader(ItemReader reader, AheadReader ahead = {});
    // Drops the items read, and those read ahead; the next use reads them again.
    void invalidate();
    bool isRead() const { return m_read; }
    // Reads the items now, unless they are read.
    void ensureRead();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ComboReadAhead;
    struct Ahead;

    explicit ComboItemList(QComboBox *box);
    void keepingText(const std::function<void()> &change);
    // The items read ahead into `items`, waiting for the rest of a reading under way; false when there
    // are none to take.
    bool takeReadAhead(Items &items);

    QComboBox *m_box;
    ItemReader m_reader;
    AheadReader m_aheadReader;
    // The reading ahead, until the first use takes or drops it; its source, and the window thread's
    // connection to the same database.
    std::shared_ptr<Ahead> m_ahead;
    QPointer<ComboReadAhead> m_aheadSource;
    QString m_aheadConnection;
    Items m_items;
    bool m_read = false;
    QString m_shownItem; // the current item of a box without a line edit while its list is empty
};

// Reads the items of drop-down lists ahead, one list after another on a connection of its own in a
// thread of its own, so that a box's first use finds its items read, or waits (the window painting) only
// for the rest of its own list. A list whose reading has not begun by its first use is read then, as
// without reading ahead.
class ComboReadAhead : public QObject
{
    Q_OBJECT
public:
    explicit ComboReadAhead(QObject *parent = nullptr);
    // Stops the reading under way and waits for its thread.
    ~ComboReadAhead() override;

    // Reads the items of those `lists` that have an ahead reader and are not read, in their order, over
    // a second connection to `db`'s database. A reading still under way is stopped first.
    void start(const QSqlDatabase &db, const QList<ComboItemList *> &lists);
    // Stops the reading; what was not read is read at its first use.
    void stop();
    bool isRunning() const;

signals:
    void listRead(); // a list's reading has ended (read or not)
    void finished(); // every list's

private:
    struct Run;
    std::shared_ptr<Run> m_run;
};

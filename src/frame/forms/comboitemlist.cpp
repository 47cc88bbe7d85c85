/*
 * Gives a combo box a list model whose items are read only when the operator first presses,
 * clicks, scrolls or types in the box. A background thread can fill the list ahead of time. Items
 * are packed into byte blocks with periodic marks, so a large list costs little memory and each
 * item is decoded on request. A read-ahead run clones the connection on its own thread, reads each
 * queued list and posts listRead. ensureRead takes those items if the data's version is unchanged,
 * and otherwise reads in place.
 */
#include "frame/forms/comboitemlist.h"

#include "platform/busycursor.h"
#include "platform/sqldialect.h"
#include "platform/sqlitestatement.h"

#include <QAbstractItemView>
#include <QAtomicInt>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QMutex>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <optional>
#include <utility>

#include <sqlite3.h>

// One list's reading ahead, shared between the list and the read-ahead's thread.
struct ComboItemList::Ahead
{
    // Queued until the thread begins it. Dropped when the list reads for itself or is invalidated
    // first. Reading while the thread works, then Read or Failed.
    enum class State { Queued, Reading, Read, Failed, Dropped };

    explicit Ahead(AheadReader r) : reader(std::move(r)) {}

    // Const, so the thread can call it without taking the mutex.
    const AheadReader reader;
    QMutex mutex;
    State state = State::Queued; // under `mutex`, as are the two below
    Items items;
    QVariant version;
};

// The box is the parent, so the list lives exactly as long as the box.
ComboItemList::ComboItemList(QComboBox *box) : QAbstractListModel(box), m_box(box) {}

ComboItemList *ComboItemList::of(const QComboBox *box)
{
    return box ? qobject_cast<ComboItemList *>(box->model()) : nullptr;
}

ComboItemList *ComboItemList::attach(QComboBox *box)
{
    // A box that already has a list keeps it; attaching twice returns the same list.
    if (ComboItemList *list = of(box))
        return list;
    auto *list = new ComboItemList(box);
    // The typed text is saved before the model swap and put back with no item chosen. Signals are
    // blocked, so the swap does not look like the operator's choice.
    const QString typed = box->currentText();
    {
        const QSignalBlocker blocker(box);
        box->setModel(list);
        box->setCurrentIndex(-1);
        box->setEditText(typed);
    }
    // Both the box and its line edit are watched, since an editable box's keys and clicks go to
    // the line edit.
    box->installEventFilter(list);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(list);
    return list;
}

namespace {

// A UTF-16 code unit in one byte (ASCII), in two (a lead byte 0x80..0xEF for U+3000..U+9FFF, the
// ideographs and their punctuation, or 0xF0..0xFE for U+F100..U+FFFF, the full-width forms), or in three
// (0xFF and the unit): every unit, a surrogate too, comes back as it went in.
constexpr char16_t kIdeographs = 0x3000;
// Exclusive end: the last unit below it, U+9FFF, has v = 0x6FFF and lead byte 0x80 + 0x6F = 0xEF,
// just under kFullWidthLead.
constexpr char16_t kIdeographsEnd = 0xA000;
constexpr char16_t kFullWidth = 0xF100;
constexpr uchar kFullWidthLead = 0xF0;
constexpr uchar kWholeUnit = 0xFF;

// Writes a length in 7-bit groups, low group first, with the top bit set on every byte but the
// last; 300 becomes 0xAC 0x02.
void putLength(QByteArray &out, quint32 n)
{
    while (n >= 0x80) {
        out.append(char(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    out.append(char(n));
}

// Reads a length written by putLength and moves `at` past it; 0xAC 0x02 gives 0x2C | 2 << 7 = 300.
quint32 takeLength(const uchar *&at)
{
    quint32 n = 0;
    for (int shift = 0;; shift += 7) {
        const uchar b = *at++;
        n |= quint32(b & 0x7F) << shift;
        if (b < 0x80)
            return n;
    }
}

} // namespace

void ComboItemList::Items::append(const QChar *text, qsizetype size)
{
    // A new block starts every kBlockItems items. The full block before it is squeezed, since it
    // will never grow again.
    if (m_size % kBlockItems == 0) {
        if (!m_blocks.isEmpty()) {
            m_blocks.last().bytes.squeeze();
            m_blocks.last().marks.squeeze();
        }
        m_blocks.append(Block{});
        m_blocks.last().marks.reserve(kBlockItems / kMarkEvery);
    }
    Block &block = m_blocks.last();
    // A mark holds the byte offset of every kMarkEvery-th item in its block, so at() decodes from
    // the nearest mark rather than from the block's start.
    if (m_size % kMarkEvery == 0)
        block.marks.append(quint32(block.bytes.size()));
    // A name short enough for a length of one byte whatever its characters is written in one pass.
    const bool oneByteLength = 3 * size < 0x80;
    qsizetype length = 0;
    if (!oneByteLength) {
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t u = text[i].unicode();
            // Bytes per unit: 'A' takes 1, U+4E2D takes 2, and U+00E9, outside both ranges, takes
            // 3.
            length += u < 0x80 ? 1 : (u >= kIdeographs && u < kIdeographsEnd) || u >= kFullWidth ? 2 : 3;
        }
        putLength(block.bytes, quint32(length));
    }
    const qsizetype start = block.bytes.size();
    // With 42 units or fewer, 3 * size is at most 126, so even all three-byte units fit a one-byte
    // length. The worst case is reserved, and the length byte is written afterwards.
    block.bytes.resize(start + (oneByteLength ? 1 + 3 * size : length));
    auto *const first = reinterpret_cast<uchar *>(block.bytes.data() + start);
    uchar *out = oneByteLength ? first + 1 : first;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            *out++ = uchar(u);
        } else if (u >= kIdeographs && u < kIdeographsEnd) {
            // U+4E2D gives v = 0x1E2D, written as 0x9E then 0x2D.
            const unsigned v = u - kIdeographs;
            *out++ = uchar(0x80 + (v >> 8));
            *out++ = uchar(v);
        } else if (u >= kFullWidth) {
            // U+FFFF gives v = 0xEFF and lead byte 0xF0 + 0x0E = 0xFE, so this range never
            // produces kWholeUnit as a lead.
            const unsigned v = u - kFullWidth;
            *out++ = uchar(kFullWidthLead + (v >> 8));
            *out++ = uchar(v);
        } else {
            *out++ = kWholeUnit;
            *out++ = uchar(u >> 8);
            *out++ = uchar(u);
        }
    }
    // The real byte count fills the reserved length byte, and the unused space is cut off. For
    // "ab" plus U+4E2D, 1 + 9 bytes are reserved and 1 + 4 are kept.
    if (oneByteLength) {
        *first = uchar(out - first - 1);
        block.bytes.truncate(out - reinterpret_cast<uchar *>(block.bytes.data()));
    }
    ++m_size;
}

QString ComboItemList::Items::at(qsizetype i) const
{
    if (i < 0 || i >= m_size)
        return {};
    // Item i lies in block i / kBlockItems. Decoding starts at the nearest mark at or before it
    // and skips the items in between by their stored lengths.
    const Block &block = m_blocks.at(i / kBlockItems);
    const qsizetype inBlock = i % kBlockItems;
    const auto *at =
        reinterpret_cast<const uchar *>(block.bytes.constData()) + block.marks.at(inBlock / kMarkEvery);
    for (qsizetype skip = inBlock % kMarkEvery; skip > 0; --skip)
        at += takeLength(at);
    const quint32 length = takeLength(at);
    const uchar *const end = at + length;
    // The string is sized for one unit per byte, the most it can need, and truncated to the units
    // actually decoded.
    QString text(qsizetype(length), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    char16_t *const first = out;
    while (at < end) {
        const uchar b = *at++;
        if (b < 0x80) {
            *out++ = b;
        } else if (b < kFullWidthLead) {
            *out++ = char16_t(kIdeographs + ((b - 0x80) << 8 | *at++));
        } else if (b < kWholeUnit) {
            *out++ = char16_t(kFullWidth + ((b - kFullWidthLead) << 8 | *at++));
        } else {
            *out++ = char16_t(at[0] << 8 | at[1]);
            // A 0xFF lead is followed by the unit's high byte and then its low byte.
            at += 2;
        }
    }
    text.truncate(out - first);
    return text;
}

void ComboItemList::Items::clear()
{
    // Assigning an empty list releases the blocks' memory, not just their contents.
    m_blocks = {};
    m_size = 0;
}

namespace {

void appendItem(ComboItemList::Items &items, const QChar *text, qsizetype size, bool trimmed)
{
    if (trimmed) {
        // Trimming only moves the start and shrinks the size over the caller's characters; nothing
        // is copied before append.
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

bool ComboItemList::readColumn(QSqlQuery &query, int column, bool trimmed, Items &items, Nulls nulls)
{
    // A negative column returns false without reading any row.
    if (column < 0)
        return false;
    const bool leftOut = nulls == Nulls::LeftOut;
    // For an embedded-engine statement, the rows are stepped through SqliteStatement directly;
    // other drivers use the generic loop below.
    if (sqlite3_stmt *handle = SqliteStatement::handleOf(query)) {
        SqliteStatement statement(handle);
        QString error;
        if (statement.exec({}, &error)) {
            while (statement.next(&error)) {
                const SqliteStatement::Cell cell = statement.cell(column);
                if (cell.kind == SqliteStatement::Cell::Null && leftOut)
                    continue;
                const QString text = cell.toVariant().toString();
                appendItem(items, text.constData(), text.size(), trimmed);
            }
        }
        statement.finish();
        // True when neither exec nor next reported an error, even if no row was read; finish runs
        // in both cases.
        return error.isEmpty();
    }
    while (query.next()) {
        const QVariant value = query.value(column);
        if (value.isNull() && leftOut)
            continue;
        const QString text = value.toString();
        appendItem(items, text.constData(), text.size(), trimmed);
    }
    // This loop reads on from the query's current position, so the query must already be executed.
    return !query.lastError().isValid();
}

void ComboItemList::setReader(Reader reader)
{
    // Wraps a plain string reader as an item reader; a null reader gives an empty list.
    setItemReader([reader = std::move(reader)](Items &items) {
        const QStringList read = reader ? reader() : QStringList();
        for (const QString &item : read)
            items.append(item);
    });
}

void ComboItemList::setItemReader(ItemReader reader, AheadReader ahead)
{
    m_reader = std::move(reader);
    m_aheadReader = std::move(ahead);
    // Changing the reader empties a list already read, so the next event reads again with the new
    // reader.
    invalidate();
}

void ComboItemList::invalidate()
{
    // A pending read-ahead is marked Dropped under its mutex, so the thread skips it if it has not
    // begun. The thread's own shared pointer keeps it alive meanwhile.
    if (m_ahead) {
        QMutexLocker lock(&m_ahead->mutex);
        m_ahead->state = Ahead::State::Dropped;
    }
    m_ahead.reset();
    // A list never read has no items to clear and no reset to announce.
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
    // Once read, the list stays read until invalidate; only the first watched event reads.
    if (m_read)
        return;
    // A million rows of equal height: the popup lays them out without asking each for its size. Its view
    // is made here, at first use, not with the box.
    if (auto *view = qobject_cast<QListView *>(m_box->view()))
        view->setUniformItemSizes(true);
    Items items;
    // Read-ahead items are used when usable. Otherwise the list's reader runs here on the GUI
    // thread. With neither, the list stays empty but is still marked read.
    if (!takeReadAhead(items) && m_reader)
        m_reader(items);
    keepingText([&] {
        beginResetModel();
        m_items = std::move(items);
        m_read = true;
        endResetModel();
    });
}

bool ComboItemList::takeReadAhead(Items &items)
{
    // The read-ahead is taken out of the list whatever the outcome, so it is looked at once only.
    const std::shared_ptr<Ahead> ahead = std::exchange(m_ahead, nullptr);
    if (!ahead)
        return false;
    const auto stateNow = [&ahead] {
        QMutexLocker lock(&ahead->mutex);
        // Not begun: read here and now, the thread passes it by.
        if (ahead->state == Ahead::State::Queued)
            ahead->state = Ahead::State::Dropped;
        return ahead->state;
    };
    // Queued becomes Dropped and the list reads here. Reading is waited for, Read is checked
    // against the version, and Failed or Dropped also reads here.
    Ahead::State state = stateNow();
    if (state == Ahead::State::Reading && m_aheadSource) {
        // The rest of the list is being read: the window paints while it waits, user input waits.
        BusyCursor busy;
        QEventLoop loop;
        // listRead is posted once per list, so the wait checks this list's own state on every
        // signal; the source's destruction also ends it.
        connect(m_aheadSource, &ComboReadAhead::listRead, &loop, [&] {
            if (stateNow() != Ahead::State::Reading)
                loop.quit();
        });
        connect(m_aheadSource, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Checked again after connecting: the thread may have finished in between, and then no
        // further signal would come.
        if (stateNow() == Ahead::State::Reading)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        state = stateNow();
    }
    if (state != Ahead::State::Read)
        return false;
    // Changed since it was read (another station's write): read again.
    const QVariant now = ahead->reader.version(QSqlDatabase::database(m_aheadConnection, false));
    QMutexLocker lock(&ahead->mutex);
    if (!now.isValid() || now != ahead->version)
        return false;
    // The items move out under the same mutex the thread wrote them under.
    items = std::move(ahead->items);
    return true;
}

// A model reset empties an editable box and then chooses its first item; neither is the operator's.
void ComboItemList::keepingText(const std::function<void()> &change)
{
    QLineEdit *edit = m_box->lineEdit();
    // Text, cursor and selection are saved first, then restored with signals blocked, so a reset
    // sends no text or index changes.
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
        // A box without a line edit: if "B" was shown before a reset that lists A, B, C, index 1
        // is chosen. If no item matches, the text waits in m_shownItem for the next reset.
        const int index = shown.isEmpty() ? -1 : m_box->findText(shown);
        m_box->setCurrentIndex(index);
        m_shownItem = index < 0 ? shown : QString();
        return;
    }
    // Index -1 comes first and then the saved text, so the reset's choice of item 0 does not
    // replace what the operator typed.
    m_box->setCurrentIndex(-1);
    m_box->setEditText(typed);
    if (selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    else
        edit->setCursorPosition(cursor);
}

int ComboItemList::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ComboItemList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Each call decodes the item from its block; nothing is cached.
    return m_items.at(index.row());
}

bool ComboItemList::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        // The read happens before the event reaches the box, so the popup it opens, or the item a
        // wheel picks, comes from the full list; the event itself is not consumed.
        ensureRead();
        break;
    default:
        break;
    }
    return QAbstractListModel::eventFilter(watched, event);
}

// --- reading ahead ----------------------------------------------------------------------------------

struct ComboReadAhead::Run
{
    // Each Ahead is shared with its list, so a list dropped meanwhile and the thread each keep
    // their reading alive.
    QVector<std::shared_ptr<ComboItemList::Ahead>> lists;
    QString connection;
    // Set by stop() on the GUI thread and checked by the worker before and after each read.
    std::atomic<bool> stop{false};
    // The thread's engine handle while its connection is open: a stop cuts the running statement short.
    QMutex handleGuard;
    sqlite3 *handle = nullptr;
    QThread *thread = nullptr;
};

ComboReadAhead::ComboReadAhead(QObject *parent) : QObject(parent) {}

// Stopping here waits for the thread, so it has ended before the object that its signals are
// posted to goes away.
ComboReadAhead::~ComboReadAhead()
{
    stop();
}

bool ComboReadAhead::isRunning() const
{
    return m_run && m_run->thread && m_run->thread->isRunning();
}

void ComboReadAhead::stop()
{
    // The run is taken out first, so isRunning turns false and a later start begins a fresh run.
    const std::shared_ptr<Run> run = std::exchange(m_run, nullptr);
    if (!run)
        return;
    run->stop = true;
    {
        QMutexLocker lock(&run->handleGuard);
        // Interrupting the engine handle makes a running statement return early. The guard keeps
        // the worker from clearing the handle during the call.
        if (run->handle)
            sqlite3_interrupt(run->handle);
    }
    // Blocks until the worker has closed its clone and removed the connection; only then is the
    // thread deleted.
    run->thread->wait();
    delete run->thread;
}

void ComboReadAhead::start(const QSqlDatabase &db, const QList<ComboItemList *> &lists)
{
    stop();
    auto run = std::make_shared<Run>();
    run->connection = db.connectionName();
    for (ComboItemList *list : lists) {
        // Lists that are null, already read or without a read-ahead reader are passed by.
        if (!list || list->isRead() || !list->m_aheadReader)
            continue;
        // Any earlier Ahead of the list is released before a fresh one is queued for this run.
        list->m_ahead.reset();
        list->m_ahead = std::make_shared<ComboItemList::Ahead>(list->m_aheadReader);
        list->m_aheadSource = this;
        list->m_aheadConnection = db.connectionName();
        run->lists.append(list->m_ahead);
    }
    // With nothing to read, no thread is made and finished is never emitted.
    if (run->lists.isEmpty())
        return;
    static QAtomicInt serial;
    // A serial number gives each thread's connection a distinct name, so a clone never clashes
    // with one still being removed.
    const QString name = QStringLiteral("combo_ahead_%1").arg(serial.fetchAndAddRelaxed(1));
    run->thread = QThread::create([this, run, name] {
        {
            // The clone is made and opened inside the thread that uses it, as a QSqlDatabase
            // connection belongs to the thread that made it.
            QSqlDatabase apart = QSqlDatabase::cloneDatabase(run->connection, name);
            const bool opened = apart.open();
            {
                QMutexLocker lock(&run->handleGuard);
                // The handle is published under the guard so that stop() can interrupt it.
                run->handle = opened ? SqlDialect::embeddedHandle(apart) : nullptr;
            }
            // Each list's reading is let go of once done: a list dropped meanwhile frees its items here.
            for (std::shared_ptr<ComboItemList::Ahead> &slot : run->lists) {
                const std::shared_ptr<ComboItemList::Ahead> ahead = std::exchange(slot, nullptr);
                {
                    QMutexLocker lock(&ahead->mutex);
                    if (ahead->state != ComboItemList::Ahead::State::Queued)
                        continue;
                    // A failed open or a stop marks the list Failed, and listRead still reports it
                    // like a finished read.
                    ahead->state = opened && !run->stop ? ComboItemList::Ahead::State::Reading
                                                        : ComboItemList::Ahead::State::Failed;
                }
                ComboItemList::Items items;
                QVariant version;
                bool read = false;
                if (opened && !run->stop) {
                    version = ahead->reader.version(apart);
                    // A stop during the read fails the list even when the read itself succeeded.
                    read = version.isValid() && ahead->reader.read(apart, items) && !run->stop;
                }
                {
                    QMutexLocker lock(&ahead->mutex);
                    ahead->items = std::move(items);
                    ahead->version = version;
                    ahead->state =
                        read ? ComboItemList::Ahead::State::Read : ComboItemList::Ahead::State::Failed;
                }
                // Posted to the object's own thread, once per list, whatever the result.
                QMetaObject::invokeMethod(this, &ComboReadAhead::listRead, Qt::QueuedConnection);
            }
            {
                QMutexLocker lock(&run->handleGuard);
                run->handle = nullptr;
            }
            apart.close();
        }
        // Removed only after the inner scope has destroyed `apart`, so no handle to the connection
        // is left.
        QSqlDatabase::removeDatabase(name);
    });
    connect(run->thread, &QThread::finished, this, [this, thread = run->thread] {
        // finished is emitted only for the current run's thread; a thread that was stopped and
        // replaced emits nothing.
        if (m_run && m_run->thread == thread)
            emit finished();
    });
    m_run = run;
    run->thread->start();
}

#include "frame/forms/comboitemlist.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <memory>

namespace {

// A file of names, as a dictionary on a station's database, with the count of its writes in `v` (which
// the database's triggers keep for a dictionary), and a second connection that writes as another
// station does.
class NamesFile
{
public:
    explicit NamesFile(int rows)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("names.db")));
        m_db.open();
        exec(QStringLiteral("create table d (名称 text)"));
        exec(QStringLiteral("create table v (n integer)"));
        exec(QStringLiteral("insert into v values (0)"));
        exec(QStringLiteral("insert into d with recursive n(i) as (select 1 union all select i + 1 from n "
                            "where i < %1) select '供货单位' || i from n")
                 .arg(rows));
    }
    ~NamesFile()
    {
        m_db.close();
        m_db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("names"));
    }
    QSqlDatabase db() const { return m_db; }
    // The connection closed and made again under its name, as the program does when it connects again.
    void reconnect()
    {
        const QString path = m_db.databaseName();
        m_db.close();
        m_db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("names"));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names"));
        m_db.setDatabaseName(path);
        QVERIFY(m_db.open());
    }
    bool exec(const QString &sql) { return QSqlQuery(m_db).exec(sql); }
    // Another station's write, on a connection of its own, counted as the triggers count it.
    void writeElsewhere(const QString &sql)
    {
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(m_db, QStringLiteral("other"));
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(sql));
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("update v set n = n + 1")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    QStringList names() const
    {
        QStringList out;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("select 名称 from d order by rowid"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // What reads the names on the window thread's connection, counting its reads.
    ComboItemList::ItemReader itemReader(int *reads) const
    {
        return [this, reads](ComboItemList::Items &items) {
            ++*reads;
            for (const QString &name : names())
                items.append(name);
        };
    }
    // What reads them ahead; `begin` runs on the read-ahead's thread before the names are read.
    static ComboItemList::AheadReader aheadReader(std::atomic<int> *reads, std::function<void()> begin = {})
    {
        return {[](const QSqlDatabase &db) -> QVariant {
                    QSqlQuery q(db);
                    return q.exec(QStringLiteral("select n from v")) && q.next() ? q.value(0) : QVariant();
                },
                [reads, begin](const QSqlDatabase &db, ComboItemList::Items &items) {
                    ++*reads;
                    if (begin)
                        begin();
                    QSqlQuery q(db);
                    q.setForwardOnly(true);
                    return q.exec(QStringLiteral("select 名称 from d order by rowid")) &&
                           ComboItemList::readColumn(q, 0, false, items);
                }};
    }

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

QStringList itemsOf(const QComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

// Waits (the event loop running) until `done` holds; false when it did not within a generous time.
bool waitFor(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, 20000);
}

} // namespace

// A drop-down box's item list read at its first use: once until it is invalidated, by a click, a key
// or the wheel, keeping what the box shows and reporting no change of it.
class TestComboItemList : public QObject
{
    Q_OBJECT

private slots:
    void readAtFirstUse_data()
    {
        QTest::addColumn<QString>("use");
        QTest::newRow("a key") << "key";
        QTest::newRow("a click") << "click";
        QTest::newRow("the wheel") << "wheel";
    }
    void readAtFirstUse()
    {
        QFETCH(QString, use);
        QComboBox box;
        box.setEditable(true);
        int reads = 0;
        ComboItemList *list = ComboItemList::attach(&box);
        QCOMPARE(ComboItemList::attach(&box), list);
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        list->setReader([&reads] {
            ++reads;
            return QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
        });
        box.setEditText(QStringLiteral("乙矿"));
        box.lineEdit()->setSelection(1, 1);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.count(), 0);
        QCOMPARE(reads, 0);
        QSignalSpy texts(&box, &QComboBox::editTextChanged);
        QSignalSpy items(&box, &QComboBox::currentIndexChanged);
        if (use == QLatin1String("key")) {
            QTest::keyClick(box.lineEdit(), Qt::Key_Shift);
        } else if (use == QLatin1String("click")) {
            QTest::mouseClick(box.lineEdit(), Qt::LeftButton, {}, QPoint(1, 1));
        } else {
            QWheelEvent wheel(QPointF(2, 2), box.mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, 0),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&box, &wheel);
        }
        QCOMPARE(reads, 1);
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(2), QStringLiteral("丙"));
        QCOMPARE(box.currentText(), QStringLiteral("乙矿"));
        QCOMPARE(texts.count(), 0);
        QCOMPARE(items.count(), 0);
        if (use == QLatin1String("key"))
            QCOMPARE(box.lineEdit()->selectedText(), QStringLiteral("矿"));
        // Used again: nothing read again.
        QTest::keyClick(box.lineEdit(), Qt::Key_Shift);
        QCOMPARE(reads, 1);
        // Invalidated: empty until the next use, the text kept.
        list->invalidate();
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.currentText(), QStringLiteral("乙矿"));
        QTest::keyClick(box.lineEdit(), Qt::Key_Shift);
        QCOMPARE(reads, 2);
        QCOMPARE(box.count(), 3);
    }

    // A column's items, stepped on the engine's own handle on the embedded database: every row with a
    // value (or every row, one without a value an empty item), in order, as its value's text, blanks at
    // both ends dropped as QString::trimmed drops them; thousands of items across the packed blocks read
    // back whole.
    void aColumnReadsAsItsValuesRead_data()
    {
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<ComboItemList::Nulls>("nulls");
        QTest::newRow("as stored") << false << ComboItemList::Nulls::LeftOut;
        QTest::newRow("trimmed") << true << ComboItemList::Nulls::LeftOut;
        QTest::newRow("every row") << false << ComboItemList::Nulls::Empty;
    }
    void aColumnReadsAsItsValuesRead()
    {
        QFETCH(bool, trimmed);
        QFETCH(ComboItemList::Nulls, nulls);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("items"));
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("create table d (名称)")));
            const QVariantList values{QStringLiteral(" 一号库 "),
                                      QVariant(QMetaType(QMetaType::QString)),
                                      QString::fromUtf8("\u3000三号库\t"),
                                      QString(""),
                                      qlonglong(42),
                                      2.5,
                                      QStringLiteral("😀丙"),
                                      QStringLiteral("  ")};
            QVERIFY(q.prepare(QStringLiteral("insert into d values (?)")));
            QStringList expected;
            for (int i = 0; i < 10000; ++i) {
                const QVariant v =
                    i < values.size() ? values.at(i) : QVariant(QStringLiteral("供货单位%1").arg(i));
                q.addBindValue(v);
                QVERIFY(q.exec());
                if (!v.isNull() || nulls == ComboItemList::Nulls::Empty)
                    expected << (trimmed ? v.toString().trimmed() : v.toString());
            }
            QVERIFY(q.exec(QStringLiteral("select 名称 from d")));
            ComboItemList::Items items;
            ComboItemList::readColumn(q, 0, trimmed, items, nulls);
            q.finish();
            QCOMPARE(items.size(), expected.size());
            QStringList read;
            for (qsizetype i = 0; i < items.size(); ++i)
                read << items.at(i);
            QCOMPARE(read, expected);
            QVERIFY(items.at(items.size()).isNull());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("items"));
    }

    // The packed items give back every text as it went in: every UTF-16 unit (lone surrogates too), at
    // the edges of the ways they are packed, in items of any length (an empty one, one of thousands of
    // characters) and at any place in a block.
    void itemsKeepEveryText()
    {
        QStringList texts;
        for (char32_t u = 0; u <= 0xFFFF; ++u)
            texts << QString(QChar(char16_t(u)));
        for (const char16_t edge : {0x7F, 0x80, 0x2FFF, 0x3000, 0x9FFF, 0xA000, 0xF0FF, 0xF100, 0xFFFF})
            texts << QString(QChar(edge)) + QStringLiteral("a") + QString(QChar(edge));
        texts << QString() << QStringLiteral("冀A12345") << QStringLiteral("（集团）有限公司—“一”")
              << QStringLiteral("😀丙") << QString(42, QChar(0x2014)) << QString(43, QChar(0x2014))
              << QString(127, QLatin1Char('x')) << QString(128, QChar(0x94A2))
              << QString(20000, QChar(0xFF08));
        ComboItemList::Items items;
        for (const QString &text : texts)
            items.append(text);
        QCOMPARE(items.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i)
            QVERIFY2(items.at(i) == texts.at(i), qPrintable(QStringLiteral("item %1").arg(i)));
        QVERIFY(items.at(-1).isNull());
        QVERIFY(items.at(texts.size()).isNull());
        items.clear();
        QCOMPARE(items.size(), 0);
    }

    void aBoxWithoutLineEditKeepsItsItem()
    {
        QComboBox box;
        QStringList names{QStringLiteral("白班"), QStringLiteral("中班"), QStringLiteral("夜班")};
        ComboItemList *list = ComboItemList::attach(&box);
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        list->setReader([&names] { return names; });
        list->ensureRead();
        box.setCurrentIndex(1);
        names.prepend(QStringLiteral("早班"));
        list->invalidate();
        list->ensureRead();
        QCOMPARE(box.count(), 4);
        QCOMPARE(box.currentText(), QStringLiteral("中班"));
        QCOMPARE(box.currentIndex(), 2);
    }

    // Read ahead on a thread of its own: the box lists nothing until its first use, which takes the
    // items read ahead (nothing read on the window thread), keeping what the box shows.
    void aListReadAheadIsTakenAtItsFirstUse()
    {
        NamesFile file(10000);
        QComboBox box;
        box.setEditable(true);
        ComboItemList *list = ComboItemList::attach(&box);
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        int reads = 0;
        std::atomic<int> aheadReads{0};
        list->setItemReader(file.itemReader(&reads), NamesFile::aheadReader(&aheadReads));
        box.setEditText(QStringLiteral("供货"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        ComboReadAhead ahead;
        QSignalSpy finished(&ahead, &ComboReadAhead::finished);
        ahead.start(file.db(), {list});
        QVERIFY(waitFor([&] { return finished.count() == 1; }));
        QCOMPARE(aheadReads.load(), 1);
        QCOMPARE(box.count(), 0);
        QSignalSpy texts(&box, &QComboBox::editTextChanged);
        QTest::mouseClick(box.lineEdit(), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(reads, 0);
        QCOMPARE(itemsOf(box), file.names());
        QCOMPARE(box.currentText(), QStringLiteral("供货"));
        QCOMPARE(texts.count(), 0);
        // Invalidated, the next use reads on the window thread.
        list->invalidate();
        QTest::mouseClick(box.lineEdit(), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(reads, 1);
        QCOMPARE(box.count(), 10000);
    }

    // A list read ahead keeps no hold of the window's connection: the program can close it and connect
    // again while the screen stays, and the list then checks its items on the new connection.
    void aListReadAheadHoldsNoConnection()
    {
        NamesFile file(100);
        QComboBox box, other;
        int reads = 0;
        std::atomic<int> aheadReads{0};
        ComboItemList *list = ComboItemList::attach(&box);
        list->setItemReader(file.itemReader(&reads), NamesFile::aheadReader(&aheadReads));
        ComboItemList *second = ComboItemList::attach(&other);
        second->setItemReader([](ComboItemList::Items &items) { items.append(QStringLiteral("窗口读的")); },
                              NamesFile::aheadReader(&aheadReads));
        ComboReadAhead ahead;
        QSignalSpy finished(&ahead, &ComboReadAhead::finished);
        ahead.start(file.db(), {list, second});
        QVERIFY(waitFor([&] { return finished.count() == 1; }));
        list->ensureRead();
        QCOMPARE(reads, 0);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
        file.reconnect();
        second->ensureRead();
        QCOMPARE(itemsOf(other), file.names());
    }

    // What was read ahead is taken only while what it was read from stands: another station's write
    // meanwhile, a state that cannot be told or a reading that failed read the list again at its use.
    void aListChangedMeanwhileIsReadAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a name added elsewhere") << "add";
        QTest::newRow("a name renamed elsewhere") << "rename";
        QTest::newRow("every name removed elsewhere") << "remove";
        QTest::newRow("no count of writes") << "no count";
        QTest::newRow("the reading ahead failed") << "failed";
    }
    void aListChangedMeanwhileIsReadAgain()
    {
        QFETCH(QString, change);
        NamesFile file(500);
        QComboBox box;
        box.setEditable(true);
        ComboItemList *list = ComboItemList::attach(&box);
        int reads = 0;
        std::atomic<int> aheadReads{0};
        list->setItemReader(file.itemReader(&reads), NamesFile::aheadReader(&aheadReads));
        if (change == QLatin1String("failed"))
            QVERIFY(file.exec(QStringLiteral("alter table d rename to d_gone")));
        ComboReadAhead ahead;
        QSignalSpy finished(&ahead, &ComboReadAhead::finished);
        ahead.start(file.db(), {list});
        QVERIFY(waitFor([&] { return finished.count() == 1; }));
        QCOMPARE(aheadReads.load(), 1);
        if (change == QLatin1String("add"))
            file.writeElsewhere(QStringLiteral("insert into d values ('新来的供货单位')"));
        else if (change == QLatin1String("rename"))
            file.writeElsewhere(QStringLiteral("update d set 名称='改名' where 名称='供货单位7'"));
        else if (change == QLatin1String("remove"))
            file.writeElsewhere(QStringLiteral("delete from d"));
        else if (change == QLatin1String("no count"))
            QVERIFY(file.exec(QStringLiteral("drop table v")));
        else
            QVERIFY(file.exec(QStringLiteral("alter table d_gone rename to d")));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(box.lineEdit(), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(reads, 1);
        QCOMPARE(itemsOf(box), file.names());
        if (change == QLatin1String("rename"))
            QVERIFY(itemsOf(box).contains(QStringLiteral("改名")));
    }

    // Used while its reading is under way, the box waits for the rest of it with the event loop
    // running (timers fire, the window paints), then takes the items; nothing is read twice.
    void aUseDuringTheReadingWaitsForTheRest()
    {
        NamesFile file(2000);
        QComboBox box;
        box.setEditable(true);
        ComboItemList *list = ComboItemList::attach(&box);
        int reads = 0;
        std::atomic<int> aheadReads{0};
        std::atomic<bool> begun{false}, release{false};
        list->setItemReader(file.itemReader(&reads), NamesFile::aheadReader(&aheadReads, [&] {
                                begun = true;
                                while (!release)
                                    QThread::msleep(1);
                            }));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        ComboReadAhead ahead;
        ahead.start(file.db(), {list});
        QVERIFY(waitFor([&] { return begun.load(); }));
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (++ticks == 3)
                release = true;
        });
        tick.start(5);
        QTest::mouseClick(box.lineEdit(), Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(ticks >= 3);
        QCOMPARE(reads, 0);
        QCOMPARE(aheadReads.load(), 1);
        QCOMPARE(itemsOf(box), file.names());
    }

    // Lists are read ahead one after another; a list used before its turn is read at its use, and its
    // turn then passes.
    void aListUsedBeforeItsTurnIsReadAtItsUse()
    {
        NamesFile file(300);
        QComboBox first, second;
        int reads = 0;
        std::atomic<int> firstAhead{0}, secondAhead{0};
        std::atomic<bool> begun{false}, release{false};
        const ComboItemList::ItemReader itemReader = file.itemReader(&reads);
        ComboItemList::attach(&first)->setItemReader(itemReader, NamesFile::aheadReader(&firstAhead, [&] {
                                                         begun = true;
                                                         while (!release)
                                                             QThread::msleep(1);
                                                     }));
        ComboItemList::attach(&second)->setItemReader(itemReader, NamesFile::aheadReader(&secondAhead));
        ComboReadAhead ahead;
        QSignalSpy finished(&ahead, &ComboReadAhead::finished);
        ahead.start(file.db(), {ComboItemList::of(&first), ComboItemList::of(&second)});
        QVERIFY(waitFor([&] { return begun.load(); }));
        ComboItemList::of(&second)->ensureRead();
        QCOMPARE(reads, 1);
        QCOMPARE(itemsOf(second), file.names());
        release = true;
        QVERIFY(waitFor([&] { return finished.count() == 1; }));
        QCOMPARE(secondAhead.load(), 0);
        ComboItemList::of(&first)->ensureRead();
        QCOMPARE(reads, 1);
        QCOMPARE(itemsOf(first), file.names());
    }

    // Stopped (the screen closing, or refilled), the reading leaves every list to its first use, read
    // whole; a list given a new reader meanwhile takes nothing read for the old one.
    void aStoppedOrReplacedReadingLeavesTheListsWhole()
    {
        NamesFile file(200000);
        QComboBox box, other;
        int reads = 0;
        std::atomic<int> aheadReads{0};
        std::atomic<bool> begun{false};
        const ComboItemList::ItemReader itemReader = file.itemReader(&reads);
        ComboItemList::attach(&box)->setItemReader(
            itemReader, NamesFile::aheadReader(&aheadReads, [&] { begun = true; }));
        ComboItemList::attach(&other)->setItemReader(itemReader, NamesFile::aheadReader(&aheadReads));
        auto ahead = std::make_unique<ComboReadAhead>();
        ahead->start(file.db(), {ComboItemList::of(&box), ComboItemList::of(&other)});
        QVERIFY(waitFor([&] { return begun.load(); }));
        ahead.reset();
        ComboItemList::of(&box)->ensureRead();
        ComboItemList::of(&other)->ensureRead();
        QCOMPARE(itemsOf(box), file.names());
        QCOMPARE(itemsOf(other), file.names());

        // Read ahead, then given another reader: the new one's items at the use.
        QComboBox third;
        ComboItemList *list = ComboItemList::attach(&third);
        list->setItemReader(itemReader, NamesFile::aheadReader(&aheadReads));
        ComboReadAhead again;
        QSignalSpy finished(&again, &ComboReadAhead::finished);
        again.start(file.db(), {list});
        QVERIFY(waitFor([&] { return finished.count() == 1; }));
        list->setReader([] { return QStringList{QStringLiteral("另一个")}; });
        list->ensureRead();
        QCOMPARE(itemsOf(third), QStringList{QStringLiteral("另一个")});
    }
};

QTEST_MAIN(TestComboItemList)
#include "test_comboitemlist.moc"

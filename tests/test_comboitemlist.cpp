#include "frame/comboitemlist.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QWheelEvent>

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
};

QTEST_MAIN(TestComboItemList)
#include "test_comboitemlist.moc"

#include "frame/comboitemlist.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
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

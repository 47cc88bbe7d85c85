#include "controls.h"
#include "frame/datamodule.h"
#include "frame/forms/conditiongridform.h"
#include "frame/forms/finddialogform.h"
#include "frame/listbuilders.h"
#include "platform/gridexport.h"
#include "platform/textcodec.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {
constexpr int KRows = 50000;
const QString KOther = QStringLiteral("otherStation");

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// 50 000 finished weighing records of today: tickets "T<n>", plates of mixed case so that the database's
// order (which ignores case) differs from an order of the texts in memory.
class TestWindowedListModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Checks every change the list reports against the rules of Qt's item models, ending the run at the
    // first one broken.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    WindowedListModel m_list;
    WindowedListModel *list() { return &m_list; }
    ListSource m_source; // the weighing records as the list shows them
    int column(const QString &name) { return m_source.columns.indexOf(name); }
    void listWeighings(const QString &orderDir, const QString &where = {}, const QVariantList &binds = {})
    {
        m_source = {};
        m_source.table = QStringLiteral("DICT_CZJL");
        m_source.orderColumn = QStringLiteral("流水号");
        m_source.descending = orderDir.contains(QLatin1String("DESC"));
        m_source.where = where;
        m_source.binds = binds;
        QVERIFY(LoadFieldCaptions(m_source.table, &m_source));
        QVERIFY(column(QStringLiteral("流水号")) >= 0);
        OpenCaptionedSelect(list(), m_source);
        QVERIFY(list()->isOpen());
    }
    // The values of one column of a statement run whole, for comparing with what the list shows.
    QStringList whole(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(DM().mainConnect());
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        QStringList values;
        if (!q.exec())
            qWarning() << q.lastError().text();
        while (q.next())
            values << q.value(0).toString();
        return values;
    }
    QStringList shown(int col, int from = 0, int to = -1)
    {
        QStringList values;
        const int end = to < 0 ? list()->rowCount() : to;
        for (int r = from; r < end; ++r)
            values << list()->index(r, col).data().toString();
        return values;
    }
    // Another station on the same file that never waits for a lock.
    QSqlQuery otherStation()
    {
        QSqlDatabase other = QSqlDatabase::contains(KOther)
                                 ? QSqlDatabase::database(KOther)
                                 : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), KOther);
        other.setDatabaseName(m_folder->databasePath());
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        other.open();
        return QSqlQuery(other);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL (称重日期, 称重时间1, 磅单号, 车号, 毛重, 是否完成) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                           "select ?, ? || ' 08:00:00', 'T' || i, case when i % 2 = 1 then 'a' || (i % 97) "
                           "else 'B' || (i % 89) end, i, '是' from n"),
            {KRows, today(), today()});
        m_tester = std::make_unique<QAbstractItemModelTester>(
            list(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void cleanup()
    {
        list()->clear();
        m_tester.reset();
        QSqlDatabase::database(KOther).close();
        QSqlDatabase::removeDatabase(KOther);
        m_folder.reset();
    }

    void scrolledToItsEndShowsEveryRowOnceInOrder_data()
    {
        QTest::addColumn<QString>("orderDir");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("binds");
        QTest::newRow("whole table") << QStringLiteral("  ") << QString() << QVariantList();
        QTest::newRow("newest first") << QStringLiteral("  DESC") << QString() << QVariantList();
        // The window's own condition must not be bound weaker than the selection's "or".
        QTest::newRow("selection with or") << QString() << QStringLiteral("where 车号=? or 毛重>?")
                                           << QVariantList{QStringLiteral("a1"), 30000};
    }
    void scrolledToItsEndShowsEveryRowOnceInOrder()
    {
        QFETCH(QString, orderDir);
        QFETCH(QString, where);
        QFETCH(QVariantList, binds);
        listWeighings(orderDir, where, binds);
        const int serial = column(QStringLiteral("流水号"));
        const QString desc = orderDir.contains(QLatin1String("DESC")) ? QStringLiteral(" desc") : QString();
        const QString reference = QStringLiteral("select 流水号 from DICT_CZJL ") + where +
                                  QStringLiteral(" order by 流水号") + desc;
        const QStringList before = whole(reference, binds);
        QCOMPARE(list()->rowCount(), before.size());
        QVERIFY(list()->rowCount() > 10 * list()->windowRows());

        QTableView view;
        view.setModel(list());
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QStringList seen;
        const int pages = list()->rowCount();
        for (int row = 0; row < pages; ++row) {
            if (row % 1000 == 0) {
                view.scrollTo(list()->index(row, serial), QAbstractItemView::PositionAtTop);
                QCoreApplication::processEvents();
            }
            if (row == pages / 2) {
                // A station saves and another clears a record ahead of the view while the list is shown.
                QSqlQuery other = otherStation();
                QVERIFY2(other.exec(QStringLiteral(
                             "insert into DICT_CZJL (磅单号, 车号, 毛重) values ('T0', 'a1', 99999)")),
                         qPrintable(other.lastError().text()));
                QVERIFY2(other.exec(QStringLiteral("delete from DICT_CZJL where 流水号=") +
                                    before.at(pages * 3 / 4)),
                         qPrintable(other.lastError().text()));
                other.finish();
            }
            seen << list()->index(row, serial).data().toString();
            QVERIFY(list()->heldWindows() <= list()->maxWindows());
        }
        QCoreApplication::processEvents(); // the list follows its end
        while (seen.size() < list()->rowCount())
            seen << list()->index(seen.size(), serial).data().toString();
        seen = seen.mid(0, list()->rowCount());

        // What the database holds now, in the list's order, each row once and none missing; but for a row
        // saved meanwhile where the view had already passed (the top of a newest-first list).
        QStringList expected = whole(reference, binds);
        for (int i = expected.size() - 1; i >= 0; --i)
            if (!before.contains(expected.at(i)) && i < pages / 2)
                expected.removeAt(i);
        QCOMPARE(seen, expected);
        view.scrollToBottom();
        QCoreApplication::processEvents();
        QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    }

    void theLastRowIsOneShortStatementAway()
    {
        listWeighings(QStringLiteral("  "));
        const int serial = column(QStringLiteral("流水号"));
        const int statements = list()->statementsRun();
        QCOMPARE(list()->index(KRows - 1, serial).data().toInt(), KRows);
        QCOMPARE(list()->statementsRun(), statements + 1);
        // Scrolling back up from the end goes on from the window shown.
        QStringList expected;
        for (int n = KRows; n > KRows - 1000; --n)
            expected << QString::number(n);
        QStringList back;
        for (int row = KRows - 1; row > KRows - 1001; --row)
            back << list()->index(row, serial).data().toString();
        QCOMPARE(back, expected);
        // A row in the middle, far from both ends.
        QCOMPARE(list()->index(KRows / 2, serial).data().toInt(), KRows / 2 + 1);
    }

    void aTitleSortAsksTheDatabase()
    {
        listWeighings(QStringLiteral("  "));
        const int plate = column(QStringLiteral("车号"));
        QTableView view;
        view.setModel(list());
        view.setSortingEnabled(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QHeaderView *header = view.horizontalHeader();
        view.sortByColumn(plate, Qt::AscendingOrder);
        const int statements = list()->statementsRun();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(plate) + header->sectionSize(plate) / 2, 5));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(list()->statementsRun() > statements); // opened anew, ordered by the database
        QVERIFY2(list()->statement().endsWith(QStringLiteral(" order by 车号 desc,流水号 desc")),
                 qPrintable(list()->statement()));
        const QStringList database =
            whole(QStringLiteral("select 车号 from DICT_CZJL order by 车号 desc, 流水号 desc"));
        QCOMPARE(shown(plate, 0, 500), database.mid(0, 500));
        QCOMPARE(shown(plate, KRows - 500), database.mid(KRows - 500));
        // Where "B.." turns to "a..": the database ignores case, texts sorted in memory would not.
        QCOMPARE(shown(plate, KRows / 2 - 250, KRows / 2 + 250), database.mid(KRows / 2 - 250, 500));
        QStringList inMemory = database;
        std::sort(inMemory.begin(), inMemory.end(), std::greater<QString>());
        QVERIFY(inMemory != database);
    }

    // A list sorted by a title steps on (sorted value, key): a row saved meanwhile where the view has passed
    // moves no row twice into sight, a row cleared ahead is not shown, NULLs and equal values keep their
    // places, a jump reads the same rows as the database, and an export writes the list in its order.
    void aSortedListStepsOnItsOrderAndKey_data()
    {
        QTest::addColumn<QString>("sorted");
        QTest::addColumn<bool>("descending");
        QTest::newRow("plates, equal values") << QStringLiteral("车号") << false;
        QTest::newRow("plates, descending") << QStringLiteral("车号") << true;
        QTest::newRow("weights with NULLs") << QStringLiteral("毛重") << false;
        QTest::newRow("weights with NULLs, descending") << QStringLiteral("毛重") << true;
    }
    void aSortedListStepsOnItsOrderAndKey()
    {
        QFETCH(QString, sorted);
        QFETCH(bool, descending);
        SqlKit::exec(QStringLiteral("update DICT_CZJL set 毛重=null where 流水号 % 7 = 0"));
        listWeighings(QStringLiteral("  "));
        const int serial = column(QStringLiteral("流水号"));
        list()->sort(column(sorted), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        const QString desc = descending ? QStringLiteral(" desc") : QString();
        const QString reference = QStringLiteral("select 流水号 from DICT_CZJL order by ") + sorted + desc +
                                  QStringLiteral(", 流水号") + desc;
        const QStringList before = whole(reference);
        QCOMPARE(list()->rowCount(), before.size());

        // Jumps first, each on its own: into the upper half, the middle, a row near the end, the last row.
        for (const int row : {1000, KRows / 3, KRows / 2, KRows - 300, KRows - 1}) {
            list()->refresh();
            QCOMPARE(list()->index(row, serial).data().toString(), before.at(row));
            QCOMPARE(shown(serial, row - 150, row), before.mid(row - 150, 150));
        }

        list()->refresh();
        QStringList seen;
        for (int row = 0; row < list()->rowCount(); ++row) {
            if (row == KRows / 2) {
                // Another station saves a record that sorts at the top and clears one ahead of the view.
                QSqlQuery other = otherStation();
                const QString value = sorted == QStringLiteral("车号")
                                          ? (descending ? QStringLiteral("'zz'") : QStringLiteral("'0'"))
                                          : (descending ? QStringLiteral("999999") : QStringLiteral("null"));
                QVERIFY2(
                    other.exec(QStringLiteral("insert into DICT_CZJL (磅单号, 车号, 毛重) values ('T0', ") +
                               (sorted == QStringLiteral("车号")
                                    ? value + QStringLiteral(", 1)")
                                    : QStringLiteral("'a1', ") + value + QLatin1Char(')'))),
                    qPrintable(other.lastError().text()));
                QVERIFY2(other.exec(QStringLiteral("delete from DICT_CZJL where 流水号=") +
                                    before.at(KRows * 3 / 4)),
                         qPrintable(other.lastError().text()));
                other.finish();
            }
            seen << list()->index(row, serial).data().toString();
        }
        QCoreApplication::processEvents(); // the list follows its end
        seen = seen.mid(0, list()->rowCount());
        QStringList expected = before;
        expected.removeAt(KRows * 3 / 4);
        QCOMPARE(seen, expected);

        // The export of the sorted list: every row once, in the list's order.
        QStringList exported;
        QString error;
        QVERIFY2(list()->forEachRow(
                     [&](const QVector<QVariant> &values) {
                         exported << values.value(serial).toString();
                         return true;
                     },
                     {}, &error, nullptr, 997),
                 qPrintable(error));
        QCOMPARE(exported, whole(reference));
    }

    // Sorted by a title, the list reads its keys in their order once; from then on every window, the next
    // one or one far away, is one statement by its keys, whether or not the sorted column has an index.
    // A row deleted meanwhile leaves the list where its window is read, and the end follows.
    void aSortedListReadsEveryWindowByItsKeys_data()
    {
        QTest::addColumn<QString>("sorted");
        QTest::addColumn<bool>("descending");
        QTest::newRow("weights, no index") << QStringLiteral("毛重") << false;
        QTest::newRow("weights, no index, descending") << QStringLiteral("毛重") << true;
        QTest::newRow("plates, indexed") << QStringLiteral("车号") << false;
    }
    void aSortedListReadsEveryWindowByItsKeys()
    {
        QFETCH(QString, sorted);
        QFETCH(bool, descending);
        SqlKit::exec(QStringLiteral("update DICT_CZJL set 毛重=(流水号 * 7919) % 1000 where 流水号 % 3 = 0"));
        listWeighings(QStringLiteral("  "));
        const int serial = column(QStringLiteral("流水号"));
        list()->sort(column(sorted), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        const QString desc = descending ? QStringLiteral(" desc") : QString();
        const QStringList reference = whole(QStringLiteral("select 流水号 from DICT_CZJL order by ") +
                                            sorted + desc + QStringLiteral(", 流水号") + desc);
        QCOMPARE(list()->rowCount(), reference.size());
        QCOMPARE(list()->index(250, serial).data().toString(), reference.at(250));
        int statements = list()->statementsRun();
        for (const int row : {KRows / 2, KRows - 1, 1000, KRows / 3 + 7, 401, KRows - 250, 5000}) {
            QCOMPARE(list()->index(row, serial).data().toString(), reference.at(row));
            QCOMPARE(list()->statementsRun(), ++statements);
        }
        QCOMPARE(shown(serial, KRows / 2 - 100, KRows / 2 + 300), reference.mid(KRows / 2 - 100, 400));

        const int gone = KRows * 2 / 3 + 10;
        QSqlQuery other = otherStation();
        QVERIFY2(other.exec(QStringLiteral("delete from DICT_CZJL where 流水号=") + reference.at(gone)),
                 qPrintable(other.lastError().text()));
        other.finish();
        QCOMPARE(shown(serial, gone - 10, gone + 10),
                 reference.mid(gone - 10, 10) + reference.mid(gone + 1, 10));
        QCoreApplication::processEvents();
        QCOMPARE(list()->rowCount(), KRows - 1);
        QCOMPARE(list()->index(KRows - 2, serial).data().toString(), reference.last());
    }

    // A row's place is found by its key in the database, as the list orders it (by the key or by
    // another column, NULLs as the database puts them), within the list's selection only; and the key
    // of a shown row is read back from it, listed as a column or not.
    void aRowIsFoundByItsKey_data()
    {
        QTest::addColumn<QString>("sorted"); // empty: by the key
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("keyShown");
        QTest::newRow("by the key") << QString() << false << true;
        QTest::newRow("by the key, descending") << QString() << true << true;
        QTest::newRow("by the key, not shown") << QString() << true << false;
        QTest::newRow("plates") << QStringLiteral("车号") << false << true;
        QTest::newRow("plates, descending, key not shown") << QStringLiteral("车号") << true << false;
        QTest::newRow("weights with NULLs") << QStringLiteral("毛重") << false << true;
        QTest::newRow("weights with NULLs, descending") << QStringLiteral("毛重") << true << true;
    }
    void aRowIsFoundByItsKey()
    {
        QFETCH(QString, sorted);
        QFETCH(bool, descending);
        QFETCH(bool, keyShown);
        SqlKit::exec(QStringLiteral("update DICT_CZJL set 毛重=null where 流水号 % 7 = 0"));
        const QString desc = descending ? QStringLiteral(" desc") : QString();
        listWeighings(descending ? QStringLiteral("  DESC") : QStringLiteral("  "),
                      QStringLiteral("where 流水号 % 3 <> ?"), {0});
        if (!sorted.isEmpty())
            list()->sort(column(sorted), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        if (!keyShown) {
            const int key = column(QStringLiteral("流水号"));
            m_source.columns.removeAt(key);
            m_source.titles.removeAt(key);
            m_source.orderColumn = sorted.isEmpty() ? QStringLiteral("流水号") : sorted;
            OpenCaptionedSelect(list(), m_source);
        }
        const QStringList keys =
            whole(QStringLiteral("select 流水号 from DICT_CZJL where 流水号 % 3 <> 0 order by ") +
                  (sorted.isEmpty() ? QString() : sorted + desc + QStringLiteral(", ")) +
                  QStringLiteral("流水号") + desc);
        QCOMPARE(list()->rowCount(), keys.size());
        for (const int row : {0, 1, 199, 200, 7777, int(keys.size()) / 2, int(keys.size()) - 1}) {
            QCOMPARE(list()->rowOfKey(keys.at(row).toLongLong()), qint64(row));
            QCOMPARE(list()->keyOf(row).toString(), keys.at(row));
        }
        // Outside the selection, or never there.
        QCOMPARE(list()->rowOfKey(3), qint64(-1));
        QCOMPARE(list()->rowOfKey(KRows + 10), qint64(-1));
        QCOMPARE(list()->rowOfKey(QVariant()), qint64(-1));
    }

    void anExportWritesEveryRow_data()
    {
        QTest::addColumn<bool>("wholeStatement");
        QTest::newRow("captioned list, windows by key") << false;
        QTest::newRow("condition statement, windows by offset") << true;
    }
    void anExportWritesEveryRow()
    {
        QFETCH(bool, wholeStatement);
        listWeighings(QStringLiteral("  "));
        int serial = column(QStringLiteral("流水号"));
        if (wholeStatement) {
            QVERIFY(list()->openStatement(
                DM().mainConnect(),
                QStringLiteral("select 磅单号, 流水号 from DICT_CZJL where 是否完成=? order by 流水号"),
                {QStringLiteral("是")}));
            serial = 1;
        }
        list()->index(0, 0).data();
        const int held = list()->heldWindows();
        const QString path = m_folder->filePath(QStringLiteral("list.txt"));
        QString error;
        qint64 lastDone = 0;
        QVERIFY2(GridExport::exportModel(*list(), path, GridExport::Format::Txt, &error, {},
                                         [&](qint64 done, qint64) {
                                             lastDone = done;
                                             return true;
                                         }),
                 qPrintable(error));
        QCOMPARE(lastDone, qint64(KRows));
        QCOMPARE(list()->heldWindows(), held); // the grid's windows are not the export's
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines =
            TextCodec::fromGbk(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), KRows + 1);
        for (int n = 1; n <= KRows; ++n)
            QCOMPARE(lines.at(n).split(QLatin1Char('\t')).value(serial), QString::number(n));
    }

    void aCancelledExportLeavesNoFile()
    {
        listWeighings(QStringLiteral("  "));
        const QString path = m_folder->filePath(QStringLiteral("list.csv"));
        QString error;
        bool cancelled = false;
        QVERIFY(!GridExport::exportModel(
            *list(), path, GridExport::Format::Csv, &error, {},
            [](qint64 done, qint64) { return done < 10000; }, &cancelled));
        QVERIFY(cancelled);
        QVERIFY(!QFile::exists(path));
    }

    void theFindDialogFindsRowsBeyondTheFirstWindow()
    {
        listWeighings(QStringLiteral("  "));
        FindDialogForm form(m_source, list());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        requireControl<QComboBox>(form, "sc_col")->setCurrentIndex(column(QStringLiteral("磅单号")));
        QLineEdit *text = requireControl<QLineEdit>(form, "sc_text");
        text->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QTest::mouseClick(requireControl<QPushButton>(form, "suiButton1"), Qt::LeftButton);
        const QStringList found =
            whole(QStringLiteral("select 磅单号 from DICT_CZJL where 磅单号 like '%7%' order by 流水号"));
        QVERIFY(found.size() > 10 * list()->windowRows());
        QCOMPARE(list()->rowCount(), found.size());
        QCOMPARE(shown(column(QStringLiteral("磅单号"))), found);
        QVERIFY(MessageLayer::shownTexts().isEmpty());
    }

    void theConditionGridFindsRowsBeyondTheFirstWindow()
    {
        // Its three conditions at opening: weighed today, finished.
        ConditionGridForm form(&m_source, list());
        form.runQuery();
        QCOMPARE(list()->rowCount(), KRows);
        const int serial = column(QStringLiteral("流水号"));
        QCOMPARE(list()->index(KRows - 1, serial).data().toInt(), KRows);
        QCOMPARE(list()->index(KRows / 3, serial).data().toInt(), KRows / 3 + 1);
    }
};

QTEST_MAIN(TestWindowedListModel)
#include "test_windowedlistmodel.moc"

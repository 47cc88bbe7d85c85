/*
 * Tests the weighing screen's list of today's records (the grid suiDBGrid2) and the sharing of
 * work between stations through one database file. Each test gets a fresh WeighingStation rig that
 * init seeds with three records of today (T1, T2, T3) and two of yesterday (Y1, Y2). It opens the
 * screen with its Timer-named timers stopped and calls refreshSharedList and readSharedWeight
 * itself, so every step runs in a known order. A SecondStation opened on the same database path
 * plays the other station: its saves, edits, deletes and an exclusive transaction it holds must
 * show, or be skipped, at the screen's next refresh.
 */
#include "frame/datamodule.h"
#include "frame/forms/columnchooserform.h"
#include "frame/forms/modalrunner.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/report/reportpainter.h"
#include "platform/widgets/messagelayer.h"
#include "ptypair.h"
#include "secondstation.h"
#include "weighing/records/recordlist.h"
#include "weighing/records/weighingsave.h"
#include "weighing/screen/queryconditionsform.h"
#include "weighing/screen/weighingpickers.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

using R = WeighingStation;

// Today's list below the weighing screen's entry (views, sorting, 查找) and the sharing of a station's
// work through the local database: the relist with the mirror of the newest record, the live weight.
class TestRecordList : public QObject
{
    Q_OBJECT

    std::unique_ptr<WeighingStation> m_rig;

    // Formats today moved by offset days as yyyy-MM-dd, the form stored in 称重日期 and bound by the
    // change check; day(-1) is yesterday.
    static QString day(int offset)
    {
        return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Writes straight through the rig's connection rather than the screen's save, so a record
    // added after the screen opened stands for another station's write. Both time columns get the
    // same date and time, and 毛重 30000, 皮重 12000 and 品名 are fixed; complete goes into 是否完成 as
    // given ("是" or "否" here).
    void addRecord(int dayOffset, const QString &ticket, const QString &plate, const QString &complete,
                   const QString &time)
    {
        m_rig->exec(
            QStringLiteral(
                "insert into DICT_CZJL_first (称重日期, 称重时间1, 称重时间2, 磅单号, 车号, 是否完成, 毛重, "
                "皮重, 品名) values (?, ?, ?, ?, ?, ?, 30000, 12000, '煤')"),
            {day(dayOffset), day(dayOffset) + QLatin1Char(' ') + time,
             day(dayOffset) + QLatin1Char(' ') + time, ticket, plate, complete});
    }
    // Only timers whose objectName begins with "Timer" are stopped; any other timer of the screen
    // keeps running.
    std::unique_ptr<WeighingScreen> openScreen()
    {
        auto f = m_rig->openScreen();
        // The handlers are called by the test; the timers of the screen would race them.
        for (QTimer *timer : f->findChildren<QTimer *>())
            if (timer->objectName().startsWith(QLatin1String("Timer")))
                timer->stop();
        return f;
    }
    // Found by object name; the helpers below use the result without a null check.
    static QTableView *grid(WeighingScreen &f)
    {
        return f.findChild<QTableView *>(QStringLiteral("suiDBGrid2"));
    }
    // Returns the display text of each row of the column headed caption, top to bottom, so a sort
    // is checked by the order of the list. An unknown caption gives an empty list, which the tests
    // also use to assert an empty grid; columns sharing a caption would be appended one after the
    // other.
    static QStringList column(WeighingScreen &f, const QString &caption)
    {
        const QAbstractItemModel *model = grid(f)->model();
        QStringList values;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != caption)
                continue;
            for (int r = 0; r < model->rowCount(); ++r)
                values << model->index(r, c).data().toString();
        }
        return values;
    }
    // A real mouse click five pixels inside the button, so the button's own click handling runs as
    // it would for a user.
    static void clickOption(WeighingScreen &f, const char *name)
    {
        QTest::mouseClick(f.findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton, {},
                          QPoint(5, 5));
    }
    // A non-blank SyncDbPath turns on what the refresh and weight-reading handlers share;
    // blankSharingPathChangesNothing shows a path of spaces leaves both doing nothing.
    void shareLocalDatabase() { Shared().SyncDbPath = QStringLiteral("LocDB\\LocDB.mdb"); }
    // If several columns are headed 磅单号, the last one is used; tickets come back in the order the
    // selection model reports the selected rows.
    static QStringList selectedTickets(WeighingScreen &f)
    {
        const QAbstractItemModel *model = grid(f)->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("磅单号"))
                column = c;
        QStringList tickets;
        for (const QModelIndex &row : grid(f)->selectionModel()->selectedRows(column))
            tickets << row.data().toString();
        return tickets;
    }
    // Scrolls the row into view first, since the centre of an off-screen row's visualRect would
    // not land on it, then clicks with modifiers so Control adds to the selection. QFAIL marks the
    // test failed and returns from this helper, not from the calling test.
    static void clickRowOfTicket(WeighingScreen &f, const QString &ticket,
                                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QAbstractItemModel *model = grid(f)->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != QStringLiteral("磅单号"))
                continue;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QModelIndex index = model->index(r, c);
                if (index.data().toString() != ticket)
                    continue;
                grid(f)->scrollTo(index);
                QTest::mouseClick(grid(f)->viewport(), Qt::LeftButton, modifiers,
                                  grid(f)->visualRect(index).center());
                // Only the first row holding the ticket is clicked.
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row of ticket ") + ticket));
    }
    // A first pass saved by another station on a connection of its own, as its screen saves one.
    void anotherStationSaves(SecondStation &other, const QString &plate)
    {
        WeighingEntry entry;
        entry.fields[QStringLiteral("车号")] = plate;
        entry.values.gross = FixedPoint::fromUnits(31000, 0);
        entry.operatorName = QStringLiteral("李四");
        // The context gets only the other station's connection, so SaveWeighing runs as a screen's
        // save would but on a separate connection to the same file; tests then expect the new
        // record to list as ticket 10057.
        SaveContext cx;
        cx.db = other.db();
        const SaveOutcome saved = SaveWeighing(entry, cx);
        QVERIFY2(saved.ok(), qPrintable(saved.message));
    }
    // Removes the three triggers on DICT_CZJL_first and the record_changes table, leaving a
    // database without the change counter, which the refresh must still notice changes on.
    void dropTheChangeCounter()
    {
        for (const char *event : {"INSERT", "UPDATE", "DELETE"})
            m_rig->exec(QStringLiteral("drop trigger TR_DICT_CZJL_first_%1").arg(QString::fromLatin1(event)));
        m_rig->exec(QStringLiteral("drop table record_changes"));
    }

private slots:
    // Today's times (T2 07:00, T3 08:00, T1 09:00) differ from the insertion order T1, T2, T3, so
    // a sort by time can be told from the default order; yesterday's Y1 and Y2 must never show in
    // today's list.
    void init()
    {
        m_rig = std::make_unique<WeighingStation>();
        addRecord(-1, QStringLiteral("Y1"), QStringLiteral("沪C00001"), QStringLiteral("是"),
                  QStringLiteral("08:00:00"));
        addRecord(0, QStringLiteral("T1"), QStringLiteral("京C30003"), QStringLiteral("是"),
                  QStringLiteral("09:00:00"));
        addRecord(0, QStringLiteral("T2"), QStringLiteral("京A10001"), QStringLiteral("否"),
                  QStringLiteral("07:00:00"));
        addRecord(0, QStringLiteral("T3"), QStringLiteral("京B20002"), QStringLiteral("是"),
                  QStringLiteral("08:00:00"));
        addRecord(-1, QStringLiteral("Y2"), QStringLiteral("沪D00002"), QStringLiteral("否"),
                  QStringLiteral("10:00:00"));
    }
    // The runner is cleared first: runners capture locals of the test by reference, and no later
    // dialog may call one after its test ended.
    void cleanup()
    {
        ModalRunner::setRunner({});
        m_rig.reset();
    }

    void viewsAndSortOptions()
    {
        auto f = openScreen();
        // Default list: today's records in reverse insertion order, yesterday's left out.
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T3", "T2", "T1"}));
        clickOption(*f, "rb_one");
        // T2 is the only record of today whose 是否完成 is 否; rb_two2 then lists the two with 是.
        QCOMPARE(column(*f, QStringLiteral("磅单号")), QStringList{"T2"});
        clickOption(*f, "rb_two2");
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T3", "T1"}));
        // A sort option lists all of today's records again.
        clickOption(*f, "rb_sj");
        // Times 09:00, 08:00, 07:00: newest first.
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T1", "T3", "T2"}));
        clickOption(*f, "rb_ch");
        // Plates in descending order; chk_px turns the same sort to ascending.
        QCOMPARE(column(*f, QStringLiteral("车号")), (QStringList{"京C30003", "京B20002", "京A10001"}));
        clickOption(*f, "chk_px");
        QCOMPARE(column(*f, QStringLiteral("车号")), (QStringList{"京A10001", "京B20002", "京C30003"}));
        clickOption(*f, "rb_all");
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T3", "T2", "T1"}));
    }

    // Every two seconds the list is read again under the operator's choice; rows that did not change
    // keep the selection, and no statement is left open on the file the live weight is written to.
    void relistKeepsTheChoiceAndTheSelection()
    {
        shareLocalDatabase();
        auto f = openScreen();
        clickOption(*f, "rb_two2");
        // Row 1 of the two-row list is T1.
        grid(*f)->selectRow(1);
        f->refreshSharedList();
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T3", "T1"}));
        QCOMPARE(grid(*f)->selectionModel()->selectedRows().size(), 1);
        // This write to the shared file goes through only when the refresh left no statement
        // holding it open.
        QVERIFY(LocExecSQLStr(QStringLiteral("update temp_weight set weight = ?"), {1.0}));

        // T4 is complete, so it shows under the kept rb_two2 choice, on top as the newest.
        addRecord(0, QStringLiteral("T4"), QStringLiteral("京D40004"), QStringLiteral("是"),
                  QStringLiteral("10:00:00"));
        f->refreshSharedList();
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T4", "T3", "T1"}));
    }

    // The operator's row, clicked in today's list, stays selected (by its 流水号) when another station's
    // save opens the list again: the save shows at that refresh, and 删除 and the list menu's 打印 act
    // on the clicked row.
    void selectedRowStaysWhenAnotherStationSaves()
    {
        m_rig->grant(QStringLiteral("107"));
        m_rig->setSetting(QStringLiteral("0401"), QStringLiteral("过称单"));
        shareLocalDatabase();
        auto f = openScreen();
        QList<QString> printed;
        // Replaces printing: each page's texts are joined with | and kept, so the test can tell
        // which record was printed without a printer.
        f->ticketPrinter().setPrintFunction([&printed](const Report::ReportDocument &doc, QString *) {
            for (const Report::ReportPage &page : doc.pages)
                printed << page.texts().join(QLatin1Char('|'));
            return true;
        });
        clickRowOfTicket(*f, QStringLiteral("T2"));
        QCOMPARE(selectedTickets(*f), QStringList{QStringLiteral("T2")});
        // Clicking a row also makes its ticket the screen's lastSaved number.
        QCOMPARE(f->ticketNumbers().lastSaved, QStringLiteral("T2"));

        SecondStation other(m_rig->folder().databasePath());
        anotherStationSaves(other, QStringLiteral("京E50005"));
        f->refreshSharedList();
        // The other station's record, saved as ticket 10057, appears on top at the refresh.
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"10057", "T3", "T2", "T1"}));

        MessageLayer::clearShown();
        // N7 of the list menu must print without any message, one page, holding T2's plate
        // 京A10001: the row clicked before the refresh, not the newest one.
        f->listMenu()->findChild<QAction *>(QStringLiteral("N7"))->trigger();
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(printed.size(), 1);
        QVERIFY2(printed.first().contains(QStringLiteral("京A10001")), qPrintable(printed.first()));

        // Answers Yes to the confirmation the delete asks before removing the row.
        MessageLayer::queueAnswer(QMessageBox::Yes);
        R::click(*f, "ToolButton6");
        QVERIFY2(!MessageLayer::shownTexts().contains(QStringLiteral("请选择称重数据记录！")),
                 qPrintable(MessageLayer::shownTexts().join('|')));
        // Only T2 is gone; the other station's 10057 stays, and the grid drops T2 without a
        // further refresh call.
        QCOMPARE(R::first(QStringLiteral("select count(*) from DICT_CZJL_first where 磅单号='T2'")),
                 QStringLiteral("0"));
        QCOMPARE(R::first(QStringLiteral("select count(*) from DICT_CZJL_first where 磅单号='10057'")),
                 QStringLiteral("1"));
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"10057", "T3", "T1"}));
    }

    // A row that another station deleted is no longer selected; the other selected rows stay.
    void selectionKeepsOnlyRowsStillListed()
    {
        shareLocalDatabase();
        auto f = openScreen();
        // T3, then T1 with Control, gives two selected rows.
        clickRowOfTicket(*f, QStringLiteral("T3"));
        clickRowOfTicket(*f, QStringLiteral("T1"), Qt::ControlModifier);
        QCOMPARE(selectedTickets(*f), (QStringList{"T3", "T1"}));
        SecondStation other(m_rig->folder().databasePath());
        other.exec(QStringLiteral("delete from DICT_CZJL_first where 磅单号='T3'"));
        anotherStationSaves(other, QStringLiteral("京E50005"));
        f->refreshSharedList();
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"10057", "T2", "T1"}));
        // T3's row is gone, so only T1 stays selected; the new 10057 row is not selected.
        QCOMPARE(selectedTickets(*f), QStringList{QStringLiteral("T1")});
    }

    // What another station writes shows at the next refresh, also where the number and the newest
    // 流水号 of the day stay as they were (a second pass, a correction in place), and on a database
    // without the change counter; an unchanged list is not read again.
    void anotherStationsWritesShowAtTheNextRefresh_data()
    {
        QTest::addColumn<bool>("counted");
        QTest::newRow("counted") << true;
        QTest::newRow("database without the counter") << false;
    }
    void anotherStationsWritesShowAtTheNextRefresh()
    {
        // Runs twice: with the change counter, and after dropTheChangeCounter.
        QFETCH(bool, counted);
        if (!counted)
            dropTheChangeCounter();
        shareLocalDatabase();
        auto f = openScreen();
        clickOption(*f, "rb_one");
        QCOMPARE(column(*f, QStringLiteral("磅单号")), QStringList{"T2"});
        const int opened = f->todaysListModel()->statementsRun();
        f->refreshSharedList();
        // With the counter an unchanged list runs no statement at the refresh; without it the
        // refresh reads the list again.
        QCOMPARE(f->todaysListModel()->statementsRun() == opened, counted);

        SecondStation other(m_rig->folder().databasePath());
        // T2 turning complete keeps the count of records and the newest 流水号, yet must still empty
        // the rb_one list.
        other.exec(QStringLiteral("update DICT_CZJL_first set 是否完成='是' where 磅单号='T2'"));
        f->refreshSharedList();
        QCOMPARE(column(*f, QStringLiteral("磅单号")), QStringList());
        // A correction in place: T1 back to 否 with a new plate must show under rb_one.
        other.exec(
            QStringLiteral("update DICT_CZJL_first set 是否完成='否', 车号='京G70007' where 磅单号='T1'"));
        f->refreshSharedList();
        QCOMPARE(column(*f, QStringLiteral("车号")), QStringList{"京G70007"});
        anotherStationSaves(other, QStringLiteral("京E50005"));
        f->refreshSharedList();
        QCOMPARE(column(*f, QStringLiteral("车号")), (QStringList{"京E50005", "京G70007"}));
    }

    // While another station holds the database the look skips its turn: the list stays as it was, and
    // nothing takes the held counter for a missing one. The next look finds what was saved meanwhile.
    void aHeldDatabaseSkipsTheLook()
    {
        shareLocalDatabase();
        auto f = openScreen();
        // Statements the model has run since the screen opened; the held database must not add
        // any.
        const int opened = f->todaysListModel()->statementsRun();
        SecondStation other(m_rig->folder().databasePath());
        QSqlQuery hold(other.db());
        // An exclusive transaction on the other connection keeps this station from reading the
        // file.
        QVERIFY(hold.exec(QStringLiteral("begin exclusive")));
        f->refreshSharedList();
        QCOMPARE(f->todaysListModel()->statementsRun(), opened);
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T3", "T2", "T1"}));
        QVERIFY(hold.exec(QStringLiteral("rollback")));
        // Releases the query so the other connection's next save is not held up by it.
        hold.finish();
        // The lock must not be logged as a missing record_changes table.
        QVERIFY(!m_rig->folder().readFile(QStringLiteral("ErrorLog.txt")).contains("record_changes"));
        anotherStationSaves(other, QStringLiteral("京E50005"));
        f->refreshSharedList();
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"10057", "T3", "T2", "T1"}));
    }

    // The check that runs every two seconds reads the records' date index and the counter's key, never
    // a record: its cost does not grow with the day.
    void changeCheckReadsOnlyIndexes()
    {
        // SQLite's explain query plan output has the step text in its fourth column, value(3); the
        // two bound values are the table name and today's date the check statement expects.
        QSqlQuery plan(DM().mainConnect());
        QVERIFY(plan.prepare(QStringLiteral("explain query plan ") + RecordList::changeCheckStatement()));
        plan.addBindValue(QStringLiteral("DICT_CZJL_first"));
        plan.addBindValue(day(0));
        QVERIFY(plan.exec());
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        plan.finish();
        const QString shown = steps.join(QLatin1Char('\n'));
        // No table is scanned: the one row the statement makes of its two subqueries is no table's.
        QStringList scans = steps.filter(QStringLiteral("SCAN"));
        // The one constant row that the statement makes of its two subqueries is allowed; any
        // other SCAN would read a whole table.
        scans.removeAll(QStringLiteral("SCAN CONSTANT ROW"));
        QVERIFY2(scans.isEmpty(), qPrintable(shown));
        // Exactly one step may touch the records, and only through a covering index searched on
        // 称重日期.
        const QStringList records = steps.filter(QStringLiteral("DICT_CZJL_first"));
        QCOMPARE(records.size(), 1);
        QVERIFY2(records.first().startsWith(QStringLiteral("SEARCH DICT_CZJL_first USING COVERING INDEX ")) &&
                     records.first().endsWith(QStringLiteral("(称重日期=?)")),
                 qPrintable(shown));
        const QStringList counter = steps.filter(QStringLiteral("record_changes"));
        QCOMPARE(counter.size(), 1);
        QVERIFY2(counter.first().startsWith(QStringLiteral("SEARCH record_changes USING INDEX")) ||
                     counter.first().startsWith(QStringLiteral("SEARCH record_changes USING COVERING INDEX")),
                 qPrintable(shown));
    }

    void searchResultStaysInTheGrid()
    {
        shareLocalDatabase();
        auto f = openScreen();
        // Replaces the query dialog's run: fills box 0 with T2's plate, applies the conditions and
        // returns the dialog's result without showing it.
        ModalRunner::setRunner([](QDialog &d) {
            auto &dialog = static_cast<QueryConditionsForm &>(d);
            dialog.setBoxText(0, QStringLiteral("京A10001"));
            dialog.applyConditions();
            return d.result();
        });
        R::click(*f, "ToolButton11");
        QCOMPARE(column(*f, QStringLiteral("磅单号")), QStringList{"T2"});
        f->refreshSharedList();
        // The refresh keeps the search result instead of going back to the full list; only rb_all,
        // then a refresh, brings it back.
        QCOMPARE(column(*f, QStringLiteral("磅单号")), QStringList{"T2"});
        clickOption(*f, "rb_all");
        f->refreshSharedList();
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T3", "T2", "T1"}));
    }

    // 筛选, 展开列表 and the list menu's 刷选 open the column chooser over the weighing records, also
    // while the list grid shows a dictionary; its 确定 leaves the grid with the chosen columns and no
    // rows, and the next relist fills it again.
    void columnChooser_data()
    {
        // Each opener is tried with the grid on the records, and two of them again after
        // db_pinming has switched the grid's source to Dict_HWName.
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("dictionaryShown");
        QTest::newRow("筛选") << QStringLiteral("ToolButton12") << QString();
        QTest::newRow("展开列表") << QStringLiteral("rb_zklb") << QString();
        QTest::newRow("刷选") << QStringLiteral("N2") << QString();
        QTest::newRow("刷选 with goods names listed") << QStringLiteral("N2") << QStringLiteral("db_pinming");
        QTest::newRow("筛选 with goods names listed")
            << QStringLiteral("ToolButton12") << QStringLiteral("db_pinming");
    }
    void columnChooser()
    {
        QFETCH(QString, opener);
        QFETCH(QString, dictionaryShown);
        shareLocalDatabase();
        auto f = openScreen();
        if (!dictionaryShown.isEmpty()) {
            f->pickers().showDictionaryList(dictionaryShown);
            QCOMPARE(f->pickers().listSource().table, QStringLiteral("Dict_HWName"));
        }
        bool listsRecords = false;
        // Any dialog other than the column chooser is rejected; the chooser must offer 磅单号 and
        // 称重日期, columns of the weighing records rather than the dictionary's.
        ModalRunner::setRunner([&listsRecords](QDialog &d) {
            auto *chooser = qobject_cast<ColumnChooserForm *>(&d);
            if (!chooser)
                return int(QDialog::Rejected);
            listsRecords = chooser->rowOf(QStringLiteral("磅单号")) >= 0 &&
                           chooser->rowOf(QStringLiteral("称重日期")) >= 0;
            chooser->applyColumns();
            return int(QDialog::Accepted);
        });
        // N2 is a list-menu action and is triggered; the other openers are buttons and are
        // clicked.
        if (opener == QLatin1String("N2"))
            f->listMenu()->findChild<QAction *>(opener)->trigger();
        else
            R::click(*f, qPrintable(opener));
        QVERIFY(listsRecords);
        // After 确定 the grid has columns but no rows until the next refresh.
        QCOMPARE(grid(*f)->model()->rowCount(), 0);
        QCOMPARE(column(*f, QStringLiteral("磅单号")), QStringList());
        QVERIFY(grid(*f)->model()->columnCount() > 0);
        f->refreshSharedList();
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T3", "T2", "T1"}));
    }

    void idleStationMirrorsTheNewestRecord()
    {
        shareLocalDatabase();
        auto f = openScreen();
        // Idle with sharing on, the refresh mirrors the newest record of today, T3, into the
        // entry: its plate, ticket and gross.
        f->refreshSharedList();
        QCOMPARE(R::plate(*f)->currentText(), QStringLiteral("京B20002"));
        QCOMPARE(R::edit(*f, "Edit42")->text(), QStringLiteral("T3"));
        QCOMPARE(R::edit(*f, "db_maozhong")->text(), QStringLiteral("30000"));
        // Another station's record is never stored again from here.
        R::click(*f, "ToolButton8");
        QCOMPARE(MessageLayer::shown().size(), 1);
        QCOMPARE(R::first(QStringLiteral("select count(*) from DICT_CZJL_first where 司磅员2=?"),
                          {QStringLiteral("张三")}),
                 QStringLiteral("0"));
        MessageLayer::clearShown();

        // A newer record of another station replaces it while nobody types.
        addRecord(0, QStringLiteral("T4"), QStringLiteral("京D40004"), QStringLiteral("否"),
                  QStringLiteral("10:00:00"));
        f->refreshSharedList();
        QCOMPARE(R::plate(*f)->currentText(), QStringLiteral("京D40004"));

        // Typing makes the entry this station's: the mirror stops, the entry is a first pass and
        // nothing the mirror showed (the other vehicle's weights) stays in it.
        R::plate(*f)->setFocus();
        // Selecting the text first makes the typed SU5 replace the mirrored plate rather than join
        // it.
        R::plate(*f)->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("SU5"));
        QVERIFY(R::edit(*f, "Edit42")->text().isEmpty());
        QVERIFY(R::edit(*f, "db_maozhong")->text().isEmpty());
        QVERIFY(R::edit(*f, "db_pizhong")->text().isEmpty());
        // T5 comes after the typing, so the refresh must leave the typed SU5 in place.
        addRecord(0, QStringLiteral("T5"), QStringLiteral("京F60006"), QStringLiteral("否"),
                  QStringLiteral("11:00:00"));
        f->refreshSharedList();
        QCOMPARE(R::plate(*f)->currentText(), QStringLiteral("SU5"));
        QTest::mouseClick(R::edit(*f, "db_maozhong"), Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25000"));
        R::click(*f, "ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        // T4 stays 否, so the save did not take it as a second pass; the new first pass lists as
        // 10057 with the typed plate and gross 25000.
        QCOMPARE(R::first(QStringLiteral("select 是否完成 from DICT_CZJL_first where 磅单号='T4'")),
                 QStringLiteral("否"));
        QCOMPARE(R::first(QStringLiteral("select 车号 from DICT_CZJL_first where 磅单号='10057'")),
                 QStringLiteral("SU5"));
        QCOMPARE(R::first(QStringLiteral("select 毛重 from DICT_CZJL_first where 磅单号='10057'")).toDouble(),
                 25000.0);
        QCOMPARE(R::first(QStringLiteral("select 是否完成 from DICT_CZJL_first where 磅单号='10057'")),
                 QStringLiteral("否"));
    }

    void stationWithItsOwnIndicatorNeverMirrors()
    {
        // The serial link is a pseudo-terminal pair made with socat; without it the test is
        // skipped.
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        PtyPair pty(m_rig->folder().path());
        QVERIFY(pty.start());
        // Port 1 is pointed at the program's end of the pair and the settings written, so the
        // screen opens its own indicator.
        indicatorSettingsModule().ScalePort1.Port = pty.programEnd();
        indicatorSettingsModule().ScalePort1.Protocl = QStringLiteral("9600,None,8,1");
        indicatorSettingsModule().WritePortSettings();
        shareLocalDatabase();
        // A shared weight is present before the screen opens, yet must not reach Edit14.
        m_rig->exec(QStringLiteral("update temp_weight set weight = 15000"));
        auto f = openScreen();
        QVERIFY(f->indicatorLink().transport1().isOpen());
        const QString display = R::edit(*f, "Edit14")->text();
        f->refreshSharedList();
        f->readSharedWeight();
        // With its own indicator open, the station neither mirrors a record nor shows the shared
        // weight; typing is kept across a refresh.
        QVERIFY(R::plate(*f)->currentText().isEmpty());
        QCOMPARE(R::edit(*f, "Edit14")->text(), display);
        R::plate(*f)->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A1"));
        f->refreshSharedList();
        QCOMPARE(R::plate(*f)->currentText(), QStringLiteral("A1"));
    }

    void sharedLiveWeight()
    {
        shareLocalDatabase();
        auto f = openScreen();
        m_rig->exec(QStringLiteral("update temp_weight set weight = 15000"));
        f->readSharedWeight();
        QCOMPARE(R::edit(*f, "Edit14")->text(), QStringLiteral("15000"));
        // The shared weight is only shown: a take here reads this station's own indicator, which has none.
        R::enterPlate(*f, QStringLiteral("京A12345"));
        // A take with the shared weight shown still finds no reading on indicator 1, shows that
        // message and leaves the gross empty.
        R::click(*f, "rb_qzl");
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("1#没有称重数据，请先称重!")});
        QVERIFY(R::edit(*f, "db_maozhong")->text().isEmpty());

        // Shown at the decimals of the station's readings, ties away from zero (2.675 is just below its
        // tie as a double).
        const uint8_t decimals = indicatorSettingsModule().SysSetDecimal;
        // The saved decimals are put back before the compare, so a failing compare cannot leave
        // the setting at 2 for later tests.
        indicatorSettingsModule().SysSetDecimal = 2;
        m_rig->exec(QStringLiteral("update temp_weight set weight = 2.675"));
        f->readSharedWeight();
        indicatorSettingsModule().SysSetDecimal = decimals;
        QCOMPARE(R::edit(*f, "Edit14")->text(), QStringLiteral("2.68"));

        // With no row in temp_weight the display keeps what it showed, here 777.
        m_rig->exec(QStringLiteral("delete from temp_weight"));
        R::edit(*f, "Edit14")->setText(QStringLiteral("777"));
        f->readSharedWeight();
        QCOMPARE(R::edit(*f, "Edit14")->text(), QStringLiteral("777"));
    }

    void blankSharingPathChangesNothing()
    {
        // A path of spaces counts as no sharing: T4 does not list, nothing is mirrored and the
        // display keeps its text.
        Shared().SyncDbPath = QStringLiteral("  ");
        auto f = openScreen();
        const QString display = R::edit(*f, "Edit14")->text();
        m_rig->exec(QStringLiteral("update temp_weight set weight = 15000"));
        addRecord(0, QStringLiteral("T4"), QStringLiteral("京D40004"), QStringLiteral("否"),
                  QStringLiteral("10:00:00"));
        f->refreshSharedList();
        f->readSharedWeight();
        QCOMPARE(column(*f, QStringLiteral("磅单号")), (QStringList{"T3", "T2", "T1"}));
        QVERIFY(R::plate(*f)->currentText().isEmpty());
        QVERIFY(R::edit(*f, "Edit42")->text().isEmpty());
        QCOMPARE(R::edit(*f, "Edit14")->text(), display);
    }
};

// QTEST_MAIN builds a full application object, which the screen's widgets need.
QTEST_MAIN(TestRecordList)
#include "test_recordlist.moc"

/*
 * Drives StoredTareForm offscreen against a fresh program folder for each test, with MessageLayer
 * in test mode so messages and answers are recorded and queued instead of shown. Each test builds
 * its own form, acts on it through its public slots or through simulated keys and mouse clicks,
 * then checks dict_pz through SqlKit and the recorded messages. init seeds two rows, so most
 * counts below are 2 before and 3 after an insert. The helpers find controls by object name, so
 * renaming a control in the form breaks these tests.
 */
#include "frame/datamodule.h"
#include "frame/forms/modalrunner.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "typing.h"
#include "weighing/records/storedtare.h"
#include "weighing/screen/storedtareform.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

#include <memory>

// The stored-tare form driven offscreen: what the operator sees and what dict_pz then holds.
class TestStoredTare : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Counts rows in the database itself, unlike form.list()->rowCount(), which is the form's own
    // listing; refusals relies on the two differing.
    static int rows() { return SqlKit::text(QStringLiteral("select count(*) from dict_pz")).toInt(); }
    // Qt's findChild returns null when no child has this name, and callers dereference the result
    // directly.
    static QLineEdit *edit(StoredTareForm &form, const char *name)
    {
        return form.findChild<QLineEdit *>(QLatin1String(name));
    }
    static QDateEdit *picker(StoredTareForm &form)
    {
        return form.findChild<QDateEdit *>(QStringLiteral("dtpDateFr"));
    }
    // Finds the listed row whose 编号 column equals the plate, then does what a click does: makes it
    // the grid's current row and loads it through showChosenTare. The test fails with the plate in
    // the message if no row matches.
    static void take(StoredTareForm &form, const QString &plate)
    {
        QSqlQueryModel *list = form.list();
        // indexOf gives -1 if the query has no 编号 column, and every cell read with it would then
        // be invalid.
        const int column = list->record().indexOf(QStringLiteral("编号"));
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->index(r, column).data().toString() == plate) {
                form.grid()->setCurrentIndex(list->index(r, 0));
                form.showChosenTare(list->index(r, 0));
                return;
            }
        QFAIL(qPrintable(QStringLiteral("not listed: ") + plate));
    }
    // Reads the plate of the form's current row, so find and move tests can tell which vehicle the
    // cursor is on.
    static QString currentPlate(StoredTareForm &form)
    {
        const int column = form.list()->record().indexOf(QStringLiteral("编号"));
        return form.list()->index(form.currentRow(), column).data().toString();
    }
    // addTare first, so the save that follows is treated as a new vehicle; the texts are set
    // directly, with no key events and no Return handling.
    void enter(StoredTareForm &form, const QString &plate, const QString &tare)
    {
        form.addTare();
        edit(form, "suiEdit1")->setText(plate);
        edit(form, "suiEdit2")->setText(tare);
    }
    // Writes straight into dict_pz past the form; an empty time models a vehicle whose record time
    // was left blank.
    void store(const QString &plate, const QString &tare, const QString &time)
    {
        SqlKit::exec(QStringLiteral("insert into dict_pz (编号, 皮重, 记录时间) values (?, ?, ?)"),
                     {plate, tare, time});
    }

private slots:
    // A new fixture per test gives each test a fresh database; clearing recorded messages and
    // shared state keeps one test's messages and settings out of the next.
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
        resetSharedState();
        store(QStringLiteral("苏A12345"), QStringLiteral("15.2"), QStringLiteral("2024-03-01"));
        // Stored with an empty record time, which aBlankRecordTimeShowsToday relies on.
        store(QStringLiteral("浙B00001"), QStringLiteral("9.8"), QStringLiteral(""));
    }
    void cleanup() { m_folder.reset(); }

    // What the form shows on opening: its title, both seeded rows, 编号 as the first column, the
    // find panel hidden, a ten-character plate edit and today in the date picker.
    void listsTheTaresByPlateInItsOwnList()
    {
        StoredTareForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("皮重设置"));
        QCOMPARE(form.list()->rowCount(), 2);
        QCOMPARE(form.list()->record().fieldName(0), QStringLiteral("编号"));
        QVERIFY(!form.findChild<QGroupBox *>(QStringLiteral("suiPanel7"))->isVisibleTo(&form));
        QCOMPARE(edit(form, "suiEdit1")->maxLength(), 10);
        QCOMPARE(picker(form)->date(), QDate::currentDate());
    }

    void addThenSaveInsertsAndASecondSaveIsRefused()
    {
        StoredTareForm form;
        // The blanks around plate and tare check that both are trimmed: the row is stored under
        // 鲁C777.
        enter(form, QStringLiteral(" 鲁C777 "), QStringLiteral(" 12.5 "));
        picker(form)->setDate(QDate(2024, 5, 6));
        form.saveTare();
        QVERIFY(MessageLayer::shown().isEmpty());
        // Kept at the station's weight decimals: whole kilograms.
        QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from dict_pz where 编号='鲁C777'")),
                 QStringLiteral("13"));
        // The picker's date is stored as yyyy-MM-dd text.
        QCOMPARE(SqlKit::text(QStringLiteral("select 记录时间 from dict_pz where 编号='鲁C777'")),
                 QStringLiteral("2024-05-06"));
        QCOMPARE(form.list()->rowCount(), 3);
        // The form is still in add mode after the first save, so this second save tries to add
        // 鲁C777 again and is refused as a duplicate.
        form.saveTare();
        QCOMPARE(
            MessageLayer::shownTexts(),
            QStringList{QStringLiteral("对不起，您新增的车号:鲁C777数据库中已经存在，请重新输入车号！")});
        // A duplicate plate is an information message, not a warning or error, and the row count
        // stays at 3.
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Information);
        QCOMPARE(rows(), 3);
    }

    // The duplicate check ignores letter case: ab123 collides with the stored AB123, and the
    // stored tare 5 is left as it was.
    void aPlateInOtherLettersCountsAsTheSameVehicle()
    {
        store(QStringLiteral("AB123"), QStringLiteral("5"), QStringLiteral("2024-01-01"));
        StoredTareForm form;
        enter(form, QStringLiteral("ab123"), QStringLiteral("6"));
        form.saveTare();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from dict_pz where 编号='AB123'")),
                 QStringLiteral("5"));
    }

    // Each row gives what is typed, the single message expected and the edit that must get focus.
    // The rows follow the order of the checks: blank plate, existing plate, blank tare, tare not a
    // number.
    void refusals_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no plate") << "  "
                                  << "10"
                                  << "编号不能为空，请输入!"
                                  << "suiEdit1";
        // The plate is trimmed before the duplicate check, and the message names the trimmed
        // plate.
        QTest::newRow("existing plate, blanks around")
            << " 苏A12345"
            << "10"
            << "对不起，您新增的车号:苏A12345数据库中已经存在，请重新输入车号！"
            << "suiEdit1";
        QTest::newRow("no tare") << "新1"
                                 << " "
                                 << "皮重不能为空，请输入!"
                                 << "suiEdit2";
        QTest::newRow("tare no number") << "新1"
                                        << "十吨"
                                        << "皮重必须是数字，请重新输入!"
                                        << "suiEdit2";
        // The weighing screen takes a stored tare into 皮重, which takes numbers by the one rule only.
        for (const char *tare : {"1e4", "12,000", "-12000", "１２０００", "inf"})
            QTest::addRow("tare %s", tare)
                << "新1" << QString::fromUtf8(tare) << "皮重必须是数字，请重新输入!"
                << "suiEdit2";
    }
    // The form is shown and made active so that QApplication::focusWidget reflects where the
    // refusal puts focus.
    void refusals()
    {
        QFETCH(QString, plate);
        QFETCH(QString, tare);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        StoredTareForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        enter(form, plate, tare);
        // A row written behind the form's back: rows() reaching 3 shows that nothing else was
        // written, while the form's listing staying at 2 shows that a refused save does not query
        // again.
        SqlKit::exec(QStringLiteral("insert into dict_pz (编号) values ('meanwhile')"));
        form.saveTare();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QCOMPARE(rows(), 3);
        // A refused save does not list again.
        QCOMPARE(form.list()->rowCount(), 2);
    }

    // The trigger makes every insert into dict_pz abort, so the form's store fails the way a
    // database error would.
    void aFailedStoreIsReported()
    {
        SqlKit::exec(QStringLiteral("create trigger refuse_tares before insert on dict_pz "
                                    "begin select raise(abort, 'disk full'); end"));
        StoredTareForm form;
        enter(form, QStringLiteral("XY2"), QStringLiteral("3"));
        form.saveTare();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().startsWith(QStringLiteral("皮重信息保存失败：")));
        // Nothing is stored, and the plate stays in its edit so the operator can save again.
        QCOMPARE(rows(), 2);
        QCOMPARE(edit(form, "suiEdit1")->text(), QStringLiteral("XY2"));
    }

    // suiEdit3 holds the plate of the row that was taken, and the update is keyed on it: 苏A12345
    // gets the new tare and date even though suiEdit1 now names 浙B00001, whose row is left alone.
    // The tare 16 at zero decimals stays 16.
    void changingATakenRowKeepsItsPlate()
    {
        StoredTareForm form;
        take(form, QStringLiteral("苏A12345"));
        QCOMPARE(edit(form, "suiEdit1")->text(), QStringLiteral("苏A12345"));
        QCOMPARE(edit(form, "suiEdit2")->text(), QStringLiteral("15.2"));
        QCOMPARE(edit(form, "suiEdit3")->text(), QStringLiteral("苏A12345"));
        QCOMPARE(picker(form)->date(), QDate(2024, 3, 1));
        edit(form, "suiEdit1")->setText(QStringLiteral("浙B00001"));
        edit(form, "suiEdit2")->setText(QStringLiteral("16"));
        picker(form)->setDate(QDate(2024, 4, 2));
        form.saveTare();
        QVERIFY(MessageLayer::shown().isEmpty());
        QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from dict_pz where 编号='苏A12345'")),
                 QStringLiteral("16"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 记录时间 from dict_pz where 编号='苏A12345'")),
                 QStringLiteral("2024-04-02"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from dict_pz where 编号='浙B00001'")),
                 QStringLiteral("9.8"));
        // The mode stays: saving again changes the same row.
        QCOMPARE(edit(form, "suiEdit3")->text(), QStringLiteral("苏A12345"));
    }

    // The taken row is deleted outside the form; the save reports a message containing 不存在 and
    // lists again, leaving one row.
    void changingARowDeletedMeanwhileSaysSo()
    {
        StoredTareForm form;
        take(form, QStringLiteral("苏A12345"));
        SqlKit::exec(QStringLiteral("delete from dict_pz where 编号='苏A12345'"));
        form.saveTare();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("不存在")));
        QCOMPARE(form.list()->rowCount(), 1);
    }

    // StoredTares::recordDate takes the stored text and a fallback date. A leading yyyy-MM-dd is
    // used and any time after it ignored; blanks or another layout such as 03/01/2024 give the
    // fallback. The fixed today keeps the results independent of the day the test runs.
    void recordDates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("expected");
        const QDate today(2024, 7, 8);
        QTest::newRow("date") << "2024-03-01" << QDate(2024, 3, 1);
        QTest::newRow("date and time") << "2024-03-01 08:09:10" << QDate(2024, 3, 1);
        QTest::newRow("blank") << "  " << today;
        QTest::newRow("no date") << "03/01/2024" << today;
    }
    void recordDates()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, expected);
        QCOMPARE(StoredTares::recordDate(stored, QDate(2024, 7, 8)), expected);
    }

    // The picker is first set to 2000-01-01 so the check proves that taking a row with a blank
    // record time resets it to today rather than leaving the old date.
    void aBlankRecordTimeShowsToday()
    {
        StoredTareForm form;
        picker(form)->setDate(QDate(2000, 1, 1));
        take(form, QStringLiteral("浙B00001"));
        QCOMPARE(picker(form)->date(), QDate::currentDate());
    }

    // Without a taken row, delete only asks for one. With one, it asks for confirmation naming the
    // plate; queueAnswer supplies the answer to the next question, so No keeps both rows and Yes
    // deletes one, lists again and empties all four edits.
    void deleteAsksAndEmptiesTheEdits()
    {
        StoredTareForm form;
        form.deleteTare();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("对不起，请您先选中要删除的记录！")});
        take(form, QStringLiteral("苏A12345"));
        MessageLayer::clearShown();
        MessageLayer::queueAnswer(QMessageBox::No);
        form.deleteTare();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("您确定要删除“苏A12345”记录吗？")});
        QCOMPARE(rows(), 2);
        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.deleteTare();
        QCOMPARE(rows(), 1);
        QCOMPARE(form.list()->rowCount(), 1);
        for (const char *name : {"suiEdit1", "suiEdit2", "suiEdit3", "suiEdit4"})
            QVERIFY(edit(form, name)->text().isEmpty());
    }

    // The typed text must match a whole plate, trimmed and in any letter case; a prefix such as ab
    // matches nothing and leaves the row where it was.
    void findingMatchesTheWholePlateInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case") << "ab9"
                                    << "AB9";
        QTest::newRow("blanks around") << " ab9 "
                                       << "AB9";
        QTest::newRow("first characters only") << "ab"
                                               << ""; // the row stays where it was
    }
    void findingMatchesTheWholePlateInAnyLetterCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Two more rows make four, so goToLast can land away from AB9 and a match has to move the
        // cursor.
        store(QStringLiteral("AB9"), QStringLiteral("1"), QString());
        store(QStringLiteral("ZZ1"), QStringLiteral("1"), QString());
        StoredTareForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.goToLast();
        const QString before = currentPlate(form);
        QVERIFY(before != QStringLiteral("AB9"));
        form.toggleFindPanel();
        QVERIFY(form.findChild<QGroupBox *>(QStringLiteral("suiPanel7"))->isVisible());
        // keyClicks types one character at a time, so the search runs on every change; after ab
        // nothing matches, and after ab9 the AB9 row is current.
        QTest::keyClicks(edit(form, "suiEdit5"), typed);
        QCOMPARE(currentPlate(form), expected.isEmpty() ? before : expected);
        // Return in the find edit sends focus to the tare edit, ready for the found vehicle's
        // tare.
        QTest::keyClick(edit(form, "suiEdit5"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("suiEdit2"));
        form.toggleFindPanel();
        QVERIFY(!form.findChild<QGroupBox *>(QStringLiteral("suiPanel7"))->isVisible());
    }

    // Return walks plate, tare, date, and Return on the date saves; 7.5 at the default zero
    // decimals is stored as 8.
    void enterMovesPlateTareDateAndSaves()
    {
        StoredTareForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.addTare();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("suiEdit1"));
        QTest::keyClicks(edit(form, "suiEdit1"), QStringLiteral("XY1"));
        QTest::keyClick(edit(form, "suiEdit1"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("suiEdit2"));
        QTest::keyClicks(edit(form, "suiEdit2"), QStringLiteral("7.5"));
        QTest::keyClick(edit(form, "suiEdit2"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), picker(form));
        QTest::keyClick(picker(form), Qt::Key_Return);
        // Kept at the station's weight decimals: whole kilograms.
        QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from dict_pz where 编号='XY1'")),
                 QStringLiteral("8"));
    }

    // The tare is taken as 存皮 takes 皮重: a value at the station's weight decimals (settings code 0404),
    // stored in the text form 存皮 stores, for a vehicle added and for one chosen from the list.
    void theTareIsStoredAtTheStationsDecimals_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Worked rows: 12000.4 at zero decimals gives 12000, 7.5 gives 8, 15.25 at one gives 15.3,
        // 12.345 at two gives 12.35, 12 at two is padded to 12.00, and " 9.8 " at three is trimmed
        // and padded to 9.800.
        QTest::newRow("whole kilograms") << "0"
                                         << "12000.4"
                                         << "12000";
        QTest::newRow("whole kilograms, a tie") << "0"
                                                << "7.5"
                                                << "8";
        QTest::newRow("one decimal, a tie") << "1"
                                            << "15.25"
                                            << "15.3";
        QTest::newRow("two decimals") << "2"
                                      << "12.345"
                                      << "12.35";
        QTest::newRow("two decimals, a whole number") << "2"
                                                      << "12"
                                                      << "12.00";
        QTest::newRow("three decimals, blanks around") << "3"
                                                       << " 9.8 "
                                                       << "9.800";
    }
    void theTareIsStoredAtTheStationsDecimals()
    {
        QFETCH(QString, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The decimals are set before the form is built, and the same value then applies to both
        // the added and the chosen vehicle below.
        m_folder->setSetting(QStringLiteral("0404"), decimals);
        StoredTareForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // A vehicle added: 添加, the plate and the tare typed, Enter through the date, which saves.
        QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("ToolButton4")), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit(form, "suiEdit1"));
        typeIntoFocus(QStringLiteral("新A1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(form, "suiEdit2"));
        typeIntoFocus(typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), picker(form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from dict_pz where 编号='新A1'")), stored);

        // A listed vehicle: its row clicked, the tare typed over what it shows, 保存 clicked.
        QSqlQueryModel *list = form.list();
        // Finds the seeded 苏A12345 row so it can be clicked through the grid's viewport, the path
        // a mouse takes, unlike take(), which calls the slots directly.
        const int column = list->record().indexOf(QStringLiteral("编号"));
        int row = -1;
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->index(r, column).data().toString() == QStringLiteral("苏A12345"))
                row = r;
        QVERIFY(row >= 0);
        const QModelIndex cell = list->index(row, column);
        QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {},
                          form.grid()->visualRect(cell).center());
        // suiEdit3 showing the plate shows the click put the form into change mode for that row.
        QCOMPARE(edit(form, "suiEdit3")->text(), QStringLiteral("苏A12345"));
        QTest::mouseClick(edit(form, "suiEdit2"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit(form, "suiEdit2"));
        // Ctrl+A selects the tare the row shows, so the typed value replaces it rather than being
        // appended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(typed);
        // ToolButton8 is the save button.
        QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from dict_pz where 编号='苏A12345'")), stored);
        // After saving, the tare edit shows the stored, rounded text rather than what was typed.
        QCOMPARE(edit(form, "suiEdit2")->text(), stored);
    }

    // With the two seeded rows, last is row 1 and first is row 0; refreshList queries again, so a
    // row stored directly appears as a third.
    void movesWalkTheList()
    {
        StoredTareForm form;
        form.goToLast();
        QCOMPARE(form.currentRow(), 1);
        form.goToPrevious();
        QCOMPARE(form.currentRow(), 0);
        form.goToNext();
        QCOMPARE(form.currentRow(), 1);
        form.goToFirst();
        QCOMPARE(form.currentRow(), 0);
        store(QStringLiteral("新"), QStringLiteral("1"), QString());
        form.refreshList();
        QCOMPARE(form.list()->rowCount(), 3);
    }

    // The runner stands in for modal execution: it records the dialog's class and rejects it at
    // once, so nothing blocks. Clearing it afterwards keeps it out of other tests.
    void theMenuItemOpensTheForm()
    {
        QString opened;
        ModalRunner::setRunner([&](QDialog &dialog) {
            opened = QString::fromLatin1(dialog.metaObject()->className());
            return int(QDialog::Rejected);
        });
        ShowStoredTareForm(nullptr);
        ModalRunner::setRunner({});
        QCOMPARE(opened, QStringLiteral("StoredTareForm"));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot, with init and cleanup around
// each test function and each data row.
QTEST_MAIN(TestStoredTare)
#include "test_storedtare.moc"

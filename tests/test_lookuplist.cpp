/*
 * Drives the lookup picker form through a test program folder. Each test writes the column
 * dictionary rows in dict_sz for a table and seeds that table. It then builds a
 * LookupList::Request, constructs a LookupListForm and acts on it through its public calls or
 * through simulated mouse and key input. Finally it checks the model, the chosen value, the
 * messages shown and the stored rows. init gives every test, and every data row, a new fixture
 * holding the same three supplier rows and an empty message record; cleanup drops the fixture.
 * Later requests are built by changing m_request in place.
 */
#include "frame/datamodule.h"
#include "frame/forms/lookuplistform.h"
#include "frame/loadedrow.h"
#include "frame/lookuplist.h"
#include "frame/mdpublic.h"
#include "frame/plantasknumbers.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "secondstation.h"
#include "sqlkit.h"
#include "typing.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

// The shared picker driven as its callers use it: a request in, the chosen value out.
class TestLookupList : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // The request each test fills through lookUp and may then adjust (mnemonicField, sqlTail,
    // sqlParams); a form built later in the same test sees every change made here.
    LookupList::Request m_request;

    // The test's own column dictionary rows for `table`, replacing whatever the database brings.
    void describe(const QString &table, const QList<QPair<QString, QString>> &columns)
    {
        // Deleting first makes describe repeatable: a later call for the same table replaces its
        // dictionary rows instead of adding a second set with clashing order numbers.
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm=?"), {table});
        // xh numbers the columns from 1 in the order given, so the first pair becomes the first
        // listed column; every column gets the same fixed flag and empty lb, tzm and zwm.
        int xh = 1;
        for (const auto &column : columns)
            SqlKit::exec(
                QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) values (?, "
                               "?, ?, ?, '√', '', '', '')"),
                {table, column.first, column.second, xh++});
    }
    // The three field arguments name columns by their dictionary captions (jdzwmc), e.g. 单位编码 for
    // the column 编码; the last two members are left default-constructed, so the whole table is
    // listed.
    void lookUp(const QString &table, const QString &code, const QString &name, const QString &mnemonic)
    {
        m_request = {table, code, name, mnemonic, {}, {}};
    }
    // item() gives null outside the model, so callers pass a row and column that exist, such as
    // the current row while the list holds rows.
    static QString cell(const LookupListForm &form, int row, int column)
    {
        return form.model()->item(row, column)->text();
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        describe(QStringLiteral("Dict_DWName"), {{QStringLiteral("编码"), QStringLiteral("单位编码")},
                                                 {QStringLiteral("供货单位"), QStringLiteral("供货单位")},
                                                 {QStringLiteral("助记符"), QStringLiteral("助记符")}});
        // The codes abc, AB and C1 tell whole-value matching from prefix matching: "ab" must find
        // AB, and "abc" must find abc even though AB is a prefix of it.
        const QString insert =
            QStringLiteral("insert into Dict_DWName (编码, 供货单位, 助记符) values (?, ?, ?)");
        SqlKit::exec(insert, {QStringLiteral("abc"), QStringLiteral("三江建材"), QStringLiteral("SJJC")});
        SqlKit::exec(insert, {QStringLiteral("AB"), QStringLiteral("安北钢铁"), QStringLiteral("ABGT")});
        SqlKit::exec(insert, {QStringLiteral("C1"), QStringLiteral("长城物流"), QStringLiteral("CCWL")});
        // Clearing after the seeding means each test sees only the messages its own steps cause.
        MessageLayer::clearShown();
    }
    // Releasing the fixture here lets the next init build a new one, so no rows written by one
    // test reach the next.
    void cleanup() { m_folder.reset(); }

    void listsShownColumnsUnderCaptionsAndLabelsTheEdits()
    {
        lookUp(QStringLiteral("Dict_DWName"), QStringLiteral("单位编码"), QStringLiteral("供货单位"),
               QStringLiteral("助记符"));
        // The form lists the rows as soon as it is constructed, so its model can be checked before
        // show().
        LookupListForm form(m_request);
        QCOMPARE(form.windowTitle(), QStringLiteral("查询"));
        QCOMPARE(form.model()->rowCount(), 3);
        // The header shows the dictionary caption 单位编码, not the column name 编码.
        QCOMPARE(form.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("单位编码"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("单位编码"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("供货单位"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("助记符"));
        // The code edit accepts at most 10 characters.
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("suiEdit1"))->maxLength(), 10);
    }

    void codeSearchMatchesWholeValueRegardlessOfCase()
    {
        lookUp(QStringLiteral("Dict_DWName"), QStringLiteral("单位编码"), QStringLiteral("供货单位"),
               QStringLiteral("助记符"));
        LookupListForm form(m_request);
        form.show();
        auto *code = form.findChild<QLineEdit *>(QStringLiteral("suiEdit1"));
        // The search starts on row 2, so a search that finds nothing shows up as the row not
        // moving.
        form.setCurrentRow(2);
        QTest::keyClicks(code, QStringLiteral("a"));
        QCOMPARE(form.currentRow(), 2); // "a" names no code: the row stays
        // The edit now holds "ab", which equals AB when case is ignored, so the current row moves
        // to AB; a prefix search would already have moved to abc on "a".
        QTest::keyClicks(code, QStringLiteral("b"));
        QCOMPARE(cell(form, form.currentRow(), 0), QStringLiteral("AB"));
        // With "abc" typed, AB no longer matches as a whole value; abc, in row 0, does.
        QTest::keyClicks(code, QStringLiteral("c"));
        QCOMPARE(cell(form, form.currentRow(), 0), QStringLiteral("abc"));

        // The mnemonic edit with an empty field argument searches nothing.
        m_request.mnemonicField.clear();
        LookupListForm unnamed(m_request);
        unnamed.show();
        unnamed.setCurrentRow(0);
        // CCWL is C1's mnemonic, yet row 0 stays current because the request names no mnemonic
        // field.
        QTest::keyClicks(unnamed.findChild<QLineEdit *>(QStringLiteral("suiEdit2")), QStringLiteral("CCWL"));
        QCOMPARE(cell(unnamed, unnamed.currentRow(), 0), QStringLiteral("abc"));
        // setText, not key clicks, also triggers the name search, and the padded text still
        // selects C1, so the spaces around the typed name are ignored.
        unnamed.findChild<QLineEdit *>(QStringLiteral("suiEdit4"))->setText(QStringLiteral(" 长城物流 "));
        QCOMPARE(cell(unnamed, unnamed.currentRow(), 0), QStringLiteral("C1"));
    }

    // chooseCurrentRow accepts the dialog, and chosen() holds the name-column value of the current
    // row; exitForm rejects it and leaves chosen() empty even though a row was current.
    void okReturnsTheNameAndCloseReturnsNothing()
    {
        lookUp(QStringLiteral("Dict_DWName"), QStringLiteral("单位编码"), QStringLiteral("供货单位"),
               QStringLiteral("助记符"));
        {
            // Each form lives in its own block, so the first is destroyed before the second is
            // built.
            LookupListForm form(m_request);
            form.setCurrentRow(1);
            // Row 1 is AB, whose name is 安北钢铁, the value expected below.
            form.chooseCurrentRow();
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(form.chosen(), std::optional<QString>(QStringLiteral("安北钢铁")));
        }
        {
            LookupListForm form(m_request);
            form.setCurrentRow(0);
            form.exitForm();
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(!form.chosen());
        }
    }

    // A plan whose 是否完成 holds 是 cannot be chosen: the form shows a refusal and stays open, and a
    // later choice of an unfinished plan still works.
    void finishedPlanOrderIsRefusedAndTheFormStaysOpen()
    {
        describe(QStringLiteral("Dict_jhgl"), {{QStringLiteral("计划单号"), QStringLiteral("计划单号")},
                                               {QStringLiteral("任务号"), QStringLiteral("任务号")},
                                               {QStringLiteral("是否完成"), QStringLiteral("是否完成")}});
        const QString insert =
            QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 是否完成) values (?, ?, ?)");
        SqlKit::exec(insert, {QStringLiteral("P1"), QStringLiteral("T1"), QStringLiteral("是")});
        SqlKit::exec(insert, {QStringLiteral("P2"), QStringLiteral("T2"), QStringLiteral("否")});
        // No mnemonic field is named here; the code is the plan number and the name is the task
        // number.
        lookUp(QStringLiteral("Dict_jhgl"), QStringLiteral("计划单号"), QStringLiteral("任务号"), QString());
        LookupListForm form(m_request);
        form.show();
        form.setCurrentRow(0);
        form.chooseCurrentRow();
        // The refusal is shown exactly once, and chosen() stays empty.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("所选计划单号已经完成！")});
        QVERIFY(!form.chosen());
        // The form was shown, so isVisible tells a refused choice, which keeps it open, from an
        // accepted one, which hides it.
        QVERIFY(form.isVisible());
        form.setCurrentRow(1);
        form.chooseCurrentRow();
        // The value returned is the name column, the task number T2, not the plan number P2.
        QCOMPARE(form.chosen(), std::optional<QString>(QStringLiteral("T2")));
        QVERIFY(!form.isVisible());
    }

    // For the weighing records the picker returns the tare (皮重) instead of the name column. The
    // sql tail and its bound parameters narrow the list to one plate.
    void finishedRecordsReturnTheTareAndTheTailsPlateIsBound()
    {
        describe(QStringLiteral("DICT_CZJL"), {{QStringLiteral("流水号"), QStringLiteral("流水号")},
                                               {QStringLiteral("车号"), QStringLiteral("车号")},
                                               {QStringLiteral("品名"), QStringLiteral("品名")},
                                               {QStringLiteral("皮重"), QStringLiteral("皮重")}});
        // The rows are inserted without 流水号; the test expects the second 京A12345 row (12500) to
        // sort first under "order by 流水号 desc".
        const QString insert = QStringLiteral("insert into DICT_CZJL (车号, 品名, 皮重) values (?, ?, ?)");
        SqlKit::exec(insert, {QStringLiteral("京A12345"), QStringLiteral("煤"), 12000});
        SqlKit::exec(insert, {QStringLiteral("京A12345"), QStringLiteral("煤"), 12500});
        SqlKit::exec(insert, {QStringLiteral("沪B777"), QStringLiteral("砂"), 9000});
        lookUp(QStringLiteral("DICT_CZJL"), QStringLiteral("流水号"), QStringLiteral("车号"),
               QStringLiteral("品名"));
        // The tail is appended to the listing query, and its ? is filled from sqlParams.
        m_request.sqlTail = QStringLiteral(" where 车号=? order by 流水号 desc");
        // The parameter is bound as a value, so its quotes stay part of the plate text and no row
        // matches.
        m_request.sqlParams = {QStringLiteral("X' OR '1'='1")};
        {
            LookupListForm form(m_request);
            QCOMPARE(form.model()->rowCount(), 0);
            form.chooseCurrentRow(); // an empty list: nothing happens
            // The result stays 0, the value a dialog holds before it is accepted or rejected.
            QCOMPARE(form.result(), 0);
            QVERIFY(!form.chosen());
        }

        // Only the two rows with that plate match; row 0 is the later one, with tare 12500.
        m_request.sqlParams = {QStringLiteral("京A12345")};
        LookupListForm form(m_request);
        QCOMPARE(form.model()->rowCount(), 2);
        form.setCurrentRow(0);
        form.chooseCurrentRow();
        // chosen() holds text, so it is compared as a number; this passes whether the tare is
        // formatted as "12500" or "12500.0".
        QCOMPARE(form.chosen().value_or(QString()).toDouble(), 12500.0);
    }

    // addRecord appends an editable row to the model. The first saveRecord inserts it, a second
    // one updates the same stored row, and deleteRecord removes it from both the model and the
    // table.
    void insertSaveAndDeleteOnTheListedTable()
    {
        lookUp(QStringLiteral("Dict_DWName"), QStringLiteral("单位编码"), QStringLiteral("供货单位"),
               QStringLiteral("助记符"));
        {
            LookupListForm form(m_request);
            // A new row is appended after the three seeded rows, so it is row 3.
            form.addRecord();
            QVERIFY(form.isEditing());
            QCOMPARE(form.model()->rowCount(), 4);
            form.model()->item(3, 0)->setText(QStringLiteral("D9"));
            // Closing without 保存 stores nothing.
        }
        // The unsaved row never reached the table.
        QCOMPARE(SqlKit::count(QStringLiteral("Dict_DWName")), 3);
        {
            LookupListForm form(m_request);
            form.addRecord();
            form.model()->item(3, 0)->setText(QStringLiteral("D9"));
            form.model()->item(3, 1)->setText(QStringLiteral("大河运输"));
            form.saveRecord();
            QVERIFY(!form.isEditing());
            // The mnemonic cell left empty is stored as NULL, not as an empty string.
            QCOMPARE(SqlKit::count(QStringLiteral("Dict_DWName"),
                                   QStringLiteral("编码='D9' and "
                                                  "供货单位='大河运输' and 助记符 is null")),
                     1);
            // The stored row is changed by the values it now holds.
            form.model()->item(3, 2)->setText(QStringLiteral("DHYS"));
            // This save updates the row the first save stored, so exactly one D9 row exists
            // afterwards.
            form.saveRecord();
            QCOMPARE(
                SqlKit::count(QStringLiteral("Dict_DWName"), QStringLiteral("编码='D9' and 助记符='DHYS'")),
                1);
            form.setCurrentRow(3);
            // Row 3 is the saved D9 row; deleting it removes it from the list and from the table.
            form.deleteRecord();
            QCOMPARE(form.model()->rowCount(), 3);
        }
        QCOMPARE(SqlKit::count(QStringLiteral("Dict_DWName"), QStringLiteral("编码='D9'")), 0);
        QCOMPARE(SqlKit::count(QStringLiteral("Dict_DWName")), 3);
    }

    // Rows that look alike in the listed columns are told apart by the key the list does not show: the
    // table's own key, or the database's row identity where the table has none.
    void lookAlikeRowsAreChangedOneAtATime_data()
    {
        // Each data row gives the statement that creates T_alike. init and cleanup run around
        // every data row, so each variant starts from a new folder.
        QTest::addColumn<QString>("create");
        QTest::newRow("hidden own key")
            << "create table T_alike (id integer primary key, 名称 varchar(20), 数量 int)";
        QTest::newRow("no key: row identity") << "create table T_alike (名称 varchar(20), 数量 int)";
    }

    void lookAlikeRowsAreChangedOneAtATime()
    {
        QFETCH(QString, create);
        SqlKit::exec(create);
        // Three identical rows: no listed column tells them apart.
        for (int i = 0; i < 3; ++i)
            SqlKit::exec(QStringLiteral("insert into T_alike (名称, 数量) values ('甲', 1)"));
        describe(QStringLiteral("T_alike"), {{QStringLiteral("名称"), QStringLiteral("名称")},
                                             {QStringLiteral("数量"), QStringLiteral("数量")}});
        // 名称 serves as both the code and the name field.
        lookUp(QStringLiteral("T_alike"), QStringLiteral("名称"), QStringLiteral("名称"), QString());
        LookupListForm form(m_request);
        QCOMPARE(form.model()->columnCount(), 2); // the key stays hidden
        QCOMPARE(form.model()->rowCount(), 3);
        form.setCurrentRow(1);
        form.deleteRecord();
        // Deleting row 1 removes just one of the three identical rows, leaving 2 rather than 0.
        QCOMPARE(SqlKit::count(QStringLiteral("T_alike")), 2);
        form.setCurrentRow(0);
        // Column 1 is 数量; only row 0 takes the new value.
        form.model()->item(0, 1)->setText(QStringLiteral("5"));
        form.saveRecord();
        // No message means the update found exactly the row it was listed from.
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QCOMPARE(SqlKit::count(QStringLiteral("T_alike"), QStringLiteral("数量=5")), 1);
        // One row holds 5 and the untouched one still holds 1, so the save changed a single row.
        QCOMPARE(SqlKit::count(QStringLiteral("T_alike"), QStringLiteral("数量=1")), 1);
    }

    // Another station changed or deleted the row after it was listed: a delete overwrites nothing and the
    // operator is told which it was; a save writes the cell the operator changed and keeps the other
    // station's value in the cell left alone.
    void aRowChangedOrDeletedMeanwhileIsReported_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::addColumn<QString>("after");
        // Each data row gives the statement run behind the form's back, whether the operator
        // deletes or saves, the message expected, and the stored "供货单位/助记符" of AB afterwards
        // (empty once AB is gone).
        QTest::newRow("changed, then saved")
            << "update Dict_DWName set 助记符='NEU' where 编码='AB'" << false << ""
            << "改名/NEU";
        QTest::newRow("changed, then deleted")
            << "update Dict_DWName set 助记符='NEU' where 编码='AB'" << true
            << "该行已被其他站点修改，未作改动；请关闭后重新打开列表！"
            << "安北钢铁/NEU";
        QTest::newRow("deleted, then saved")
            << "delete from Dict_DWName where 编码='AB'" << false << LoadedRow::goneMessage() << "";
    }

    void aRowChangedOrDeletedMeanwhileIsReported()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        QFETCH(QString, after);
        lookUp(QStringLiteral("Dict_DWName"), QStringLiteral("单位编码"), QStringLiteral("供货单位"),
               QStringLiteral("助记符"));
        LookupListForm form(m_request);
        // findRow searches column 0 for AB and gives a negative row when nothing matches.
        const int row = LookupList::findRow(*form.model(), 0, QStringLiteral("AB"));
        QVERIFY(row >= 0);
        // The change happens after the form has listed its rows, so the form's copy of AB is
        // stale.
        SqlKit::exec(meanwhile);
        form.setCurrentRow(row);
        if (deleting) {
            form.deleteRecord();
        } else {
            // Column 1 is the supplier name; only it is typed over, so the mnemonic cell keeps its
            // stale value in the form.
            form.model()->item(row, 1)->setText(QStringLiteral("改名"));
            form.saveRecord();
        }
        // An empty message means no message was shown at all.
        QCOMPARE(MessageLayer::shownTexts(), message.isEmpty() ? QStringList() : QStringList({message}));
        QCOMPARE(GetFirstFieldText(
                     QStringLiteral("select 供货单位 || '/' || 助记符 from Dict_DWName where 编码='AB'")),
                 after);
        // Every case keeps three rows in the list: a refused delete and a row found gone leave the
        // list row in place.
        QCOMPARE(form.model()->rowCount(), 3);
        if (!deleting && message.isEmpty())
            QCOMPARE(form.model()->item(row, 2)->text(),
                     QStringLiteral("NEU")); // the row shows what it holds
    }

    // The plan picker's list edits the plans in place: a task number belongs to one plan there as on the
    // plan form. The operator types into the cells and clicks 插入 and 保存; another station has given a
    // plan the list does not show the task number T9. Refused, nothing is stored and the row stays to
    // be corrected; a free task number, or a change that leaves the task number alone, is stored.
    void aPlansTaskNumberBelongsToOnePlan_data()
    {
        QTest::addColumn<bool>("newRow");    // 插入 a plan, or type over the listed plan P2
        QTest::addColumn<QString>("column"); // the cell typed into
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("holder"); // the plan named by the refusal; empty: stored
        // Case by case: T1 is held by P1; "t9" differs from the other station's T9 only in case;
        // T3 and T4 are free; "T1 " has a trailing space; the remark-only case leaves the task
        // number alone. The refusals show that case and trailing spaces are ignored when holders
        // are compared.
        QTest::newRow("new plan, a task number another plan holds") << true << "任务号"
                                                                    << "T1"
                                                                    << "P1";
        QTest::newRow("new plan, held by the other station's plan") << true << "任务号"
                                                                    << "t9"
                                                                    << "P9";
        QTest::newRow("new plan, a free task number") << true << "任务号"
                                                      << "T3"
                                                      << "";
        QTest::newRow("listed plan given a held task number") << false << "任务号"
                                                              << "T1 "
                                                              << "P1";
        QTest::newRow("listed plan given a free one") << false << "任务号"
                                                      << "T4"
                                                      << "";
        QTest::newRow("listed plan, its remark only") << false << "备注"
                                                      << "已核对"
                                                      << "";
    }
    void aPlansTaskNumberBelongsToOnePlan()
    {
        QFETCH(bool, newRow);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, holder);
        describe(QStringLiteral("Dict_jhgl"), {{QStringLiteral("计划单号"), QStringLiteral("计划单号")},
                                               {QStringLiteral("任务号"), QStringLiteral("任务号")},
                                               {QStringLiteral("备注"), QStringLiteral("备注")}});
        // Every plan is stored unfinished, with a planned quantity of 100 and none completed.
        const QString insert = QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, "
                                              "完成数量) values (?, ?, '否', 100, 0)");
        SqlKit::exec(insert, {QStringLiteral("P1"), QStringLiteral("T1")});
        SqlKit::exec(insert, {QStringLiteral("P2"), QStringLiteral("T2")});
        lookUp(QStringLiteral("Dict_jhgl"), QStringLiteral("计划单号"), QStringLiteral("任务号"), QString());
        LookupListForm form(m_request);
        form.show();
        // An active window is needed so the real mouse clicks and key presses below reach the grid
        // and its editor.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // SecondStation writes to the same database file; P9 is stored after the form listed its
        // rows, so the form does not show it.
        SecondStation other(m_folder->databasePath());
        other.exec(insert, {QStringLiteral("P9"), QStringLiteral("T9")});
        // A snapshot of every plan as number/task/remark, joined by '|', so a refusal can be shown
        // to have stored nothing at all.
        const QString before =
            GetFirstFieldText(QStringLiteral("select group_concat(计划单号 || '/' || 任务号 || '/' || "
                                             "coalesce(备注, ''), '|') from dict_jhgl"));

        // 插入 lets the grid take typing; the new row left empty is not stored when another row is saved.
        clickAsPerson(form.findChild<QPushButton *>(QStringLiteral("suiButton5")));
        // After 插入 the new row is the last one; otherwise the listed plan P2 is typed over.
        const int row = newRow ? form.model()->rowCount() - 1
                               : LookupList::findRow(*form.model(), 0, QStringLiteral("P2"));
        QVERIFY(row >= 0);
        // Finds the column by its caption, scrolls it into view, clicks its centre to open the
        // cell editor, checks that the focused widget is an editor inside the grid, and replaces
        // its text.
        const auto typeInto = [&form, row](const QString &caption, const QString &text) {
            const QModelIndex cell =
                form.model()->index(row, LookupList::columnOfCaption(*form.model(), caption));
            form.grid()->scrollTo(cell);
            clickAsPerson(form.grid()->viewport(), form.grid()->visualRect(cell).center());
            QWidget *editor = QApplication::focusWidget();
            QVERIFY(editor && editor->parentWidget() == form.grid()->viewport());
            // Ctrl+A selects the cell's old text, so the typing replaces it instead of being added
            // to it.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            typeIntoFocus(text);
        };
        if (newRow)
            typeInto(QStringLiteral("计划单号"), QStringLiteral("P3"));
        typeInto(column, typed);
        // Only messages caused by the save are counted.
        MessageLayer::clearShown();
        clickAsPerson(form.findChild<QPushButton *>(QStringLiteral("suiButton6"))); // 保存
        const QString after =
            GetFirstFieldText(QStringLiteral("select group_concat(计划单号 || '/' || 任务号 || '/' || "
                                             "coalesce(备注, ''), '|') from dict_jhgl"));
        if (!holder.isEmpty()) {
            // The refusal quotes the text exactly as typed, e.g. "t9", and names the plan holding
            // it, e.g. P9.
            QCOMPARE(MessageLayer::shownTexts(), QStringList{taskNumberHeldMessage(typed, holder)});
            QCOMPARE(after, before);
            // The form stays in editing so the row can be corrected.
            QVERIFY(form.isEditing());
            return;
        }
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QVERIFY(!form.isEditing());
        // Expected stored plan: the new P3 with the typed task number and an empty remark; P2 with
        // the new task number; or P2 keeping T2 with the typed remark.
        const QString stored = newRow ? QStringLiteral("P3/") + typed + QLatin1Char('/')
                               : column == QStringLiteral("任务号")
                                   ? QStringLiteral("P2/") + typed + QLatin1Char('/')
                                   : QStringLiteral("P2/T2/") + typed;
        QVERIFY2(after.split(QLatin1Char('|')).contains(stored), qPrintable(after));
        // The three rows include the other station's P9, so a stored new plan makes four; where P2
        // was edited, the empty row opened by 插入 was not stored.
        QCOMPARE(SqlKit::count(QStringLiteral("dict_jhgl")), newRow ? 4 : 3);
    }

    void failedSaveShowsTheMessageAndKeepsEditing()
    {
        lookUp(QStringLiteral("Dict_DWName"), QStringLiteral("单位编码"), QStringLiteral("供货单位"),
               QStringLiteral("助记符"));
        LookupListForm form(m_request);
        form.addRecord();
        // AB already exists, so the insert fails on the key.
        form.model()->item(3, 0)->setText(QStringLiteral("AB")); // the code is the table's key
        form.saveRecord();
        // The failure is shown as one message, the form stays in editing, and no row is added.
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY(form.isEditing());
        QCOMPARE(SqlKit::count(QStringLiteral("Dict_DWName")), 3);
    }

    // Without any dictionary rows for the table, the form lists nothing and shows one message.
    void noDictionaryRowsShowTheDatabaseMessage()
    {
        lookUp(QStringLiteral("Dict_CWName"), QStringLiteral("编码"), QStringLiteral("货位"),
               QStringLiteral("助记符"));
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm='Dict_CWName'"));
        LookupListForm form(m_request);
        QCOMPARE(form.model()->rowCount(), 0);
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
    }

    void rowStatements_data()
    {
        QTest::addColumn<QVariantList>("listed");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("binds");
        // deleteStatement writes "=?" for each non-null value and binds it, and "is null" for a
        // null value with no bind: ("a", 1) gives 2 binds, ("a", null) gives "y is null" and 1
        // bind.
        QTest::newRow("all values") << QVariantList{QStringLiteral("a"), 1}
                                    << QStringLiteral("delete from T where x=? and y=?") << 2;
        QTest::newRow("a null value") << QVariantList{QStringLiteral("a"), QVariant()}
                                      << QStringLiteral("delete from T where x=? and y is null") << 1;
    }
    void rowStatements()
    {
        QFETCH(QVariantList, listed);
        QFETCH(QString, sql);
        QFETCH(int, binds);
        const BoundStatement statement = LookupList::deleteStatement(
            QStringLiteral("T"), {QStringLiteral("x"), QStringLiteral("y")}, listed);
        QCOMPARE(statement.sql, sql);
        QCOMPARE(statement.binds.size(), binds);
    }
};

// QTEST_MAIN builds the application object needed by the widgets; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLookupList)
#include "test_lookuplist.moc"

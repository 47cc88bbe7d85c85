/*
 * Tests the weighing screen's drop-down lists against a fresh station database for each case. Each
 * case inserts dictionary rows with SqlKit, opens the screen and checks three things: the combo
 * boxes' item lists, when those lists are read (at first use, or ahead in the background through
 * ComboReadAhead), and the list grid. The grid's model is the pickers' listModel, and listSource
 * names the dictionary table it shows. Taking a grid value writes the field and moves the grid to
 * the next field's dictionary, so several cases check listSource().table before and after a pick.
 */
#include "controls.h"
#include "frame/forms/comboitemlist.h"
#include "frame/forms/modalrunner.h"
#include "frame/mdpublic.h"
#include "platform/windowedlistmodel.h"
#include "secondstation.h"
#include "sqlkit.h"
#include "weighing/screen/weighingpickers.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

#include <memory>

// The drop-down lists of the weighing screen: the combo boxes' item lists from their statements, and
// each field's dictionary in the list grid, where a double-click takes the value and shows the next list.
class TestWeighingLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    static QString text(WeighingScreen &f, const QString &name) { return fieldText(f, name); }
    static QStringList items(WeighingScreen &f, const QString &combo) { return comboItems(f, combo); }
    // Collects every horizontal header caption from left to right, so a case can compare the
    // grid's columns as one list; a model with no columns gives an empty list.
    static QStringList headers(const QAbstractItemModel &model)
    {
        QStringList out;
        for (int c = 0; c < model.columnCount(); ++c)
            out << model.headerData(c, Qt::Horizontal).toString();
        return out;
    }
    static std::unique_ptr<WeighingScreen> openScreen() { return openWeighingScreen(); }

private slots:
    // Each case gets its own prepared station, and the fixture is kept so cleanup releases the
    // same folder.
    void init() { m_folder = prepareWeighingStation(); }
    void cleanup()
    {
        // Resets any dialog hook a case installed before the station is released, so the next
        // case's dialogs are not caught by it.
        ModalRunner::setRunner({});
        releaseWeighingStation(m_folder);
    }

    // Each row is a statement run before the screen opens, the combo's object name and the items
    // it must list. Consignor rows with a blank car number or a blank name are dropped and names
    // are trimmed, so 甲 comes before 乙 although 乙 was inserted first. Consignees keep their
    // spaces. A NULL name is skipped without ending the list. The shifts row empties Dict_BanCi,
    // so that list comes out empty.
    void dropDownListsFromTheirStatements_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("consignors trimmed, blank codes left out")
            << "insert into Dict_FHRY (车号, 发货人) values ('京B', ' 乙 '), ('京A', '甲'), ('', '无车'), "
               "('京C', '')"
            << "db_fahoyuan" << QStringList{"甲", "乙"};
        QTest::newRow("drivers trimmed") << "insert into Dict_Car (车号, 执行标准) values ('京A', ' 王五 ')"
                                         << "db_jiashiyuan" << QStringList{"王五"};
        // Inserted as 二级 before 一级, the grades still list 一级 first, then 砂's 粗 after all of 煤's
        // grades.
        QTest::newRow("grades by goods name then size")
            << "insert into dict_gg (品名, 规格) values ('煤', '二级'), ('煤', '一级'), ('砂', '粗')"
            << "db_guige" << QStringList{"一级", "二级", "粗"};
        // Codes 2 then 1 are inserted, and the list follows the codes: 甲 (code 1) before 乙.
        QTest::newRow("agents by code")
            << "insert into Dict_DLSName (单位编码, 单位名称) values ('2', '乙'), ('1', '甲')"
            << "db_ganghao" << QStringList{"甲", "乙"};
        QTest::newRow("carriers") << "insert into Dict_WHName (编码, 运货单位) values ('1', ' 丙 ')"
                                  << "db_pihao" << QStringList{"丙"};
        QTest::newRow("consignees untrimmed")
            << "insert into Dict_THName (单位编码, 提货单位) values ('1', ' 乙厂 ')"
            << "db_thdw" << QStringList{" 乙厂 "};
        QTest::newRow("business types")
            << "insert into DICT_YWLX (编码, 业务类别) values ('2', '销售'), ('1', '采购')"
            << "db_yiewulaibi" << QStringList{"采购", "销售"};
        QTest::newRow("suppliers")
            << "insert into Dict_DWName (编码, 供货单位) values ('S1', '甲矿'), ('S2', '')"
            << "db_ghdw" << QStringList{"甲矿"};
        QTest::newRow("goods names") << "insert into Dict_HWName (编码, 品名) values ('01', '煤/25')"
                                     << "db_pinming" << QStringList{"煤/25"};
        QTest::newRow("shifts") << "delete from Dict_BanCi"
                                << "db_banchi" << QStringList{};
        QTest::newRow("storage places past a nameless row")
            << "insert into Dict_CWName (编码, 货位) values ('1', '一号库'), ('2', NULL), ('3', '三号库')"
            << "db_howei" << QStringList{"一号库", "三号库"};
        QTest::newRow("standards past a nameless row")
            << "insert into Dict_Car (车号, 执行标准) values ('京A', NULL), ('京B', '李四')"
            << "db_zxbz" << QStringList{"李四"};
    }
    void dropDownListsFromTheirStatements()
    {
        QFETCH(QString, insert);
        QFETCH(QString, combo);
        QFETCH(QStringList, expected);
        // The rows are written before the screen opens, so its first fill already sees them.
        SqlKit::exec(insert);
        auto f = openScreen();
        QCOMPARE(items(*f, combo), expected);
        // Filling a list must not select an item: the field's text stays empty.
        QVERIFY(text(*f, combo).isEmpty());
        // Refilled when the screen is shown again; the field keeps what it holds.
        f->findChild<QComboBox *>(combo)->setEditText(QStringLiteral("手写"));
        f->pickers().FillDropDownLists();
        QCOMPARE(items(*f, combo), expected);
        QCOMPARE(text(*f, combo), QStringLiteral("手写"));
    }

    // A list is read when its box is first used after the screen is shown, not while the screen opens;
    // reading it keeps the box's text and cursor and reports no change of the text.
    void dropDownListsAreReadAtTheirFirstUse()
    {
        // Two suppliers, so the read list can be told apart from the single text already typed.
        SqlKit::exec(
            QStringLiteral("insert into Dict_DWName (编码, 供货单位) values ('S1', '甲矿'), ('S2', '乙矿')"));
        auto f = openScreen();
        auto *suppliers = requireControl<QComboBox>(*f, "db_ghdw");
        auto *goods = requireControl<QComboBox>(*f, "db_pinming");
        QCOMPARE(suppliers->count(), 0);
        QCOMPARE(goods->count(), 0);
        suppliers->setEditText(QStringLiteral("甲矿"));
        // The cursor stands after the first character so the key's effect can be checked: from
        // position 1, Right must land on 2, and not at the start or end of the text.
        suppliers->lineEdit()->setCursorPosition(1);
        // The spies start after the text is set, so they count only what the list's reading emits.
        QSignalSpy edited(suppliers, &QComboBox::editTextChanged);
        QSignalSpy chosen(suppliers, &QComboBox::currentIndexChanged);
        suppliers->lineEdit()->setFocus();
        // A key press in the focused box is its first use and triggers the read of its list alone.
        QTest::keyClick(suppliers->lineEdit(), Qt::Key_Right);
        QCOMPARE(suppliers->count(), 2);
        QCOMPARE(suppliers->itemText(1), QStringLiteral("乙矿"));
        QCOMPARE(suppliers->currentText(), QStringLiteral("甲矿"));
        QCOMPARE(suppliers->lineEdit()->cursorPosition(), 2); // the key moved on from where it stood
        QCOMPARE(edited.count(), 0);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(goods->count(), 0); // the other lists wait for their own use

        // Shown again: a supplier added meanwhile is there at the next use, by the mouse this time.
        SqlKit::exec(QStringLiteral("insert into Dict_DWName (编码, 供货单位) values ('S3', '丙矿')"));
        // Showing the screen again empties the lists read so far, as the count of 0 shows, so the
        // next use reads the table anew.
        f->pickers().FillDropDownLists();
        QCOMPARE(suppliers->count(), 0);
        QTest::mouseClick(suppliers->lineEdit(), Qt::LeftButton);
        QCOMPARE(suppliers->count(), 3);
        QCOMPARE(suppliers->currentText(), QStringLiteral("甲矿"));
    }

    // The lists of the fields shown are read ahead once the screen has opened, and the first click
    // takes them; a supplier another station added, renamed or removed meanwhile shows all the same.
    void listsReadAheadShowAnotherStationsChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        // An empty change means no second station writes anything.
        QTest::newRow("unchanged") << "" << QStringList{"甲矿", "乙矿"};
        // The expected order follows the codes: S0 before S1 and S2 puts the added 丙矿 first, and
        // the renamed S2 keeps its place after S1.
        QTest::newRow("added") << "insert into Dict_DWName (编码, 供货单位) values ('S0', '丙矿')"
                               << QStringList{"丙矿", "甲矿", "乙矿"};
        QTest::newRow("renamed") << "update Dict_DWName set 供货单位='丁矿' where 编码='S2'"
                                 << QStringList{"甲矿", "丁矿"};
        QTest::newRow("removed") << "delete from Dict_DWName where 编码='S1'" << QStringList{"乙矿"};
    }
    void listsReadAheadShowAnotherStationsChanges()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        SqlKit::exec(
            QStringLiteral("insert into Dict_DWName (编码, 供货单位) values ('S1', '甲矿'), ('S2', '乙矿')"));
        SqlKit::exec(QStringLiteral("insert into Dict_HWName (编码, 品名) values ('01', '煤')"));
        auto f = openScreen();
        ComboReadAhead *ahead = f->pickers().readAhead();
        // Waits up to 20 seconds for the background read to finish, so the other station's change
        // comes after the lists were read ahead.
        QVERIFY(QTest::qWaitFor([&] { return !ahead->isRunning(); }, 20000));
        auto *suppliers = requireControl<QComboBox>(*f, "db_ghdw");
        // A finished read-ahead fills no combo; items arrive only at the click.
        QCOMPARE(suppliers->count(), 0);
        if (!change.isEmpty()) {
            // The change goes through its own connection on the same database file, after the
            // screen's read-ahead has already run.
            SecondStation other(m_folder->databasePath());
            other.exec(change);
        }
        suppliers->lineEdit()->setFocus();
        // The click must show the rows as they are now, not as they were read ahead.
        QTest::mouseClick(suppliers->lineEdit(), Qt::LeftButton);
        QStringList shown;
        for (int i = 0; i < suppliers->count(); ++i)
            shown << suppliers->itemText(i);
        QCOMPARE(shown, expected);
        // The click also puts the same rows into the grid's list model.
        QCOMPARE(f->pickers().listModel()->rowCount(), expected.size());
        // The goods list was read ahead and not changed, and it still comes out at its own first
        // click.
        QTest::mouseClick(requireControl<QComboBox>(*f, "db_pinming")->lineEdit(), Qt::LeftButton);
        QCOMPARE(requireControl<QComboBox>(*f, "db_pinming")->count(), 1);
    }

    // Clicked while its lists are still read ahead, the screen waits for its own list and shows every
    // item; closed while they are read, it stops the reading and leaves no connection behind, and the
    // next screen reads its lists again.
    void aScreenUsedOrClosedWhileItsListsAreReadAhead()
    {
        // So many rows that the read-ahead is still running right after a fill, which the
        // isRunning checks rely on.
        const int suppliers = 200000;
        // A recursive CTE writes codes zero-padded to eight digits, so code order matches number
        // order and the last item is 供货单位200000.
        SqlKit::exec(
            QStringLiteral("insert into Dict_DWName (编码, 供货单位) with recursive n(i) as (select 1 union "
                           "all select i + 1 from n where i < ?) select printf('%08d', i), '供货单位' || i "
                           "from n"),
            {suppliers});
        // Read-ahead connections carry combo_ahead in their names; listing them shows whether any
        // outlives its screen.
        const auto readAheadConnections = [] {
            return QSqlDatabase::connectionNames().filter(QStringLiteral("combo_ahead"));
        };
        {
            auto f = openScreen();
            f->pickers().FillDropDownLists();
            QVERIFY(f->pickers().readAhead()->isRunning());
            auto *box = requireControl<QComboBox>(*f, "db_ghdw");
            box->lineEdit()->setFocus();
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
            // The click waits for the supplier list still being read, so all 200000 items are
            // there when it returns.
            QCOMPARE(box->count(), suppliers);
            QCOMPARE(box->itemText(suppliers - 1), QStringLiteral("供货单位%1").arg(suppliers));
            QCOMPARE(f->pickers().listModel()->rowCount(), suppliers);
        }
        for (int round = 0; round < 3; ++round) {
            auto f = openScreen();
            f->pickers().FillDropDownLists();
            QVERIFY(f->pickers().readAhead()->isRunning());
            // Destroying the screen while it reads must stop the reading and remove its connection
            // before reset returns.
            f.reset();
            QCOMPARE(readAheadConnections(), QStringList());
        }
        auto f = openScreen();
        // A screen opened after the closed ones reads ahead on its own, with no fill call, and
        // finishes within 60 seconds without leaving a connection behind.
        QVERIFY(QTest::qWaitFor([&] { return !f->pickers().readAhead()->isRunning(); }, 60000));
        QVERIFY(readAheadConnections().isEmpty());
        auto *box = requireControl<QComboBox>(*f, "db_ghdw");
        box->lineEdit()->setFocus();
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QCOMPARE(box->count(), suppliers);
    }

    void shiftsListed()
    {
        auto f = openScreen();
        // With no shift rows inserted, the station's own rows come out in this order.
        QCOMPARE(items(*f, QStringLiteral("db_banchi")), (QStringList{"白班", "中班", "夜班"}));
        // The receiver field gets no item list.
        SqlKit::exec(QStringLiteral("insert into Dict_shry (编码, 执行标准) values ('R1', '钱七')"));
        f->pickers().FillDropDownLists();
        // Even with a receiver row in Dict_shry, the receiver combo has no items after a refill.
        QVERIFY(items(*f, QStringLiteral("db_sohuyuan")).isEmpty());
    }

    // A click into 品名 shows the goods names under their captions; a double-click on a row takes the
    // name and shows the next field's list.
    void gridListChainsToTheNextField()
    {
        // dict_sz holds each dictionary column's caption; renaming 品名's caption to 货物 shows that
        // the grid headers come from captions, not column names.
        SqlKit::exec(
            QStringLiteral("update dict_sz set jdzwmc='货物' where bm='Dict_HWName' and jdywmc='品名'"));
        // Setting bz to × on 备注 keeps that column out of the grid, as the header list below shows.
        SqlKit::exec(QStringLiteral("update dict_sz set bz='×' where bm='Dict_HWName' and jdywmc='备注'"));
        SqlKit::exec(QStringLiteral(
            "insert into Dict_HWName (编码, 品名, 助记符) values ('01', '煤', 'M'), ('02', '砂', 'S')"));
        // A grade row for 砂, the goods name taken below, so the grades list that follows has
        // something to show.
        SqlKit::exec(QStringLiteral("insert into dict_gg (品名, 规格) values ('砂', '粗')"));
        auto f = openScreen();
        // Today's list sorted oldest first: the dictionaries are listed in its direction.
        QTest::mouseClick(requireControl<QCheckBox>(*f, "chk_px"), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!f->todaysList().descending);
        auto *grid = requireControl<QTableView>(*f, "suiDBGrid21");
        QTest::mouseClick(requireControl<QComboBox>(*f, "db_pinming")->lineEdit(), Qt::LeftButton);
        QCOMPARE(grid->model(), f->pickers().listModel());
        QCOMPARE(headers(*grid->model()), (QStringList{"编码", "货物", "助记符", "单件重量"}));
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(f->pickers().listSource().table, QStringLiteral("Dict_HWName"));
        const QModelIndex second = grid->model()->index(1, 0);
        // A single click only moves the current row to 1; the value is taken at the double-click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
        QCOMPARE(grid->currentIndex().row(), 1);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
        // Row 1 is 砂 because the list now runs oldest first, code 01 煤 and then 02 砂.
        QCOMPARE(text(*f, QStringLiteral("db_pinming")), QStringLiteral("砂"));
        // After the pick the grid moves on to the grades dictionary and its own headers.
        QCOMPARE(f->pickers().listSource().table, QStringLiteral("Dict_gg"));
        QCOMPARE(headers(*grid->model()), (QStringList{"序号", "品名", "规格"}));
        // Each list keeps its own table: today's list stays the weighing records.
        f->newEntry();
        QCOMPARE(f->pickers().listSource().table, QStringLiteral("Dict_gg"));
        // Today's list keeps its own table, with one title per column.
        QCOMPARE(f->todaysList().table, QStringLiteral("DICT_CZJL_first"));
        QCOMPARE(f->todaysList().columns.size(), f->todaysList().titles.size());
        QVERIFY(f->todaysList().columns.contains(QStringLiteral("磅单号")));
    }

    // Each row: setup statement, the field whose list is shown, the field the taken value lands
    // in, that value, a field hidden first, and the dictionary the grid shows afterwards. Hiding
    // the grades field stops the chain, so the grid stays on Dict_HWName. The standard list's
    // value goes into the driver field and leaves db_zxbz empty.
    void gridPickByTable_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("landsIn");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("nextTable");
        QTest::newRow("goods name, then grades") << "insert into Dict_HWName (编码, 品名) values ('01', '煤')"
                                                 << "db_pinming"
                                                 << "db_pinming"
                                                 << "煤"
                                                 << ""
                                                 << "Dict_gg";
        QTest::newRow("grades hidden: the chain stops")
            << "insert into Dict_HWName (编码, 品名) values ('01', '煤')"
            << "db_pinming"
            << "db_pinming"
            << "煤"
            << "db_guige"
            << "Dict_HWName";
        QTest::newRow("carrier, then shifts")
            << "insert into Dict_WHName (编码, 运货单位) values ('1', '丙运')"
            << "db_pihao"
            << "db_pihao"
            << "丙运"
            << ""
            << "Dict_BanCi";
        // Listed in the record list's direction, newest first as the screen opens: the last shift comes
        // first.
        QTest::newRow("shift, then business types") << "select 1"
                                                    << "db_banchi"
                                                    << "db_banchi"
                                                    << "夜班"
                                                    << ""
                                                    << "DICT_YWLX";
        QTest::newRow("standard lands in the driver field")
            << "insert into Dict_Car (车号, 执行标准) values ('京A', '王五')"
            << "db_zxbz"
            << "db_jiashiyuan"
            << "王五"
            << ""
            << "Dict_Car";
        QTest::newRow("consignor, then receivers")
            << "insert into Dict_FHRY (车号, 发货人) values ('京A', '赵六')"
            << "db_fahoyuan"
            << "db_fahoyuan"
            << "赵六"
            << ""
            << "Dict_shry";
        QTest::newRow("storage place, then consignees")
            << "insert into Dict_CWName (编码, 货位) values ('1', '一号库')"
            << "db_howei"
            << "db_howei"
            << "一号库"
            << ""
            << "Dict_THName";
    }
    void gridPickByTable()
    {
        QFETCH(QString, insert);
        QFETCH(QString, list);
        QFETCH(QString, landsIn);
        QFETCH(QString, value);
        QFETCH(QString, hidden);
        QFETCH(QString, nextTable);
        // Only real inserts are run; the select 1 row is skipped.
        if (insert.startsWith(QLatin1String("insert")))
            SqlKit::exec(insert);
        auto f = openScreen();
        if (!hidden.isEmpty())
            f->findChild<QWidget *>(hidden)->hide();
        // Showing the list and taking at once takes the grid's current row, the first one, which
        // is why the shift row expects 夜班 in newest-first order.
        f->pickers().showDictionaryList(list);
        QCOMPARE(f->pickers().listModel()->rowCount() > 0, true);
        f->pickers().takeListValue();
        QCOMPARE(text(*f, landsIn), value);
        // When the value lands in another field, the list's own field must stay empty.
        if (landsIn != list)
            QVERIFY(text(*f, list).isEmpty());
        QCOMPARE(f->pickers().listSource().table, nextTable);
    }

    // A picker opened and closed while the grid lists a dictionary leaves the grid's pick to that dictionary.
    void aPickerInBetweenLeavesTheGridsPick()
    {
        SqlKit::exec(QStringLiteral(
            "insert into Dict_DWName (编码, 供货单位, 助记符) values ('01', '甲公司', 'JGS')"));
        auto f = openScreen();
        f->pickers().showDictionaryList(QStringLiteral("db_ghdw"));
        QCOMPARE(f->pickers().listModel()->rowCount(), 1);
        QStringList opened;
        // The hook records each dialog's object name and rejects it, so the picker closes without
        // a choice.
        ModalRunner::setRunner([&opened](QDialog &d) {
            opened << d.objectName();
            d.reject();
            return d.result();
        });
        f->pickers().pickFieldValue(QStringLiteral("bt_pinming"));
        // Only the goods picker's dialog opened, and it changed nothing on the grid.
        QCOMPARE(opened, QStringList{QStringLiteral("fmunitcx")});
        // Taking from the grid still takes from the supplier list shown before the picker opened.
        f->pickers().takeListValue();
        QCOMPARE(text(*f, QStringLiteral("db_ghdw")), QStringLiteral("甲公司"));
    }

    void emptyGridPickDoesNothing()
    {
        auto f = openScreen();
        f->pickers().showDictionaryList(QStringLiteral("db_ghdw"));
        // With no supplier rows, taking from the empty list writes nothing and leaves the grid on
        // Dict_DWName instead of moving on.
        QCOMPARE(f->pickers().listModel()->rowCount(), 0);
        f->pickers().takeListValue();
        QVERIFY(text(*f, QStringLiteral("db_ghdw")).isEmpty());
        QCOMPARE(f->pickers().listSource().table, QStringLiteral("Dict_DWName"));
    }
};

QTEST_MAIN(TestWeighingLists)
#include "test_weighinglists.moc"

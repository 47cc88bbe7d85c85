/*
 * Exercises the weighing screen offscreen through the steps an operator takes: entering a plate,
 * letting the screen choose between a fresh entry and loading an open record, moving with Enter
 * and F5, and cancelling or closing. Each case starts from `init`, which builds a fresh program
 * folder, database and second data module, then sets up a one-indicator station, an operator
 * holding only right 105, settings and one stored tare. Helpers write settings, rights,
 * column-dictionary rows and weighing records straight into the database before `openScreen`. The
 * screen reads these when it is created, so they must be written first.
 */
#include "frame/datamodule.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "weighing/records/screensettings.h"
#include "weighing/records/ticketnumbering.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQueryModel>
#include <QTest>

#include <memory>

// The weighing screen driven offscreen as an operator uses it: a plate is entered, the screen decides
// which pass this is, and Enter moves through the fields.
class TestWeighingScreenEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Writes a numbered setting into the fixture's folder; it must happen before `openScreen` for
    // the new screen to see it.
    void setCode(const QString &code, const QString &value) { m_folder->setSetting(code, value); }
    // Adds a granted right for whatever operator `Shared().CurOpNo` names at call time, so
    // `CurOpNo` must already be set.
    void grant(const QString &right)
    {
        // The operator code is taken from the shared state, not passed in, so a later change of
        // operator does not carry earlier grants.
        SqlKit::exec(QStringLiteral("insert into t_meun_gn_t (允许, 代码, 操作员代码) values ('√', ?, ?)"),
                     {right, Shared().CurOpNo});
    }
    // Makes Enter in the field bound to `column` move to the field bound to `next`, through a row
    // of the `DICT_CZJL` column dictionary.
    void nextField(const QString &column, const QString &next)
    {
        // Deletes the column's row first so calling this twice for one column leaves one row, not
        // two competing ones.
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm='DICT_CZJL' and jdywmc=?"), {column});
        SqlKit::exec(QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) values "
                                    "('DICT_CZJL', ?, ?, 1, '√', '', ?, '')"),
                     {column, column, next});
    }
    // Inserts an open-flagged record dated today, with fixed product 煤 and 备用字段3 三号, which the
    // load case expects to see copied back. A null `tare` leaves the record waiting for its second
    // weighing.
    void addRecord(const QString &plate, const QVariant &gross, const QVariant &tare, const QString &ticket)
    {
        // The date is written in `yyyy-MM-dd` form, the same form used for today's records
        // elsewhere in these cases.
        SqlKit::exec(
            QStringLiteral(
                "insert into DICT_CZJL_first (称重日期, 磅单号, 车号, 品名, 毛重, 皮重, 备用字段3, 是否完成) "
                "values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), ticket, plate, QStringLiteral("煤"),
             gross, tare, QStringLiteral("三号"), QStringLiteral("否")});
    }
    // Reads a field by object name, trying a combo box first and then a line edit, because the
    // entry mixes both kinds.
    static QString text(WeighingScreen &f, const char *name)
    {
        // For a combo box the edit text counts, not a list item.
        if (auto *c = f.findChild<QComboBox *>(QLatin1String(name)))
            return c->currentText();
        return f.findChild<QLineEdit *>(QLatin1String(name))->text();
    }
    // Writes a field the same way `text` reads it: a combo box's edit text, else a line edit's
    // text.
    static void setText(WeighingScreen &f, const char *name, const QString &value)
    {
        if (auto *c = f.findChild<QComboBox *>(QLatin1String(name)))
            c->setEditText(value);
        else
            f.findChild<QLineEdit *>(QLatin1String(name))->setText(value);
    }
    // The screen as the main window shows it; the messages of its creation are not part of the case.
    std::unique_ptr<WeighingScreen> openScreen() { return openWeighingScreen(); }
    // Enters a plate the way the operator does: it types into the plate box and then runs the
    // Enter handler with Return, which starts the lookup.
    static void enterPlate(WeighingScreen &f, const QString &plate)
    {
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(plate);
        f.lookUpPlateOnEnter(Qt::Key_Return);
    }

private slots:
    // Rebuilds everything before each case, so no case depends on another's data, settings or
    // messages.
    void init()
    {
        // Shared state and screen settings are global and would otherwise carry over from the
        // previous case.
        resetSharedState();
        resetScreenSettings();
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        // The config file gives empty port names, so the station has no serial port to open.
        m_folder->writeFile(QStringLiteral("ConfigFile.ini"),
                            "[SysPort]\r\nPort=\r\nProtocl=9600,None,8,1\r\nTimeOut=50\r\nPort2=\r\nProtocl2="
                            "9600,None,8,1\r\nTimeOut2=50\r\n");
        // Destroys any leftover second data module before creating a new one, so its connection
        // points at this case's folder.
        destroySecondDataModule();
        createSecondDataModule();
        Shared().Weighing.scaleCount = IndicatorCount::One;
        // Rights are granted only after the operator code is set, because `grant` reads it.
        Shared().CurOpNo = QStringLiteral("0042"); // an operator with no rights of his own
        Shared().CurOpName = QStringLiteral("张三");
        grant(QStringLiteral("105"));
        // With 0406 at 2 the screen weighs in two passes; `onePassTakesTheStoredTare` sets it to 1
        // for one pass.
        setCode(QStringLiteral("0406"), QStringLiteral("2"));
        // With 0409 at 1, a new entry keeps descriptive fields such as product and remarks; 2
        // clears them.
        setCode(QStringLiteral("0409"), QStringLiteral("1"));
        setCode(QStringLiteral("0415"), QStringLiteral("2"));
        // This value becomes the ticket number shown before the next save, 10057 in the two-pass
        // cases.
        setCode(QStringLiteral("0416"), QStringLiteral("10057"));
        // A stored tare of 12000 for 京A12345; the tare lookups by plate find this row.
        SqlKit::exec(
            QStringLiteral("insert into dict_pz (编号, 皮重, 记录时间) values (?, ?, ?)"),
            {QStringLiteral("京A12345"), QStringLiteral("12000"), QStringLiteral("2024-01-01 08:00:00")});
        // Messages shown during setup are dropped so each case counts only its own.
        MessageLayer::clearShown();
    }
    // Tears down in the reverse order of `init`: the data module first, then the folder fixture.
    void cleanup()
    {
        destroySecondDataModule();
        m_folder.reset();
    }

    // Checks what the screen reads and fills at creation: unit captions, check boxes, operator
    // name, plate list and today's list.
    void creationReadsSettingsAndFillsLists()
    {
        setCode(QStringLiteral("0403"), QStringLiteral("1"));
        setCode(QStringLiteral("5110"), QStringLiteral("1"));
        // Replaces the record table's column rows with two, serial number and plate.
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm='DICT_CZJL_first'"));
        SqlKit::exec(QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) values "
                                    "('DICT_CZJL_first', '流水号', '流水号', 1, '√', '', '', ''), "
                                    "('DICT_CZJL_first', '车号', '车号', 2, '√', '', '', '')"));
        SqlKit::exec(QStringLiteral(
            "insert into Dict_SSJC (省市名称, 省市简称) values ('北京', '京'), ('上海', '沪')"));
        // Of these three records only 沪B777 is both dated today and open. The test expects it
        // alone among the records in the plate list, while both records of today count in today's
        // list.
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL_first (称重日期, 车号, 是否完成) values (?, '沪B777', "
                           "'否'), (?, '沪C888', '是'), ('2001-01-01', '沪D999', '否')"),
            {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        // Settings and rows above are written before this call because the screen reads them only
        // while being created.
        auto f = openScreen();
        // Title and object name are fixed by the screen, not by settings.
        QCOMPARE(f->windowTitle(), QStringLiteral("Ponderix"));
        QCOMPARE(f->objectName(), QStringLiteral("fmweight_check_bf"));
        // With 0403 at 1, every weight unit caption reads kg.
        for (QLabel *unit : {f->findChild<QLabel *>(QStringLiteral("lbdw_maozhong")),
                             f->findChild<QLabel *>(QStringLiteral("lbdw_hwzl")),
                             f->findChild<QLabel *>(QStringLiteral("lb_dw1")),
                             f->findChild<QLabel *>(QStringLiteral("lb_dw2"))})
            QCOMPARE(unit->text(), QStringLiteral("kg"));
        QVERIFY(f->findChild<QCheckBox *>(QStringLiteral("chk_print"))->isChecked());
        QVERIFY(f->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
        // Edit39 shows the current operator's name from the shared state.
        QCOMPARE(f->findChild<QLineEdit *>(QStringLiteral("Edit39"))->text(), QStringLiteral("张三"));
        QStringList plates;
        for (int i = 0; i < f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->count(); ++i)
            plates << f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->itemText(i);
        // Province abbreviations come first in the expected list, then the open plate of today.
        // The order is the one the screen produces, not the order in which the provinces were
        // inserted.
        QCOMPARE(plates, (QStringList{QStringLiteral("沪"), QStringLiteral("京"), QStringLiteral("沪B777")}));
        QCOMPARE(f->todaysListModel()->rowCount(), 2); // today's records
        // One indicator: no 2# panel, the hint panel hidden, and the captions carry the empty menu.
        QVERIFY(!f->findChild<QWidget *>(QStringLiteral("suiPanel13"))->isVisible());
        QVERIFY(!f->findChild<QWidget *>(QStringLiteral("suiPanel4"))->isVisible());
        // With one indicator the gross caption's popup menu is the screen's `pm_k`, and it has no
        // actions.
        QCOMPARE(f->popupMenuOf(f->findChild<QLabel *>(QStringLiteral("lb_maozhong"))),
                 f->popupMenu(QStringLiteral("pm_k")));
        QVERIFY(f->popupMenuOf(f->findChild<QLabel *>(QStringLiteral("lb_maozhong")))->isEmpty());
        // Without rights 101 and 104 the unit price stays read-only; 新增 then opens the weights by right
        // 105.
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_danjia"))->isReadOnly());
        // Right 105 alone is enough to make gross weight editable, and ToolButton6 is then hidden.
        QVERIFY(!f->findChild<QLineEdit *>(QStringLiteral("db_maozhong"))->isReadOnly());
        QVERIFY(!f->findChild<QWidget *>(QStringLiteral("ToolButton6"))->isVisible());
        // The ticket number field db_by10 is display-only.
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_by10"))->isReadOnly());
    }

    // With 0403 at 2 the unit reads 吨; two indicators show the 2# panel and give the take-weight
    // button a menu.
    void unitTextIsTonnesOtherwiseAndTwoIndicatorsGetTheirMenus()
    {
        setCode(QStringLiteral("0403"), QStringLiteral("2"));
        Shared().Weighing.scaleCount = IndicatorCount::Two;
        auto f = openScreen();
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("lbdw_jgzl"))->text(), QStringLiteral("吨"));
        QVERIFY(f->findChild<QWidget *>(QStringLiteral("suiPanel13"))->isVisible());
        // The take-weight button's menu is `pm_qz`, with two actions; the second is labelled 2#.
        QMenu *take = f->popupMenuOf(f->findChild<QWidget *>(QStringLiteral("rb_qzl")));
        QCOMPARE(take, f->popupMenu(QStringLiteral("pm_qz")));
        QCOMPARE(take->actions().size(), 2);
        QCOMPARE(take->actions().at(1)->text(), QStringLiteral("2#"));
        // Toggling large weights hides both weight panels, 2# panel included.
        f->toggleLargeWeights();
        QVERIFY(!f->findChild<QWidget *>(QStringLiteral("suiPanel7"))->isVisible());
        QVERIFY(!f->findChild<QWidget *>(QStringLiteral("suiPanel13"))->isVisible());
    }

    // Runs the new-entry case once per value of 0409: 1 keeps descriptive fields, 2 clears them.
    void newEntryKeepsOrClearsDescriptions_data()
    {
        QTest::addColumn<QString>("code0409");
        QTest::addColumn<bool>("descriptiveKept");
        QTest::newRow("keep descriptions") << QStringLiteral("1") << true;
        QTest::newRow("clear all") << QStringLiteral("2") << false;
    }
    // Fills every field with 9, starts a new entry, and checks which fields are emptied, which are
    // zeroed and which follow 0409.
    void newEntryKeepsOrClearsDescriptions()
    {
        QFETCH(QString, code0409);
        QFETCH(bool, descriptiveKept);
        setCode(QStringLiteral("0409"), code0409);
        auto f = openScreen();
        for (const char *name :
             {"db_biahao", "db_maozhong", "db_pizhong", "db_jieshu", "db_hwsl", "db_suifen", "db_pinming",
              "db_banchi", "db_beizu", "db_ranwuhao", "db_by4", "Edit41", "Edit42", "db_jhdh"})
            setText(*f, name, QStringLiteral("9"));
        // Plate, weights, counts, ticket, serial and plan fields are always emptied, whatever 0409
        // says.
        f->newEntry();
        for (const char *name : {"db_biahao", "db_maozhong", "db_pizhong", "db_jieshu", "db_hwsl",
                                 "db_suifen", "Edit41", "Edit42", "db_jhdh"})
            QVERIFY2(text(*f, name).isEmpty(), name);
        // Goods weight and unit weight are reset to 0 rather than left empty.
        QCOMPARE(text(*f, "db_hwzl"), QStringLiteral("0"));
        QCOMPARE(text(*f, "db_djzl"), QStringLiteral("0"));
        for (const char *name : {"db_pinming", "db_banchi", "db_beizu", "db_ranwuhao", "db_by4"})
            QVERIFY2(text(*f, name) == (descriptiveKept ? QStringLiteral("9") : QString()), name);
        // The new entry puts the cursor back in the plate box.
        QVERIFY(f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->hasFocus());
    }

    // All rights are removed and only 107 is granted; without 105 net and gross weight are
    // read-only and ToolButton6 is shown.
    void weightFieldsReadOnlyWithoutRight105()
    {
        SqlKit::exec(QStringLiteral("delete from t_meun_gn_t"));
        grant(QStringLiteral("107"));
        auto f = openScreen();
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_jinzhong"))->isReadOnly());
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_maozhong"))->isReadOnly());
        QVERIFY(f->findChild<QWidget *>(QStringLiteral("ToolButton6"))->isVisible());
    }

    // Three ways a plate without records is handled in two-pass mode: tare taken on the scale, a
    // stored tare found, or no stored tare.
    void twoPassNeverWeighed_data()
    {
        QTest::addColumn<bool>("tareEveryVehicle");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("tare");
        QTest::newRow("tare taken on the scale") << true << QStringLiteral("京A12345") << QString();
        // Spaces around the plate and a lowercase letter still find the stored row for 京A12345, so
        // the lookup trims the plate and ignores the letter's case.
        QTest::newRow("stored tare") << false << QStringLiteral(" 京a12345 ") << QStringLiteral("12000");
        QTest::newRow("no stored tare") << false << QStringLiteral("苏E5") << QString();
    }
    // Pre-fills weights, plan and ticket, then checks what entering a plate without any record
    // clears or fills.
    void twoPassNeverWeighed()
    {
        QFETCH(bool, tareEveryVehicle);
        QFETCH(QString, plate);
        QFETCH(QString, tare);
        auto f = openScreen();
        // CheckBox1 checked means the tare is taken on the scale each time. Gross is then cleared
        // and tare left empty; unchecked, gross 500 stays and tare becomes the stored value or
        // empty.
        f->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(tareEveryVehicle);
        setText(*f, "db_maozhong", QStringLiteral("500"));
        setText(*f, "db_pizhong", QStringLiteral("400"));
        setText(*f, "db_jhdh", QStringLiteral("P1"));
        enterPlate(*f, plate);
        QCOMPARE(text(*f, "db_maozhong"), tareEveryVehicle ? QString() : QStringLiteral("500"));
        QCOMPARE(text(*f, "db_pizhong"), tare);
        QCOMPARE(text(*f, "db_jhdh"), QString());
        QCOMPARE(text(*f, "Edit42"), QString());
        // The next save's number is shown before the save.
        QCOMPARE(f->ticketNumbers().current, QStringLiteral("10057"));
        QCOMPARE(text(*f, "db_by10"), QStringLiteral("10057"));
        QCOMPARE(f->ticketNumbers().lastSaved, QStringLiteral("10057"));
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_maozhong"))->hasFocus());
        // Today's list is narrowed to this plate, newest first, with the plate bound as a value.
        // It is trimmed but its case is kept: " 京a12345 " binds "京a12345".
        QVERIFY(f->todaysList().descending);
        QCOMPARE(f->todaysList().where, QStringLiteral("where 车号=?"));
        QCOMPARE(f->todaysList().binds, QVariantList{plate.trimmed()});
    }

    // The record holds both gross and tare, and its completion flag is still 否. Entering its plate
    // still starts a fresh entry, so both weights count here and not the flag alone.
    void twoPassCompleteRecordStartsAFreshEntry()
    {
        addRecord(QStringLiteral("京A12345"), 30000, 12000, QStringLiteral("9001"));
        auto f = openScreen();
        setText(*f, "db_pinming", QStringLiteral("砂"));
        setText(*f, "Edit42", QStringLiteral("9001"));
        enterPlate(*f, QStringLiteral("京A12345"));
        QCOMPARE(text(*f, "db_maozhong"), QString());
        QCOMPARE(text(*f, "db_pizhong"), QString());
        QCOMPARE(text(*f, "Edit42"), QString());
        // The descriptive product is kept and the ticket reverts to the next number, 10057, rather
        // than the record's 9001.
        QCOMPARE(text(*f, "db_pinming"), QStringLiteral("砂"));
        QCOMPARE(text(*f, "db_by10"), QStringLiteral("10057"));
    }

    // Two records of one plate, the second without tare; entering the plate, with a trailing
    // space, loads that second one.
    void twoPassIncompleteRecordIsLoadedWithItsTicket()
    {
        addRecord(QStringLiteral("京A12345"), 30000, 12000, QStringLiteral("9001"));
        addRecord(QStringLiteral("京A12345"), 30000, QVariant(), QStringLiteral("9002"));
        // The expected serial is the highest in the table, taken before the screen opens.
        const QString key = GetFirstFieldText(QStringLiteral("select max(流水号) from DICT_CZJL_first"));
        auto f = openScreen();
        setText(*f, "db_ranwuhao", QStringLiteral("T7"));
        enterPlate(*f, QStringLiteral("京A12345 "));
        // Gross, ticket, serial, product and 备用字段3 come from the loaded record. Tare stays empty
        // and db_ranwuhao is cleared, not kept.
        QCOMPARE(text(*f, "db_maozhong"), QStringLiteral("30000"));
        QCOMPARE(text(*f, "db_pizhong"), QString());
        QCOMPARE(text(*f, "Edit42"), QStringLiteral("9002"));
        QCOMPARE(text(*f, "Edit41"), key);
        QCOMPARE(text(*f, "db_pinming"), QStringLiteral("煤"));
        QCOMPARE(text(*f, "db_by3"), QStringLiteral("三号"));
        QCOMPARE(text(*f, "db_ranwuhao"), QString());
        // A loaded record keeps its own ticket, 9002, instead of taking the next number.
        QCOMPARE(f->ticketNumbers().current, QStringLiteral("9002"));
        QCOMPARE(text(*f, "db_by10"), QStringLiteral("9002"));
    }

    // In one-pass mode the tare comes from the stored table, and a prefilled tare of 777 stays
    // when nothing is stored.
    void onePassTakesTheStoredTare_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("tare");
        QTest::newRow("stored") << QStringLiteral("京A12345") << QStringLiteral("12000");
        QTest::newRow("none stored") << QStringLiteral("苏E5") << QStringLiteral("777");
        // A plate containing quotes finds no stored row and tare stays 777, showing the plate is
        // bound as a value and not pasted into the query.
        QTest::newRow("plate is a value") << QStringLiteral("X' OR '1'='1") << QStringLiteral("777");
    }
    void onePassTakesTheStoredTare()
    {
        QFETCH(QString, plate);
        QFETCH(QString, tare);
        // 0406 at 1 switches the screen to one pass before it is opened.
        setCode(QStringLiteral("0406"), QStringLiteral("1"));
        auto f = openScreen();
        setText(*f, "db_maozhong", QStringLiteral("30000"));
        setText(*f, "db_pizhong", QStringLiteral("777"));
        enterPlate(*f, plate);
        // Gross is cleared in every row, whether a tare was found or not.
        QCOMPARE(text(*f, "db_maozhong"), QString());
        QCOMPARE(text(*f, "db_pizhong"), tare);
    }

    // Leaving the plate box while it is empty clears the plan and db_ranwuhao but keeps tare 400,
    // and no ticket number is chosen.
    void leavingAnEmptyPlateClearsThePlanOnly()
    {
        auto f = openScreen();
        setText(*f, "db_jhdh", QStringLiteral("P1"));
        setText(*f, "db_ranwuhao", QStringLiteral("T1"));
        setText(*f, "db_pizhong", QStringLiteral("400"));
        f->lookUpPlateOnLeave();
        QCOMPARE(text(*f, "db_jhdh"), QString());
        QCOMPARE(text(*f, "db_ranwuhao"), QString());
        QCOMPARE(text(*f, "db_pizhong"), QStringLiteral("400"));
        QCOMPARE(f->ticketNumbers().current, QString());
    }

    // Enter follows the column dictionary's next-field entry; it moves only to a visible field the
    // entry knows.
    void enterFollowsTheNextFieldOfTheColumnDictionary()
    {
        // 毛重 → 件数 moves gross (db_maozhong) to pieces (db_jieshu); 件数 → 备用字段1 names no field of
        // the entry.
        nextField(QStringLiteral("毛重"), QStringLiteral("件数"));
        nextField(QStringLiteral("件数"), QStringLiteral("备用字段1"));
        auto f = openScreen();
        // A plate is set first, so focusing the weight field does not bounce back to the plate
        // box.
        f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A1"));
        f->findChild<QLineEdit *>(QStringLiteral("db_maozhong"))->setFocus();
        QTest::keyClick(f->findChild<QLineEdit *>(QStringLiteral("db_maozhong")), Qt::Key_Return);
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_jieshu"))->hasFocus());
        // A next field that is none of the entry's targets leaves the focus where it is.
        QTest::keyClick(f->findChild<QLineEdit *>(QStringLiteral("db_jieshu")), Qt::Key_Return);
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_jieshu"))->hasFocus());
        // No row for the column: the focus stays.
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm='DICT_CZJL' and jdywmc='货物数量'"));
        f->findChild<QLineEdit *>(QStringLiteral("db_hwsl"))->setFocus();
        QTest::keyClick(f->findChild<QLineEdit *>(QStringLiteral("db_hwsl")), Qt::Key_Return);
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_hwsl"))->hasFocus());
        // A hidden target is not focused.
        f->findChild<QLineEdit *>(QStringLiteral("db_jieshu"))->hide();
        f->findChild<QLineEdit *>(QStringLiteral("db_maozhong"))->setFocus();
        QTest::keyClick(f->findChild<QLineEdit *>(QStringLiteral("db_maozhong")), Qt::Key_Return);
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_maozhong"))->hasFocus());
    }

    // Number fields drop non-digit keys but accept the decimal point.
    void numberFieldsTakeDigitsOnly()
    {
        auto f = openScreen();
        QLineEdit *pieces = f->findChild<QLineEdit *>(QStringLiteral("db_jieshu"));
        pieces->setFocus();
        // Typing "1a2.5" gives "12.5" and one warning for the rejected "a".
        QTest::keyClicks(pieces, QStringLiteral("1a2.5"));
        QCOMPARE(pieces->text(), QStringLiteral("12.5"));
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("此处只能输入数字")});
        // Backspace is not filtered out and removes the last character.
        QTest::keyClick(pieces, Qt::Key_Backspace);
        QCOMPARE(pieces->text(), QStringLiteral("12."));
    }

    // Clicking into weight, plan and related fields with an empty plate warns and sends focus back
    // to the plate box.
    void clicksIntoWeightsWantAPlate()
    {
        auto f = openScreen();
        for (QLineEdit *field : {f->findChild<QLineEdit *>(QStringLiteral("db_maozhong")),
                                 f->findChild<QLineEdit *>(QStringLiteral("db_pizhong")),
                                 f->findChild<QLineEdit *>(QStringLiteral("db_lingkou")),
                                 f->findChild<QLineEdit *>(QStringLiteral("db_jhdh"))}) {
            MessageLayer::clearShown();
            f->findChild<QLineEdit *>(QStringLiteral("db_jieshu"))->setFocus();
            // Each click must raise exactly one warning; messages are cleared at the top of each
            // pass.
            QTest::mouseClick(field, Qt::LeftButton);
            QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("车号不能为空，请输入!")});
            QVERIFY(f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->hasFocus());
        }
        // Once a plate is entered, a click into gross raises no warning and keeps the focus there.
        f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A1"));
        MessageLayer::clearShown();
        QTest::mouseClick(f->findChild<QLineEdit *>(QStringLiteral("db_maozhong")), Qt::LeftButton);
        QVERIFY(MessageLayer::shownTexts().isEmpty());
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("db_maozhong"))->hasFocus());
    }

    // F5 from any field, here remarks, jumps to the take-weight button.
    void f5FocusesTakeWeight()
    {
        auto f = openScreen();
        f->findChild<QLineEdit *>(QStringLiteral("db_beizu"))->setFocus();
        QTest::keyClick(f->findChild<QLineEdit *>(QStringLiteral("db_beizu")), Qt::Key_F5);
        QVERIFY(f->findChild<QWidget *>(QStringLiteral("rb_qzl"))->hasFocus());
    }

    // Unlike a new entry, cancel empties descriptive fields too, even with 0409 at 1 set to keep
    // them.
    void cancelEmptiesTheWholeEntry()
    {
        setCode(QStringLiteral("0409"), QStringLiteral("1"));
        auto f = openScreen();
        for (const char *name :
             {"db_biahao", "db_pinming", "db_banchi", "db_by9", "Edit42", "db_jhdh", "db_ninzen", "db_zaze"})
            setText(*f, name, QStringLiteral("9"));
        f->findChild<QComboBox *>(QStringLiteral("db_pinming"))->setFocus();
        f->cancelEntry();
        for (const char *name :
             {"db_biahao", "db_pinming", "db_banchi", "db_by9", "Edit42", "db_jhdh", "db_ninzen", "db_zaze"})
            QVERIFY2(text(*f, name).isEmpty(), name);
        // Goods weight is reset to 0, as with a new entry.
        QCOMPARE(text(*f, "db_hwzl"), QStringLiteral("0"));
        // Cancel leaves focus in the field that had it, not in the plate box.
        QVERIFY(f->findChild<QComboBox *>(QStringLiteral("db_pinming"))->hasFocus());
    }

    // Closing with nothing entered passes silently; with a plate entered it asks, and the queued
    // answer decides.
    void closingWithAnUnsavedEntryAsks()
    {
        auto f = openScreen();
        QVERIFY(f->close()); // nothing entered: no question
        QVERIFY(MessageLayer::shownTexts().isEmpty());

        // A second screen is opened because the first was already closed.
        f = openScreen();
        f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A1"));
        // The answer is queued before `close` so the question is answered without a visible
        // dialog; No refuses the close and the screen stays shown.
        MessageLayer::queueAnswer(QMessageBox::No);
        QVERIFY(!f->close());
        QVERIFY(f->isVisible());
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("当前有未保存记录，你确定退出吗？")});
        // Yes lets the same close go through and the screen is hidden.
        MessageLayer::queueAnswer(QMessageBox::Yes);
        QVERIFY(f->close());
        QVERIFY(!f->isVisible());
    }
};

// Builds the test executable's `main` for this class. The moc include that follows is needed
// because the `Q_OBJECT` class is declared in this .cpp file.
QTEST_MAIN(TestWeighingScreenEntry)
#include "test_weighingscreenentry.moc"

/*
 * Qt Test cases for the query-conditions dialog and for the QueryConditions functions that build
 * its SQL. Before each test, init sets up a fresh program-folder fixture and connects it, inserts
 * six weighing records around today into DICT_CZJL_first plus a province list and one supplier,
 * and loads captions into m_list. The pure-function tests compare conditionTerms, statement and
 * pickedValue with exact SQL text, binds and values. The dialog tests open a QueryConditionsForm
 * on m_list and m_records, drive its switches, boxes and buttons, then check the tickets that land
 * in m_records against a rerun of the statement the form recorded. Tests that go through
 * ShowQueryConditions or the lookup picker install a ModalRunner callback that acts on the dialog
 * it receives and returns its result.
 */
#include "controls.h"
#include "frame/datamodule.h"
#include "frame/forms/comboitemlist.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "typing.h"
#include "weighing/records/queryconditions.h"
#include "weighing/screen/queryconditionsform.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTest>
#include <QTimeEdit>

#include <memory>

using QueryConditions::Conditions;
using QueryConditions::FieldCondition;
using QueryConditions::RecordRange;
using QueryConditions::TimeRange;
// Registers Conditions as a metatype so QTest::addColumn<Conditions> and QFETCH can carry whole
// condition sets through data rows.
Q_DECLARE_METATYPE(Conditions)

namespace {

// Builds date text in the same yyyy-MM-dd form the records store and the binds expect, so test
// data and expected binds match character for character; day(-1) is yesterday and day(1) is
// tomorrow.
QString day(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// Finds a column's position in fieldRows() with a linear scan and returns -1 when no row has that
// column; the tests use the result directly as an index into fields and as a row argument to the
// form.
int rowOf(const QString &column)
{
    const QList<QueryConditions::FieldRow> &rows = QueryConditions::fieldRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).column == column)
            return i;
    }
    return -1;
}

// The fields of the dialog as a fresh one holds them: the plate and the ticket number on, the rest off.
QList<FieldCondition> freshFields()
{
    QList<FieldCondition> fields;
    // In the data rows below, the second member marks a row as shown, the third switches it on,
    // the fourth joins it with "or", and the last is its value, so every row here is shown, joins
    // with "and" and is empty.
    for (const QueryConditions::FieldRow &row : QueryConditions::fieldRows())
        fields.append({row.column,
                       true,
                       row.column == QStringLiteral("车号") || row.column == QStringLiteral("磅单号"),
                       false,
                       {}});
    return fields;
}

// A default Conditions with fresh fields; the "nothing on" row shows that it yields only the
// non-empty-ticket term.
Conditions noRange()
{
    Conditions c;
    c.fields = freshFields();
    return c;
}

// A range switched on for the whole of one date; for today it binds "yyyy-MM-dd 00:00:00" and
// "yyyy-MM-dd 23:59:59", so both ends of the day are inclusive.
TimeRange wholeDay(const QDate &date)
{
    return {true, date, QTime(0, 0, 0), date, QTime(23, 59, 59)};
}

} // namespace

// Weighing records of the working table: tickets T1..T6 at the edges of today and of the days around it.
class TestQueryConditions : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Owned here; each openForm call replaces the earlier form, which destroys it.
    std::unique_ptr<QueryConditionsForm> m_form;
    ListSource m_list;           // the list the dialog narrows, as its caller hands it in
    WindowedListModel m_records; // the caller's list model, where the narrowed list shows

    // Writes one record; 称重日期 takes the first ten characters of the weighing time, which is its
    // date part. secondWeighed defaults to an empty string, so only records given a second time
    // can match a range on 称重时间2.
    void addRecord(const QString &ticket, const QString &weighed, const QString &plate,
                   const QString &supplier, const QString &done, const QString &secondWeighed = {})
    {
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL_first (磅单号, 称重时间1, 称重时间2, 称重日期, 车号, "
                           "供货单位, 是否完成) "
                           "values (?, ?, ?, ?, ?, ?, ?)"),
            {ticket, weighed, secondWeighed, weighed.left(10), plate, supplier, done});
    }
    // Builds a new dialog over the current m_list and m_records, so any change to m_list must come
    // before this call.
    QueryConditionsForm *openForm()
    {
        m_form = std::make_unique<QueryConditionsForm>(m_list, &m_records);
        return m_form.get();
    }
    // Typed lookup of a child of the current form by object name, used for every widget check
    // below.
    template <typename T> T *control(const char *name) { return requireControl<T>(*m_form, name); }
    // The listed tickets, in the order the list shows them.
    QStringList listedTickets()
    {
        // Collects the 磅单号 column of the caller's model, which is where the dialog puts the
        // narrowed list.
        WindowedListModel *list = &m_records;
        const int column = list->record().indexOf(QStringLiteral("磅单号"));
        QStringList tickets;
        for (int row = 0; row < list->rowCount(); ++row)
            tickets << list->index(row, column).data().toString();
        // Sorting makes the comparison independent of the row order, and the untitled record's
        // empty ticket sorts ahead of "T1".
        tickets.sort();
        return tickets;
    }
    // Runs the form's recorded statement again on the main connection with its binds and collects
    // the tickets sorted, so a test can check that the recorded condition alone reproduces what
    // was listed.
    QStringList rerunTickets()
    {
        QSqlQuery q(DM().mainConnect());
        QString error;
        // A failed run only logs a warning; the query then yields no rows, so the test fails on
        // the comparison instead of stopping here.
        if (!execBound(q, m_form->condition().statement.sql, m_form->condition().statement.binds, &error))
            qWarning("%s", qPrintable(error));
        QStringList tickets;
        const int column = q.record().indexOf(QStringLiteral("磅单号"));
        while (q.next())
            tickets << q.value(column).toString();
        tickets.sort();
        return tickets;
    }

private slots:
    // The records sit on the edges of today: T1 is one second before it, T2 is its first second,
    // T4 its last second and T5 the first second of tomorrow, so each range test shows whether
    // both bounds are inclusive.
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        addRecord(QStringLiteral("T1"), day(-1) + QStringLiteral(" 23:59:59"), QStringLiteral("苏A1"),
                  QStringLiteral("甲公司"), QStringLiteral("是"));
        addRecord(QStringLiteral("T2"), day() + QStringLiteral(" 00:00:00"), QStringLiteral("苏A1"),
                  QStringLiteral("乙公司"), QStringLiteral("是"));
        // T3 is the only record with a second weighing time, 13:00 today, and it is unfinished,
        // which the second-range and finished tests rely on.
        addRecord(QStringLiteral("T3"), day() + QStringLiteral(" 12:00:00"), QStringLiteral("苏B2"),
                  QStringLiteral("乙公司"), QStringLiteral("否"), day() + QStringLiteral(" 13:00:00"));
        // A plate with an apostrophe checks that values reach the database as binds rather than as
        // SQL text.
        addRecord(QStringLiteral("T4"), day() + QStringLiteral(" 23:59:59"), QStringLiteral("O'Neil"),
                  QStringLiteral("甲公司"), QStringLiteral("否"));
        addRecord(QStringLiteral("T5"), day(1) + QStringLiteral(" 00:00:00"), QStringLiteral("苏A1"),
                  QStringLiteral("甲公司"), QStringLiteral("是"));
        // A record with an empty ticket: the "磅单号 <>''" term drops it, but it shows whenever a
        // range term is used instead.
        addRecord(QString(), day() + QStringLiteral(" 09:00:00"), QStringLiteral("苏A1"),
                  QStringLiteral("甲公司"), QStringLiteral("是"));
        // Two provinces, so the plate box lists exactly two entries, with "苏" first.
        SqlKit::exec(QStringLiteral(
            "insert into Dict_SSJC (省市名称, 省市简称) values ('江苏', '苏'), ('浙江', '浙')"));
        // One supplier, so the supplier box lists one name until a test adds more.
        SqlKit::exec(QStringLiteral(
            "insert into Dict_DWName (编码, 供货单位, 助记符) values ('01', '甲公司', 'JGS')"));
        m_list = ListSource();
        m_list.table = QStringLiteral("DICT_CZJL_first");
        m_list.orderColumn = QStringLiteral("流水号");
        // Fills m_list's columns and titles from the captions for its table; later tests compare
        // the model's column count with m_list.columns.
        QVERIFY(LoadFieldCaptions(m_list.table, &m_list));
        // Clears messages left over from earlier tests so the message counts below start at zero.
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        // The form goes first because it was built over m_list and m_records. The runner is reset
        // because the lambdas capture locals of the finished test by reference. The model is
        // cleared before the folder, and with it the database, goes away.
        m_form.reset();
        ModalRunner::setRunner({});
        m_records.clear();
        m_folder.reset();
    }

    // Each row gives a Conditions value and the exact WHERE text and binds conditionTerms must
    // produce, including the spacing.
    void termsFollowTheControls_data()
    {
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        const QDate today = QDate::currentDate();
        const QString from = day() + QStringLiteral(" 00:00:00");
        const QString to = day() + QStringLiteral(" 23:59:59");

        // With a range on, its two terms replace the non-empty-ticket term completely.
        Conditions c = noRange();
        c.range1 = wholeDay(today);
        QTest::newRow("first range") << c << QStringLiteral("称重时间1 >= ? and 称重时间1 <= ?")
                                     << QVariantList{from, to};

        c = noRange();
        // Nothing switched on leaves only the guard against empty tickets, with its leading and
        // trailing spaces.
        QTest::newRow("nothing on") << c << QStringLiteral("  磅单号 <>'' ") << QVariantList{};

        c = noRange();
        c.lowerOn = c.upperOn = true;
        // The padded lower bound " T2 " is bound trimmed, as "T2".
        c.lower = QStringLiteral(" T2 ");
        c.upper = QStringLiteral("T4");
        QTest::newRow("both bounds") << c << QStringLiteral("磅单号 >= ? and 磅单号 <= ?")
                                     << QVariantList{QStringLiteral("T2"), QStringLiteral("T4")};

        c = noRange();
        c.upperOn = true;
        c.lowerOn = true;
        // A bound made only of blanks adds no term even when switched on, so only the upper bound
        // remains.
        c.lower = QStringLiteral("   ");
        c.upper = QStringLiteral("T4");
        QTest::newRow("blank lower bound")
            << c << QStringLiteral("磅单号 <= ?") << QVariantList{QStringLiteral("T4")};

        c = noRange();
        c.range1 = wholeDay(today);
        // The second range crosses midnight, from 08:00:00 today to 07:59:59 tomorrow. Its terms
        // on 称重时间2 come after the first range's terms and before the ticket bound.
        c.range2 = {true, today, QTime(8, 0, 0), today.addDays(1), QTime(7, 59, 59)};
        c.lowerOn = true;
        c.lower = QStringLiteral("T1");
        QTest::newRow("two ranges and a bound")
            << c
            << QStringLiteral(
                   "称重时间1 >= ? and 称重时间1 <= ? and 称重时间2 >= ? and 称重时间2 <= ? and 磅单号 >= ?")
            << QVariantList{from, to, day() + QStringLiteral(" 08:00:00"),
                            day(1) + QStringLiteral(" 07:59:59"), QStringLiteral("T1")};

        c = noRange();
        c.range1 = wholeDay(today);
        // The end date is taken as set: moving it two days ahead binds day(2) with 23:59:59.
        c.range1.toDate = today.addDays(2);
        QTest::newRow("end as shown") << c << QStringLiteral("称重时间1 >= ? and 称重时间1 <= ?")
                                      << QVariantList{from, day(2) + QStringLiteral(" 23:59:59")};

        c = noRange();
        c.fields[rowOf(QStringLiteral("车号"))].value = QStringLiteral(" 苏A1 ");
        // The supplier row is switched on with "or". Its term and the finished term follow the
        // plate term, so SQL's precedence of "and" over "or" ties 是否完成 to the supplier alternative
        // only.
        c.fields[rowOf(QStringLiteral("供货单位"))] = {QStringLiteral("供货单位"), true, true, true,
                                                       QStringLiteral("乙公司")};
        c.records = RecordRange::Finished;
        QTest::newRow("or row and finished")
            << c << QStringLiteral("  磅单号 <>''  and 车号 = ? or 供货单位 = ? and 是否完成 = ?")
            << QVariantList{QStringLiteral("苏A1"), QStringLiteral("乙公司"), QStringLiteral("是")};

        c = noRange();
        // A blank value, a hidden row that is on and holds a value, and a shown row that is off
        // but holds a value all add nothing. Unfinished binds "否".
        c.fields[rowOf(QStringLiteral("车号"))].value = QStringLiteral("   ");
        c.fields[rowOf(QStringLiteral("品名"))] = {QStringLiteral("品名"), false, true, false,
                                                   QStringLiteral("煤")};
        c.fields[rowOf(QStringLiteral("规格"))] = {QStringLiteral("规格"), true, false, false,
                                                   QStringLiteral("Φ12")};
        c.records = RecordRange::Unfinished;
        QTest::newRow("blank, hidden and off rows")
            << c << QStringLiteral("  磅单号 <>''  and 是否完成 = ?") << QVariantList{QStringLiteral("否")};

        c = noRange();
        // A column that is not among fieldRows adds no term, whatever its text or switches.
        c.fields.append({QStringLiteral("1=1 or 车号"), true, true, false, QStringLiteral("x")});
        QTest::newRow("unknown column") << c << QStringLiteral("  磅单号 <>'' ") << QVariantList{};

        c = noRange();
        // The ticket row's value adds an equality term beside the non-empty-ticket guard.
        c.fields[rowOf(QStringLiteral("磅单号"))].value = QStringLiteral("T3");
        QTest::newRow("ticket row") << c << QStringLiteral("  磅单号 <>''  and 磅单号 = ?")
                                    << QVariantList{QStringLiteral("T3")};
    }
    void termsFollowTheControls()
    {
        QFETCH(Conditions, conditions);
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        const BoundStatement terms = QueryConditions::conditionTerms(conditions);
        QCOMPARE(terms.sql, sql);
        QCOMPARE(terms.binds, binds);
        // Every bind must be a QString, so the times are bound as text like the stored values and
        // not as date-time values.
        for (const QVariant &v : terms.binds)
            QCOMPARE(v.typeId(), QMetaType::QString);
    }

    // A column missing from the table is dropped together with its caption. Captions are
    // double-quoted with inner quotes doubled, so 车"号 becomes "车""号", and the select list has no
    // spaces after its commas.
    void statementListsTheRealColumnsUnderQuotedCaptions()
    {
        const BoundStatement s = QueryConditions::statement(
            DM().mainConnect(), QStringLiteral("DICT_CZJL"),
            {QStringLiteral("磅单号"), QStringLiteral("没有的列"), QStringLiteral("车号")},
            {QStringLiteral("单号"), QStringLiteral("x"), QStringLiteral("车\"号")}, noRange());
        QCOMPARE(s.sql,
                 QStringLiteral(
                     "select 磅单号 as \"单号\",车号 as \"车\"\"号\" from DICT_CZJL where   磅单号 <>'' "));
    }

    // Operator and goods picks are cut at the first slash and trimmed, so " 张三/班长/甲 " gives "张三"
    // and " 李四 " gives "李四". The supplier row keeps the whole text, spaces included.
    void pickedValuesAreCutAtTheirSlash_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("operator") << "司磅员1"
                                  << " 张三/班长/甲 "
                                  << "张三";
        QTest::newRow("operator without slash") << "司磅员2"
                                                << " 李四 "
                                                << "李四";
        QTest::newRow("goods") << "品名"
                               << "螺纹钢/25"
                               << "螺纹钢";
        QTest::newRow("supplier keeps it") << "供货单位"
                                           << " 甲/乙 "
                                           << " 甲/乙 ";
    }
    void pickedValuesAreCutAtTheirSlash()
    {
        QFETCH(QString, column);
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(QueryConditions::pickedValue(QueryConditions::fieldRows().at(rowOf(column)), result),
                 expected);
    }

    // A fresh dialog has all four dates at today, the first range on, and the second range, ticket
    // edits, supplier box and operator box off. The plate and ticket rows are on, all records are
    // selected, switched-off edits are grey, and every join button reads "且".
    void opensAsDesigned()
    {
        openForm();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("查询条件"));
        QCOMPARE(m_form->objectName(), QStringLiteral("fmzhacx"));
        for (const char *date : {"dtpDateFr", "dtpDatestop", "dtpDateFr2", "dtpDatestop2"})
            QCOMPARE(control<QDateEdit>(date)->date(), QDate::currentDate());
        QCOMPARE(control<QTimeEdit>("dtptimeFr")->time(), QTime(0, 0, 0));
        QCOMPARE(control<QTimeEdit>("dtptimestop2")->time(), QTime(23, 59, 59));
        QVERIFY(control<QDateEdit>("dtpDateFr")->isEnabled());
        for (const char *off : {"dtpDateFr2", "dtptimeFr2", "dtpDatestop2", "dtptimestop2", "edt_qzdh",
                                "edt_zzdh", "db_ghdw", "db_jsy"})
            QVERIFY2(!control<QWidget>(off)->isEnabled(), off);
        QVERIFY(control<QLineEdit>("edt_bdh")->isEnabled());
        QVERIFY(control<QComboBox>("db_biahao")->isEnabled());
        QVERIFY(control<QRadioButton>("spt_qbjl")->isChecked());
        QCOMPARE(control<QLineEdit>("edt_qzdh")->palette().color(QPalette::Base), QColor(192, 192, 192));
        for (const QueryConditions::FieldRow &row : QueryConditions::fieldRows())
            QCOMPARE(control<QPushButton>(row.toggle.toUtf8().constData())->text(), QStringLiteral("且"));
        // The lists offer their rows once a box is used, but no box starts with a value.
        auto *plate = control<QComboBox>("db_biahao");
        QCOMPARE(plate->count(), 0);
        // The plate box reads its list only when it is used: it holds 0 entries before the click
        // and the 2 provinces after it, with no entry selected.
        QTest::mouseClick(plate->lineEdit(), Qt::LeftButton);
        QCOMPARE(plate->count(), 2);
        QCOMPARE(plate->itemText(0), QStringLiteral("苏"));
        QVERIFY(plate->currentText().isEmpty());
        for (const char *off : {"db_ghdw", "db_jsy"})
            ComboItemList::of(control<QComboBox>(off))->ensureRead(); // disabled: no click reaches them
        QCOMPARE(control<QComboBox>("db_ghdw")->count(), 1);
        QCOMPARE(control<QComboBox>("db_jsy")->count(), 0);
    }

    // The dialog is shown and used as the operator uses it: the supplier row switched on by a click on
    // its label, the box clicked, the value typed into the focused box and completed from the box's list
    // as an editable box completes, then 确定 clicked.
    void typedValuesCompleteFromTheBoxList_data()
    {
        // Supplier matches are limited to today's range. "甲" completes to 甲公司 and lists the
        // untitled record and T4, because T1 and T5 are outside today. "ac" shows "acme" and finds
        // T6's Acme. "乙公司" stays as typed and gives T2 and T3. "甲公司二" matches nothing.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("tickets");
        QTest::newRow("first character of a listed name") << QStringLiteral("甲") << QStringLiteral("甲公司")
                                                          << QStringList{QString(), QStringLiteral("T4")};
        QTest::newRow("lower case of a listed name")
            << QStringLiteral("ac") << QStringLiteral("acme") << QStringList{QStringLiteral("T6")};
        QTest::newRow("a name the list does not hold")
            << QStringLiteral("乙公司") << QStringLiteral("乙公司")
            << QStringList{QStringLiteral("T2"), QStringLiteral("T3")};
        QTest::newRow("past the listed name")
            << QStringLiteral("甲公司二") << QStringLiteral("甲公司二") << QStringList{};
    }
    void typedValuesCompleteFromTheBoxList()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, tickets);
        // A second supplier with a mixed-case name and a record T6 for it today, so completion has
        // a name whose case differs from the typed text.
        SqlKit::exec(
            QStringLiteral("insert into Dict_DWName (编码, 供货单位, 助记符) values ('02', 'Acme', 'AC')"));
        addRecord(QStringLiteral("T6"), day() + QStringLiteral(" 10:00:00"), QStringLiteral("苏C3"),
                  QStringLiteral("Acme"), QStringLiteral("是"));
        openForm();
        // The window must be exposed and active before the simulated clicks and keys reach the
        // focused box.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        auto *supplier = control<QComboBox>("db_ghdw");
        // A click on the row's label button switches the supplier row on and enables its box.
        QTest::mouseClick(control<QPushButton>("sp_hydw"), Qt::LeftButton);
        QVERIFY(supplier->isEnabled());
        QTest::mouseClick(supplier->lineEdit(), Qt::LeftButton);
        // Waits for the click on the box's line edit to move focus, since the typed keys go to
        // whatever has focus.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(supplier));
        typeIntoFocus(typed);
        QCOMPARE(supplier->currentText(), shown);
        // The completed remainder is left selected: typing "甲" shows "甲公司" with "公司" selected.
        QCOMPARE(supplier->lineEdit()->selectedText(), shown.mid(typed.size()));
        // BitBtn2 is the OK button; the dialog must end Accepted and the list and the rerun must
        // agree.
        QTest::mouseClick(control<QPushButton>("BitBtn2"), Qt::LeftButton);
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(listedTickets(), tickets);
        QCOMPARE(rerunTickets(), tickets);
    }

    // Captions and shown rows come from dict_sz rows for DICT_CZJL even though the list is
    // DICT_CZJL_first. The padded " 供应商 " is shown trimmed, the _first table's caption for 车号 is
    // ignored, a bz of '×' hides the 品名 row, and deleting the 货位 entry hides its row while its
    // button keeps the text "货位".
    void captionsAndShownRowsComeFromTheFinishedRecords()
    {
        SqlKit::exec(QStringLiteral("update dict_sz set jdzwmc=? where bm='DICT_CZJL' and jdywmc='供货单位'"),
                     {QStringLiteral(" 供应商 ")});
        SqlKit::exec(QStringLiteral(
            "update dict_sz set jdzwmc='未完成表标题' where bm='DICT_CZJL_first' and jdywmc='车号'"));
        SqlKit::exec(QStringLiteral("update dict_sz set bz='×' where bm='DICT_CZJL' and jdywmc='品名'"));
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm='DICT_CZJL' and jdywmc='货位'"));
        openForm();
        QCOMPARE(control<QPushButton>("sp_hydw")->text(), QStringLiteral("供应商"));
        QCOMPARE(control<QPushButton>("sp_ch")->text(), QStringLiteral("车号"));
        QCOMPARE(control<QPushButton>("sp_hw")->text(), QStringLiteral("货位"));
        for (const char *hidden :
             {"sp_hhmc", "spt_hwmc", "db_pinming", "spb_hw", "sp_hw", "db_hw", "spb_hwmc"})
            QVERIFY2(control<QWidget>(hidden)->isHidden(), hidden);
        QVERIFY(!control<QWidget>("db_ghdw")->isHidden());
        QVERIFY(!control<QWidget>("edt_bdh")->isHidden());

        // A hidden row adds nothing, even switched on and holding text.
        m_form->switchField(rowOf(QStringLiteral("品名")));
        m_form->setBoxText(rowOf(QStringLiteral("品名")), QStringLiteral("煤"));
        m_form->applyConditions();
        QVERIFY(!m_form->condition().statement.sql.contains(QStringLiteral("品名 = ?")));
        QVERIFY(!m_form->condition().statement.binds.contains(QStringLiteral("煤")));
    }

    // Untouched, the dialog uses today's whole-day range: the untitled record, T2, T3 and T4 are
    // listed, while T1 and T5, one second outside, are not. The statement ends with the two range
    // terms only, the model has m_list's columns, no message is shown, and rerun is set.
    void okUntouchedListsTodaysRecords()
    {
        openForm();
        m_form->applyConditions();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QVERIFY(MessageLayer::shown().isEmpty());
        QCOMPARE(listedTickets(),
                 (QStringList{QString(), QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4")}));
        QCOMPARE(m_records.record().count(), m_list.columns.size());
        QVERIFY(m_form->condition().statement.sql.endsWith(
            QStringLiteral(" from DICT_CZJL_first where 称重时间1 >= ? and 称重时间1 <= ?")));
        QCOMPARE(m_form->condition().statement.binds,
                 (QVariantList{day() + QStringLiteral(" 00:00:00"), day() + QStringLiteral(" 23:59:59")}));
        QVERIFY(m_form->condition().rerun);
        QCOMPARE(rerunTickets(), listedTickets());
    }

    // Switching either ticket bound on switches the first range off. The "to" edit gets back the
    // application's normal base colour, and its padded " T4 " is trimmed, so the text comparison
    // lists T2, T3 and T4.
    void ticketBoundsWithoutRange()
    {
        openForm();
        m_form->switchTicketFrom();
        m_form->switchTicketTo();
        QVERIFY(!control<QWidget>("dtpDateFr")->isEnabled());
        QVERIFY(control<QLineEdit>("edt_zzdh")->isEnabled());
        QCOMPARE(control<QLineEdit>("edt_zzdh")->palette().color(QPalette::Base),
                 QGuiApplication::palette().color(QPalette::Base));
        control<QLineEdit>("edt_qzdh")->setText(QStringLiteral("T2"));
        control<QLineEdit>("edt_zzdh")->setText(QStringLiteral(" T4 "));
        m_form->applyConditions();
        QCOMPARE(listedTickets(),
                 (QStringList{QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4")}));

        // Switching a bound off again brings the eight pickers back.
        m_form->switchTicketFrom();
        QVERIFY(!control<QLineEdit>("edt_qzdh")->isEnabled());
        QVERIFY(control<QWidget>("dtptimestop2")->isEnabled());
    }

    // Switching the first range off enables the ticket edit but leaves it grey. With nothing on,
    // only the non-empty-ticket guard applies, so T1 to T5 are listed at any date and the untitled
    // record is not.
    void everythingOffListsAllNumberedTickets()
    {
        openForm();
        m_form->switchTimeFrom1();
        QVERIFY(!control<QWidget>("dtpDateFr")->isEnabled());
        QVERIFY(!control<QWidget>("dtptimeFr")->isEnabled());
        QVERIFY(control<QLineEdit>("edt_qzdh")->isEnabled());
        // The range buttons switch the edits without colouring them.
        QCOMPARE(control<QLineEdit>("edt_qzdh")->palette().color(QPalette::Base), QColor(192, 192, 192));
        m_form->applyConditions();
        QCOMPARE(listedTickets(),
                 (QStringList{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                              QStringLiteral("T4"), QStringLiteral("T5")}));
        QVERIFY(m_form->condition().statement.sql.endsWith(QStringLiteral(" where   磅单号 <>'' ")));
    }

    // Disabling the end picker does not drop its value: the range runs from today 00:00:00 to
    // tomorrow 23:59:59, so T5, at tomorrow 00:00:00, joins today's four records.
    void rangeEndSwitchedOffStillCounts()
    {
        openForm();
        control<QDateEdit>("dtpDatestop")->setDate(QDate::currentDate().addDays(1));
        m_form->switchTimeTo1();
        QVERIFY(!control<QWidget>("dtpDatestop")->isEnabled());
        m_form->applyConditions();
        QCOMPARE(listedTickets(), (QStringList{QString(), QStringLiteral("T2"), QStringLiteral("T3"),
                                               QStringLiteral("T4"), QStringLiteral("T5")}));
    }

    // The second range defaults to today on 称重时间2. Other records hold an empty second time, and an
    // empty string sorts below any date text, so only T3, weighed again at 13:00, passes.
    void secondRangeAlone()
    {
        openForm();
        m_form->switchTimeFrom1();
        m_form->switchTimeFrom2();
        QVERIFY(control<QWidget>("dtpDateFr2")->isEnabled());
        m_form->applyConditions();
        QCOMPARE(listedTickets(), QStringList{QStringLiteral("T3")});
    }

    // The plate term follows the range terms and the supplier term comes after "or": today's 苏A1
    // records (the untitled one and T2) plus 乙公司 at any time (T2 and T3).
    void plateOrSupplier()
    {
        openForm();
        m_form->setBoxText(rowOf(QStringLiteral("车号")), QStringLiteral("苏A1"));
        m_form->switchField(rowOf(QStringLiteral("供货单位")));
        QVERIFY(control<QWidget>("db_ghdw")->isEnabled());
        m_form->switchAndOr(rowOf(QStringLiteral("供货单位")));
        QCOMPARE(control<QPushButton>("spt_ghdw")->text(), QStringLiteral("或"));
        m_form->setBoxText(rowOf(QStringLiteral("供货单位")), QStringLiteral("乙公司"));
        m_form->applyConditions();
        // The plate within today's range, or the supplier at any time.
        QCOMPARE(listedTickets(), (QStringList{QString(), QStringLiteral("T2"), QStringLiteral("T3")}));

        // 完成 binds to the supplier's alternative only.
        openForm();
        m_form->setBoxText(rowOf(QStringLiteral("车号")), QStringLiteral("苏A1"));
        m_form->switchField(rowOf(QStringLiteral("供货单位")));
        m_form->switchAndOr(rowOf(QStringLiteral("供货单位")));
        m_form->setBoxText(rowOf(QStringLiteral("供货单位")), QStringLiteral("乙公司"));
        control<QRadioButton>("spt_wc")->setChecked(true);
        m_form->applyConditions();
        QCOMPARE(listedTickets(), (QStringList{QString(), QStringLiteral("T2")}));
        QCOMPARE(rerunTickets(), listedTickets());
    }

    // Today's unfinished record with plate O'Neil is T4 alone, and the apostrophe never appears in
    // the SQL text because the value is bound.
    void unfinishedAndQuotedValues()
    {
        openForm();
        m_form->setBoxText(rowOf(QStringLiteral("车号")), QStringLiteral("O'Neil"));
        control<QRadioButton>("spt_mwc")->setChecked(true);
        m_form->applyConditions();
        QCOMPARE(listedTickets(), QStringList{QStringLiteral("T4")});
        QVERIFY(!m_form->condition().statement.sql.contains(QStringLiteral("O'Neil")));
    }

    // The plate row starts on, so one switch turns it off and greys its box. Its text is then
    // ignored and all four of today's records remain.
    void offBoxAddsNothing()
    {
        openForm();
        m_form->setBoxText(rowOf(QStringLiteral("车号")), QStringLiteral("苏B2"));
        m_form->switchField(rowOf(QStringLiteral("车号")));
        QVERIFY(!control<QWidget>("db_biahao")->isEnabled());
        QCOMPARE(control<QWidget>("db_biahao")->palette().color(QPalette::Base), QColor(192, 192, 192));
        m_form->applyConditions();
        QCOMPARE(listedTickets().size(), 4);
    }

    // An operator whose name carries a slash and padding, with dict_sz rows marking both Operator
    // columns as shown (√) for the lookup list.
    void pickerPutsTheChosenNameCut()
    {
        SqlKit::exec(QStringLiteral("insert into Operator (OpNo, OpName) values ('0101', ' 张三/班长 ')"));
        SqlKit::exec(
            QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz) values "
                           "('Operator', 'OpNo', '编号', 1, '√'), ('Operator', 'OpName', '姓名', 2, '√')"));
        QString table;
        // The runner stands in for the user: it records which table the lookup was opened on,
        // selects the row whose first column is "0101", and chooses it.
        ModalRunner::setRunner([&table](QDialog &dialog) {
            auto &lookup = dynamic_cast<LookupListForm &>(dialog);
            table = lookup.request().table;
            const int row = LookupList::findRow(*lookup.model(), 0, QStringLiteral("0101"));
            lookup.setCurrentRow(row);
            lookup.chooseCurrentRow();
            return lookup.result();
        });
        openForm();
        m_form->pickFieldValue(rowOf(QStringLiteral("司磅员1")));
        QCOMPARE(table, QStringLiteral("Operator"));
        // The chosen " 张三/班长 " arrives cut at the slash and trimmed.
        QCOMPARE(m_form->boxText(rowOf(QStringLiteral("司磅员1"))), QStringLiteral("张三"));
    }

    void pickerClosedWithoutChoiceKeepsTheBox()
    {
        QString table;
        // The runner records the lookup's table and closes the lookup without a choice, so the box
        // must keep what was typed; the supplier lookup reads Dict_DWName.
        ModalRunner::setRunner([&table](QDialog &dialog) {
            table = dynamic_cast<LookupListForm &>(dialog).request().table;
            dialog.reject();
            return dialog.result();
        });
        openForm();
        m_form->setBoxText(rowOf(QStringLiteral("供货单位")), QStringLiteral("typed"));
        m_form->pickFieldValue(rowOf(QStringLiteral("供货单位")));
        QCOMPARE(m_form->boxText(rowOf(QStringLiteral("供货单位"))), QStringLiteral("typed"));
        QCOMPARE(table, QStringLiteral("Dict_DWName"));
    }

    // With no columns, the statement starts "select  from" with two spaces and the database
    // rejects it. One message is shown and the model ends with no rows or columns, yet the dialog
    // still accepts and records the statement with its two range binds and rerun set.
    void rejectedStatementIsShownAndStillRecorded()
    {
        m_list.columns.clear();
        m_list.titles.clear();
        openForm();
        m_form->applyConditions();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(MessageLayer::shown().size(), 1);
        QCOMPARE(m_records.rowCount(), 0);
        QCOMPARE(m_records.record().count(), 0);
        QVERIFY(m_form->condition().statement.sql.startsWith(
            QStringLiteral("select  from DICT_CZJL_first where ")));
        QCOMPARE(m_form->condition().statement.binds.size(), 2);
        QVERIFY(m_form->condition().rerun);
    }

    void cancelChangesNothing()
    {
        // The model already lists T1, and condition is filled with non-empty values, so a cancel
        // that left either untouched would be visible.
        QVERIFY(m_records.openStatement(
            DM().mainConnect(), QStringLiteral("select 磅单号 from DICT_CZJL_first where 磅单号='T1'")));
        LastCondition condition{{QStringLiteral("earlier"), {}}, true};
        ModalRunner::setRunner([&condition](QDialog &dialog) {
            // BitBtn1 is the cancel button. After it, the form's condition is empty with rerun
            // off, ShowQueryConditions returns Rejected, and the caller's list still shows T1.
            dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
            condition = dynamic_cast<QueryConditionsForm &>(dialog).condition();
            return dialog.result();
        });
        QCOMPARE(ShowQueryConditions(nullptr, m_list, &m_records), int(QDialog::Rejected));
        QCOMPARE(listedTickets(), QStringList{QStringLiteral("T1")});
        QVERIFY(condition.statement.sql.isEmpty());
        QVERIFY(!condition.rerun);
    }

    void finishedRecordsTable()
    {
        // A finished record in DICT_CZJL. Switching m_list to that table and reloading captions
        // makes the dialog query it, so only F1 is listed and none of the DICT_CZJL_first records
        // appear.
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL (磅单号, 称重时间1, 是否完成) values ('F1', ?, '是')"),
            {day() + QStringLiteral(" 10:00:00")});
        m_list.table = QStringLiteral("DICT_CZJL");
        QVERIFY(LoadFieldCaptions(m_list.table, &m_list));
        ModalRunner::setRunner([](QDialog &dialog) {
            dialog.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
            return dialog.result();
        });
        QCOMPARE(ShowQueryConditions(nullptr, m_list, &m_records), int(QDialog::Accepted));
        QCOMPARE(listedTickets(), QStringList{QStringLiteral("F1")});
    }
};

// Builds the application object and runs the private slots as tests. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestQueryConditions)
#include "test_queryconditions.moc"

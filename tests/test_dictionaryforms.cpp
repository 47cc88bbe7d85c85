/*
 * Drives the dictionary forms offscreen and checks what they show, what they store and what they
 * log. Before each test, init connects a fresh ProgramFolderFixture, sets the current operator in
 * Shared() and clears the recorded messages. A test then opens a DictionaryForm for one Member
 * through open(), which keeps it in m_form, so the helpers edit, fillAll and listRow follow the
 * latest open. Dialogs are answered through ModalRunner::setRunner. Answers to questions are
 * queued with MessageLayer::queueAnswer before the call that asks them. Results are read back with
 * SqlKit counts and values, MessageLayer::shownTexts and OperatorRows log counts.
 */
#include "frame/datamodule.h"
#include "frame/forms/columnchooserform.h"
#include "frame/forms/finddialogform.h"
#include "frame/forms/modalrunner.h"
#include "frame/loadedrow.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "masterdata/boxlistform.h"
#include "masterdata/dictionaryform.h"
#include "masterdata/dictionarymembers.h"
#include "masterdata/goodsspecpanel.h"
#include "platform/gridexport.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"

#include "operatorrows.h"
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "typing.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <iterator>
#include <memory>

using namespace Dictionary;

namespace {
// Ties a test row name to a MainWindow slot and to the object name of the dialog that slot should
// pass to the modal runner.
struct Handler
{
    const char *name;
    // A MainWindow member taking no arguments, called with .* on a live window in
    // mainWindowOpensEachForm.
    void (MainWindow::*handler)();
    // The expected names are the form classes without their first letter: everyMemberListsItsTable
    // checks objectName() == formClass.mid(1), so "Tssjcsz" opens as "ssjcsz".
    const char *objectName;
};
// Fourteen entries. mainWindowOpensEachForm_data loops over std::size(KHandlers), so each added
// entry becomes another test row without further changes.
const Handler KHandlers[] = {{"C17", &MainWindow::openProvinceAbbreviations, "ssjcsz"},
                             {"C1", &MainWindow::openSuppliers, "fmghdw"},
                             {"C2", &MainWindow::openCarriers, "fmhwdw"},
                             {"C3", &MainWindow::openAgents, "fmunithydw"},
                             {"C4", &MainWindow::openConsignees, "fmunitthdw"},
                             {"C6", &MainWindow::openGoodsNames, "fmunitywlx"},
                             {"C7", &MainWindow::openBusinessTypes, "fmunithwmc"},
                             {"C9", &MainWindow::openStorageLocations, "fmunithwxx"},
                             {"C10", &MainWindow::openShipNames, "fmunitcmxx"},
                             {"C12", &MainWindow::openDrivers, "fmunitjsy"},
                             {"C13", &MainWindow::openDispatchers, "fmunitfhry"},
                             {"C14", &MainWindow::openReceivers, "fmunitshry"},
                             {"D14", &MainWindow::openPassReasons, "fmhgyy"},
                             {"D13", &MainWindow::openFailReasons, "fmbhgyy"}};
} // namespace

// The fourteen dictionary forms, driven offscreen through their handlers, checked against what the
// operator sees and what the database holds.
class TestDictionaryForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Owns the form under test. Each open() assigns a new form and destroys the previous one, so a
    // reference returned by an earlier open must not be used after the next one.
    std::unique_ptr<DictionaryForm> m_form;

    // Rights are applied here, after construction. Tests that change Shared().CurOpNo or add
    // function rows must therefore do so before calling open() for the buttons to reflect them.
    DictionaryForm &open(const QString &formClass)
    {
        const Member *member = memberOf(formClass);
        // qFatal stops the whole run and names the unknown form class, rather than letting a null
        // member be dereferenced.
        if (!member)
            qFatal("no member %s", qPrintable(formClass));
        m_form = std::make_unique<DictionaryForm>(*member);
        m_form->applyRights();
        return *m_form;
    }
    // Looks the field up on m_form by column name. An unknown column stops the run with its name
    // instead of returning null to the caller.
    QLineEdit *edit(const QString &column)
    {
        QLineEdit *e = m_form->field(column);
        if (!e)
            qFatal("no field %s", qPrintable(column));
        return e;
    }
    // A text every field of the member can store: numbers where a number is wanted.
    static QString validText(const Member &member, const Field &f)
    {
        // Every non-text field, and every field after the first in a Reason member, gets "12.5". A
        // reason's second field is text but is checked as a number, as the "a reason is no number"
        // row of requiredFieldsInTheirOrder shows.
        if (f.kind != ValueKind::Text || (member.kind == Kind::Reason && &f != &member.fields.first()))
            return QStringLiteral("12.5");
        // The first field gets "K1". The tests then find the saved row by looking for K1 in the
        // key column.
        if (&f == &member.fields.first())
            return QStringLiteral("K1");
        // Other text fields get their column name plus "值", cut to maxLength, or to 50 when no
        // limit is set. For example, "地址" with a limit of 2 gives "地址".
        return (f.column + QStringLiteral("值")).left(f.maxLength > 0 ? f.maxLength : 50);
    }
    // Sets the text directly with setText on every field of the member, in order. No key events
    // reach the form.
    void fillAll()
    {
        const Member &member = m_form->member();
        for (const Field &f : member.fields)
            edit(f.column)->setText(validText(member, f));
    }
    // Table, column and key column are pasted into the SQL; only the key value is bound as a
    // parameter.
    QString value(const QString &table, const QString &column, const QString &keyColumn, const QString &key)
    {
        return SqlKit::text(QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                                QStringLiteral(" where ") + keyColumn + QStringLiteral("=?"),
                            {key});
    }
    // The list row showing `key` in the key column.
    int listRow(const QString &key)
    {
        // Scans all list rows, comparing the display text in the key column. The column is found
        // by name, so the key does not have to be column 0. Returns -1 when no row matches.
        WindowedListModel *list = m_form->list();
        const int column = list->record().indexOf(m_form->member().keyColumn);
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->index(row, column).data().toString() == key)
                return row;
        return -1;
    }
    // Rows "A" and "B" of the form's table, their second column "旧A" and "旧B", listed.
    void rowsAandB(DictionaryForm &form)
    {
        // Fills only the key and the second field, leaving other columns to the table's defaults.
        // The second field holds "旧" plus the key, for example "旧A".
        const Member &m = form.member();
        for (const QString &key : {QStringLiteral("A"), QStringLiteral("B")})
            SqlKit::exec(QStringLiteral("insert into ") + m.table + QStringLiteral(" (") + m.keyColumn +
                             QLatin1Char(',') + m.fields.at(1).column + QStringLiteral(") values (?, ?)"),
                         {key, QStringLiteral("旧") + key});
        // The list is re-read only here. Callers rely on it because they then look up listRow("A")
        // to load a row.
        form.refreshList();
    }
    // Writes straight into Dict_DWName, the table the Tfmghdw form lists. For example,
    // supplier("B", …) gives mnemonic "zjB" and address "地址B", which later tests expect to see
    // loaded.
    void supplier(const QString &code, const QString &name)
    {
        SqlKit::exec(
            QStringLiteral("insert into Dict_DWName (编码, 供货单位, 助记符, 地址) values (?, ?, ?, ?)"),
            {code, name, QStringLiteral("zj") + code, QStringLiteral("地址") + code});
    }

private slots:
    // Runs before every test function. It gives the test a new database, operator "0001" and
    // software number "1", and an empty message record, so each test compares only the messages it
    // caused.
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        Shared().CurOpNo = QStringLiteral("0001");
        Shared().CurSoftNo = QStringLiteral("1");
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        // The form goes before the folder, so it never outlives its database connection.
        m_form.reset();
        // Clears any runner lambda, which may capture a test's local list by reference, before the
        // next test can open a dialog.
        ModalRunner::setRunner({});
        m_folder.reset();
    }

    // One row per member, named by its form class. insertThenTheSameKeyAgain_data reuses these
    // rows.
    void everyMemberListsItsTable_data()
    {
        QTest::addColumn<QString>("formClass");
        for (const Member &m : members())
            QTest::newRow(qPrintable(m.formClass)) << m.formClass;
    }
    void everyMemberListsItsTable()
    {
        QFETCH(QString, formClass);
        DictionaryForm &form = open(formClass);
        const Member &m = form.member();
        // The object name is the form class without its first character, for example "Tfmghdw" →
        // "fmghdw".
        QCOMPARE(form.objectName(), formClass.mid(1));
        QCOMPARE(form.windowTitle(), m.caption);
        QCOMPARE(form.listSource().table, m.table);
        QCOMPARE(form.listSource().orderColumn, m.keyColumn);
        // The list's first column is the key column, named as the member names it.
        QCOMPARE(m_form->list()->record().fieldName(0), m.keyColumn);
        QVERIFY(form.loadedKeyField()->isHidden());
        // A field without a limit is expected to keep QLineEdit's default maxLength of 32767.
        QCOMPARE(edit(m.keyColumn)->maxLength(), m.keyField().maxLength > 0 ? m.keyField().maxLength : 32767);
        QVERIFY(MessageLayer::shown().isEmpty());

        // Inserts rows with keys only, so the check works for every member whatever its other
        // columns are.
        SqlKit::exec(QStringLiteral("insert into ") + m.table + QStringLiteral(" (") + m.keyColumn +
                     QStringLiteral(") values ('A')"));
        SqlKit::exec(QStringLiteral("insert into ") + m.table + QStringLiteral(" (") + m.keyColumn +
                     QStringLiteral(") values ('B')"));
        form.refreshList();
        QCOMPARE(m_form->list()->rowCount(), 2);
        // Row 0 is "A" because the list is ordered by its key column.
        QCOMPARE(m_form->list()->index(0, 0).data().toString(), QStringLiteral("A")); // by its key

        form.goToLast();
        QCOMPARE(form.grid()->currentIndex().row(), 1);
        form.goToPrevious();
        QCOMPARE(form.grid()->currentIndex().row(), 0);
        // A second goToPrevious on the first row leaves the cursor at row 0; it does not wrap
        // around.
        form.goToPrevious();
        QCOMPARE(form.grid()->currentIndex().row(), 0);
    }

    void labelsFollowTheColumnDictionary()
    {
        // The form builds labels from the dict_sz caption plus a colon. After this update, 省市简称
        // reads "简称:".
        SqlKit::exec(
            QStringLiteral("update dict_sz set jdzwmc='简称' where bm='Dict_SSJC' and jdywmc='省市简称'"));
        open(QStringLiteral("Tssjcsz"));
        QCOMPARE(m_form->label(QStringLiteral("省市简称"))->text(), QStringLiteral("简称:"));
        // The storage places are designed as cards until the dictionary relabels them.
        open(QStringLiteral("Tfmunithwxx"));
        QCOMPARE(m_form->label(QStringLiteral("编码"))->text(), QStringLiteral("编码:"));
        // Once the dict_sz row for 货位 is removed, the field falls back to its designed caption,
        // "姓名:".
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm='Dict_CWName' and jdywmc='货位'"));
        open(QStringLiteral("Tfmunithwxx"));
        QCOMPARE(m_form->label(QStringLiteral("货位"))->text(), QStringLiteral("姓名:"));
        // The reason lists keep their designed labels.
        SqlKit::exec(
            QStringLiteral("update dict_sz set jdzwmc='原因' where bm='t_hgyy_t' and jdywmc='合格原因'"));
        open(QStringLiteral("Tfmhgyy"));
        QCOMPARE(m_form->label(QStringLiteral("合格原因"))->text(), QStringLiteral("合格原因:"));
        QVERIFY(m_form->button("ToolButton5")->isHidden());
        QVERIFY(m_form->button("ToolButton3")->isHidden());
        QCOMPARE(m_form->button("ToolButton12")->text(), QStringLiteral("刷选"));
    }

    void insertThenTheSameKeyAgain_data() { everyMemberListsItsTable_data(); }
    // Adds one row through addRecord, fillAll and save. It then saves the same fields again to
    // reach the duplicate-key path.
    void insertThenTheSameKeyAgain()
    {
        QFETCH(QString, formClass);
        DictionaryForm &form = open(formClass);
        const Member &m = form.member();
        form.addRecord();
        fillAll();
        form.save();
        QCOMPARE(SqlKit::count(m.table), 1);
        const bool reason = m.kind == Kind::Reason;
        // Only non-reason members report success. Reason members save without any message.
        QCOMPARE(MessageLayer::shownTexts(),
                 reason ? QStringList{} : QStringList{QStringLiteral("保存成功!")});
        // Operation "0409" is logged once, and only for members whose log flag is set.
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0409")), m.log ? 1 : 0);
        QCOMPARE(m_form->list()->rowCount(), 1);
        for (const Field &f : m.fields) {
            const QString stored = value(m.table, f.column, m.keyColumn, QStringLiteral("K1"));
            QCOMPARE(f.kind == ValueKind::Text ? stored : QString::number(stored.toDouble()),
                     validText(m, f));
        }

        // The fields still describe a new row, so a second 保存 meets the first one's key.
        MessageLayer::clearShown();
        // The second save must insert nothing, show one duplicate message in the member kind's
        // wording and write no second log entry.
        form.save();
        QCOMPARE(SqlKit::count(m.table), 1);
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{reason
                                 ? QStringLiteral("编码不能重复录入，请查对!")
                                 : QStringLiteral("对不起，您新增的记录:K1数据库中已经存在，请重新输入！")});
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0409")), m.log ? 1 : 0);
    }

    void requiredFieldsInTheirOrder_data()
    {
        QTest::addColumn<QString>("formClass");
        // Each entry is either "column", which empties that field, or "column:text", which puts
        // the text after the colon into it. An empty list puts blanks into the key instead.
        QTest::addColumn<QStringList>("emptied");
        // When true, a row with key K1 is inserted first. This shows whether the duplicate-key
        // check runs before the field being tested.
        QTest::addColumn<bool>("existingKey");
        QTest::addColumn<QString>("message");
        const QString dup = QStringLiteral("对不起，您新增的记录:K1数据库中已经存在，请重新输入！");
        // With both code and name empty the code is reported, so the code is checked before the
        // name.
        QTest::newRow("supplier code") << "Tfmghdw" << QStringList{"编码", "供货单位"} << false
                                       << QStringLiteral("编码不能为空，请输入!");
        // A key of only blanks is refused as empty, although aKeyWithBlanksIsStoredAsTyped shows a
        // key with blanks around it is stored untrimmed.
        QTest::newRow("blank code") << "Tfmghdw" << QStringList{} << false
                                    << QStringLiteral("编码不能为空，请输入!");
        QTest::newRow("supplier name")
            << "Tfmghdw" << QStringList{"供货单位"} << true << QStringLiteral("供货单位不能为空，请输入!");
        // The mnemonic is empty and K1 already exists, yet the duplicate message appears. So for
        // agents the key check comes before the mnemonic check.
        QTest::newRow("agents test the key before the mnemonic")
            << "Tfmunithydw" << QStringList{"助记符"} << true << dup;
        QTest::newRow("consignees test the mnemonic first")
            << "Tfmunitthdw" << QStringList{"助记符"} << true << QStringLiteral("助记符不能为空，请输入!");
        // With 原皮重 empty and K1 present the duplicate wins, while the row below without K1 reports
        // 原皮重. The key is therefore checked before the tare.
        QTest::newRow("ships test the key second") << "Tfmunitcmxx" << QStringList{"原皮重"} << true << dup;
        QTest::newRow("ship tare") << "Tfmunitcmxx" << QStringList{"原皮重"} << false
                                   << QStringLiteral("原皮重不能为空，请输入!");
        // The empty 编码 of Tfmunithwxx is reported under its caption 卡号, not under its column name.
        QTest::newRow("card") << "Tfmunithwxx" << QStringList{"编码"} << false
                              << QStringLiteral("卡号不能为空，请输入!");
        QTest::newRow("holder") << "Tfmunithwxx" << QStringList{"货位"} << false
                                << QStringLiteral("姓名不能为空，请输入!");
        QTest::newRow("an amount is no number")
            << "Tfmunithwxx" << QStringList{"金额"} << false << QStringLiteral("金额必须是数字，请输入!");
        QTest::newRow("a unit weight is no number")
            << "Tfmunitywlx" << QStringList{"单件重量:abc"} << false
            << QStringLiteral("单件重量只能输入数字，“abc”不是数字，请改正！");
        QTest::newRow("province") << "Tssjcsz" << QStringList{"省市简称"} << false
                                  << QStringLiteral("省市简称不能为空，请输入!");
        // " 0 " counts as zero despite the blanks around it, and zero is refused for a reason.
        QTest::newRow("zero pass reason") << "Tfmhgyy" << QStringList{"合格原因: 0 "} << false
                                          << QStringLiteral("合格原因不能为零，请输入!");
        QTest::newRow("zero fail reason") << "Tfmbhgyy" << QStringList{"不合格原因:0.0"} << false
                                          << QStringLiteral("不合格原因不能为零，请输入!");
        QTest::newRow("a reason is no number")
            << "Tfmhgyy" << QStringList{"合格原因:破损"} << false
            << QStringLiteral("合格原因只能输入数字，“破损”不是数字，请改正！");
        QTest::newRow("reason code") << "Tfmbhgyy" << QStringList{"编码"} << false
                                     << QStringLiteral("编码不能为空，请输入!");
    }
    void requiredFieldsInTheirOrder()
    {
        QFETCH(QString, formClass);
        QFETCH(QStringList, emptied);
        QFETCH(bool, existingKey);
        QFETCH(QString, message);
        DictionaryForm &form = open(formClass);
        const Member &m = form.member();
        // Pre-inserts K1 so that fillAll's key collides with it.
        if (existingKey)
            SqlKit::exec(QStringLiteral("insert into ") + m.table + QStringLiteral(" (") + m.keyColumn +
                         QStringLiteral(") values ('K1')"));
        const int before = SqlKit::count(m.table);
        fillAll();
        if (emptied.isEmpty())
            edit(m.keyColumn)->setText(QStringLiteral("   "));
        for (const QString &item : emptied) {
            // split yields one part when there is no colon, and value(1) is then empty. For
            // example, "合格原因: 0 " gives the field " 0 ", while "编码" empties the code.
            const QStringList parts = item.split(QLatin1Char(':'));
            edit(parts.first())->setText(parts.value(1));
        }
        // Cleared so the column count shows afterwards whether save re-listed the table. A refused
        // save leaves it at 0.
        m_form->list()->clear();
        form.save();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        // A refusal offers only a Yes button.
        QCOMPARE(MessageLayer::shown().first().buttons, MessageLayer::Buttons(QMessageBox::Yes));
        QCOMPARE(SqlKit::count(m.table), before);
        QCOMPARE(m_form->list()->columnCount(), 0); // a refused 保存 does not relist
    }

    // Blanks in 单件重量 are saved as 0 and reported as a success, not refused.
    void anEmptyUnitWeightIsStoredAsZero()
    {
        DictionaryForm &form = open(QStringLiteral("Tfmunitywlx"));
        fillAll();
        edit(QStringLiteral("单件重量"))->setText(QStringLiteral("  "));
        form.save();
        QCOMPARE(value(QStringLiteral("Dict_HWName"), QStringLiteral("单件重量"), QStringLiteral("编码"),
                       QStringLiteral("K1"))
                     .toDouble(),
                 0.0);
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存成功!")});
    }

    void aKeyWithBlanksIsStoredAsTyped()
    {
        supplier(QStringLiteral("K1"), QStringLiteral("甲"));
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        fillAll();
        // The duplicate check trims the key: " K1 " meets the existing K1.
        edit(QStringLiteral("编码"))->setText(QStringLiteral(" K1 "));
        form.save();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("对不起，您新增的记录:K1数据库中已经存在，请重新输入！")});
        MessageLayer::clearShown();
        edit(QStringLiteral("编码"))->setText(QStringLiteral(" K2 "));
        form.save();
        // Without a clash the key is written with its blanks, so " K2 " is found only as ' K2 '.
        QCOMPARE(SqlKit::count(QStringLiteral("Dict_DWName"), QStringLiteral("编码=' K2 '")), 1);
    }

    void loadingAndChangingTheLoadedRow()
    {
        supplier(QStringLiteral("A"), QStringLiteral("甲公司"));
        supplier(QStringLiteral("B"), QStringLiteral("乙公司"));
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        // Loading row B fills the fields and puts B into the hidden loaded-key field. A later save
        // changes that row.
        form.loadClickedRow(listRow(QStringLiteral("B")));
        QCOMPARE(edit(QStringLiteral("供货单位"))->text(), QStringLiteral("乙公司"));
        QCOMPARE(edit(QStringLiteral("地址"))->text(), QStringLiteral("地址B"));
        QCOMPARE(form.loadedKeyField()->text(), QStringLiteral("B"));
        edit(QStringLiteral("电话"))->setText(QStringLiteral("  123 "));
        form.save();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存成功!")});
        // Blanks around the phone are kept as typed.
        QCOMPARE(value(QStringLiteral("Dict_DWName"), QStringLiteral("电话"), QStringLiteral("编码"),
                       QStringLiteral("B")),
                 QStringLiteral("  123 "));
        // An update logs operation "0410", where an insert logs "0409".
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0410")), 1);
        QCOMPARE(form.loadedKeyField()->text(), QStringLiteral("B")); // 保存 keeps the loaded row
    }

    void aCodeTypedOverTheLoadedOne_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("typed");
        // QMessageBox::NoButton means no question is expected and no answer is queued.
        QTest::addColumn<int>("answer"); // to the question before another row is overwritten
        QTest::addColumn<QString>("message");
        // The key of the row that must hold "新" afterwards. Empty means no row changes.
        QTest::addColumn<QString>("changedKey");
        // Row A is loaded and "B" is typed into the key field. A Yes to the question overwrites B
        // with the typed values.
        QTest::newRow("by the key field, another row, overwrite confirmed")
            << "Tfmunitfhry"
            << "B" << int(QMessageBox::Yes) << "保存成功!"
            << "B";
        QTest::newRow("by the key field, another row, overwrite declined")
            << "Tfmunitfhry"
            << "B" << int(QMessageBox::No) << ""
            << "";
        // A lower-case "b" still meets row B: the question names “B”（旧B）.
        QTest::newRow("suppliers ask the same") << "Tfmghdw"
                                                << "b" << int(QMessageBox::No) << ""
                                                << "";
        // A typed key with no row behind it refuses the save with LoadedRow::goneMessage and asks
        // nothing.
        QTest::newRow("by the key field, no row")
            << "Tfmunitfhry"
            << "C" << int(QMessageBox::NoButton) << LoadedRow::goneMessage() << "";
        // This form ignores the typed key and writes to the loaded row A.
        QTest::newRow("by the loaded key") << "Tfmunithwmc"
                                           << "C" << int(QMessageBox::NoButton) << "保存成功!"
                                           << "A";
    }
    void aCodeTypedOverTheLoadedOne()
    {
        QFETCH(QString, formClass);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QString, changedKey);
        DictionaryForm &form = open(formClass);
        const Member &m = form.member();
        const QString name = m.fields.at(1).column;
        rowsAandB(form);
        form.loadClickedRow(listRow(QStringLiteral("A")));
        // fillAll overwrites every field, including the key with K1, so the key and name are set
        // again afterwards.
        fillAll();
        edit(m.keyColumn)->setText(typed);
        edit(name)->setText(QStringLiteral("新"));
        // The answer has to be queued before save, because the question is asked inside save.
        if (answer != QMessageBox::NoButton)
            MessageLayer::queueAnswer(QMessageBox::StandardButton(answer));
        form.save();
        QStringList expected;
        if (answer != QMessageBox::NoButton) {
            // Both rows named: the one overwritten and the one whose values would go there.
            const QString question = MessageLayer::shownTexts().value(0);
            // The question names both the row that would be overwritten and the loaded row whose
            // values would move there.
            QVERIFY2(question.contains(QStringLiteral("“B”（旧B）")) &&
                         question.contains(QStringLiteral("“A”（旧A）")),
                     qPrintable(question));
            expected << question;
        }
        if (!message.isEmpty())
            expected << message;
        QCOMPARE(MessageLayer::shownTexts(), expected);
        // At most one row carries "新", and only the row named by changedKey.
        QCOMPARE(SqlKit::count(m.table, name + QStringLiteral("='新'")), changedKey.isEmpty() ? 0 : 1);
        if (!changedKey.isEmpty())
            QCOMPARE(value(m.table, name, m.keyColumn, changedKey), QStringLiteral("新"));
        else
            QCOMPARE(value(m.table, name, m.keyColumn, QStringLiteral("B")), QStringLiteral("旧B"));
        // Row A keeps its old name unless it is the row that was changed.
        if (changedKey != QLatin1String("A"))
            QCOMPARE(value(m.table, name, m.keyColumn, QStringLiteral("A")), QStringLiteral("旧A"));
        // No case adds or removes a row.
        QCOMPARE(SqlKit::count(m.table), 2);
    }

    // The one number rule, typed into every number field of the dictionaries and saved with the mouse.
    void numberTextsInEveryNumberField_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        // For each number field: whether an empty text is accepted as zero, and whether the stored
        // text keeps its form rather than its value.
        struct Target
        {
            const char *formClass;
            const char *column;
            bool emptyIsZero;
            bool storedAsTyped; // the reasons keep their text
        };
        const Target targets[] = {{"Tfmunitywlx", "单件重量", true, false},
                                  {"Tfmunithwxx", "金额", false, false},
                                  {"Tfmhgyy", "合格原因", false, true},
                                  {"Tfmbhgyy", "不合格原因", false, true}};
        for (const Target &t : targets) {
            // The field's entry limit. Longer texts could not be typed in whole, so field->text()
            // == text would fail in the test.
            const int limit =
                memberOf(QString::fromLatin1(t.formClass))
                    ->fields
                    .at(memberOf(QString::fromLatin1(t.formClass))->fieldIndex(QString::fromUtf8(t.column)))
                    .maxLength;
            const auto row = [&](const char *name, const QString &text, bool accepted,
                                 const QString &stored) {
                if (limit > 0 && text.size() > limit)
                    return; // cannot be typed there
                QTest::addRow("%s %s", t.column, name)
                    << t.formClass << t.column << text << accepted << stored;
            };
            // All six are refused: not-a-number, the infinities, a large exponent, twenty digits
            // and a comma as the decimal mark.
            for (const char *refused : {"nan", "inf", "-inf", "1e20", "99999999999999999999", "12,5"})
                row(refused, QString::fromLatin1(refused), false, {});
            // Full-width digits are refused as well.
            row("full-width", QStringLiteral("１２３"), false, {});
            // An empty text is accepted only where emptyIsZero is set, and is then stored as 0.
            row("empty", QString(), t.emptyIsZero, QStringLiteral("0"));
            // Blanks around a number are accepted. Reasons store " 5 " as typed, others store the
            // value 5.
            row("blanks around", QStringLiteral(" 5 "), true,
                t.storedAsTyped ? QStringLiteral(" 5 ") : QStringLiteral("5"));
        }
    }
    void numberTextsInEveryNumberField()
    {
        QFETCH(QString, formClass);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        // Grants the member's right when it tests one, so ToolButton8 is available to the mouse
        // click below.
        if (memberOf(formClass)->testsRight())
            OperatorRows::addFunction(Shared().CurOpNo, memberOf(formClass)->rightCode, QStringLiteral("√"));
        DictionaryForm &form = open(formClass);
        // The form has to be exposed for key clicks and mouse clicks to reach it.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fillAll();
        QLineEdit *field = edit(column);
        field->setFocus();
        // Select-all and Delete clear the fillAll text, so the typed text reaches the field
        // through key events alone.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        typeIntoFocus(text);
        QCOMPARE(field->text(), text);
        QTest::mouseClick(form.button("ToolButton8"), Qt::LeftButton);
        const Member &m = form.member();
        const int rows = SqlKit::count(m.table, m.keyColumn + QStringLiteral("='K1'"));
        // A refusal saves nothing and shows one message starting with the column name. It keeps
        // the typed text and leaves focus in the field.
        if (!accepted) {
            QCOMPARE(rows, 0);
            QCOMPARE(MessageLayer::shown().size(), 1);
            QVERIFY2(MessageLayer::shownTexts().first().startsWith(column),
                     qPrintable(MessageLayer::shownTexts().first()));
            QCOMPARE(field->text(), text); // nothing lost: the text stays to be corrected
            QCOMPARE(QApplication::focusWidget(), field);
            return;
        }
        QCOMPARE(rows, 1);
        const QString value = this->value(m.table, column, m.keyColumn, QStringLiteral("K1"));
        // Reason columns are compared as text, the others by numeric value.
        if (m.kind == Kind::Reason)
            QCOMPARE(value, stored);
        else
            QCOMPARE(value.toDouble(), stored.toDouble());
    }

    // The 规格 panel of the goods names keeps to the form's right, as its other editing buttons do.
    void specificationsNeedTheGoodsRight_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("right 125") << true;
        QTest::newRow("no right") << false;
    }
    void specificationsNeedTheGoodsRight()
    {
        QFETCH(bool, granted);
        // Operator "0007" has no rights unless a function row is added for it.
        Shared().CurOpNo = QStringLiteral("0007");
        if (granted)
            OperatorRows::addFunction(QStringLiteral("0007"), QStringLiteral("125"), QStringLiteral("√"));
        DictionaryForm &form = open(QStringLiteral("Tfmunitywlx"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        edit(QStringLiteral("品名"))->setText(QStringLiteral("钢材"));
        // Button1 opens the specification panel for the goods name typed in 品名.
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        GoodsSpecPanel *panel = form.specPanel();
        QVERIFY(panel->isVisible()); // the list is shown either way
        for (const char *name : {"suiButton1", "suiButton2", "suiButton3"})
            QCOMPARE(panel->findChild<QPushButton *>(QLatin1String(name))->isVisible(), granted);
        panel->specField()->setFocus();
        QTest::keyClicks(panel->specField(), QStringLiteral("20mm"));
        // saveSpec is called directly, bypassing the hidden button. Without the right, no dict_gg
        // row is written.
        panel->saveSpec(); // as a shortcut would, past the hidden button
        QCOMPARE(SqlKit::count(QStringLiteral("dict_gg")), granted ? 1 : 0);
    }

    void aClickOnARowWithoutKey_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<bool>("loads");
        QTest::newRow("the supplier form loads it") << "Tfmghdw" << true;
        QTest::newRow("the agent form does nothing") << "Tfmunithydw" << false;
        QTest::newRow("the pass reasons do nothing") << "Tfmhgyy" << false;
    }
    // Puts a row whose key is a single blank at the top of the list, types into the second field
    // and then clicks that row.
    void aClickOnARowWithoutKey()
    {
        QFETCH(QString, formClass);
        QFETCH(bool, loads);
        DictionaryForm &form = open(formClass);
        const Member &m = form.member();
        SqlKit::exec(QStringLiteral("insert into ") + m.table + QStringLiteral(" (") + m.keyColumn +
                     QStringLiteral(") values (' ')"));
        form.refreshList();
        edit(m.fields.at(1).column)->setText(QStringLiteral("输入中"));
        form.loadClickedRow(0);
        // The supplier form loads the blank-key row and clears the typed text. The others ignore
        // the click and keep "输入中".
        QCOMPARE(edit(m.fields.at(1).column)->text(), loads ? QString() : QStringLiteral("输入中"));
    }

    void storagePlacesFindTheKeyByItsCaption()
    {
        SqlKit::exec(QStringLiteral(
            "insert into Dict_CWName (编码, 货位, 助记符, 金额) values ('C1', '一号', 'yh', 12.5)"));
        // Renames the key column's caption to 卡号. The list then names its first column 卡号, and
        // loading must find the key under that caption.
        SqlKit::exec(
            QStringLiteral("update dict_sz set jdzwmc='卡号' where bm='Dict_CWName' and jdywmc='编码'"));
        DictionaryForm &form = open(QStringLiteral("Tfmunithwxx"));
        QCOMPARE(m_form->list()->record().fieldName(0), QStringLiteral("卡号"));
        form.loadClickedRow(0);
        QCOMPARE(edit(QStringLiteral("货位"))->text(), QStringLiteral("一号"));
        QCOMPARE(edit(QStringLiteral("金额"))->text(), QStringLiteral("12.5"));
        QCOMPARE(form.loadedKeyField()->text(), QStringLiteral("C1"));
        QVERIFY(MessageLayer::shown().isEmpty());

        // Without the key caption nothing is loaded and nothing is shown.
        SqlKit::exec(QStringLiteral("update dict_sz set bz='×' where bm='Dict_CWName' and jdywmc='编码'"));
        // addRecord clears the loaded key first, so the empty check below reflects this second
        // load alone.
        form.addRecord();
        form.loadClickedRow(0);
        QVERIFY(form.loadedKeyField()->text().isEmpty());
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void aHiddenKeyColumnStopsTheLoad()
    {
        supplier(QStringLiteral("A"), QStringLiteral("甲公司"));
        // For suppliers, the same bz change makes loading fail with a shown database error, and no
        // field is filled. Storage places, by contrast, stay silent.
        SqlKit::exec(QStringLiteral("update dict_sz set bz='×' where bm='Dict_DWName' and jdywmc='编码'"));
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        form.loadClickedRow(0);
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("qryOpenDs: Field '编码' not found")});
        QVERIFY(edit(QStringLiteral("供货单位"))->text().isEmpty());
    }

    void addClearsTheMembersFields()
    {
        SqlKit::exec(
            QStringLiteral("insert into Dict_CMName (编码, 原皮重, 助记符, 地址, 备注) values ('S1', '10', "
                           "'cm', '港口', '注')"));
        // The ship row is loaded before addRecord. That shows which loaded values survive the add.
        DictionaryForm &form = open(QStringLiteral("Tfmunitcmxx"));
        form.loadClickedRow(0);
        form.addRecord();
        // Only these three fields are cleared. 地址 keeps "港口" and goes into the next saved row, S2.
        for (const char *cleared : {"编码", "原皮重", "助记符"})
            QVERIFY(edit(QString::fromUtf8(cleared))->text().isEmpty());
        QCOMPARE(edit(QStringLiteral("地址"))->text(), QStringLiteral("港口"));
        QVERIFY(form.loadedKeyField()->text().isEmpty());
        // The kept fields go into the next new row.
        edit(QStringLiteral("编码"))->setText(QStringLiteral("S2"));
        edit(QStringLiteral("原皮重"))->setText(QStringLiteral("11"));
        edit(QStringLiteral("助记符"))->setText(QStringLiteral("cm2"));
        form.save();
        QCOMPARE(value(QStringLiteral("Dict_CMName"), QStringLiteral("地址"), QStringLiteral("编码"),
                       QStringLiteral("S2")),
                 QStringLiteral("港口"));
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("question");
        // The fields expected to be empty after a delete. An empty list means all of them.
        QTest::addColumn<QStringList>("cleared"); // empty: every field
        QTest::newRow("supplier") << "Tfmghdw"
                                  << "您确定要删除“A”供货单位吗？" << QStringList{};
        QTest::newRow("carrier") << "Tfmhwdw"
                                 << "您确定要删除“A”运货单位吗？" << QStringList{};
        QTest::newRow("province") << "Tssjcsz"
                                  << "您确定要删除“A”省市名称吗？" << QStringList{};
        // Agents and consignees name the unit by the loaded row's second field, "旧A", not by its
        // key.
        QTest::newRow("agent names the unit")
            << "Tfmunithydw"
            << "您确定要删除“旧A”单位名称吗？" << QStringList{"单位编码", "单位名称"};
        QTest::newRow("consignee names the unit")
            << "Tfmunitthdw"
            << "您确定要删除“旧A”单位名称吗？" << QStringList{"单位编码", "提货单位"};
        QTest::newRow("ship") << "Tfmunitcmxx"
                              << "您确定要删除“A”记录？" << QStringList{"编码", "原皮重"};
        QTest::newRow("goods") << "Tfmunitywlx"
                               << "您确定要删除“A”记录吗？" << QStringList{"编码", "品名", "助记符", "备注"};
        QTest::newRow("pass reason") << "Tfmhgyy"
                                     << "您确定要删除“A”记录吗？" << QStringList{};
    }
    void deleting()
    {
        QFETCH(QString, formClass);
        QFETCH(QString, question);
        QFETCH(QStringList, cleared);
        DictionaryForm &form = open(formClass);
        const Member &m = form.member();
        const QString name = m.fields.at(1).column;
        rowsAandB(form);

        // Deleting with no row loaded only shows a prompt, worded by the member's kind.
        form.deleteRecord();
        QCOMPARE(
            MessageLayer::shownTexts(),
            QStringList{m.kind == Kind::Reason
                            ? QStringLiteral("对不起，请您先选中要删除的记录！")
                            : QStringLiteral(
                                  "对不起，请您先查找并选中要删除的数据记录，然后点删除按钮进行删除数据！")});

        form.loadClickedRow(listRow(QStringLiteral("A")));
        // fillAll changes every field, yet the question still names the loaded row A, and A is the
        // row deleted.
        fillAll(); // typed over: the question still names the loaded row, which is the one deleted
        MessageLayer::clearShown();
        // A No answer keeps both rows. The question offers Yes and No.
        MessageLayer::queueAnswer(QMessageBox::No);
        form.deleteRecord();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{question});
        QCOMPARE(MessageLayer::shown().first().buttons,
                 MessageLayer::Buttons(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(SqlKit::count(m.table), 2);

        // After a Yes, A is gone, the list is re-read to one row, the loaded key is cleared and
        // the cleared fields are emptied.
        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.deleteRecord();
        QCOMPARE(SqlKit::count(m.table, m.keyColumn + QStringLiteral("='A'")), 0);
        QCOMPARE(SqlKit::count(m.table), 1);
        QCOMPARE(m_form->list()->rowCount(), 1);
        QVERIFY(form.loadedKeyField()->text().isEmpty());
        for (const Field &f : m.fields)
            QCOMPARE(edit(f.column)->text().isEmpty(), cleared.isEmpty() || cleared.contains(f.column));
    }

    void aDeleteOfARowAlreadyGone()
    {
        supplier(QStringLiteral("A"), QStringLiteral("甲公司"));
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        form.loadClickedRow(0);
        // Removes the row behind the form's back, after it was loaded.
        SqlKit::exec(QStringLiteral("delete from Dict_DWName"));
        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.deleteRecord();
        // last() is used because the confirmation question comes first. The delete then reports
        // the missing row and re-lists, here to zero rows.
        QCOMPARE(MessageLayer::shownTexts().last(),
                 QStringLiteral("对不起，要删除的记录在数据库中已经不存在！"));
        QCOMPARE(m_form->list()->rowCount(), 0);
    }

    void aFailedWriteIsReportedAndNotLogged()
    {
        supplier(QStringLiteral("A"), QStringLiteral("甲公司"));
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        form.loadClickedRow(0);
        // Renaming the table makes every later write fail.
        SqlKit::exec(QStringLiteral("alter table Dict_DWName rename to Dict_DWName_away"));
        form.save();
        // A failed save shows its own message and writes no "0410" log entry.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存失败，数据没有写入数据库！")});
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0410")), 0);
        MessageLayer::clearShown();
        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.deleteRecord();
        QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("删除失败，数据没有从数据库中删除！"));
        // A failed delete keeps the loaded key and the field texts.
        QCOMPARE(form.loadedKeyField()->text(), QStringLiteral("A")); // a failed delete leaves the fields
        QCOMPARE(edit(QStringLiteral("供货单位"))->text(), QStringLiteral("甲公司"));
    }

    void reasonsChangeByTheLoadedKey()
    {
        SqlKit::exec(QStringLiteral("insert into t_bhgyy_t (编码, 不合格原因) values ('R1', '2')"));
        DictionaryForm &form = open(QStringLiteral("Tfmbhgyy"));
        QCOMPARE(form.label(QStringLiteral("不合格原因"))->text(), QStringLiteral("不合格原因:"));
        form.loadClickedRow(0);
        // The typed key R9 is ignored: the reason form changes the row by its loaded key, R1.
        edit(QStringLiteral("编码"))->setText(QStringLiteral("R9"));
        edit(QStringLiteral("不合格原因"))->setText(QStringLiteral(" 3.50"));
        form.save();
        QVERIFY(MessageLayer::shown().isEmpty());
        // The reason text is stored exactly as typed, including its leading blank and trailing
        // zero. No message is shown.
        QCOMPARE(value(QStringLiteral("t_bhgyy_t"), QStringLiteral("不合格原因"), QStringLiteral("编码"),
                       QStringLiteral("R1")),
                 QStringLiteral(" 3.50"));
        QCOMPARE(SqlKit::count(QStringLiteral("t_bhgyy_t")), 1);
        QCOMPARE(OperatorRows::operateLogCount(QStringLiteral("0410")), 1);
    }

    void rightsShowTheEditingButtons_data()
    {
        QTest::addColumn<QString>("allowed");
        // Whether the four editing buttons are expected to be visible. An empty allowed value adds
        // no function row at all.
        QTest::addColumn<bool>("shown");
        QTest::newRow("granted") << "√" << true;
        QTest::newRow("refused") << "×" << false;
        QTest::newRow("no row") << "" << false;
    }
    void rightsShowTheEditingButtons()
    {
        QFETCH(QString, allowed);
        QFETCH(bool, shown);
        Shared().CurOpNo = QStringLiteral("0007");
        if (!allowed.isEmpty())
            OperatorRows::addFunction(QStringLiteral("0007"), QStringLiteral("137"), allowed);
        DictionaryForm &form = open(QStringLiteral("Tfmunitshry"));
        for (const char *name : {"ToolButton4", "ToolButton5", "ToolButton6", "ToolButton8"})
            QCOMPARE(!form.button(name)->isHidden(), shown);
        // These buttons stay visible whatever the right.
        for (const char *name :
             {"ToolButton1", "ToolButton3", "ToolButton11", "ToolButton12", "ToolButton13"})
            QVERIFY(!form.button(name)->isHidden());
        fillAll();
        // Advancing from the last field saves only for an operator who has the right, so Dict_shry
        // gets one row or none.
        form.advanceFromField(form.member().fields.size() - 1); // Enter in 备注 saves only for those who may
        QCOMPARE(SqlKit::count(QStringLiteral("Dict_shry")), shown ? 1 : 0);
    }

    // Entry limits restrict typing only: a stored value longer than its field's limit is shown whole
    // and saved unchanged; a value longer than its column is refused, naming the field.
    void longStoredValuesAreShownAndSavedWhole()
    {
        // The phone is 12 characters long against a field limit of 10.
        const QString phone = QStringLiteral("025-86661234"); // 12 characters, limit 10
        const QString remark = QStringLiteral("每周一、三、五上午送货，下午不收");
        // Inserted through SQL, so the form's entry limits never apply to it.
        QVERIFY(ExecSQLStr(
            QStringLiteral(
                "insert into Dict_shry (编码, 执行标准, 助记符, 电话, 备注) values (?, ?, ?, ?, ?)"),
            {QStringLiteral("S1"), QStringLiteral("张三"), QStringLiteral("zs"), phone, remark}));
        DictionaryForm &form = open(QStringLiteral("Tfmunitshry"));
        form.refreshList();
        form.loadClickedRow(0);
        QCOMPARE(edit(QStringLiteral("电话"))->text(), phone);
        QCOMPARE(edit(QStringLiteral("备注"))->text(), remark);
        // The loaded over-long values are saved back unchanged and reported as a success.
        form.save();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(value(QStringLiteral("Dict_shry"), QStringLiteral("电话"), QStringLiteral("编码"),
                       QStringLiteral("S1")),
                 phone);
        QCOMPARE(value(QStringLiteral("Dict_shry"), QStringLiteral("备注"), QStringLiteral("编码"),
                       QStringLiteral("S1")),
                 remark);

        form.show();
        // Key clicks need the form to be the active window.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The loaded value can be edited but not lengthened; a new row's field stops at its limit.
        edit(QStringLiteral("电话"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        // Typed characters are not added to a loaded value already over its limit.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("99"));
        QCOMPARE(edit(QStringLiteral("电话"))->text(), phone);
        form.addRecord();
        edit(QStringLiteral("电话"))->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), phone);
        // In a new row the limit cuts the typed phone to its first 10 characters, "025-866612".
        QCOMPARE(edit(QStringLiteral("电话"))->text(), phone.left(10));

        edit(QStringLiteral("编码"))->setText(QStringLiteral("S2"));
        edit(QStringLiteral("助记符"))->setText(QStringLiteral("ls"));
        edit(QStringLiteral("执行标准"))->setFocus();
        // 101 characters are typed into a column holding 100. The refusal names the field by its
        // label, 收货员, not by its column name.
        QTest::keyClicks(QApplication::focusWidget(), QString(101, QLatin1Char('x'))); // a column of 100
        MessageLayer::clearShown();
        form.save();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("收货员的内容超过100个字符，请改短后再保存!")}); // as labelled
        // Focus returns to the offending field, and the table still holds only S1.
        QCOMPARE(QApplication::focusWidget(), edit(QStringLiteral("执行标准")));
        QCOMPARE(SqlKit::count(QStringLiteral("Dict_shry")), 1);
    }

    void enterMovesThroughTheFields()
    {
        DictionaryForm &form = open(QStringLiteral("Tfmunithwmc"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit(QStringLiteral("编码"))->setFocus();
        // Return and Enter both move focus to the next field, from 编码 to 业务类别 to 助记符.
        QTest::keyClick(edit(QStringLiteral("编码")), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(QStringLiteral("业务类别")));
        QTest::keyClick(edit(QStringLiteral("业务类别")), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), edit(QStringLiteral("助记符")));
        edit(QStringLiteral("编码"))->setText(QStringLiteral("Y1"));
        edit(QStringLiteral("业务类别"))->setText(QStringLiteral("采购"));
        // Return in the last field saves the row.
        QTest::keyClick(edit(QStringLiteral("助记符")), Qt::Key_Return);
        QCOMPARE(SqlKit::count(QStringLiteral("DICT_YWLX")), 1);
        form.hide();

        // The reason lists stay in their last field.
        DictionaryForm &reasons = open(QStringLiteral("Tfmhgyy"));
        reasons.show();
        QVERIFY(QTest::qWaitForWindowActive(&reasons));
        // The reason form opens with focus in its code field.
        QCOMPARE(QApplication::focusWidget(), edit(QStringLiteral("编码"))); // applyRights focuses the code
        edit(QStringLiteral("编码"))->setText(QStringLiteral("H1"));
        edit(QStringLiteral("合格原因"))->setText(QStringLiteral("5"));
        edit(QStringLiteral("合格原因"))->setFocus();
        // Return in the reason's last field neither moves focus nor saves anything.
        QTest::keyClick(edit(QStringLiteral("合格原因")), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(QStringLiteral("合格原因")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_hgyy_t")), 0);
    }

    void modifyPointsToTheList()
    {
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        // editRecord only shows an information message pointing to the list.
        form.editRecord();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("请您选择一条记录然后在右边编辑，编辑完再保存!")});
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Information);
    }

    void provincesCountTheirRows()
    {
        SqlKit::exec(QStringLiteral(
            "insert into Dict_SSJC (省市名称, 省市简称) values ('浙江', '浙'), ('江苏', '苏')"));
        DictionaryForm &form = open(QStringLiteral("Tssjcsz"));
        // The province form shows a footer counting its rows: 2 here, and 1 after the delete.
        QVERIFY(!form.findChild<QWidget *>(QStringLiteral("Footer"))->isHidden());
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Footer_caption"))->text(),
                 QStringLiteral("合计："));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Footer_count"))->text(), QStringLiteral("2"));
        // 浙江 is looked up in the key column, which for this form is 省市名称.
        form.loadClickedRow(listRow(QStringLiteral("浙江")));
        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.deleteRecord();
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Footer_count"))->text(), QStringLiteral("1"));
        open(QStringLiteral("Tfmghdw"));
        // The supplier form hides the footer.
        QVERIFY(m_form->findChild<QWidget *>(QStringLiteral("Footer"))->isHidden());
    }

    void exportNames_data()
    {
        QTest::addColumn<QString>("chosen");
        // The 1-based position of the filter chosen in the save dialog, within
        // GridExport::filters().
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "list" << 3 << "list.csv";
        QTest::newRow("the extension in capitals") << "list.CSV" << 3 << "list.CSV";
        // A chosen extension that doesn't match the filter is kept, and the filter's extension is
        // appended after it.
        QTest::newRow("another extension") << "list.txt" << 1 << "list.txt.xls";
        QTest::newRow("html") << "list" << 4 << "list.htm";
    }
    void exportNames()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, written);
        supplier(QStringLiteral("A"), QStringLiteral("甲公司"));
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        // Queues the file name and filter for the next save dialog. filter - 1 turns the 1-based
        // position into an index.
        MessageLayer::queueFileName(m_folder->filePath(chosen), GridExport::filters().at(filter - 1));
        form.exportList();
        QVERIFY(MessageLayer::shownTexts().isEmpty());
        QVERIFY(QFile::exists(m_folder->filePath(written)));
        // The HTML export contains both the header 供货单位 and the data 甲公司.
        if (written.endsWith(QLatin1String("htm"))) {
            const QString html = QString::fromUtf8(m_folder->readFile(written));
            QVERIFY(html.contains(QStringLiteral("甲公司")));
            QVERIFY(html.contains(QStringLiteral("供货单位")));
        }
    }

    void exportCancelled()
    {
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        // With no file name queued, the only record is the save dialog itself, of kind "save", and
        // no error follows.
        form.exportList(); // no file name queued: the dialog was cancelled
        QCOMPARE(MessageLayer::shown().size(), 1);
        QCOMPARE(MessageLayer::shown().first().kind, QStringLiteral("save"));
    }

    void findAndChooserWorkOnTheFormsList()
    {
        supplier(QStringLiteral("A"), QStringLiteral("甲公司"));
        supplier(QStringLiteral("B"), QStringLiteral("乙公司"));
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        QStringList opened;
        // Records each dialog's title and rejects it, so nothing changes. The list keeps its
        // table.
        ModalRunner::setRunner([&opened](QDialog &d) {
            opened << d.windowTitle();
            return int(QDialog::Rejected);
        });
        form.findRecords();
        form.chooseColumns();
        QCOMPARE(opened, (QStringList{QStringLiteral("查询"), QStringLiteral("项目刷选")}));
        QCOMPARE(form.listSource().table, QStringLiteral("Dict_DWName"));
    }

    // A search typed into the find dialog lists into the form's own grid, and the columns chosen in the
    // chooser stay the form's columns when it lists its table again.
    void aSearchAndAColumnChoiceShowInTheFormsGrid()
    {
        supplier(QStringLiteral("A"), QStringLiteral("甲公司"));
        supplier(QStringLiteral("B"), QStringLiteral("乙公司"));
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        // Fills each dialog the way an operator would: the find dialog searches 编码 for "B", and
        // the chooser toggles 地址 and confirms.
        ModalRunner::setRunner([](QDialog &d) {
            d.show();
            if (qobject_cast<FindDialogForm *>(&d)) {
                auto *caption = d.findChild<QComboBox *>(QStringLiteral("sc_col"));
                caption->setCurrentIndex(caption->findText(QStringLiteral("编码")));
                auto *text = d.findChild<QLineEdit *>(QStringLiteral("sc_text"));
                text->setFocus();
                QTest::keyClicks(text, QStringLiteral("B"));
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("suiButton1")), Qt::LeftButton);
            } else if (auto *chooser = qobject_cast<ColumnChooserForm *>(&d)) {
                chooser->setCurrentRow(chooser->rowOf(QStringLiteral("地址")));
                chooser->toggleColumnShown();
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BitBtn3")), Qt::LeftButton);
            }
            return int(QDialog::Accepted);
        });
        // Column count before the choice. The chooser must leave exactly one column fewer.
        const int columns = form.list()->columnCount();
        form.findRecords();
        // The search results are listed in the form's own model, which the grid keeps showing.
        QCOMPARE(form.grid()->model(), form.list());
        QCOMPARE(form.list()->rowCount(), 1);
        QCOMPARE(form.list()->index(0, 0).data().toString(), QStringLiteral("B"));

        form.chooseColumns();
        // Confirming the chooser leaves the list empty, with 地址 gone from the listed columns.
        QCOMPARE(form.list()->rowCount(), 0);
        QCOMPARE(form.list()->columnCount(), columns - 1);
        QVERIFY(!form.listSource().columns.contains(QStringLiteral("地址")));
        // Re-listing keeps the chosen columns and brings back both rows.
        form.refreshList();
        QCOMPARE(form.list()->rowCount(), 2);
        QCOMPARE(form.list()->columnCount(), columns - 1);
        QCOMPARE(form.list()->record().indexOf(QStringLiteral("地址")), -1);
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // The scan list turned newest first by 刷新 leaves no order behind: a dictionary opened after it
    // lists by its key, oldest first.
    void aNewestFirstListLeavesTheDictionarysOrderAlone()
    {
        supplier(QStringLiteral("A"), QStringLiteral("甲公司"));
        supplier(QStringLiteral("B"), QStringLiteral("乙公司"));
        {
            // The scan list is refreshed and destroyed at the end of this block, before the
            // dictionary opens.
            BoxListForm scans(*BoxList::memberOf(QStringLiteral("Tfmunitsweep")));
            scans.refreshList();
        }
        DictionaryForm &form = open(QStringLiteral("Tfmghdw"));
        QCOMPARE(form.list()->rowCount(), 2);
        // The supplier list is still ordered by its key, both on opening and after refreshList.
        QCOMPARE(form.list()->index(0, 0).data().toString(), QStringLiteral("A"));
        form.refreshList();
        QCOMPARE(form.list()->index(0, 0).data().toString(), QStringLiteral("A"));
    }

    void mainWindowOpensEachForm_data()
    {
        QTest::addColumn<int>("item");
        for (int i = 0; i < int(std::size(KHandlers)); ++i)
            QTest::newRow(KHandlers[i].name) << i;
    }
    void mainWindowOpensEachForm()
    {
        QFETCH(int, item);
        QStringList opened;
        // The login dialog is filled with operator 0000 and the fixture's admin password, and
        // returns its own result. Every other dialog is recorded by object name and accepted.
        ModalRunner::setRunner([&opened](QDialog &d) {
            if (auto *login = qobject_cast<LoginForm *>(&d)) {
                login->setCode(QStringLiteral("0000"));
                login->lookUpOperator();
                login->setPassword(ProgramFolderFixture::AdminPassword);
                login->logIn();
                return d.result();
            }
            opened << d.objectName();
            return int(QDialog::Accepted);
        });
        // Constructing the window runs the login through the runner; loggedIn is checked
        // immediately afterwards.
        MainWindow main;
        QVERIFY(main.loggedIn());
        (main.*KHandlers[item].handler)();
        // The handler must open exactly one dialog, the expected one.
        QCOMPARE(opened, QStringList{QString::fromLatin1(KHandlers[item].objectName)});
    }
};

// Creates the QApplication and runs every private slot as a test. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDictionaryForms)
#include "test_dictionaryforms.moc"

/*
 * Tests how the weighing screen's descriptive fields are filled from the dictionaries through its
 * pickers: picker buttons that open a modal lookup list, Enter on a typed code or mnemonic, the
 * packing-weight input and the plan-number picker with its figures. No lookup dialog runs for
 * real. choose() installs a ModalRunner hook that records each lookup's table in m_opened and then
 * picks a row or closes the lookup. openScreen clears m_opened, so only lookups opened by the
 * case's own actions count. nextField rewrites dict_sz so that a filled field hands the focus to a
 * known next field, and refusals are checked through MessageLayer::shownTexts.
 */
#include "controls.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/lookuplist.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "sqlkit.h"
#include "weighing/screen/weighingactions.h"
#include "weighing/screen/weighingpickers.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>

#include <memory>

// The descriptive fields of the weighing screen filled from the dictionaries: picker buttons, Enter on a
// typed code or mnemonic, and the plan-number entry.
class TestWeighingPickers : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // What the lookup lists opened during a case were asked for (their tables).
    QStringList m_opened;

    // Writes a station setting into the program folder; cases call it before openScreen.
    void setCode(const QString &code, const QString &value) { m_folder->setSetting(code, value); }
    // Replaces the DICT_CZJL entry for column with one shown entry (bz √) whose caption is the
    // column and whose tzm is next. The cases check that focus moves to next's field once column
    // is filled. The delete keeps the entry from being doubled.
    void nextField(const QString &column, const QString &next)
    {
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm='DICT_CZJL' and jdywmc=?"), {column});
        SqlKit::exec(QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) values "
                                    "('DICT_CZJL', ?, ?, 1, '√', '', ?, '')"),
                     {column, column, next});
    }
    static QString text(WeighingScreen &f, const QString &name) { return fieldText(f, name); }
    static QStringList items(WeighingScreen &f, const QString &combo) { return comboItems(f, combo); }
    // m_opened is cleared after the screen is open, so counts start from the case's own actions.
    std::unique_ptr<WeighingScreen> openScreen()
    {
        auto form = openWeighingScreen();
        m_opened.clear();
        return form;
    }
    // The lookup lists opened from now on choose the row whose name-field value is `value` ("确定");
    // with an empty value they are closed without a choice.
    void choose(const QString &value)
    {
        // The hook stands in for running each modal dialog; a dialog that is no lookup list is
        // rejected unseen and not recorded.
        ModalRunner::setRunner([this, value](QDialog &d) {
            auto *lookup = qobject_cast<LookupListForm *>(&d);
            if (!lookup)
                return int(QDialog::Rejected);
            m_opened << lookup->request().table;
            if (value.isEmpty()) {
                // exitForm closes the lookup without a choice, and the rejected result is
                // returned.
                lookup->exitForm();
                return int(QDialog::Rejected);
            }
            const QAbstractItemModel &model = *lookup->model();
            // The column is found by the caption of the request's name field, so the hook fits any
            // dictionary's layout. A caption not found gives a negative column and a rejection.
            const int column = LookupList::columnOfCaption(model, lookup->request().nameField);
            int row = 0;
            // Finds the first row whose name-field text equals value exactly, spaces included;
            // with no match, row ends at rowCount and the lookup is rejected.
            while (row < model.rowCount() && model.index(row, column).data().toString() != value)
                ++row;
            if (column < 0 || row == model.rowCount())
                return int(QDialog::Rejected);
            lookup->setCurrentRow(row);
            lookup->chooseCurrentRow();
            // Choosing the row sets the dialog's result, and the hook returns it as the run's
            // result.
            return lookup->result();
        });
    }
    // Inserts one unfinished plan numbered JH plus task, so task T-01 gives plan JHT-01. Goods,
    // owner, grade, supplier, consignee and the 销售 business type are fixed. Quantity and done go
    // in as given, so a null, a text or a number can be stored.
    void plan(const QString &task, const QVariant &quantity, const QVariant &done,
              const QString &finished = QStringLiteral("否"))
    {
        SqlKit::exec(
            QStringLiteral(
                "insert into dict_jhgl (计划单号, 任务号, 是否完成, 业务类别, 计划数量, 完成数量, 货物名称, "
                "货主名称, 规格, "
                "供货单位, 收货单位) values (?, ?, ?, '销售', ?, ?, '煤', '东方', '一级', '甲矿', '乙厂')"),
            {QStringLiteral("JH") + task, task, finished, quantity, done});
    }

private slots:
    void init()
    {
        m_folder = prepareWeighingStation();
        // Both codes are on in every case; typeAheadOffBy5106 turns 5106 off again.
        setCode(QStringLiteral("0409"), QStringLiteral("1"));
        setCode(QStringLiteral("5106"), QStringLiteral("1"));
    }
    void cleanup()
    {
        ModalRunner::setRunner({});
        releaseWeighingStation(m_folder);
    }

    // Each row: the picker button, a dictionary row, the name-field value the lookup chooses
    // (spaces included), the field written, the text expected there and that field's DICT_CZJL
    // column for nextField. The value is trimmed before it is written. The goods-name picker keeps
    // the part before the slash, so ' 煤/25 ' gives 煤. The unit-weight picker keeps the part after
    // it, so 煤/25 gives 25, or the whole trimmed text when there is no slash, so ' 40 ' gives 40.
    void pickerPutsTheChoiceAndMovesOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("column");
        QTest::newRow("goods name")
            << "bt_pinming"
            << "insert into Dict_HWName (编码, 品名, 助记符) values ('01', ' 煤/25 ', 'm')"
            << " 煤/25 "
            << "db_pinming"
            << "煤"
            << "品名";
        QTest::newRow("goods name without weight")
            << "bt_pinming"
            << "insert into Dict_HWName (编码, 品名) values ('02', ' 砂石 ')"
            << " 砂石 "
            << "db_pinming"
            << "砂石"
            << "品名";
        QTest::newRow("unit weight") << "bt_djzl"
                                     << "insert into Dict_HWName (编码, 品名) values ('01', '煤/25')"
                                     << "煤/25"
                                     << "db_djzl"
                                     << "25"
                                     << "单件重量";
        QTest::newRow("unit weight without slash")
            << "bt_djzl"
            << "insert into Dict_HWName (编码, 品名) values ('01', ' 40 ')"
            << " 40 "
            << "db_djzl"
            << "40"
            << "单件重量";
        QTest::newRow("grade") << "bt_guige"
                               << "insert into dict_gg (品名, 规格) values ('煤', '一级')"
                               << "一级"
                               << "db_guige"
                               << "一级"
                               << "规格";
        QTest::newRow("supplier") << "bt_ghdw"
                                  << "insert into Dict_DWName (编码, 供货单位) values ('S1', '甲矿')"
                                  << "甲矿"
                                  << "db_ghdw"
                                  << "甲矿"
                                  << "供货单位";
        QTest::newRow("consignee") << "bt_thdw"
                                   << "insert into Dict_THName (单位编码, 提货单位) values ('T1', '乙厂')"
                                   << "乙厂"
                                   << "db_thdw"
                                   << "乙厂"
                                   << "提货单位";
        QTest::newRow("carrier") << "bt_pihao"
                                 << "insert into Dict_WHName (编码, 运货单位) values ('W1', '丙运')"
                                 << "丙运"
                                 << "db_pihao"
                                 << "丙运"
                                 << "批号";
        QTest::newRow("agent") << "bt_ganghao"
                               << "insert into Dict_DLSName (单位编码, 单位名称) values ('D1', '丁代')"
                               << "丁代"
                               << "db_ganghao"
                               << "丁代"
                               << "钢号";
        QTest::newRow("storage place") << "bt_howei"
                                       << "insert into Dict_CWName (编码, 货位) values ('C1', '一号库')"
                                       << "一号库"
                                       << "db_howei"
                                       << "一号库"
                                       << "货位";
        QTest::newRow("standard") << "bt_zxbz"
                                  << "insert into Dict_Car (车号, 执行标准) values ('京A1', '王五')"
                                  << "王五"
                                  << "db_zxbz"
                                  << "王五"
                                  << "执行标准";
        QTest::newRow("business type") << "bt_yiewulaibi"
                                       << "insert into DICT_YWLX (编码, 业务类别) values ('Y1', '采购')"
                                       << "采购"
                                       << "db_yiewulaibi"
                                       << "采购"
                                       << "业务类别";
        QTest::newRow("driver") << "bt_jiashiyuan"
                                << "insert into Dict_Car (车号, 执行标准) values ('京A1', '王五')"
                                << "王五"
                                << "db_jiashiyuan"
                                << "王五"
                                << "驾驶员";
        QTest::newRow("consignor") << "bt_fahoyuan"
                                   << "insert into Dict_FHRY (车号, 发货人) values ('京A1', '赵六')"
                                   << "赵六"
                                   << "db_fahoyuan"
                                   << "赵六"
                                   << "发货员";
        QTest::newRow("receiver") << "bt_sohuyuan"
                                  << "insert into Dict_shry (编码, 执行标准) values ('R1', '钱七')"
                                  << "钱七"
                                  << "db_sohuyuan"
                                  << "钱七"
                                  << "收货员";
        // The tare is stored with spaces, and ' 12000 ' must arrive trimmed as 12000.
        QTest::newRow("stored tare")
            << "bt_pizhong"
            << "insert into dict_pz (编号, 皮重, 记录时间) values ('京A1', ' 12000 ', '2024-01-01')"
            << " 12000 "
            << "db_pizhong"
            << "12000"
            << "皮重";
    }
    void pickerPutsTheChoiceAndMovesOn()
    {
        QFETCH(QString, button);
        QFETCH(QString, insert);
        QFETCH(QString, chosen);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(QString, column);
        SqlKit::exec(insert);
        nextField(column, QStringLiteral("备注"));
        auto f = openScreen();
        // The car number 京A1 equals the 编号 of the stored tare row and the 车号 of the Dict_Car and
        // Dict_FHRY rows.
        f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A1"));
        choose(chosen);
        QTest::mouseClick(requireControl<QPushButton>(*f, button.toUtf8().constData()), Qt::LeftButton);
        // Each button click opens exactly one lookup.
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(text(*f, field), expected);
        // Focus lands on 备注's field, the next field nextField set for the column.
        QVERIFY(requireControl<QLineEdit>(*f, "db_beizu")->hasFocus());
    }

    void pickerClosedWithoutAChoiceKeepsTheField()
    {
        SqlKit::exec(QStringLiteral("insert into Dict_DWName (编码, 供货单位) values ('S1', '甲矿')"));
        auto f = openScreen();
        f->findChild<QComboBox *>(QStringLiteral("db_ghdw"))->setEditText(QStringLiteral("手写"));
        // With an empty choice the lookup closes through exitForm, so the handwritten text must
        // survive the picker.
        choose(QString());
        f->pickers().pickFieldValue(QStringLiteral("bt_ghdw"));
        QCOMPARE(m_opened, QStringList{QStringLiteral("Dict_DWName")});
        QCOMPARE(text(*f, QStringLiteral("db_ghdw")), QStringLiteral("手写"));
    }

    // Each row: the control Enter acts on, the text typed into the field's combo, the field, the
    // text expected after Enter and the lookups expected to open. A single match by mnemonic or
    // code is written without a lookup, matching case aside: jk finds JK and s2 finds S2. Several
    // matches or none open the supplier lookup, which is closed without a choice and leaves the
    // field empty. A grade is matched by its own text, so 二 finds 二级.
    void typeAhead_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("opened");
        const QStringList none;
        const QStringList suppliers{QStringLiteral("Dict_DWName")};
        QTest::newRow("one supplier by mnemonic") << "db_ghdw"
                                                  << "jk"
                                                  << "db_ghdw"
                                                  << "甲矿" << none;
        QTest::newRow("one supplier by code") << "db_ghdw"
                                              << "s2"
                                              << "db_ghdw"
                                              << "乙矿" << none;
        QTest::newRow("several suppliers") << "db_ghdw"
                                           << "s"
                                           << "db_ghdw"
                                           << "" << suppliers;
        QTest::newRow("no supplier") << "db_ghdw"
                                     << "zz"
                                     << "db_ghdw"
                                     << "" << suppliers;
        // The quote is matched as a plain character: no supplier matches, and no message is
        // raised.
        QTest::newRow("a quote is only a character") << "db_ghdw"
                                                     << "j'k"
                                                     << "db_ghdw"
                                                     << "" << suppliers;
        // The companion edit db_ghdw1 looks up the text of db_ghdw, where the case types.
        QTest::newRow("companion edit looks up the combo box") << "db_ghdw1"
                                                               << "yk"
                                                               << "db_ghdw"
                                                               << "乙矿" << none;
        QTest::newRow("grade by its own text") << "db_guige"
                                               << "二"
                                               << "db_guige"
                                               << "二级" << none;
        QTest::newRow("carrier on key-down") << "db_pihao"
                                             << "w1"
                                             << "db_pihao"
                                             << "丙运" << none;
        QTest::newRow("driver found in the driver table") << "db_jiashiyuan1"
                                                          << "wang"
                                                          << "db_jiashiyuan"
                                                          << "王五" << none;
    }
    void typeAhead()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(QStringList, opened);
        SqlKit::exec(
            QStringLiteral("insert into Dict_DWName (编码, 供货单位, 助记符) values ('S1', '甲矿', 'JK'), "
                           "('S2', '乙矿', 'YK')"));
        SqlKit::exec(
            QStringLiteral("insert into dict_gg (品名, 规格) values ('煤', '一级'), ('煤', '二级')"));
        SqlKit::exec(
            QStringLiteral("insert into Dict_WHName (编码, 运货单位, 助记符) values ('W1', '丙运', 'BY')"));
        SqlKit::exec(
            QStringLiteral("insert into Dict_Car (车号, 执行标准, 助记符) values ('京A1', '王五', 'WANG')"));
        auto f = openScreen();
        // The text always goes into the field's combo, even when the row's control is the
        // companion edit.
        f->findChild<QComboBox *>(field)->setEditText(typed);
        choose(QString());
        // typeAhead reports true in every row, whether it wrote a match or opened the lookup.
        QVERIFY(f->pickers().typeAhead(control));
        QCOMPARE(text(*f, field), expected);
        QCOMPARE(m_opened, opened);
        QVERIFY(MessageLayer::shownTexts().isEmpty());
    }

    void typeAheadOffBy5106()
    {
        // With 5106 at 0, Enter leaves jk as typed and opens no lookup.
        setCode(QStringLiteral("5106"), QStringLiteral("0"));
        SqlKit::exec(
            QStringLiteral("insert into Dict_DWName (编码, 供货单位, 助记符) values ('S1', '甲矿', 'JK')"));
        auto f = openScreen();
        f->findChild<QComboBox *>(QStringLiteral("db_ghdw"))->setEditText(QStringLiteral("jk"));
        choose(QString());
        f->pickers().typeAhead(QStringLiteral("db_ghdw"));
        QCOMPARE(text(*f, QStringLiteral("db_ghdw")), QStringLiteral("jk"));
        QVERIFY(m_opened.isEmpty());
    }

    // As the operator types: into the supplier field, Enter, and the focus moves on to the next field.
    void typeAheadByKeys()
    {
        SqlKit::exec(
            QStringLiteral("insert into Dict_DWName (编码, 供货单位, 助记符) values ('S1', '甲矿', 'JK'), "
                           "('S2', '乙矿', 'YK')"));
        // The chain runs 品名, then 供货单位, then 备注, so each Enter's focus move can be checked.
        nextField(QStringLiteral("供货单位"), QStringLiteral("备注"));
        nextField(QStringLiteral("品名"), QStringLiteral("供货单位"));
        SqlKit::exec(QStringLiteral("insert into Dict_HWName (编码, 品名, 助记符) values ('01', '煤', 'M')"));
        auto f = openScreen();
        choose(QString());
        // The companion edit of 品名 acts on the combo box's text.
        auto *goods = requireControl<QComboBox>(*f, "db_pinming");
        goods->setEditText(QStringLiteral("m"));
        requireControl<QLineEdit>(*f, "db_pinming1")->setFocus();
        // Enter on the companion edit finds the one goods row for m, writes 煤 and moves focus on
        // to the supplier combo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(goods->currentText(), QStringLiteral("煤"));
        QCOMPARE(QApplication::focusWidget(), requireControl<QComboBox>(*f, "db_ghdw"));
        // Typed keys go into the focused supplier combo, which starts empty.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("yk"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(text(*f, QStringLiteral("db_ghdw")), QStringLiteral("乙矿"));
        QCOMPARE(QApplication::focusWidget(), requireControl<QLineEdit>(*f, "db_beizu"));
        QVERIFY(m_opened.isEmpty());
    }

    // A dictionary the database lacks: its look-up says so and changes nothing, its lists stay empty,
    // and every other list is filled all the same.
    void missingDictionaryTable()
    {
        SqlKit::exec(QStringLiteral("insert into Dict_CWName (编码, 货位) values ('1', '一号库')"));
        // The supplier table is dropped after the storage row is written; the screen must still
        // open and fill the storage list.
        SqlKit::exec(QStringLiteral("drop table Dict_DWName"));
        auto f = openScreen();
        QVERIFY(items(*f, QStringLiteral("db_ghdw")).isEmpty());
        QCOMPARE(items(*f, QStringLiteral("db_howei")), QStringList{QStringLiteral("一号库")});
        f->findChild<QComboBox *>(QStringLiteral("db_ghdw"))->setEditText(QStringLiteral("jk"));
        choose(QString());
        f->pickers().typeAhead(QStringLiteral("db_ghdw"));
        // The one message reports the failed look-up; the typed jk stays and no lookup opens.
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QCOMPARE(text(*f, QStringLiteral("db_ghdw")), QStringLiteral("jk"));
        QVERIFY(m_opened.isEmpty());
        // The grid list of the missing table is empty, and taking from it leaves the field as
        // typed.
        f->pickers().showDictionaryList(QStringLiteral("db_ghdw"));
        QCOMPARE(f->pickers().listModel()->rowCount(), 0);
        f->pickers().takeListValue();
        QCOMPARE(text(*f, QStringLiteral("db_ghdw")), QStringLiteral("jk"));
    }

    void packingWeightTakesDigitsOnly()
    {
        auto f = openScreen();
        requireControl<QLineEdit>(*f, "db_baozhuang")->setFocus();
        // The x is refused while digits and the point are kept, so 1x2.5 becomes 12.5.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1x2.5"));
        QCOMPARE(text(*f, QStringLiteral("db_baozhuang")), QStringLiteral("12.5"));
        // The refused character raises this message exactly once.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("此处只能输入数字")});
    }

    // Each row: the net weight typed, the plan's quantity and done, and the net, to-be-done and
    // remaining texts expected. With net 20, quantity 100 and done 70.15, to-be-done is
    // 70.15+20=90.15 and remaining is 100−90.15=9.85. With net 0, to-be-done stays empty and
    // remaining is 29.85. With no net, the net field shows 0 and a null done leaves the full
    // 50000. Then 45000+6000=51000 goes past 50000, giving −1000.
    void planPickerFillsThePlanPanel_data()
    {
        QTest::addColumn<QString>("net");
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("done");
        QTest::addColumn<QString>("netShown");
        QTest::addColumn<QString>("willDone");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("with a net weight") << "20" << QVariant(100) << QVariant(70.15) << "20"
                                           << "90.15"
                                           << "9.85";
        QTest::newRow("net weight of 0") << "0" << QVariant(100) << QVariant(70.15) << "0"
                                         << ""
                                         << "29.85";
        QTest::newRow("no net weight yet") << "" << QVariant(50000) << QVariant() << "0"
                                           << ""
                                           << "50000";
        QTest::newRow("exceeded") << "6000.000" << QVariant(50000) << QVariant(45000) << "6000.000"
                                  << "51000"
                                  << "-1000";
    }
    void planPickerFillsThePlanPanel()
    {
        QFETCH(QString, net);
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, done);
        QFETCH(QString, netShown);
        QFETCH(QString, willDone);
        QFETCH(QString, remaining);
        plan(QStringLiteral("T-01"), quantity, done);
        auto f = openScreen();
        requireControl<QLineEdit>(*f, "db_jinzhong")->setText(net);
        choose(QStringLiteral("T-01"));
        // The hook finds the plan by T-01, so the lookup's name field is the task number, not the
        // plan number.
        QTest::mouseClick(requireControl<QPushButton>(*f, "bt_jhdh"), Qt::LeftButton);
        QCOMPARE(m_opened, QStringList{QStringLiteral("Dict_jhgl")});
        // The plan number and the task go into both the main fields and the plan panel.
        QCOMPARE(text(*f, QStringLiteral("db_jhdh")), QStringLiteral("JHT-01"));
        QCOMPARE(text(*f, QStringLiteral("ed_jhdh")), QStringLiteral("JHT-01"));
        QCOMPARE(text(*f, QStringLiteral("ed_rwh")), QStringLiteral("T-01"));
        QCOMPARE(text(*f, QStringLiteral("db_ranwuhao")), QStringLiteral("T-01"));
        QCOMPARE(text(*f, QStringLiteral("db_pinming")), QStringLiteral("煤"));
        QCOMPARE(text(*f, QStringLiteral("db_guige")), QStringLiteral("一级"));
        QCOMPARE(text(*f, QStringLiteral("db_ghdw")), QStringLiteral("甲矿"));
        QCOMPARE(text(*f, QStringLiteral("db_thdw")), QStringLiteral("乙厂"));
        QCOMPARE(text(*f, QStringLiteral("db_yiewulaibi")), QStringLiteral("销售"));
        QCOMPARE(text(*f, QStringLiteral("db_jinzhong")), netShown);
        QCOMPARE(text(*f, QStringLiteral("ed_jhsl")), quantity.toString());
        // A null done is shown as 0.
        QCOMPARE(text(*f, QStringLiteral("ed_ywc")), done.isNull() ? QStringLiteral("0") : done.toString());
        QCOMPARE(text(*f, QStringLiteral("ed_jwc")), willDone);
        QCOMPARE(text(*f, QStringLiteral("ed_sy")), remaining);
    }

    // A finished plan is refused with its own message. A quantity or done that is no number, such
    // as 一百 or 7O, is refused with a message naming the task and the bad value.
    void planPickerRefuses_data()
    {
        QTest::addColumn<QString>("finished");
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("done");
        QTest::addColumn<QString>("message");
        QTest::newRow("completed plan") << "是" << QVariant(100) << QVariant(100) << "所选计划单号已经完成！";
        QTest::newRow("quantity no number") << "否" << QVariant("一百") << QVariant(1)
                                            << "计划单“T-01”的计划数量“一百”不是数字，计划信息未填入！";
        QTest::newRow("done no number") << "否" << QVariant(100) << QVariant("7O")
                                        << "计划单“T-01”的完成数量“7O”不是数字，计划信息未填入！";
    }
    void planPickerRefuses()
    {
        QFETCH(QString, finished);
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, done);
        QFETCH(QString, message);
        plan(QStringLiteral("T-01"), quantity, done, finished);
        auto f = openScreen();
        // A goods name set first shows that a refused plan writes nothing: 砂 stays instead of the
        // plan's 煤.
        f->findChild<QComboBox *>(QStringLiteral("db_pinming"))->setEditText(QStringLiteral("砂"));
        choose(QStringLiteral("T-01"));
        f->pickers().pickPlan();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        QCOMPARE(text(*f, QStringLiteral("db_pinming")), QStringLiteral("砂"));
        for (const char *name : {"db_jhdh", "ed_jhdh", "ed_rwh", "db_ranwuhao", "ed_jhsl", "ed_ywc", "ed_sy"})
            QVERIFY2(text(*f, QString::fromLatin1(name)).isEmpty(), name);
    }

    // Enter in 计划单号: the plan's figures in the message area, then the plan picker.
    void planNumberTyped()
    {
        plan(QStringLiteral("T-01"), 100, 70.15);
        auto f = openScreen();
        f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A1"));
        choose(QString());
        auto *planNo = requireControl<QLineEdit>(*f, "db_jhdh");
        planNo->setFocus();
        // Enter after the plan number writes the plan's figures into re_edit, with remaining
        // 100−70.15=29.85, then opens the plan picker, which closes without a choice.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("JHT-01"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(requireControl<QTextEdit>(*f, "re_edit")->toPlainText(),
                 QStringLiteral("计划单信息:\n计划单号:JHT-01\n计划数量:100\n完成数量:70.15\n剩余：:29.85"));
        QCOMPARE(m_opened, QStringList{QStringLiteral("Dict_jhgl")});
        // Another plan number, a quote in it, finds nothing; the picker opens all the same.
        planNo->setText(QStringLiteral("JH' or ''='"));
        f->pickers().showPlanFiguresOnEnter(Qt::Key_Return);
        // The figures block is still there only once: the quoted number found no plan and added
        // nothing.
        QCOMPARE(requireControl<QTextEdit>(*f, "re_edit")->toPlainText().count(QStringLiteral("计划单信息")),
                 1);
        QVERIFY(MessageLayer::shownTexts().isEmpty());
    }

    void planNumberWithFiguresThatAreNoNumber()
    {
        // Quantity abc is stored as text, so the figures cannot be worked out.
        plan(QStringLiteral("T-01"), QStringLiteral("abc"), 1);
        auto f = openScreen();
        requireControl<QLineEdit>(*f, "db_jhdh")->setText(QStringLiteral("JHT-01"));
        f->pickers().showPlanFiguresOnEnter(Qt::Key_Return);
        // This refusal names the plan number JHT-01, where the picker's refusal names the task,
        // and it writes no figures.
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("计划单“JHT-01”的计划数量“abc”不是数字，计划信息未填入！")});
        QVERIFY(requireControl<QTextEdit>(*f, "re_edit")->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestWeighingPickers)
#include "test_weighingpickers.moc"

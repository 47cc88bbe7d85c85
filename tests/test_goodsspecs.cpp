/*
 * A Qt test suite drives the goods-name form's 规格 panel against a fixture database and checks both
 * what the panel lists and what dict_gg holds. Before each test, init connects a fresh program
 * folder and sets the current operator and software numbers. It inserts two goods names, one
 * stored with a trailing blank, and three 规格 rows, then builds the form and clears recorded
 * messages. MessageLayer records every message shown, and queued answers supply the replies to
 * confirmation prompts. The listed and stored helpers read the panel's model and the table, so
 * tests compare screen and database side by side.
 */
#include "frame/datamodule.h"
#include "frame/loadedrow.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "masterdata/dictionaryform.h"
#include "masterdata/dictionarymembers.h"
#include "masterdata/goodsspecpanel.h"
#include "platform/widgets/messagelayer.h"

#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

#include <memory>

// The goods-name form's 规格 panel: 规格 rows belong to a goods name by its 品名 text.
class TestGoodsSpecs : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Built anew by init for each test; cleanup destroys it before the folder fixture, the reverse
    // of creation order.
    std::unique_ptr<DictionaryForm> m_form;

    GoodsSpecPanel *panel() { return m_form->specPanel(); }
    QLineEdit *goodsName() { return m_form->field(QStringLiteral("品名")); }
    QLineEdit *spec() { return panel()->specField(); }
    // Reads back max(序号) after the insert as the new row's serial; init ignores the returned
    // value.
    qlonglong addSpec(const QString &name, const QString &text)
    {
        SqlKit::exec(QStringLiteral("insert into dict_gg (品名, 规格) values (?, ?)"), {name, text});
        return GetFirstFieldText(QStringLiteral("select max(序号) from dict_gg")).toLongLong();
    }
    // The 规格 texts of the listed 规格 rows, in list order.
    QStringList listed()
    {
        QStringList texts;
        // The column is found by name, so the helper keeps working whatever the model's column
        // order is; the loading test pins 品名 at column 0 and 序号 at column 2.
        const int column = panel()->specs()->record().indexOf(QStringLiteral("规格"));
        for (int row = 0; row < panel()->specs()->rowCount(); ++row)
            texts << panel()->specs()->index(row, column).data().toString();
        return texts;
    }
    QStringList stored(const QString &name)
    {
        QStringList texts;
        // The loop tests q before next(), so a null result gives an empty list; ordering by 序号
        // returns rows in insertion order.
        QSqlQuery *q =
            SelectInfo(QStringLiteral("select 规格 from dict_gg where 品名=? order by 序号"), {name});
        while (q && q->next())
            texts << q->value(0).toString();
        return texts;
    }
    // Gives -1 when the text is not listed, and that -1 would then be passed to loadClickedSpec.
    int rowOf(const QString &text) { return int(listed().indexOf(text)); }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        // The operator and software numbers go into shared state before the form is built, so they
        // are set when applyRights runs.
        Shared().CurOpNo = QStringLiteral("0001");
        Shared().CurSoftNo = QStringLiteral("1");
        // H1's 品名 keeps its trailing blank on purpose, so tests can tell trimmed lookups from
        // exact ones.
        SqlKit::exec(QStringLiteral(
            "insert into Dict_HWName (编码, 品名, 助记符, 单件重量) values ('H1', '钢材 ', 'gc', 0), "
            "('H2', '水泥', 'sn', 0)"));
        // "钢材 " and "钢材" are distinct names here: 螺纹 belongs only to the blank-ended one and 圆钢
        // only to the bare one.
        addSpec(QStringLiteral("钢材 "), QStringLiteral("螺纹"));
        addSpec(QStringLiteral("钢材"), QStringLiteral("圆钢"));
        addSpec(QStringLiteral("水泥"), QStringLiteral("425"));
        m_form = std::make_unique<DictionaryForm>(*Dictionary::memberOf(QStringLiteral("Tfmunitywlx")));
        m_form->applyRights();
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        m_form.reset();
        m_folder.reset();
    }

    void thePanelStartsHiddenAndToggles()
    {
        QVERIFY(panel()->isHidden());
        QCOMPARE(panel()->title(), QStringLiteral("录入规格"));
        QVERIFY(panel()->serialField()->isHidden());
        auto *toggle = m_form->findChild<QPushButton *>(QStringLiteral("Button1"));
        QCOMPARE(toggle->text(), QStringLiteral("规格---"));

        // A name of blanks alone is refused like an empty one, and the panel stays hidden.
        goodsName()->setText(QStringLiteral("  "));
        toggle->click();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("品名不能为空，请输入!")});
        QVERIFY(panel()->isHidden());

        MessageLayer::clearShown();
        // The toggle trims " 钢材 " to "钢材", so it lists 圆钢 rather than 螺纹, and it clears the stale
        // "旧" from the 规格 field.
        goodsName()->setText(QStringLiteral(" 钢材 "));
        spec()->setText(QStringLiteral("旧"));
        panel()->toggleSpecPanel();
        QVERIFY(!panel()->isHidden());
        QCOMPARE(listed(), QStringList{QStringLiteral("圆钢")}); // the trimmed name
        QVERIFY(spec()->text().isEmpty());
        panel()->toggleSpecPanel();
        QVERIFY(panel()->isHidden());
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void loadingAGoodsNameListsItsSpecsAsRead()
    {
        // A stale serial is planted first to prove that loading a row clears it.
        panel()->serialField()->setText(QStringLiteral("9"));
        // Loading takes 品名 exactly as stored, blank included, so the list shows 螺纹 even though the
        // panel is hidden.
        m_form->loadClickedRow(0); // H1, 品名 "钢材 " with its blank
        QCOMPARE(goodsName()->text(), QStringLiteral("钢材 "));
        QCOMPARE(listed(), QStringList{QStringLiteral("螺纹")});
        QVERIFY(panel()->serialField()->text().isEmpty());
        QVERIFY(panel()->isHidden()); // listed whether shown or not
        QCOMPARE(panel()->specs()->record().fieldName(0), QStringLiteral("品名"));
        QCOMPARE(panel()->specs()->record().fieldName(2), QStringLiteral("序号"));
    }

    void savingANewGrade()
    {
        // Saving trims the goods name ("水泥 " files under 水泥), but the 规格 text " 325 " is stored
        // and listed untrimmed.
        goodsName()->setText(QStringLiteral("水泥 "));
        panel()->toggleSpecPanel();
        spec()->setText(QStringLiteral(" 325 "));
        panel()->saveSpec();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(stored(QStringLiteral("水泥")),
                 (QStringList{QStringLiteral("425"), QStringLiteral(" 325 ")}));
        QCOMPARE(listed(), (QStringList{QStringLiteral("425"), QStringLiteral(" 325 ")}));
        QVERIFY(spec()->text().isEmpty());
        // The same text again is a second row.
        spec()->setText(QStringLiteral("425"));
        panel()->saveSpec();
        QCOMPARE(stored(QStringLiteral("水泥")).count(QStringLiteral("425")), 2);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Each row leaves one field blank; the refusal must be the only message, offer only a Yes
        // button, and leave dict_gg at its three init rows.
        QTest::newRow("no goods name") << " "
                                       << "325"
                                       << "品名不能为空，请输入!";
        QTest::newRow("no 规格") << "水泥"
                                 << "  "
                                 << "规格不能为空，请输入!";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, message);
        goodsName()->setText(name);
        spec()->setText(text);
        panel()->saveSpec();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        QCOMPARE(MessageLayer::shown().first().buttons, MessageLayer::Buttons(QMessageBox::Yes));
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from dict_gg")), QStringLiteral("3"));
    }

    void changingAClickedGrade()
    {
        goodsName()->setText(QStringLiteral("水泥"));
        panel()->toggleSpecPanel();
        // Clicking a listed row fills the 规格 and serial fields, so the next save updates that row
        // instead of inserting one.
        panel()->loadClickedSpec(rowOf(QStringLiteral("425")));
        QCOMPARE(spec()->text(), QStringLiteral("425"));
        QVERIFY(!panel()->serialField()->text().isEmpty());
        spec()->setText(QStringLiteral(" 525 "));
        panel()->saveSpec();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(stored(QStringLiteral("水泥")), QStringList{QStringLiteral("525")});
        // The serial is cleared after the update, so a later save would insert.
        QVERIFY(panel()->serialField()->text().isEmpty());
    }

    void addAfterAClickMakesANewRow()
    {
        goodsName()->setText(QStringLiteral("水泥"));
        panel()->toggleSpecPanel();
        panel()->loadClickedSpec(rowOf(QStringLiteral("425")));
        // addSpec drops the clicked serial as well as the text, so the following save inserts a
        // new row beside 425.
        panel()->addSpec();
        QVERIFY(spec()->text().isEmpty());
        QVERIFY(panel()->serialField()->text().isEmpty());
        spec()->setText(QStringLiteral("325"));
        panel()->saveSpec();
        QCOMPARE(stored(QStringLiteral("水泥")), (QStringList{QStringLiteral("425"), QStringLiteral("325")}));
    }

    void aSerialOfAnotherGoodsNameChangesNothing()
    {
        goodsName()->setText(QStringLiteral("水泥"));
        panel()->toggleSpecPanel();
        panel()->loadClickedSpec(rowOf(QStringLiteral("425")));
        // The clicked serial belongs to 水泥; saving under 钢材 changes no row, shows the gone
        // message, and the list then shows 钢材's 规格.
        goodsName()->setText(QStringLiteral("钢材"));
        spec()->setText(QStringLiteral("方钢"));
        panel()->saveSpec();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{LoadedRow::goneMessage()});
        QCOMPARE(stored(QStringLiteral("水泥")), QStringList{QStringLiteral("425")});
        QCOMPARE(listed(), QStringList{QStringLiteral("圆钢")});
    }

    void renamingAGoodsNameLeavesItsSpecsBehind()
    {
        // Renaming a goods name does not carry its 规格 rows along; they stay filed under the old 品名
        // text.
        m_form->loadClickedRow(1); // H2 水泥
        QCOMPARE(listed(), QStringList{QStringLiteral("425")});
        goodsName()->setText(QStringLiteral("硅酸盐水泥"));
        m_form->save();
        m_form->loadClickedRow(1);
        QCOMPARE(goodsName()->text(), QStringLiteral("硅酸盐水泥"));
        QVERIFY(listed().isEmpty());
        QCOMPARE(stored(QStringLiteral("水泥")), QStringList{QStringLiteral("425")});
    }

    void deleting()
    {
        goodsName()->setText(QStringLiteral("水泥"));
        panel()->toggleSpecPanel();
        // With no row clicked, delete only shows an information message and asks nothing.
        panel()->deleteSpec();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("对不起，请您先选中要删除的记录！")});
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Information);

        panel()->loadClickedSpec(rowOf(QStringLiteral("425")));
        const QString serial = panel()->serialField()->text();
        MessageLayer::clearShown();
        // The queued No declines the confirmation, whose text quotes the clicked serial, so the
        // row survives.
        MessageLayer::queueAnswer(QMessageBox::No);
        panel()->deleteSpec();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("您确定要删除“") + serial + QStringLiteral("”记录吗？")});
        QCOMPARE(stored(QStringLiteral("水泥")), QStringList{QStringLiteral("425")});

        MessageLayer::queueAnswer(QMessageBox::Yes);
        // A Yes answer deletes the row, reloads an empty list and clears the serial.
        panel()->deleteSpec();
        QVERIFY(stored(QStringLiteral("水泥")).isEmpty());
        QVERIFY(listed().isEmpty());
        QVERIFY(panel()->serialField()->text().isEmpty());
    }

    void aFailedDeleteKeepsTheFields()
    {
        goodsName()->setText(QStringLiteral("水泥"));
        panel()->toggleSpecPanel();
        panel()->loadClickedSpec(rowOf(QStringLiteral("425")));
        // Renaming the table makes both the delete and the later save fail, while the clicked text
        // and serial stay in their fields.
        SqlKit::exec(QStringLiteral("alter table dict_gg rename to dict_gg_away"));
        MessageLayer::clearShown();
        MessageLayer::queueAnswer(QMessageBox::Yes);
        panel()->deleteSpec();
        QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("删除失败，数据没有从数据库中删除！"));
        QCOMPARE(spec()->text(), QStringLiteral("425"));
        QVERIFY(!panel()->serialField()->text().isEmpty());
        MessageLayer::clearShown();
        panel()->saveSpec();
        QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("保存失败，数据没有写入数据库！"));
    }

    void enterInTheGradeMovesToTheMnemonic()
    {
        // Key-driven focus moves are only checked with the form shown and its window active.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        goodsName()->setText(QStringLiteral("水泥"));
        panel()->toggleSpecPanel();
        spec()->setFocus();
        // Return in the 规格 field moves focus to the form's 助记符 field.
        QTest::keyClick(spec(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_form->field(QStringLiteral("助记符")));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and focus checks need, then runs every
// private slot as a test.
QTEST_MAIN(TestGoodsSpecs)
#include "test_goodsspecs.moc"

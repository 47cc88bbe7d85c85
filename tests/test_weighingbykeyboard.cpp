/*
 * Drives the weighing screen end to end against a fresh program folder for each test, using only
 * keys typed into the focused widget, mouse clicks and indicator frames, then checks field texts,
 * the focused widget, the messages MessageLayer recorded and the rows in DICT_CZJL_first. init()
 * prepares the folder, the operator and the settings before any screen exists. Each test opens the
 * screen itself through openScreen(), and tests that store rows or dictionary entries do so before
 * that call. cleanup() tears down in the reverse order. The helpers find widgets by object name,
 * so a renamed widget makes its lookups fail.
 */
#include "frame/datamodule.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "typing.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

// The weighing screen as an operator works it: only keys typed into the control that has the focus,
// mouse clicks on buttons, and readings that arrive as indicator frames. No handler is called directly.
class TestWeighingByKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Created only by openScreen(), so it stays null in a test until that call; cleanup() destroys
    // it before the folder it works on.
    std::unique_ptr<WeighingScreen> m_form;

    // Stores one dict_sz row for the column under DICT_CZJL with next as its tzm value. The delete
    // first keeps a single row per column however often it is called. typeAheadInACarrierComboBox
    // sets 批号 to 备注 this way and then expects Enter in db_pihao to land in db_beizu.
    void nextField(const QString &column, const QString &next)
    {
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm='DICT_CZJL' and jdywmc=?"), {column});
        SqlKit::exec(QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) "
                                    "values ('DICT_CZJL', ?, ?, 1, '√', '', ?, '')"),
                     {column, column, next});
    }
    // Gives the object name of the widget with application focus, or an empty string when nothing
    // has focus, so a QCOMPARE fails instead of dereferencing null.
    QString focused() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // A combo box of that name is tried first and gives its current text untrimmed. Otherwise the
    // line edit of that name gives its text with the surrounding spaces removed.
    QString text(const char *name) const
    {
        if (auto *c = m_form->findChild<QComboBox *>(QLatin1String(name)))
            return c->currentText();
        return m_form->findChild<QLineEdit *>(QLatin1String(name))->text().trimmed();
    }
    static void type(const QString &keys) { typeIntoFocus(keys); }
    static void press(Qt::Key key) { pressInFocus(key); }
    // Fails the check when the button is missing or hidden rather than clicking something an
    // operator could not reach; the button name becomes the failure message.
    void click(const char *button)
    {
        QAbstractButton *b = m_form->findChild<QAbstractButton *>(QLatin1String(button));
        QVERIFY2(b && b->isVisible(), button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The indicator sends a few frames of the weight, as it does continuously.
    void scaleShows(double weight) { m_form->indicatorLink().receivePort1Data(stxFrames(weight)); }
    // Keystrokes go to QApplication::focusWidget(), which belongs to the active window, so the
    // window must be active before any typing. Clearing MessageLayer afterwards means each test
    // sees only the messages raised after the screen opened.
    void openScreen()
    {
        m_form = std::make_unique<WeighingScreen>();
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        MessageLayer::clearShown();
    }

private slots:
    // Runs before every test. It creates a fresh station folder, then sets the current operator,
    // so the t_meun_gn_t row below can be keyed by Shared().CurOpNo, then writes the settings. The
    // 10057 written under 0416 is the same value the first test expects in db_by10 and in the
    // stored 磅单号.
    void init()
    {
        m_folder = openWeighingStation();
        QVERIFY(m_folder);
        Shared().CurOpNo = QStringLiteral("0042");
        Shared().CurOpName = QStringLiteral("张三");
        SqlKit::exec(
            QStringLiteral("insert into t_meun_gn_t (允许, 代码, 操作员代码) values ('√', '105', ?)"),
            {Shared().CurOpNo});
        for (const auto &[code, value] : {std::pair{"0404", "0"},
                                          {"0406", "2"},
                                          {"0409", "1"},
                                          {"0415", "2"},
                                          {"0416", "10057"},
                                          {"5106", "1"}})
            m_folder->setSetting(QString::fromUtf8(code), QString::fromUtf8(value));
        // Drops any messages the setup produced so they do not count against a test's checks.
        MessageLayer::clearShown();
    }
    // Destroys the screen first, then the second data module, then the folder: the reverse of the
    // order they were created in.
    void cleanup()
    {
        m_form.reset();
        destroySecondDataModule();
        m_folder.reset();
    }

    // Two passes of the same plate. The first stores 30000 in db_maozhong and leaves the record
    // with 是否完成 as 否. The second loads that record by plate and takes 12000 into db_pizhong, and
    // db_jinzhong shows 30000 − 12000 = 18000. The second save updates the one row rather than
    // adding another.
    void twoPassesTypedMakeOneCompleteRecord()
    {
        openScreen();
        QCOMPARE(focused(), QStringLiteral("db_biahao"));
        type(QStringLiteral("京A12345"));
        press(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("db_maozhong"));
        QCOMPARE(text("db_by10"), QStringLiteral("10057")); // the ticket number this save will give
        // The reading shows in Edit14; clicking rb_qzl then copies it into the entry field checked
        // next.
        scaleShows(30000);
        QCOMPARE(text("Edit14"), QStringLiteral("30000"));
        click("rb_qzl");
        QCOMPARE(text("db_maozhong"), QStringLiteral("30000"));
        click("ToolButton8");
        // Any message shown during the save fails the test, and its texts, joined by '|', become
        // the failure message.
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(SqlKit::text(QStringLiteral("select 是否完成 from DICT_CZJL_first")), QStringLiteral("否"));

        // The truck comes back empty: the fresh entry has the focus in the plate field again.
        QCOMPARE(focused(), QStringLiteral("db_biahao"));
        QCOMPARE(text("db_biahao"), QString());
        type(QStringLiteral("京A12345"));
        QCOMPARE(text("db_biahao"), QStringLiteral("京A12345"));
        press(Qt::Key_Return);
        // Enter on a plate with a stored record fills that record in: its number in Edit42 and
        // db_by10, and its stored weight in db_maozhong.
        QCOMPARE(text("Edit42"), QStringLiteral("10057"));
        QCOMPARE(text("db_by10"), QStringLiteral("10057"));
        QCOMPARE(text("db_maozhong"), QStringLiteral("30000"));
        scaleShows(12000);
        click("rb_qzl");
        // With db_maozhong already filled, the same button puts the new reading into db_pizhong.
        QCOMPARE(text("db_pizhong"), QStringLiteral("12000"));
        QCOMPARE(text("db_jinzhong"), QStringLiteral("18000"));
        click("ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));

        // Still one row after two saves, now marked 是 with 净重 18000.
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 磅单号 from DICT_CZJL_first")), QStringLiteral("10057"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 是否完成 from DICT_CZJL_first")), QStringLiteral("是"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 18000.0);
    }

    // Leaving the plate field with Tab looks the plate up as Enter does, without moving the focus on.
    void tabOutOfThePlateLoadsTheFirstPass()
    {
        // The stored pass is dated from QDate::currentDate() in yyyy-MM-dd form and has 是否完成 as 否,
        // the state the first test's first save leaves.
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL_first (称重日期, 磅单号, 车号, 毛重, 皮重, 是否完成) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("10050"),
             QStringLiteral("沪B777"), 25000, 0, QStringLiteral("否")});
        openScreen();
        type(QStringLiteral("沪B777"));
        // Tab is pressed instead of Return; only the loaded fields are checked.
        press(Qt::Key_Tab);
        QCOMPARE(text("Edit42"), QStringLiteral("10050"));
        QCOMPARE(text("db_maozhong"), QStringLiteral("25000"));
    }

    void typeAheadInACarrierComboBox()
    {
        // Both carriers' 助记符 begin with 'y', so the pick of 远达物流 depends on more than the first
        // typed letter.
        SqlKit::exec(QStringLiteral(
            "insert into Dict_WHName (编码, 运货单位, 助记符) values ('W01', '远达物流', 'ydwl'), "
            "('W02', '远通运输', 'ytys')"));
        nextField(QStringLiteral("批号"), QStringLiteral("备注"));
        openScreen();
        QComboBox *carrier = m_form->findChild<QComboBox *>(QStringLiteral("db_pihao"));
        // Clicking the combo's line edit gives it the focus, and the focused name is expected to
        // be the combo's own.
        QTest::mouseClick(carrier->lineEdit(), Qt::LeftButton);
        QCOMPARE(focused(), QStringLiteral("db_pihao"));
        // The typed 助记符 picks the matching carrier. Return then moves to the field that nextField
        // set above, without raising a message.
        type(QStringLiteral("ydwl"));
        press(Qt::Key_Return);
        QCOMPARE(text("db_pihao"), QStringLiteral("远达物流"));
        QCOMPARE(focused(), QStringLiteral("db_beizu"));
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void numberFieldsTakeOneNumber()
    {
        openScreen();
        type(QStringLiteral("京A1"));
        press(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("db_maozhong"));
        // Key by key, '3', '0', '.', '5' and '2' are taken into "30.52". The 'x' and the second
        // '.' are refused, and each refusal records the same message once, hence two.
        type(QStringLiteral("3x0.5.2"));
        QCOMPARE(text("db_maozhong"), QStringLiteral("30.52"));
        QCOMPARE(MessageLayer::shownTexts(), QStringList(2, QStringLiteral("此处只能输入数字")));
        // A point that replaces the one selected is a point again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ShiftModifier);
        type(QStringLiteral("1.5"));
        QCOMPARE(text("db_maozhong"), QStringLiteral("1.5"));
    }

    // What the keys cannot stop, a pasted text, the save refuses, naming the field; nothing is stored.
    void aPastedNonNumberIsRefusedAtSave()
    {
        openScreen();
        type(QStringLiteral("京A1"));
        press(Qt::Key_Return);
        // setText goes around the key handling, as a paste would, and leaves a value with two
        // points in db_maozhong.
        m_form->findChild<QLineEdit *>(QStringLiteral("db_maozhong"))->setText(QStringLiteral("1.2.3"));
        click("ToolButton8");
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("毛重只能输入数字，“1.2.3”不是数字，请改正！")});
        // The refusal puts the focus back on the named field and stores no row.
        QCOMPARE(focused(), QStringLiteral("db_maozhong"));
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("0"));
    }
};

// QTEST_MAIN builds a QApplication, which the widgets need. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWeighingByKeyboard)
#include "test_weighingbykeyboard.moc"

/*
 * Drives the box-check list forms through Qt Test against a fresh program-folder database for each
 * test, and checks both what the forms show and what they write. Each test opens one BoxListForm
 * for a named member through open(). It then feeds the form typed keys and Returns, which go to
 * whatever widget has the focus, or direct setText and method calls. Afterwards it reads the
 * tables back through SqlKit or a QSqlQuery on DM()'s connection. ModalRunner's runner, set by a
 * test and cleared in cleanup, answers each modal dialog the forms open in place of the operator.
 * Label conversion and prefix checks are tested directly on BoxLabel, and the Wedge queues whole
 * scans as posted events so that keys arrive faster than the form finishes each scan.
 */
#include "frame/datamodule.h"
#include "frame/forms/columnchooserform.h"
#include "frame/forms/conditiongridform.h"
#include "frame/forms/finddialogform.h"
#include "frame/forms/modalrunner.h"
#include "frame/loadedrow.h"
#include "frame/sharedstate.h"
#include "masterdata/boximportform.h"
#include "masterdata/boxlabel.h"
#include "masterdata/boxlistform.h"
#include "masterdata/boxlistmembers.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"
#include "shell/systemsettingsform.h"

#include "programfolderfixture.h"
#include "sqlkit.h"
#include "statementtrace.h"
#include "typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMultiHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <memory>

using namespace BoxList;

namespace {
// The eight-digit prefix that init stores as the label-prefix setting. Labels built with it pass
// the prefix check; any other eight characters in positions 4-11 make a label of another company.
const QString KPrefix = QStringLiteral("69012345");

// A standard-box label of 30 characters: prefix at 4-11, order number at 17-24, box number at 25-28.
QString label(const QString &prefix, const QString &order = QStringLiteral("12345678"),
              const QString &box = QStringLiteral("0001"))
{
    // With the defaults, 'ABC' (3) + prefix (8) + '00000' (5) + '12345678' (8) + '0001' (4) + '99'
    // (2) gives 30 characters, which ConvertBoxLabel turns into 12345678-0001.
    return QStringLiteral("ABC") + prefix + QStringLiteral("00000") + order + box + QStringLiteral("99");
}

QString today()
{
    // Today's date as yyyy-MM-dd, the text in which the tests expect scan times and period dates
    // to be stored.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// A keyboard-wedge scanner: every character is queued at once, as a scanner types faster than the
// form handles a scan, and each is delivered to whatever has the focus when its turn comes.
class Wedge : public QObject
{
public:
    // Queues the text one Latin-1 character at a time, each with its own posted event, so nothing
    // is delivered until the event loop runs.
    void type(const QString &text)
    {
        for (const QChar c : text)
            post(c.toLatin1());
    }
    // Return is queued as '\r' and becomes Qt::Key_Return when it is delivered.
    void enter() { post('\r'); }
    // True once every queued key has been delivered; the tests spin processEvents until then.
    bool idle() const { return m_keys.empty(); }

protected:
    // Each User event delivers the oldest queued key, so keys arrive in typing order even though
    // the events carry no data. The target is looked up at delivery time, so a form that moves the
    // focus after a Return decides where the following keys land. With no focus widget, the key is
    // popped and lost.
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        const char key = m_keys.front();
        m_keys.pop_front();
        if (QWidget *target = QApplication::focusWidget()) {
            if (key == '\r')
                QTest::keyClick(target, Qt::Key_Return);
            else
                QTest::keyClick(target, key);
        }
        return true;
    }

private:
    // One queue entry per posted event keeps the deque and the event queue the same length, which
    // event() relies on when it pops the front.
    void post(char key)
    {
        m_keys.push_back(key);
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    // Keys waiting for their event, oldest at the front.
    std::deque<char> m_keys;
};

// One main-window entry: the data-row name, the MainWindow slot that opens the form, and the
// member class that memberOf must find for it.
struct Handler
{
    const char *name;
    void (MainWindow::*handler)();
    const char *formClass;
};
// Each entry becomes one row of mainWindowOpensEachForm. That test dereferences memberOf's result
// without a check, so each formClass must name a known member.
const Handler KHandlers[] = {{"N43", &MainWindow::openSpecialProductTolerances, "Tfmtscpwcsz"},
                             {"T1", &MainWindow::openStandardBoxWeights, "Tfmbzszlsz"},
                             {"C5", &MainWindow::openPlacesAndPickers, "Tfmbhrysz"},
                             {"C81", &MainWindow::openBlacklist, "Tfmblackname"},
                             {"C11", &MainWindow::openBlacklistedSpecialProducts, "Tfmunittscphmdsz"},
                             {"C82", &MainWindow::openSpecialProducts, "Tfmunittscpsz"},
                             {"N61", &MainWindow::openPickersPerNote, "Tfmunitjhryyfhdgx"},
                             {"F1", &MainWindow::openTurnoverBoxScan, "Tfmunitsweep"},
                             {"G1", &MainWindow::openRecheckScan, "Tfmunitboxcheck"},
                             {"E5", &MainWindow::openTurnoverBoxes, "Tfmunitboxreturn"},
                             {"B6", &MainWindow::openShippingLines, "Tfmfhdxx"},
                             {"B9", &MainWindow::openProducts, "Tfmunitcpxx"}};
} // namespace

// The box-check list forms: parameters, the two scans and the turnover-box list, the row editors.
class TestBoxListForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // The one form under test. open() replaces it, which destroys the previous form, and cleanup
    // releases it before the database fixture.
    std::unique_ptr<BoxListForm> m_form;

    // Looks the member up by its form class and aborts the whole run if it is unknown. A shown
    // form is awaited until active, because the key tests type into QApplication::focusWidget().
    // An unshown form gets prepareOnShow() instead and is driven through set() and the form's
    // methods.
    BoxListForm &open(const QString &formClass, bool shown = false)
    {
        const Member *member = memberOf(formClass);
        if (!member)
            qFatal("no member %s", qPrintable(formClass));
        m_form = std::make_unique<BoxListForm>(*member);
        if (shown) {
            m_form->show();
            if (!QTest::qWaitForWindowActive(m_form.get()))
                qFatal("form not active");
        } else {
            m_form->prepareOnShow();
        }
        return *m_form;
    }
    // Looks up the form's line edit by its object name, such as suiEdit2.
    QLineEdit *edit(const char *name) { return m_form->edit(QString::fromLatin1(name)); }
    // Sets the text directly; no key presses are sent.
    void set(const char *name, const QString &text) { edit(name)->setText(text); }
    // The list row whose `column` shows `text`.
    int listRow(const QString &column, const QString &text)
    {
        // Walks the loaded rows in order and returns the first whose cell, trimmed, equals text,
        // or -1 if none does. For an unknown column, indexOf gives -1, the index is invalid and
        // its data reads as an empty string.
        WindowedListModel *list = m_form->list();
        const int c = list->record().indexOf(column);
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->index(row, c).data().toString().trimmed() == text)
                return row;
        return -1;
    }
    // Both codes and both Returns go to whatever has the focus at that moment. The second code
    // reaches the right field only because the form moves the focus after the first Return.
    void scan(const QString &first, const QString &second)
    {
        typeIntoFocus(first);
        pressInFocus(Qt::Key_Return);
        typeIntoFocus(second);
        pressInFocus(Qt::Key_Return);
    }

private slots:
    // Each test gets a new fixture and database. The operator number 0001 set here is what the
    // scan tests expect in the operator columns. Clearing MessageLayer's record lets a test assert
    // that no message box appeared.
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        m_folder->setSetting(BoxLabel::PrefixCode, KPrefix);
        Shared().CurOpNo = QStringLiteral("0001");
        Shared().CurSoftNo = QStringLiteral("1");
        MessageLayer::clearShown();
    }
    // The form goes first, so it is destroyed while the fixture's database still exists. Clearing
    // the runner keeps a lambda that captured a finished test's locals from being called again.
    void cleanup()
    {
        m_form.reset();
        ModalRunner::setRunner({});
        m_folder.reset();
    }

    // --- the label ---

    void convertBoxLabel_data()
    {
        // Each row gives a label and its expected conversion: the order number, a dash and the box
        // number.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("converted"); // empty: refused
        QTest::newRow("30 characters") << label(KPrefix) << QStringLiteral("12345678-0001");
        // The blanks are trimmed before positions are counted, so the 33-character input converts
        // like the 30-character label.
        QTest::newRow("blanks around")
            << QStringLiteral("  ") + label(KPrefix) + QStringLiteral(" ") << QStringLiteral("12345678-0001");
        // 28 characters still hold positions 17-28, so the conversion succeeds. At 27 the box
        // number is cut short and the label is refused.
        QTest::newRow("28, the last position read")
            << label(KPrefix).left(28) << QStringLiteral("12345678-0001");
        QTest::newRow("27") << label(KPrefix).left(27) << QString();
        QTest::newRow("20") << label(KPrefix).left(20) << QString();
        QTest::newRow("one") << QStringLiteral("A") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void convertBoxLabel()
    {
        QFETCH(QString, label);
        QFETCH(QString, converted);
        const std::optional<QString> out = BoxLabel::ConvertBoxLabel(label);
        // has_value must agree with whether a conversion is expected; only then is the text
        // compared.
        QCOMPARE(out.has_value(), !converted.isEmpty());
        if (out)
            QCOMPARE(*out, converted);
    }

    void prefixTest_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("result");
        QTest::newRow("matches") << label(KPrefix) << KPrefix << int(BoxLabel::Prefix::Matches);
        QTest::newRow("differs") << label(QStringLiteral("69099999")) << KPrefix
                                 << int(BoxLabel::Prefix::Differs);
        // With a well-formed setting, a label too short to hold positions 4-11 is Differs, not
        // Malformed.
        QTest::newRow("short label") << QStringLiteral("ABC6901") << KPrefix
                                     << int(BoxLabel::Prefix::Differs);
        // An empty setting is NotConfigured, whatever the label holds.
        QTest::newRow("no prefix set") << label(KPrefix) << QString() << int(BoxLabel::Prefix::NotConfigured);
        // A prefix is the label's eight characters, compared whole: a shorter setting matched other
        // companies' labels that merely begin the same way.
        QTest::newRow("seven-character setting, another company's label")
            << label(QStringLiteral("69012349")) << QStringLiteral("6901234")
            << int(BoxLabel::Prefix::Malformed);
        // A one-character setting is Malformed even though the label's prefix begins with it.
        QTest::newRow("setting 6") << label(QStringLiteral("61111111")) << QStringLiteral("6")
                                   << int(BoxLabel::Prefix::Malformed);
        QTest::newRow("setting with a letter")
            << label(KPrefix) << QStringLiteral("6901234X") << int(BoxLabel::Prefix::Malformed);
        // The label is lengthened to 31 characters so that only the setting's length is wrong; the
        // result is still Malformed.
        QTest::newRow("nine-character setting")
            << label(KPrefix) + QStringLiteral("6") << KPrefix + QStringLiteral("6")
            << int(BoxLabel::Prefix::Malformed);
        // 'ABC' plus seven prefix digits plus 'X' is 11 characters. The eight compared, 6901234X,
        // differ from the setting.
        QTest::newRow("label's part one character longer")
            << QStringLiteral("ABC") + KPrefix.left(7) + QStringLiteral("X") << KPrefix
            << int(BoxLabel::Prefix::Differs);
    }
    void prefixTest()
    {
        QFETCH(QString, label);
        QFETCH(QString, prefix);
        QFETCH(int, result);
        // checkPrefix returns an enum, which is compared as an int because the data column holds
        // ints.
        QCOMPARE(int(BoxLabel::checkPrefix(label, prefix)), result);
    }

    // --- turnover-box scan ---

    void sweepStoresTheConvertedLabel()
    {
        // Opened shown, so the scan's keys reach the focused edit.
        BoxListForm &form = open(QStringLiteral("Tfmunitsweep"), true);
        QCOMPARE(m_form->list()->rowCount(), 0); // opens empty
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
        // Z001 goes into suiEdit2, the turnover-box field. The form then moves the focus to
        // suiEdit4 for the label.
        scan(QStringLiteral("Z001"), label(KPrefix));
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t")), 1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 标准箱箱号 from t_boxsweep_t")),
                 QStringLiteral("12345678-0001"));
        // Operator, date and flag are joined with '/' so one query checks all three: operator 0001
        // from init, today's date, and flag 0 for an open pairing.
        QCOMPARE(SqlKit::text(QStringLiteral("select 扫描人员||'/'||扫描时间||'/'||标志 from t_boxsweep_t")),
                 QStringLiteral("0001/") + today() + QStringLiteral("/0"));
        // The stored scan writes exactly one OperateLog row of TypeNo 0409.
        QCOMPARE(
            SqlKit::count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo=?"), {QStringLiteral("0409")}),
            1);
        // Shown at once, and ready for the next box.
        QCOMPARE(listRow(QStringLiteral("标准箱箱号"), QStringLiteral("12345678-0001")), 0);
        // The count panel's text has two blanks before 条, in this compare and in the ones below.
        QCOMPARE(form.countPanel()->text(), QStringLiteral("合计:1  条"));
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
        QVERIFY(edit("suiEdit2")->text().isEmpty());
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void sweepRefusesLabels_data()
    {
        QTest::addColumn<QString>("prefixSetting");
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong prefix") << KPrefix << label(QStringLiteral("11111111"))
                                      << QStringLiteral("标准箱箱号扫描输入错，请重新输入!");
        QTest::newRow("wrong prefix, short label")
            << KPrefix << QStringLiteral("ABC1111") << QStringLiteral("标准箱箱号扫描输入错，请重新输入!");
        // 26 characters pass the prefix test but are fewer than the 28 that conversion reads, so
        // the message is tooShortMessage, not the prefix error.
        QTest::newRow("right prefix, too short to convert")
            << KPrefix << label(KPrefix).left(26) << BoxLabel::tooShortMessage(QStringLiteral("标准箱箱号"));
        // With no prefix configured, the label is refused before any conversion.
        QTest::newRow("no prefix configured")
            << QString() << label(KPrefix) << BoxLabel::notConfiguredMessage();
    }
    void sweepRefusesLabels()
    {
        QFETCH(QString, prefixSetting);
        QFETCH(QString, scanned);
        QFETCH(QString, message);
        // The setting is written before the form opens.
        m_folder->setSetting(BoxLabel::PrefixCode, prefixSetting);
        BoxListForm &form = open(QStringLiteral("Tfmunitsweep"), true);
        scan(QStringLiteral("Z001"), scanned);
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t")), 0);
        QCOMPARE(form.statusLine()->text(), message);
        // The label stays, selected, so that the next scan replaces it; no box waits for a click.
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit4"));
        QCOMPARE(edit("suiEdit4")->selectedText(), scanned);
        QVERIFY(MessageLayer::shown().isEmpty());
        // The new label replaces the selected one without the operator clearing it first.
        typeIntoFocus(label(KPrefix, QStringLiteral("87654321")));
        // The setting is restored while the label waits unsent, so even the no-prefix row stores
        // on this Return. The prefix is read when the scan is handled, not when the form opens.
        m_folder->setSetting(BoxLabel::PrefixCode, KPrefix);
        pressInFocus(Qt::Key_Return);
        // A label alone completes the pairing here, so the turnover box entered before the refusal
        // is kept.
        QCOMPARE(SqlKit::text(QStringLiteral("select 标准箱箱号 from t_boxsweep_t")),
                 QStringLiteral("87654321-0001"));
    }

    // Three scans, two boxes. The second Z001 scan comes while Z001's pairing is still open (flag
    // 0), so it overwrites the label instead of adding a row. That leaves a count of 2, with Z001
    // holding 33333333-0009.
    void sweepSecondBoxReplacesOpenPairing()
    {
        open(QStringLiteral("Tfmunitsweep"), true);
        scan(QStringLiteral("Z001"), label(KPrefix));
        scan(QStringLiteral("Z002"), label(KPrefix, QStringLiteral("22222222")));
        scan(QStringLiteral("Z001"), label(KPrefix, QStringLiteral("33333333"), QStringLiteral("0009")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t")), 2);
        QCOMPARE(SqlKit::text(QStringLiteral("select 标准箱箱号 from t_boxsweep_t where 周转箱箱号=?"),
                              {QStringLiteral("Z001")}),
                 QStringLiteral("33333333-0009"));
        // A closed pairing is left alone: the box starts a new one.
        SqlKit::exec(QStringLiteral("update t_boxsweep_t set 标志='1' where 周转箱箱号='Z001'"));
        // With its flag set to 1, the Z001 row is closed, so this scan inserts a second Z001 row.
        scan(QStringLiteral("Z001"), label(KPrefix, QStringLiteral("44444444")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t"), QStringLiteral("周转箱箱号=?"),
                               {QStringLiteral("Z001")}),
                 2);
    }

    void twoHundredLabelsAtScannerSpeed()
    {
        open(QStringLiteral("Tfmunitsweep"), true);
        // All 7,400 keys are queued before the event loop delivers the first: 5 characters, a
        // Return, 30 characters and a Return for each of the 200 pairs.
        Wedge wedge;
        for (int i = 0; i < 200; ++i) {
            // arg(i, 4, 10, '0') pads to four digits. For i = 199 this gives Z0199, and order
            // 00000199 converts to 00000199-0001, the pair checked below.
            wedge.type(QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0')));
            wedge.enter();
            wedge.type(label(KPrefix, QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'))));
            wedge.enter();
        }
        // Only when the wedge is idle has every key been delivered. Each keyClick runs the form's
        // key handling before it returns.
        while (!wedge.idle())
            QCoreApplication::processEvents();
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t")), 200);
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t"),
                               QStringLiteral("周转箱箱号=? and 标准箱箱号=?"),
                               {QStringLiteral("Z0199"), QStringLiteral("00000199-0001")}),
                 1);
        // The list grows with every stored scan, without a refresh.
        QCOMPARE(m_form->list()->rowCount(), 200);
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // A thousand boxes at scanner speed, some labels of another company among them, refused alone and
    // in runs: the operator scans on without looking, and every stored pairing is a true one.
    void thousandSweepScansWithRefusedLabels()
    {
        BoxListForm &form = open(QStringLiteral("Tfmunitsweep"), true);
        Wedge wedge;
        QSet<QString> expected;
        for (int i = 0; i < 1000; ++i) {
            // A pair is refused when i mod 7 is 3, or i mod 97 is 4 or 5. The second rule gives
            // back-to-back refusals at i = 4 and 5, and i = 101 meets both rules. The last pair, i
            // = 999, gives 5 and 29, so it is taken, and the status line ends empty.
            const bool refused = i % 7 == 3 || i % 97 == 4 || i % 97 == 5;
            const QString box = QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString order = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            wedge.type(box);
            wedge.enter();
            // A refused pair uses another company's prefix, 11111111, with the same order number.
            // Its turnover box must not end up in any stored pairing.
            wedge.type(label(refused ? QStringLiteral("11111111") : KPrefix, order));
            wedge.enter();
            if (!refused)
                expected.insert(box + QLatin1Char('/') + order + QStringLiteral("-0001"));
        }
        while (!wedge.idle())
            QCoreApplication::processEvents();
        // Every row is read back, not just counted, so a box stored with the wrong label shows up
        // as a difference between the two sets.
        QSqlQuery q(DM().mainConnect());
        QVERIFY(q.exec(
            QStringLiteral("select 周转箱箱号, 标准箱箱号, 扫描人员, 扫描时间, 标志 from t_boxsweep_t")));
        QSet<QString> stored;
        int rows = 0;
        while (q.next()) {
            ++rows;
            stored.insert(q.value(0).toString() + QLatin1Char('/') + q.value(1).toString());
            QCOMPARE(q.value(2).toString(), QStringLiteral("0001"));
            QCOMPARE(q.value(3).toString(), today());
            QCOMPARE(q.value(4).toString(), QStringLiteral("0"));
        }
        // Comparing the row count with the set's size catches duplicate rows that the set
        // comparison would merge.
        QCOMPARE(rows, expected.size());
        QCOMPARE(stored, expected);
        // The panel counts the stored pairings only, so refused scans leave it unchanged.
        QCOMPARE(form.countPanel()->text(), QStringLiteral("合计:%1  条").arg(expected.size()));
        QVERIFY(form.statusLine()->text().isEmpty()); // the last scan was good
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // The warning of a refused label stays while the operator scans on, until a label is taken.
    void refusedLabelWarningStaysUntilAGoodScan()
    {
        BoxListForm &form = open(QStringLiteral("Tfmunitsweep"), true);
        scan(QStringLiteral("Z001"), label(QStringLiteral("11111111")));
        const QString warning = QStringLiteral("标准箱箱号扫描输入错，请重新输入!");
        QCOMPARE(form.statusLine()->text(), warning);
        // The next turnover box lands where turnover boxes belong, and the warning is still there.
        typeIntoFocus(QStringLiteral("Z002"));
        pressInFocus(Qt::Key_Return);
        QCOMPARE(edit("suiEdit2")->text(), QStringLiteral("Z002"));
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit4"));
        QVERIFY(edit("suiEdit4")->text().isEmpty());
        QCOMPARE(form.statusLine()->text(), warning);
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t")), 0);
        // The good label pairs with Z002, not with the refused scan's Z001, and clears the
        // warning.
        typeIntoFocus(label(KPrefix, QStringLiteral("22222222")));
        pressInFocus(Qt::Key_Return);
        QCOMPARE(SqlKit::text(QStringLiteral("select 周转箱箱号||'/'||标准箱箱号 from t_boxsweep_t")),
                 QStringLiteral("Z002/22222222-0001"));
        QVERIFY(form.statusLine()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
    }

    // What one scan asks of the database: one write transaction taken at its start, the box's open
    // pairing looked up by its number, the row and its log row; no count of the whole table, however
    // long it is. A log row that cannot be written takes the scan back with it.
    void scanIsOneTransaction()
    {
        // Fifty existing rows make a whole-table count or reload visible in the statement trace.
        for (int i = 0; i < 50; ++i)
            SqlKit::exec(QStringLiteral("insert into t_boxsweep_t (周转箱箱号, 标准箱箱号) values (?, ?)"),
                         {QStringLiteral("OLD%1").arg(i), QStringLiteral("1-1")});
        BoxListForm &form = open(QStringLiteral("Tfmunitsweep"), true);
        scan(QStringLiteral("Z001"), label(KPrefix)); // the first scan lists the whole table
        // 50 old rows plus the new one.
        QCOMPARE(form.countPanel()->text(), QStringLiteral("合计:51  条"));

        // statementsOf records the SQL run while the lambda runs, here one complete scan.
        const QStringList statements =
            statementsOf([&] { scan(QStringLiteral("Z002"), label(KPrefix, QStringLiteral("22222222"))); });

        QCOMPARE(form.countPanel()->text(), QStringLiteral("合计:52  条"));
        QCOMPARE(m_form->list()->rowCount(), 52);
        // The new pairing is appended at index 51, after the rows already listed.
        QCOMPARE(listRow(QStringLiteral("标准箱箱号"), QStringLiteral("22222222-0001")), 51);
        // One BEGIN IMMEDIATE and one COMMIT mean the lookup, the row and its log row share a
        // single write transaction.
        QCOMPARE(statements.filter(QStringLiteral("BEGIN IMMEDIATE")).size(), 1);
        QCOMPARE(statements.filter(QRegularExpression(QStringLiteral("^COMMIT"))).size(), 1);
        // A count( over t_boxsweep_t passes only with a where clause, as in the lookup of one
        // box's pairing. A failing statement is printed with the failure.
        for (const QString &sql : statements)
            QVERIFY2(!(sql.contains(QStringLiteral("count(")) &&
                       sql.contains(QStringLiteral("t_boxsweep_t")) &&
                       !sql.contains(QStringLiteral("where"), Qt::CaseInsensitive)),
                     qPrintable(sql));

        // The SQLite trigger aborts every insert into OperateLog, so the scan's log write fails
        // inside its transaction.
        SqlKit::exec(
            QStringLiteral("create trigger no_log before insert on OperateLog begin select raise(abort, 'log "
                           "full'); end"));
        scan(QStringLiteral("Z003"), label(KPrefix, QStringLiteral("33333333")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t"), QStringLiteral("周转箱箱号=?"),
                               {QStringLiteral("Z003")}),
                 0);
        // The status line starts with 保存失败, and the count panel stays at 52.
        QVERIFY(form.statusLine()->text().startsWith(QStringLiteral("保存失败")));
        QCOMPARE(form.countPanel()->text(), QStringLiteral("合计:52  条"));
        SqlKit::exec(QStringLiteral("drop trigger no_log"));
        // Once the trigger is dropped, the same pair stores normally.
        scan(QStringLiteral("Z003"), label(KPrefix, QStringLiteral("33333333")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t"), QStringLiteral("周转箱箱号=?"),
                               {QStringLiteral("Z003")}),
                 1);
    }

    // --- re-check scan ---

    void thousandRecheckScansWithRefusedLabels()
    {
        BoxListForm &form = open(QStringLiteral("Tfmunitboxcheck"), true);
        Wedge wedge;
        QMultiHash<QString, QString> expected;
        for (int i = 0; i < 1000; ++i) {
            // A pair is refused when i mod 9 is 2 or i mod 101 is 3; i = 407 meets both rules. The
            // last pair, i = 999, gives 0 and 90, so it is taken, and the status line ends empty.
            const bool refused = i % 9 == 2 || i % 101 == 3;
            const QString order = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            // Products cycle through 37 codes, so the same product goes with many boxes; the
            // multi-hash keeps every pair.
            const QString product = QStringLiteral("P%1").arg(i % 37);
            // Here the label comes first and the product second, the reverse of the turnover-box
            // scan.
            wedge.type(label(refused ? QStringLiteral("22222222") : KPrefix, order));
            wedge.enter();
            wedge.type(product);
            wedge.enter();
            if (!refused)
                expected.insert(order + QStringLiteral("-0001"), product);
        }
        while (!wedge.idle())
            QCoreApplication::processEvents();
        QSqlQuery q(DM().mainConnect());
        QVERIFY(q.exec(QStringLiteral("select 箱号, 产品编码, 数量, 扫描人员, 时间 from t_boxcheck_t")));
        QMultiHash<QString, QString> stored;
        // Each stored row must have quantity 1, operator 0001 and today's date.
        while (q.next()) {
            stored.insert(q.value(0).toString(), q.value(1).toString());
            QCOMPARE(q.value(2).toInt(), 1);
            QCOMPARE(q.value(3).toString(), QStringLiteral("0001"));
            QCOMPARE(q.value(4).toString(), today());
        }
        QCOMPARE(stored.size(), expected.size());
        QCOMPARE(stored, expected);
        QVERIFY(form.statusLine()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
    }

    void recheckWarningStaysUntilAGoodLabel()
    {
        BoxListForm &form = open(QStringLiteral("Tfmunitboxcheck"), true);
        typeIntoFocus(label(QStringLiteral("22222222")));
        pressInFocus(Qt::Key_Return);
        const QString warning = QStringLiteral("箱号扫描输入错，请重新输入!");
        QCOMPARE(form.statusLine()->text(), warning);
        // The refused box's product code is not taken for a box number.
        typeIntoFocus(QStringLiteral("P1"));
        pressInFocus(Qt::Key_Return);
        // P1 is typed over the refused label, which is still selected in suiEdit2. While the
        // warning stands, this short code is not taken as a box number, so the focus stays where
        // it was.
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
        QCOMPARE(form.statusLine()->text(), warning);
        // A good label then takes product P2 and clears the warning.
        scan(label(KPrefix, QStringLiteral("33333333")), QStringLiteral("P2"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 箱号||'/'||产品编码 from t_boxcheck_t")),
                 QStringLiteral("33333333-0001/P2"));
        QVERIFY(form.statusLine()->text().isEmpty());
        // 添加 starts afresh: a short box number typed by hand is taken again.
        typeIntoFocus(label(QStringLiteral("22222222")));
        pressInFocus(Qt::Key_Return);
        // A refused label is scanned again, and addRecord then starts afresh. BOX-7, short enough
        // to be taken as typed, is stored as a box number.
        form.addRecord();
        scan(QStringLiteral("BOX-7"), QStringLiteral("P3"));
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxcheck_t"), QStringLiteral("箱号=?"),
                               {QStringLiteral("BOX-7")}),
                 1);
    }

    void boxCheckConvertsOnlyLongLabels_data()
    {
        QTest::addColumn<QString>("prefixSetting");
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("stored"); // empty: refused
        // 25 characters are stored as typed, with no prefix test.
        QTest::newRow("25 characters, no prefix test")
            << KPrefix << QStringLiteral("X").repeated(25) << QStringLiteral("X").repeated(25);
        // A short code needs no prefix setting.
        QTest::newRow("short, no prefix configured")
            << QString() << QStringLiteral("BOX-7") << QStringLiteral("BOX-7");
        QTest::newRow("long, right prefix") << KPrefix << label(KPrefix) << QStringLiteral("12345678-0001");
        QTest::newRow("long, wrong prefix") << KPrefix << label(QStringLiteral("00000000")) << QString();
        QTest::newRow("long, no prefix configured") << QString() << label(KPrefix) << QString();
        // 27 characters with the right prefix are refused: too long to be taken as typed, too
        // short to convert.
        QTest::newRow("27, right prefix") << KPrefix << label(KPrefix).left(27) << QString();
    }
    void boxCheckConvertsOnlyLongLabels()
    {
        QFETCH(QString, prefixSetting);
        QFETCH(QString, scanned);
        QFETCH(QString, stored);
        m_folder->setSetting(BoxLabel::PrefixCode, prefixSetting);
        BoxListForm &form = open(QStringLiteral("Tfmunitboxcheck"), true);
        typeIntoFocus(scanned);
        pressInFocus(Qt::Key_Return);
        // On a refusal the scan stays selected in suiEdit2, so the next scan replaces it. The
        // status line gives the reason, and no message box appears.
        if (stored.isEmpty()) {
            QVERIFY(!form.statusLine()->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
            QCOMPARE(edit("suiEdit2")->selectedText(), scanned);
            QVERIFY(MessageLayer::shown().isEmpty());
            return;
        }
        typeIntoFocus(QStringLiteral("P100"));
        pressInFocus(Qt::Key_Return);
        // The row holds the box as stored, the product, quantity 1, operator 0001 and today's
        // date.
        QCOMPARE(SqlKit::text(QStringLiteral(
                     "select 箱号||'/'||产品编码||'/'||数量||'/'||扫描人员||'/'||时间 from t_boxcheck_t")),
                 stored + QStringLiteral("/P100/1/0001/") + today());
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
    }

    void boxCheckCarriesTheClickedQuantity()
    {
        // A row from another operator and date, with quantity 3.
        SqlKit::exec(
            QStringLiteral("insert into t_boxcheck_t (箱号, 产品编码, 数量, 扫描人员, 时间) values ('B1', "
                           "'P1', 3, '0002', '2020-01-01')"));
        BoxListForm &form = open(QStringLiteral("Tfmunitboxcheck"), true);
        // refreshList is needed because the scan form opens with an empty list.
        form.refreshList();
        // loadClickedRow fills the edits from the row, including the quantity.
        form.loadClickedRow(listRow(QStringLiteral("箱号"), QStringLiteral("B1")));
        QCOMPARE(edit("suiEdit5")->text(), QStringLiteral("3"));
        // A scan while the clicked row is shown changes that row.
        edit("suiEdit2")->setFocus();
        // The box field is focused and cleared, so the scan types a new box number in place of B1.
        edit("suiEdit2")->clear();
        scan(QStringLiteral("B1X"), QStringLiteral("P1X"));
        // Still one row: the scan rewrote B1 and P1 into B1X and P1X instead of adding a row.
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxcheck_t")), 1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 箱号||产品编码 from t_boxcheck_t")),
                 QStringLiteral("B1XP1X"));
        // After 添加 the quantity stays for the next scans.
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
        // The next scan adds a new row that keeps the clicked quantity of 3.
        scan(QStringLiteral("B2"), QStringLiteral("P2"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 数量 from t_boxcheck_t where 箱号='B2'")),
                 QStringLiteral("3"));
    }

    // A row as the operator picks it: a click on its cell in the list.
    void clickListRow(int row)
    {
        // Clicks column 1 of the row after scrolling it into view, so visualRect lies on screen.
        // The click goes through the grid's own click handling rather than loadClickedRow.
        QTableView *grid = m_form->grid();
        const QModelIndex index = grid->model()->index(row, 1);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }

    void boxCheckStoresTheQuantityAsANumber_data()
    {
        QTest::addColumn<QString>("clickedQuantity");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("stored");
        QTest::newRow("whole") << "3"
                               << "3"
                               << "integer"
                               << "3";
        // A NULL quantity shows as an empty edit and must be written back as NULL, not as an empty
        // string or 0.
        QTest::newRow("none") << "NULL"
                              << ""
                              << "null"
                              << "";
        // A fractional quantity stored elsewhere is kept as a real.
        QTest::newRow("a fraction another program stored") << "2.5"
                                                           << "2.5"
                                                           << "real"
                                                           << "2.5";
    }
    void boxCheckStoresTheQuantityAsANumber()
    {
        QFETCH(QString, clickedQuantity);
        QFETCH(QString, shown);
        QFETCH(QString, storedType);
        QFETCH(QString, stored);
        // The quantity is spliced in as an SQL literal, so NULL and 2.5 are stored as a null and a
        // real.
        SqlKit::exec(
            QStringLiteral("insert into t_boxcheck_t (箱号, 产品编码, 数量, 扫描人员, 时间) values ('B1', "
                           "'P1', %1, '0002', '2020-01-01')")
                .arg(clickedQuantity));
        BoxListForm &form = open(QStringLiteral("Tfmunitboxcheck"), true);
        form.refreshList();
        clickListRow(listRow(QStringLiteral("箱号"), QStringLiteral("B1")));
        QCOMPARE(edit("suiEdit5")->text(), shown);
        edit("suiEdit2")->setFocus();
        edit("suiEdit2")->clear();
        scan(QStringLiteral("B1X"), QStringLiteral("P1X"));
        // typeof reports SQLite's storage class, so a quantity written back as text fails even
        // when it reads the same. ifnull turns a null into an empty string.
        QCOMPARE(SqlKit::text(QStringLiteral(
                     "select 箱号||'/'||typeof(数量)||'/'||ifnull(数量, '') from t_boxcheck_t")),
                 QStringLiteral("B1X/") + storedType + QLatin1Char('/') + stored);
    }

    void standardBoxShowsABlankAdditionAsZero_data()
    {
        QTest::addColumn<QString>("addition");
        QTest::addColumn<QString>("shown");
        // NULL and an empty text both show as 0, and a real value shows as stored.
        QTest::newRow("blank") << "NULL"
                               << "0";
        QTest::newRow("empty text") << "''"
                                    << "0";
        QTest::newRow("a value") << "0.05"
                                 << "0.05";
    }
    void standardBoxShowsABlankAdditionAsZero()
    {
        QFETCH(QString, addition);
        QFETCH(QString, shown);
        // The row is type A1, weight 0.3, and the addition under test.
        SqlKit::exec(QStringLiteral("insert into t_standard_set_t values ('A1', 0.3, %1)").arg(addition));
        open(QStringLiteral("Tfmbzszlsz"), true);
        clickListRow(listRow(QStringLiteral("空箱型号"), QStringLiteral("A1")));
        QCOMPARE(edit("suiEdit2")->text(), QStringLiteral("A1"));
        QCOMPARE(edit("suiEdit5")->text(), shown);
        // Saved as shown: the blank becomes the 0 the operator saw.
        edit("suiEdit4")->setFocus();
        // The weight is replaced by key clicks over the selected text.
        edit("suiEdit4")->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0.4"));
        m_form->save();
        // printf('%g') prints the real 0.05 as 0.05 and a stored 0 or 0.0 as 0, so the compare
        // holds whichever numeric type the form writes.
        QCOMPARE(SqlKit::text(
                     QStringLiteral("select 重量||'/'||printf('%g', 整箱重量增加) from t_standard_set_t")),
                 QStringLiteral("0.4/") + shown);
    }

    // --- turnover-box weights ---

    void turnoverBoxNumberTakesFifteenCharacters()
    {
        // The form opens with the focus on the turnover-box number, suiEdit1.
        open(QStringLiteral("Tfmunitboxreturn"), true);
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit1"));
        // Seventeen letters are typed, and the edit keeps only the first fifteen.
        typeIntoFocus(QStringLiteral("ABCDEFGHIJKLMNOPQ"));
        QCOMPARE(edit("suiEdit1")->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
        pressInFocus(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
        // The weight edit takes four decimals and no letters, so 1.23456x becomes 1.2345.
        typeIntoFocus(QStringLiteral("1.23456x"));
        QCOMPARE(edit("suiEdit2")->text(), QStringLiteral("1.2345"));
        m_form->save();
        QCOMPARE(
            SqlKit::text(QStringLiteral("select 重量 from t_boxreturn_t where 周转箱编号='ABCDEFGHIJKLMNO'")),
            QStringLiteral("1.2345"));
    }

    // An existing key gets the member's message; nothing fails unseen.
    void duplicateKeysGetTheMembersMessage_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("message");
        QTest::newRow("standard box") << "Tfmbzszlsz"
                                      << "insert into t_standard_set_t values ('BX1', 1, 0)"
                                      << "空箱型号不能重复录入，请查对!";
        QTest::newRow("turnover box") << "Tfmunitboxreturn"
                                      << "insert into t_boxreturn_t values ('BX1', 1)"
                                      << "周转箱编号不能重复录入，请查对!";
        QTest::newRow("tolerance") << "Tfmtscpwcsz"
                                   << "insert into t_dict_tscpwc_t values ('BX1', 1, 'W')"
                                   << "特殊产品编号不能重复录入，请查对!";
        QTest::newRow("product") << "Tfmunitcpxx"
                                 << "insert into t_base_pd_t values ('BX1', 'n', '', '')"
                                 << "产品编号不能重复录入，请查对!";
    }
    void duplicateKeysGetTheMembersMessage()
    {
        QFETCH(QString, formClass);
        QFETCH(QString, existing);
        QFETCH(QString, message);
        // The existing row has key BX1, the value the first edit gets below.
        SqlKit::exec(existing);
        BoxListForm &form = open(formClass);
        // The member's first edit takes the key, so giving it BX1 repeats the existing row.
        const Member &m = form.member();
        set(m.edits.first().name.toLatin1(), QStringLiteral("BX1"));
        // Every other text or number edit gets 2, so the save fails only on the duplicate key.
        for (const Edit &e : m.edits)
            if (&e != &m.edits.first() && (e.kind == EditKind::Text || e.kind == EditKind::Number))
                edit(e.name.toLatin1())->setText(QStringLiteral("2"));
        MessageLayer::clearShown();
        form.save();
        // Exactly one message, the member's own. The table still holds only the existing row, and
        // there is no 0409 log row.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        QCOMPARE(SqlKit::count(m.storeTable), 1);
        QCOMPARE(
            SqlKit::count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo=?"), {QStringLiteral("0409")}),
            0);
    }

    // --- shipment rows ---

    void shipmentRequiresEveryField_data()
    {
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("message");
        // One data row per edit of the member, named by its column: the edit to leave blank and
        // its required message.
        const Member &m = *memberOf(QStringLiteral("Tfmfhdxx"));
        for (const Edit &e : m.edits)
            QTest::newRow(qPrintable(e.column)) << e.name << e.required;
    }
    void shipmentRequiresEveryField()
    {
        QFETCH(QString, blank);
        QFETCH(QString, message);
        // Standard box BX1 exists so that the box-type value BX1 passes its check.
        SqlKit::exec(QStringLiteral("insert into t_standard_set_t values ('BX1', 0.5, 0)"));
        BoxListForm &form = open(QStringLiteral("Tfmfhdxx"), true);
        const QStringList values{QStringLiteral("100-2"), QStringLiteral("P1"), QStringLiteral("3"),
                                 QStringLiteral("K1"),    QStringLiteral("10"), QStringLiteral("BX1"),
                                 QStringLiteral("A1")};
        // Values go to the edits by position, so the member must have no more than these seven
        // edits.
        for (int i = 0; i < form.member().edits.size(); ++i)
            form.edit(form.member().edits.at(i).name)->setText(values.at(i));
        // Only this row's edit is then cleared.
        form.edit(blank)->clear();
        form.save();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        // The save puts the focus on the blank edit and stores nothing.
        QCOMPARE(QApplication::focusWidget(), form.edit(blank));
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 0);
    }

    void shipmentRowByKeyboard()
    {
        SqlKit::exec(QStringLiteral("insert into t_standard_set_t values ('BX1', 0.5, 0)"));
        BoxListForm &form = open(QStringLiteral("Tfmfhdxx"), true);
        // The focus starts at suiEdit2, and each Return moves it to the next edit.
        edit("suiEdit2")->setFocus();
        // 3x is refused at the letter, leaving 3. BX9 is a box type with no standard-box row.
        for (const char *text : {"100-2", "P1", "3x", "K1", "10", "BX9", "A1"}) {
            typeIntoFocus(QString::fromLatin1(text));
            pressInFocus(Qt::Key_Return);
        }
        QCOMPARE(edit("suiEdit5")->text(), QStringLiteral("3")); // "x" refused
        QVERIFY(MessageLayer::shownTexts().contains(QStringLiteral("此处只能输入数字")));
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2")); // Enter goes round
        MessageLayer::clearShown();
        form.save();
        // The unknown box type is caught only at save, and the focus goes to its edit, suiEdit8.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("没有这种BX9箱子型号,请查核!")});
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit8"));
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 0);

        set("suiEdit8", QStringLiteral("BX1"));
        form.save();
        // From 100-2, P1, quantity 3, total 10 and box BX1: unit weight 10 / 3 = 3.33333333333333,
        // order 100 and box 2 split at the dash, box weight 0.5 from BX1, and total 10.0.
        QCOMPARE(SqlKit::text(
                     QStringLiteral("select 单件重量||'/'||订单号||'/'||箱号||'/'||整箱重量||'/'||合计重量 "
                                    "from t_pd_packing_check_t")),
                 QStringLiteral("3.33333333333333/100/2/0.5/10.0"));
        form.loadClickedRow(listRow(QStringLiteral("产品编号"), QStringLiteral("P1")));
        // A clicked row's note number cannot be edited.
        QVERIFY(!edit("suiEdit2")->isEnabled());
        set("suiEdit6", QStringLiteral("K2"));
        // Only the location changes, to K2.
        form.save();
        // The unit weight that the import stored stays until the total or the quantity is changed here.
        QCOMPARE(SqlKit::text(QStringLiteral("select 单件重量||'/'||库位 from t_pd_packing_check_t")),
                 QStringLiteral("3.33333333333333/K2"));
        set("suiEdit7", QStringLiteral("20"));
        // With total 20 the unit weight is recomputed as 20 / 3, rounded to 6.667.
        form.save();
        QCOMPARE(SqlKit::text(QStringLiteral("select 单件重量||'/'||库位 from t_pd_packing_check_t")),
                 QStringLiteral("6.667/K2"));
        // The insert and the two changes above leave two log rows of TypeNo 0410.
        QCOMPARE(
            SqlKit::count(QStringLiteral("OperateLog"), QStringLiteral("TypeNo=?"), {QStringLiteral("0410")}),
            2);

        // 添加 after a click prepares a further product of the same delivery note.
        form.loadClickedRow(listRow(QStringLiteral("产品编号"), QStringLiteral("P1")));
        // addRecord keeps the clicked note number, enables its edit again and moves the focus to
        // the next field, suiEdit4.
        form.addRecord();
        QCOMPARE(edit("suiEdit2")->text(), QStringLiteral("100-2"));
        QVERIFY(edit("suiEdit2")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit4"));
        const QStringList more{QStringLiteral("P2"), QStringLiteral("1"),   QStringLiteral("K1"),
                               QStringLiteral("2"),  QStringLiteral("BX1"), QStringLiteral("A1")};
        // The six values fill edits 1 to 6, after the note number.
        for (int i = 0; i < more.size(); ++i)
            form.edit(form.member().edits.at(i + 1).name)->setText(more.at(i));
        form.save();
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t"), QStringLiteral("发货单号='100-2'")),
                 2);

        // Deleting a clicked row removes the whole delivery note.
        SqlKit::exec(
            QStringLiteral("insert into t_pd_packing_check_t (发货单号, 产品编号) values ('200-1', 'P1')"));
        // refreshList brings 200-1 into the list before the click.
        form.refreshList();
        form.loadClickedRow(listRow(QStringLiteral("产品编号"), QStringLiteral("P2")));
        MessageLayer::clearShown();
        form.deleteRecord();
        // The question names the note, not the product. Deleting leaves only 200-1, so both rows
        // of 100-2 are gone.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("您确定要删除“100-2”记录吗？")});
        QCOMPARE(SqlKit::count(QStringLiteral("t_pd_packing_check_t")), 1);
    }

    // --- parameter forms ---

    // The columns chosen by 刷选 become the form's, and its own period window stays its selection.
    void chosenColumnsKeepTheFormsPeriodWindow()
    {
        // K1 runs from today to today and K2 from yesterday to today; the form opens with only K1
        // listed.
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString insert = QStringLiteral("insert into t_agein_emp_t (库位, 摆货人编号, 摆货人姓名, "
                                              "起始时间, 结束时间) values (?,?,?,?,?)");
        SqlKit::exec(insert,
                     {QStringLiteral("K1"), QStringLiteral("E1"), QStringLiteral("甲"), today(), today()});
        SqlKit::exec(insert,
                     {QStringLiteral("K2"), QStringLiteral("E2"), QStringLiteral("乙"), yesterday, today()});
        BoxListForm &form = open(QStringLiteral("Tfmbhrysz"), true);
        QCOMPARE(m_form->list()->rowCount(), 1);
        const int columns = m_form->list()->columnCount();
        // The runner unticks 摆货人姓名 in the column chooser and confirms with BitBtn3. Any other
        // dialog is simply accepted.
        ModalRunner::setRunner([](QDialog &d) {
            if (auto *chooser = qobject_cast<ColumnChooserForm *>(&d)) {
                d.show();
                chooser->setCurrentRow(chooser->rowOf(QStringLiteral("摆货人姓名")));
                chooser->toggleColumnShown();
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BitBtn3")), Qt::LeftButton);
            }
            return int(QDialog::Accepted);
        });
        // ToolButton12 runs the chooser, and the list comes back with one column fewer and no
        // rows.
        QTest::mouseClick(form.button("ToolButton12"), Qt::LeftButton);
        QCOMPARE(m_form->list()->rowCount(), 0);
        QCOMPARE(m_form->list()->columnCount(), columns - 1);
        // ToolButton13 lists again within the form's own period window, so K2 stays out.
        QTest::mouseClick(form.button("ToolButton13"), Qt::LeftButton);
        QCOMPARE(m_form->list()->rowCount(), 1);
        QCOMPARE(listRow(QStringLiteral("库位"), QStringLiteral("K1")), 0);
        QCOMPARE(m_form->list()->record().indexOf(QStringLiteral("摆货人姓名")), -1);
        // The hidden column does not stop the clicked row from filling suiEdit2.
        form.loadClickedRow(0);
        QCOMPARE(edit("suiEdit2")->text(), QStringLiteral("K1"));
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void periodWindowListsWholePeriodsOnly()
    {
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        SqlKit::exec(
            QStringLiteral("insert into t_agein_emp_t (库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) "
                           "values (?,?,?,?,?)"),
            {QStringLiteral("K1"), QStringLiteral("E1"), QStringLiteral("甲"), today(), today()});
        SqlKit::exec(
            QStringLiteral("insert into t_agein_emp_t (库位, 摆货人编号, 摆货人姓名, 起始时间, 结束时间) "
                           "values (?,?,?,?,?)"),
            {QStringLiteral("K2"), QStringLiteral("E2"), QStringLiteral("乙"), yesterday, today()});
        // Opened unshown and driven through its methods.
        BoxListForm &form = open(QStringLiteral("Tfmbhrysz"));
        QCOMPARE(m_form->list()->rowCount(), 1);
        QCOMPARE(listRow(QStringLiteral("库位"), QStringLiteral("K1")), 0);
        // Moving the from-date back a day takes in K2, whose period starts yesterday; refreshList
        // applies the change.
        form.dateFrom()->setDate(QDate::currentDate().addDays(-1));
        form.refreshList();
        QCOMPARE(m_form->list()->rowCount(), 2);

        // A to-date before the from-date stores nothing.
        form.addRecord();
        set("suiEdit2", QStringLiteral("K3"));
        set("suiEdit4", QStringLiteral("E3"));
        set("suiEdit5", QStringLiteral("丙"));
        // A to-date two days back lies before the from-date.
        form.dateTo()->setDate(QDate::currentDate().addDays(-2));
        MessageLayer::clearShown();
        form.save();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("请注意起始时间不能大于截止时间！")});
        QCOMPARE(SqlKit::count(QStringLiteral("t_agein_emp_t")), 2);
        form.dateTo()->setDate(QDate::currentDate());
        form.save();
        // The stored row starts today, not on the yesterday the list's from-date was moved to.
        QCOMPARE(SqlKit::count(QStringLiteral("t_agein_emp_t"), QStringLiteral("库位='K3' and 起始时间=?"),
                               {today()}),
                 1);
    }

    void toleranceSwitchStoresAtOnce()
    {
        // The stored value 2 shows as an enabled, unchecked box captioned 暂停.
        m_folder->setSetting(QStringLiteral("5001"), QStringLiteral("2"));
        BoxListForm &form = open(QStringLiteral("Tfmtscpwcsz"), true);
        QCheckBox *box = form.switchBox();
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
        QCOMPARE(box->text(), QStringLiteral("暂停"));
        // The click lands near the box's left edge at mid-height, and each click is stored at once
        // with no save: 1 with the caption 启用, then 2 again.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(SqlKit::text(QStringLiteral("select Infor from InforCode where Code='5001'")),
                 QStringLiteral("1"));
        QCOMPARE(box->text(), QStringLiteral("启用"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(SqlKit::text(QStringLiteral("select Infor from InforCode where Code='5001'")),
                 QStringLiteral("2"));
        // Without its row nothing can be stored, and the box says so rather than show a state it has not.
        SqlKit::exec(QStringLiteral("delete from InforCode where Code='5001'"));
        MessageLayer::clearShown();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        // With the row gone the click is refused: the box stays unchecked and one message is
        // shown.
        QVERIFY(!box->isChecked());
        QCOMPARE(MessageLayer::shown().size(), 1);
        // Another member's form has the switch too, but keeps it disabled.
        open(QStringLiteral("Tfmbzszlsz"));
        QVERIFY(!m_form->switchBox()->isEnabled());
    }

    void toleranceChangesOnlyTheClickedCode()
    {
        // The product name comes from t_base_pd_t, not from the tolerance row.
        SqlKit::exec(QStringLiteral("insert into t_base_pd_t values ('P1', '螺丝', '', '')"));
        SqlKit::exec(QStringLiteral("insert into t_dict_tscpwc_t values ('P1', 0.5, 'W')"));
        BoxListForm &form = open(QStringLiteral("Tfmtscpwcsz"));
        form.loadClickedRow(listRow(QStringLiteral("特殊产品编号"), QStringLiteral("P1")));
        QCOMPARE(edit("suiEdit4")->text(), QStringLiteral("螺丝"));
        QCOMPARE(form.valueOf(QStringLiteral("误差类型")), QStringLiteral("W"));
        set("suiEdit2", QStringLiteral("P9"));
        set("suiEdit5", QStringLiteral("0"));
        // The key edit was changed to P9 and the tolerance to 0, and the zero is refused first.
        MessageLayer::clearShown();
        form.save();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("准许误差不能为零，请输入!")});
        set("suiEdit5", QStringLiteral("1.5"));
        form.save();
        // The row keeps key P1 with 1.5: the save updates the clicked code, and the typed P9 is
        // not stored.
        QCOMPARE(SqlKit::text(QStringLiteral("select 特殊产品编号||'/'||准许误差 from t_dict_tscpwc_t")),
                 QStringLiteral("P1/1.5"));
    }

    // A key with a quote, clicked in the list, is bound like any other value.
    void clickedKeysAreBound()
    {
        // The key is inserted as a bound value, so the quote reaches the table unchanged.
        SqlKit::exec(QStringLiteral("insert into t_base_pd_t values (?, 'n', '', '')"),
                     {QStringLiteral("P'1 or 1=1")});
        SqlKit::exec(QStringLiteral("insert into t_base_pd_t values ('P2', 'm', '', '')"));
        BoxListForm &form = open(QStringLiteral("Tfmunitcpxx"));
        form.loadClickedRow(listRow(QStringLiteral("产品编号"), QStringLiteral("P'1 or 1=1")));
        QCOMPARE(edit("suiEdit4")->text(), QStringLiteral("n"));
        set("suiEdit4", QStringLiteral("新"));
        // Only the clicked row changes; P2 keeps its name m.
        form.save();
        QCOMPARE(SqlKit::text(QStringLiteral("select 产品名称 from t_base_pd_t where 产品编号='P2'")),
                 QStringLiteral("m"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 产品名称 from t_base_pd_t where 产品编号=?"),
                              {QStringLiteral("P'1 or 1=1")}),
                 QStringLiteral("新"));
        // question answers true here, so the deleteRecord below goes ahead.
        QVERIFY(MessageLayer::question(nullptr, QString(), QString())); // answers Yes
        form.deleteRecord();
        // Only P2 remains.
        QCOMPARE(SqlKit::count(QStringLiteral("t_base_pd_t")), 1);
    }

    // A change whose row has gone meanwhile reports that nothing was stored, and logs nothing.
    void successOnlyWhenARowWasWritten()
    {
        // The row is deleted after it has been loaded, so the save's update matches no row.
        SqlKit::exec(QStringLiteral("insert into t_jhry_chd_t (发货单号, 捡货人员) values ('N1', '甲')"));
        BoxListForm &form = open(QStringLiteral("Tfmunitjhryyfhdgx"));
        form.loadClickedRow(listRow(QStringLiteral("发货单号"), QStringLiteral("N1")));
        QCOMPARE(form.valueOf(QStringLiteral("suiEdit4")), QStringLiteral("甲"));
        SqlKit::exec(QStringLiteral("delete from t_jhry_chd_t"));
        MessageLayer::clearShown();
        form.save();
        // goneMessage is shown instead of a success, and no OperateLog row is written.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{LoadedRow::goneMessage()});
        QCOMPARE(SqlKit::count(QStringLiteral("OperateLog")), 0);
    }

    // The condition grid's list is the weighing records; the form's own list stays its own.
    void theConditionGridLeavesTheFormsListAlone()
    {
        SqlKit::exec(
            QStringLiteral("insert into t_agein_list_product_t (帐号, 产品编号, 起始时间, 结束时间) values "
                           "('AC1', 'P1', ?, ?)"),
            {today(), today()});
        BoxListForm &form = open(QStringLiteral("Tfmunittscphmdsz"));
        // Every dialog is rejected, so findRecords opens the condition grid and then closes it
        // without a change.
        ModalRunner::setRunner([](QDialog &) { return int(QDialog::Rejected); });
        form.findRecords();
        // After the grid, the list still reads t_view_hmdtscp_t.
        QCOMPARE(form.listSource().table, QStringLiteral("t_view_hmdtscp_t"));
        form.refreshList();
        // The row inserted into t_agein_list_product_t appears through that view.
        QCOMPARE(m_form->list()->rowCount(), 1);
        form.loadClickedRow(0);
        QCOMPARE(edit("suiEdit2")->text(), QStringLiteral("AC1"));
        set("suiEdit4", QStringLiteral("P2"));
        // The clicked row AC1 is saved with the new product P2.
        form.save();
        QCOMPARE(SqlKit::text(QStringLiteral("select 产品编号 from t_agein_list_product_t")),
                 QStringLiteral("P2"));
        // The list shows P2 at row 0 after the save.
        QCOMPARE(listRow(QStringLiteral("产品编号"), QStringLiteral("P2")), 0);
    }

    // The supervisor sets the prefix in 系统设置; a database from before the setting gets its row then.
    void prefixIsSetInTheSettingsForm_data()
    {
        QTest::addColumn<bool>("rowExists");
        QTest::newRow("row brought by the database") << true;
        QTest::newRow("older database without the row") << false;
    }
    void prefixIsSetInTheSettingsForm()
    {
        QFETCH(bool, rowExists);
        SqlKit::exec(QStringLiteral(
            "insert into InforCode (Code, Caption, Infor) values ('0302', '用户名称', 'Acme')"));
        // Either the prefix row exists with an empty value, or it is deleted so that it is missing
        // altogether.
        if (rowExists)
            m_folder->setSetting(BoxLabel::PrefixCode, QString());
        else
            SqlKit::exec(QStringLiteral("delete from InforCode where Code=?"), {BoxLabel::PrefixCode});
        // Two rounds: the first loads an empty prefix and saves 69099999, and the second loads
        // 69099999 and saves KPrefix. Each save must leave exactly one prefix row, so a missing
        // row is inserted once and updated after that.
        for (int save = 0; save < 2; ++save) {
            SystemSettingsForm settings;
            settings.loadSettings();
            auto *prefix = settings.findChild<QLineEdit *>(QStringLiteral("Ed_bqqz"));
            QVERIFY(prefix);
            QCOMPARE(prefix->text(), save == 0 ? QString() : QStringLiteral("69099999"));
            prefix->setText(save == 0 ? QStringLiteral("69099999") : KPrefix);
            MessageLayer::clearShown();
            settings.saveSettings();
            QCOMPARE(
                SqlKit::count(QStringLiteral("InforCode"), QStringLiteral("Code=?"), {BoxLabel::PrefixCode}),
                1);
        }
        // BoxLabelPrefix reads the stored setting back.
        QCOMPARE(BoxLabel::BoxLabelPrefix(), KPrefix);
    }

    // The settings form refuses a prefix that is not eight digits and stores nothing of the page.
    void settingsFormChecksThePrefixShape_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("eight digits") << KPrefix << true;
        // An empty prefix is accepted and means the prefix is not configured.
        QTest::newRow("empty: not configured") << QString() << true;
        QTest::newRow("one digit") << QStringLiteral("6") << false;
        QTest::newRow("seven digits") << QStringLiteral("6901234") << false;
        QTest::newRow("nine digits") << QStringLiteral("690123456") << false;
        QTest::newRow("a letter") << QStringLiteral("6901234A") << false;
        // Full-width digits count as digits in Unicode, yet the prefix is refused.
        QTest::newRow("full-width digits") << QStringLiteral("６９０１２３４５") << false;
    }
    void settingsFormChecksThePrefixShape()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        SqlKit::exec(QStringLiteral(
            "insert into InforCode (Code, Caption, Infor) values ('0302', '用户名称', 'Acme')"));
        // A valid prefix is stored first, so a refusal shows as this value remaining.
        m_folder->setSetting(BoxLabel::PrefixCode, QStringLiteral("69099999"));
        SystemSettingsForm settings;
        settings.loadSettings();
        auto *prefix = settings.findChild<QLineEdit *>(QStringLiteral("Ed_bqqz"));
        QVERIFY(prefix);
        prefix->setText(typed);
        MessageLayer::clearShown();
        settings.saveSettings();
        // An accepted entry replaces the stored prefix, including the empty one; a refused entry
        // leaves 69099999.
        QCOMPARE(BoxLabel::BoxLabelPrefix(), accepted ? typed : QStringLiteral("69099999"));
        if (!accepted) {
            QCOMPARE(MessageLayer::shown().size(), 1);
            QVERIFY2(MessageLayer::shown().first().text.contains(QStringLiteral("不是8位数字")),
                     qPrintable(MessageLayer::shown().first().text));
        }
    }

    // A prefix stored before the form checked it refuses every label with a message that says why.
    void scanWithAMalformedPrefix()
    {
        // The setting 6 is stored directly, without going through the settings form's check.
        m_folder->setSetting(BoxLabel::PrefixCode, QStringLiteral("6"));
        BoxListForm &form = open(QStringLiteral("Tfmunitsweep"), true);
        // The label's prefix 61111111 begins with 6 but is refused, and the message names the
        // malformed setting.
        scan(QStringLiteral("Z001"), label(QStringLiteral("61111111")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_boxsweep_t")), 0);
        QCOMPARE(form.statusLine()->text(), BoxLabel::malformedMessage(QStringLiteral("6")));
    }

    void toolBarOfEachMember_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("importCaption"); // empty: hidden
        QTest::addColumn<QString>("importForm");
        QTest::addColumn<bool>("conditionGrid");
        QTest::newRow("tolerances") << "Tfmtscpwcsz"
                                    << ""
                                    << "" << false;
        QTest::newRow("standard boxes") << "Tfmbzszlsz"
                                        << ""
                                        << "" << false;
        QTest::newRow("pickers") << "Tfmbhrysz"
                                 << "导出"
                                 << "TFmunitinputfile" << false;
        QTest::newRow("blacklist") << "Tfmblackname"
                                   << "导入"
                                   << "TFmunitinputfile_hmd" << false;
        QTest::newRow("blacklist products") << "Tfmunittscphmdsz"
                                            << ""
                                            << "" << true;
        QTest::newRow("special products") << "Tfmunittscpsz"
                                          << "导入"
                                          << "TFmunitinputfilecscp" << false;
        QTest::newRow("pickers per note") << "Tfmunitjhryyfhdgx"
                                          << "导入"
                                          << "TFmunitinputfile_jhry_fhd" << false;
        QTest::newRow("turnover-box scan") << "Tfmunitsweep"
                                           << ""
                                           << "" << true;
        QTest::newRow("re-check scan") << "Tfmunitboxcheck"
                                       << ""
                                       << "" << true;
        QTest::newRow("turnover boxes") << "Tfmunitboxreturn"
                                        << "导入"
                                        << "TFmunitboxreturnfile" << false;
        QTest::newRow("shipment rows") << "Tfmfhdxx"
                                       << "导入"
                                       << "TFmoutfile" << true;
        QTest::newRow("product rows") << "Tfmunitcpxx"
                                      << "导入"
                                      << "TFmoutfile_product" << true;
    }
    void toolBarOfEachMember()
    {
        QFETCH(QString, formClass);
        QFETCH(QString, importCaption);
        QFETCH(QString, importForm);
        QFETCH(bool, conditionGrid);
        // Opened shown, so isVisible reflects the member's toolbar.
        BoxListForm &form = open(formClass, true);
        QVERIFY(form.button("ToolButton2")->isHidden()); // 打印
        QToolButton *import = form.button("ToolButton3");
        // The import button is visible only for members with an import caption.
        QCOMPARE(import->isVisible(), !importCaption.isEmpty());
        QStringList opened;
        // Each dialog is recorded and rejected: the condition grid and find dialog by type, any
        // other dialog by its object name.
        ModalRunner::setRunner([&opened](QDialog &d) {
            if (qobject_cast<ConditionGridForm *>(&d))
                opened << QStringLiteral("condition grid");
            else if (qobject_cast<FindDialogForm *>(&d))
                opened << QStringLiteral("find");
            else
                opened << d.objectName();
            return int(QDialog::Rejected);
        });
        if (import->isVisible()) {
            QCOMPARE(import->text(), importCaption);
            QTest::mouseClick(import, Qt::LeftButton);
        }
        // ToolButton11 opens the condition grid or the find dialog, depending on the member.
        QTest::mouseClick(form.button("ToolButton11"), Qt::LeftButton);
        QStringList expected;
        if (!importForm.isEmpty())
            expected << importForm;
        expected << (conditionGrid ? QStringLiteral("condition grid") : QStringLiteral("find"));
        // The import form first, then the search dialog, and nothing else.
        QCOMPARE(opened, expected);
    }

    void namesFollowTheTypedNumber()
    {
        BoxListForm &form = open(QStringLiteral("Tfmbhrysz"), true);
        QCOMPARE(QApplication::focusWidget(), edit("suiEdit2"));
        typeIntoFocus(QStringLiteral("K1"));
        pressInFocus(Qt::Key_Return);
        typeIntoFocus(QStringLiteral("002"));
        // Typing 002 fills in the picker's name at once, before any Return.
        QCOMPARE(edit("suiEdit5")->text(), QStringLiteral("拣货员二"));
        pressInFocus(Qt::Key_Return);
        // Return moves on to the from-date and then to the to-date.
        QCOMPARE(QApplication::focusWidget(), form.dateFrom());
        pressInFocus(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.dateTo());
        // ToolButton8 stores the row from the edits.
        QTest::mouseClick(form.button("ToolButton8"), Qt::LeftButton);
        QCOMPARE(SqlKit::text(QStringLiteral("select 库位||摆货人编号||摆货人姓名 from t_agein_emp_t")),
                 QStringLiteral("K1002拣货员二"));

        SqlKit::exec(QStringLiteral("insert into t_base_pd_t values ('P7', '垫片', '', '')"));
        // open() replaces the picker form with the special-product form, whose focus starts on the
        // product edit.
        BoxListForm &special = open(QStringLiteral("Tfmunittscpsz"), true);
        typeIntoFocus(QStringLiteral("P7"));
        // The product name is looked up from t_base_pd_t as P7 is typed.
        QCOMPARE(edit("suiEdit4")->text(), QStringLiteral("垫片"));
        QTest::mouseClick(special.button("ToolButton8"), Qt::LeftButton);
        // The stored row starts today.
        QCOMPARE(SqlKit::text(QStringLiteral("select 产品编号||开始时间 from t_product_list_t")),
                 QStringLiteral("P7") + today());
        QCOMPARE(listRow(QStringLiteral("特殊产品名称"), QStringLiteral("垫片")), 0);
    }

    void mainWindowOpensEachForm_data()
    {
        QTest::addColumn<int>("item");
        // One row per main-window entry, named after it.
        for (int i = 0; i < int(std::size(KHandlers)); ++i)
            QTest::newRow(KHandlers[i].name) << i;
    }
    void mainWindowOpensEachForm()
    {
        QFETCH(int, item);
        QStringList opened;
        QString listed;
        ModalRunner::setRunner([&](QDialog &d) {
            // The login dialog is answered with code 0000 and the fixture's admin password, and
            // the dialog's own result is returned.
            if (auto *login = qobject_cast<LoginForm *>(&d)) {
                login->setCode(QStringLiteral("0000"));
                login->lookUpOperator();
                login->setPassword(ProgramFolderFixture::AdminPassword);
                login->logIn();
                return d.result();
            }
            // Any other dialog is recorded by object name, together with the table its BoxListForm
            // lists, and accepted.
            opened << d.objectName();
            if (const auto *form = qobject_cast<BoxListForm *>(&d))
                listed = form->listSource().table;
            return int(QDialog::Accepted);
        });
        // Constructing MainWindow runs the login through the runner, so it is logged in before the
        // handler is called.
        MainWindow main;
        QVERIFY(main.loggedIn());
        (main.*KHandlers[item].handler)();
        const Member *m = memberOf(QString::fromLatin1(KHandlers[item].formClass));
        // The handler must open exactly one dialog, the member's, and it must list the member's
        // table.
        QCOMPARE(opened, QStringList{m->objectName()});
        QCOMPARE(listed, m->table);
    }
};

// Creates the QApplication that the widget tests need and runs every test slot. The .moc include
// is needed because the Q_OBJECT test class lives in this .cpp file.
QTEST_MAIN(TestBoxListForms)
#include "test_boxlistforms.moc"

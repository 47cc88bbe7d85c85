/*
 * Drives WeighingScreen through its child widgets, looked up by object name, the way an operator
 * would use them. Each test then checks the rows left in DICT_CZJL_first, dict_pz and InforCode
 * through SqlKit, and the messages MessageLayer recorded. init gives every test a fresh program
 * folder, reset shared state, a new second data module, one indicator, operator 0042 with right
 * 105 and a fixed set of setting codes, and cleanup tears this down in reverse. The serial-line
 * tests start an indicator_sim child process linked to a path inside the folder, and skip when
 * socat or the simulator is absent.
 */
#include "frame/datamodule.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "sqlkit.h"
#include "typing.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/portsetup/simpleportsetupform.h"
#include "weighing/records/screensettings.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

// Weighing on the real screen: readings taken into the entry, the entry saved as the first and the
// second pass of one record, and the automatic taking driven by an indicator on a serial line.
class TestWeighingScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Writes through m_folder, so it may only be called after init has created the fixture.
    void setCode(const QString &code, const QString &value) { m_folder->setSetting(code, value); }
    // Returns null when no QLineEdit has that object name; every caller uses the result directly.
    static QLineEdit *edit(WeighingScreen &f, const char *name)
    {
        return f.findChild<QLineEdit *>(QLatin1String(name));
    }
    // Sets the combo's edit text and calls lookUpPlateOnEnter directly, with no focus change or
    // key events, unlike typePlate below.
    static void enterPlate(WeighingScreen &f, const QString &plate)
    {
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(plate);
        f.lookUpPlateOnEnter(Qt::Key_Return);
    }
    // The same object name may be a QPushButton or a QToolButton, so the push button is tried
    // first and the tool button second.
    static void click(WeighingScreen &f, const char *button)
    {
        if (auto *b = f.findChild<QPushButton *>(QLatin1String(button)))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            QTest::mouseClick(f.findChild<QToolButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    // The plate typed as the operator does into the plate field, then Enter.
    static void typePlate(WeighingScreen &f, const QString &plate)
    {
        // Focus must land on the plate field first: Ctrl+A, typeIntoFocus and pressInFocus all act
        // on whatever widget holds focus, and selecting all makes the typed plate replace any
        // earlier text.
        f.findChild<QWidget *>(QStringLiteral("db_biahao"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(plate);
        pressInFocus(Qt::Key_Return);
    }
    // Following key clicks are sent to QApplication::focusWidget(), so this decides which field
    // receives them.
    static void focus(WeighingScreen &f, const char *name)
    {
        f.findChild<QWidget *>(QLatin1String(name))->setFocus();
    }
    // A first pass weighed on the screen: plate, reading, 取重量, 保存.
    static void weighFirstPass(WeighingScreen &f, const QString &plate, const QString &reading)
    {
        // The plate comes first so that its lookup loads or clears the entry before the reading is
        // set; rb_qzl then takes Edit14 into the weight fields, and ToolButton8 saves.
        typePlate(f, plate);
        edit(f, "Edit14")->setText(reading);
        click(f, "rb_qzl");
        click(f, "ToolButton8");
    }
    // The simulated indicator on 1#'s serial line, playing `sequence` (weight:duration,...).
    bool startIndicator(QProcess &simulator, const QString &sequence)
    {
        // Missing tools make this return false rather than fail, so that callers can QSKIP.
        if (!PtyPair::socatAvailable()) {
            qWarning("socat is not installed");
            return false;
        }
        const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
        if (!QFileInfo::exists(sim)) {
            qWarning("indicator_sim is not built");
            return false;
        }
        setCode(QStringLiteral("5105"), QStringLiteral("2"));
        setCode(QStringLiteral("5101"), QStringLiteral("500"));
        setCode(QStringLiteral("5102"), QStringLiteral("200")); // compared as milliseconds
        // Both the port settings and the simulator's --link argument use this one path inside the
        // folder.
        const QString programEnd = m_folder->filePath(QStringLiteral("com1"));
        // The Toledo frame format given to port 1 matches the "--format toledo" passed to the
        // simulator.
        IndicatorFrames::frameFormat(IndicatorFrames::Format::Toledo)
            .applyTo(indicatorSettingsModule().ScalePort1);
        indicatorSettingsModule().ScalePort1.Port = programEnd;
        indicatorSettingsModule().ScalePort1.Protocl = QStringLiteral("9600,None,8,1");
        indicatorSettingsModule().ScalePort1.TimeOut = QStringLiteral("20");
        // The settings are written before this returns, and callers open the screen only
        // afterwards.
        indicatorSettingsModule().WritePortSettings();
        simulator.start(sim, {QStringLiteral("--link"), programEnd, QStringLiteral("--format"),
                              QStringLiteral("toledo"), QStringLiteral("--rate"), QStringLiteral("25"),
                              QStringLiteral("--sequence"), sequence});
        // Waits up to 30 s for the simulator's first output line, which must echo the link path
        // back; any other line, or no output at all, counts as a failed start.
        return simulator.waitForReadyRead(30000) && simulator.readLine().trimmed() == programEnd.toUtf8();
    }
    // Ticket numbers of all first-pass rows in 流水号 order, so last() belongs to the row with the
    // highest 流水号.
    static QStringList tickets()
    {
        QStringList all;
        QSqlQuery q(DM().mainConnect());
        q.exec(QStringLiteral("select 磅单号 from DICT_CZJL_first order by 流水号"));
        while (q.next())
            all << q.value(0).toString();
        return all;
    }
    // Every test but the serial one opens the screen through this shared helper.
    std::unique_ptr<WeighingScreen> openScreen() { return openWeighingScreen(); }

private slots:
    void init()
    {
        // Shared state and screen settings are reset before the new folder is made, so nothing
        // from the previous test carries over.
        resetSharedState();
        resetScreenSettings();
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        m_folder->writeFile(QStringLiteral("ConfigFile.ini"),
                            "[SysPort]\r\nPort=\r\nPort2=\r\n[SysSet]\r\nDecimal=0\r\n");
        // Destroying before creating ensures no second data module survives from an earlier test.
        destroySecondDataModule();
        createSecondDataModule();
        // One indicator by default; tests that need two set IndicatorCount::Two before opening the
        // screen.
        Shared().Weighing.scaleCount = IndicatorCount::One;
        Shared().CurOpNo = QStringLiteral("0042");
        Shared().CurOpName = QStringLiteral("张三");
        // The six weight fields are editable with right 105.
        SqlKit::exec(
            QStringLiteral("insert into t_meun_gn_t (允许, 代码, 操作员代码) values ('√', '105', ?)"),
            {Shared().CurOpNo});
        setCode(QStringLiteral("0404"), QStringLiteral("0"));
        setCode(QStringLiteral("0406"), QStringLiteral("2"));
        setCode(QStringLiteral("0409"), QStringLiteral("1"));
        setCode(QStringLiteral("0415"), QStringLiteral("2"));
        // As the tests show, 10057 is the number the next first pass receives, and each numbered
        // save moves it on by one.
        setCode(QStringLiteral("0416"), QStringLiteral("10057"));
        // Messages produced during set-up are dropped so that checks see only what the test itself
        // caused.
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        // Reverse of init: the data module goes before the folder it was created in.
        destroySecondDataModule();
        m_folder.reset();
    }

    // Gross 30000 on the first pass, tare 12000 on the second, so net = 30000 - 12000 = 18000. The
    // record stays a single row with its first time kept and 秤号2 set to "2#". The counter moves
    // only once, from 10057 to 10058, because the second pass reuses ticket 10057, which Edit42
    // shows.
    void twoPassesMakeOneRecord()
    {
        auto f = openScreen();
        enterPlate(*f, QStringLiteral("京A12345"));
        edit(*f, "Edit14")->setText(QStringLiteral("30000"));
        click(*f, "rb_qzl");
        QCOMPARE(edit(*f, "db_maozhong")->text().trimmed(), QStringLiteral("30000"));
        click(*f, "ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(f->ticketNumbers().lastSaved, QStringLiteral("10057"));
        QVERIFY(edit(*f, "db_maozhong")->text().isEmpty()); // a fresh entry
        const QString time1 = SqlKit::text(QStringLiteral("select 称重时间1 from DICT_CZJL_first"));

        enterPlate(*f, QStringLiteral("京A12345"));
        QCOMPARE(edit(*f, "Edit42")->text(), QStringLiteral("10057"));
        edit(*f, "Edit14")->setText(QStringLiteral("12000"));
        click(*f, "rb_qzl");
        QCOMPARE(edit(*f, "db_pizhong")->text().trimmed(), QStringLiteral("12000"));
        QCOMPARE(edit(*f, "db_jinzhong")->text().trimmed(), QStringLiteral("18000"));
        click(*f, "ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));

        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 磅单号 from DICT_CZJL_first")), QStringLiteral("10057"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 称重时间1 from DICT_CZJL_first")), time1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 秤号2 from DICT_CZJL_first")), QStringLiteral("2#"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 是否完成 from DICT_CZJL_first")), QStringLiteral("是"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 18000.0);
        QCOMPARE(SqlKit::text(QStringLiteral("select Infor from InforCode where Code='0416'")),
                 QStringLiteral("10058"));
    }

    // setText emits no key events, so the net weight is recomputed only once the key clicks reach
    // db_baozhuang: net 32000 - 12000 = 20000, and the settlement weight is 20000 - 30 = 19970.
    void keyUpRecomputesTheSettlementWeight()
    {
        auto f = openScreen();
        enterPlate(*f, QStringLiteral("京A12345"));
        edit(*f, "db_maozhong")->setText(QStringLiteral("32000"));
        edit(*f, "db_pizhong")->setText(QStringLiteral("12000"));
        QTest::keyClicks(edit(*f, "db_baozhuang"), QStringLiteral("30"));
        QCOMPARE(edit(*f, "db_jinzhong")->text().trimmed(), QStringLiteral("20000"));
        QCOMPARE(edit(*f, "db_jgzl")->text(), QStringLiteral("19970"));
    }

    void failedSaveKeepsTheEntry()
    {
        // The trigger makes every insert into DICT_CZJL_first abort with 'disk full', so the
        // first-pass save must fail.
        SqlKit::exec(QStringLiteral("create trigger refuse_weighing before insert on DICT_CZJL_first "
                                    "begin select raise(abort, 'disk full'); end"));
        auto f = openScreen();
        enterPlate(*f, QStringLiteral("京A12345"));
        edit(*f, "Edit14")->setText(QStringLiteral("30000"));
        click(*f, "rb_qzl");
        click(*f, "ToolButton8");
        // Exactly one message, carrying the database error, while the plate and gross weight stay
        // in the entry.
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("disk full")));
        QCOMPARE(edit(*f, "db_maozhong")->text().trimmed(), QStringLiteral("30000"));
        QCOMPARE(f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->currentText(),
                 QStringLiteral("京A12345"));
        // The counter is still 10057, so a failed save uses up no ticket number.
        QCOMPARE(SqlKit::text(QStringLiteral("select Infor from InforCode where Code='0416'")),
                 QStringLiteral("10057"));
    }

    // The simple port set-up makes a one-indicator station one with two: the file keeps the text "2", the
    // open screen's 取重量 offers 1# and 2# at once, and a screen opened afterwards shows the 2# panel.
    void portSetupChangesTheIndicatorCount()
    {
        auto open = openScreen();
        // With one indicator the 2# panel suiPanel13 starts hidden.
        QVERIFY(!open->findChild<QWidget *>(QStringLiteral("suiPanel13"))->isVisibleTo(open.get()));
        SimplePortSetupForm setup;
        setup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setup));
        setup.findChild<QComboBox *>(QStringLiteral("cmb_zsb"))
            ->setCurrentText(m_folder->filePath(QStringLiteral("no-line")));
        auto *second = setup.findChild<QCheckBox *>(QStringLiteral("chk_fc"));
        QVERIFY(!second->isChecked());
        // The click goes to the centre of the checkbox so that it lands on the box rather than
        // outside it.
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        QVERIFY(second->isChecked());
        // Cleared so the comparison below sees only the message from the save button.
        MessageLayer::clearShown();
        QTest::mouseClick(setup.findChild<QPushButton *>(QStringLiteral("bt_save")), Qt::LeftButton);
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("参数保存成功!")});
        QCOMPARE(IniFile(IndicatorSettingsModule::configFilePath())
                     .readString(QStringLiteral("DB"), QStringLiteral("type")),
                 QStringLiteral("2"));
        QCOMPARE(Shared().Weighing.scaleCount, IndicatorCount::Two);
        setup.close();

        // The menu offering 1# and 2# is hidden until rb_qzl is clicked on the screen that was
        // already open.
        auto *take = open->findChild<QMenu *>(QStringLiteral("pm_qz"));
        QVERIFY(!take->isVisible());
        click(*open, "rb_qzl");
        QVERIFY(take->isVisible());
        // The menu is closed before the screen is destroyed; the new screen created after it must
        // show the 2# panel.
        take->close();
        open.reset();

        auto after = openScreen();
        QVERIFY(after->findChild<QWidget *>(QStringLiteral("suiPanel13"))->isVisibleTo(after.get()));
    }

    void secondIndicatorWithoutReading()
    {
        // Set before opening so that the screen is built for two indicators.
        Shared().Weighing.scaleCount = IndicatorCount::Two;
        auto f = openScreen();
        enterPlate(*f, QStringLiteral("京A12345"));
        // Edit17 is emptied, so 2# has no reading to take.
        edit(*f, "Edit17")->clear();
        f->takeWeightFrom2();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("2#没有称重数据，请先称重!")});
    }

    // 2#'s port button on a station whose 2# has no port: the operator is told why it does not open.
    void secondPortButtonSaysWhyItDoesNotOpen()
    {
        Shared().Weighing.scaleCount = IndicatorCount::Two;
        auto f = openScreen();
        // BitBtn2 toggles between 停止 and 接收. The first click stops the line silently; the second
        // click tries to open a port that 2# does not have, which shows an error captioned "Error"
        // and leaves the label at 停止.
        auto *button = f->findChild<QPushButton *>(QStringLiteral("BitBtn2"));
        QVERIFY(button);
        button->show(); // as the shipped layout shows it (kjsz.ini: 可视=true)
        QCOMPARE(button->text(), QStringLiteral("停止"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), QStringLiteral("接收"));
        QVERIFY(MessageLayer::shown().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("Please, enter a valid port name.")});
        QCOMPARE(MessageLayer::shown().constFirst().caption, QStringLiteral("Error"));
        QCOMPARE(button->text(), QStringLiteral("停止"));
    }

    // A vehicle stands on the scale, is taken and saved once, drives off and comes back.
    void automaticWeighingOverASerialLine()
    {
        QProcess simulator;
        // Sequence: zero for 1 s, 12000 for 3 s, zero for 1 s, 12000 for 3 s, then zero. Two
        // stable 12000 plateaus separated by a return to zero should give exactly two saved
        // records.
        if (!startIndicator(simulator, QStringLiteral("0:1s,12000:3s,0:1s,12000:3s,0:30s")))
            QSKIP("no simulated indicator");

        // The live weight goes to the local database, here the same file as the records (as an embedded
        // station has it): a save must leave no read open that would hold up the next reading's write.
        MessageLayer::clearShown();
        // Constructed directly instead of through openScreen.
        WeighingScreen f;
        f.show();
        MessageLayer::clearShown(); // what the port set-up had to say is not this case's
        // The plate is typed before the vehicle stops; the second time as well.
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A12345"));
        // Row count, polled by the waits below.
        const auto rows = [] {
            return SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt();
        };
        // Up to 8 s for the first plateau to be saved; on failure the screen's status text becomes
        // the failure message.
        QVERIFY2(QTest::qWaitFor([&] { return rows() == 1; }, 8000), qPrintable(f.statusText()));
        QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 12000.0);
        QCOMPARE(SqlKit::text(QStringLiteral("select 磅单号 from DICT_CZJL_first")), QStringLiteral("10057"));
        // The next plate is entered while the first vehicle still stands on the scale.
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京B54321"));
        // Standing still does not save again.
        QTest::qWait(1500);
        // Still a single row after 1.5 s of the same stable weight.
        QCOMPARE(rows(), 1);
        // The second row appears only after the weight has passed through zero, and it gets the
        // next number, 10058, under the new plate.
        QVERIFY2(QTest::qWaitFor([&] { return rows() == 2; }, 8000), qPrintable(f.statusText()));
        QCOMPARE(SqlKit::text(QStringLiteral("select 磅单号 from DICT_CZJL_first where 车号=?"),
                              {QStringLiteral("京B54321")}),
                 QStringLiteral("10058"));
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        // If an earlier check fails, the QProcess destructor ends the simulator instead.
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));
    }

    // Vehicle A's first pass is loaded by its plate; the operator then types plate B, which has none.
    void plateSwitchStartsAFreshRecord()
    {
        auto f = openScreen();
        // The test runs with CheckBox1 unchecked.
        f->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        weighFirstPass(*f, QStringLiteral("京A11111"), QStringLiteral("30000"));
        typePlate(*f, QStringLiteral("京A11111"));
        QCOMPARE(edit(*f, "Edit42")->text(), QStringLiteral("10057"));
        QCOMPARE(edit(*f, "db_maozhong")->text().trimmed(), QStringLiteral("30000"));

        // Plate B has no first pass, so the fields loaded for A (Edit42, Edit41, gross weight) are
        // cleared, and db_by10 shows the next number, 10058.
        typePlate(*f, QStringLiteral("京B22222"));
        QVERIFY(edit(*f, "Edit42")->text().isEmpty());
        QVERIFY(edit(*f, "Edit41")->text().isEmpty());
        QVERIFY(edit(*f, "db_maozhong")->text().isEmpty());
        QCOMPARE(edit(*f, "db_by10")->text(), QStringLiteral("10058"));
        edit(*f, "Edit14")->setText(QStringLiteral("12000"));
        click(*f, "rb_qzl");
        click(*f, "ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));

        // Reads one column of the row with the given plate; the column name is put into the SQL
        // text and only the plate is bound.
        const auto column = [](const char *c, const char *plate) {
            return SqlKit::text(
                QStringLiteral("select %1 from DICT_CZJL_first where 车号=?").arg(QString::fromUtf8(c)),
                {QString::fromUtf8(plate)});
        };
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("2"));
        QCOMPARE(column("磅单号", "京A11111"), QStringLiteral("10057"));
        QCOMPARE(column("毛重", "京A11111").toDouble(), 30000.0);
        // A's first pass is left untouched and incomplete; B's reading became the gross of a new
        // incomplete record with net 0.
        QCOMPARE(column("是否完成", "京A11111"), QStringLiteral("否"));
        QCOMPARE(column("磅单号", "京B22222"), QStringLiteral("10058"));
        QCOMPARE(column("毛重", "京B22222").toDouble(), 12000.0);
        QCOMPARE(column("净重", "京B22222").toDouble(), 0.0);
        QCOMPARE(column("是否完成", "京B22222"), QStringLiteral("否"));
    }

    // Two indicators, automatic taking on 1#: the loaded first pass gets its second weight.
    void twoIndicatorAutomaticTakeCompletesTheLoadedRecord()
    {
        Shared().Weighing.scaleCount = IndicatorCount::Two;
        // A waiting first pass dated today, ticket 10056, gross 30000; the screen should complete
        // this record rather than start a new one.
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL_first (称重日期, 磅单号, 车号, 毛重, 是否完成) values (?, "
                           "?, ?, ?, ?)"),
            {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("10056"),
             QStringLiteral("京A12345"), 30000, QStringLiteral("否")});
        QProcess simulator;
        // A single 12000 plateau after 2 s at zero.
        if (!startIndicator(simulator, QStringLiteral("0:2s,12000:3s,0:30s")))
            QSKIP("no simulated indicator");
        auto f = openScreen();
        typePlate(*f, QStringLiteral("京A12345"));
        QCOMPARE(edit(*f, "Edit42")->text(), QStringLiteral("10056"));
        const auto complete = [] {
            return SqlKit::text(QStringLiteral("select 是否完成 from DICT_CZJL_first")) ==
                   QStringLiteral("是");
        };
        // Up to 8 s for 是否完成 to become 是; the record then has tare 12000 and net 30000 - 12000 =
        // 18000, and keeps ticket 10056 in a single row.
        QVERIFY2(QTest::qWaitFor(complete, 8000), qPrintable(f->statusText()));
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 30000.0);
        QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from DICT_CZJL_first")).toDouble(), 12000.0);
        QCOMPARE(SqlKit::text(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 18000.0);
        QCOMPARE(SqlKit::text(QStringLiteral("select 磅单号 from DICT_CZJL_first")), QStringLiteral("10056"));
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));
    }

    void storeTareWithoutTheRight_data()
    {
        // Each row grants one of the rights 102 and 103 and leaves the other out; the test expects
        // the message to name the missing one.
        QTest::addColumn<QString>("storedTare"); // empty: the vehicle has none
        QTest::addColumn<QString>("granted");
        QTest::addColumn<QString>("missing");
        QTest::newRow("new vehicle without 102")
            << QString() << QStringLiteral("103") << QStringLiteral("102");
        QTest::newRow("stored vehicle without 103")
            << QStringLiteral("11000") << QStringLiteral("102") << QStringLiteral("103");
    }
    void storeTareWithoutTheRight()
    {
        QFETCH(QString, storedTare);
        QFETCH(QString, granted);
        QFETCH(QString, missing);
        // Stored tare exists only in the second row, giving the case where the vehicle already has
        // a dict_pz entry.
        if (!storedTare.isEmpty())
            SqlKit::exec(QStringLiteral("insert into dict_pz (编号, 皮重, 记录时间) values (?, ?, ?)"),
                         {QStringLiteral("京A12345"), storedTare, QStringLiteral("2024-01-01 08:00:00")});
        SqlKit::exec(QStringLiteral("insert into t_meun_gn_t (允许, 代码, 操作员代码) values ('√', ?, ?)"),
                     {granted, Shared().CurOpNo});
        // Overrides the 0406 value of 2 that init wrote.
        setCode(QStringLiteral("0406"), QStringLiteral("1"));
        auto f = openScreen();
        typePlate(*f, QStringLiteral("京A12345"));
        focus(*f, "db_pizhong");
        // One backspace for each character already in db_pizhong empties the field, so that 13500
        // replaces any loaded tare.
        for (int i = edit(*f, "db_pizhong")->text().size(); i > 0; --i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("13500"));
        click(*f, "ToolButton3");
        // The store is refused with exactly one message; the plate and typed tare stay on screen,
        // and dict_pz keeps its earlier content (no row, or the stored 11000).
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().contains(missing),
                 qPrintable(MessageLayer::shownTexts().first()));
        QCOMPARE(f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->currentText(),
                 QStringLiteral("京A12345"));
        QCOMPARE(edit(*f, "db_pizhong")->text(), QStringLiteral("13500"));
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from dict_pz")),
                 storedTare.isEmpty() ? "0" : "1");
        if (!storedTare.isEmpty())
            QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from dict_pz")), storedTare);
    }

    // Numbering rows missing or odd: three first passes get three numbers, or every save says why not.
    void numberingRowsMissingOrOdd_data()
    {
        // SQL run before the screen opens, to remove or alter the rows the numbering reads.
        QTest::addColumn<QStringList>("setUp");
        QTest::addColumn<bool>("numbered");
        QTest::newRow("no 0415") << QStringList{QStringLiteral("delete from InforCode where Code='0415'")}
                                 << true;
        QTest::newRow("no 0416") << QStringList{QStringLiteral("delete from InforCode where Code='0416'")}
                                 << true;
        QTest::newRow("date and serial without counters")
            << QStringList{QStringLiteral("update InforCode set Infor='1' where Code='0415'"),
                           QStringLiteral("delete from ZY_SYSINFO where VIEWKEY in ('1', '2')")}
            << true;
        // An unknown mode in 0415: every save is refused and no row is written.
        QTest::newRow("odd mode") << QStringList{QStringLiteral(
                                         "update InforCode set Infor='7' where Code='0415'")}
                                  << false;
    }
    void numberingRowsMissingOrOdd()
    {
        QFETCH(QStringList, setUp);
        QFETCH(bool, numbered);
        for (const QString &sql : setUp)
            SqlKit::exec(sql);
        auto f = openScreen();
        for (int i = 1; i <= 3; ++i) {
            MessageLayer::clearShown();
            // The number is read from db_by10 right after the plate lookup, before saving, so that
            // it can be compared with the ticket actually stored.
            const QString shownNumber = [&] {
                // Plates 京C00001 to 京C00003 are distinct, so each save is a new first pass.
                typePlate(*f, QStringLiteral("京C0000%1").arg(i));
                return edit(*f, "db_by10")->text();
            }();
            edit(*f, "Edit14")->setText(QStringLiteral("20000"));
            click(*f, "rb_qzl");
            click(*f, "ToolButton8");
            if (numbered) {
                QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
                QCOMPARE(tickets().size(), i);
                // The newest ticket must equal the number shown before the save.
                QCOMPARE(tickets().last(), shownNumber);
            } else {
                QCOMPARE(MessageLayer::shown().size(), 1);
                QVERIFY2(MessageLayer::shownTexts().first().contains(QStringLiteral("0415")),
                         qPrintable(MessageLayer::shownTexts().first()));
                // The refused entry keeps its weight.
                QCOMPARE(edit(*f, "db_maozhong")->text().trimmed(), QStringLiteral("20000"));
                QVERIFY(tickets().isEmpty());
            }
        }
        // In the numbered cases the three tickets must also be pairwise distinct.
        const QStringList all = tickets();
        if (numbered)
            QCOMPARE(QSet<QString>(all.cbegin(), all.cend()).size(), 3);
    }
};

// Creates the application object and runs every private slot as a test, with init before and
// cleanup after each.
QTEST_MAIN(TestWeighingScreen)
#include "test_weighingscreen.moc"

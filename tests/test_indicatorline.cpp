#include "eventmeter.h"
#include "frame/datamodule.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "sqlkit.h"
#include "typing.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/portsetup/portparameters.h"
#include "weighing/records/screensettings.h"
#include "weighing/records/weighingsaverunner.h"
#include "weighing/screen/weighingscreen.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

// The weighing screen on a live serial line fed by the indicator simulator at the line's own pace:
// readings that do not depend on how the bytes fall into reads, a database lock that holds up nothing,
// a lost indicator that shows and is picked up again.
class TestIndicatorLine : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    QString m_programEnd;

    static QLineEdit *edit(WeighingScreen &f, const char *name)
    {
        return f.findChild<QLineEdit *>(QLatin1String(name));
    }
    static QString stabilityText(WeighingScreen &f)
    {
        return f.findChild<QLabel *>(QStringLiteral("lb_wd"))->text();
    }

    void useLine(IndicatorFrames::Format format, const QString &baud, const QString &timeOut)
    {
        IndicatorFrames::frameFormat(format).applyTo(indicatorSettingsModule().ScalePort1);
        indicatorSettingsModule().ScalePort1.Port = m_programEnd;
        indicatorSettingsModule().ScalePort1.Protocl = baud + QStringLiteral(",None,8,1");
        indicatorSettingsModule().ScalePort1.TimeOut = timeOut;
        QVERIFY(indicatorSettingsModule().WritePortSettings());
    }

    // The simulator makes its own pseudo-terminal pair at m_programEnd and writes paced random pieces.
    bool startSimulator(QProcess &simulator, const QStringList &arguments)
    {
        const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
        if (!QFileInfo::exists(sim))
            return false;
        simulator.start(sim, QStringList{QStringLiteral("--link"), m_programEnd, QStringLiteral("--paced")} +
                                 arguments);
        return simulator.waitForReadyRead(30000) && simulator.readLine().trimmed() == m_programEnd.toUtf8();
    }

    // A steady weight in the given format.
    bool startSteady(QProcess &simulator, const QString &format, const QString &weight)
    {
        return startSimulator(simulator,
                              {QStringLiteral("--format"), format, QStringLiteral("--weight"), weight});
    }

    static void stop(QProcess &simulator)
    {
        simulator.kill();
        simulator.waitForFinished(5000);
    }

    // Another station on the same database file, holding its write lock.
    class OtherStation
    {
    public:
        explicit OtherStation(const QString &path)
        {
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
            m_db.setDatabaseName(path);
        }
        ~OtherStation()
        {
            release();
            m_db.close();
            m_db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
        }
        bool lock(const QString &begin = QStringLiteral("begin immediate"))
        {
            m_holding = m_db.open() && QSqlQuery(m_db).exec(begin);
            return m_holding;
        }
        void release()
        {
            if (m_holding)
                QSqlQuery(m_db).exec(QStringLiteral("rollback"));
            m_holding = false;
        }
        bool holding() const { return m_holding; }

    private:
        QSqlDatabase m_db;
        bool m_holding = false;
    };

    // Types a plate into the focused plate field as an operator does, without Enter.
    static void typePlate(WeighingScreen &f, const QString &plate)
    {
        auto *box = f.findChild<QComboBox *>(QStringLiteral("db_biahao"));
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        box->setFocus();
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Delete);
        typeIntoFocus(plate);
        QCOMPARE(box->currentText(), plate);
    }

    void automaticMode(const QString &dwellSeconds)
    {
        m_folder->setSetting(QStringLiteral("5105"), QStringLiteral("2"));
        m_folder->setSetting(QStringLiteral("5101"), QStringLiteral("500"));
        m_folder->setSetting(QStringLiteral("5102"), dwellSeconds);
    }

    // The STX format at twenty frames a second, as the automatic cases use it.
    bool startStx(QProcess &simulator, const QString &option, const QString &value)
    {
        return startSimulator(simulator, {QStringLiteral("--format"), QStringLiteral("stx"),
                                          QStringLiteral("--rate"), QStringLiteral("20"), option, value});
    }

    static int rows() { return SqlKit::count(QStringLiteral("DICT_CZJL_first")); }

private slots:
    void init()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        resetSharedState();
        resetScreenSettings();
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        m_folder->writeFile(QStringLiteral("ConfigFile.ini"),
                            "[SysPort]\r\nPort=\r\nPort2=\r\n[SysSet]\r\nDecimal=0\r\n");
        m_programEnd = m_folder->filePath(QStringLiteral("com1"));
        indicatorSettingsModule() = IndicatorSettingsModule();
        indicatorSettingsModule().SysSetDecimal = 0;
        Shared().Weighing.scaleCount = IndicatorCount::One;
        Shared().CurOpNo = QStringLiteral("0042");
        Shared().CurOpName = QStringLiteral("张三");
        m_folder->setSetting(QStringLiteral("0404"), QStringLiteral("0"));
        m_folder->setSetting(QStringLiteral("0416"), QStringLiteral("10057"));
        MessageLayer::clearShown();
    }

    void cleanup() { m_folder.reset(); }

    // A station that shares its local database reads the list and the live weight every few hundred
    // milliseconds; another station holding the database for three seconds makes those reads skip a
    // tick, never hold up the window: what the operator types shows, and the window's timers go on.
    void periodicReadsSkipWhileAnotherStationHoldsTheDatabase()
    {
        Shared().SyncDbPath = m_folder->filePath(QStringLiteral("LocDB.mdb"));
        WeighingScreen f;
        f.show();
        QTest::qWait(600);
        OtherStation other(DM().mainConnect().databaseName());
        QVERIFY(other.lock(QStringLiteral("begin exclusive")));
        const EventMeter meter;
        QTest::qWait(1500);
        typePlate(f, QStringLiteral("京A30000"));
        QTest::qWait(1500);
        QVERIFY(other.holding());
        other.release();
        QVERIFY2(meter.ranThrough(3000), qPrintable(meter.told()));
    }

    // Another station holds the database for four seconds while 保存 is pressed: the screen goes on
    // (readings shown, its timers firing), shows that it waits, and the record is stored once the lock is
    // gone. How long the window's longest pause is, bench_savewait measures.
    void saveWaitsForAnotherStationWithoutFreezing()
    {
        useLine(IndicatorFrames::Format::StxSign, QStringLiteral("9600"), QStringLiteral("50"));
        QProcess simulator;
        QVERIFY(startSimulator(simulator,
                               {QStringLiteral("--format"), QStringLiteral("stx"), QStringLiteral("--weight"),
                                QStringLiteral("40000"), QStringLiteral("--fluctuate"), QStringLiteral("400"),
                                QStringLiteral("--rate"), QStringLiteral("20")}));
        WeighingScreen f;
        f.show();
        QTRY_VERIFY_WITH_TIMEOUT(edit(f, "Edit14")->text().toDouble() > 30000, 5000);
        typePlate(f, QStringLiteral("京A40000"));
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("rb_qzl")), Qt::LeftButton);
        QVERIFY(edit(f, "db_maozhong")->text().toDouble() > 30000);

        OtherStation other(DM().mainConnect().databaseName());
        QVERIFY(other.lock());
        bool released = false;
        QTimer::singleShot(4000, this, [&] {
            other.release();
            released = true;
        });
        QSet<QString> shown;
        connect(&f.indicatorLink(), &IndicatorLink::readingChanged, this,
                [&](int, const QString &r) { shown.insert(r); });
        bool sawWaiting = false;
        QTimer status;
        connect(&status, &QTimer::timeout, this,
                [&] { sawWaiting = sawWaiting || f.statusText().contains(QStringLiteral("等待其他磅站")); });
        status.start(10);
        const EventMeter meter;
        QTest::mouseClick(f.findChild<QWidget *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        status.stop();
        // The save came back only after the other station had let go.
        QVERIFY(released);
        QVERIFY2(meter.ranThrough(4000), qPrintable(meter.told()));
        QVERIFY(sawWaiting);
        QVERIFY2(shown.size() > 10, qPrintable(QStringList(shown.values()).join(',')));
        QCOMPARE(rows(), 1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 车号 from DICT_CZJL_first")),
                 QStringLiteral("京A40000"));
        QVERIFY(edit(f, "db_maozhong")->text().trimmed().isEmpty());
        stop(simulator);
    }

    // A lock held past the save's wait: a clear failure, nothing stored, the entry kept for the next 保存.
    void saveThatCannotGetTheDatabaseKeepsTheEntry()
    {
        WeighingSaveRunner::setLockWaitMs(1000);
        WeighingScreen f;
        f.show();
        typePlate(f, QStringLiteral("京A12345"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        edit(f, "db_maozhong")->setText(QStringLiteral("31000"));
        OtherStation other(DM().mainConnect().databaseName());
        QVERIFY(other.lock());
        QTimer::singleShot(2500, this, [&] { other.release(); });
        MessageLayer::clearShown();
        QTest::mouseClick(f.findChild<QWidget *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        WeighingSaveRunner::setLockWaitMs(WeighingSaveRunner::DefaultLockWaitMs);
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().contains(QStringLiteral("其他磅站占用")),
                 qPrintable(MessageLayer::shownTexts().first()));
        QCOMPARE(rows(), 0);
        QCOMPARE(edit(f, "db_maozhong")->text(), QStringLiteral("31000"));
        QCOMPARE(f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->currentText(),
                 QStringLiteral("京A12345"));
        QTRY_VERIFY_WITH_TIMEOUT(!other.holding(), 5000);
        QTest::mouseClick(f.findChild<QWidget *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        QCOMPARE(rows(), 1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 31000.0);
    }

    // Weights whose packed bytes repeat the start and end bytes, read live where the port is opened
    // inside a frame: the right weight, never another.
    void stuckPackedWeightsReadLive_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("weight");
        QTest::newRow("203") << "packed"
                             << "203";
        QTest::newRow("20300") << "packed"
                               << "20300";
        QTest::newRow("20350") << "packed"
                               << "20350";
        QTest::newRow("10203") << "packed"
                               << "10203";
        QTest::newRow("forward 20000") << "packed-forward"
                                       << "20000";
        QTest::newRow("forward 25302") << "packed-forward"
                                       << "25302";
    }

    void stuckPackedWeightsReadLive()
    {
        QFETCH(QString, format);
        QFETCH(QString, weight);
        useLine(*IndicatorFrames::formatByName(format), QStringLiteral("1200"), QStringLiteral("200"));
        QProcess simulator;
        QVERIFY(startSimulator(simulator, {QStringLiteral("--format"), format, QStringLiteral("--baud"),
                                           QStringLiteral("1200"), QStringLiteral("--mid-frame"),
                                           QStringLiteral("--weight"), weight}));
        IndicatorLink link;
        QStringList readings;
        // Until the line's pauses tell where frames begin, the display shows no weight (an empty text).
        connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) {
            if (!r.isEmpty())
                readings << r;
        });
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
        QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 3, 10000);
        QCOMPARE(QSet<QString>(readings.begin(), readings.end()), QSet<QString>{weight});
        stop(simulator);
    }

    // The indicator goes from a reading to an overload: the screen shows it, 取重量 refuses, and 保存
    // has nothing to store.
    void overloadAfterAReadingLeavesNothingToTake()
    {
        useLine(IndicatorFrames::Format::StxSign, QStringLiteral("9600"), QStringLiteral("50"));
        QProcess simulator;
        QVERIFY(startSimulator(simulator, {QStringLiteral("--format"), QStringLiteral("stx"),
                                           QStringLiteral("--sequence"), QStringLiteral("58000:1s,OL:60s")}));
        WeighingScreen f;
        f.show();
        QTRY_COMPARE_WITH_TIMEOUT(edit(f, "Edit14")->text(), QStringLiteral("58000"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(edit(f, "Edit14")->text(), QStringLiteral("超载"), 5000);
        typePlate(f, QStringLiteral("京A58000"));
        MessageLayer::clearShown();
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("rb_qzl")), Qt::LeftButton);
        QCOMPARE(MessageLayer::shownTexts(), QStringList{f.indicatorLink().refusal(1)});
        QVERIFY(edit(f, "db_maozhong")->text().trimmed().isEmpty());
        QTest::mouseClick(f.findChild<QWidget *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        QCOMPARE(rows(), 0);
        stop(simulator);
    }

    // A vehicle pauses 1.5 s with its front axle on; the dwell is 2 seconds as the form says: only the
    // full weight is stored.
    void frontAxlePauseStoresTheFullWeight()
    {
        automaticMode(QStringLiteral("2"));
        useLine(IndicatorFrames::Format::StxSign, QStringLiteral("9600"), QStringLiteral("50"));
        QProcess simulator;
        QVERIFY(startStx(simulator, QStringLiteral("--sequence"),
                         QStringLiteral("0:1s,9000:1500ms,30000:5s,0:60s")));
        WeighingScreen f;
        f.show();
        typePlate(f, QStringLiteral("京A30000"));
        QTRY_VERIFY_WITH_TIMEOUT(rows() == 1, 12000);
        QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 30000.0);
        QCOMPARE(SqlKit::text(QStringLiteral("select 车号 from DICT_CZJL_first")),
                 QStringLiteral("京A30000"));
        stop(simulator);
    }

    // The loaded vehicle is weighed automatically, leaves, and comes back empty; the operator types the
    // plate and never presses Enter: the second pass completes its record.
    void typedPlateWithoutEnterCompletesTheSecondPass()
    {
        automaticMode(QStringLiteral("1"));
        useLine(IndicatorFrames::Format::StxSign, QStringLiteral("9600"), QStringLiteral("50"));
        QProcess simulator;
        QVERIFY(startStx(simulator, QStringLiteral("--sequence"),
                         QStringLiteral("0:1s,30000:4s,0:3s,12000:4s,0:60s")));
        WeighingScreen f;
        f.show();
        typePlate(f, QStringLiteral("京A12000"));
        QTRY_VERIFY_WITH_TIMEOUT(rows() == 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(edit(f, "Edit14")->text(), QStringLiteral("0"), 6000);
        typePlate(f, QStringLiteral("京A12000"));
        QTRY_COMPARE_WITH_TIMEOUT(SqlKit::text(QStringLiteral("select 是否完成 from DICT_CZJL_first")),
                                  QStringLiteral("是"), 10000);
        QCOMPARE(rows(), 1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 30000.0);
        QCOMPARE(SqlKit::text(QStringLiteral("select 皮重 from DICT_CZJL_first")).toDouble(), 12000.0);
        QCOMPARE(SqlKit::text(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 18000.0);
        stop(simulator);
    }

    // The first vehicle is taken; the line goes dead for six seconds while it leaves and another drives
    // on: when frames come again the other vehicle is taken too.
    void vehicleArrivingDuringAnOutageIsTaken()
    {
        automaticMode(QStringLiteral("1"));
        useLine(IndicatorFrames::Format::StxSign, QStringLiteral("9600"), QStringLiteral("50"));
        QProcess simulator;
        QVERIFY(startStx(simulator, QStringLiteral("--weight"), QStringLiteral("30000")));
        WeighingScreen f;
        f.show();
        typePlate(f, QStringLiteral("京A30000"));
        QTRY_VERIFY_WITH_TIMEOUT(rows() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.statusText().contains(QStringLiteral("等待重量低于起始重量")), 3000);
        stop(simulator);
        QTRY_COMPARE_WITH_TIMEOUT(stabilityText(f), IndicatorLink::kLostText, 5000);
        typePlate(f, QStringLiteral("京B25000"));
        QTest::qWait(2000);
        QProcess again;
        QVERIFY(startStx(again, QStringLiteral("--weight"), QStringLiteral("25000")));
        QTRY_VERIFY_WITH_TIMEOUT(rows() == 2, 15000);
        QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first where 车号=?"),
                              {QStringLiteral("京B25000")})
                     .toDouble(),
                 25000.0);
        stop(again);
    }

    // The model that read 20200 as 20302 and 203 by turns and saved twice: packed decimal at 1200 baud,
    // the port opened inside a frame, reads falling anywhere.
    void standingVehicleSavedOnceAtLinePace()
    {
        m_folder->setSetting(QStringLiteral("5105"), QStringLiteral("2"));
        m_folder->setSetting(QStringLiteral("5101"), QStringLiteral("500"));
        m_folder->setSetting(QStringLiteral("5102"), QStringLiteral("200"));
        useLine(IndicatorFrames::Format::Packed, QStringLiteral("1200"), QStringLiteral("200"));
        QProcess simulator;
        QVERIFY(startSimulator(simulator, {QStringLiteral("--format"), QStringLiteral("packed"),
                                           QStringLiteral("--baud"), QStringLiteral("1200"),
                                           QStringLiteral("--mid-frame"), QStringLiteral("--sequence"),
                                           QStringLiteral("0:1s,20200:6s,0:30s")}));
        WeighingScreen f;
        QStringList readings;
        connect(&f.indicatorLink(), &IndicatorLink::readingChanged, this,
                [&](int, const QString &r) { readings << r; });
        f.show();
        MessageLayer::clearShown();
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A20200"));
        const auto rows = [] {
            return SqlKit::text(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt();
        };
        QVERIFY2(QTest::qWaitFor([&] { return rows() == 1; }, 10000), qPrintable(f.statusText()));
        QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 20200.0);
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A20200"));
        QTest::qWait(3000);
        QCOMPARE(rows(), 1);
        for (const QString &r : std::as_const(readings))
            QVERIFY2(r.isEmpty() || r == QLatin1String("0") || r == QLatin1String("20200"), qPrintable(r));
        stop(simulator);
    }

    // A model file with TimeOut 1: every poll brings less than one 18-byte frame.
    void shortPollsReadLongFrames()
    {
        const QString model = m_folder->filePath(QStringLiteral("fast.Pam"));
        m_folder->writeFile(QStringLiteral("fast.Pam"),
                            "[PortParams]\r\nProtocl=9600,None,8,1\r\nTimeOut=1\r\n"
                            "ReceiveNumber=18\r\nStartTag=2\r\nSpaceNumber=3\r\n"
                            "ValidNumber=6\r\nStoreFormat=0\r\nSerial=1\r\n");
        QVERIFY(PortParameters::readParameterFile(model, indicatorSettingsModule().ScalePort1));
        indicatorSettingsModule().ScalePort1.Port = m_programEnd;
        QProcess simulator;
        QVERIFY(startSimulator(simulator, {QStringLiteral("--format"), QStringLiteral("toledo"),
                                           QStringLiteral("--weight"), QStringLiteral("32000"),
                                           QStringLiteral("--rate"), QStringLiteral("40")}));
        IndicatorLink link;
        QStringList readings;
        connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) { readings << r; });
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
        QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 5, 5000);
        QCOMPARE(QSet<QString>(readings.begin(), readings.end()), QSet<QString>{QStringLiteral("32000")});
        stop(simulator);
    }

    // Another connection holds the database for two seconds while frames arrive: the screen shows every
    // new reading and its event loop never stalls.
    void lockedDatabaseStallsNothing()
    {
        useLine(IndicatorFrames::Format::StxSign, QStringLiteral("9600"), QStringLiteral("50"));
        QProcess simulator;
        QVERIFY(startSimulator(simulator,
                               {QStringLiteral("--format"), QStringLiteral("stx"), QStringLiteral("--weight"),
                                QStringLiteral("12000"), QStringLiteral("--fluctuate"), QStringLiteral("400"),
                                QStringLiteral("--rate"), QStringLiteral("20")}));
        WeighingScreen f;
        f.show();
        QTRY_VERIFY_WITH_TIMEOUT(!edit(f, "Edit14")->text().isEmpty() && edit(f, "Edit14")->text() != "0",
                                 5000);

        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
        other.setDatabaseName(DM().LocConnect().databaseName());
        QVERIFY(other.open());
        {
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("begin exclusive")));
            QSet<QString> shown;
            const EventMeter meter;
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < 2000) {
                QTest::qWait(10);
                shown.insert(edit(f, "Edit14")->text());
            }
            QVERIFY2(meter.ranThrough(2000), qPrintable(meter.told()));
            QVERIFY2(shown.size() > 10, qPrintable(QStringList(shown.values()).join(',')));
            QVERIFY(lock.exec(QStringLiteral("rollback")));
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
        stop(simulator);
    }

    // Bytes arrive but the frame settings do not fit them: no reading, and the refusal says why.
    void framesThatDoNotFitAreNoReading()
    {
        useLine(IndicatorFrames::Format::StxSign, QStringLiteral("9600"), QStringLiteral("50"));
        QProcess simulator;
        QVERIFY(startSteady(simulator, QStringLiteral("toledo"), QStringLiteral("9000")));
        WeighingScreen f;
        f.show();
        QTRY_COMPARE_WITH_TIMEOUT(stabilityText(f), IndicatorLink::kLostText, 4000);
        QCOMPARE(edit(f, "Edit14")->text(), QString());
        QTRY_VERIFY2_WITH_TIMEOUT(f.indicatorLink().refusal(1).contains(QStringLiteral("数据格式")),
                                  qPrintable(f.indicatorLink().refusal(1)), 2000);
        stop(simulator);
    }

    // The simulator dies: within two seconds the screen shows that no reading arrives and 取重量 refuses;
    // a new simulator on the same port is read again without reopening the screen.
    void lostIndicatorShownRefusedAndPickedUpAgain()
    {
        useLine(IndicatorFrames::Format::StxSign, QStringLiteral("9600"), QStringLiteral("50"));
        QProcess simulator;
        QVERIFY(startSteady(simulator, QStringLiteral("stx"), QStringLiteral("9000")));
        WeighingScreen f;
        f.show();
        QTRY_COMPARE_WITH_TIMEOUT(edit(f, "Edit14")->text(), QStringLiteral("9000"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(stabilityText(f), QStringLiteral("稳定..."), 5000);

        // Two seconds of silence make the line lost (the reads come every 50 ms, four of them are less).
        QCOMPARE(f.indicatorLink().lostAfterMs(1), 2000);
        QVERIFY(!f.indicatorLink().isLost(1));
        simulator.kill();
        QVERIFY(simulator.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(stabilityText(f), IndicatorLink::kLostText, 15000);
        QVERIFY(f.indicatorLink().isLost(1));
        QCOMPARE(edit(f, "Edit14")->text(), QString());

        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A12345"));
        MessageLayer::clearShown();
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("rb_qzl")), Qt::LeftButton);
        QCOMPARE(MessageLayer::shownTexts(), QStringList{f.indicatorLink().refusal(1)});
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("通讯中断")));
        QVERIFY(edit(f, "db_maozhong")->text().trimmed().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(SqlKit::text(QStringLiteral("select weight from temp_weight")).isEmpty(),
                                 3000);

        QProcess again;
        QVERIFY(startSteady(again, QStringLiteral("stx"), QStringLiteral("32000")));
        QTRY_COMPARE_WITH_TIMEOUT(edit(f, "Edit14")->text(), QStringLiteral("32000"), 8000);
        QVERIFY(!f.indicatorLink().isLost(1));
        MessageLayer::clearShown();
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("rb_qzl")), Qt::LeftButton);
        QCOMPARE(edit(f, "db_maozhong")->text().trimmed(), QStringLiteral("32000"));
        stop(again);
    }
};

QTEST_MAIN(TestIndicatorLine)
#include "test_indicatorline.moc"

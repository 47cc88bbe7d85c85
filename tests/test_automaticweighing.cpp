#include "frame/datamodule.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "indicatorsimulator.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "typing.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/records/weighingsaverunner.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTest>

#include <memory>

// Automatic weighing on the real screen, the indicators fed by the simulator over pseudo-terminals:
// two vehicles standing on 1# and 2# at once, a plate typed only after the vehicle stood still, a save
// that waits for another station and is stored once the database is free.
class TestAutomaticWeighing : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    QStringList m_statusLines;

    QString end(int indicator) const { return m_folder->filePath(QStringLiteral("com%1").arg(indicator)); }

    void useLine(int indicator)
    {
        ScalePortSettings &port =
            indicator == 2 ? indicatorSettingsModule().ScalePort2 : indicatorSettingsModule().ScalePort1;
        IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign).applyTo(port);
        port.Port = end(indicator);
        port.Protocl = QStringLiteral("9600,None,8,1");
        port.TimeOut = QStringLiteral("50");
        QVERIFY(indicatorSettingsModule().WritePortSettings());
    }

    // Weights over time at twenty frames a second.
    static QStringList sequence(const QString &weights)
    {
        return {QStringLiteral("--format"), QStringLiteral("stx"),        QStringLiteral("--rate"),
                QStringLiteral("20"),       QStringLiteral("--sequence"), weights};
    }

    static int rows()
    {
        return GetFirstFieldText(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt();
    }

    // Plate, gross, tare and completion of every stored row, for a failure's message.
    static QString stored()
    {
        QSqlQuery q(DM().mainConnect());
        QStringList shown;
        if (q.exec(
                QStringLiteral("select 车号, 毛重, 皮重, 是否完成 from DICT_CZJL_first order by 流水号"))) {
            while (q.next())
                shown << QStringLiteral("%1 %2 %3 %4")
                             .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).toString());
        }
        return QStringLiteral("stored: ") + shown.join(QStringLiteral("; "));
    }

    // The stored row of a plate, column by column.
    static QVariantMap storedRow(const QString &plate)
    {
        QSqlQuery q(DM().mainConnect());
        q.prepare(QStringLiteral("select * from DICT_CZJL_first where 车号 = ?"));
        q.addBindValue(plate);
        QVariantMap row;
        if (!q.exec() || !q.next())
            return row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), q.value(i));
        return row;
    }

    // A first pass with the gross only, as an automatic take stores it.
    static void compareFirstPass(const QVariantMap &row, const QString &ticket, const QString &plate,
                                 double gross)
    {
        QVERIFY2(!row.isEmpty(), qPrintable(plate));
        QCOMPARE(row.value(QStringLiteral("磅单号")).toString(), ticket);
        QCOMPARE(row.value(QStringLiteral("车号")).toString(), plate);
        QCOMPARE(row.value(QStringLiteral("毛重")).toDouble(), gross);
        QCOMPARE(row.value(QStringLiteral("皮重")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("净重")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("是否完成")).toString(), QStringLiteral("否"));
        QCOMPARE(row.value(QStringLiteral("秤号1")).toString(), QStringLiteral("1#"));
        QCOMPARE(row.value(QStringLiteral("司磅员1")).toString(), QStringLiteral("张三"));
        QCOMPARE(row.value(QStringLiteral("称重日期")).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
    }

    static QComboBox *plateField(WeighingScreen &f)
    {
        return f.findChild<QComboBox *>(QStringLiteral("db_biahao"));
    }

    // Types the plate into the focused plate field and presses Enter, as an operator does.
    static void enterPlate(WeighingScreen &f, const QString &plate)
    {
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        plateField(f)->setFocus();
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Delete);
        typeIntoFocus(plate);
        QCOMPARE(plateField(f)->currentText(), plate);
        pressInFocus(Qt::Key_Return);
    }

    void recordStatusLines(WeighingScreen &f)
    {
        m_statusLines.clear();
        connect(f.findChild<QStatusBar *>(QStringLiteral("StatusBar1")), &QStatusBar::messageChanged, this,
                [this](const QString &text) { m_statusLines << text; });
    }

    // No status line said a vehicle was taken.
    void saidNothingTaken() const
    {
        for (const QString &line : m_statusLines)
            QVERIFY2(!line.contains(QStringLiteral("已取重")) && !line.contains(QStringLiteral("已保存")),
                     qPrintable(line));
    }

    static QMenu *openQuestion() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    void automaticMode()
    {
        m_folder->setSetting(QStringLiteral("5105"), QStringLiteral("2"));
        m_folder->setSetting(QStringLiteral("5101"), QStringLiteral("500"));
        m_folder->setSetting(QStringLiteral("5102"), QStringLiteral("1"));
    }

private slots:
    void init()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        m_folder = openWeighingStation();
        QVERIFY(m_folder);
        indicatorSettingsModule().SysSetDecimal = 0;
        Shared().CurOpNo = QStringLiteral("0042");
        Shared().CurOpName = QStringLiteral("张三");
        m_folder->setSetting(QStringLiteral("0404"), QStringLiteral("0"));
        m_folder->setSetting(QStringLiteral("0415"), QStringLiteral("2"));
        m_folder->setSetting(QStringLiteral("0416"), QStringLiteral("10057"));
        automaticMode();
        MessageLayer::clearShown();
    }

    void cleanup()
    {
        WeighingSaveRunner::setLockWaitMs(WeighingSaveRunner::DefaultLockWaitMs);
        m_folder.reset();
    }

    // The operator types 京A11111 for the vehicle on 1# while another vehicle stands still on 2#: the
    // screen asks which indicator the plate belongs to, as 取重量 does, and stores 1#'s weight under it;
    // the vehicle on 2# waits for its own plate and is stored with its own weight.
    void twoIndicatorsSettlingAskWhichOne()
    {
        Shared().Weighing.scaleCount = IndicatorCount::Two;
        useLine(1);
        useLine(2);
        IndicatorSimulator second(end(2));
        IndicatorSimulator first(end(1));
        // The two lines run their weights from one moment, however long each simulator took to start.
        const QString together = m_folder->filePath(QStringLiteral("start-both"));
        const QStringList fromTogether{QStringLiteral("--start-file"), together};
        QVERIFY(second.start(sequence(QStringLiteral("0:3s,25000:120s")) + fromTogether));
        QVERIFY(first.start(sequence(QStringLiteral("0:3s,30000:120s")) + fromTogether));
        QFile started(together);
        QVERIFY(started.open(QIODevice::WriteOnly));
        started.close();
        WeighingScreen f;
        f.show();
        recordStatusLines(f);
        enterPlate(f, QStringLiteral("京A11111"));

        QTRY_VERIFY2_WITH_TIMEOUT(openQuestion() != nullptr, qPrintable(stored()), 20000);
        QMenu *question = openQuestion();
        QStringList items;
        for (const QAction *a : question->actions())
            items << a->text();
        QCOMPARE(items, (QStringList{QStringLiteral("1#"), QStringLiteral("2#")}));
        QCOMPARE(rows(), 0);
        QVERIFY2(f.statusText().contains(QStringLiteral("京A11111")), qPrintable(f.statusText()));
        saidNothingTaken();
        QTest::keyClick(question, Qt::Key_Down);
        QCOMPARE(question->activeAction()->text(), QStringLiteral("1#"));
        QTest::keyClick(question, Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 10000);
        compareFirstPass(storedRow(QStringLiteral("京A11111")), QStringLiteral("10057"),
                         QStringLiteral("京A11111"), 30000);
        // 2#'s vehicle is not taken into the fresh entry without a plate; it says what it waits for.
        QTRY_VERIFY2_WITH_TIMEOUT(f.statusText().startsWith(QStringLiteral("2#")) &&
                                      f.statusText().contains(QStringLiteral("车号")),
                                  qPrintable(f.statusText()), 10000);
        QCOMPARE(rows(), 1);
        QVERIFY(openQuestion() == nullptr);

        enterPlate(f, QStringLiteral("京B22222"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 2, 10000);
        compareFirstPass(storedRow(QStringLiteral("京B22222")), QStringLiteral("10058"),
                         QStringLiteral("京B22222"), 25000);
        compareFirstPass(storedRow(QStringLiteral("京A11111")), QStringLiteral("10057"),
                         QStringLiteral("京A11111"), 30000);
        QVERIFY(openQuestion() == nullptr);
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // The vehicle stands still before its plate is typed: nothing is stored and nothing claims it was
    // taken; once the plate is typed and Enter pressed the vehicle is stored.
    void plateTypedAfterTheVehicleSettled()
    {
        useLine(1);
        IndicatorSimulator simulator(end(1));
        QVERIFY(simulator.start(sequence(QStringLiteral("0:1s,30000:120s"))));
        WeighingScreen f;
        f.show();
        recordStatusLines(f);
        QTRY_VERIFY2_WITH_TIMEOUT(f.statusText().contains(QStringLiteral("车号")), qPrintable(f.statusText()),
                                  15000);
        QCOMPARE(f.findChild<QLineEdit *>(QStringLiteral("Edit14"))->text(), QStringLiteral("30000"));
        QCOMPARE(rows(), 0);
        saidNothingTaken();

        enterPlate(f, QStringLiteral("京A30000"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 10000);
        compareFirstPass(storedRow(QStringLiteral("京A30000")), QStringLiteral("10057"),
                         QStringLiteral("京A30000"), 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(f.statusText().contains(QStringLiteral("本车已取重")),
                                  qPrintable(f.statusText()), 5000);
        QCOMPARE(rows(), 1);
        QVERIFY(plateField(f)->currentText().isEmpty());
    }

    // Another connection holds the database when the vehicle stands still: the automatic save waits, fails
    // and says so; nothing claims the vehicle was taken, and once the database is free it is stored, once.
    void automaticSaveStoredOnceTheDatabaseIsFree()
    {
        WeighingSaveRunner::setLockWaitMs(500);
        useLine(1);
        IndicatorSimulator simulator(end(1));
        QVERIFY(simulator.start(sequence(QStringLiteral("0:2s,30000:120s"))));
        WeighingScreen f;
        f.show();
        recordStatusLines(f);
        enterPlate(f, QStringLiteral("京A30000"));

        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
        other.setDatabaseName(DM().mainConnect().databaseName());
        QVERIFY(other.open());
        {
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("begin immediate")));
            QTRY_VERIFY2_WITH_TIMEOUT(f.statusText().contains(QStringLiteral("没有保存")),
                                      qPrintable(f.statusText()), 15000);
            QCOMPARE(rows(), 0);
            saidNothingTaken();
            QVERIFY(lock.exec(QStringLiteral("rollback")));
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));

        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 15000);
        compareFirstPass(storedRow(QStringLiteral("京A30000")), QStringLiteral("10057"),
                         QStringLiteral("京A30000"), 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(f.statusText().contains(QStringLiteral("本车已取重")),
                                  qPrintable(f.statusText()), 5000);
        QCOMPARE(rows(), 1);
        QCOMPARE(GetFirstFieldText(QStringLiteral("select Infor from InforCode where Code = '0416'")),
                 QStringLiteral("10058"));
    }

    // The operator takes the standing vehicle with 取重量 and stores it with 保存 before the dwell is over:
    // automatic weighing counts it as weighed and does not store it again under the next plate typed.
    void vehicleStoredBySaveIsNotTakenAgain()
    {
        m_folder->setSetting(QStringLiteral("5102"), QStringLiteral("3"));
        useLine(1);
        IndicatorSimulator simulator(end(1));
        QVERIFY(simulator.start(sequence(QStringLiteral("0:1s,30000:120s"))));
        WeighingScreen f;
        f.show();
        // The station has no 2# port: what its creation said of that is not part of the case.
        MessageLayer::clearShown();
        enterPlate(f, QStringLiteral("京A30000"));
        QTRY_COMPARE_WITH_TIMEOUT(f.findChild<QLineEdit *>(QStringLiteral("Edit14"))->text(),
                                  QStringLiteral("30000"), 10000);
        QTest::mouseClick(f.findChild<QWidget *>(QStringLiteral("rb_qzl")), Qt::LeftButton);
        QTest::mouseClick(f.findChild<QWidget *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        QCOMPARE(rows(), 1);
        compareFirstPass(storedRow(QStringLiteral("京A30000")), QStringLiteral("10057"),
                         QStringLiteral("京A30000"), 30000);

        enterPlate(f, QStringLiteral("京B22222"));
        // Eighty reads of frames paced at twenty a second: the dwell of three seconds is over.
        int reads = 0;
        connect(&f.indicatorLink(), &IndicatorLink::readingChanged, this,
                [&](int, const QString &) { ++reads; });
        QTRY_VERIFY_WITH_TIMEOUT(reads >= 80, 30000);
        QVERIFY2(f.statusText().contains(QStringLiteral("本车已取重")), qPrintable(f.statusText()));
        QCOMPARE(rows(), 1);
        QCOMPARE(plateField(f)->currentText(), QStringLiteral("京B22222"));
        QVERIFY2(MessageLayer::shown().isEmpty(),
                 qPrintable(MessageLayer::shownTexts().join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestAutomaticWeighing)
#include "test_automaticweighing.moc"

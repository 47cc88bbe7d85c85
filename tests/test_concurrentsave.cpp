/*
 * Runs two copies of the weighingsaver tool at once against one embedded database and checks that
 * all their weighings are stored under distinct ticket numbers. Each data row sets the numbering
 * mode and may first delete numbering rows, so the tools have to create them during their first
 * saves. The test closes its own connections before starting the tools and reconnects afterwards
 * to count the rows.
 */
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "programfolderfixture.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>

// Two stations saving at the same moment into one embedded database: every weighing is stored and
// no two share a ticket number, also when the numbering rows are missing at the start and the first
// saves of both make them.
class TestConcurrentSave : public QObject
{
    Q_OBJECT

private slots:
    void twoStationsNeverShareATicketNumber_data();
    void twoStationsNeverShareATicketNumber();
};

void TestConcurrentSave::twoStationsNeverShareATicketNumber_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("missing"); // statements that remove numbering rows first
    QTest::newRow("date and serial") << "1" << QStringList{};
    QTest::newRow("base number") << "2" << QStringList{};
    // An empty mode, together with deleting both the mode row and the counter rows, leaves the
    // tools nothing to number from at the start.
    QTest::newRow("no numbering mode, no counters")
        << ""
        << QStringList{QStringLiteral("delete from InforCode where Code = '0415'"),
                       QStringLiteral("delete from ZY_SYSINFO where VIEWKEY in ('1', '2', '5')")};
    QTest::newRow("base number without its number")
        << "2" << QStringList{QStringLiteral("delete from InforCode where Code = '0416'")};
}

void TestConcurrentSave::twoStationsNeverShareATicketNumber()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, missing);
    constexpr int PerStation = 300;
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    // The mode is written before the deletions run, so in the "no numbering mode" row the delete
    // of code '0415' removes the row just updated.
    QVERIFY(ExecSQLStr(QStringLiteral("update InforCode set Infor = ? where Code = '0415'"), {mode}));
    for (const QString &sql : missing)
        QVERIFY2(ExecSQLStr(sql), qPrintable(sql));
    // The connections are closed so only the two tools touch the database while they run.
    DM().closeMain();
    DM().closeLocal();

    const QString tool = QStringLiteral(PONDERIX_BINARY_DIR "/weighingsaver");
    QProcess a, b;
    for (QProcess *p : {&a, &b}) {
        fx.runsHere(*p);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    // The third argument, "A" or "B", tells the two stations apart.
    a.start(tool, {fx.databasePath(), QString::number(PerStation), QStringLiteral("A")});
    b.start(tool, {fx.databasePath(), QString::number(PerStation), QStringLiteral("B")});
    QVERIFY2(a.waitForStarted() && b.waitForStarted(), "weighingsaver did not start");
    QVERIFY(a.waitForFinished(240000));
    QVERIFY(b.waitForFinished(240000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    QVERIFY(fx.connect());
    // 300 saves per station give 600 rows; fewer would mean a save was lost.
    QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt(),
             2 * PerStation);
    // The count of distinct ticket numbers must equal the row count, so any two saves that got the
    // same number lower it below 600.
    QCOMPARE(GetFirstFieldText(QStringLiteral("select count(distinct 磅单号) from DICT_CZJL_first")).toInt(),
             2 * PerStation);
}

QTEST_GUILESS_MAIN(TestConcurrentSave)
#include "test_concurrentsave.moc"

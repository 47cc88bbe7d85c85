#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "programfolderfixture.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>

// Two stations saving at the same moment into one embedded database: every weighing is stored and
// no two share a ticket number.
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
    QTest::newRow("date and serial") << "1";
    QTest::newRow("base number") << "2";
}

void TestConcurrentSave::twoStationsNeverShareATicketNumber()
{
    QFETCH(QString, mode);
    constexpr int PerStation = 500;
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    QVERIFY(ExecSQLStr(QStringLiteral("update InforCode set Infor = ? where Code = '0415'"), {mode}));
    DM().closeMain();
    DM().closeLocal();

    const QString tool = QStringLiteral(PONDERIX_BINARY_DIR "/weighingsaver");
    QProcess a, b;
    for (QProcess *p : {&a, &b}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PONDERIX_HOME"), fx.path());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    a.start(tool, {fx.databasePath(), QString::number(PerStation), QStringLiteral("A")});
    b.start(tool, {fx.databasePath(), QString::number(PerStation), QStringLiteral("B")});
    QVERIFY2(a.waitForStarted() && b.waitForStarted(), "weighingsaver did not start");
    QVERIFY(a.waitForFinished(240000));
    QVERIFY(b.waitForFinished(240000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    QVERIFY(fx.connect());
    QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt(), 2 * PerStation);
    QCOMPARE(GetFirstFieldText(QStringLiteral("select count(distinct 磅单号) from DICT_CZJL_first")).toInt(),
             2 * PerStation);
}

QTEST_GUILESS_MAIN(TestConcurrentSave)
#include "test_concurrentsave.moc"

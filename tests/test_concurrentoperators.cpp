/*
 * Runs two copies of the operatoradder tool against one program folder database at once, each
 * adding a fixed number of operators under its own name prefix, then reconnects and checks the
 * combined result. It first records the operator count and the template operator's menu-row count,
 * and closes both connections so the tools work on the file alone. Afterwards it compares totals,
 * distinct numbers, copied menu rows and distinct passwords against those counts.
 */
#include "frame/datamodule.h"
#include "frame/mdpublic.h"

#include "programfolderfixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

// Two stations adding operators at the same moment: every add succeeds, every operator gets a number of
// its own and a full copy of the template's rights.
class TestConcurrentOperators : public QObject
{
    Q_OBJECT

private slots:
    void twoStationsAddingAtOnceBothSucceed()
    {
        constexpr int PerStation = 100;
        const QString tool = QStringLiteral(PONDERIX_BINARY_DIR "/operatoradder");
        // The test is skipped rather than failed when the helper executable is absent from the
        // build directory.
        if (!QFileInfo::exists(tool))
            QSKIP("the tool is not built");
        ProgramFolderFixture fx;
        QVERIFY(fx.connect());
        // Each new operator must receive one copy of every menu row held by operator '0000', so
        // this count sets the expected total later.
        const int templateMenu =
            GetFirstFieldText(QStringLiteral("select count(*) from t_meun_t where 操作员代码='0000'"))
                .toInt();
        const int before = GetFirstFieldText(QStringLiteral("select count(*) from Operator")).toInt();
        // Both connections are closed before the tools start and reopened by fx.connect() once
        // they finish.
        DM().closeMain();
        DM().closeLocal();

        QProcess a, b;
        for (QProcess *p : {&a, &b}) {
            fx.runsHere(*p);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
        a.start(tool, {fx.databasePath(), QString::number(PerStation), QStringLiteral("甲站")});
        b.start(tool, {fx.databasePath(), QString::number(PerStation), QStringLiteral("乙站")});
        QVERIFY2(a.waitForStarted() && b.waitForStarted(), "operatoradder did not start");
        // Each tool gets up to 280000 ms; a timeout fails the test before exit codes are read.
        QVERIFY(a.waitForFinished(280000));
        QVERIFY(b.waitForFinished(280000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        QVERIFY(fx.connect());
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from Operator")).toInt(),
                 before + 2 * PerStation);
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from Operator where OpName like '甲站%'"))
                     .toInt(),
                 PerStation);
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(distinct OpNo) from Operator")).toInt(),
                 before + 2 * PerStation);
        // With 100 per station and, say, 5 template rows, 2 * 100 * 5 = 1000 copied menu rows are
        // expected.
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from t_meun_t where 操作员代码 in "
                                                  "(select OpNo from Operator where OpName like '%站%')"))
                     .toInt(),
                 2 * PerStation * templateMenu);
        // Distinct passwords must equal the operator count, so no two operators, old or new, share
        // one.
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(distinct OpPwd) from Operator")).toInt(),
                 before + 2 * PerStation);
    }
};

QTEST_GUILESS_MAIN(TestConcurrentOperators)
#include "test_concurrentoperators.moc"

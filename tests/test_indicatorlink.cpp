#include "frame/datamodule.h"
#include "frame/dmfrm.h"
#include "frame/sharedstate.h"
#include "platform/messagelayer.h"
#include "programfolderfixture.h"
#include "weighing/indicatorframes.h"
#include "weighing/indicatorlink.h"
#include "weighing/portparameters.h"
#include "weighing/readingstate.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

// The receive handlers as the weighing screen sees them: chunks in, signals and the live weight out.
class TestIndicatorLink : public QObject
{
    Q_OBJECT

    static QByteArray frames(double weight, int count)
    {
        return IndicatorFrames::encode(IndicatorFrames::Format::StxSign, weight, 0).repeated(count);
    }

    static QVariant liveWeight()
    {
        QSqlQuery q(DM().LocConnect());
        q.exec(QStringLiteral("select weight, typeof(weight) from temp_weight"));
        if (!q.next())
            return {};
        return q.value(1).toString() == QLatin1String("real") ? q.value(0) : QVariant(q.value(1));
    }

private slots:
    void init()
    {
        dmFrm() = TdmFrm();
        dmFrm().SysSetDecimal = 0;
        IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign).applyTo(dmFrm().ScalePort1);
        IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign).applyTo(dmFrm().ScalePort2);
        resetReadingStates();
    }

    void readingsShownAndWrittenAsNumbers()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorLink link;
        QStringList shown;
        QStringList texts;
        connect(&link, &IndicatorLink::readingChanged, this, [&](int i, const QString &r) {
            shown << QStringLiteral("%1:%2").arg(i).arg(r);
        });
        connect(&link, &IndicatorLink::stabilityTextChanged, this, [&](int, const QString &t) { texts << t; });
        link.cpDrvReceiveData(frames(12000, 6));
        QCOMPARE(shown.size(), 6);
        QCOMPARE(shown.last(), QStringLiteral("1:12000"));
        QCOMPARE(texts.at(4), QStringLiteral("未稳定..."));
        QCOMPARE(texts.at(5), QStringLiteral("稳定..."));
        QCOMPARE(liveWeight(), QVariant(12000.0));
        QCOMPARE(readingState(1).StableCount, 6);

        // Only 1# carries the live weight.
        link.cpDrv2ReceiveData(frames(800, 1));
        QCOMPARE(shown.last(), QStringLiteral("2:800"));
        QCOMPARE(liveWeight(), QVariant(12000.0));
        QCOMPARE(readingState(2).StableCount, 1);
    }

    void shortChunkChangesNothing()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorLink link;
        int signals_ = 0;
        connect(&link, &IndicatorLink::readingChanged, this, [&] { ++signals_; });
        connect(&link, &IndicatorLink::stabilityTextChanged, this, [&] { ++signals_; });
        link.cpDrvReceiveData(frames(12000, 1).left(3));
        QCOMPARE(signals_, 0);
        QCOMPARE(readingState(1).StableCount, 0);
        QCOMPARE(liveWeight(), QVariant(0.0));
    }

    void garbledFrameUnderAStandingVehicleKeepsTheRun()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorLink link;
        link.cpDrvReceiveData(frames(12000, 5));
        link.cpDrvReceiveData(QByteArray("\x02+01?000077\x03", 12) + frames(12000, 1));
        QCOMPARE(readingState(1).StableCount, 6);
        QCOMPARE(readingState(1).LastReading, QStringLiteral("12000"));
    }

    void fiveDecimalsOnTheSecondIndicator()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        dmFrm().SysSetDecimal = 5;
        IndicatorLink link;
        QString shown;
        connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) { shown = r; });
        link.cpDrv2ReceiveData(frames(12345, 1));
        QCOMPARE(shown, QStringLiteral("0.12345"));
    }

    void automaticTakingAskedOncePerVehicle()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        Shared().WeighingMode = QStringLiteral("2");
        Shared().StartWeightThreshold = QStringLiteral("500");
        Shared().AutoStableSeconds = QStringLiteral("1");
        Shared().ScaleCount = QStringLiteral("1");
        IndicatorLink link;
        QStringList takes;
        QList<QColor> lights;
        connect(&link, &IndicatorLink::autoTakeRequested, this, [&](int i, bool press, const QString &r) {
            takes << QStringLiteral("%1:%2:%3").arg(i).arg(press).arg(r);
            // The save runs in here; a frame that comes in meanwhile must not take again.
            if (takes.size() == 1)
                link.cpDrvReceiveData(frames(12000, 1));
        });
        connect(&link, &IndicatorLink::largeLightsChanged, this, [&](int, const QColor &c) { lights << c; });

        link.cpDrvReceiveData(frames(12000, 4));
        QThread::msleep(5); // past the dwell of 1 ms
        link.cpDrvReceiveData(frames(12000, 10));
        QCOMPARE(takes, QStringList{"1:1:12000"});
        QCOMPARE(lights.first(), IndicatorLink::colourOf(LightColour::Red));
        QCOMPARE(lights.last(), IndicatorLink::colourOf(LightColour::Green));

        link.cpDrvReceiveData(frames(0, 1));
        QCOMPARE(lights.last(), IndicatorLink::colourOf(LightColour::Yellow));
        link.cpDrvReceiveData(frames(12000, 4));
        QThread::msleep(5);
        link.cpDrvReceiveData(frames(12000, 3));
        QCOMPARE(takes.size(), 2);
    }

    void secondPortNeedsANameAndABaudRate_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("protocl");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("2# no port") << 2 << "" << "9600,None,8,1" << QStringList{"Please, enter a valid port name."};
        QTest::newRow("2# bad baud") << 2 << "COM9" << "96OO,None,8,1" << QStringList{"Please, enter a valid baud rate."};
        QTest::newRow("2# baud too high") << 2 << "COM9" << "1000000,None,8,1"
                                          << QStringList{"Please, enter a valid baud rate."};
        QTest::newRow("1# no port, silent") << 1 << "" << "9600,None,8,1" << QStringList{};
        QTest::newRow("1# bad baud, silent") << 1 << "COM9" << "x,None,8,1" << QStringList{};
    }

    void secondPortNeedsANameAndABaudRate()
    {
        QFETCH(int, indicator);
        QFETCH(QString, port);
        QFETCH(QString, protocl);
        QFETCH(QStringList, messages);
        ProgramFolderFixture folder;
        ScalePortSettings &s = indicator == 2 ? dmFrm().ScalePort2 : dmFrm().ScalePort1;
        s.Port = port;
        s.Protocl = protocl;
        IndicatorLink link;
        QCOMPARE(link.togglePort(indicator, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
        QCOMPARE(MessageLayer::shownTexts(), messages);
        if (!messages.isEmpty())
            QCOMPARE(MessageLayer::shown().first().caption, QStringLiteral("Error"));
    }

    void unopenablePortLeavesTheCaption()
    {
        ProgramFolderFixture folder;
        dmFrm().ScalePort1.Port = folder.filePath(QStringLiteral("absent"));
        dmFrm().ScalePort1.Protocl = QStringLiteral("9600,None,8,1");
        IndicatorLink link;
        int problems = 0;
        connect(&link, &IndicatorLink::portProblem, this, [&] { ++problems; });
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
        QCOMPARE(problems, 1);
        QVERIFY(MessageLayer::shownTexts().isEmpty());
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionStop), IndicatorLink::kCaptionReceive);
    }
};

QTEST_GUILESS_MAIN(TestIndicatorLink)
#include "test_indicatorlink.moc"

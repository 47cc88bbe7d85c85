#include "frame/sharedstate.h"

#include <QTest>

// The shared values start empty, false and 0, and a reset brings them back there.
class TestSharedState : public QObject
{
    Q_OBJECT
private slots:
    void startsEmptyAndResets()
    {
        resetSharedState();
        QVERIFY(Shared().CurOpNo.isEmpty());
        QVERIFY(!Shared().IsCenterConnected);
        QCOMPARE(Shared().CurSoftComm, 0);
        Shared().CurOpNo = QStringLiteral("0001");
        Shared().CurSoftComm = 3;
        resetSharedState();
        QVERIFY(Shared().CurOpNo.isEmpty());
        QCOMPARE(Shared().CurSoftComm, 0);
    }
};

QTEST_GUILESS_MAIN(TestSharedState)
#include "test_sharedstate.moc"

#include "platform/cipher.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Stored passwords must come back exactly, and anything that is not our own sealed text must give
// nothing rather than garbage or a crash.
class TestCipher : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { ProgramFolder::setOverride(m_dir.path()); }
    void cleanupTestCase() { ProgramFolder::setOverride(QString()); }

    void roundTrips_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << "sa-password";
        QTest::newRow("chinese") << "密码123";
        QTest::newRow("separators") << "a;b=c'\"";
        QTest::newRow("long") << QString(500, QLatin1Char('x'));
    }

    void roundTrips()
    {
        QFETCH(QString, plain);
        const QString sealed = EncryStrDES(plain);
        QVERIFY(sealed.startsWith(QLatin1String("v1:")));
        QVERIFY(!sealed.contains(plain));
        QCOMPARE(DecryStrDES(sealed), plain);
    }

    void keyFileIsPrivateAndKept()
    {
        const QString sealed = EncryStrDES(QStringLiteral("x"));
        const QFileInfo key(Cipher::keyFilePath());
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(DecryStrDES(sealed), QStringLiteral("x"));
    }

    void rejectsWhatItDidNotSeal_data()
    {
        QTest::addColumn<QString>("text");
        const QString good = EncryStrDES(QStringLiteral("secret"));
        QString flipped = good;
        const int at = flipped.size() - 6;
        flipped[at] = flipped[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("tampered") << flipped;
        QTest::newRow("cut short") << good.left(good.size() - 8);
        QTest::newRow("plain text") << "secret";
        QTest::newRow("old style") << "7A9F3C";
        QTest::newRow("prefix only") << "v1:";
        QTest::newRow("not base64") << "v1:%%%%";
        QTest::newRow("empty") << "";
    }

    void rejectsWhatItDidNotSeal()
    {
        QFETCH(QString, text);
        QCOMPARE(DecryStrDES(text), QString());
    }

    void anotherInstallationCannotRead()
    {
        const QString sealed = EncryStrDES(QStringLiteral("secret"));
        QTemporaryDir other;
        ProgramFolder::setOverride(other.path());
        QCOMPARE(DecryStrDES(sealed), QString());
        ProgramFolder::setOverride(m_dir.path());
        QCOMPARE(DecryStrDES(sealed), QStringLiteral("secret"));
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "test_cipher.moc"

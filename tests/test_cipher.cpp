#include "platform/cipher.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
        const QString sealed = SealText(plain);
        QVERIFY(sealed.startsWith(QLatin1String("v1:")));
        QVERIFY(!sealed.contains(plain));
        QCOMPARE(OpenSealedText(sealed), plain);
    }

    void keyFileIsPrivateAndKept()
    {
        const QString sealed = SealText(QStringLiteral("x"));
        const QFileInfo key(Cipher::keyFilePath());
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(OpenSealedText(sealed), QStringLiteral("x"));
    }

    void rejectsWhatItDidNotSeal_data()
    {
        QTest::addColumn<QString>("text");
        const QString good = SealText(QStringLiteral("secret"));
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
        QString error = QStringLiteral("stale");
        QCOMPARE(OpenSealedText(text, &error), QString());
        // Only the empty text is no failure: everything else must say why it gives nothing.
        QCOMPARE(error.isEmpty(), text.isEmpty());
    }

    // A key file that exists but is unusable is an error on both sides and is never replaced: the texts
    // sealed with the real key would be lost with it.
    void unusableKeyFileIsAnError_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        QTest::newRow("too short") << QByteArray(16, 'k') << true;
        QTest::newRow("too long") << QByteArray(33, 'k') << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("unreadable") << QByteArray(32, 'k') << false;
    }

    void unusableKeyFileIsAnError()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QTemporaryDir other;
        ProgramFolder::setOverride(other.path());
        if (readable) {
            QFile key(Cipher::keyFilePath());
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(content);
            key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else {
            // A folder in the key file's place cannot be read, whatever rights the test runs with.
            QVERIFY(QDir(other.path()).mkdir(QFileInfo(Cipher::keyFilePath()).fileName()));
        }
        QString error;
        QCOMPARE(SealText(QStringLiteral("secret"), &error), QString());
        QVERIFY2(error.contains(Cipher::keyFilePath()), qPrintable(error));
        error.clear();
        QCOMPARE(OpenSealedText(QStringLiteral("v1:") + QString::fromLatin1(QByteArray(40, 'a').toBase64()),
                                &error),
                 QString());
        QVERIFY(!error.isEmpty());
        if (readable) {
            QFile key(Cipher::keyFilePath());
            QVERIFY(key.open(QIODevice::ReadOnly));
            QCOMPARE(key.readAll(), content);
        } else {
            QVERIFY(QFileInfo(Cipher::keyFilePath()).isDir());
        }
        ProgramFolder::setOverride(m_dir.path());
    }

    // A key that the group or others may read is used by nobody: the message names the file, which is
    // left as it is for the installer to mend.
    void aKeyOthersCanReadIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("group may read") << 0640;
        QTest::newRow("others may read") << 0604;
        QTest::newRow("as a default umask leaves it") << 0644;
        QTest::newRow("group may write") << 0620;
    }

    void aKeyOthersCanReadIsRefused()
    {
        QFETCH(int, mode);
        const QString sealed = SealText(QStringLiteral("secret"));
        QVERIFY(!sealed.isEmpty());
        const QByteArray path = QFile::encodeName(Cipher::keyFilePath());
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        QString error;
        QCOMPARE(OpenSealedText(sealed, &error), QString());
        QVERIFY2(error.contains(Cipher::keyFilePath()), qPrintable(error));
        QCOMPARE(SealText(QStringLiteral("x"), &error), QString());
        QVERIFY(error.contains(Cipher::keyFilePath()));
        struct stat st;
        QCOMPARE(::stat(path.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
        QCOMPARE(::chmod(path.constData(), 0600), 0);
        QCOMPARE(OpenSealedText(sealed), QStringLiteral("secret"));
    }

    // The key is owner-only from its first byte: a watcher never sees it open to others, however
    // permissive the umask is.
    void aNewKeyIsNeverOpenToOthers()
    {
        QTemporaryDir other;
        ProgramFolder::setOverride(other.path());
        const QByteArray path = QFile::encodeName(Cipher::keyFilePath());
        const mode_t oldMask = ::umask(0);
        std::atomic<bool> done{false};
        std::atomic<int> seenOpen{0};
        std::atomic<int> seen{0};
        std::thread watcher([&] {
            while (!done) {
                struct stat st;
                if (::stat(path.constData(), &st) == 0) {
                    ++seen;
                    if (st.st_mode & 077)
                        ++seenOpen;
                }
            }
        });
        for (int i = 0; i < 500; ++i) {
            ::unlink(path.constData());
            if (SealText(QStringLiteral("x")).isEmpty())
                break;
        }
        done = true;
        watcher.join();
        ::umask(oldMask);
        QVERIFY(seen > 0);
        QCOMPARE(seenOpen.load(), 0);
        struct stat st;
        QCOMPARE(::stat(path.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        ProgramFolder::setOverride(m_dir.path());
    }

    // Threads of one program that find no key and make one at the same moment: every text sealed is
    // sealed with the key that ends up in the file, and no temporary file is left behind.
    void threadsMakingTheKeyAtOnceSealWithTheKeptKey()
    {
        QTemporaryDir other;
        ProgramFolder::setOverride(other.path());
        const QByteArray path = QFile::encodeName(Cipher::keyFilePath());
        constexpr int kThreads = 8;
        int unreadable = 0;
        for (int round = 0; round < 150; ++round) {
            ::unlink(path.constData());
            std::atomic<int> ready{0};
            QString sealed[kThreads];
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    ++ready;
                    while (ready < kThreads) {
                    }
                    sealed[t] = SealText(QStringLiteral("口令%1").arg(t));
                });
            for (std::thread &t : threads)
                t.join();
            for (int t = 0; t < kThreads; ++t)
                if (OpenSealedText(sealed[t]) != QStringLiteral("口令%1").arg(t))
                    ++unreadable;
        }
        ProgramFolder::setOverride(m_dir.path());
        QCOMPARE(unreadable, 0);
        QCOMPARE(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("Secu.key")});
    }

    void missingKeyIsMadeOnlyToSeal()
    {
        const QString sealed = SealText(QStringLiteral("secret"));
        QTemporaryDir other;
        ProgramFolder::setOverride(other.path());
        QString error;
        QCOMPARE(OpenSealedText(sealed, &error), QString());
        QVERIFY(error.contains(QStringLiteral("不存在")));
        QVERIFY(!QFile::exists(Cipher::keyFilePath()));
        QVERIFY(!SealText(QStringLiteral("x"), &error).isEmpty());
        QVERIFY(error.isEmpty());
        QVERIFY(QFile::exists(Cipher::keyFilePath()));
        ProgramFolder::setOverride(m_dir.path());
    }

    void anotherInstallationCannotRead()
    {
        const QString sealed = SealText(QStringLiteral("secret"));
        QTemporaryDir other;
        ProgramFolder::setOverride(other.path());
        QCOMPARE(OpenSealedText(sealed), QString());
        ProgramFolder::setOverride(m_dir.path());
        QCOMPARE(OpenSealedText(sealed), QStringLiteral("secret"));
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "test_cipher.moc"

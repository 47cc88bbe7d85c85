/*
 * Checks make, isHash and verify together: whatever make returns must carry the pbkdf2-sha256
 * prefix, pass isHash, hold no copy of the password, and verify only the exact password.
 */
#include "platform/passwordhash.h"

#include <QTest>

// Operator passwords are kept as self-describing salted hashes: any station verifies them, the same
// password never gives the same text twice, and malformed texts match nothing.
class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void verifiesWhatItMade_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        // Rows cover exact and case-sensitive matching, one extra character, an empty attempt, and
        // '$', the separator of the stored text, inside the password.
        QTest::newRow("same") << "abc123"
                              << "abc123" << true;
        QTest::newRow("chinese") << "口令一"
                                 << "口令一" << true;
        QTest::newRow("case differs") << "Secret"
                                      << "secret" << false;
        QTest::newRow("one more char") << "abc"
                                       << "abcd" << false;
        QTest::newRow("empty typed") << "abc"
                                     << "" << false;
        QTest::newRow("dollar inside") << "a$b$c"
                                       << "a$b$c" << true;
    }

    void verifiesWhatItMade()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        const QString stored = PasswordHash::make(password);
        QVERIFY(stored.startsWith(QLatin1String("pbkdf2-sha256$")));
        QVERIFY(PasswordHash::isHash(stored));
        // The stored text holds no readable copy of the password.
        QVERIFY(!stored.contains(password));
        QCOMPARE(PasswordHash::verify(stored, typed), matches);
    }

    void saltMakesEachTextNew()
    {
        const QString a = PasswordHash::make(QStringLiteral("same"));
        const QString b = PasswordHash::make(QStringLiteral("same"));
        QVERIFY(a != b);
        QVERIFY(PasswordHash::verify(a, QStringLiteral("same")) &&
                PasswordHash::verify(b, QStringLiteral("same")));
    }

    // The cost is read from the text, so texts of an earlier (cheaper) cost still verify.
    void costIsTakenFromTheText()
    {
        // PBKDF2-HMAC-SHA256("password", "salt", 1, 32), the published test vector.
        const QString stored =
            QStringLiteral("pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=");
        // The iteration count 1 sits between the first and second '$'; verify must use it for this
        // text to match, and any change of case fails.
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("password")));
        QVERIFY(!PasswordHash::verify(stored, QStringLiteral("Password")));
    }

    void malformedTextsMatchNothing_data()
    {
        QTest::addColumn<QString>("stored");
        // Each row breaks one part of the format: the scheme, the cost (missing, zero or too
        // large), the salt's base64, the hash, or the number of parts.
        QTest::newRow("empty") << "";
        QTest::newRow("enciphered") << "v1:AAAA";
        QTest::newRow("other scheme") << "md5$1$c2FsdA==$AAAA";
        QTest::newRow("no iterations")
            << "pbkdf2-sha256$$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=";
        QTest::newRow("zero iterations")
            << "pbkdf2-sha256$0$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=";
        QTest::newRow("huge cost")
            << "pbkdf2-sha256$2000000000$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=";
        QTest::newRow("bad base64")
            << "pbkdf2-sha256$1$c2F%dA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=";
        QTest::newRow("no hash") << "pbkdf2-sha256$1$c2FsdA==$";
        QTest::newRow("extra part")
            << "pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=$x";
    }

    void malformedTextsMatchNothing()
    {
        QFETCH(QString, stored);
        // isHash and verify agree on each row, and an empty attempt matches nothing either.
        QVERIFY(!PasswordHash::isHash(stored));
        QVERIFY(!PasswordHash::verify(stored, QStringLiteral("password")));
        QVERIFY(!PasswordHash::verify(stored, QString()));
    }
};

// The hashing needs no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestPasswordHash)
#include "test_passwordhash.moc"

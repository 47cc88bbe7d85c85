/*
 * Checks the two connection-string builders in LocPara against exact expected text, and checks
 * that ConnectionString::parse gives each value back. That includes values holding ';', '=' or a
 * leading quote. It also checks that ConnectionString::open fails with a message for a missing
 * file without creating it, and for a file that is no database.
 */
#include "frame/locpara.h"
#include "platform/connectionstring.h"

#include <QTemporaryDir>
#include <QTest>

// The composed strings are what the stations have always written; the parser must give every value back,
// including values that carry the separators.
class TestConnectionString : public QObject
{
    Q_OBJECT
private slots:
    void sqlServerText()
    {
        // The fields come out in a fixed order: Provider, User ID, Password, Initial Catalog, Data
        // Source.
        QCOMPARE(
            LocPara::sqlServerConnectionString(QStringLiteral("sa"), QStringLiteral("pw"),
                                               QStringLiteral("Weigh"), QStringLiteral("SERVER01")),
            QStringLiteral(
                "Provider=SQLOLEDB.1;User ID=sa;Password=pw;Initial Catalog=Weigh;Data Source=SERVER01"));
    }

    void accessText()
    {
        // The embedded string has an empty database password, which appears as Jet OLEDB:Database
        // Password='' among fixed options.
        QCOMPARE(LocPara::accessConnectionString(QStringLiteral("LocDB\\LocDB.mdb"), QString()),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;password=\"\";User ID=Admin;"
                                "Data Source=LocDB\\LocDB.mdb;Mode=Share Deny None;Extended Properties=\"\";"
                                "Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";"
                                "Jet OLEDB:Database Password='';Jet OLEDB:Engine Type=1;"
                                "Jet OLEDB:Database Locking Mode=1;Jet OLEDB:Global Partial Bulk Ops=2;"
                                "Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New Database Password=\"\";"
                                "Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt Database=False;"
                                "Jet OLEDB:Don't Copy Locale on Compact=False;"
                                "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False"));
    }

    void valuesComeBackFromTheParser_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server");
        QTest::newRow("plain") << "pw"
                               << "SERVER01";
        QTest::newRow("semicolon") << "a;b"
                                   << "srv";
        QTest::newRow("equals") << "x=y"
                                << "srv";
        // The server value carries a second Provider key. After parsing, Provider must still be
        // SQLOLEDB.1 and Data Source must be the whole value.
        QTest::newRow("quote first") << "\"q\""
                                     << "srv;Provider=evil";
        // Empty values must come back empty and still count as pairs.
        QTest::newRow("empty") << ""
                               << "";
    }

    void valuesComeBackFromTheParser()
    {
        QFETCH(QString, password);
        QFETCH(QString, server);
        const auto pairs = ConnectionString::parse(
            LocPara::sqlServerConnectionString(QStringLiteral("sa"), password, QStringLiteral("db"), server));
        QCOMPARE(ConnectionString::value(pairs, QStringLiteral("Provider")), QStringLiteral("SQLOLEDB.1"));
        // The lowercase key finds the value written after "Password=", so the lookup ignores case.
        QCOMPARE(ConnectionString::value(pairs, QStringLiteral("password")), password);
        QCOMPARE(ConnectionString::value(pairs, QStringLiteral("Data Source")), server);
        // Five pairs, whatever separators the values carry.
        QCOMPARE(pairs.size(), 5);
    }

    void accessPasswordAndPathComeBack()
    {
        const auto pairs = ConnectionString::parse(LocPara::accessConnectionString(
            QStringLiteral("D:\\数据;备份\\LocDB.mdb"), QStringLiteral("o'k")));
        // The path contains ';' and the password an apostrophe, yet the string still parses into
        // its 19 pairs.
        QCOMPARE(pairs.size(), 19);
        QCOMPARE(ConnectionString::value(pairs, QStringLiteral("Data Source")),
                 QStringLiteral("D:\\数据;备份\\LocDB.mdb"));
        QCOMPARE(ConnectionString::value(pairs, QStringLiteral("Jet OLEDB:Database Password")),
                 QStringLiteral("o'k"));
        // The lowercase password key holds the empty quoted value. The given password goes only
        // into the database-password key.
        QCOMPARE(ConnectionString::value(pairs, QStringLiteral("password")), QString());
    }

    void missingEmbeddedFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("LocDB/LocDB.mdb"));
        QString error;
        // Opening must fail and report why, and must create neither the file nor its LocDB folder.
        QVERIFY(!ConnectionString::open(QStringLiteral("probe"), LocPara::accessConnectionString(file, {}),
                                        &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    void fileThatIsNoDatabaseFails()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.mdb"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        // A short text header followed by filler bytes, written so that the file exists but cannot
        // be opened as a database.
        f.write(QByteArray("Standard Jet DB") + QByteArray(4096, '\x01'));
        f.close();
        QString error;
        QVERIFY(!ConnectionString::open(QStringLiteral("probe2"), LocPara::accessConnectionString(file, {}),
                                        &error));
        QVERIFY(!error.isEmpty());
    }
};

// No widgets are involved, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(TestConnectionString)
#include "test_connectionstring.moc"

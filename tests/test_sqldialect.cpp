#include "platform/schemabuilder.h"
#include "platform/sqldialect.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTest>

// The dialect layer is the one place where the embedded file and SQL Server differ; the whole schema
// must come out of it clean for both.
class TestSqlDialect : public QObject
{
    Q_OBJECT

    static QString allSchemaText()
    {
        QString text;
        for (const QString &folder : {QStringLiteral(":/db/schema"), QStringLiteral(":/db/seed")}) {
            QDir dir(folder);
            for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
                QFile f(dir.filePath(name));
                f.open(QIODevice::ReadOnly);
                text += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
            }
        }
        return text;
    }

private slots:
    void schemaTokensForBothDialects()
    {
        const QString line = QStringLiteral("CREATE TABLE t (ID @IDENTITY@, 车号 VARCHAR(20) @CI@, n varchar(5));");
        QCOMPARE(SqlDialect::expandSchema(SqlDialect::Kind::Sqlite, line),
                 QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, 车号 VARCHAR(20) COLLATE NOCASE, "
                                "n varchar(5));"));
        QCOMPARE(SqlDialect::expandSchema(SqlDialect::Kind::SqlServer, line),
                 QStringLiteral("CREATE TABLE t (ID INT IDENTITY(1,1) PRIMARY KEY, 车号 NVARCHAR(20) , n NVARCHAR(5));"));
    }

    void wholeSchemaLeavesNoTokenBehind()
    {
        const QString text = allSchemaText();
        QVERIFY(text.contains(QLatin1String("@IDENTITY@")));
        for (auto kind : {SqlDialect::Kind::Sqlite, SqlDialect::Kind::SqlServer}) {
            const QString expanded = SqlDialect::expandSchema(kind, text);
            QVERIFY(!expanded.contains(QLatin1String("@IDENTITY@")));
            QVERIFY(!expanded.contains(QLatin1String("@CI@")));
        }
        QVERIFY(!SqlDialect::expandSchema(SqlDialect::Kind::SqlServer, text).contains(QLatin1String("COLLATE NOCASE")));
        QVERIFY(!SchemaBuilder::statements(text).isEmpty());
    }

    void identifiersAreQuotedWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("server");
        QTest::newRow("plain") << "毛重" << "\"毛重\"" << "[毛重]";
        QTest::newRow("dot") << "No." << "\"No.\"" << "[No.]";
        QTest::newRow("quote") << "a\"b" << "\"a\"\"b\"" << "[a\"b]";
        QTest::newRow("bracket") << "a]b" << "\"a]b\"" << "[a]]b]";
    }

    void identifiersAreQuotedWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, sqlite);
        QFETCH(QString, server);
        QCOMPARE(SqlDialect::quoteIdentifier(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("q1")), name),
                 sqlite);
        QCOMPARE(SqlDialect::quoteIdentifier(QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("q2")), name),
                 server);
    }
};

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "test_sqldialect.moc"

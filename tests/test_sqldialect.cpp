/*
 * Checks SqlDialect's rewriting of SQL text for the SQLite and SQL Server kinds. It covers the
 * schema tokens @IDENTITY@, @CI@ and @COUNT_CHANGES(...)@, which expand into each dialect's column
 * and trigger syntax, along with identifier quoting and the paging and counting wrappers around
 * select statements. Expanded text is split by SchemaBuilder::statements, so trigger output is
 * compared statement by statement. The whole-schema test concatenates every .sql file under the
 * :/db/schema and :/db/seed resources and expands it for both kinds.
 */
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
            // Files are taken in name order, so the concatenated text is the same on each run.
            for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
                QFile f(dir.filePath(name));
                f.open(QIODevice::ReadOnly);
                // The newline after each file keeps its last line from running into the next
                // file's first line.
                text += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
            }
        }
        return text;
    }

private slots:
    void schemaTokensForBothDialects()
    {
        // The line mixes both tokens with an upper-case and a lower-case varchar, to show what
        // each dialect rewrites.
        const QString line =
            QStringLiteral("CREATE TABLE t (ID @IDENTITY@, 车号 VARCHAR(20) @CI@, n varchar(5));");
        QCOMPARE(SqlDialect::expandSchema(SqlDialect::Kind::Sqlite, line),
                 QStringLiteral(
                     "CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, 车号 VARCHAR(20) COLLATE NOCASE, "
                     "n varchar(5));"));
        // SQL Server turns both VARCHAR and varchar into NVARCHAR, and @CI@ becomes nothing, which
        // leaves the space before the comma.
        QCOMPARE(
            SqlDialect::expandSchema(SqlDialect::Kind::SqlServer, line),
            QStringLiteral(
                "CREATE TABLE t (ID INT IDENTITY(1,1) PRIMARY KEY, 车号 NVARCHAR(20) , n NVARCHAR(5));"));
    }

    // The triggers that count a table's writes: SQLite's fire for each row, one statement a line as the
    // schema files end theirs; SQL Server's once for each statement that changed rows.
    void changeCountingTriggersForBothDialects()
    {
        const QString line = QStringLiteral("@COUNT_CHANGES(T1)@;");
        const QString count =
            QStringLiteral("UPDATE record_changes SET changes = changes + 1 WHERE table_name = 'T1'");
        // Expanded for SQLite, the one token yields three statements, one for each of INSERT,
        // UPDATE and DELETE.
        const QStringList sqlite =
            SchemaBuilder::statements(SqlDialect::expandSchema(SqlDialect::Kind::Sqlite, line));
        QCOMPARE(
            sqlite,
            (QStringList{
                QStringLiteral("CREATE TRIGGER TR_T1_INSERT AFTER INSERT ON T1 BEGIN %1; END").arg(count),
                QStringLiteral("CREATE TRIGGER TR_T1_UPDATE AFTER UPDATE ON T1 BEGIN %1; END").arg(count),
                QStringLiteral("CREATE TRIGGER TR_T1_DELETE AFTER DELETE ON T1 BEGIN %1; END").arg(count)}));
        // SQL Server gets one trigger for all three events, which returns early when @@ROWCOUNT is
        // 0, so statements that touch no row are not counted.
        QCOMPARE(
            SchemaBuilder::statements(SqlDialect::expandSchema(SqlDialect::Kind::SqlServer, line)),
            QStringList{QStringLiteral("CREATE TRIGGER TR_T1_changes ON T1 AFTER INSERT, UPDATE, DELETE AS "
                                       "BEGIN IF @@ROWCOUNT = 0 RETURN SET NOCOUNT ON %1 END")
                            .arg(count)});
    }

    void wholeSchemaLeavesNoTokenBehind()
    {
        const QString text = allSchemaText();
        // Guards against an empty resource read: without a token in the input, the absence checks
        // below would pass on any text.
        QVERIFY(text.contains(QLatin1String("@IDENTITY@")));
        for (auto kind : {SqlDialect::Kind::Sqlite, SqlDialect::Kind::SqlServer}) {
            const QString expanded = SqlDialect::expandSchema(kind, text);
            QVERIFY(!expanded.contains(QLatin1String("@IDENTITY@")));
            QVERIFY(!expanded.contains(QLatin1String("@CI@")));
            QVERIFY(!expanded.contains(QLatin1String("@COUNT_CHANGES")));
        }
        // Only SQLite may keep COLLATE NOCASE, so the SQL Server expansion must contain none.
        QVERIFY(!SqlDialect::expandSchema(SqlDialect::Kind::SqlServer, text)
                     .contains(QLatin1String("COLLATE NOCASE")));
        // Even unexpanded, the schema text must split into at least one statement.
        QVERIFY(!SchemaBuilder::statements(text).isEmpty());
    }

    void identifiersAreQuotedWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("server");
        QTest::newRow("plain") << "毛重"
                               << "\"毛重\""
                               << "[毛重]";
        QTest::newRow("dot") << "No."
                             << "\"No.\""
                             << "[No.]";
        // SQLite doubles an embedded double quote, while a bracket-quoted name leaves it alone.
        QTest::newRow("quote") << "a\"b"
                               << "\"a\"\"b\""
                               << "[a\"b]";
        // SQL Server doubles a closing bracket inside the name, and SQLite leaves it alone.
        QTest::newRow("bracket") << "a]b"
                                 << "\"a]b\""
                                 << "[a]]b]";
    }

    void identifiersAreQuotedWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, sqlite);
        QFETCH(QString, server);
        // The quoting style follows the driver of the connection passed in: QSQLITE gives double
        // quotes and QODBC gives brackets. The two connection names keep the two addDatabase calls
        // apart.
        QCOMPARE(SqlDialect::quoteIdentifier(
                     QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("q1")), name),
                 sqlite);
        QCOMPARE(SqlDialect::quoteIdentifier(
                     QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("q2")), name),
                 server);
    }

    // The windows of a list: SQL Server takes TOP for the first rows and OFFSET … FETCH (which needs an
    // order) further on; SQLite LIMIT and OFFSET.
    void listWindows_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        // SQLite adds OFFSET only when the window starts past the first row.
        QTest::newRow("sqlite first") << false << 0 << "select x from T where a=? order by k LIMIT 100";
        QTest::newRow("sqlite further")
            << false << 500 << "select x from T where a=? order by k LIMIT 100 OFFSET 500";
        // At offset 0 SQL Server puts TOP 100 after select, and for 500 it appends OFFSET 500 ROWS
        // FETCH NEXT 100 ROWS ONLY.
        QTest::newRow("server first") << true << 0 << "select TOP 100 x from T where a=? order by k";
        QTest::newRow("server further")
            << true << 500 << "select x from T where a=? order by k OFFSET 500 ROWS FETCH NEXT 100 ROWS ONLY";
    }
    void listWindows()
    {
        QFETCH(bool, server);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        const auto kind = server ? SqlDialect::Kind::SqlServer : SqlDialect::Kind::Sqlite;
        // The true argument marks the tail as already ordered, so no order clause is added to it.
        QCOMPARE(SqlDialect::windowSelect(kind, QStringLiteral("x"),
                                          QStringLiteral("from T where a=? order by k"), true, offset, 100),
                 expected);
    }

    void wholeStatementsCountedAndWindowed()
    {
        const QString ordered = QStringLiteral("select a from T order by a");
        // The whole statement is wrapped as the derived table lw_count, and count(*) is taken over
        // it.
        QCOMPARE(SqlDialect::countOfStatement(SqlDialect::Kind::Sqlite, ordered, true),
                 QStringLiteral("select count(*) from (select a from T order by a) lw_count"));
        // A derived table may not be ordered on SQL Server unless it skips rows.
        QCOMPARE(SqlDialect::countOfStatement(SqlDialect::Kind::SqlServer, ordered, true),
                 QStringLiteral("select count(*) from (select a from T order by a OFFSET 0 ROWS) lw_count"));
        QCOMPARE(SqlDialect::windowOfStatement(SqlDialect::Kind::Sqlite, ordered, true, 200, 100),
                 QStringLiteral("select a from T order by a LIMIT 100 OFFSET 200"));
        // An unordered statement gets "order by (select null)" on SQL Server, because OFFSET …
        // FETCH requires an order clause.
        QCOMPARE(
            SqlDialect::windowOfStatement(SqlDialect::Kind::SqlServer, QStringLiteral("select a from T"),
                                          false, 0, 100),
            QStringLiteral("select a from T order by (select null) OFFSET 0 ROWS FETCH NEXT 100 ROWS ONLY"));
    }
};

// The GUI-less main is enough here, since only strings and database connection objects are built.
QTEST_GUILESS_MAIN(TestSqlDialect)
#include "test_sqldialect.moc"

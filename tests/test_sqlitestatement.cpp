/*
 * Checks that SqliteStatement returns the same row values, and stores the same bound values, as
 * QtSql does with an identical statement. It runs the statement on the raw sqlite3_stmt that
 * handleOf takes from a prepared QSqlQuery. Most tests prepare one SQL text twice on a single
 * connection. One copy runs through QSqlQuery, and the other is wrapped and driven with exec, next
 * and value. Results are compared with identical(), which is stricter than QVariant equality.
 * initTestCase creates table t once in a temporary file, and init empties it before every test
 * row. Other tests cover error text, null handles and lock release.
 */
#include "platform/sqlitestatement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLibraryInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUuid>

#include <cstring>

// Statements stepped on the engine's handle must hand back and store exactly what QSqlQuery does:
// the callers compare, format and store these values unchanged, whichever way they ran.
class TestSqliteStatement : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The connection named "direct", opened on t.db inside m_dir and shared by every test; the
    // table "needed" created by the failure tests persists in it between tests.
    QSqlDatabase m_db;

    // Runs one statement through QtSql. A failing QVERIFY2 here returns only from this helper and
    // marks the test failed, with the driver's message and the SQL text.
    void exec(const QString &sql)
    {
        QSqlQuery q(m_db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char(' ') + sql));
    }

    // Same kind, same null-ness and the same value, to the last bit of a real.
    static bool identical(const QVariant &a, const QVariant &b)
    {
        // The kind is checked first, so an int against a qlonglong of the same value fails.
        // Comparing isValid separates an invalid QVariant from a typed null one.
        if (a.typeId() != b.typeId() || a.isNull() != b.isNull() || a.isValid() != b.isValid())
            return false;
        // Compared byte for byte, because -0.0 == 0.0 is true for doubles. The "negative zero" row
        // would pass with == even if one path lost the sign.
        if (a.typeId() == QMetaType::Double) {
            const double x = a.toDouble();
            const double y = b.toDouble();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        // QString's == treats a null string and an empty one as equal, so null-ness is compared on
        // its own.
        if (a.typeId() == QMetaType::QString)
            return a.toString().isNull() == b.toString().isNull() && a.toString() == b.toString();
        return a == b;
    }

    // Failure text: type name, null flag and the value as text, e.g. "QString null=false '30000'".
    static QString shown(const QVariant &v)
    {
        return QStringLiteral("%1 null=%2 '%3'")
            .arg(QString::fromLatin1(v.typeName()))
            .arg(v.isNull())
            .arg(v.toString());
    }

    // The row's values through QtSql and through the engine's handle, for the same prepared statement.
    void bothWays(const QString &sql, const QVariantList &binds, QList<QVariantList> &qt,
                  QList<QVariantList> &direct)
    {
        // The reference run. Exactly three columns are read from each row, so every SQL passed in
        // must select three.
        QSqlQuery viaQt(m_db);
        viaQt.setForwardOnly(true);
        QVERIFY(viaQt.prepare(sql));
        // Binds are positional: element i of binds goes to placeholder i, the same order exec
        // receives them in below.
        for (int i = 0; i < binds.size(); ++i)
            viaQt.bindValue(i, binds.at(i));
        QVERIFY2(viaQt.exec(), qPrintable(viaQt.lastError().text()));
        while (viaQt.next()) {
            QVariantList row;
            for (int i = 0; i < 3; ++i)
                row << viaQt.value(i);
            qt << row;
        }
        // Ends the reference run's read before the same SQL is prepared again.
        viaQt.finish();

        // The handle belongs to kept. kept is declared before statement, so it is destroyed after
        // it and the handle stays valid while statement is used.
        QSqlQuery kept(m_db);
        QVERIFY(kept.prepare(sql));
        sqlite3_stmt *handle = SqliteStatement::handleOf(kept);
        QVERIFY(handle);
        SqliteStatement statement(handle);
        QString error;
        QVERIFY2(statement.exec(binds, &error), qPrintable(error));
        // The column count is read from the executed statement before any row is fetched.
        QCOMPARE(statement.columnCount(), 3);
        // next returns false both at the end of the rows and on failure. An empty error after the
        // loop is what marks a normal end.
        while (statement.next(&error)) {
            QVariantList row;
            for (int i = 0; i < 3; ++i)
                row << statement.value(i);
            direct << row;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A named connection, so no default connection exists; cleanupTestCase removes it by the
        // same name.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("t.db")));
        QVERIFY(m_db.open());
        // The declared types of the record table: text compared without regard to case, reals, counters.
        exec(QStringLiteral("create table t (id integer primary key, plate varchar(20) collate nocase, "
                            "weight float, pieces int, note varchar(50), other)"));
    }

    // Dropping m_db's reference before removeDatabase keeps Qt from warning that the connection is
    // still in use.
    void cleanupTestCase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    }

    // Runs before every test function and every data row, so each row starts from an empty t.
    void init() { exec(QStringLiteral("delete from t")); }

    // Each row names the column to fill and an SQL literal pasted verbatim into the insert.
    // Several literals are left in or converted by the column's declared affinity, such as numbers
    // in text columns and text in numeric ones.
    void storedValuesComeBackAsQtSqlGivesThem_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("literal");
        QTest::newRow("null text") << "note"
                                   << "NULL";
        QTest::newRow("empty text") << "note"
                                    << "''";
        QTest::newRow("blanks") << "note"
                                << "'  '";
        QTest::newRow("plate") << "plate"
                               << "'苏A12345'";
        QTest::newRow("number in a text column") << "note"
                                                 << "30000";
        // char(0) gives a text value with an embedded nul byte, between 'a' and 'b'.
        QTest::newRow("text with a nul") << "note"
                                         << "'a' || char(0) || 'b'";
        QTest::newRow("four-byte character") << "note"
                                             << "'𠀀车'";
        QTest::newRow("real") << "weight"
                              << "30000";
        QTest::newRow("fraction") << "weight"
                                  << "0.1";
        QTest::newRow("negative zero") << "weight"
                                       << "-0.0";
        QTest::newRow("huge real") << "weight"
                                   << "1e308";
        QTest::newRow("text in a real column") << "weight"
                                               << "'12abc'";
        QTest::newRow("empty in a real column") << "weight"
                                                << "''";
        QTest::newRow("null real") << "weight"
                                   << "NULL";
        QTest::newRow("counter") << "pieces"
                                 << "7";
        // The two 64-bit integer limits, in the column declared int.
        QTest::newRow("largest counter") << "pieces"
                                         << "9223372036854775807";
        QTest::newRow("smallest counter") << "pieces"
                                          << "-9223372036854775808";
        QTest::newRow("numeric text in a counter") << "pieces"
                                                   << "' 7 '";
        QTest::newRow("real in a counter") << "pieces"
                                           << "1.5";
        // The column "other" has no declared type, so it keeps blobs and text as written.
        QTest::newRow("blob") << "other"
                              << "x'00ff10'";
        QTest::newRow("empty blob") << "other"
                                    << "x''";
        QTest::newRow("untyped text") << "other"
                                      << "'1.50'";
    }

    void storedValuesComeBackAsQtSqlGivesThem()
    {
        QFETCH(QString, column);
        QFETCH(QString, literal);
        // The insert always names plate. For the plate row the literal first goes into note, and
        // the update then puts it into plate.
        exec(QStringLiteral("insert into t (plate, %1) values ('京a1', %2)")
                 .arg(column == "plate" ? "note" : column, literal));
        if (column == "plate")
            exec(QStringLiteral("update t set plate = %1").arg(literal));
        // Found by a plate typed in another case, as the column's collation finds it.
        const QString plate = column == "plate" ? QStringLiteral("苏a12345") : QStringLiteral("京A1");
        QList<QVariantList> qt;
        QList<QVariantList> direct;
        // Three columns, as bothWays expects: the column under test, the plate, and the engine's
        // storage class for the column.
        bothWays(QStringLiteral("select %1, plate, typeof(%1) from t where plate = ?").arg(column), {plate},
                 qt, direct);
        QCOMPARE(qt.size(), 1);
        QCOMPARE(direct.size(), 1);
        // Each of the three values must match in kind, null-ness and exact value.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(identical(qt.at(0).at(i), direct.at(0).at(i)),
                     qPrintable(shown(qt.at(0).at(i)) + QStringLiteral(" / ") + shown(direct.at(0).at(i))));
    }

    void noRowAndManyRows()
    {
        // Under NOCASE both 'a' and 'A' match the bound 'A', and 'b' does not, so two rows are
        // expected, in id order.
        exec(QStringLiteral("insert into t (plate, weight) values ('a', 1), ('A', 2), ('b', 3)"));
        QList<QVariantList> qt;
        QList<QVariantList> direct;
        bothWays(QStringLiteral("select weight, plate, id from t where plate = ? order by id"),
                 {QStringLiteral("A")}, qt, direct);
        QCOMPARE(direct.size(), 2);
        QCOMPARE(qt.size(), direct.size());
        for (int r = 0; r < qt.size(); ++r)
            for (int i = 0; i < 3; ++i)
                QVERIFY(identical(qt.at(r).at(i), direct.at(r).at(i)));
        qt.clear();
        direct.clear();
        // No row matches 'c'; both ways must return an empty list rather than a null-filled row.
        bothWays(QStringLiteral("select weight, plate, id from t where plate = ?"), {QStringLiteral("c")}, qt,
                 direct);
        QVERIFY(qt.isEmpty());
        QVERIFY(direct.isEmpty());
    }

    // Covers QVariant kinds the binding must map as QtSql does: null against empty strings,
    // invalid and typed-null variants, integers of several widths, float, bytes, dates, times, a
    // uuid and a QChar.
    void boundValuesAreStoredAsQtSqlStoresThem_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null string") << QVariant(QString());
        QTest::newRow("empty string") << QVariant(QStringLiteral(""));
        QTest::newRow("blanks") << QVariant(QStringLiteral("  "));
        QTest::newRow("plate") << QVariant(QStringLiteral("苏A12345"));
        QTest::newRow("number as text") << QVariant(QStringLiteral("30000"));
        QTest::newRow("invalid") << QVariant();
        // A null QVariant that still carries the QString type, as opposed to the invalid QVariant
        // of the row above.
        QTest::newRow("typed null string") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("int") << QVariant(0);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("double") << QVariant(30000.0);
        QTest::newRow("fraction") << QVariant(0.1);
        QTest::newRow("long long") << QVariant(qlonglong(1) << 40);
        QTest::newRow("unsigned") << QVariant(4000000000u);
        // Above the largest qlonglong (9223372036854775807), so it cannot be stored as a signed
        // 64-bit integer unchanged.
        QTest::newRow("unsigned long long") << QVariant(qulonglong(18000000000000000000ull));
        QTest::newRow("float") << QVariant(1.5f);
        // Three bytes with a nul in the middle; the explicit length keeps the nul.
        QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3));
        QTest::newRow("null bytes") << QVariant(QByteArray());
        QTest::newRow("date") << QVariant(QDate(2024, 1, 2));
        QTest::newRow("null date") << QVariant(QDate());
        QTest::newRow("time") << QVariant(QTime(8, 5, 3, 7));
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
        QTest::newRow("uuid") << QVariant(QUuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")));
        QTest::newRow("null uuid") << QVariant(QUuid());
        QTest::newRow("character") << QVariant(QChar(u'车'));
    }

    void boundValuesAreStoredAsQtSqlStoresThem()
    {
        QFETCH(QVariant, value);
        const QString insert = QStringLiteral(
            "insert into t (id, plate, weight, pieces, note, other) values (?, ?, ?, ?, ?, ?)");
        QSqlQuery viaQt(m_db);
        QVERIFY(viaQt.prepare(insert));
        // The QtSql row gets id 1 and the direct row id 2 (bound below), so "order by id" reads
        // the QtSql row first.
        viaQt.bindValue(0, 1);
        // The same value goes into all five columns, so each declared affinity sees it.
        for (int i = 1; i < 6; ++i)
            viaQt.bindValue(i, value);
        QVERIFY2(viaQt.exec(), qPrintable(viaQt.lastError().text()));

        QSqlQuery kept(m_db);
        QVERIFY(kept.prepare(insert));
        SqliteStatement statement(SqliteStatement::handleOf(kept));
        QString error;
        QVERIFY2(statement.exec({2, value, value, value, value, value}, &error), qPrintable(error));
        QCOMPARE(statement.numRowsAffected(), 1);
        // Resets the direct statement before the reading query runs on the same connection.
        statement.finish();

        // Each column's stored kind and value, as the engine writes them out.
        QSqlQuery read(m_db);
        // The storage class joined to quote() makes the stored kind and exact value comparable as
        // one string. An integer and a real of equal value then give different text.
        QVERIFY(read.exec(
            QStringLiteral("select id, typeof(plate) || quote(plate), typeof(weight) || quote(weight), "
                           "typeof(pieces) || quote(pieces), typeof(note) || quote(note), "
                           "typeof(other) || quote(other) from t order by id")));
        QVERIFY(read.next());
        QStringList viaQtStored;
        // Column 0 is the id, which differs between the two rows by design.
        for (int i = 1; i < 6; ++i)
            viaQtStored << read.value(i).toString();
        QVERIFY(read.next());
        QStringList directStored;
        for (int i = 1; i < 6; ++i)
            directStored << read.value(i).toString();
        QCOMPARE(directStored, viaQtStored);
    }

    void failuresAreReported()
    {
        // "if not exists" because failuresAreWordedAsQtSqlWordsThem creates the same table in the
        // same file.
        exec(QStringLiteral("create table if not exists needed (v not null)"));
        QSqlQuery kept(m_db);
        QVERIFY(kept.prepare(QStringLiteral("insert into needed (v) values (?)")));
        SqliteStatement statement(SqliteStatement::handleOf(kept));
        QString error;
        // A null QString binds SQL NULL, which the column's NOT NULL constraint rejects; the
        // message must name the constraint.
        QVERIFY(!statement.exec({QString()}, &error));
        QVERIFY2(error.contains(QLatin1String("NOT NULL")), qPrintable(error));
        error.clear();
        // An empty bind list must also fail and leave some message.
        QVERIFY(!statement.exec({}, &error));
        QVERIFY(!error.isEmpty());
        // The statement is usable again after a failure.
        QVERIFY2(statement.exec({QStringLiteral("x")}, &error), qPrintable(error));
        // After two failed runs, the same statement still inserts one row with a non-null value.
        QCOMPARE(statement.numRowsAffected(), 1);
    }

    // Under Qt's Chinese catalogue a failure reads as QtSql words the same failure: the engine's own
    // message, then what failed in the driver's words.
    void failuresAreWordedAsQtSqlWordsThem()
    {
        QTranslator chinese;
        // The catalogue is looked up in Qt's installed translations directory; without it there is
        // nothing to compare against.
        if (!chinese.load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QSKIP("Qt's Chinese catalogue is not installed");
        // Installing the translator changes the texts QtSql builds from its translated strings for
        // the rest of this test.
        QCoreApplication::installTranslator(&chinese);
        exec(QStringLiteral("create table if not exists needed (v not null)"));
        const QString sql = QStringLiteral("insert into needed (v) values (?)");
        // Two failures, each worded by both paths: a NULL value against NOT NULL, and no bound
        // value at all.
        for (const QVariantList &binds : {QVariantList{QString()}, QVariantList{}}) {
            QSqlQuery viaQt(m_db);
            QVERIFY(viaQt.prepare(sql));
            for (const QVariant &v : binds)
                viaQt.addBindValue(v);
            QVERIFY(!viaQt.exec());
            QSqlQuery kept(m_db);
            QVERIFY(kept.prepare(sql));
            SqliteStatement statement(SqliteStatement::handleOf(kept));
            QString error;
            QVERIFY(!statement.exec(binds, &error));
            // The whole message must equal QtSql's, character for character.
            QCOMPARE(error, viaQt.lastError().text());
            // Rules out these English words in the compared text, so the equality above is between
            // translated messages.
            QVERIFY2(!error.contains(QLatin1String("mismatch")) && !error.contains(QLatin1String("Unable")),
                     qPrintable(error));
        }
        // Restores the default texts for the tests that follow.
        QCoreApplication::removeTranslator(&chinese);
    }

    void onlyAnEmbeddedConnectionHandsOutItsStatement()
    {
        QSqlQuery unprepared(m_db);
        // A query that was never prepared yields no handle.
        QVERIFY(!SqliteStatement::handleOf(unprepared));
        QSqlQuery noConnection;
        // A default QSqlQuery has no connection here, because the only connection is named; no
        // handle either.
        QVERIFY(!SqliteStatement::handleOf(noConnection));
    }

    void aReadLeftEarlyDoesNotHoldTheFile()
    {
        // Two rows, so after one next the read below still has a row pending when the statement is
        // destroyed.
        exec(QStringLiteral("insert into t (plate) values ('a'), ('b')"));
        QSqlQuery kept(m_db);
        QVERIFY(kept.prepare(QStringLiteral("select plate from t where id > ?")));
        {
            // statement is destroyed at the end of this block while kept is still alive, leaving a
            // read unfinished.
            SqliteStatement statement(SqliteStatement::handleOf(kept));
            QString error;
            QVERIFY(statement.exec({0}, &error));
            QVERIFY(statement.next());
        }
        // A second connection may write: the first one's read has ended.
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(m_db.databaseName());
            // A busy timeout of 0 makes a held lock fail the next statement at once instead of
            // waiting.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            QSqlQuery write(other);
            // An exclusive transaction cannot start while another connection holds a read on the
            // file. Success shows the abandoned read released its lock.
            QVERIFY2(write.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(write.lastError().text()));
            QVERIFY(write.exec(QStringLiteral("COMMIT")));
            other.close();
        }
        // Called after other has gone out of scope, so no QSqlDatabase still refers to that
        // connection.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
};

// A QCoreApplication without a GUI, which the translator test needs.
QTEST_GUILESS_MAIN(TestSqliteStatement)
#include "test_sqlitestatement.moc"

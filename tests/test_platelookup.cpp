/*
 * Tests the two plate look-up reads against a fresh program-folder database: the stored tare in
 * dict_pz and the newest weighing row in DICT_CZJL_first. Before each test, init builds a new
 * ProgramFolderFixture, connects it and seeds one tare row for 京A12345; cleanup drops the fixture,
 * so rows never carry from one data row to the next. The statement builders are checked for their
 * binds and query plans. The readers are checked for which row they pick, the outcome they choose
 * from the weights, and whether their loaded values match plain QtSql reads.
 * EntryBoundary::recordText's text for a field value is checked last.
 */
#include "frame/datamodule.h"
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "weighing/records/platelookup.h"
#include "weighing/screen/entryboundary.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

// The two reads of the plate look-up: the stored tare and the newest record, with the plate bound,
// trimmed and compared without regard to case, on the plate's index.
class TestPlateLookup : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Inserts one weighing row with the ticket in 磅单号 and the plate in 车号; gross and tare are
    // QVariants so a data row can store a null tare as well as a number.
    void addRecord(const QString &plate, const QVariant &gross, const QVariant &tare, const QString &ticket)
    {
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL_first (磅单号, 车号, 毛重, 皮重) values (?, ?, ?, ?)"),
            {ticket, plate, gross, tare});
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        // The connection must be up before the seeding insert, which goes through it.
        QVERIFY(m_folder->connect());
        // Seeds the only tare row the storedTare rows search for; the tare goes in as text, and
        // the reader returns the string 12000.
        SqlKit::exec(
            QStringLiteral("insert into dict_pz (编号, 皮重, 记录时间) values (?, ?, ?)"),
            {QStringLiteral("京A12345"), QStringLiteral("12000"), QStringLiteral("2024-01-01 08:00:00")});
    }
    // Dropping the fixture after each test leaves the next init a new folder and database.
    void cleanup() { m_folder.reset(); }

    void storedTare_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<bool>("found");
        QTest::newRow("as stored") << QStringLiteral("京A12345") << true;
        // '  京a12345 ' trims to 京a12345, which differs from the stored plate only in the case of
        // one letter, so it must still be found.
        QTest::newRow("blanks and case") << QStringLiteral("  京a12345 ") << true;
        // A plate that is a prefix of the stored one must find nothing; only the whole plate
        // matches.
        QTest::newRow("other vehicle") << QStringLiteral("京A1234") << false;
        // Text that would widen a where clause if it were spliced in must find nothing, because
        // the plate is only bound.
        QTest::newRow("statement text in the plate") << QStringLiteral("X' OR '1'='1") << false;
    }
    void storedTare()
    {
        QFETCH(QString, plate);
        QFETCH(bool, found);
        // An empty optional means no tare row for the plate; only a found row has a value to
        // compare.
        const std::optional<QString> tare = PlateLookup::readStoredTare(plate);
        QCOMPARE(tare.has_value(), found);
        if (found)
            QCOMPARE(*tare, QStringLiteral("12000"));
    }

    void statementsBindTheTrimmedPlate()
    {
        // ' 京A1 ' must reach the statement only as the bind value 京A1, trimmed, and never as part
        // of the SQL text.
        const BoundStatement tare = PlateLookup::storedTareStatement(QStringLiteral(" 京A1 "));
        QCOMPARE(tare.binds, QVariantList{QStringLiteral("京A1")});
        QVERIFY(!tare.sql.contains(QStringLiteral("京A1")));
        const BoundStatement newest =
            PlateLookup::newestRecordStatement(DM().mainConnect(), QStringLiteral("京A1 "));
        QCOMPARE(newest.binds, QVariantList{QStringLiteral("京A1")});
        // Newest means the highest 流水号, so the statement must sort on it descending.
        QVERIFY(newest.sql.contains(QStringLiteral("order by 流水号 desc")));
    }

    // The engine's own plan: a search of an index, never a scan of the table, for every read.
    void bothReadsSearchAnIndex()
    {
        // loadedRecordStatement is given an arbitrary id, 42; only its plan is examined, so the
        // row need not exist.
        const QList<BoundStatement> statements = {
            PlateLookup::storedTareStatement(QStringLiteral("京A1")),
            PlateLookup::newestRecordStatement(DM().mainConnect(), QStringLiteral("京A1")),
            PlateLookup::loadedRecordStatement(42)};
        for (const BoundStatement &statement : statements) {
            QSqlQuery plan(DM().mainConnect());
            // Prefixing the statement's own SQL asks the engine for its plan instead of running
            // it, and the same binds fill the placeholders.
            QVERIFY(plan.prepare(QStringLiteral("explain query plan ") + statement.sql));
            for (const QVariant &v : statement.binds)
                plan.addBindValue(v);
            QVERIFY(plan.exec());
            QStringList steps;
            while (plan.next())
                steps << plan.value(3).toString();
            // The plan must name an index (USING) and show no full SCAN and no TEMP B-TREE, so the
            // descending 流水号 order comes from an index rather than a sort; a failure prints the
            // steps split by '|'.
            QVERIFY2(steps.join(' ').contains(QStringLiteral("USING")), qPrintable(steps.join('|')));
            QVERIFY2(!steps.join(' ').contains(QStringLiteral("SCAN")), qPrintable(steps.join('|')));
            QVERIFY2(!steps.join(' ').contains(QStringLiteral("TEMP B-TREE")), qPrintable(steps.join('|')));
        }
    }

    void newestRecord_data()
    {
        QTest::addColumn<QVariant>("gross");
        QTest::addColumn<QVariant>("tare");
        QTest::addColumn<int>("outcome");
        // Complete needs both weights non-zero: 30000 and 12000.
        QTest::newRow("both weights")
            << QVariant(30000) << QVariant(12000) << int(PlateLookup::Outcome::Complete);
        // A zero tare, a null tare or a zero gross each leave the newest record Incomplete.
        QTest::newRow("gross only") << QVariant(30000) << QVariant(0)
                                    << int(PlateLookup::Outcome::Incomplete);
        QTest::newRow("no tare value")
            << QVariant(30000) << QVariant() << int(PlateLookup::Outcome::Incomplete);
        QTest::newRow("tare only") << QVariant(0) << QVariant(12000) << int(PlateLookup::Outcome::Incomplete);
    }
    void newestRecord()
    {
        QFETCH(QVariant, gross);
        QFETCH(QVariant, tare);
        QFETCH(int, outcome);
        // An older row for the same plate and a later row for another plate surround the case row,
        // so the reader must pick the newest row for this plate and ignore the other plate.
        addRecord(QStringLiteral("京A12345"), 1, 1, QStringLiteral("older"));
        addRecord(QStringLiteral("京A12345"), gross, tare, QStringLiteral("newest"));
        addRecord(QStringLiteral("沪B1"), 5, 0, QStringLiteral("other plate"));
        // A leading blank and a lower-case letter in the plate still find the rows stored as
        // 京A12345.
        const PlateLookup::NewestRecord newest = PlateLookup::readNewestRecord(QStringLiteral(" 京a12345"));
        QCOMPARE(int(newest.outcome), outcome);
        // Whatever the outcome, the record returned is the newest row, whose 磅单号 is 'newest'.
        QCOMPARE(newest.record.value(QStringLiteral("磅单号")).toString(), QStringLiteral("newest"));
    }

    // The record a second pass loads holds what QtSql reads for the same columns, odd values included.
    void loadedValuesAreThoseQtSqlReads_data()
    {
        // Each row writes one raw SQL literal into one column: null, empty and blank text, a
        // number in a text column, text or a fraction in a weight, text in a count, and a
        // character outside the Basic Multilingual Plane.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("literal");
        QTest::newRow("null text") << "品名"
                                   << "NULL";
        QTest::newRow("empty text") << "品名"
                                    << "''";
        QTest::newRow("blanks") << "备注"
                                << "'  '";
        QTest::newRow("number in a text column") << "规格"
                                                 << "12";
        QTest::newRow("fraction") << "毛重"
                                  << "30000.125";
        QTest::newRow("text in a weight") << "毛重"
                                          << "'30000abc'";
        QTest::newRow("empty weight") << "皮重"
                                      << "''";
        QTest::newRow("null weight") << "皮重"
                                     << "NULL";
        QTest::newRow("text in a count") << "件数"
                                         << "' 7 '";
        QTest::newRow("four-byte character") << "驾驶员"
                                             << "'𠀀'";
    }
    void loadedValuesAreThoseQtSqlReads()
    {
        QFETCH(QString, column);
        QFETCH(QString, literal);
        // A tare of 0 makes every case Incomplete, which is asserted after the read.
        addRecord(QStringLiteral("京a12345"), 30000, 0, QStringLiteral("T1"));
        // The literal is spliced into the SQL, not bound, so NULL and numbers reach the column
        // with the storage type they have in SQL; the table holds only this row, so no where
        // clause is needed.
        SqlKit::exec(QStringLiteral("update DICT_CZJL_first set %1 = %2").arg(column, literal));
        const PlateLookup::NewestRecord newest = PlateLookup::readNewestRecord(QStringLiteral("京A12345"));
        QCOMPARE(int(newest.outcome), int(PlateLookup::Outcome::Incomplete));
        // More than 20 fields shows the whole row was loaded, not just the weights.
        QVERIFY(newest.record.size() > 20);
        // Each loaded field is checked against a one-column QtSql read of the same row: the same
        // type id, the same nullness, equal values, and a null QString exactly when the plain read
        // gives one, so empty text is never turned into null or back.
        for (auto it = newest.record.cbegin(); it != newest.record.cend(); ++it) {
            QSqlQuery q(DM().mainConnect());
            QVERIFY(q.prepare(QStringLiteral("select %1 from DICT_CZJL_first where 车号 = ?").arg(it.key())));
            q.addBindValue(QStringLiteral("京A12345"));
            QVERIFY(q.exec() && q.next());
            const QVariant expected = q.value(0);
            const QVariant &got = it.value();
            // The failure message names the column and gives both type names and both texts.
            QVERIFY2(got.typeId() == expected.typeId() && got.isNull() == expected.isNull() &&
                         got == expected && got.toString().isNull() == expected.toString().isNull(),
                     qPrintable(QStringLiteral("%1: %2 '%3' / %4 '%5'")
                                    .arg(it.key(), QString::fromLatin1(got.typeName()), got.toString(),
                                         QString::fromLatin1(expected.typeName()), expected.toString())));
        }
    }

    void neverWeighedAndInjectedPlatesFindNothing()
    {
        // Another plate has a record, so a where clause widened by the injected text would have
        // returned that row instead of NoRecord.
        addRecord(QStringLiteral("京A12345"), 30000, 0, QStringLiteral("1"));
        QCOMPARE(int(PlateLookup::readNewestRecord(QStringLiteral("苏E5")).outcome),
                 int(PlateLookup::Outcome::NoRecord));
        QCOMPARE(int(PlateLookup::readNewestRecord(QStringLiteral("X' OR '1'='1")).outcome),
                 int(PlateLookup::Outcome::NoRecord));
    }

    void fieldTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // A null value gives a null QString, not an empty one.
        QTest::newRow("null") << QVariant() << QString();
        // A double with no fraction prints as a whole number: 30000.0 gives 30000, with no '.0'.
        QTest::newRow("whole number") << QVariant(30000.0) << QStringLiteral("30000");
        // Decimals are kept as they are: 12.345 stays 12.345.
        QTest::newRow("decimals") << QVariant(12.345) << QStringLiteral("12.345");
        QTest::newRow("text") << QVariant(QStringLiteral("煤")) << QStringLiteral("煤");
    }
    void fieldTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(EntryBoundary::recordText(value), text);
    }
};

QTEST_MAIN(TestPlateLookup)
#include "test_platelookup.moc"

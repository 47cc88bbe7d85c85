/*
 * Checks the weighing database that ProgramFolderFixture creates and connects to. It covers the
 * column order of the record tables, serial numbers that are not reused, sums over blank-padded
 * weight text, the one-tare-per-vehicle rule, the seeded InforCode and ZY_SYSINFO rows, and the
 * record_changes counter. The counter is checked both from this connection and from a
 * SecondStation on the same file. `init` builds a fresh fixture before every slot and `cleanup`
 * drops it, so each case starts from a newly made database. The private helper `changes()` reads
 * the counter row for DICT_CZJL_first, which several cases compare before and after a write.
 */
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "tablecolumns.h"

#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "secondstation.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// The weighing record columns in the order in which a first pass names them, then the three that
// the insert leaves out.
QStringList weighingColumns()
{
    // Fifteen lines of three names give the first 45 columns.
    QStringList c{QStringLiteral("称重时间2"), QStringLiteral("称重时间1"), QStringLiteral("称重日期"),
                  QStringLiteral("磅单号"),    QStringLiteral("车号"),      QStringLiteral("业务类别"),
                  QStringLiteral("品名"),      QStringLiteral("规格"),      QStringLiteral("供货单位"),
                  QStringLiteral("运货单位"),  QStringLiteral("提货单位"),  QStringLiteral("重量单位"),
                  QStringLiteral("毛重"),      QStringLiteral("净重"),      QStringLiteral("包装物重量"),
                  QStringLiteral("另扣量"),    QStringLiteral("结算重量"),  QStringLiteral("件数"),
                  QStringLiteral("单价"),      QStringLiteral("金额"),      QStringLiteral("司磅员1"),
                  QStringLiteral("司磅员2"),   QStringLiteral("秤号1"),     QStringLiteral("计划单号"),
                  QStringLiteral("任务号"),    QStringLiteral("备注"),      QStringLiteral("原皮重"),
                  QStringLiteral("发货人"),    QStringLiteral("执行标准"),  QStringLiteral("单件重量"),
                  QStringLiteral("货位"),      QStringLiteral("班次"),      QStringLiteral("钢号"),
                  QStringLiteral("批号"),      QStringLiteral("货物重量"),  QStringLiteral("皮重"),
                  QStringLiteral("货物数量"),  QStringLiteral("监督人"),    QStringLiteral("收货员"),
                  QStringLiteral("驾驶员"),    QStringLiteral("发货员"),    QStringLiteral("水份"),
                  QStringLiteral("含油"),      QStringLiteral("杂质"),      QStringLiteral("另增")};
    // Adds 备用字段1 through 备用字段10 in rising order, as columns 46 to 55.
    for (int i = 1; i <= 10; ++i)
        c << QStringLiteral("备用字段%1").arg(i);
    // These five close the list at 60 names, the count that workingTableHasTheColumnsInOrder
    // checks before it compares anything else.
    c << QStringLiteral("计划数量") << QStringLiteral("已完成") << QStringLiteral("将完成")
      << QStringLiteral("剩余") << QStringLiteral("是否完成");
    return c;
}

} // namespace

class TestSchemaWeighing : public QObject
{
    Q_OBJECT
private slots:
    // Each slot gets its own fixture, so rows written by one case never reach the next; a failed
    // connect stops the case before any query runs.
    void init()
    {
        m_fixture = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_fixture->connect());
    }
    // Releasing the fixture here pairs with `init`, so the next slot's fixture is made from
    // scratch.
    void cleanup() { m_fixture.reset(); }

    void workingTableHasTheColumnsInOrder()
    {
        // Checking the size first means a dropped or doubled name in the helper fails plainly,
        // instead of showing up as a confusing order mismatch below.
        const QStringList insertColumns = weighingColumns();
        QCOMPARE(insertColumns.size(), 60);
        // 流水号 first, then the 60 insert columns, then the 3 the insert leaves out, for 64 in all.
        const QStringList expected =
            QStringList{QStringLiteral("流水号")} + insertColumns +
            QStringList{QStringLiteral("秤号2"), QStringLiteral("样本重量"), QStringLiteral("样本数量")};
        // Comparing whole ordered lists means both the names and their positions must match, for
        // the working table and the full table alike.
        QCOMPARE(tableColumns(QStringLiteral("DICT_CZJL_first")), expected);
        QCOMPARE(tableColumns(QStringLiteral("DICT_CZJL")), expected);
    }

    void serialNumberGrowsAndWeightsSumAsNumbers()
    {
        // 流水号 is not named, so the table assigns it; every column not listed takes its default.
        const QString insert =
            QStringLiteral("insert into DICT_CZJL_first (磅单号, 毛重, 皮重, 净重, 称重日期) "
                           "values (?, ?, ?, ?, ?)");
        // Values reach the table as the weighing screen formats them: fixed width, blank-padded.
        SqlKit::exec(insert, {QStringLiteral("T1"), QStringLiteral("  12.500"), QStringLiteral("   2.500"),
                              QStringLiteral("  10.000"), QStringLiteral("2024-03-01")});
        // T2 exists only to take a serial number and give it up again at the delete below, leaving
        // a gap between T1 and T3.
        SqlKit::exec(insert, {QStringLiteral("T2"), QStringLiteral("   9.250"), QStringLiteral("   0.000"),
                              QStringLiteral("   0.000"), QStringLiteral("2024-03-02")});
        SqlKit::exec(QStringLiteral("delete from DICT_CZJL_first where 磅单号='T2'"));
        SqlKit::exec(insert, {QStringLiteral("T3"), QStringLiteral(" 100.000"), QStringLiteral("   0.000"),
                              QStringLiteral("   0.000"), QStringLiteral("2024-03-10")});

        // Serials are read in ascending order, so index 0 is T1's and index 1 is T3's.
        QList<qlonglong> seen;
        for (const QVariantList &row :
             SqlKit::rows(QStringLiteral("select 流水号 from DICT_CZJL_first order by 流水号")))
            seen << row.value(0).toLongLong();
        // Only T1 and T3 survive the delete. If T1 got n and T2 got n+1, T3 must get more than n+1
        // for the next check to pass.
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen.at(1) > seen.at(0) + 1); // a deleted number is not handed out again

        const QList<QVariantList> sum =
            SqlKit::rows(QStringLiteral("select sum(毛重), max(毛重) from DICT_CZJL_first"));
        // Guards the `first()` calls below against an empty result.
        QVERIFY(!sum.isEmpty());
        // 12.500 + 100.000 = 112.5, summed from the padded text of T1 and T3; T2's 9.250 left with
        // its row.
        QCOMPARE(sum.first().value(0).toDouble(), 112.5);
        QCOMPARE(sum.first().value(1).toDouble(), 100.0); // numeric, not text, comparison

        // The dates are 'YYYY-MM-DD' text. Of 2024-03-01 and 2024-03-10, only T3's date is at or
        // after 2024-03-05, so exactly one row counts.
        QCOMPARE(SqlKit::count(QStringLiteral("DICT_CZJL_first"), QStringLiteral("称重日期 >= ?"),
                               {QStringLiteral("2024-03-05")}),
                 1);
    }

    void storedTareIsOneRowPerVehicle()
    {
        // The tare table must have exactly these three columns, in this order.
        QCOMPARE(tableColumns(QStringLiteral("dict_pz")),
                 (QStringList{QStringLiteral("编号"), QStringLiteral("皮重"), QStringLiteral("记录时间")}));
        SqlKit::exec(
            QStringLiteral("insert into dict_pz (编号, 皮重, 记录时间) values (?, ?, ?)"),
            {QStringLiteral("京A12345"), QStringLiteral("5.2"), QStringLiteral("2024-03-01 08:00:00")});
        // The second insert goes straight through QSqlQuery on the main connection, so the test
        // can read exec()'s result. The same 编号 with another tare and time must be refused,
        // leaving one row per vehicle.
        QSqlQuery again(DM().mainConnect());
        again.prepare(QStringLiteral("insert into dict_pz (编号, 皮重, 记录时间) values (?, ?, ?)"));
        again.addBindValue(QStringLiteral("京A12345"));
        again.addBindValue(QStringLiteral("6.0"));
        again.addBindValue(QStringLiteral("2024-03-02 08:00:00"));
        QVERIFY(!again.exec());
    }

    void settingsAndCountersComeWithTheDatabase_data()
    {
        // Each row names a settings code and the Infor text the new database must hold for it.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        // Every row is named by its code, so a failure points at it. An entry with "" expects a
        // stored empty text, not a missing row.
        const char *rows[][2] = {{"0401", "过称单"}, {"0402", "01"}, {"0403", "1"},    {"0404", "0"},
                                 {"0405", "1#"},     {"0406", "2"},  {"0407", "5"},    {"0408", "1"},
                                 {"0409", "1"},      {"0410", "1"},  {"0411", "2"},    {"0412", "1"},
                                 {"0413", "1"},      {"0414", "3"},  {"0416", "1001"}, {"0417", "0"},
                                 {"0418", "0"},      {"0810", "1"},  {"5002", "1"},    {"5005", "1"},
                                 {"5007", ""},       {"5008", ""},   {"5009", "1"},    {"5010", "1"},
                                 {"5100", "1"},      {"5101", "1"},  {"5102", "5"},    {"5103", "10"},
                                 {"5104", "2"},      {"5105", "1"},  {"5106", "1"},    {"5107", "1"},
                                 {"5108", "1"},      {"5110", "1"},  {"6001", "2"},    {"6002", "8"}};
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
        // These four codes only have to exist: the "<any>" marker skips the comparison of their
        // value.
        for (const char *code : {"0415", "5001", "5004", "5111"})
            QTest::newRow(code) << QString::fromUtf8(code) << QStringLiteral("<any>");
    }
    void settingsAndCountersComeWithTheDatabase()
    {
        QFETCH(QString, code);
        QFETCH(QString, value);
        // An invalid QVariant is read as "no row for this code", and the code is printed on
        // failure.
        const QVariant stored =
            SqlKit::first(QStringLiteral("select Infor from InforCode where Code=?"), {code});
        QVERIFY2(stored.isValid(), qPrintable(code));
        if (value != QLatin1String("<any>"))
            QCOMPARE(stored.toString(), value);
    }

    void counterKeys()
    {
        // Keys are read as text, sorted by VIEWKEY, and must be exactly 1, 2, 3 and 5, with no 4.
        QStringList keys;
        for (const QVariantList &row :
             SqlKit::rows(QStringLiteral("select VIEWKEY from ZY_SYSINFO order by VIEWKEY")))
            keys << row.value(0).toString();
        QCOMPARE(keys, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("5")}));
        // The shift and flag dictionaries are checked for exact column names and order.
        QCOMPARE(tableColumns(QStringLiteral("Dict_BanCi")),
                 (QStringList{QStringLiteral("cID"), QStringLiteral("cBanCi")}));
        QCOMPARE(tableColumns(QStringLiteral("Dict_Flag")),
                 (QStringList{QStringLiteral("cID"), QStringLiteral("cflag"), QStringLiteral("Memo")}));
    }

    // Every write of the weighing records counts in record_changes, in its own transaction, from this
    // station's connection or another's: other stations' lists ask that one row whether to read again.
    void everyWriteOfTheRecordsIsCounted_data()
    {
        // `otherStation` picks the connection that runs `statement`; `counted` is how much the
        // counter must grow.
        QTest::addColumn<bool>("otherStation");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("counted");
        const QString day = QStringLiteral("'2024-03-01'");
        // The five statements are run once from this connection and once from a second station,
        // giving ten rows.
        for (const bool other : {false, true}) {
            const char *who = other ? "another station: " : "this station: ";
            QTest::newRow(qPrintable(QString::fromLatin1(who) + QStringLiteral("insert")))
                << other
                << QStringLiteral("insert into DICT_CZJL_first (磅单号, 称重日期) values ('N1', %1)").arg(day)
                << 1;
            QTest::newRow(qPrintable(QString::fromLatin1(who) + QStringLiteral("update in place")))
                << other << QStringLiteral("update DICT_CZJL_first set 是否完成='是' where 磅单号='A1'") << 1;
            // With no where clause, this update touches both A1 and A2, so the counter grows by
            // the number of rows changed (2), not by one per statement.
            QTest::newRow(qPrintable(QString::fromLatin1(who) + QStringLiteral("update of two rows")))
                << other << QStringLiteral("update DICT_CZJL_first set 备注='x'") << 2;
            QTest::newRow(qPrintable(QString::fromLatin1(who) + QStringLiteral("delete")))
                << other << QStringLiteral("delete from DICT_CZJL_first where 磅单号='A2'") << 1;
            // A statement that matches no row must leave the counter where it was.
            QTest::newRow(qPrintable(QString::fromLatin1(who) + QStringLiteral("update of no row")))
                << other << QStringLiteral("update DICT_CZJL_first set 备注='x' where 磅单号='none'") << 0;
        }
    }
    void everyWriteOfTheRecordsIsCounted()
    {
        QFETCH(bool, otherStation);
        QFETCH(QString, statement);
        QFETCH(int, counted);
        // A1 and A2 are the targets of the update and delete rows. Their own inserts are counted,
        // which is why `before` must be 2.
        SqlKit::exec(QStringLiteral(
            "insert into DICT_CZJL_first (磅单号, 称重日期, 是否完成) values ('A1', '2024-03-01', '否')"));
        SqlKit::exec(QStringLiteral(
            "insert into DICT_CZJL_first (磅单号, 称重日期, 是否完成) values ('A2', '2024-03-01', '否')"));
        const qlonglong before = changes();
        // A value other than 2 here would mean the counter did not start from zero in the fresh
        // database.
        QCOMPARE(before, qlonglong(2));
        if (otherStation) {
            // SecondStation opens the same database file as a separate connection, and is
            // destroyed at the end of this block before the count is read.
            SecondStation other(m_fixture->databasePath());
            other.exec(statement);
        } else {
            SqlKit::exec(statement);
        }
        QCOMPARE(changes(), before + counted);
        // Another table's writes leave the count alone.
        SqlKit::exec(QStringLiteral("update temp_weight set weight = 5"));
        // An update of temp_weight must leave the DICT_CZJL_first count unchanged.
        QCOMPARE(changes(), before + counted);
    }

    // A database made before the counter came gets it, with its triggers and the indexes of today's
    // list, when the program connects; a database of another program is not written to.
    void anOlderDatabaseGetsTheCounterWhenItConnects()
    {
        // Made before any table was counted: no triggers on the records or the dictionaries.
        const QList<QVariantList> triggers =
            SqlKit::rows(QStringLiteral("select name from sqlite_master where type='trigger'"));
        // Dropping every trigger, then the counter table and the two date indexes, leaves the file
        // as an older database would be.
        for (const QVariantList &trigger : triggers)
            SqlKit::exec(QStringLiteral("drop trigger ") + trigger.value(0).toString());
        SqlKit::exec(QStringLiteral("drop table record_changes"));
        SqlKit::exec(QStringLiteral("drop index IX_DICT_CZJL_first_称重日期_称重时间1"));
        SqlKit::exec(QStringLiteral("drop index IX_DICT_CZJL_first_称重日期_车号"));
        // Closing and reconnecting through ConnectDB is the step that has to put the counter, its
        // triggers and the indexes back.
        DM().closeMain();
        QVERIFY(ConnectDB(LocPara::accessConnectionString(m_fixture->databasePath(), {})));
        // The counter table is recreated and starts at 0 for DICT_CZJL_first.
        QVERIFY(DM().mainConnect().tables().contains(QStringLiteral("record_changes")));
        QCOMPARE(changes(), qlonglong(0));
        // One insert moving the count from 0 to 1 shows that the triggers came back as well as the
        // table.
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL_first (磅单号, 称重日期) values ('A1', '2024-03-01')"));
        QCOMPARE(changes(), qlonglong(1));
        // Nothing containing "ConnectDB" may reach the error log during the upgrade.
        QVERIFY(!m_fixture->readFile(QStringLiteral("ErrorLog.txt")).contains("ConnectDB"));
        // The like pattern matches both recreated indexes whose names begin with
        // IX_DICT_CZJL_first_称重日期_, so the count must be 2.
        QCOMPARE(SqlKit::count(QStringLiteral("sqlite_master"),
                               QStringLiteral("type='index' and name like ?"),
                               {QStringLiteral("IX_DICT_CZJL_first_称重日期_%")}),
                 2);

        // The second half opens a database that holds only a notes table.
        DM().closeMain();
        const QString foreign = m_fixture->filePath(QStringLiteral("other.db"));
        {
            // A named connection builds that file in an inner block. Its QSqlDatabase handle goes
            // out of scope before removeDatabase, which Qt requires for removing a connection
            // cleanly.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            db.setDatabaseName(foreign);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table notes (a text)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        QVERIFY(ConnectDB(LocPara::accessConnectionString(foreign, {})));
        // After connecting, notes is still the only table, so nothing was created in this file.
        QCOMPARE(DM().mainConnect().tables(), QStringList{QStringLiteral("notes")});
    }

private:
    // Reads the counter row for DICT_CZJL_first. It returns -1 when the query gives no value, so a
    // missing row cannot pass for a count of 0.
    static qlonglong changes()
    {
        const QVariant stored =
            SqlKit::first(QStringLiteral("select changes from record_changes where table_name=?"),
                          {QStringLiteral("DICT_CZJL_first")});
        return stored.isValid() ? stored.toLongLong() : -1;
    }

    std::unique_ptr<ProgramFolderFixture> m_fixture;
};

// Runs every private slot under a QCoreApplication, with no GUI objects.
QTEST_GUILESS_MAIN(TestSchemaWeighing)
#include "test_schema_weighing.moc"

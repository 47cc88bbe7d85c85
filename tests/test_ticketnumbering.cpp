/*
 * Checks how weighing tickets get their numbers, first through the pure rules (dailyTicketFrom,
 * nextDailyValue, nextCounterValue) and then through SaveWeighing against a fresh database from
 * ProgramFolderFixture in each test. InforCode row 0415 picks the numbering mode the tests drive
 * ('1' daily, '2' base), and row 0416 holds the next base number. ZY_SYSINFO keys '1' and '2' hold
 * the next daily ticket, and key '5' holds a cyclic counter that moves on every save. Daily
 * tickets are an eight-digit yyyyMMdd date followed by a six-digit serial. Each database test sets
 * those rows with SQL, saves, and then reads the rows back to see how they moved.
 */
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "programfolderfixture.h"
#include "sqlkit.h"
#include "weighing/records/ticketnumbering.h"
#include "weighing/records/weighingsave.h"

#include <QSqlQuery>
#include <QTest>

using namespace TicketNumbering;

namespace {

// Reads a ZY_SYSINFO value by VIEWKEY; the tests use keys '1' and '2' for the daily counters and
// '5' for the cyclic counter.
QString sysInfo(const QString &key)
{
    return SqlKit::text(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY = ?"), {key});
}

// Reads an InforCode setting by code, here 0415 (numbering mode) or 0416 (next base number).
QString infor(const QString &code)
{
    return SqlKit::text(QStringLiteral("select Infor from InforCode where Code = ?"), {code});
}

// An entry with only a plate, a gross weight and an operator, so only the numbering varies between
// saves; the plate also lets a test find its saved row again, as the day-change test does with
// 京A00002.
WeighingEntry grossOnly(const QString &plate)
{
    WeighingEntry e;
    e.fields[QStringLiteral("车号")] = plate;
    e.values.gross = FixedPoint::fromUnits(30000, 0);
    e.operatorName = QStringLiteral("张三");
    return e;
}

// Fixes the save's clock at 08:30 on the given day, so the date part of daily tickets does not
// depend on when the test runs.
SaveContext on(const QDate &day)
{
    SaveContext cx;
    cx.now = QDateTime(day, QTime(8, 30));
    return cx;
}

// Counts rows in DICT_CZJL_first, the table each save in these tests inserts into and the one the
// refusing trigger guards.
int rowCount()
{
    return SqlKit::count(QStringLiteral("DICT_CZJL_first"));
}

} // namespace

class TestTicketNumbering : public QObject
{
    Q_OBJECT

private slots:
    void dailyTicket_data();
    void dailyTicket();
    void nextDaily_data();
    void nextDaily();
    void counter_data();
    void counter();

    void dailyNumberingAcrossADayChange();
    void dailySerialWraps();
    void baseNumbering();
    void failedSaveLeavesTheNumbers();
    void missingOrOddNumberingRows_data();
    void missingOrOddNumberingRows();
    void databaseRefusesADuplicateTicket_data();
    void databaseRefusesADuplicateTicket();
    void cyclicCounterAdvancesOnEverySave();
    void counterAdvancedByTheDatabaseAsByTheRule_data();
    void counterAdvancedByTheDatabaseAsByTheRule();
    void previewDoesNotReserve();
};

void TestTicketNumbering::dailyTicket_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // A stored ticket dated before 2024-01-02 restarts the serial at 000001 on today's date. One
    // dated today is handed out unchanged because it is already the next number to give.
    QTest::newRow("yesterday starts a new day") << "20240101000041"
                                                << "20240102000001";
    QTest::newRow("today is used as stored") << "20240102000041"
                                             << "20240102000041";
    QTest::newRow("nothing stored") << ""
                                    << "20240102000001";
    // Serial 000000 is what the wrap in nextDaily leaves behind, and it is taken as a valid ticket
    // of today rather than as an empty counter.
    QTest::newRow("wrapped serial of today") << "20240102000000"
                                             << "20240102000000";
}

void TestTicketNumbering::dailyTicket()
{
    QFETCH(QString, stored);
    QTEST(dailyTicketFrom(stored, QDate(2024, 1, 2)), "expected");
}

void TestTicketNumbering::nextDaily_data()
{
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("expected"); // "-" when the ticket has no serial
    QTest::newRow("next serial") << "20240102000001"
                                 << "20240102000002";
    // Only the last six digits count up: 000999 + 1 gives 001000, with the date kept and the width
    // held at six.
    QTest::newRow("carries") << "20240102000999"
                             << "20240102001000";
    // 999999 + 1 would need a seventh digit, so the serial goes back to 000000 instead of spilling
    // into the date.
    QTest::newRow("wraps to zero") << "20240102999999"
                                   << "20240102000000";
    // A serial that is not all digits gives no next value, shown here as "-" through value_or.
    QTest::newRow("no serial") << "20240102abcdef"
                               << "-";
}

void TestTicketNumbering::nextDaily()
{
    QFETCH(QString, ticket);
    QTEST(nextDailyValue(ticket).value_or(QStringLiteral("-")), "expected");
}

void TestTicketNumbering::counter_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one more") << "5"
                              << "6";
    // The cycle runs from 1 to 1000: a stored 999 still moves to 1000, and a stored 1000 moves to
    // 1.
    QTest::newRow("last of the cycle") << "999"
                                       << "1000";
    QTest::newRow("above 1000 wraps") << "1000"
                                      << "1";
    // Text that is not a number restarts the cycle at 1 instead of failing.
    QTest::newRow("no number") << "x"
                               << "1";
}

void TestTicketNumbering::counter()
{
    QFETCH(QString, stored);
    QTEST(nextCounterValue(stored), "expected");
}

void TestTicketNumbering::dailyNumberingAcrossADayChange()
{
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    // Mode '1' selects daily numbering. Both daily counters hold yesterday's ticket, so the first
    // save of the new day must start over at 000001.
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '1' where Code = '0415'"));
    SqlKit::exec(
        QStringLiteral("update ZY_SYSINFO set KEYVALUES = '20240101000041' where VIEWKEY in ('1', '2')"));

    // The preview for the given day already applies the day change, without writing anything.
    QCOMPARE(NextTicketNumber(QStringLiteral("1"), QDate(2024, 1, 2)), QStringLiteral("20240102000001"));
    const SaveOutcome first = SaveWeighing(grossOnly(QStringLiteral("京A00001")), on(QDate(2024, 1, 2)));
    QVERIFY2(first.ok(), qPrintable(first.message));
    QCOMPARE(first.ticketNo, QStringLiteral("20240102000001"));
    // After the save both counters hold the next ticket, not the one just given.
    QCOMPARE(sysInfo(QStringLiteral("1")), QStringLiteral("20240102000002"));
    QCOMPARE(sysInfo(QStringLiteral("2")), QStringLiteral("20240102000002"));

    const SaveOutcome second = SaveWeighing(grossOnly(QStringLiteral("京A00002")), on(QDate(2024, 1, 2)));
    QCOMPARE(second.ticketNo, QStringLiteral("20240102000002"));
    // The ticket is also written into the record's 备用字段10 column, not only returned in the
    // outcome.
    QCOMPARE(SqlKit::text(QStringLiteral("select 备用字段10 from DICT_CZJL_first where 车号 = ?"),
                          {QStringLiteral("京A00002")}),
             QStringLiteral("20240102000002"));
}

void TestTicketNumbering::dailySerialWraps()
{
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '1' where Code = '0415'"));
    SqlKit::exec(
        QStringLiteral("update ZY_SYSINFO set KEYVALUES = '20240102999999' where VIEWKEY in ('1', '2')"));
    const SaveOutcome r = SaveWeighing(grossOnly(QStringLiteral("京A00001")), on(QDate(2024, 1, 2)));
    QVERIFY2(r.ok(), qPrintable(r.message));
    // The stored 999999 is still handed out as it is; only the counter written back wraps to
    // 000000.
    QCOMPARE(r.ticketNo, QStringLiteral("20240102999999"));
    QCOMPARE(sysInfo(QStringLiteral("1")), QStringLiteral("20240102000000"));
}

void TestTicketNumbering::baseNumbering()
{
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    // Mode '2' selects base numbering: the ticket is the 0416 value itself, and 0416 then holds
    // one more.
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '2' where Code = '0415'"));
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '10057' where Code = '0416'"));
    const SaveOutcome r = SaveWeighing(grossOnly(QStringLiteral("京A00001")), on(QDate(2024, 1, 2)));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.ticketNo, QStringLiteral("10057"));
    QCOMPARE(infor(QStringLiteral("0416")), QStringLiteral("10058"));
    QCOMPARE(SaveWeighing(grossOnly(QStringLiteral("京A00002")), on(QDate(2024, 1, 2))).ticketNo,
             QStringLiteral("10058"));

    // A base number that is not numeric makes the save fail with a message naming the bad value,
    // and rowCount stays at the two earlier records.
    SqlKit::exec(QStringLiteral("update InforCode set Infor = 'abc' where Code = '0416'"));
    const SaveOutcome bad = SaveWeighing(grossOnly(QStringLiteral("京A00003")), on(QDate(2024, 1, 2)));
    QCOMPARE(bad.status, SaveOutcome::Status::Failed);
    QVERIFY(bad.message.contains(QStringLiteral("abc")));
    QCOMPARE(rowCount(), 2);
}

void TestTicketNumbering::failedSaveLeavesTheNumbers()
{
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '2' where Code = '0415'"));
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '10057' where Code = '0416'"));
    // The cyclic counter is read before the save so the test can show that the failed save did not
    // advance it.
    const QString counter = sysInfo(QStringLiteral("5"));
    // The trigger aborts every insert into DICT_CZJL_first, so the save fails after the numbers
    // were worked out. The checks below require that the base number, the counter and the record
    // all stay as they were, and that the error reaches ErrorLog.txt.
    SqlKit::exec(QStringLiteral("create trigger refuse_weighing before insert on DICT_CZJL_first "
                                "begin select raise(abort, 'disk full'); end"));
    const SaveOutcome r = SaveWeighing(grossOnly(QStringLiteral("京A00001")), on(QDate(2024, 1, 2)));
    QCOMPARE(r.status, SaveOutcome::Status::Failed);
    QVERIFY2(r.message.contains(QStringLiteral("disk full")), qPrintable(r.message));
    QCOMPARE(infor(QStringLiteral("0416")), QStringLiteral("10057"));
    QCOMPARE(sysInfo(QStringLiteral("5")), counter);
    QCOMPARE(rowCount(), 0);
    QVERIFY(fx.readFile(QStringLiteral("ErrorLog.txt")).size() > 0);
}

void TestTicketNumbering::missingOrOddNumberingRows_data()
{
    QTest::addColumn<QStringList>("setUp");
    QTest::addColumn<QStringList>("tickets");   // empty: every save is refused
    QTest::addColumn<QStringList>("rowsAfter"); // "code=value" of InforCode, "#key=value" of ZY_SYSINFO
    const auto mode = [](const char *m) {
        return QStringLiteral("update InforCode set Infor = '%1' where Code = '0415'").arg(QLatin1String(m));
    };
    const QStringList daily{"20240102000001", "20240102000002", "20240102000003"};
    // With no 0415 row the saves number daily. The row is written back as '1', along with both
    // daily counters.
    QTest::newRow("no numbering mode")
        << QStringList{QStringLiteral("delete from InforCode where Code = '0415'")} << daily
        << QStringList{"0415=1", "#1=20240102000004", "#2=20240102000004"};
    // Base numbering with no 0416 row starts at 10001 and leaves 0416 at 10004 after three saves.
    QTest::newRow("base numbering without its number")
        << QStringList{mode("2"), QStringLiteral("delete from InforCode where Code = '0416'")}
        << QStringList{"10001", "10002", "10003"} << QStringList{"0416=10004"};
    QTest::newRow("daily numbering without its counters")
        << QStringList{mode("1"), QStringLiteral("delete from ZY_SYSINFO where VIEWKEY in ('1', '2')")}
        << daily << QStringList{"#1=20240102000004", "#2=20240102000004"};
    // Counter '2' alone, even holding a ticket of today, is not used. Numbering starts at 000001
    // as if neither counter existed, and both rows end at 000004.
    QTest::newRow("daily numbering with only the second counter")
        << QStringList{mode("1"),
                       QStringLiteral(
                           "update ZY_SYSINFO set KEYVALUES = '20240102000041' where VIEWKEY = '2'"),
                       QStringLiteral("delete from ZY_SYSINFO where VIEWKEY = '1'")}
        << daily << QStringList{"#1=20240102000004", "#2=20240102000004"};
    // A missing cyclic counter is created again; three saves leave it at 4, so the first save
    // wrote 2.
    QTest::newRow("without the cyclic counter")
        << QStringList{QStringLiteral("delete from ZY_SYSINFO where VIEWKEY = '5'")} << daily
        << QStringList{"#5=4"};
    // Numbers already present in either record table are skipped. Here 10057 and 10058 are taken,
    // so the first save gets 10059.
    QTest::newRow("numbers already held by records")
        << QStringList{mode("2"), QStringLiteral("update InforCode set Infor = '10057' where Code = '0416'"),
                       QStringLiteral("insert into DICT_CZJL (磅单号, 车号) values ('10057', '京X00001')"),
                       QStringLiteral(
                           "insert into DICT_CZJL_first (磅单号, 车号) values ('10058', '京X00002')")}
        << QStringList{"10059", "10060", "10061"} << QStringList{"0416=10062"};
    // A mode other than '1' or '2', or an empty mode, refuses every save and leaves 0415 as it
    // was.
    QTest::newRow("odd numbering mode") << QStringList{mode("3")} << QStringList{} << QStringList{"0415=3"};
    QTest::newRow("empty numbering mode") << QStringList{mode("")} << QStringList{} << QStringList{"0415="};
}

void TestTicketNumbering::missingOrOddNumberingRows()
{
    QFETCH(QStringList, setUp);
    QFETCH(QStringList, tickets);
    QFETCH(QStringList, rowsAfter);
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    for (const QString &sql : setUp)
        SqlKit::exec(sql);
    const int before = rowCount();
    QStringList given;
    // Three saves in a row show that the counters really advance. tickets.value(i) gives an empty
    // string when the list is empty, so for refused modes the preview must be empty too.
    for (int i = 0; i < 3; ++i) {
        // The number shown before the save is the one the save gives.
        QCOMPARE(TicketNumberPreview(QDate(2024, 1, 2)), tickets.value(i));
        const SaveOutcome r =
            SaveWeighing(grossOnly(QStringLiteral("京A0000%1").arg(i)), on(QDate(2024, 1, 2)));
        if (tickets.isEmpty()) {
            QCOMPARE(r.status, SaveOutcome::Status::Failed);
            QVERIFY2(r.message.contains(QStringLiteral("0415")), qPrintable(r.message));
        } else {
            QVERIFY2(r.ok(), qPrintable(r.message));
            given << r.ticketNo;
        }
    }
    QCOMPARE(given, tickets);
    // Refused saves add no rows, so the count grows by exactly the number of tickets given.
    QCOMPARE(rowCount(), before + int(tickets.size()));
    for (const QString &row : rowsAfter) {
        // Each rowsAfter entry splits at the first '='. A leading '#' reads ZY_SYSINFO by the rest
        // of the key, and any other key reads InforCode. section(…, 1) gives an empty string for
        // "0415=".
        const QString key = row.section(QLatin1Char('='), 0, 0);
        const QString expected = row.section(QLatin1Char('='), 1);
        QCOMPARE(key.startsWith(QLatin1Char('#')) ? sysInfo(key.mid(1)) : infor(key), expected);
    }
}

void TestTicketNumbering::databaseRefusesADuplicateTicket_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("working records") << "DICT_CZJL_first";
    QTest::newRow("finished records") << "DICT_CZJL";
}

void TestTicketNumbering::databaseRefusesADuplicateTicket()
{
    QFETCH(QString, table);
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    // The same statement runs against DICT_CZJL_first and against DICT_CZJL, so each table is
    // checked for a database-level uniqueness rule on 磅单号.
    const QString insert = QStringLiteral("insert into %1 (磅单号, 车号) values (?, ?)").arg(table);
    SqlKit::exec(insert, {QStringLiteral("10057"), QStringLiteral("京A00001")});
    QSqlQuery q(DM().mainConnect());
    QString error;
    // The second 10057 goes through execBound on the main connection, so its refusal shows as a
    // false return.
    QVERIFY(!execBound(q, insert, {QStringLiteral("10057"), QStringLiteral("京A00002")}, &error));
    // Records not numbered yet do not collide.
    SqlKit::exec(insert, {QVariant(), QStringLiteral("京A00003")});
    SqlKit::exec(insert, {QVariant(), QStringLiteral("京A00004")});
}

void TestTicketNumbering::cyclicCounterAdvancesOnEverySave()
{
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    // 1000 is the top of the cycle, so the first save must write 1 and the next one 2, in whatever
    // numbering mode the fixture starts with.
    SqlKit::exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES = '1000' where VIEWKEY = '5'"));
    QVERIFY(SaveWeighing(grossOnly(QStringLiteral("京A00001")), on(QDate(2024, 1, 2))).ok());
    QCOMPARE(sysInfo(QStringLiteral("5")), QStringLiteral("1"));
    QVERIFY(SaveWeighing(grossOnly(QStringLiteral("京A00002")), on(QDate(2024, 1, 2))).ok());
    QCOMPARE(sysInfo(QStringLiteral("5")), QStringLiteral("2"));
}

void TestTicketNumbering::counterAdvancedByTheDatabaseAsByTheRule_data()
{
    QTest::addColumn<QVariant>("stored");
    // The texts cover blanks, leading zeros, signs, decimals, exponents, values at and past the
    // 32-bit limits, an empty string and a non-ASCII digit. Each one is compared against the C++
    // rule, not against a fixed answer.
    for (const char *text :
         {"5",   "999",        "1000",       "1001",        "x",           "",  " 7 ",   "\t8\n",
          "007", "+5",         "-5",         "-1",          "+",           "-", "12abc", "1.5",
          "1e3", "2147483646", "2147483647", "-2147483648", "99999999999", "５"})
        QTest::newRow(text) << QVariant(QString::fromUtf8(text));
    // A SQL null reaches nextCounterValue as an empty string through QVariant::toString.
    QTest::newRow("null") << QVariant();
}

// The save advances the counter in one statement; it must give what the rule gives for any stored text.
void TestTicketNumbering::counterAdvancedByTheDatabaseAsByTheRule()
{
    QFETCH(QVariant, stored);
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    SqlKit::exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES = ? where VIEWKEY = '5'"), {stored});
    QString error;
    QVERIFY2(AdvanceSysInfoCounter(QStringLiteral("5"), QSqlDatabase(), &error), qPrintable(error));
    QCOMPARE(sysInfo(QStringLiteral("5")), nextCounterValue(stored.toString()));

    // With the row deleted, the advance must create it; the result 2 matches a missing counter
    // being taken as 1.
    SqlKit::exec(QStringLiteral("delete from ZY_SYSINFO where VIEWKEY = '5'"));
    QVERIFY2(AdvanceSysInfoCounter(QStringLiteral("5"), QSqlDatabase(), &error), qPrintable(error));
    QCOMPARE(sysInfo(QStringLiteral("5")), QStringLiteral("2"));
}

void TestTicketNumbering::previewDoesNotReserve()
{
    ProgramFolderFixture fx;
    QVERIFY(fx.connect());
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '2' where Code = '0415'"));
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '10057' where Code = '0416'"));
    // Asking twice gives the same number because the preview does not write 0416 back.
    QCOMPARE(NextTicketNumber(QStringLiteral("2")), QStringLiteral("10057"));
    QCOMPARE(NextTicketNumber(QStringLiteral("2")), QStringLiteral("10057"));
    SqlKit::exec(QStringLiteral("delete from InforCode where Code = '0416'"));
    // Without a 0416 row the preview falls back to 10001, the same start that the save uses.
    QCOMPARE(NextTicketNumber(QStringLiteral("2")), QStringLiteral("10001"));
}

QTEST_GUILESS_MAIN(TestTicketNumbering)
#include "test_ticketnumbering.moc"

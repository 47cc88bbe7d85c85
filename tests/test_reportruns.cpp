/*
 * Tests how a report run turns a stored report statement and a chosen day, month, quarter or year
 * into rows. It covers the period condition, where that condition goes in the statement, the
 * per-station scratch table dict_czjl_cx that a fill replaces, and the period selector forms that
 * drive a run through to a preview. Each test starts from a fresh program folder that init seeds
 * with nine weighing records on either side of day, month, quarter and year bounds. The helper
 * fill repeats the in-place path: MakeReportRunState, then RestrictToPeriod with
 * MakePeriodCondition, then ReportRuns::FillScratchTable. Larger tests insert thousands to
 * hundreds of thousands of generated rows to check four things: fills apart from the window thread
 * report progress, a stop rolls them back, spooled reports lay out the same pages as rows held
 * whole, and failing runs leave earlier scratch rows and DICT_CZJL untouched while showing their
 * reason through MessageLayer.
 */
#include "eventmeter.h"
#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "pdftext.h"
#include "platform/report/reportpainter.h"
#include "platform/sqldialect.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportpreview.h"
#include "platform/widgets/reportrunner.h"
#include "programfolderfixture.h"
#include "reportcancel.h"
#include "reports/periodselector.h"
#include "reports/periodselectorform.h"
#include "reports/reportdefinition.h"
#include "reports/reportrun.h"
#include "reports/reportrunstate.h"
#include "sqlkit.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

// Registering ReportPeriod as a metatype is what lets the data functions below use it as a QTest
// column type and QFETCH read it back.
Q_DECLARE_METATYPE(ReportPeriod)

namespace {

// Builds a definition the way the composing code does for a set of DICT_CZJL columns.
// ComposeReportDefinition gets the table's columns and a quoter for the connection's SQL dialect,
// and fills jdm and bbsql; bbmc is the given name, which also picks the template file. The columns
// are passed as a set, so their order is lost; periodBounds shows the composed order is 毛重 before
// 称重时间1. A compose failure calls qFatal, which ends the whole test program, not just one test.
ReportDefinition definition(const QStringList &columns, bool summed,
                            const QString &name = QStringLiteral("日报"))
{
    const QSqlDatabase db = DM().mainConnect();
    ComposedDefinition composed;
    QString error;
    if (!ComposeReportDefinition(
            QSet<QString>(columns.begin(), columns.end()), summed,
            TableColumns(db, QStringLiteral("DICT_CZJL")),
            [&db](const QString &n) { return SqlDialect::quoteIdentifier(db, n); }, &composed, &error))
        qFatal("cannot compose: %s", qPrintable(error));
    ReportDefinition d;
    d.bbmc = name;
    d.jdm = composed.jdm;
    d.bbsql = composed.bbsql;
    return d;
}

// Each row of the data as "field=value" pairs of the named fields.
QStringList rowsOf(const Report::ReportData &data, const QStringList &fields)
{
    QStringList rows;
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList values;
        for (const QString &f : fields)
            values << data.value(r, f).toString();
        // Values are joined with '|' so each row compares as one string such as 苏A|160|4; callers
        // sort the list whenever the statement's row order is not part of the check.
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Qt Test case whose private slots are the tests. m_folder holds the program folder fixture, which
// init creates anew before each test and cleanup destroys after it, so records, scratch rows,
// templates and settings start from the same state every time.
class TestReportRuns : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Inserts one weighing record whose 称重日期 is the first ten characters of the time; for example
    // 2024-03-05 08:00:00 gives 2024-03-05, the column every period condition compares. QVERIFY in
    // a helper returns only from the helper, so a failed insert marks the test failed while the
    // caller carries on.
    void addRecord(const QString &time, const QString &plate, int gross, const QString &remark = {})
    {
        QVERIFY(ExecSQLStr(
            QStringLiteral(
                "insert into DICT_CZJL (称重时间1, 称重日期, 车号, 毛重, 备注) values (?, ?, ?, ?, ?)"),
            {time, time.left(10), plate, gross, remark}));
    }
    void writeTemplate(const QString &name)
    {
        // The file goes where ReportTemplatePathFor puts the template of that bbmc, with its
        // folder made first, so a later run of that report finds a template and does not ask to
        // create one.
        const QString path = ReportTemplatePathFor(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        QVERIFY2(Report::ReportTemplate::emptyFor(path).save(path, &error), qPrintable(error));
    }
    int scratchRows(const QString &station)
    {
        // Counts the scratch rows the station holds; cx_soft keys dict_czjl_cx by station, which
        // is how the tests tell one station's fill from another's.
        return SqlKit::count(QStringLiteral("dict_czjl_cx"), QStringLiteral("cx_soft=?"), {station});
    }
    // Runs the in-place fill for one station: the run state's ReportStatement is restricted to the
    // period's condition on the main connection, and FillScratchTable writes the station's scratch
    // rows and also hands them back as data. ok and error are optional out parameters, set only
    // when given.
    Report::ReportData fill(const ReportDefinition &d, const ReportPeriod &period, const QString &station,
                            bool *ok = nullptr, QString *error = nullptr)
    {
        const ReportRunState run = MakeReportRunState(d);
        const PeriodStatement s =
            RestrictToPeriod(run.ReportStatement, MakePeriodCondition(DM().mainConnect(), period));
        Report::ReportData rows;
        QString reason;
        const bool filled =
            ReportRuns::FillScratchTable(DM().mainConnect(), s, d.jdm, station, &rows, &reason);
        if (ok)
            *ok = filled;
        if (error)
            *error = reason;
        return rows;
    }

private slots:
    // Runs before every test. The nine records sit at period bounds: 23:59:59 on 2024-03-04 and
    // 00:00:00 on 2024-03-06 flank the day 2024-03-05, 2023-09-30 and 2023-10-01 flank the fourth
    // quarter of 2023, and 2023-12-31 and 2024-01-01 flank the year. Only the 10 and 30 records
    // carry the remark mix. Messages recorded earlier are cleared so each test checks only what it
    // showed.
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        ReadLocPara();
        addRecord(QStringLiteral("2024-03-05 08:00:00"), QStringLiteral("苏A"), 10, QStringLiteral("mix"));
        addRecord(QStringLiteral("2024-03-05 09:00:00"), QStringLiteral("苏B"), 20);
        addRecord(QStringLiteral("2024-03-04 23:59:59"), QStringLiteral("苏A"), 30, QStringLiteral("mix"));
        addRecord(QStringLiteral("2024-03-06 00:00:00"), QStringLiteral("苏A"), 40);
        addRecord(QStringLiteral("2023-09-30 12:00:00"), QStringLiteral("苏B"), 50);
        addRecord(QStringLiteral("2023-10-01 00:00:00"), QStringLiteral("苏A"), 60);
        addRecord(QStringLiteral("2023-12-31 23:59:59"), QStringLiteral("苏B"), 70);
        addRecord(QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("苏A"), 80);
        addRecord(QStringLiteral("2024-11-15 10:00:00"), QStringLiteral("苏B"), 90);
        MessageLayer::clearShown();
    }
    // Drops the fixture after each test, before init builds the next one.
    void cleanup() { m_folder.reset(); }

    // Months are zero-padded (2024-03) so they match substr(称重日期,1,7) of a ten-character date. A
    // quarter binds its three months in order inside one parenthesised or, so the whole quarter
    // stays a single term when ANDed into a statement.
    void periodConditions_data()
    {
        QTest::addColumn<ReportPeriod>("period");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        const QString month = QStringLiteral("substr(称重日期,1,7)=?");
        QTest::newRow("day") << ReportPeriod::ofDay(QDate(2024, 3, 5)) << QStringLiteral("称重日期=?")
                             << QStringList{QStringLiteral("2024-03-05")};
        QTest::newRow("month 3") << ReportPeriod::ofMonth(2024, 3) << month
                                 << QStringList{QStringLiteral("2024-03")};
        QTest::newRow("month 11") << ReportPeriod::ofMonth(2024, 11) << month
                                  << QStringList{QStringLiteral("2024-11")};
        QTest::newRow("quarter 1") << ReportPeriod::ofQuarter(2024, 1)
                                   << "(" + month + " or " + month + " or " + month + ")"
                                   << QStringList{QStringLiteral("2024-01"), QStringLiteral("2024-02"),
                                                  QStringLiteral("2024-03")};
        QTest::newRow("quarter 4") << ReportPeriod::ofQuarter(2023, 4)
                                   << "(" + month + " or " + month + " or " + month + ")"
                                   << QStringList{QStringLiteral("2023-10"), QStringLiteral("2023-11"),
                                                  QStringLiteral("2023-12")};
        QTest::newRow("year") << ReportPeriod::ofYear(2023) << QStringLiteral("substr(称重日期,1,4)=?")
                              << QStringList{QStringLiteral("2023")};
    }

    // Binds come back as QVariant and are compared as strings, so only their text and order count.
    void periodConditions()
    {
        QFETCH(ReportPeriod, period);
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        const PeriodCondition c = MakePeriodCondition(DM().mainConnect(), period);
        QCOMPARE(c.text, text);
        QStringList bound;
        for (const QVariant &v : c.binds)
            bound << v.toString();
        QCOMPARE(bound, values);
    }

    // The rows show how the condition goes in. Outer spaces are trimmed while inner spacing and
    // case are kept. A statement without a where gets where plus the condition. A stored where
    // part is parenthesised before and is added, so its or cannot escape the condition. The
    // condition goes before group by. orderByTime is set only when 称重时间1 is selected.
    void restrictedStatements_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("restricted");
        QTest::addColumn<bool>("orderByTime");
        QTest::newRow("no where") << QStringLiteral("  select  车号,毛重  from dict_czjl ")
                                  << QStringLiteral("select  车号,毛重  from dict_czjl where C") << false;
        QTest::newRow("own where, kept in its case")
            << QStringLiteral("select 车号 from dict_czjl where 备注='mix' or 车号='b'")
            << QStringLiteral("select 车号 from dict_czjl where (备注='mix' or 车号='b') and C") << false;
        QTest::newRow("group part follows")
            << QStringLiteral("  select  车号,sum(毛重) as 毛重  from dict_czjl  group by 车号")
            << QStringLiteral("select  车号,sum(毛重) as 毛重  from dict_czjl where C group by 车号")
            << false;
        QTest::newRow("where and group")
            << QStringLiteral("SELECT 车号,COUNT(车号) AS 车数 FROM DICT_CZJL WHERE 毛重>0 GROUP BY 车号")
            << QStringLiteral(
                   "SELECT 车号,COUNT(车号) AS 车数 FROM DICT_CZJL WHERE (毛重>0) and C GROUP BY 车号")
            << false;
        QTest::newRow("weighing time shown")
            << QStringLiteral("select 称重时间1,车号 from dict_czjl group by 称重时间1,车号")
            << QStringLiteral("select 称重时间1,车号 from dict_czjl where C group by 称重时间1,车号") << true;
    }

    void restrictedStatements()
    {
        QFETCH(QString, stored);
        QFETCH(QString, restricted);
        QFETCH(bool, orderByTime);
        // The condition is given without binds; only the statement text and orderByTime are
        // checked.
        const PeriodStatement s = RestrictToPeriod(stored, {QStringLiteral("C"), {}});
        QCOMPARE(s.sql, restricted);
        QCOMPARE(s.orderByTime, orderByTime);
    }

    // ReportSql is the trimmed statement with only ASCII letters upper-cased, so 车号 and 毛重 stay as
    // they are while ab in the literal becomes AB. ReportStatement keeps the trimmed text as
    // stored and is what fill restricts to a period. ReportColumnList is jdm unchanged, and the
    // template path ends in Report/ followed by bbmc and .rls.
    void runStateCapitalisesOnlyAsciiLetters()
    {
        ReportDefinition d;
        d.bbsql = QStringLiteral("  select 车号,毛重 from dict_czjl where 备注='ab' ");
        d.jdm = QStringLiteral("车号,毛重");
        d.bbmc = QStringLiteral("周报");
        const ReportRunState run = MakeReportRunState(d);
        QCOMPARE(run.ReportSql, QStringLiteral("SELECT 车号,毛重 FROM DICT_CZJL WHERE 备注='AB'"));
        QCOMPARE(run.ReportStatement, QStringLiteral("select 车号,毛重 from dict_czjl where 备注='ab'"));
        QCOMPARE(run.ReportColumnList, d.jdm);
        QVERIFY(run.ReportTemplatePath.endsWith(QStringLiteral("/Report/周报.rls")));
    }

    // Grosses are listed in weighing-time order: month 2024-03 gives 30 (03-04 23:59:59 is
    // excluded from the day but not the month), then 10, 20 and 40, and quarter 2024-1 starts with
    // 80 at 2024-01-01 00:00:00. The day 2024-03-07 and the year 1999 have no records and must
    // still fill without error.
    void periodBounds_data()
    {
        QTest::addColumn<ReportPeriod>("period");
        QTest::addColumn<QStringList>("grosses");
        QTest::newRow("day 2024-03-05") << ReportPeriod::ofDay(QDate(2024, 3, 5)) << QStringList{"10", "20"};
        QTest::newRow("empty day") << ReportPeriod::ofDay(QDate(2024, 3, 7)) << QStringList{};
        QTest::newRow("month 2024-03")
            << ReportPeriod::ofMonth(2024, 3) << QStringList{"30", "10", "20", "40"};
        QTest::newRow("month 2024-11") << ReportPeriod::ofMonth(2024, 11) << QStringList{"90"};
        QTest::newRow("quarter 2023-4") << ReportPeriod::ofQuarter(2023, 4) << QStringList{"60", "70"};
        QTest::newRow("quarter 2024-1")
            << ReportPeriod::ofQuarter(2024, 1) << QStringList{"80", "30", "10", "20", "40"};
        QTest::newRow("quarter 2023-3") << ReportPeriod::ofQuarter(2023, 3) << QStringList{"50"};
        QTest::newRow("year 2023") << ReportPeriod::ofYear(2023) << QStringList{"50", "60", "70"};
        QTest::newRow("empty year") << ReportPeriod::ofYear(1999) << QStringList{};
    }

    void periodBounds()
    {
        QFETCH(ReportPeriod, period);
        QFETCH(QStringList, grosses);
        bool ok = false;
        QString error;
        // Station 1 fills a report of 称重时间1 and 毛重, the case where RestrictToPeriod sets
        // orderByTime.
        const Report::ReportData rows =
            fill(definition({QStringLiteral("称重时间1"), QStringLiteral("毛重")}, false), period,
                 QStringLiteral("1"), &ok, &error);
        QVERIFY2(ok, qPrintable(error));
        // Read back in weighing order because the report shows 称重时间1.
        QCOMPARE(rowsOf(rows, {QStringLiteral("毛重")}), grosses);
        // Exactly the definition's columns come back, in its order; none of the run's marks.
        QCOMPARE(rows.fields, (QStringList{QStringLiteral("毛重"), QStringLiteral("称重时间1")}));
    }

    // Although summed is false, the composed statement for these columns groups by 车号, as the
    // expected rows show. In the first quarter of 2024, 苏A has 80+30+10+40=160 over 4 records and
    // 苏B has 20 over 1. Adding the period condition must keep that grouping working; the rows are
    // sorted because their order is not checked.
    void summedReportKeepsItsGrouping()
    {
        bool ok = false;
        const Report::ReportData rows =
            fill(definition({QStringLiteral("车号"), QStringLiteral("毛重"), QStringLiteral("车数")}, false),
                 ReportPeriod::ofQuarter(2024, 1), QStringLiteral("1"), &ok);
        QVERIFY(ok);
        QStringList got =
            rowsOf(rows, {QStringLiteral("车号"), QStringLiteral("毛重"), QStringLiteral("车数")});
        got.sort();
        QCOMPARE(got, (QStringList{QStringLiteral("苏A|160|4"), QStringLiteral("苏B|20|1")}));
    }

    // The stored where says 备注='mix' or 车号='苏B'. Left unparenthesised, the day condition would
    // bind only to the second term, and the mix record 30 of 2024-03-04 would come in. With the
    // parentheses, only 10 (mix) and 20 (苏B) of 2024-03-05 remain.
    void aStoredWherePartCannotWidenThePeriod()
    {
        ReportDefinition d;
        d.bbmc = QStringLiteral("手写");
        d.jdm = QStringLiteral("车号,毛重");
        d.bbsql = QStringLiteral("select 车号,毛重 from dict_czjl where 备注='mix' or 车号='苏B'");
        bool ok = false;
        const Report::ReportData rows =
            fill(d, ReportPeriod::ofDay(QDate(2024, 3, 5)), QStringLiteral("1"), &ok);
        QVERIFY(ok);
        QStringList got = rowsOf(rows, {QStringLiteral("毛重")});
        got.sort();
        QCOMPARE(got, (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
    }

    // Station 1 fills the year 2024 (30, 10, 20, 40, 80 and 90, so 6 rows), then station 2 fills
    // the day 2024-03-05 (2 rows) and must leave station 1's 6 alone. Station 1's run of 2023 then
    // leaves 3 rows of its own and still 2 of station 2.
    void runsOfStationsStaySeparate()
    {
        const ReportDefinition d = definition({QStringLiteral("毛重")}, false);
        bool ok = false;
        fill(d, ReportPeriod::ofYear(2024), QStringLiteral("1"), &ok);
        QVERIFY(ok);
        QCOMPARE(scratchRows(QStringLiteral("1")), 6);
        const Report::ReportData other =
            fill(d, ReportPeriod::ofDay(QDate(2024, 3, 5)), QStringLiteral("2"), &ok);
        QVERIFY(ok);
        QCOMPARE(other.rowCount(), 2);
        QCOMPARE(scratchRows(QStringLiteral("1")), 6);
        // The station's next run replaces its own earlier rows and previews only its own run.
        const Report::ReportData again = fill(d, ReportPeriod::ofYear(2023), QStringLiteral("1"), &ok);
        QVERIFY(ok);
        QCOMPARE(again.rowCount(), 3);
        QCOMPARE(scratchRows(QStringLiteral("1")), 3);
        QCOMPARE(scratchRows(QStringLiteral("2")), 2);
    }

    // Each row breaks a fill differently: a jdm naming a column the statement does not return, no
    // columns at all, and a statement ending in a bare group by, which the database rejects.
    // reason is the part that must appear in the error text.
    void failedFillsAreReportedAndChangeNothing_data()
    {
        QTest::addColumn<QString>("jdm");
        QTest::addColumn<QString>("bbsql");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown column")
            << QStringLiteral("毛重,cx_run") << QStringLiteral("select 毛重 from dict_czjl")
            << QStringLiteral("报表字段“cx_run”不存在");
        QTest::newRow("no columns") << QString() << QStringLiteral("  select    from dict_czjl ")
                                    << QStringLiteral("报表没有选择显示字段");
        QTest::newRow("summed without a group")
            << QStringLiteral("毛重")
            << QStringLiteral("  select  sum(毛重) as 毛重  from dict_czjl  group by")
            << QStringLiteral("syntax error");
    }

    // Station 1 first holds the 6 rows of 2024. Each failing fill of 2023 must report ok false
    // with its reason and still leave those 6 rows, so a failed run never empties the station's
    // earlier scratch rows.
    void failedFillsAreReportedAndChangeNothing()
    {
        QFETCH(QString, jdm);
        QFETCH(QString, bbsql);
        QFETCH(QString, reason);
        bool ok = false;
        fill(definition({QStringLiteral("毛重")}, false), ReportPeriod::ofYear(2024), QStringLiteral("1"),
             &ok);
        QVERIFY(ok);
        ReportDefinition d;
        d.jdm = jdm;
        d.bbsql = bbsql;
        QString error;
        fill(d, ReportPeriod::ofYear(2023), QStringLiteral("1"), &ok, &error);
        QVERIFY(!ok);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(scratchRows(QStringLiteral("1")), 6);
    }

    // A default ReportRunState is enough because only the forms' period controls are read. Each
    // setPeriodToToday is checked against the current date. The month form's spin boxes are
    // limited to 1993 through 2055 and 1 through 12, the quarter's part to at most 4, and the day
    // and year forms hide the box they do not use. The run buttons carry different object names on
    // the day and month forms.
    void selectorsPresetTheirPeriod()
    {
        const ReportRunState run; // no report: only the period controls are looked at
        Report::ReportRunner runner;
        const QDate today = QDate::currentDate();
        DayPeriodForm day(run, runner);
        // Moving the date far away first means reaching today proves setPeriodToToday changed it.
        day.dateEdit()->setDate(QDate(2000, 1, 1));
        day.setPeriodToToday();
        QCOMPARE(day.windowTitle(), QStringLiteral("选择日期查询"));
        QCOMPARE(day.dateEdit()->date(), today);
        QVERIFY(day.yearEdit()->isHidden());
        QCOMPARE(day.runButton()->objectName(), QStringLiteral("suitempBitBtn1"));

        MonthPeriodForm month(run, runner);
        month.setPeriodToToday();
        QCOMPARE(month.windowTitle(), QStringLiteral("选择月份查询"));
        QCOMPARE(month.yearEdit()->value(), today.year());
        QCOMPARE(month.partEdit()->value(), today.month());
        QCOMPARE(month.partEdit()->maximum(), 12);
        QCOMPARE(month.yearEdit()->minimum(), 1993);
        QCOMPARE(month.yearEdit()->maximum(), 2055);
        QCOMPARE(month.runButton()->objectName(), QStringLiteral("BitBtn1"));

        QuarterPeriodForm quarter(run, runner);
        QCOMPARE(quarter.partEdit()->value(), 2);
        quarter.setPeriodToToday();
        QCOMPARE(quarter.windowTitle(), QStringLiteral("选择季度查询"));
        QCOMPARE(quarter.yearEdit()->value(), today.year());
        QCOMPARE(quarter.partEdit()->value(), 2);
        QCOMPARE(quarter.partEdit()->maximum(), 4);

        YearPeriodForm year(run, runner);
        year.setPeriodToToday();
        QCOMPARE(year.windowTitle(), QStringLiteral("选择年查询"));
        QCOMPARE(year.yearEdit()->value(), today.year());
        QVERIFY(year.partEdit()->isHidden());
    }

    // A new station's demo folder carries a day report with totals; its first run prints every row whole,
    // a 14-digit ticket number included, with the totals of the day.
    void demoFolderDayReportPrintsWhole()
    {
        // The demo folder is made by the project's script inside a temporary directory, with
        // source and build paths from compile definitions; the script gets up to 120 seconds
        // before the test fails.
        QTemporaryDir demo;
        QProcess make;
        make.setWorkingDirectory(QStringLiteral(PONDERIX_SOURCE_DIR));
        make.start(QStringLiteral("bash"), {QStringLiteral("scripts/make-demo-folder.sh"),
                                            QStringLiteral(PONDERIX_BINARY_DIR), demo.path()});
        QVERIFY(make.waitForFinished(120000));
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());

        ReportDefinition shipped;
        {
            // A separately named connection reads the demo database so the fixture's main
            // connection is not touched. The inner block ends before removeDatabase, so the
            // QSqlDatabase and the query using it are destroyed first, as Qt requires.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
            db.setDatabaseName(demo.filePath(QStringLiteral("LocDB/LocDB.mdb")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select bblxbh, bbmc, bbsql, jdm from jl_bbgl")));
            // Exactly one shipped report must exist, and its bblxbh must be 1.
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1); // a day report
            shipped.bblxbh = 1;
            shipped.bbmc = q.value(1).toString();
            shipped.bbsql = q.value(2).toString();
            shipped.jdm = q.value(3).toString();
            QVERIFY(!q.next());
            // The demo weighs in whole kilograms: its day report prints 32000, not 32000.000.
            QVERIFY(q.exec(QStringLiteral("select Infor from InforCode where Code='0404'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("0"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        // The statement is the one the definition form makes for those columns.
        const ReportDefinition composed =
            definition(shipped.jdm.split(QLatin1Char(',')), false, shipped.bbmc);
        QCOMPARE(shipped.jdm, composed.jdm);
        QCOMPARE(shipped.bbsql, composed.bbsql);

        const QString ticket = QStringLiteral("20240305000123");
        // With init's 10 and 20 on the same day, the gross total is 10+20+35.42=65.42 and the net
        // total is 23.32, the only net value. With three decimals these print as 65.420 and
        // 23.320, and the day has 3 rows.
        QVERIFY(ExecSQLStr(
            QStringLiteral(
                "insert into DICT_CZJL (称重时间1, 称重日期, 磅单号, 车号, 品名, 毛重, 皮重, 净重) "
                "values ('2024-03-05 10:00:00', '2024-03-05', ?, '苏E88888', '螺纹钢', "
                "35.42, 12.1, 23.32)"),
            {ticket}));
        const ReportRunState run = MakeReportRunState(shipped);
        QDir().mkpath(QFileInfo(run.ReportTemplatePath).absolutePath());
        // The shipped template is copied to where the run state looks for it, so the run lays out
        // the demo's own report.
        QVERIFY(QFile::copy(demo.filePath(QStringLiteral("Report/") + shipped.bbmc + QStringLiteral(".rls")),
                            run.ReportTemplatePath));
        // Weights with the station's decimals, as the report manager prints them.
        m_folder->setSetting(QStringLiteral("0404"), QStringLiteral("3"));
        Report::ReportRunner runner;
        // The runner's default format is StationWeightFormat; with 0404 set to 3 just above, the
        // totals are expected with three decimals.
        runner.setDefaultFormat(StationWeightFormat);
        DayPeriodForm day(run, runner);
        day.setPeriodToToday();
        // The date is set after setPeriodToToday, so the run covers 2024-03-05 whatever today is.
        day.dateEdit()->setDate(QDate(2024, 3, 5));
        day.runButton()->click();
        QVERIFY(MessageLayer::shown().isEmpty());
        QCOMPARE(runner.data().rowCount(), 3);

        // The prepared document of the runner's last run is exported and its text searched, so the
        // ticket, plate, total label and both totals must all reach the PDF.
        const QString pdf = m_folder->filePath(QStringLiteral("日报.pdf"));
        QString error;
        QVERIFY2(Report::ReportExport::exportPdf(runner.prepare(), pdf, &error), qPrintable(error));
        const QString text = PdfFileText(pdf, true);
        for (const QString &expected : {ticket, QStringLiteral("苏E88888"), QStringLiteral("合计"),
                                        QStringLiteral("65.420"), QStringLiteral("23.320")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
    }

    void runPreviewsTheRowsAndCloses()
    {
        // Clicking run on the quarter form for the fourth quarter of 2023 must fill, preview and
        // accept the dialog; 苏A 60 and 苏B 70 are that quarter's records. A template is written
        // first so the run does not stop to ask about a missing one.
        ReportRunState run = MakeReportRunState(
            definition({QStringLiteral("车号"), QStringLiteral("毛重")}, false, QStringLiteral("季报")));
        writeTemplate(QStringLiteral("季报"));
        Report::ReportRunner runner;
        QuarterPeriodForm quarter(run, runner);
        quarter.setPeriodToToday();
        quarter.yearEdit()->setValue(2023);
        quarter.partEdit()->setValue(4);
        quarter.runButton()->click();
        QCOMPARE(quarter.result(), int(QDialog::Accepted));
        QVERIFY(runner.lastPreview());
        QVERIFY(MessageLayer::shown().isEmpty());
        QStringList got = rowsOf(runner.data(), {QStringLiteral("车号"), QStringLiteral("毛重")});
        got.sort();
        QCOMPARE(got, (QStringList{QStringLiteral("苏A|60"), QStringLiteral("苏B|70")}));

        // The next report previews only its own rows.
        run = MakeReportRunState(definition({QStringLiteral("毛重")}, false, QStringLiteral("季报")));
        MonthPeriodForm month(run, runner);
        month.yearEdit()->setValue(2024);
        month.partEdit()->setValue(11);
        // runQuery runs without a click and returns the outcome, and the runner's data must then
        // hold only 90, the single 2024-11 record, not the earlier quarter's rows.
        QCOMPARE(month.runQuery(), ReportRuns::Outcome::Previewed);
        QCOMPARE(rowsOf(runner.data(), {QStringLiteral("毛重")}), QStringList{QStringLiteral("90")});
    }

    // A report of more rows than are held in memory at a time is laid out a page at a time; its preview
    // shows the pages, the page breaks and the totals of laying out every row at once.
    void aReportLongerThanItsHeldRowsShowsEveryPageAndItsTotals()
    {
        // Three thousand records on 2024-03-07 with distinct times from time(i,'unixepoch'),
        // 00:00:01 through 00:50:00, and grosses of 10 + (i % 17) * 0.25, so sums need two
        // decimals.
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into DICT_CZJL (称重时间1, 称重日期, 车号, 毛重) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                           "select '2024-03-07 ' || time(i, 'unixepoch'), '2024-03-07', '苏D' || i, "
                           "10 + (i % 17) * 0.25 from n")));
        const ReportDefinition d =
            definition({QStringLiteral("车号"), QStringLiteral("毛重")}, false, QStringLiteral("长日报"));
        const ReportRunState run = MakeReportRunState(d);
        const QString path = ReportTemplatePathFor(QStringLiteral("长日报"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The template is built in code: plate and gross columns with the gross totalled in 0.00,
        // and a page footer printing page number, page count and that page's gross sum.
        Report::ReportTemplate t = Report::ReportTemplate::emptyFor(path);
        Report::GridColumn plate;
        plate.field = plate.title = QStringLiteral("车号");
        Report::GridColumn gross;
        gross.field = gross.title = QStringLiteral("毛重");
        gross.format = QStringLiteral("0.00");
        gross.total = true;
        t.grid.columns = {plate, gross};
        Report::ReportBand &footer = t.ensureBand(Report::BandKind::PageFooter);
        footer.height = 6;
        Report::ReportItem pageNo;
        pageNo.rect = QRectF(0, 0, 100, 6);
        pageNo.text = QStringLiteral("第[page]页 共[pages]页 本页[sum:毛重|0.00]");
        footer.items << pageNo;
        QString error;
        QVERIFY2(t.save(path, &error), qPrintable(error));

        Report::ReportRunner runner;
        DayPeriodForm day(run, runner);
        day.setPeriodToToday();
        day.dateEdit()->setDate(QDate(2024, 3, 7));
        day.runButton()->click();
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QVERIFY(runner.lastPreview());
        QCOMPARE(runner.data().rowCount(), 3000);
        // 3000 rows must be more than the runner holds at once, so its data is spooled.
        QVERIFY(runner.data().isSpooled());
        const Report::ReportDocument &shown = runner.lastPreview()->document();

        // The same rows held whole, laid out at once.
        QSqlQuery q(DM().mainConnect());
        // The reference runner loads the same template and reads the same day's rows whole through
        // fromQuery; finish then releases the query.
        QVERIFY(q.exec(QStringLiteral("select 车号, 毛重 from DICT_CZJL where 称重日期='2024-03-07'")));
        Report::ReportRunner whole;
        QVERIFY(whole.load(path));
        whole.setData(Report::ReportData::fromQuery(q));
        q.finish();
        const Report::ReportDocument expected = whole.prepare();
        QVERIFY(!expected.paged);
        // More than 20 pages, so laying out one page at a time has many page breaks to match.
        QVERIFY(expected.pageCount() > 20);
        QCOMPARE(shown.pageCount(), expected.pageCount());
        QCOMPARE(Report::ReportExport::sheetRows(shown), Report::ReportExport::sheetRows(expected));
        // The last, first and middle pages' texts must be equal; the last page carries the grand
        // total and the final page count.
        for (int p : {expected.pageCount() - 1, 0, expected.pageCount() / 2})
            QCOMPARE(shown.page(p).texts(), expected.pages[p].texts());
        // The expected total is the database's own sum, formatted with two decimals like the
        // template's 0.00.
        const QString total = QString::number(
            GetFirstFieldText(QStringLiteral("select sum(毛重) from DICT_CZJL where 称重日期='2024-03-07'"))
                .toDouble(),
            'f', 2);
        QVERIFY2(shown.page(shown.pageCount() - 1).texts().contains(total), qPrintable(total));
        // On the last page the page number equals the page count, so its footer shows the same
        // number twice.
        QVERIFY(shown.page(shown.pageCount() - 1)
                    .texts()
                    .join('|')
                    .contains(QStringLiteral("第%1页 共%1页").arg(expected.pageCount())));

        // The PDF of the preview carries the total on its last page too.
        const QString pdf = m_folder->filePath(QStringLiteral("长日报.pdf"));
        QVERIFY2(Report::ReportExport::exportPdf(shown, pdf, &error), qPrintable(error));
        QVERIFY(PdfFileText(pdf, true).contains(total));
    }

    void missingTemplateAsks_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("cancel keeps the selector open") << false;
        QTest::newRow("ok starts an empty template") << true;
    }

    // There is no template file for 没有模板, so the run asks once and takes the queued answer. Ok
    // must create an empty grid template at the run's template path and preview the 3 records of
    // 2023 (50, 60 and 70). Cancel must return Cancelled, leave the result Rejected and preview
    // nothing.
    void missingTemplateAsks()
    {
        QFETCH(bool, create);
        const ReportRunState run =
            MakeReportRunState(definition({QStringLiteral("毛重")}, false, QStringLiteral("没有模板")));
        Report::ReportRunner runner;
        YearPeriodForm year(run, runner);
        year.yearEdit()->setValue(2023);
        // The answer is queued before runQuery because the question is asked during the run.
        MessageLayer::queueAnswer(create ? QMessageBox::Ok : QMessageBox::Cancel);
        QCOMPARE(year.runQuery(), create ? ReportRuns::Outcome::Previewed : ReportRuns::Outcome::Cancelled);
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("磅单格式文件未找到或已被损坏 ！\r是否重新创建?")});
        QCOMPARE(MessageLayer::shown().first().caption, QStringLiteral("信息提示"));
        QCOMPARE(year.result(), create ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(bool(runner.lastPreview()), create);
        if (create) {
            QCOMPARE(runner.filePath(), run.ReportTemplatePath);
            QCOMPARE(runner.reportTemplate().kind, Report::TemplateKind::Grid);
            QCOMPARE(runner.data().rowCount(), 3);
        }
    }

    // A year of many records is filled and read back apart from the window: a timer of the window's
    // thread keeps firing and the rows and their totals are those of a run in place.
    void aLargePeriodFillsWhileTheWindowRuns_data()
    {
        // Every record gives all 200000 rows; summed by goods gives 40, one per 钢材0 through 钢材39
        // from i % 40.
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("summed");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("every record")
            << QStringList{QStringLiteral("车号"), QStringLiteral("品名"), QStringLiteral("毛重")} << false
            << 200000;
        QTest::newRow("summed by goods")
            << QStringList{QStringLiteral("品名"), QStringLiteral("毛重")} << true << 40;
    }

    void aLargePeriodFillsWhileTheWindowRuns()
    {
        QFETCH(QStringList, columns);
        QFETCH(bool, summed);
        QFETCH(int, rowCount);
        // The dates are 0 to 364 days after 2022-01-01 (i % 365), so all 200000 records fall in
        // 2022, the year being filled; grosses are whole numbers from 10 through 26.
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into DICT_CZJL (称重时间1, 称重日期, 车号, 品名, 毛重) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
                           "select d || ' 09:10:00', d, '苏C' || i, '钢材' || (i % 40), 10 + i % 17 "
                           "from (select i, date('2022-01-01', '+' || (i % 365) || ' days') as d from n)")));
        const ReportDefinition d = definition(columns, summed);
        const ReportRunState run = MakeReportRunState(d);
        const PeriodStatement s = RestrictToPeriod(
            run.ReportStatement, MakePeriodCondition(DM().mainConnect(), ReportPeriod::ofYear(2022)));
        QElapsedTimer clock;
        // The meter lives across the whole fill. Its ticks and ranThrough with the elapsed
        // milliseconds are what show the calling thread kept handling events while the fill ran
        // elsewhere.
        const EventMeter meter;
        Report::ReportData apart;
        QString error;
        int lastProgress = -1;
        bool progressRose = true;
        clock.start();
        const ReportRuns::FillResult result = ReportRuns::FillScratchTableApart(
            DM().mainConnect(), s, d.jdm, QStringLiteral("1"), &apart, &error,
            [&](int rowsRead) {
                // progressRose stays true only if each reported count is at least the previous
                // one; lastProgress must end equal to the final row count.
                progressRose = progressRose && rowsRead >= lastProgress;
                lastProgress = rowsRead;
            },
            nullptr);
        const qint64 took = clock.elapsed();
        QCOMPARE(result, ReportRuns::FillResult::Filled);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(meter.ticks() > 0);
        QVERIFY2(meter.ranThrough(int(took)),
                 qPrintable(meter.told() + QStringLiteral(" in %1 ms").arg(took)));
        QVERIFY(progressRose);
        QCOMPARE(lastProgress, rowCount);
        QCOMPARE(apart.rowCount(), rowCount);
        QCOMPARE(scratchRows(QStringLiteral("1")), rowCount);

        bool ok = false;
        // The in-place fill of the same period replaces station 1's scratch rows and must return
        // the same fields and rows as the fill done apart.
        const Report::ReportData inPlace =
            fill(d, ReportPeriod::ofYear(2022), QStringLiteral("1"), &ok, &error);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(apart.fields, inPlace.fields);
        QVERIFY(apart.rows == inPlace.rows);
        // The returned 毛重 values must add up to the table's sum for 2022, both for the plain rows
        // and for the 40 per-goods sums.
        double total = 0;
        for (int r = 0; r < apart.rowCount(); ++r)
            total += apart.value(r, QStringLiteral("毛重")).toDouble();
        QCOMPARE(total, GetFirstFieldText(
                            QStringLiteral("select sum(毛重) from DICT_CZJL where 称重日期 like '2022-%'"))
                            .toDouble());
    }

    // 取消 in the progress window stops the run, whether it waits on another station or runs: the
    // selector stays open, nothing is previewed, the station's earlier rows are still there, and the
    // message says so.
    void aStoppedRunChangesNothingAndSaysSo_data()
    {
        // One row has another station holding the run while it waits; the other stops a run
        // already going.
        QTest::addColumn<bool>("anotherStationHolds");
        QTest::newRow("waiting on another station") << true;
        QTest::newRow("running") << false;
    }

    // Station 1 first holds the 6 rows of 2024. Then 100000 records on 2023-05-01 make the 2023
    // run long enough to cancel. CurSoftNo is set to 1 so the form runs as the station whose
    // scratch rows are checked afterwards.
    void aStoppedRunChangesNothingAndSaysSo()
    {
        QFETCH(bool, anotherStationHolds);
        const ReportDefinition d =
            definition({QStringLiteral("车号"), QStringLiteral("毛重")}, false, QStringLiteral("年报"));
        bool ok = false;
        const Report::ReportData before = fill(d, ReportPeriod::ofYear(2024), QStringLiteral("1"), &ok);
        QVERIFY(ok);
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into DICT_CZJL (称重时间1, 称重日期, 车号, 毛重) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                           "select '2023-05-01 10:00:00', '2023-05-01', '苏D' || i, i from n")));
        writeTemplate(QStringLiteral("年报"));
        Shared().CurSoftNo = QStringLiteral("1");
        Report::ReportRunner runner;
        YearPeriodForm year(MakeReportRunState(d), runner);
        year.show();
        // The form must be on screen before a real mouse click can reach its run button.
        QVERIFY(QTest::qWaitForWindowExposed(&year));
        year.yearEdit()->setValue(2023);

        // cancelReportRun gets the form, whether another station holds, and the click that starts
        // the run; its flags must show the progress window appeared and the click was made.
        const CancelledRun run = cancelReportRun(
            &year, anotherStationHolds, [&] { QTest::mouseClick(year.runButton(), Qt::LeftButton); });
        QVERIFY(run.progressShown);
        QVERIFY(run.clicked);
        QCOMPARE(MessageLayer::shownTexts(), QStringList{ReportRuns::RunStoppedText()});
        QVERIFY(year.isVisible());
        QVERIFY(!runner.lastPreview());
        QCOMPARE(scratchRows(QStringLiteral("1")), before.rowCount());
        // Not just the count: the kept 车号 and 毛重 pairs, sorted, must equal those of the 2024 fill.
        Report::ReportData kept;
        QSqlQuery q(DM().mainConnect());
        QVERIFY(q.exec(QStringLiteral("select 车号, 毛重 from dict_czjl_cx where cx_soft='1'")));
        kept = Report::ReportData::fromQuery(q);
        q.finish();
        QStringList keptRows = rowsOf(kept, {QStringLiteral("车号"), QStringLiteral("毛重")});
        QStringList beforeRows = rowsOf(before, {QStringLiteral("车号"), QStringLiteral("毛重")});
        keptRows.sort();
        beforeRows.sort();
        QCOMPARE(keptRows, beforeRows);
    }

    // A stop while the scratch table is being filled cuts the statement short and rolls the run back.
    void aRunStoppedWhileFillingIsRolledBack()
    {
        // Station 1 first holds the 6 rows of 2024. Then 300000 records on 2022-05-01, the only
        // 2022 records, make the 2022 fill long.
        const ReportDefinition d = definition({QStringLiteral("车号"), QStringLiteral("毛重")}, false);
        bool ok = false;
        fill(d, ReportPeriod::ofYear(2024), QStringLiteral("1"), &ok);
        QVERIFY(ok);
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into DICT_CZJL (称重时间1, 称重日期, 车号, 毛重) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300000) "
                           "select '2022-05-01 10:00:00', '2022-05-01', '苏F' || i, i from n")));
        const ReportRunState run = MakeReportRunState(d);
        const PeriodStatement s = RestrictToPeriod(
            run.ReportStatement, MakePeriodCondition(DM().mainConnect(), ReportPeriod::ofYear(2022)));
        std::atomic<bool> stop{false};
        Report::ReportData rows;
        QString error;
        // The progress callback raises stop at its first report, so the stop arrives while the
        // fill is running. The flag is an atomic because the fill reads it apart from this thread.
        const ReportRuns::FillResult result = ReportRuns::FillScratchTableApart(
            DM().mainConnect(), s, d.jdm, QStringLiteral("1"), &rows, &error, [&stop](int) { stop = true; },
            &stop);
        QCOMPARE(result, ReportRuns::FillResult::Stopped);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(scratchRows(QStringLiteral("1")), 6);
        // The connection that was stopped leaves nothing locked: the next run goes through.
        QCOMPARE(ReportRuns::FillScratchTableApart(DM().mainConnect(), s, d.jdm, QStringLiteral("1"), &rows,
                                                   &error, {}, nullptr),
                 ReportRuns::FillResult::Filled);
        QCOMPARE(rows.rowCount(), 300000);
    }

    // The stored statement carries a second, deleting statement. The run must fail with the
    // single-statement message and preview nothing, and DICT_CZJL must still hold init's 9
    // records, so the delete never ran.
    void aFailedRunIsShownAndPreviewsNothing()
    {
        ReportDefinition d;
        d.bbmc = QStringLiteral("坏");
        d.jdm = QStringLiteral("毛重");
        d.bbsql = QStringLiteral("select 毛重 from dict_czjl; delete from DICT_CZJL");
        const ReportRunState run = MakeReportRunState(d);
        writeTemplate(QStringLiteral("坏"));
        Report::ReportRunner runner;
        DayPeriodForm day(run, runner);
        QCOMPARE(day.runQuery(), ReportRuns::Outcome::Failed);
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("报表查询失败：报表语句不是单条查询语句")});
        QVERIFY(!runner.lastPreview());
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from DICT_CZJL")), QStringLiteral("9"));
    }
};

// Builds the test program's main, which runs each private slot as a test with init before and
// cleanup after it; the moc output is included because the class is declared in this file.
QTEST_MAIN(TestReportRuns)
#include "test_reportruns.moc"

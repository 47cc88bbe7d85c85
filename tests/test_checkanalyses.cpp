#include "checkresultsfixture.h"
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "platform/messagelayer.h"
#include "programfolderfixture.h"
#include "reports/checkanalyses.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace CheckAnalyses;

namespace {

const QString M1 = QStringLiteral("2007-03-01");
const QString M2 = QStringLiteral("2007-03-02");
const QString M3 = QStringLiteral("2007-03-03");

Range range(const QString &from, const QString &to, const QString &pickerFrom = {},
            const QString &pickerTo = {}) {
    return {from, to, pickerFrom, pickerTo};
}

// Each row as its values joined by "|".
QStringList texts(const QVector<QVariantList> &rows) {
    QStringList out;
    for (const QVariantList &r : rows) {
        QStringList values;
        for (const QVariant &v : r)
            values << v.toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

using Analysis = bool (*)(Reader &, const Range &, ResultRows *);

ResultRows runOf(Analysis analysis, const Range &r) {
    Reader reader(DM().mainConnect());
    ResultRows rows;
    if (!analysis(reader, r, &rows))
        qFatal("analysis failed: %s", qPrintable(reader.error()));
    return rows;
}

QStringList storedRows(const QString &table, const QString &condition, const QVariant &value, int columns) {
    QSqlQuery q(DM().mainConnect());
    q.prepare(QStringLiteral("select * from ") + table + QLatin1Char(' ') + condition +
              QStringLiteral(" order by 序号"));
    q.addBindValue(value);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int c = 1; c <= columns; ++c)
            values << q.value(c).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Analysis)
Q_DECLARE_METATYPE(Range)

class TestCheckAnalyses : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFolderFixture> m_folder;

private slots:
    void init() {
        MessageLayer::setTestMode(true);
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        QVERIFY(FillCheckResults());
    }
    void cleanup() { m_folder.reset(); }

    void rates_data() {
        QTest::addColumn<qint64>("dividend");
        QTest::addColumn<qint64>("divisor");
        QTest::addColumn<QString>("text");
        QTest::newRow("12 of 400") << qint64(12) << qint64(400) << QStringLiteral("    0.03");
        QTest::newRow("tie 1/8 away from zero") << qint64(1) << qint64(8) << QStringLiteral("    0.13");
        QTest::newRow("tie 29/200 (0.145 has no exact double)")
            << qint64(29) << qint64(200) << QStringLiteral("    0.15");
        QTest::newRow("negative tie") << qint64(-1) << qint64(8) << QStringLiteral("   -0.13");
        QTest::newRow("nothing picked") << qint64(5) << qint64(0) << QStringLiteral("0");
        QTest::newRow("no errors") << qint64(0) << qint64(9) << QStringLiteral("    0.00");
        QTest::newRow("wide") << qint64(123456789) << qint64(1) << QStringLiteral("123456789.00");
    }
    void rates() {
        QFETCH(qint64, dividend);
        QFETCH(qint64, divisor);
        QFETCH(QString, text);
        QCOMPARE(CheckAnalysis::RateText(dividend, divisor), text);
    }

    void analyses_data() {
        QTest::addColumn<Analysis>("analysis");
        QTest::addColumn<Range>("bounds");
        QTest::addColumn<QStringList>("rows");
        // 03-03 is a check date, yet the daily statistics stop before the end date. 003's assignment spans
        // March, so it is never inside a day and counts 0. 200-1 was weighed by itself and inside Z2: its
        // place and quantity count on both paths; 100-2 only reached the station inside Z1.
        QTest::newRow("workload daily")
            << Analysis(WorkloadDaily) << range(M1, M3)
            << QStringList{"2007-03-01|001|张三|2|3|22|17", "2007-03-01|003|王五|0|0|0|0",
                           "小计|  |  |2|3|22|17",          "2007-03-02|002|李四|1|2|8|8",
                           "2007-03-02|003|王五|0|0|0|0",   "小计|  |  |1|2|8|8",
                           "合计|  |  |3|5|30|25"};
        QTest::newRow("workload daily, one picker: a day without picker")
            << Analysis(WorkloadDaily) << range(M1, M3, " 001 ", "001")
            << QStringList{"2007-03-01|001|张三|2|3|22|17", "小计|  |  |2|3|22|17", "小计|  |  |0|0|0|0",
                           "合计|  |  |2|3|22|17"};
        QTest::newRow("workload period")
            << Analysis(WorkloadPeriod) << range(M1, M3)
            << QStringList{"2007-03-01|001|张三|2|3|22|17", "2007-03-01|002|李四|1|2|8|8",
                           "2007-03-01|003|王五|0|0|0|0", "合计|  |  |3|5|30|25"};
        QTest::newRow("workload period inside March: month-long assignment counts nothing")
            << Analysis(WorkloadPeriod)
            << range(QStringLiteral("2007-03-02"), QStringLiteral("2007-03-30"), "003", "")
            << QStringList{"2007-03-02|003|王五|0|0|0|0", "合计|  |  |0|0|0|0"};
        QTest::newRow("error rates per picker")
            << Analysis(ErrorRatesByPicker) << range(M1, M3)
            << QStringList{"2007-03-01|001|张三|    0.12|2|17", "2007-03-01|003|王五|0|0|0",
                           "小计:|  |  |    0.12|2|17",         "2007-03-02|002|李四|    0.13|1|8",
                           "2007-03-02|003|王五|0|0|0",         "小计:|  |  |    0.13|1|8",
                           "合计:|  |  |    0.12|3|25"};
        QTest::newRow("error rates per box")
            << Analysis(ErrorRatesByBox) << range(M1, QStringLiteral("2007-03-04"))
            << QStringList{"2007-03-01|2|4|3|1|    0.33", "2007-03-02|1|1|2|0|    0.00",
                           "2007-03-03|1|1|0|0|0", "合计：|4|6|5|1|    0.20"};
        QTest::newRow("error rates per box, pickers 002..002")
            << Analysis(ErrorRatesByBox) << range(M1, M3, "002", "002")
            << QStringList{"2007-03-01|0|0|0|0|0", "2007-03-02|1|1|2|0|    0.00", "合计：|1|1|2|0|    0.00"};
        // P1 was found wrong only inside Z1: its quantity comes from the turnover path, its places from the
        // direct path (none). P7 has neither line nor name, and does not inherit P3's place.
        QTest::newRow("product error rates")
            << Analysis(ProductErrorRates) << range(M1, M3)
            << QStringList{"P1|螺丝|||7|2|    0.29", "P3|垫片| K3| 李四|4|1|    0.25", "P7||||0|1|0",
                           "合计：|  |||11|4|    0.36"};
        QTest::newRow("product error rates, empty range")
            << Analysis(ProductErrorRates) << range("2008-01-01", "2008-01-31")
            << QStringList{"合计：|  |||0|0|0"};
    }
    void analyses() {
        QFETCH(Analysis, analysis);
        QFETCH(Range, bounds);
        QFETCH(QStringList, rows);
        QCOMPARE(texts(runOf(analysis, bounds).rows), rows);
    }

    void checkWeighingCounts() {
        Reader reader(DM().mainConnect());
        CheckCounts counts;
        QVERIFY(CheckWeighingCounts(reader, range(M1, M1), &counts));
        QCOMPARE(CheckCountsLabel(counts), QStringLiteral("合格数3 ,不合格数:1"));
        QVERIFY(CheckWeighingCounts(reader, range("2008-01-01", "2008-01-31"), &counts));
        QCOMPARE(CheckCountsLabel(counts), QStringLiteral("合格数0 ,不合格数:0"));
    }

    // Two stations run the same analysis over different ranges, interleaved: each run replaces only its own
    // station's rows and each reads back only its own run.
    void twoStationsKeepTheirRows() {
        const QSqlDatabase db = DM().mainConnect();
        const ResultRows daily = runOf(WorkloadDaily, range(M1, M3));
        const ResultRows period = runOf(WorkloadPeriod, range(M1, M3));
        QString run1, run2, run1again, error;
        QVERIFY2(CheckAnalysis::StoreRun(db, daily, "1", &run1, &error), qPrintable(error));
        QVERIFY2(CheckAnalysis::StoreRun(db, period, "2", &run2, &error), qPrintable(error));
        QVERIFY2(CheckAnalysis::StoreRun(db, daily, "1", &run1again, &error), qPrintable(error));
        QVERIFY(run1 != run1again);
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::RunCondition(), run1, 7), QStringList{});
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::RunCondition(), run1again, 7), texts(daily.rows));
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::RunCondition(), run2, 7), texts(period.rows));
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::StationCondition(), "2", 7), texts(period.rows));
    }

    // An insert that fails stops the run: nothing of it is stored and the station's earlier rows stay.
    void failedInsertStoresNothing() {
        const QSqlDatabase db = DM().mainConnect();
        const ResultRows period = runOf(WorkloadPeriod, range(M1, M3));
        QString run, error;
        QVERIFY(CheckAnalysis::StoreRun(db, period, "1", &run, &error));
        QVERIFY(ExecSQLStr("create trigger no_subtotals before insert on t_lhrybb_t when new.验货日期='小计' "
                           "begin select raise(abort, 'disk is full'); end"));
        QString second;
        QVERIFY(!CheckAnalysis::StoreRun(db, runOf(WorkloadDaily, range(M1, M3)), "1", &second, &error));
        QVERIFY2(error.contains("disk is full"), qPrintable(error));
        QVERIFY(second.isEmpty());
        QCOMPARE(storedRows("t_lhrybb_t", CheckAnalysis::StationCondition(), "1", 7), texts(period.rows));
    }

    // Values taken from the form are bound: a quote in a picker bound is a picker number like any other.
    void boundsAreBound() {
        const ResultRows rows = runOf(WorkloadPeriod, range(M1, M3, "' or '1'='1", "' or '1'='1"));
        QCOMPARE(texts(rows.rows), QStringList{"合计|  |  |0|0|0|0"});
    }

    void failedReadStopsTheRun() {
        QVERIFY(ExecSQLStr("drop view t_view_bhry_t"));
        Reader reader(DM().mainConnect());
        ResultRows rows;
        QVERIFY(!WorkloadDaily(reader, range(M1, M3), &rows));
        QVERIFY(reader.error().contains("t_view_bhry_t"));
    }
};

QTEST_MAIN(TestCheckAnalyses)
#include "test_checkanalyses.moc"

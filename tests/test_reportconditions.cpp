/*
 * Tests the report conditions form. Each test builds a new program folder with a template copied
 * in and five weighing records, T1 to T5: T1, T2 and T4 are complete and of today, T3 is of today
 * but not finished, and T5 is of yesterday. A stored statement is run through ReportConditionsForm
 * into a Report::ReportRunner, and the rows are read back as text with shown(). Small runs call
 * runReportWithConditions directly. Large runs click 确定 on a shown form and watch the progress
 * window, event ticks and the preview. ReportConditions::statement is also checked on its own:
 * where the dialog's conditions go, that values are bound, and that text which is not one select
 * is refused.
 */
#include "eventmeter.h"
#include "frame/datamodule.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportpreview.h"
#include "platform/widgets/reportrunner.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "reportcancel.h"
#include "reports/reportconditions.h"
#include "reports/reportrun.h"
#include "reports/reportrunstate.h"
#include "sqlkit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QString today()
{
    // The same yyyy-MM-dd form the records' 称重日期 column is written in, so rows made with it fall
    // inside the default period of today.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

int rowOf(const QString &column)
{
    // Returns the index of the condition row for column in QueryConditions::fieldRows(), or -1
    // when no row has that column. Tests pass the index to switchField and setBoxText.
    for (int i = 0; i < QueryConditions::fieldRows().size(); ++i)
        if (QueryConditions::fieldRows().at(i).column == column)
            return i;
    return -1;
}

// The report's rows as "车号=value" texts, in order.
// The report holds one row before a run, so that a run that changes nothing shows it still.
void holdOneRowBefore(Report::ReportRunner &report)
{
    // shown() renders this data as 车号=之前, the text the stopped-run test compares against.
    Report::ReportData before;
    before.fields = QStringList{QStringLiteral("车号")};
    before.rows = {{QStringLiteral("之前")}};
    report.setData(before);
}

QStringList shown(const Report::ReportData &data)
{
    // For example, fields 车号 and 净重 with values A and 30 give the row text "车号=A 净重=30".
    QStringList out;
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : data.fields)
            cells << f + QLatin1Char('=') + data.value(r, f).toString();
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

class TestReportConditions : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Shared by run(), which clears its data before each run so that rows from an earlier run
    // never show.
    Report::ReportRunner m_report;

    void record(const QString &ticket, const QString &plate, const QString &supplier, double net,
                const QString &finished, const QString &day)
    {
        // Values are bound. The weighing time is the day at 10:00:00, and 称重日期 is the day alone.
        SqlKit::exec(
            QStringLiteral(
                "insert into DICT_CZJL (磅单号, 车号, 供货单位, 净重, 是否完成, 称重时间1, 称重日期) "
                "values (?, ?, ?, ?, ?, ?, ?)"),
            {ticket, plate, supplier, net, finished, day + QStringLiteral(" 10:00:00"), day});
    }

    // Today's complete records T<i>, beside the five the tests begin with.
    void addTodaysRecords(int count)
    {
        // A recursive select inserts count rows in one statement. Row i gets ticket N<i>, plate
        // 苏A<i>, net weight i mod 50, is complete, and is weighed today at 08:00:00. For example,
        // count 3 gives N1, N2 and N3 with nets 1, 2 and 3.
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL (磅单号, 车号, 净重, 是否完成, 称重时间1, 称重日期) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                           "select 'N' || i, '苏A' || i, i % 50, '是', ? || ' 08:00:00', ? from n"),
            {count, today(), today()});
    }

    // "确定" clicked as the operator clicks it.
    static void clickOk(ReportConditionsForm &form)
    {
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("BitBtn2"));
        // The test stops here if BitBtn2 is missing or hidden, because a click on it would then
        // test nothing.
        QVERIFY(ok && ok->isVisible());
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    ReportRunState runOf(const QString &stored)
    {
        ReportRunState state;
        // The trimmed statement is kept as stored, and a copy of it passed through CapitalizeAscii
        // becomes ReportSql. The template path points at the copy made in init().
        state.ReportStatement = stored.trimmed();
        state.ReportSql = CapitalizeAscii(state.ReportStatement);
        state.ReportTemplatePath = m_folder->filePath(QStringLiteral("Report/报.rls"));
        return state;
    }

    // Runs a definition's statement through the form after `prepare` set its controls.
    QStringList run(const QString &stored, const std::function<void(ReportConditionsForm &)> &prepare = {})
    {
        ReportConditionsForm form(runOf(stored), m_report);
        if (prepare)
            prepare(form);
        // Clearing the data first means a run that sets nothing shows no rows, rather than the
        // previous run's rows.
        m_report.setData({});
        form.runReportWithConditions();
        return shown(m_report.data());
    }

private slots:
    void init()
    {
        // Shared state is reset, and the message layer is put in test mode with its record of
        // shown messages cleared. The tests read that record back.
        resetSharedState();
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        QDir().mkpath(m_folder->filePath(QStringLiteral("Report")));
        QFile::copy(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report/车号--毛皮净称重记录明细报表.rls"),
                    m_folder->filePath(QStringLiteral("Report/报.rls")));
        // Dated yesterday, T5 falls outside the default period of today.
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        record(QStringLiteral("T1"), QStringLiteral("A"), QStringLiteral("甲"), 10, QStringLiteral("是"),
               today());
        record(QStringLiteral("T2"), QStringLiteral("A"), QStringLiteral("乙"), 20, QStringLiteral("是"),
               today());
        record(QStringLiteral("T3"), QStringLiteral("B"), QStringLiteral("甲"), 5, QStringLiteral("否"),
               today());
        record(QStringLiteral("T4"), QStringLiteral("C"), QStringLiteral("甲"), 7, QStringLiteral("是"),
               today());
        record(QStringLiteral("T5"), QStringLiteral("A"), QStringLiteral("甲"), 1, QStringLiteral("是"),
               yesterday);
        // A supplier list for the supplier row's box.
        SqlKit::exec(QStringLiteral("insert into Dict_DWName (编码, 供货单位) values ('01', '甲')"));
    }

    void cleanup()
    {
        // The data module goes before the folder fixture that holds its database.
        destroyDataModule();
        m_folder.reset();
    }

    void startsOnFinished()
    {
        // An empty run state is enough to check the form's object name and its default choice,
        // spt_wc.
        ReportConditionsForm form(ReportRunState{}, m_report);
        QCOMPARE(form.objectName(), QStringLiteral("fmzhacx_fz"));
        QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("spt_wc"))->isChecked());
    }

    // Defaults: today's complete records, grouped as defined.
    void defaultsSumTodaysCompleteRecords()
    {
        // Today's complete records are T1 (A, 10), T2 (A, 20) and T4 (C, 7), so A sums to 30 and C
        // to 7.
        QCOMPARE(run(QStringLiteral("  select  车号,sum(净重) as 净重  from dict_czjl group by 车号")),
                 (QStringList{QStringLiteral("车号=A 净重=30"), QStringLiteral("车号=C 净重=7")}));
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void supplierConditionGoesBeforeTheGroupPart()
    {
        const int supplier = rowOf(QStringLiteral("供货单位"));
        const QStringList rows =
            run(QStringLiteral("  select  车号,sum(净重) as 净重  from dict_czjl group by 车号"),
                [&](ReportConditionsForm &f) {
                    // With supplier 甲, T2 (supplier 乙) drops out, so A falls to 10 while C stays
                    // at 7.
                    f.switchField(supplier);
                    f.setBoxText(supplier, QStringLiteral("甲"));
                });
        QCOMPARE(rows, (QStringList{QStringLiteral("车号=A 净重=10"), QStringLiteral("车号=C 净重=7")}));
        const BoundStatement s = ReportConditions::statement(
            QStringLiteral("SELECT 车号 FROM DICT_CZJL GROUP BY 车号"), QueryConditions::Conditions());
        // The dialog's where part must come before GROUP BY, or the composed statement would not
        // be a valid query.
        QVERIFY(s.sql.indexOf(QStringLiteral(" where ")) < s.sql.indexOf(QStringLiteral("GROUP BY")));
    }

    // A stored where part stays whole: an "或" row cannot add records the stored condition excludes.
    void storedWhereIsNotWidenedByAnOrRow()
    {
        const int supplier = rowOf(QStringLiteral("供货单位"));
        QStringList rows = run(QStringLiteral("select 磅单号 from dict_czjl where 车号='A' or 车号='B'"),
                               [&](ReportConditionsForm &f) {
                                   // spt_qbjl chooses all records, so unfinished T3 may appear.
                                   f.findChild<QRadioButton *>(QStringLiteral("spt_qbjl"))->setChecked(true);
                                   f.switchField(supplier);
                                   f.switchAndOr(supplier); // "或"
                                   f.setBoxText(supplier, QStringLiteral("甲"));
                               });
        // Sorted because the statement has no order by.
        rows.sort();
        // The "或" row is an alternative to today's range inside the dialog's own parentheses (T5 is of
        // yesterday), but never to the stored plates: T4 of plate C stays out.
        QCOMPARE(rows, (QStringList{QStringLiteral("磅单号=T1"), QStringLiteral("磅单号=T2"),
                                    QStringLiteral("磅单号=T3"), QStringLiteral("磅单号=T5")}));
    }

    void allRecordsAddsNoCompletionCondition()
    {
        const QStringList rows =
            run(QStringLiteral("select 磅单号 from dict_czjl"), [](ReportConditionsForm &f) {
                f.findChild<QRadioButton *>(QStringLiteral("spt_qbjl"))->setChecked(true);
            });
        // Four records, T1 to T4; the default period of today still leaves T5 out.
        QCOMPARE(rows.size(), 4);
        QueryConditions::Conditions all;
        // A Conditions object built with its defaults adds no 是否完成 condition to the text.
        QVERIFY(!ReportConditions::statement(QStringLiteral("select 磅单号 from dict_czjl"), all)
                     .sql.contains(QStringLiteral("是否完成")));
    }

    void valuesAreBound()
    {
        QueryConditions::Conditions c;
        // The value carries a quote and a line comment; it must reach the database only as a bind
        // value, so 1=1 never appears in the statement text.
        c.fields.append({QStringLiteral("车号"), true, true, false, QStringLiteral("A' or 1=1 --")});
        const BoundStatement s =
            ReportConditions::statement(QStringLiteral("select 磅单号 from dict_czjl"), c);
        QVERIFY(!s.sql.contains(QStringLiteral("1=1")));
        QVERIFY(s.binds.contains(QStringLiteral("A' or 1=1 --")));
    }

    // A report over many records is read and spooled apart from the window: its timers keep firing
    // while the reports' progress window is shown, and the preview holds every row the statement gives,
    // as read in place.
    void aLargeReportRunsWhileTheWindowGoesOn()
    {
        // 200000 extra records of today, so that reading them lasts long enough for timer ticks to
        // be seen.
        addTodaysRecords(200000);
        const QString stored = QStringLiteral("select 磅单号, 车号, 净重 from dict_czjl");
        const ReportRunState run = runOf(stored);
        Report::ReportRunner report;
        ReportConditionsForm form(run, report);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        bool progressShown = false;
        // A zero-delay single shot runs from the event loop while the click is in progress. It
        // sees the modal progress dialog titled 报表 only if the run keeps the loop turning.
        QTimer::singleShot(0, &form, [&] {
            auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            progressShown =
                progress && progress->isVisible() && progress->windowTitle() == QStringLiteral("报表");
        });
        // Made just before the click, so its ticks are measured against the time the click took.
        const EventMeter meter;
        QElapsedTimer clock;
        clock.start();
        clickOk(form);
        const qint64 took = clock.elapsed();
        QVERIFY(progressShown);
        QVERIFY(meter.ticks() > 0);
        QVERIFY2(meter.ranThrough(int(took)),
                 qPrintable(meter.told() + QStringLiteral(" in %1 ms").arg(took)));
        QVERIFY(MessageLayer::shown().isEmpty());
        QVERIFY(report.lastPreview());
        QCOMPARE(form.result(), int(QDialog::Accepted));

        // The same statement, built from the form's final conditions and run on the main
        // connection, gives the rows the preview must equal.
        const BoundStatement s = ReportConditions::statement(stored, form.conditions());
        QSqlQuery q(DM().mainConnect());
        QVERIFY(q.prepare(s.sql));
        for (const QVariant &v : s.binds)
            q.addBindValue(v);
        QVERIFY(q.exec());
        const Report::ReportData inPlace = Report::ReportData::fromQuery(q);
        // Releases the query's read before the comparison starts.
        q.finish();
        const Report::ReportData &shownRows = report.data();
        QCOMPARE(shownRows.fields, inPlace.fields);
        // 200000 added rows plus T1, T2 and T4.
        QCOMPARE(shownRows.rowCount(), 200003); // and T1, T2, T4
        QCOMPARE(shownRows.rowCount(), inPlace.rowCount());
        // Compares cell by cell and fails at the first difference, naming its row and column.
        for (int r = 0; r < inPlace.rowCount(); ++r)
            for (int c = 0; c < inPlace.fields.size(); ++c)
                if (shownRows.at(r, c) != inPlace.at(r, c))
                    QFAIL(qPrintable(QStringLiteral("row %1, column %2").arg(r).arg(c)));
    }

    // 取消 in the progress window stops the report, whether it waits on another station or reads: the
    // form stays open, nothing is previewed, the report keeps the rows it had, and the message says so.
    void aStoppedReportChangesNothingAndSaysSo_data()
    {
        QTest::addColumn<bool>("anotherStationHolds");
        QTest::newRow("waiting on another station") << true;
        QTest::newRow("reading") << false;
    }
    void aStoppedReportChangesNothingAndSaysSo()
    {
        QFETCH(bool, anotherStationHolds);
        // 300000 extra rows keep the run going long enough for 取消 to be clicked while it is busy.
        addTodaysRecords(300000);
        const ReportRunState stored = runOf(QStringLiteral("select 磅单号, 车号, 净重 from dict_czjl"));
        Report::ReportRunner report;
        holdOneRowBefore(report);
        ReportConditionsForm form(stored, report);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The flag picks the case: stopped while another station holds the database, or stopped
        // while reading. The lambda is the action that starts the run.
        const CancelledRun run = cancelReportRun(&form, anotherStationHolds, [&] { clickOk(form); });
        QVERIFY(run.progressShown);
        QVERIFY(run.clicked);
        QCOMPARE(MessageLayer::shownTexts(), QStringList{ReportRuns::RunStoppedText()});
        QVERIFY(form.isVisible());
        QVERIFY(form.result() != int(QDialog::Accepted));
        QVERIFY(!report.lastPreview());
        QCOMPARE(shown(report.data()), QStringList{QStringLiteral("车号=之前")});
        // Run again, it reads every row.
        MessageLayer::clearShown();
        form.runReportWithConditions();
        QVERIFY(MessageLayer::shown().isEmpty());
        // With nothing stopping it, a second run reads 300000 added rows plus T1, T2 and T4.
        QCOMPARE(report.data().rowCount(), 300003);
    }

    // A statement the database refuses says why, and the preview shows no rows.
    void aRefusedStatementIsShownAndPreviewsNoRows()
    {
        // 无此列 is not a column of dict_czjl, so the database refuses the statement.
        const ReportRunState run = runOf(QStringLiteral("select 车号, 无此列 from dict_czjl"));
        Report::ReportRunner report;
        ReportConditionsForm form(run, report);
        form.runReportWithConditions();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().startsWith(QStringLiteral("报表查询失败：")));
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("无此列")));
        // A refused statement still leads to a preview, but its data is empty.
        QVERIFY(report.lastPreview());
        QCOMPARE(report.data().rowCount(), 0);
    }

    // A statement that fails after some of its rows were read (确定 clicked): the database's message, and
    // the preview shows no rows, none of those read before the failure.
    void aRunFailingWhileItReadsShowsWhyAndNoRows()
    {
        addTodaysRecords(100000);
        // Only ticket N50000 takes the arithmetic branch, and the database reports an overflow on
        // it after earlier rows have been read. Every other row shows 净重.
        const ReportRunState run =
            runOf(QStringLiteral("select 磅单号, case when 磅单号='N50000' then abs(length(磅单号) - "
                                 "length(磅单号) - 9223372036854775807 - 1) else 净重 end from dict_czjl"));
        Report::ReportRunner report;
        holdOneRowBefore(report);
        ReportConditionsForm form(run, report);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        clickOk(form);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().startsWith(QStringLiteral("报表查询失败：")));
        QVERIFY2(MessageLayer::shownTexts().first().contains(QStringLiteral("overflow")),
                 qPrintable(MessageLayer::shownTexts().first()));
        QVERIFY(report.lastPreview());
        // Neither the rows read before the failure nor the earlier 之前 row remains.
        QCOMPARE(report.data().rowCount(), 0);
    }

    void notASingleSelectIsRefused_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("delete") << "delete from dict_czjl";
        QTest::newRow("two statements") << "select 车号 from dict_czjl; delete from dict_czjl";
    }
    void notASingleSelectIsRefused()
    {
        QFETCH(QString, stored);
        QString error;
        // statement() refuses the text before any database work, returning empty sql and a filled
        // error.
        QVERIFY(ReportConditions::statement(stored, {}, &error).sql.isEmpty());
        QVERIFY(!error.isEmpty());
        // Through the form, the refusal is one shown message.
        run(stored);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QSqlQuery q(DM().mainConnect());
        QVERIFY(q.exec(QStringLiteral("select count(*) from dict_czjl")) && q.next());
        // Still the five records from init(): the delete never ran, neither alone nor after a
        // select.
        QCOMPARE(q.value(0).toInt(), 5);
    }
};

QTEST_MAIN(TestReportConditions)
#include "test_reportconditions.moc"

/*
 * Tests the check analysis form through its controls. init gives each case a fresh connected
 * program folder filled with check results, station 1, operator 周检 and the shipped report
 * templates; cleanup drops any modal runner and the folder. Cases set the two dates and press tool
 * buttons. They then compare the list as the grid shows it, the counts label, and the progress
 * state while another connection holds the database. They also check the text of printed reports
 * exported to PDF and the dialog each main-window entry opens.
 */
#include "checkresultsfixture.h"
#include "controls.h"
#include "frame/datamodule.h"
#include "frame/forms/conditiongridform.h"
#include "frame/forms/modalrunner.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "pdftext.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportpreview.h"
#include "programfolderfixture.h"
#include "reports/checkanalysisform.h"
#include "reports/reportrunstate.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// Registers AnalysisKind with the meta-type system, so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(AnalysisKind)

namespace {

// The period most cases ask for; checkWeighingCounts and the second station use M1 alone as a
// one-day period.
const QDate M1(2007, 3, 1);
const QDate M3(2007, 3, 3);

// Only sets the pickers; nothing is counted until a statistic button or runFirstStatistic is used.
void setDates(CheckAnalysisForm &form, const QDate &from, const QDate &to)
{
    requireControl<QDateEdit>(form, "dtpDateFr")->setDate(from);
    requireControl<QDateEdit>(form, "dtpDateTo")->setDate(to);
}

// A real mouse click on the named tool button, so its handler runs as it does for an operator.
void click(CheckAnalysisForm &form, const char *button)
{
    QTest::mouseClick(requireControl<QToolButton>(form, button), Qt::LeftButton);
}

// The list as shown: the visible cells of each row joined by "|".
QStringList shownRows(const CheckAnalysisForm &form)
{
    // The grid's current model is read on each call, so after a search or a refresh the rows
    // follow whatever the grid shows then.
    const QAbstractItemModel *model = form.grid()->model();
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            if (!form.grid()->isColumnHidden(c))
                cells << model->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestAnalysisForms : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Copies each .rls template of the source tree's data/Report to the path ReportTemplatePathFor
    // gives for its base name, creating the directory first; a failed copy marks the running case
    // failed through QVERIFY.
    void installTemplates()
    {
        const QDir shipped(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report"));
        for (const QString &name : shipped.entryList({QStringLiteral("*.rls")})) {
            const QString target = ReportTemplatePathFor(QFileInfo(name).completeBaseName());
            QDir().mkpath(QFileInfo(target).absolutePath());
            QVERIFY(QFile::copy(shipped.filePath(name), target));
        }
    }

private slots:
    void init()
    {
        MessageLayer::setTestMode(true);
        // Messages left by earlier cases are cleared, so shownTexts checks see only this case's
        // messages.
        MessageLayer::clearShown();
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        QVERIFY(FillCheckResults());
        // twoStationsAtOnce switches the station to 2 and back, and the printed reports carry 周检
        // as the report's author.
        Shared().CurSoftNo = QStringLiteral("1");
        Shared().CurOpName = QStringLiteral("周检");
        installTemplates();
    }
    void cleanup()
    {
        // An empty runner is set again, so one case's dialog hook never reaches the next.
        ModalRunner::setRunner({});
        m_folder.reset();
    }

    // A supervisor types the picker numbers (Enter moves between the two) and presses 按日统计.
    void workloadByKeyboard()
    {
        CheckAnalysisForm form(AnalysisKind::Workload);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The first picker field holds the focus as soon as the form is active; Enter moves to
        // suiEdit3 and from there back to suiEdit1.
        QCOMPARE(QApplication::focusWidget(), requireControl<QLineEdit>(form, "suiEdit1"));
        setDates(form, M1, M3);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), requireControl<QLineEdit>(form, "suiEdit3"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), requireControl<QLineEdit>(form, "suiEdit1"));
        // ToolButton4 is the daily statistic here: one day row, two subtotal rows and the total
        // row, with column 7 hidden.
        click(form, "ToolButton4");
        QCOMPARE(shownRows(form), (QStringList{"2007-03-01|001|张三|2|3|22|17", "小计|  |  |2|3|22|17",
                                               "小计|  |  |0|0|0|0", "合计|  |  |2|3|22|17"}));
        QVERIFY(form.grid()->isColumnHidden(7));
        // Navigation: ToolButton17 goes to the last row (3), ToolButton15 one row up (2) and
        // ToolButton14 to the first row (0).
        click(form, "ToolButton17");
        QCOMPARE(form.currentRow(), 3);
        click(form, "ToolButton15");
        QCOMPARE(form.currentRow(), 2);
        click(form, "ToolButton14");
        QCOMPARE(form.currentRow(), 0);
    }

    void checkWeighingCounts()
    {
        CheckAnalysisForm form(AnalysisKind::CheckWeighing);
        // This kind has no picker field; before any statistic the list is empty and the counts
        // read zero.
        QVERIFY(!requireControl<QLineEdit>(form, "suiEdit1")->isVisibleTo(&form));
        QCOMPARE(form.grid()->model()->rowCount(), 0);
        QCOMPARE(form.countsLabel()->text(), QStringLiteral("合格数0 ,不合格数:0"));
        setDates(form, M1, M1);
        click(form, "ToolButton4");
        QCOMPARE(form.grid()->model()->rowCount(), 4);
        QCOMPARE(form.countsLabel()->text(), QStringLiteral("合格数3 ,不合格数:1"));
        QCOMPARE(form.grid()->columnWidth(2), 80);
        // Moving through the list reads the counts again: a result stored meanwhile shows.
        QVERIFY(ExecSQLStr("insert into t_weght_list_t (发货单号, 验货日期, 判断结果) values ('600-1', "
                           "'2007-03-01', '不合格')"));
        click(form, "ToolButton16");
        QCOMPARE(form.countsLabel()->text(), QStringLiteral("合格数3 ,不合格数:2"));
    }

    // Two stations on one database: each form lists only its own station's run, also after 刷新.
    void twoStationsAtOnce()
    {
        // Station 1's error-rate run over M1 to M3 shows seven rows, kept to compare after the
        // other station has run.
        CheckAnalysisForm first(AnalysisKind::ErrorRates);
        setDates(first, M1, M3);
        first.runFirstStatistic();
        const QStringList firstRows = shownRows(first);
        QCOMPARE(firstRows.size(), 7);

        // Station 2 runs on the same database with a one-day period; its run must not replace or
        // mix with station 1's.
        Shared().CurSoftNo = QStringLiteral("2");
        CheckAnalysisForm second(AnalysisKind::ErrorRates);
        setDates(second, M1, M1);
        second.runFirstStatistic();
        QCOMPARE(shownRows(second).size(), 1); // only 合计: (no check date before the end date)
        // The station number goes back to 1 before refreshList, so the refresh reads as the first
        // station.
        Shared().CurSoftNo = QStringLiteral("1");
        first.refreshList();
        QCOMPARE(shownRows(first), firstRows);
    }

    // The statistic runs apart from the window: while another station holds the database, the window
    // goes on (a timer of the form's thread fires), shows that it counts and takes no command; the
    // figures come once the other station lets go.
    void statisticRunsApartFromTheWindow()
    {
        CheckAnalysisForm form(AnalysisKind::ErrorRates);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        setDates(form, M1, M3);
        const QString name = QStringLiteral("another-station");
        {
            // A second connection to the same database takes an exclusive transaction, so the
            // statistic cannot finish until it commits.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(DM().mainConnect(), name);
            QVERIFY(other.open());
            QSqlQuery hold(other);
            QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            bool running = false, progressShown = false, buttonsWait = false;
            // Fires from the form's event loop while the click's statistic waits. It records that
            // the form runs, shows its progress bar and has disabled ToolButton6, then commits,
            // which releases the lock and lets the statistic end.
            QTimer::singleShot(0, &form, [&] {
                running = form.isRunning();
                progressShown = form.progressBar()->isVisible();
                buttonsWait = !requireControl<QToolButton>(form, "ToolButton6")->isEnabled();
                QSqlQuery(other).exec(QStringLiteral("COMMIT"));
            });
            click(form, "ToolButton4");
            QVERIFY(running);
            QVERIFY(progressShown);
            QVERIFY(buttonsWait);
            other.close();
        }
        // The clone was closed and left scope before this, so no handle on the connection name is
        // still alive when it is removed.
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(shownRows(form).size(), 7);
        QCOMPARE(shownRows(form).last(), QStringLiteral("合计:|  |  |    0.12|3|25"));
        QVERIFY(!form.progressBar()->isVisible());
        QVERIFY(requireControl<QToolButton>(form, "ToolButton6")->isEnabled());
    }

    // The condition grid lists the weighing records; the form's own list is still its table afterwards.
    void searchKeepsTheFormsOwnList()
    {
        CheckAnalysisForm form(AnalysisKind::Workload);
        setDates(form, M1, M3);
        click(form, "ToolButton6");
        const QStringList rows = shownRows(form);
        bool gridOpened = false;
        // Takes the place of the modal loop: it sees the dialog opened by ToolButton11, runs the
        // grid's query when it is a ConditionGridForm and returns at once with the dialog's
        // result.
        ModalRunner::setRunner([&gridOpened](QDialog &d) {
            auto *grid = qobject_cast<ConditionGridForm *>(&d);
            gridOpened = grid != nullptr;
            // Its default conditions run: the grid shows the weighing records in the form's place.
            if (grid)
                grid->runQuery();
            return d.result();
        });
        click(form, "ToolButton11");
        QVERIFY(gridOpened);
        QVERIFY(shownRows(form) != rows);
        // Though the grid shows the search result, the form's list source still names its own
        // table, and ToolButton13 brings back the rows captured before the search.
        QCOMPARE(form.listSource().table, QStringLiteral("t_lhrybb_t"));
        click(form, "ToolButton13");
        QCOMPARE(shownRows(form), rows);
    }

    void failedStoreShowsNoResult()
    {
        CheckAnalysisForm form(AnalysisKind::ProductErrors);
        setDates(form, M1, M3);
        // The trigger aborts the insert of the total row (product code 合计：) with the message 'disk
        // is full', so storing the statistic fails partway.
        QVERIFY(ExecSQLStr("create trigger no_totals before insert on t_lhcpccl_t when new.产品编码='合计：' "
                           "begin select raise(abort, 'disk is full'); end"));
        form.runFirstStatistic();
        // No result is listed after the failure and the error text reaches the shown messages; a
        // refresh lists nothing either.
        QCOMPARE(form.grid()->model()->rowCount(), 0);
        QVERIFY2(MessageLayer::shownTexts().join(' ').contains("disk is full"),
                 qPrintable(MessageLayer::shownTexts().join(' ')));
        form.refreshList();
        QCOMPARE(form.grid()->model()->rowCount(), 0);
    }

    // Each row names the analysis kind, the statistic button pressed first (empty: printed
    // straight after opening), the template the print runner must load and texts that must appear
    // in the exported PDF.
    void printForms_data()
    {
        QTest::addColumn<AnalysisKind>("kind");
        QTest::addColumn<QString>("statistic");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("workload, printed right after opening: daily")
            << AnalysisKind::Workload << QString() << "拣货人员工作量分析日报表"
            << QStringList{"拣货人员工作量分析日报表", "周检"};
        QTest::newRow("workload daily")
            << AnalysisKind::Workload << "ToolButton4"
            << "拣货人员工作量分析日报表" << QStringList{"2007-03-01", "张三", "小计", "合计", "30", "周检"};
        QTest::newRow("workload period") << AnalysisKind::Workload << "ToolButton6"
                                         << "拣货人员工作量分析汇总报表"
                                         << QStringList{"拣货人员工作量分析汇总报表", "李四", "王五", "25"};
        QTest::newRow("check weighing")
            << AnalysisKind::CheckWeighing << "ToolButton4"
            << "称重情况分析报表" << QStringList{"称重情况分析报表",
                                                 "验货日期：2007-03-01--2007-03-03",
                                                 "报表生成人：周检",
                                                 "999-9",
                                                 "不合格",
                                                 "共7条记录",
                                                 "其中：合格数5,不合格数:2"};
        QTest::newRow("error rates, printed right after opening: per picker")
            << AnalysisKind::ErrorRates << QString() << "拣货人员出错率分析报表"
            << QStringList{"拣货人员出错率分析报表"};
        QTest::newRow("error rates per picker")
            << AnalysisKind::ErrorRates << "ToolButton4"
            << "拣货人员出错率分析报表"
            << QStringList{"拣货人员出错率分析报表", "0.13", "小计:", "合计:", "共7条记录"};
        QTest::newRow("error rates per box")
            << AnalysisKind::ErrorRates << "ToolButton6"
            << "装箱单出错率分析报表" << QStringList{"装箱单出错率分析报表", "0.33", "合计：", "共3条记录"};
        QTest::newRow("product error rates")
            << AnalysisKind::ProductErrors << "ToolButton4"
            << "产品出错机率分析报表" << QStringList{"产品出错机率分析报表", "螺丝", "垫片", "李四", "0.29"};
    }
    void printForms()
    {
        QFETCH(AnalysisKind, kind);
        QFETCH(QString, statistic);
        QFETCH(QString, templateName);
        QFETCH(QStringList, texts);
        CheckAnalysisForm form(kind);
        setDates(form, M1, M3);
        if (!statistic.isEmpty())
            click(form, statistic.toLatin1().constData());
        // ToolButton9 prints; the runner's file path must be the expected template, and its last
        // preview is exported to PDF for the text checks.
        click(form, "ToolButton9");
        QCOMPARE(QFileInfo(form.printRunner().filePath()).completeBaseName(), templateName);
        Report::ReportPreview *preview = form.printRunner().lastPreview();
        QVERIFY(preview);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("analysis.pdf"));
        QVERIFY(preview->exportTo(pdf, Report::ReportPreview::ExportFormat::Pdf));
        const QString text = PdfFileText(pdf, true);
        for (const QString &expected : texts)
            QVERIFY2(text.contains(QString(expected).remove(' ')), qPrintable(expected + " not in: " + text));
    }

    void missingTemplateCancelled()
    {
        // Without the product-error template, printing asks whether to create it again; the queued
        // Cancel answers that, and no preview is made.
        QVERIFY(QFile::remove(ReportTemplatePathFor(QStringLiteral("产品出错机率分析报表"))));
        CheckAnalysisForm form(AnalysisKind::ProductErrors);
        MessageLayer::queueAnswer(QMessageBox::Cancel);
        form.printStatistic();
        QVERIFY(MessageLayer::shownTexts().contains(
            QStringLiteral("打印文件未找到或已被损坏 ！\r是否重新创建?")));
        QVERIFY(!form.printRunner().lastPreview());
    }

    void mainWindowOpensTheAnalyses_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("H1") << "H1Click"
                            << "Tfmlhgzl"
                            << "拣货工作量分析报表";
        QTest::newRow("F5") << "F5Click"
                            << "Tfmlhccmxcx"
                            << "称重情况分析";
        QTest::newRow("H2") << "H2Click"
                            << "Tfmlhccl"
                            << "拣货出错率分析报表";
        QTest::newRow("H3") << "H3Click"
                            << "Tfmlhcpccl"
                            << "产品出错机率分析";
    }
    void mainWindowOpensTheAnalyses()
    {
        QFETCH(QString, handler);
        QFETCH(QString, form);
        QFETCH(QString, caption);
        MainWindow main;
        QString shown, title;
        // Records the name and title of the dialog the main window opens and rejects it at once,
        // so nothing waits for input.
        ModalRunner::setRunner([&](QDialog &d) {
            shown = d.objectName();
            title = d.windowTitle();
            return int(QDialog::Rejected);
        });
        // The handler column picks the main-window method; any value other than H1Click, F5Click
        // or H2Click opens the product-error analysis.
        if (handler == "H1Click")
            main.openWorkloadAnalysis();
        else if (handler == "F5Click")
            main.openCheckWeighingAnalysis();
        else if (handler == "H2Click")
            main.openErrorRateAnalysis();
        else
            main.openProductErrorAnalysis();
        QCOMPARE(shown, form);
        QCOMPARE(title, caption);
    }
};

QTEST_MAIN(TestAnalysisForms)
#include "test_analysisforms.moc"

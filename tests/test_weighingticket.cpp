/*
 * Drives a WeighingScreen opened from a WeighingStation rig and checks what gets printed, where
 * each printed ReportDocument is collected in m_printed instead of going to a printer. Each test
 * sets station settings, clicks toolbar buttons by object name, and then checks several results:
 * m_printed, the messages MessageLayer recorded, the preview or designer the printer's runner last
 * opened, and rows in DICT_CZJL_first. Setting 0401 holds the ticket template name, and 0302 holds
 * the station name that the PDF test expects to find on the ticket. init builds a fresh rig and
 * empties m_printed before every test, and cleanup drops the rig, so no records or prints carry
 * over between tests.
 */
#include "frame/sharedstate.h"
#include "pdftext.h"
#include "platform/programfolder.h"
#include "platform/report/reportpainter.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/records/ticketprinting.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string_view>

using R = WeighingStation;

// Weigh tickets from the weighing screen: what 打印, 确认, 预览 and the list menu print, through which
// template, and what the printed ticket holds.
class TestWeighingTicket : public QObject
{
    Q_OBJECT

    std::unique_ptr<WeighingStation> m_rig;
    // Every document handed to the print function, in print order; a test counts prints by its
    // size.
    QVector<Report::ReportDocument> m_printed;

    // Every test that counts prints must open its screen here, since only this replaces the
    // screen's print function with one that appends to m_printed.
    std::unique_ptr<WeighingScreen> openScreen()
    {
        auto f = m_rig->openScreen();
        // The error out-parameter is never written because this function always reports success.
        f->ticketPrinter().setPrintFunction([this](const Report::ReportDocument &doc, QString *) {
            m_printed << doc;
            return true;
        });
        // The caller owns the screen; it is destroyed when the test's pointer goes out of scope.
        return f;
    }
    static QString documentText(const Report::ReportDocument &doc)
    {
        // Joins the texts of every page with '|' so one contains() check spans the whole document;
        // pages with texts A, B and C give "A|B|C".
        QStringList texts;
        for (const Report::ReportPage &page : doc.pages)
            texts << page.texts();
        return texts.join(QLatin1Char('|'));
    }
    static QString pdfText(const Report::ReportDocument &doc)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
        QString error;
        // On a failed export the result starts with "export failed: " plus the error, which
        // matches no expected value, so the calling check fails and prints that text.
        if (!Report::ReportExport::exportPdf(doc, path, &error))
            return QStringLiteral("export failed: ") + error;
        // The temporary folder and its PDF are removed only when dir goes out of scope, after
        // PdfFileText has read the file.
        return PdfFileText(path, true);
    }
    // Two vehicles weighed in and out: tickets 10057 (京A12345) and 10058 (京B54321).
    void weighTwoVehicles(WeighingScreen &f)
    {
        // The product name is entered after the first weighing and before its ToolButton8 click,
        // so it belongs to the 京A12345 record only.
        R::weigh(f, QStringLiteral("京A12345"), QStringLiteral("30000"));
        f.findChild<QComboBox *>(QStringLiteral("db_pinming"))->setEditText(QStringLiteral("螺纹钢"));
        R::click(f, "ToolButton8");
        R::weigh(f, QStringLiteral("京B54321"), QStringLiteral("25000"));
        R::click(f, "ToolButton8");
        // A message shown during either save fails here, with all shown texts joined as the
        // failure note.
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
    }
    static void clickRowOfTicket(WeighingScreen &f, const QString &ticket)
    {
        // The ticket column is found by its header text, not by position; if several headers read
        // 磅单号, the last one is used.
        auto *grid = f.findChild<QTableView *>(QStringLiteral("suiDBGrid2"));
        const QAbstractItemModel *model = grid->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("磅单号"))
                column = c;
        QVERIFY(column >= 0);
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, column).data().toString() == ticket) {
                const QModelIndex index = model->index(r, column);
                grid->scrollTo(index);
                // The row is scrolled into view first, because visualRect gives a usable point
                // only for a visible cell.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
                return;
            }
        }
        // Reached only when no row of the grid holds the ticket number.
        QFAIL(qPrintable(QStringLiteral("no row of ticket ") + ticket));
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<WeighingStation>();
        // 过称单 is the template the fallback rows and the designer test expect to see by name.
        m_rig->setSetting(QStringLiteral("0401"), QStringLiteral("过称单"));
        // The station name that shippedTicketsPrintTheRecord looks for in the printed PDF.
        m_rig->setSetting(QStringLiteral("0302"), QStringLiteral("华东码头称重站"));
        m_printed.clear();
    }
    void cleanup() { m_rig.reset(); }

    void previewBeforeAnySaveAsksForATicket()
    {
        auto f = openScreen();
        // ToolButton15 is the preview button; with nothing saved or selected it must prompt once
        // and open no preview.
        R::click(*f, "ToolButton15");
        const QVector<MessageLayer::Shown> shown = MessageLayer::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("请先录入并保存磅单！或从下面的数据窗口中选一条记录。"));
        QCOMPARE(shown.first().caption, QStringLiteral("提示"));
        QCOMPARE(shown.first().icon, MessageLayer::Icon::Information);
        QVERIFY(!f->ticketPrinter().runner().lastPreview());
    }

    void clickedRowIsPreviewedAndPrintedFromTheMenu()
    {
        auto f = openScreen();
        weighTwoVehicles(*f);
        clickRowOfTicket(*f, QStringLiteral("10057"));
        // Clicking a row makes its ticket the last saved one, which is what the preview then
        // shows.
        QCOMPARE(f->ticketNumbers().lastSaved, QStringLiteral("10057"));
        R::click(*f, "ToolButton15");
        QVERIFY(f->ticketPrinter().runner().lastPreview());
        const QString previewed = documentText(f->ticketPrinter().runner().lastPreview()->document());
        QVERIFY2(previewed.contains(QStringLiteral("京A12345")), qPrintable(previewed));
        // Only the clicked record is previewed, not both saved ones.
        QVERIFY(!previewed.contains(QStringLiteral("京B54321")));
        // The preview is closed before the next row is clicked.
        f->ticketPrinter().runner().lastPreview()->close();

        clickRowOfTicket(*f, QStringLiteral("10058"));
        // The list menu's N7 action prints the row clicked last (10058) through the print
        // function, not the preview.
        f->listMenu()->findChild<QAction *>(QStringLiteral("N7"))->trigger();
        QCOMPARE(m_printed.size(), 1);
        QVERIFY(documentText(m_printed.first()).contains(QStringLiteral("京B54321")));
    }

    void confirmPrintsOnlyWhenTicked()
    {
        // With setting 5110 set to "2", confirm (rb_qr) saves the record, and printing depends on
        // chk_print, which starts unticked.
        m_rig->setSetting(QStringLiteral("5110"), QStringLiteral("2"));
        auto f = openScreen();
        auto *tick = f->findChild<QCheckBox *>(QStringLiteral("chk_print"));
        QVERIFY(!tick->isChecked());
        R::weigh(*f, QStringLiteral("京A12345"), QStringLiteral("30000"));
        R::click(*f, "rb_qr");
        // The record is saved even though nothing printed.
        QCOMPARE(R::first(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
        QVERIFY(m_printed.isEmpty());

        // Ticked with a real mouse click so the screen's own handling of the box runs.
        QTest::mouseClick(tick, Qt::LeftButton);
        QVERIFY(tick->isChecked());
        R::weigh(*f, QStringLiteral("京B54321"), QStringLiteral("25000"));
        R::click(*f, "rb_qr");
        QCOMPARE(m_printed.size(), 1);
        QVERIFY(documentText(m_printed.first()).contains(QStringLiteral("京B54321")));
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
    }

    void failedSavePrintsNothing()
    {
        auto f = openScreen();
        R::weigh(*f, QStringLiteral("京A12345"), QStringLiteral("30000"));
        // ToolButton9 saves and prints in one click; one print here shows the rig prints before
        // any failure is set up.
        R::click(*f, "ToolButton9");
        QCOMPARE(m_printed.size(), 1);
        // An SQLite trigger aborts every insert into DICT_CZJL_first with the text 'disk full', so
        // the next save fails in the database.
        m_rig->exec(QStringLiteral("create trigger refuse_weighing before insert on DICT_CZJL_first "
                                   "begin select raise(abort, 'disk full'); end"));
        R::weigh(*f, QStringLiteral("京B54321"), QStringLiteral("25000"));
        // Earlier messages are cleared so only the failing save's messages are checked.
        MessageLayer::clearShown();
        R::click(*f, "ToolButton9");
        // Still one print: a save that fails prints nothing, and the database error reaches the
        // operator.
        QCOMPARE(m_printed.size(), 1);
        QVERIFY(MessageLayer::shownTexts().join('|').contains(QStringLiteral("disk full")));
    }

    void templateChoice_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("ownFile");
        QTest::addColumn<bool>("fallbackFile");
        QTest::addColumn<QString>("printedName"); // empty: nothing printed
        QTest::addColumn<QString>("message");
        // The own-template row names a template already in the folder, so the file is neither
        // removed nor written.
        QTest::newRow("own template") << QStringLiteral("过称单(横条式)") << true << true
                                      << QStringLiteral("过称单(横条式)") << QString();
        QTest::newRow("own missing, fallback")
            << QStringLiteral("本站磅单") << false << true << QStringLiteral("过称单") << QString();
        QTest::newRow("neither") << QStringLiteral("本站磅单") << false << false << QString()
                                 << QStringLiteral("找不到磅单格式文件");
        // The unreadable row keeps both files but has its own file written with content the loader
        // cannot read, and nothing prints although the fallback exists.
        QTest::newRow("unreadable") << QStringLiteral("本站磅单") << true << true << QString()
                                    << QStringLiteral("无法读取");
    }
    void templateChoice()
    {
        QFETCH(QString, setting);
        QFETCH(bool, ownFile);
        QFETCH(bool, fallbackFile);
        QFETCH(QString, printedName);
        QFETCH(QString, message);
        m_rig->setSetting(QStringLiteral("0401"), setting);
        // The own template path is relative to the program folder; a setting of 本站磅单 gives
        // Report/本站磅单.rmf.
        const QString own = QStringLiteral("Report/") + setting + QStringLiteral(".rmf");
        if (!ownFile)
            QFile::remove(m_rig->folder().filePath(own));
        else if (!QFile::exists(m_rig->folder().filePath(own)))
            m_rig->folder().writeFile(own, "\x01\x02 an old binary template");
        if (!fallbackFile)
            QFile::remove(m_rig->folder().filePath(QStringLiteral("Report/过称单.rmf")));
        auto f = openScreen();
        R::weigh(*f, QStringLiteral("京A12345"), QStringLiteral("30000"));
        R::click(*f, "ToolButton9");
        // The record is saved in every row, whatever happens to the ticket.
        QCOMPARE(R::first(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
        // An empty printedName means no print and exactly one message containing the expected
        // text.
        if (printedName.isEmpty()) {
            QVERIFY(m_printed.isEmpty());
            QCOMPARE(MessageLayer::shown().size(), 1);
            QVERIFY2(MessageLayer::shownTexts().first().contains(message),
                     qPrintable(MessageLayer::shownTexts().first()));
        } else {
            QCOMPARE(m_printed.size(), 1);
            QCOMPARE(m_printed.first().name, printedName);
            QVERIFY(MessageLayer::shown().isEmpty());
        }
    }

    // The ticket's rules show nothing themselves: what a load has to tell comes back to its caller, a
    // refused stored name once for the ticket.
    void aTicketLoadHandsItsMessagesBack_data()
    {
        QTest::addColumn<QString>("templateFile"); // in the program folder; empty: none chosen
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<bool>("fallbackFile");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("message"); // empty: nothing to tell
        QTest::newRow("own missing, fallback") << QStringLiteral("Report/本站磅单.rmf")
                                               << QStringLiteral("本站磅单") << true << true << QString();
        QTest::newRow("neither") << QStringLiteral("Report/本站磅单.rmf") << QStringLiteral("本站磅单")
                                 << false << false << QStringLiteral("找不到磅单格式文件");
        // An empty template path together with a refused stored name still loads the fallback, and
        // the refusal is the message.
        QTest::newRow("a refused name, fallback")
            << QString() << QStringLiteral("../x") << true << true
            << QStringLiteral("磅单类型及名称不能用作磅单格式文件的文件名");
    }
    void aTicketLoadHandsItsMessagesBack()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, storedName);
        QFETCH(bool, fallbackFile);
        QFETCH(bool, loaded);
        QFETCH(QString, message);
        if (!fallbackFile)
            QFile::remove(TicketPrinting::fallbackTemplatePath());
        // An empty templateFile passes an empty path, so only the stored name and the fallback are
        // in play.
        const QString path = templateFile.isEmpty() ? QString() : m_rig->folder().filePath(templateFile);
        Report::ReportJob job;
        TicketReport ticket(job);
        MessageLayer::clearShown();
        // Loads twice on the same TicketReport, so told traces as follows: for a refused name that
        // still loads, load 0 gives one message and load 1 none; for neither file, both loads give
        // the message.
        for (int load = 0; load < 2; ++load) {
            const TicketReport::Load done = ticket.loadTemplate(path, storedName);
            QCOMPARE(done.loaded, loaded);
            if (loaded)
                QCOMPARE(job.reportTemplate().name, QStringLiteral("过称单"));
            const bool told = !message.isEmpty() && (load == 0 || !loaded);
            QCOMPARE(done.messages.size(), told ? 1 : 0);
            if (told) {
                QCOMPARE(done.messages.first().caption, QStringLiteral("提示"));
                QVERIFY2(done.messages.first().text.contains(message),
                         qPrintable(done.messages.first().text));
            }
        }
        // Messages come back in the Load result only; nothing reaches MessageLayer.
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // A stored template name that is no plain file name is never used as a path: the ticket prints
    // through the default template, and the operator is told so once for each opening of the screen,
    // naming the stored value. Without the default nothing prints, and the message says both.
    void aStoredNameThatIsNoFileNameIsTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fallbackFile");
        QTest::newRow("backslashes up") << QStringLiteral("..\\..\\..\\tmp\\x") << true;
        QTest::newRow("slashes up") << QStringLiteral("../x") << true;
        QTest::newRow("a drive") << QStringLiteral("C:x") << true;
        QTest::newRow("a line break") << QStringLiteral("过称\n单") << true;
        QTest::newRow("the folder above") << QStringLiteral("..") << true;
        QTest::newRow("without the default") << QStringLiteral("../x") << false;
    }
    void aStoredNameThatIsNoFileNameIsTold()
    {
        QFETCH(QString, name);
        QFETCH(bool, fallbackFile);
        m_rig->setSetting(QStringLiteral("0401"), name);
        // Where "../x" would lead as a path: a template that must not be read.
        m_rig->folder().writeFile(QStringLiteral("x.rmf"), "\x01\x02 not this station's ticket");
        if (!fallbackFile)
            QFile::remove(TicketPrinting::fallbackTemplatePath());
        // The expected refusal is built from ProgramFolder::plainFileNameProblem, so the test
        // follows that function's wording for each name.
        const QString refusal = QStringLiteral("磅单类型及名称不能用作磅单格式文件的文件名：") +
                                ProgramFolder::plainFileNameProblem(name);
        int printed = 0;
        // Two openings of two saves each: with the fallback, the refusal shows only on the first
        // save of each opening, and all four saves print.
        for (int opening = 0; opening < 2; ++opening) {
            auto f = openScreen();
            for (const char *plate : {"京A12345", "京B54321"}) {
                MessageLayer::clearShown();
                R::weigh(*f, QString::fromUtf8(plate), QStringLiteral("30000"));
                R::click(*f, "ToolButton9");
                const QStringList shown = MessageLayer::shownTexts();
                // Without the fallback file, every save shows the refusal followed by the
                // not-found text and prints nothing.
                if (!fallbackFile) {
                    QCOMPARE(shown.size(), 1);
                    QVERIFY2(shown.first().startsWith(refusal + QStringLiteral("。\n找不到磅单格式文件")),
                             qPrintable(shown.first()));
                    QVERIFY(m_printed.isEmpty());
                    continue;
                }
                const bool first = plate == std::string_view("京A12345");
                QCOMPARE(shown, first
                                    ? QStringList{refusal + QStringLiteral("。磅单按默认格式 %1 打印。")
                                                                .arg(TicketPrinting::fallbackTemplatePath())}
                                    : QStringList{});
                // printed counts the saves across both openings, so m_printed grows by one on each
                // save.
                QCOMPARE(m_printed.size(), ++printed);
                QCOMPARE(m_printed.last().name, QStringLiteral("过称单"));
            }
        }
        // After the four saves, the first-weighing table holds two rows.
        QCOMPARE(R::first(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("2"));
    }

    // Every ticket that comes with the program prints what an operator expects, read back from a PDF.
    void shippedTicketsPrintTheRecord_data()
    {
        QTest::addColumn<QString>("templateName");
        // The four template names the program ships with; each becomes its own data row.
        for (const char *name : {"过称单", "过称单(横条式)", "过称单(竖式三联)", "过称单(横式两栏多行)"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void shippedTicketsPrintTheRecord()
    {
        QFETCH(QString, templateName);
        m_rig->setSetting(QStringLiteral("0401"), templateName);
        auto f = openScreen();
        // Weighed at 30000 and then at 12000 with ToolButton9, so the ticket must show a net
        // weight of 30000 - 12000 = 18000.
        R::weigh(*f, QStringLiteral("京A12345"), QStringLiteral("30000"));
        f->findChild<QComboBox *>(QStringLiteral("db_pinming"))->setEditText(QStringLiteral("螺纹钢"));
        f->findChild<QComboBox *>(QStringLiteral("db_ghdw"))->setEditText(QStringLiteral("南京钢铁"));
        R::click(*f, "ToolButton8");
        R::weigh(*f, QStringLiteral("京A12345"), QStringLiteral("12000"));
        R::click(*f, "ToolButton9");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(m_printed.size(), 1);
        QCOMPARE(m_printed.first().name, templateName);
        const QString text = pdfText(m_printed.first());
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The weighing times are read back from the saved record and compared with their spaces
        // removed.
        const QString time1 =
            R::first(QStringLiteral("select 称重时间1 from DICT_CZJL_first")).remove(QLatin1Char(' '));
        const QString time2 =
            R::first(QStringLiteral("select 称重时间2 from DICT_CZJL_first")).remove(QLatin1Char(' '));
        for (const QString &expected :
             {QStringLiteral("华东码头称重站"), QStringLiteral("磅单号"), QStringLiteral("10057"),
              QStringLiteral("车号"), QStringLiteral("京A12345"), QStringLiteral("品名"),
              QStringLiteral("螺纹钢"), QStringLiteral("毛重"), QStringLiteral("30000"),
              QStringLiteral("皮重"), QStringLiteral("12000"), QStringLiteral("净重"),
              QStringLiteral("18000"), time1, time2, QStringLiteral("张三")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
        QVERIFY(text.contains(day));
    }

    void designerNeedsRight109()
    {
        auto f = openScreen();
        // ToolButton19 opens the designer; without right 109 neither it nor designSelectedTicket
        // opens one, and no message is shown.
        R::click(*f, "ToolButton19");
        QVERIFY(!f->ticketPrinter().runner().lastDesigner());
        QVERIFY(MessageLayer::shown().isEmpty());
        f->ticketCommands().designSelectedTicket();
        QVERIFY(!f->ticketPrinter().runner().lastDesigner());

        // Once right 109 is granted, the same button opens the designer.
        m_rig->grant(QStringLiteral("109"));
        R::click(*f, "ToolButton19");
        QVERIFY(f->ticketPrinter().runner().lastDesigner());
        // The designer sees the captioned fields and no record.
        QCOMPARE(f->ticketPrinter().runner().data().rowCount(), 0);
        QVERIFY(f->ticketPrinter().runner().data().fields.contains(QStringLiteral("磅单号")));
        QCOMPARE(f->ticketPrinter().runner().reportTemplate().name, QStringLiteral("过称单"));
        f->ticketPrinter().runner().lastDesigner()->close();
    }
};

// QTEST_MAIN creates the application and runs every private slot, calling init before and cleanup
// after each one.
QTEST_MAIN(TestWeighingTicket)
#include "test_weighingticket.moc"

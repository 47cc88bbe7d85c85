/*
 * A Qt Test suite that drives WeighingBrowserForm, the browser over finished records (DICT_CZJL)
 * and unfinished records (DICT_CZJL_first), against a fresh program folder and database for each
 * test. Each test seeds rows through SqlKit. Most then open a browser with openBrowser, which
 * applies the granted rights and answers the query-conditions dialog through ModalRunner. The test
 * then checks the listed rows, the stored values and the messages recorded by MessageLayer in test
 * mode. init and cleanup bracket every test, and some tests call rowFigures, storeEdit and
 * moveFinished directly, using a second connection cloned from the main one as another station.
 */
#include "figuresticket.h"
#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/columnchooserform.h"
#include "frame/forms/modalrunner.h"
#include "frame/sharedstate.h"
#include "operatorrows.h"
#include "pdftext.h"
#include "platform/gridexport.h"
#include "platform/report/reportpainter.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "reports/weighingbrowseredit.h"
#include "reports/weighingbrowserform.h"
#include "reports/weighingbrowserlogic.h"
#include "secondstation.h"
#include "sqlkit.h"
#include "typing.h"
#include "weighing/screen/queryconditionsform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace WeighingBrowser;

namespace {

// The operator number that init makes current; grant writes its function rights, and those rights
// decide which buttons the browser shows.
const QString Op = QStringLiteral("0101");
// The largest weight DECIMAL(18,6) holds with one decimal.
constexpr double KLargest = 999999999999.9;

// One weighing's seed values for insert, which derives the remaining weight columns from them.
struct Record
{
    QString ticket;
    QString plate;
    // insert stores gross − tare as both net and settlement weight, so 30 and 10 give 20 for both.
    double gross;
    double tare;
    // Only the exact text "是" counts as finished in insert: it then also fills the second weigher
    // and scale, and any other text binds a null QString to both.
    QString finished;
};

// Writes one record with every column the browsers list. The first weighing time takes its seconds
// from the ticket's last two characters, so T01 is stored at 08:00:01 and T02 at 08:00:02, and the
// remark is "备注" followed by the ticket. 流水号 is not bound, so the table's own default or key rule
// supplies it.
void insert(const QString &table, const Record &r)
{
    // Bindings follow the placeholders in order; the first weigher '甲' and scale '1#' are literals
    // in the statement, and 另扣量 and 包装物重量 are literal zeros.
    SqlKit::exec(
        QStringLiteral("insert into ") + table +
            QStringLiteral(
                " (磅单号, 车号, 毛重, 皮重, 净重, 是否完成, 称重时间1, 称重时间2, 称重日期, 司磅员1, "
                "司磅员2, 秤号1, 秤号2, 另扣量, 包装物重量, 结算重量, 备注) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, '甲', ?, '1#', ?, 0, 0, ?, ?)"),
        {r.ticket, r.plate, r.gross, r.tare, r.gross - r.tare, r.finished,
         QStringLiteral("2024-03-05 08:00:") + r.ticket.right(2), QStringLiteral("2024-03-05 09:00:00"),
         QStringLiteral("2024-03-05"), r.finished == QStringLiteral("是") ? QStringLiteral("乙") : QString(),
         r.finished == QStringLiteral("是") ? QStringLiteral("2#") : QString(), r.gross - r.tare,
         QStringLiteral("备注") + r.ticket});
}

// The query-conditions dialog answered with every record: no time range, any completion.
void answerAllRecords()
{
    // The runner stands in for every modal dialog until cleanup clears it. Only a
    // QueryConditionsForm is answered; any other dialog just returns its current result.
    ModalRunner::setRunner([](QDialog &d) {
        if (auto *dialog = qobject_cast<QueryConditionsForm *>(&d)) {
            // The time switch is set before applyConditions, so the conditions applied carry no
            // time range.
            dialog->switchTimeFrom1();
            dialog->applyConditions();
        }
        // The dialog is never run, so its result is whatever applyConditions left on it.
        return d.result();
    });
}

// Runs pdftotext on the file, writing UTF-8 text to standard output ("-"). It waits at most 30
// seconds and removes every space, so the contains checks do not depend on how the PDF spaces its
// glyphs.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    // If the process cannot start or prints nothing, the result is empty and every later contains
    // check on it fails.
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char(' '));
}

} // namespace

// One browser form per test over a folder fixture that init creates and cleanup destroys; the
// private slots run in Qt Test's order, with init before and cleanup after each one.
class TestWeighingBrowser : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Marks each code "√" for the current operator; an empty list grants nothing, which the rights
    // rows use for "none".
    void grant(const QStringList &codes)
    {
        for (const QString &c : codes)
            OperatorRows::addFunction(Op, c, QStringLiteral("√"));
    }

    // The order matters. Rights are applied before the list loads, so the buttons reflect the
    // grants, and the dialog answer is installed before askConditionsOnStart, so the first ask
    // lists every record instead of opening an unanswered dialog.
    std::unique_ptr<WeighingBrowserForm> openBrowser(const BrowserTraits &traits)
    {
        auto form = std::make_unique<WeighingBrowserForm>(traits);
        form->applyRights();
        answerAllRecords();
        form->askConditionsOnStart();
        return form;
    }

    // The list's column of a caption.
    static int column(const WeighingBrowserForm &form, const QString &caption)
    {
        for (int c = 0; c < form.list()->columnCount(); ++c)
            if (form.list()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        // Also returned when the list has no columns at all.
        return -1;
    }
    // Reads through editModel at the list's column; a caption that is not listed gives column -1,
    // an invalid index and an empty string.
    static QString cell(const WeighingBrowserForm &form, int row, const QString &caption)
    {
        return form.editModel()->index(row, column(form, caption)).data().toString();
    }

private slots:
    // Each test starts from reset shared state, recorded messages, a fresh connected folder and
    // the two report templates copied from the source tree into its Report folder.
    void init()
    {
        // The reset comes first so that no value from the previous test is seen by the fixture or
        // the forms.
        resetSharedState();
        // In test mode messages are recorded instead of shown, so a test reads them through
        // shown() and shownTexts() without blocking on a box.
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
        m_folder = std::make_unique<ProgramFolderFixture>();
        // A failed connection fails the test here, before any SQL runs.
        QVERIFY(m_folder->connect());
        QDir().mkpath(m_folder->filePath(QStringLiteral("Report")));
        // The list template and the default ticket template; the ticket tests and
        // listPrintsThroughItsTemplate read these copies.
        for (const char *name : {"车号--毛皮净称重记录明细报表.rls", "过称单.rmf"})
            QFile::copy(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report/") + QString::fromUtf8(name),
                        m_folder->filePath(QStringLiteral("Report/") + QString::fromUtf8(name)));
        // Set after the connection so that rights and records are looked up for Op.
        Shared().CurOpNo = Op;
    }

    // Undoes what tests may change, in this order: the edition, so plainEdition cannot leak Plain;
    // the runner, so no later dialog is answered by a stale lambda; then the data module before
    // the folder it uses is removed.
    void cleanup()
    {
        setEdition(Edition::Full);
        ModalRunner::setRunner({});
        destroyDataModule();
        m_folder.reset();
    }

    // A browser opens with an empty list, even with a record stored, and only its first
    // askConditionsOnStart opens the conditions dialog.
    void opensEmptyThenAsksForConditions()
    {
        // A stored record, so the empty list afterwards shows that nothing is listed before
        // conditions are given.
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")});
        WeighingBrowserForm form(UnfinishedBrowser());
        QCOMPARE(form.objectName(), QStringLiteral("fmunitfhdxxbf"));
        QCOMPARE(form.windowTitle(), QStringLiteral("未完成称重记录查询"));
        QCOMPARE(form.list()->rowCount(), 0);
        QCOMPARE(form.start(), BrowserStart::EmptyListOpened);
        QStringList opened;
        // Records each dialog's class name and rejects it, so no conditions are applied and the
        // list stays empty.
        ModalRunner::setRunner([&](QDialog &d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            d.reject();
            return d.result();
        });
        form.askConditionsOnStart();
        form.askConditionsOnStart(); // only the first tick asks
        // Exactly one entry means the second call opened nothing.
        QCOMPARE(opened, QStringList{QStringLiteral("QueryConditionsForm")});
        QCOMPARE(form.list()->rowCount(), 0);
        QCOMPARE(form.start(), BrowserStart::ConditionsAsked);
    }

    // The key travels hidden under its own name, whatever the captions say.
    void rowsAreKnownByTheirHiddenKey()
    {
        // Renames the caption of 流水号 in the column dictionary; the hidden key column must keep
        // keyTitle as its header all the same.
        SqlKit::exec(QStringLiteral("update dict_sz set jdzwmc='编号' where jdywmc='流水号'"));
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")});
        auto form = openBrowser(UnfinishedBrowser());
        QCOMPARE(form->list()->rowCount(), 1);
        // The key is appended as the last column.
        const int keyColumn = form->list()->columnCount() - 1;
        QCOMPARE(form->list()->headerData(keyColumn, Qt::Horizontal).toString(), keyTitle());
        QVERIFY(form->grid()->isColumnHidden(keyColumn));
        // keyOfRow returns the stored 流水号 of the row, read here straight from the table.
        QCOMPARE(form->keyOfRow(0), SqlKit::first(QStringLiteral("select 流水号 from DICT_CZJL_first")));
        // visibleColumns leaves the key out, so sizing, comparing and exporting skip it.
        QVERIFY(!form->visibleColumns().contains(keyColumn));
    }

    // The grid sizes its columns to the texts of its first rows as Qt's own table view does, shown or not.
    void columnsAreSizedAsQtSizesThem_data()
    {
        // Three value lists for 车号, 备注 and the weights; the test cycles the shorter ones over the
        // longest one's row count.
        QTest::addColumn<QVariantList>("plates");
        QTest::addColumn<QVariantList>("remarks");
        QTest::addColumn<QVariantList>("weights");
        // n texts of the stem followed by i × 7919, so the digit counts differ: 0, 7919, 15838 and
        // on up to 229651 at i = 29.
        auto many = [](const QString &stem, int n) {
            QVariantList v;
            for (int i = 0; i < n; ++i)
                v << stem + QString::number(i * 7919);
            return v;
        };
        // Thirty plates against one remark and five weights, with a tiny, a fractional and a
        // negative weight among them.
        QTest::newRow("plates and numbers") << many(QStringLiteral("苏A"), 30) << QVariantList{QString()}
                                            << QVariantList{30, 30.125, 1e-5, 123456789.5, -2.5};
        QTest::newRow("narrow and wide letters")
            << QVariantList{QStringLiteral("iiii"),  QStringLiteral("WWWW"),   QStringLiteral("1.1.1"),
                            QStringLiteral("ĀĒĪŌŪ"), QStringLiteral("あいう"), QStringLiteral("ﾊﾝｶｸ")}
            << QVariantList{QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"), QStringLiteral(" leading")}
            << QVariantList{0};
        // A remark twelve times as long as its phrase, wider than any sensible column.
        QTest::newRow("long remark") << QVariantList{QStringLiteral("苏B1")}
                                     << QVariantList{QStringLiteral("装货完毕，司机签字 OK; ").repeated(12)}
                                     << QVariantList{1000000};
        QTest::newRow("spaces, tabs and line breaks")
            << QVariantList{QStringLiteral("苏A1 "), QStringLiteral("苏A\t2"), QStringLiteral("  ")}
            << QVariantList{QStringLiteral("第一行\n第二行更长一些"), QStringLiteral("a\tb\tc"),
                            QStringLiteral("x\u2028yyyyyyyy")}
            << QVariantList{12.5};
        // A null QString and an invalid QVariant are both bound, so empty texts and SQL nulls are
        // measured alike.
        QTest::newRow("empty and missing") << QVariantList{QString(), QVariant()}
                                           << QVariantList{QVariant(), QString()} << QVariantList{QVariant()};
        // Twenty-five plates and then a wider one as the 26th. Listed newest first, that one lands
        // on row 25, outside the 25 rows that resize precision measures, so it must not widen the
        // column.
        QVariantList widestLate = many(QStringLiteral("苏C"), 25);
        widestLate << QStringLiteral("苏C这一行在前二十五行之外所以不算宽度");
        QTest::newRow("the widest after the rows measured")
            << widestLate << QVariantList{QString()} << QVariantList{7};
    }
    void columnsAreSizedAsQtSizesThem()
    {
        QFETCH(QVariantList, plates);
        QFETCH(QVariantList, remarks);
        QFETCH(QVariantList, weights);
        // The longest list sets the row count; values are taken modulo each list's size, so a
        // one-value list repeats on every row.
        const int rows = int(qMax(plates.size(), qMax(remarks.size(), weights.size())));
        for (int i = 0; i < rows; ++i) {
            const int p = rows - 1 - i; // listed newest first: the first values are inserted last
            SqlKit::exec(QStringLiteral("insert into DICT_CZJL (磅单号, 车号, 备注, 毛重, 净重, 是否完成) "
                                        "values (?, ?, ?, ?, ?, '是')"),
                         {QStringLiteral("T%1").arg(p), plates.value(p % plates.size()),
                          remarks.value(p % remarks.size()), weights.value(p % weights.size()),
                          weights.value(i % weights.size())});
        }
        // Every row was stored finished, so the finished browser lists them all.
        auto form = openBrowser(FinishedBrowser());
        QCOMPARE(form->list()->rowCount(), rows);
        // Qt's own table view over the same list, in the same font, measuring the same number of rows.
        QAbstractItemView *grid = form->grid();
        // A plain QTableView over the same model with the grid's settings: same font, no word
        // wrap, 25 measured rows, and a sort indicator shown on no section (-1). Its header
        // therefore reserves the same room as the grid's.
        QTableView reference;
        reference.setModel(grid->model());
        reference.setFont(grid->font());
        reference.setWordWrap(false);
        reference.horizontalHeader()->setResizeContentsPrecision(25);
        reference.horizontalHeader()->setSortIndicatorShown(true);
        reference.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        // For each visible column both the size hint and the actual width must equal Qt's; the key
        // column is skipped.
        const auto compareWithQt = [&] {
            reference.resizeColumnsToContents();
            for (int c : form->visibleColumns()) {
                QCOMPARE(grid->sizeHintForColumn(c),
                         static_cast<QAbstractItemView &>(reference).sizeHintForColumn(c));
                QCOMPARE(form->grid()->columnWidth(c), reference.columnWidth(c));
            }
        };
        // First compared while the form is hidden, as it is right after opening.
        compareWithQt();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Resized again once the window is exposed, because shown widgets can measure differently
        // from hidden ones.
        form->grid()->resizeColumnsToContents();
        compareWithQt();
    }

    // A long list shows its first window at once and is counted right after, without a second opening.
    void aLongListIsCountedAfterItsFirstRowsAreShown()
    {
        // A recursive CTE inserts 1000 finished rows, T1 to T1000, with plates 苏A1 to 苏A1000.
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL (磅单号, 车号, 毛重, 皮重, 净重, 是否完成) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                           "select 'T' || i, '苏A' || i, 30, 10, 20, '是' from n"));
        auto form = std::make_unique<WeighingBrowserForm>(FinishedBrowser());
        form->applyRights();
        answerAllRecords();
        form->askConditionsOnStart();
        WindowedListModel *list = form->list();
        // Right after listing, the count is still running, and only the first window of rows is
        // present.
        QVERIFY(list->counting());
        QCOMPARE(list->rowCount(), list->windowRows());
        QCOMPARE(cell(*form, 0, QStringLiteral("磅单号")), QStringLiteral("T1000")); // newest first
        // Compared after the count, this proves the count runs as one more statement, without the
        // list being read again.
        const int statements = list->statementsRun();
        // QTRY polls the event loop until the count reports, with Qt Test's default timeout.
        QTRY_VERIFY(!list->counting());
        QCOMPARE(list->statementsRun(), statements + 1); // the count alone
        QCOMPARE(list->rowCount(), 1000);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("StatusLabel"))->text(),
                 QStringLiteral("共 1000 条记录"));
        // After the count the last of 1000 rows is reachable; newest first, it is T1.
        form->goToLast(); // 末项
        QCOMPARE(cell(*form, form->currentRow(), QStringLiteral("磅单号")), QStringLiteral("T1"));
    }

    // The count waits for another station's write on its own connection: the window goes on painting and
    // taking keys meanwhile, and the count shows once the station is done.
    void aLongListIsCountedWhileAnotherStationWrites()
    {
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL (磅单号, 车号, 毛重, 皮重, 净重, 是否完成) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                           "select 'T' || i, '苏A' || i, 30, 10, 20, '是' from n"));
        auto form = std::make_unique<WeighingBrowserForm>(FinishedBrowser());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        answerAllRecords();
        {
            // A clone of the main connection under its own name plays the other station; it is
            // closed inside the block and removed after it, once no QSqlDatabase handle to it is
            // left.
            QSqlDatabase other =
                QSqlDatabase::cloneDatabase(DM().mainConnect(), QStringLiteral("otherStation"));
            QVERIFY(other.open());
            QSqlQuery hold(other);
            WindowedListModel *list = form->list();
            // The station takes the file as soon as the first rows are read, before the count begins.
            bool held = false;
            // Runs on each model reset. The first reset, when the first rows are in, starts the
            // exclusive transaction; because of the || the statement runs again only if it has not
            // yet succeeded.
            const QMetaObject::Connection taking = connect(list, &QAbstractItemModel::modelReset, this, [&] {
                held = held || hold.exec(QStringLiteral("begin exclusive"));
            });
            form->askConditionsOnStart();
            // Disconnected at once, so later resets, such as the one after counting, cannot retake
            // the lock.
            disconnect(taking);
            QVERIFY(held);
            // The count is now blocked behind the other connection's exclusive transaction.
            QVERIFY(list->counting());
            // The window thread answers keys while the count waits behind the lock.
            form->grid()->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->grid()));
            // Five Down keys with short waits; the current row moving shows the window thread
            // keeps handling input while the count waits.
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QTest::qWait(20);
            }
            QVERIFY(list->counting());
            // Still counting, and the current row has moved five rows down from the first.
            QCOMPARE(form->currentRow(), 5);
            QCOMPARE(form->findChild<QLabel *>(QStringLiteral("StatusLabel"))->text(),
                     QStringLiteral("共 200 条记录"));
            // Committing releases the lock, so the pending count can finish.
            QVERIFY(hold.exec(QStringLiteral("commit")));
            QTRY_VERIFY(!list->counting());
            QCOMPARE(list->rowCount(), 1000);
            QCOMPARE(form->findChild<QLabel *>(QStringLiteral("StatusLabel"))->text(),
                     QStringLiteral("共 1000 条记录"));
            // Completing the count keeps the operator's current row.
            QCOMPARE(form->currentRow(), 5);
            // The query is finished before the connection closes, so no statement stays open on
            // it.
            hold.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
    }

    // The finished records move from DICT_CZJL_first to DICT_CZJL with every listed value and in
    // key order; unfinished records stay, and a second move with nothing finished still reports
    // success.
    void moveTakesCompleteRowsWithEveryValue()
    {
        // T01 and T03 are finished and T02 is not.
        for (const Record &r :
             {Record{QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")},
              Record{QStringLiteral("T02"), QStringLiteral("苏A2"), 25, 0, QStringLiteral("否")},
              Record{QStringLiteral("T03"), QStringLiteral("苏A3"), 40, 12.5, QStringLiteral("是")}})
            insert(QStringLiteral("DICT_CZJL_first"), r);
        // An earlier finished record, so the moved ones must get numbers after it.
        insert(QStringLiteral("DICT_CZJL"),
               {QStringLiteral("T00"), QStringLiteral("苏A0"), 20, 5, QStringLiteral("是")});
        // The columns compared before and after the move; 流水号 is left out because the moved rows
        // get new numbers.
        const QString picked = QStringLiteral("select 磅单号, 车号, 毛重, 皮重, 净重, 司磅员1, 司磅员2, "
                                              "秤号1, 秤号2, 备注, 称重时间1, 是否完成 from ");
        const QList<QVariantList> before =
            SqlKit::rows(picked + QStringLiteral("DICT_CZJL_first where 是否完成='是' order by 流水号"));
        auto form = openBrowser(FinishedBrowser());
        QVERIFY(form->button("ToolButton3")->isVisibleTo(form.get()));
        MessageLayer::clearShown();
        form->moveFinishedRecords();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("处理完成!")});
        QCOMPARE(MessageLayer::shown().first().buttons, MessageLayer::Buttons(QMessageBox::Yes));
        // The moved rows, excluding T00 and in their new key order, must equal the snapshot: same
        // values in the same order.
        QCOMPARE(SqlKit::rows(picked + QStringLiteral("DICT_CZJL where 磅单号<>'T00' order by 流水号")),
                 before);
        // T00 and the two moved records.
        const QList<QVariantList> keys =
            SqlKit::rows(QStringLiteral("select 流水号 from DICT_CZJL order by 流水号"));
        QCOMPARE(keys.size(), 3);
        // Ascending key order with strict inequalities shows the three rows have distinct 流水号
        // values.
        QVERIFY(keys.at(0).value(0).toInt() < keys.at(1).value(0).toInt());
        QVERIFY(keys.at(1).value(0).toInt() < keys.at(2).value(0).toInt());
        // Only the unfinished T02 is left behind.
        QCOMPARE(SqlKit::rows(QStringLiteral("select 磅单号 from DICT_CZJL_first")),
                 QList<QVariantList>{{QStringLiteral("T02")}});

        // Nothing complete: nothing moves, and the move still says it is done.
        MessageLayer::clearShown();
        form->moveFinishedRecords();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("处理完成!")});
        // Still three rows: the second move added nothing.
        QCOMPARE(SqlKit::first(QStringLiteral("select count(*) from DICT_CZJL")).toInt(), 3);
    }

    // The move fails part way, and both tables keep their rows: one message containing 失败, nothing
    // in DICT_CZJL, and the record still in DICT_CZJL_first.
    void failedMoveChangesNothing()
    {
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")});
        // Without 秤号2 in the target table the move's insert cannot succeed.
        SqlKit::exec(QStringLiteral("alter table DICT_CZJL drop column 秤号2"));
        auto form = openBrowser(FinishedBrowser());
        MessageLayer::clearShown();
        form->moveFinishedRecords();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().contains(QStringLiteral("失败")),
                 qPrintable(MessageLayer::shownTexts().first()));
        QCOMPARE(SqlKit::first(QStringLiteral("select count(*) from DICT_CZJL")).toInt(), 0);
        QCOMPARE(SqlKit::first(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt(), 1);
    }

    // Another station completes a record while the move runs: it is not among the pinned rows and stays.
    void moveRacingAnotherStationLosesNothing()
    {
        // Two records, T01 finished and T02 not, so only T01 is among the rows the move picks.
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")});
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T02"), QStringLiteral("苏A2"), 25, 0, QStringLiteral("否")});
        {
            QSqlDatabase other =
                QSqlDatabase::cloneDatabase(DM().mainConnect(), QStringLiteral("otherStation"));
            QVERIFY(other.open());
            bool completed = false;
            // moveFinished is called directly with a progress callback taking the count done and a
            // second count. On the first call, with done 0, the other station completes T02 on its
            // own connection; the callback returns true each time.
            const MoveOutcome outcome = moveFinished(DM().mainConnect(), [&](int done, int) -> bool {
                if (done == 0) {
                    QSqlQuery q(other);
                    completed = q.exec(QStringLiteral(
                        "update DICT_CZJL_first set 皮重=8, 是否完成='是' where 磅单号='T02'"));
                }
                return true;
            });
            // Proves the other station's write actually ran during the move.
            QVERIFY(completed);
            QVERIFY2(outcome.ok, qPrintable(outcome.error));
            // Only T01 was counted as moved, so T02, finished during the move, was not among its
            // rows.
            QCOMPARE(outcome.moved, 1);
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
        // T01 arrived and T02 did not.
        QCOMPARE(SqlKit::rows(QStringLiteral("select 磅单号 from DICT_CZJL")),
                 QList<QVariantList>{{QStringLiteral("T01")}});
        // T02 stays in the unfinished table, keeping the completion the other station wrote.
        QCOMPARE(SqlKit::rows(QStringLiteral("select 磅单号, 是否完成 from DICT_CZJL_first")),
                 (QList<QVariantList>{{QStringLiteral("T02"), QStringLiteral("是")}}));
    }

    // The figures of an edited row by the one computation of a weighing, at the station's decimals.
    void recalculation_data()
    {
        // Decimals the station weighs to; the typed texts are rounded to it before anything is
        // subtracted.
        QTest::addColumn<int>("weightDecimals");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QString>("packaging");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("storedGross"); // as the row then holds it
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("settlement");
        QTest::addColumn<QString>("refusal"); // part of the message; empty: stored
        // At three decimals 20.0004 becomes 20.000, so net and settlement are 20 − 5 = 15.
        QTest::newRow("rounded before subtracting") << 3 << "20.0004"
                                                    << "5"
                                                    << "0"
                                                    << "0"
                                                    << "20"
                                                    << "15"
                                                    << "15"
                                                    << "";
        // At zero decimals 30000.4 becomes 30000, and the net is 30000 − 12000 = 18000; packaging
        // 0.4 and deduction 0.5 together take one kilogram off, giving 17999.
        QTest::newRow("a kilogram station keeps whole kilograms") << 0 << "30000.4"
                                                                  << "12000"
                                                                  << "0.4"
                                                                  << "0.5"
                                                                  << "30000"
                                                                  << "18000"
                                                                  << "17999"
                                                                  << "";
        // A blank tare and empty deductions give net and settlement 0 while the gross keeps its
        // decimal.
        QTest::newRow("no tare, no net") << 3 << "20.5"
                                         << " "
                                         << ""
                                         << ""
                                         << "20.5"
                                         << "0"
                                         << "0"
                                         << "";
        // 30 − 10 = 20, less the 2.5 deduction, gives 17.5.
        QTest::newRow("deductions count") << 3 << "30"
                                          << "10"
                                          << "0"
                                          << "2.5"
                                          << "30"
                                          << "20"
                                          << "17.5"
                                          << "";
        // Net 20 less a deduction of 25 would be negative, so nothing is stored and the message
        // names the settlement weight.
        QTest::newRow("deductions above the net refused") << 3 << "30"
                                                          << "10"
                                                          << "0"
                                                          << "25"
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << "结算重量不能为负数";
        // Gross 5 less tare 10 is refused on the net.
        QTest::newRow("negative net refused") << 3 << "5"
                                              << "10"
                                              << "0"
                                              << "0"
                                              << ""
                                              << ""
                                              << ""
                                              << "净重不能为负数";
        // The gross holds a letter O, not a zero.
        QTest::newRow("weight that is no number") << 3 << "3O"
                                                  << "10"
                                                  << "0"
                                                  << "0"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "毛重只能输入数字";
    }
    // Drives rowFigures with only typed texts and no stored row. An empty message means the
    // figures were worked out; otherwise the message must contain the row's refusal text.
    void recalculation()
    {
        QFETCH(int, weightDecimals);
        QFETCH(QString, gross);
        QFETCH(QString, tare);
        QFETCH(QString, packaging);
        QFETCH(QString, deduction);
        QFETCH(QString, refusal);
        CalcRules rules;
        rules.weightDecimals = weightDecimals;
        const QMap<QString, QString> typed{{QStringLiteral("毛重"), gross},
                                           {QStringLiteral("皮重"), tare},
                                           {QStringLiteral("包装物重量"), packaging},
                                           {QStringLiteral("另扣量"), deduction}};
        QMap<QString, QVariant> figures;
        // The empty first argument stands for the stored row, so every value comes from the typed
        // map.
        const QString message = rowFigures({}, typed, rules, &figures);
        // A refused row is checked only for its message; its figures are not read.
        if (!refusal.isEmpty()) {
            QVERIFY2(message.contains(refusal), qPrintable(message));
            return;
        }
        QCOMPARE(message, QString());
        // Bound as numbers, never as texts.
        const auto bound = [&figures](const char *column) {
            const QVariant v = figures.value(QString::fromUtf8(column));
            return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
        };
        QTEST(bound("毛重"), "storedGross");
        QTEST(bound("净重"), "net");
        QTEST(bound("结算重量"), "settlement");
    }

    // As an operator does it: 修改, type the gross weight into its cell, Enter.
    void editingRecalculatesOnEnter()
    {
        // Function 105 is the right that shows 修改 and makes the weights editable (see
        // rights_data).
        grant({QStringLiteral("105")});
        // Marks 另扣量 '×' in the column dictionary for DICT_CZJL, while the deduction stored below
        // must still count in the settlement.
        SqlKit::exec(QStringLiteral("update dict_sz set bz='×' where bm='DICT_CZJL' and jdywmc='另扣量'"));
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 5, QStringLiteral("否")});
        // With tare 5 and deduction 3, the typed gross determines the rest: 20.0004 is kept as 20,
        // the net is 15, and the settlement is 12.
        SqlKit::exec(QStringLiteral("update DICT_CZJL_first set 另扣量=3"));
        auto form = openBrowser(UnfinishedBrowser());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->button("ToolButton19")->isVisible());
        // ToolButton19 is 修改; the edit command it records is Edit.
        QTest::mouseClick(form->button("ToolButton19"), Qt::LeftButton);
        QCOMPARE(form->lastEditCommand(), BrowserEditCommand::Edit);
        QTableView *grid = form->grid();
        const QModelIndex grossCell = form->editModel()->index(0, column(*form, QStringLiteral("毛重")));
        // The gross is editable and the ticket number is not.
        QVERIFY(form->editModel()->flags(grossCell) & Qt::ItemIsEditable);
        QVERIFY(
            !(form->editModel()->flags(form->editModel()->index(0, column(*form, QStringLiteral("磅单号")))) &
              Qt::ItemIsEditable));
        grid->setFocus();
        grid->setCurrentIndex(grossCell);
        // Opens the cell editor programmatically; focus then moves into the editor, which is what
        // the next lines type into.
        grid->edit(grossCell);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        // Ctrl+A selects the editor's old text, so the typed value replaces it instead of being
        // appended.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("20.0004"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The cell editor hands its text over once the key is handled.
        QTRY_COMPARE(SqlKit::first(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 15.0);
        const QList<QVariantList> stored =
            SqlKit::rows(QStringLiteral("select 毛重, 净重, 结算重量, 备用字段9 from DICT_CZJL_first"));
        // The station weighs in whole kilograms (settings code 0404 "0"): the gross is kept as it weighs.
        QCOMPARE(stored.first().value(0).toDouble(), 20.0);
        QCOMPARE(stored.first().value(1).toDouble(), 15.0);
        QCOMPARE(stored.first().value(2).toDouble(), 12.0); // 另扣量 3 counts, listed or not
        // 备用字段9 holds "修改" once a record is changed through the browser.
        QCOMPARE(stored.first().value(3).toString(), QStringLiteral("修改"));
        // The grid shows the stored net after the edit.
        QCOMPARE(cell(*form, 0, QStringLiteral("净重")).toDouble(), 15.0);

        // A tare above the gross weight: refused with a message, nothing stored.
        MessageLayer::clearShown();
        // The tare is set in the model without an editor, and recalculateRow is asked to store it.
        const QModelIndex tareCell = form->editModel()->index(0, column(*form, QStringLiteral("皮重")));
        QVERIFY(form->editModel()->setData(tareCell, QStringLiteral("25")));
        form->recalculateRow();
        QCOMPARE(MessageLayer::shown().size(), 1);
        // Tare 25 above gross 20 gives a negative net, refused with exactly one message.
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("净重不能为负数")));
        // Nothing is stored: tare and net keep 5 and 15.
        QCOMPARE(SqlKit::first(QStringLiteral("select 皮重 from DICT_CZJL_first")).toDouble(), 5.0);
        QCOMPARE(SqlKit::first(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 15.0);

        // A weight that is no number is not stored by 保存 either.
        QVERIFY(form->editModel()->setData(tareCell, QStringLiteral("五")));
        MessageLayer::clearShown();
        form->save();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QCOMPARE(SqlKit::first(QStringLiteral("select 皮重 from DICT_CZJL_first")).toDouble(), 5.0);
        // The record still exists with its key after the refused save.
        QCOMPARE(
            SqlKit::first(QStringLiteral("select count(*) from DICT_CZJL_first where 流水号 is not null"))
                .toInt(),
            1);
    }

    // At a kilogram station (settings code 0404 "0") an edited record keeps whole kilograms and adds up as
    // the weighing screen's records do, in either browser: the figures are worked out by the same
    // computation, the amount included, and the row's ticket prints what is stored.
    void aKilogramStationsEditAddsUpAsItsWeighingsDo_data()
    {
        // The same check runs in both browsers, each over its own table.
        QTest::addColumn<bool>("finishedRecords");
        QTest::newRow("finished records") << true;
        QTest::newRow("unfinished records") << false;
    }
    void aKilogramStationsEditAddsUpAsItsWeighingsDo()
    {
        QFETCH(bool, finishedRecords);
        const BrowserTraits &traits = finishedRecords ? FinishedBrowser() : UnfinishedBrowser();
        grant({QStringLiteral("105")});
        // Per the code's own notes, 0404 "0" weighs in whole kilograms, 0410 "4" prices the
        // settlement weight, 0413 "3" rounds amounts to the fen, and 0401 names the ticket
        // template.
        m_folder->setSetting(QStringLiteral("0404"), QStringLiteral("0"));
        m_folder->setSetting(QStringLiteral("0410"), QStringLiteral("4")); // 金额 = 结算重量 × 单价
        m_folder->setSetting(QStringLiteral("0413"), QStringLiteral("3")); // to the fen
        m_folder->setSetting(QStringLiteral("0401"), QStringLiteral("过称单"));
        // The ticket template is replaced by FiguresTicket, so the printed figures can be read
        // back from the PDF.
        m_folder->writeFile(QStringLiteral("Report/过称单.rmf"), FiguresTicket);
        insert(traits.table,
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30000, 12000, QStringLiteral("是")});
        // Price 0.5 and the amount for the original settlement of 18000 stored; the edit must
        // recompute the amount.
        SqlKit::exec(QStringLiteral("update ") + traits.table + QStringLiteral(" set 单价=0.5, 金额=9000"));
        auto form = openBrowser(traits);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::mouseClick(form->button("ToolButton19"), Qt::LeftButton);
        QTableView *grid = form->grid();
        // Each typed weight is kept in whole kilograms: 30010.4 as 30010, 0.6 as 1.
        for (const auto &[caption, typed, kept] :
             {std::tuple{"毛重", "30010.4", 30010.0}, {"包装物重量", "0.6", 1.0}}) {
            const QModelIndex cell = form->editModel()->index(0, column(*form, QString::fromUtf8(caption)));
            grid->setFocus();
            grid->setCurrentIndex(cell);
            // F2 opens the editor as an operator's key would, rather than through edit().
            pressInFocus(Qt::Key_F2);
            QWidget *editor = QApplication::focusWidget();
            QVERIFY(editor && editor != grid);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            typeIntoFocus(QString::fromUtf8(typed));
            pressInFocus(Qt::Key_Return);
            // The cell editor hands its text over once the key is handled.
            QTRY_COMPARE(SqlKit::first(QStringLiteral("select ") + QString::fromUtf8(caption) +
                                       QStringLiteral(" from ") + traits.table)
                             .toDouble(),
                         kept);
        }
        // Both typed values were accepted without a message.
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        const QList<QVariantList> stored = SqlKit::rows(
            QStringLiteral(
                "select 毛重, 皮重, 净重, 包装物重量, 另扣量, 结算重量, 单价, 金额, 备用字段7 from ") +
            traits.table);
        QStringList figures;
        // Texts are kept as they are and numbers printed with 15 digits, so 30010.0 reads "30010".
        for (const QVariant &v : stored.first())
            figures << (v.typeId() == QMetaType::QString ? v.toString()
                                                         : QString::number(v.toDouble(), 'g', 15));
        // Gross 30010 less tare 12000 is 18010; less packaging 1 and deduction 0, the settlement
        // is 18009; at 0.5 the amount is 9004.5; and 备用字段7 holds the net in words.
        QCOMPARE(figures, (QStringList{"30010", "12000", "18010", "1", "0", "18009", "0.5", "9004.5",
                                       "壹拾捌点零壹吨"}));
        // Previews the current row's ticket; the runner keeps the preview, which is exported to
        // PDF and read back as figures.
        form->previewTicket();
        Report::ReportPreview *preview = form->ticketPrinter().runner().lastPreview();
        QVERIFY(preview);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
        QString error;
        QVERIFY2(Report::ReportExport::exportPdf(preview->document(), pdf, &error), qPrintable(error));
        const QMap<QString, QString> ticket = ticketFigures(PdfFileText(pdf));
        QCOMPARE(ticket.value(QStringLiteral("gross")), QStringLiteral("30010"));
        QCOMPARE(ticket.value(QStringLiteral("net")), QStringLiteral("18010"));
        QCOMPARE(ticket.value(QStringLiteral("packaging")), QStringLiteral("1"));
        QCOMPARE(ticket.value(QStringLiteral("settlement")), QStringLiteral("18009"));
        // The amount to the fen, as the weighing screen's ticket prints it.
        QCOMPARE(ticket.value(QStringLiteral("amount")), QStringLiteral("9004.50"));
    }

    // The browsers edit the record the operator chose, whether the edit starts from the keyboard (the
    // second row chosen, 修改, → to the gross weight, a gross typed) or from the mouse (修改, then a
    // double-click on the third row's gross); "修改" marks the record that changed, and the other records
    // keep every value.
    void editsGoToTheChosenRecord_data()
    {
        // Four rows: both browsers, each with a keyboard edit and a mouse edit.
        QTest::addColumn<bool>("finishedRecords");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("unfinished, keyboard") << false << true;
        QTest::newRow("unfinished, mouse") << false << false;
        QTest::newRow("finished, keyboard") << true << true;
        QTest::newRow("finished, mouse") << true << false;
    }
    void editsGoToTheChosenRecord()
    {
        QFETCH(bool, finishedRecords);
        QFETCH(bool, keyboard);
        grant({QStringLiteral("105")});
        const BrowserTraits &traits = finishedRecords ? FinishedBrowser() : UnfinishedBrowser();
        const QString finished = finishedRecords ? QStringLiteral("是") : QStringLiteral("否");
        const QStringList tickets{QStringLiteral("T01"), QStringLiteral("T02"), QStringLiteral("T03")};
        // Three records with gross 30000, 30001 and 30002 and tare 12000, so each row is told
        // apart by its gross.
        for (int i = 0; i < tickets.size(); ++i)
            insert(traits.table,
                   {tickets.at(i), QStringLiteral("苏A%1").arg(i + 1), 30000.0 + i, 12000, finished});
        QMap<QString, QVariantMap> before;
        // Each row's stored values before the edit, keyed by ticket, to compare every column
        // afterwards.
        for (const QString &t : tickets)
            before.insert(t, storedRow(traits.table, QStringLiteral("磅单号=?"), {t}));
        auto form = openBrowser(traits);
        form->show();
        // The window must be active for clicks and key presses to reach the focus widget.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTableView *grid = form->grid();
        const int gross = column(*form, QStringLiteral("毛重"));
        // Greater than 0, so the column before the gross exists and can be the chosen cell.
        QVERIFY(gross > 0);
        // Newest first: T03, T02, T01. The second row is chosen in the column before the gross weight.
        const QModelIndex chosen = form->editModel()->index(1, gross - 1);
        grid->scrollTo(chosen);
        // Clicking the cell makes the grid the focus widget and row 1, T02, the current row.
        clickAsPerson(grid->viewport(), grid->visualRect(chosen).center());
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(cell(*form, grid->currentIndex().row(), QStringLiteral("磅单号")), QStringLiteral("T02"));
        clickAsPerson(form->button("ToolButton19")); // 修改
        QString target;
        if (keyboard) {
            target = QStringLiteral("T02");
            // Right moves from the chosen cell to the gross on the same row; typing digits then
            // starts the edit without F2.
            pressInFocus(Qt::Key_Right);
            QCOMPARE(grid->currentIndex().row(), 1);
            QCOMPARE(grid->currentIndex().column(), gross);
            typeIntoFocus(QStringLiteral("35000"));
        } else {
            target = QStringLiteral("T01");
            // Row 2 is T01, a different row from the one chosen before 修改.
            const QModelIndex other = form->editModel()->index(2, gross);
            grid->scrollTo(other);
            // The last argument makes the click a double-click, which opens an editor, so focus
            // leaves the grid.
            clickAsPerson(grid->viewport(), grid->visualRect(other).center(), true);
            QVERIFY(QApplication::focusWidget() != grid);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            typeIntoFocus(QStringLiteral("35000"));
        }
        pressInFocus(Qt::Key_Return);
        // The edit is done once focus is back on the grid and no typed value is pending.
        QTRY_VERIFY(QApplication::focusWidget() == grid && form->editModel()->pending().isEmpty());
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        for (const QString &t : tickets) {
            QVariantMap changes;
            // For the edited record, 35000 − 12000 = 23000 for both net and settlement, the
            // modification mark, and the amount figures recomputed with no price: amount 0 and its
            // text in words, and the net in words in 备用字段7.
            if (t == target)
                changes = {{QStringLiteral("毛重"), 35000.0},
                           {QStringLiteral("净重"), 23000.0},
                           {QStringLiteral("结算重量"), 23000.0},
                           {QStringLiteral("备用字段9"), QStringLiteral("修改")},
                           // The figures the weighing screen works out with them: no price, no amount.
                           {QStringLiteral("金额"), 0.0},
                           {QStringLiteral("备用字段6"), QStringLiteral("零元零角零分")},
                           {QStringLiteral("备用字段7"), QStringLiteral("贰拾叁吨")}};
            QString why;
            // rowIsAsExpected compares every stored column with the snapshot, allowing only the
            // listed changes; other tickets get an empty change set.
            QVERIFY2(rowIsAsExpected(before.value(t),
                                     storedRow(traits.table, QStringLiteral("磅单号=?"), {t}), changes, &why),
                     qPrintable(t + QStringLiteral(": ") + why));
        }
        // The grid stays on the record that was edited.
        QCOMPARE(cell(*form, grid->currentIndex().row(), QStringLiteral("磅单号")), target);
    }

    // An edit is stored with its net and settlement weight recalculated from the row as stored, whatever
    // the grid lists, on Enter, on 保存 and on moving to another row; a text that is no number is refused
    // with a message naming the field, and the row keeps what it held.
    void editsRecalculateFromTheStoredRow_data()
    {
        // Each listed caption is marked '×' in the dictionary for DICT_CZJL_first, so the grid
        // does not list it but the row still stores it.
        QTest::addColumn<QStringList>("unlisted"); // hidden from the list by the column dictionary
        QTest::addColumn<double>("storedDeduction");
        QTest::addColumn<QString>("typedColumn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("finish");      // enter, save, row
        QTest::addColumn<QVariantList>("stored"); // 毛重, 皮重, 净重, 结算重量
        QTest::addColumn<QString>("message");     // part of the one message shown; empty: none
        // T02 as stored: gross 40, tare 15, net and settlement 25.
        const QVariantList unchanged{40.0, 15.0, 25.0, 25.0};
        // A remark edit changes no weight, even with the tare or gross not listed.
        QTest::newRow("tare unlisted, remark, Enter") << QStringList{"皮重"} << 0.0 << "备注"
                                                      << "改"
                                                      << "enter" << unchanged << "";
        QTest::newRow("gross unlisted, remark, Enter") << QStringList{"毛重"} << 0.0 << "备注"
                                                       << "改"
                                                       << "enter" << unchanged << "";
        // The gross 50 less the stored tare 15 gives 35, although the tare is not listed.
        QTest::newRow("tare unlisted, gross, 保存") << QStringList{"皮重"} << 0.0 << "毛重"
                                                    << "50"
                                                    << "save" << QVariantList{50.0, 15.0, 35.0, 35.0} << "";
        QTest::newRow("gross, another row") << QStringList{} << 0.0 << "毛重"
                                            << "50"
                                            << "row" << QVariantList{50.0, 15.0, 35.0, 35.0} << "";
        QTest::newRow("tare, Enter") << QStringList{} << 0.0 << "皮重"
                                     << "20"
                                     << "enter" << QVariantList{40.0, 20.0, 20.0, 20.0} << "";
        // Net and settlement are worked out and stored even though neither is listed: 45 − 15 =
        // 30.
        QTest::newRow("net and settlement unlisted, gross, Enter")
            << QStringList{"净重", "结算重量"} << 0.0 << "毛重"
            << "45"
            << "enter" << QVariantList{45.0, 15.0, 30.0, 30.0} << "";
        // The stored deduction 2 counts although it is not listed: net 50 − 15 = 35, settlement
        // 33.
        QTest::newRow("deduction unlisted counts as stored")
            << QStringList{"另扣量"} << 2.0 << "毛重"
            << "50"
            << "enter" << QVariantList{50.0, 15.0, 35.0, 33.0} << "";
        // nan, inf and a twenty-digit number are refused with a message naming the field.
        QTest::newRow("nan, Enter") << QStringList{} << 0.0 << "毛重"
                                    << "nan"
                                    << "enter" << unchanged << "毛重";
        QTest::newRow("inf, 保存") << QStringList{} << 0.0 << "皮重"
                                   << "inf"
                                   << "save" << unchanged << "皮重";
        QTest::newRow("twenty digits, another row") << QStringList{} << 0.0 << "毛重"
                                                    << "99999999999999999999"
                                                    << "row" << unchanged << "毛重";
        // Tare 45 above the stored gross 40, with the gross not listed, is refused on the net.
        QTest::newRow("tare above gross, 保存") << QStringList{"毛重"} << 0.0 << "皮重"
                                                << "45"
                                                << "save" << unchanged << "净重不能为负数";
    }
    void editsRecalculateFromTheStoredRow()
    {
        QFETCH(QStringList, unlisted);
        QFETCH(double, storedDeduction);
        QFETCH(QString, typedColumn);
        QFETCH(QString, typed);
        QFETCH(QString, finish);
        QFETCH(QVariantList, stored);
        QFETCH(QString, message);
        grant({QStringLiteral("105")});
        for (const QString &c : unlisted)
            SqlKit::exec(QStringLiteral("update dict_sz set bz='×' where bm='DICT_CZJL_first' and jdywmc=?"),
                         {c});
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("否")});
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T02"), QStringLiteral("苏A2"), 40, 15, QStringLiteral("否")});
        // T02 gets the row's deduction, with its settlement reduced to match, so the stored row
        // starts consistent.
        SqlKit::exec(
            QStringLiteral("update DICT_CZJL_first set 另扣量=?, 结算重量=净重-? where 磅单号='T02'"),
            {storedDeduction, storedDeduction});
        auto form = openBrowser(UnfinishedBrowser());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Each unlisted caption is really absent from the grid's header.
        for (const QString &c : unlisted)
            QCOMPARE(column(*form, c), -1);
        QTest::mouseClick(form->button("ToolButton19"), Qt::LeftButton);
        QTableView *grid = form->grid();
        // Row 0 is T02, the newest record.
        const QModelIndex cellIndex = form->editModel()->index(0, column(*form, typedColumn)); // T02, newest
        grid->setFocus();
        grid->setCurrentIndex(cellIndex);
        MessageLayer::clearShown();
        pressInFocus(Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(typed);
        // The three ways an edit ends: Enter in the editor; ToolButton8, 保存; or a click on row 1,
        // T01, in the same column.
        if (finish == QLatin1String("enter")) {
            pressInFocus(Qt::Key_Return);
        } else if (finish == QLatin1String("save")) {
            QTest::mouseClick(form->button("ToolButton8"), Qt::LeftButton);
        } else {
            const QModelIndex other = form->editModel()->index(1, cellIndex.column());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(other).center());
        }
        // Enter hands the editor's text over once the key is handled, and the editor closes then; a
        // refused value keeps its editor open on 保存.
        QTRY_VERIFY(!MessageLayer::shown().isEmpty() ||
                    (QApplication::focusWidget() == grid && form->editModel()->pending().isEmpty()));
        const QList<QVariantList> row = SqlKit::rows(QStringLiteral(
            "select 毛重, 皮重, 净重, 结算重量, 备注 from DICT_CZJL_first where 磅单号='T02'"));
        QVariantList weights;
        for (int i = 0; i < 4; ++i)
            weights << row.first().value(i).toDouble();
        // All four weights as stored; refused rows keep the unchanged values.
        QCOMPARE(weights, stored);
        if (message.isEmpty()) {
            QCOMPARE(MessageLayer::shownTexts(), QStringList());
            // A remark edit must also store the typed text.
            if (typedColumn == QStringLiteral("备注"))
                QCOMPARE(row.first().value(4).toString(), typed);
        } else {
            QCOMPARE(MessageLayer::shown().size(), 1);
            QVERIFY2(MessageLayer::shownTexts().first().contains(message),
                     qPrintable(MessageLayer::shownTexts().first()));
            // Refused, not lost: the typed text is still there to be corrected.
            QCOMPARE(form->editModel()->pending().value(typedColumn), typed);
        }
        // The other row is untouched.
        QCOMPARE(
            SqlKit::rows(QStringLiteral("select 毛重, 皮重, 净重 from DICT_CZJL_first where 磅单号='T01'"))
                .first()
                .value(2)
                .toDouble(),
            20.0);
    }

    // The one number rule through every number column the browsers store.
    void numberTextsInEveryNumberColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        // Non-finite values, values that are too large, full-width digits and a decimal comma are
        // all refused.
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("-inf") << "-inf" << false << 0.0;
        QTest::newRow("1e20") << "1e20" << false << 0.0;
        QTest::newRow("twenty digits") << "99999999999999999999" << false << 0.0;
        QTest::newRow("full-width digits") << "１２３" << false << 0.0;
        QTest::newRow("decimal comma") << "12,5" << false << 0.0;
        // An empty text is stored as 0, and blanks around a number are ignored.
        QTest::newRow("empty is 0") << "" << true << 0.0;
        QTest::newRow("blanks around") << " 5 " << true << 5.0;
        // Twelve integer digits with one decimal fit the column and are accepted.
        QTest::newRow("twelve digits") << "999999999999.5" << true << 999999999999.5;
    }
    void numberTextsInEveryNumberColumn()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 0, QStringLiteral("否")});
        // The single record's key, which storeEdit uses to find the row.
        const QVariant key = SqlKit::first(QStringLiteral("select 流水号 from DICT_CZJL_first"));
        // The table's own field list, so every number column of the real schema is tried, not a
        // fixed list.
        const QSqlRecord real = DM().mainConnect().record(QStringLiteral("DICT_CZJL_first"));
        // A station weighing to one decimal, so that the largest weight keeps its decimal.
        CalcRules rules;
        rules.weightDecimals = 1;
        // The net is KLargest − 0.9 = 999999999999.0, the largest consistent net at one decimal.
        constexpr double Tare = 0.9;
        constexpr double Net = KLargest - Tare;
        for (int c = 0; c < real.count(); ++c) {
            const QString name = real.fieldName(c);
            if (!isNumberColumn(name))
                continue;
            // Each column starts from the same consistent weights, so one column's result cannot
            // affect the next.
            SqlKit::exec(
                QStringLiteral("update DICT_CZJL_first set 毛重=?, 皮重=?, 另扣量=0, 包装物重量=0, 净重=?, "
                               "结算重量=?"),
                {KLargest, Tare, Net, Net});
            // Other number columns start at 7, so a refused edit can be seen to keep 7.
            if (!isWeightColumn(name))
                SqlKit::exec(QStringLiteral("update DICT_CZJL_first set ") + name + QStringLiteral("=7"));
            const QString select = QStringLiteral("select ") + name + QStringLiteral(" from DICT_CZJL_first");
            const double before = SqlKit::first(select).toDouble();
            // One text stored into one column through storeEdit; the returned message is empty
            // when stored.
            const QString message = storeEdit(DM().mainConnect(), QStringLiteral("DICT_CZJL_first"), key,
                                              {{name, text}}, false, rules);
            const QVariant stored = SqlKit::first(select);
            // No column is ever left null, whether the edit was accepted or refused.
            QVERIFY2(!stored.isNull(), qPrintable(name));
            // A deduction above the net is a record that does not add up: refused, naming it.
            const bool deduction = name == QStringLiteral("包装物重量") || name == QStringLiteral("另扣量");
            // A deduction above the net is refused: "999999999999.5" in 另扣量 or 包装物重量 exceeds the
            // net of 999999999999.0.
            if (!accepted || (deduction && value > Net)) {
                QVERIFY2(message.contains(name), qPrintable(name + QStringLiteral(": ") + message));
                QCOMPARE(stored.toDouble(), before);
                continue;
            }
            QVERIFY2(message.isEmpty(), qPrintable(name + QStringLiteral(": ") + message));
            // Net and settlement are recomputed from the stored weights, so the typed value never
            // reaches them.
            if (name == QStringLiteral("净重") || name == QStringLiteral("结算重量"))
                QCOMPARE(stored.toDouble(), Net); // recalculated from the stored weights, whatever was typed
            else
                QVERIFY2(qFuzzyCompare(1 + stored.toDouble(), 1 + value), qPrintable(name));
        }
    }

    // Rights per browser: 105 shows 修改 and 保存 in both; 106 does nothing in the unfinished browser
    // and in the finished one shows 修改 with the weights locked unless 105 is also granted; 107
    // shows delete in the unfinished browser, and 107 with 108 in the finished one.
    void rights_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("editVisible");
        QTest::addColumn<bool>("weightsEditable");
        QTest::addColumn<bool>("deleteVisible");
        QTest::newRow("unfinished, none") << false << QStringList() << false << false << false;
        QTest::newRow("unfinished, 105") << false << QStringList{"105"} << true << true << false;
        QTest::newRow("unfinished, 106 is not its right")
            << false << QStringList{"106"} << false << false << false;
        QTest::newRow("unfinished, 107") << false << QStringList{"107"} << false << false << true;
        QTest::newRow("finished, none") << true << QStringList() << false << false << false;
        QTest::newRow("finished, 105") << true << QStringList{"105"} << true << true << false;
        QTest::newRow("finished, 106 locks weights") << true << QStringList{"106"} << true << false << false;
        QTest::newRow("finished, 105 and 106") << true << QStringList{"105", "106"} << true << true << false;
        QTest::newRow("finished, 107 and 108") << true << QStringList{"107", "108"} << false << false << true;
    }
    void rights()
    {
        QFETCH(bool, finished);
        QFETCH(QStringList, granted);
        QFETCH(bool, editVisible);
        QFETCH(bool, weightsEditable);
        QFETCH(bool, deleteVisible);
        grant(granted);
        // The record goes into the table of the browser being opened.
        const QString table = finished ? QStringLiteral("DICT_CZJL") : QStringLiteral("DICT_CZJL_first");
        insert(table, {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")});
        auto form = openBrowser(finished ? FinishedBrowser() : UnfinishedBrowser());
        // ToolButton19 is 修改, ToolButton8 保存 and ToolButton6 the delete button; isVisibleTo checks
        // visibility without showing the form.
        QCOMPARE(form->button("ToolButton19")->isVisibleTo(form.get()), editVisible);
        QCOMPARE(form->button("ToolButton8")->isVisibleTo(form.get()), editVisible);
        QCOMPARE(form->button("ToolButton6")->isVisibleTo(form.get()), deleteVisible);
        if (editVisible) {
            // Editing must start before the flags reflect what the rights allow.
            form->startEditing();
            for (const QString &weight :
                 {QStringLiteral("毛重"), QStringLiteral("皮重"), QStringLiteral("净重")}) {
                const QModelIndex i = form->editModel()->index(0, column(*form, weight));
                QCOMPARE(bool(form->editModel()->flags(i) & Qt::ItemIsEditable), weightsEditable);
            }
            const QModelIndex date = form->editModel()->index(0, column(*form, QStringLiteral("称重日期")));
            // The weighing date is editable only among unfinished records.
            QCOMPARE(bool(form->editModel()->flags(date) & Qt::ItemIsEditable), !finished);
        }
    }

    // The second build: 修改 and 保存 of the finished records only with 105, and 修改 locks no column.
    void plainEdition_data()
    {
        // The Plain edition's visibility rows: 105 alone shows 修改 and 保存, and 106 alone shows
        // nothing.
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("editVisible");
        QTest::newRow("unfinished, 105") << false << QStringList{"105"} << true;
        QTest::newRow("finished, 105") << true << QStringList{"105"} << true;
        QTest::newRow("finished, 106 shows nothing") << true << QStringList{"106"} << false;
        QTest::newRow("finished, 105 and 106") << true << QStringList{"105", "106"} << true;
    }
    void plainEdition()
    {
        QFETCH(bool, finished);
        QFETCH(QStringList, granted);
        QFETCH(bool, editVisible);
        // Set before the form is built, so its rights are applied under Plain.
        setEdition(Edition::Plain);
        grant(granted);
        const QString table = finished ? QStringLiteral("DICT_CZJL") : QStringLiteral("DICT_CZJL_first");
        insert(table, {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")});
        auto form = openBrowser(finished ? FinishedBrowser() : UnfinishedBrowser());
        QCOMPARE(form->button("ToolButton19")->isVisibleTo(form.get()), editVisible);
        QCOMPARE(form->button("ToolButton8")->isVisibleTo(form.get()), editVisible);
        if (editVisible) {
            MessageLayer::clearShown();
            form->startEditing(); // no row chosen: no question, the grid opens at once
            QVERIFY(MessageLayer::shown().isEmpty());
            QCOMPARE(form->lastEditCommand(), BrowserEditCommand::Edit);
            for (const QString &name :
                 {QStringLiteral("毛重"), QStringLiteral("皮重"), QStringLiteral("净重"),
                  QStringLiteral("称重日期"), QStringLiteral("磅单号")}) {
                const QModelIndex i = form->editModel()->index(0, column(*form, name));
                // In the Plain edition 修改 locks nothing: the weights, the date and even the ticket
                // number are editable.
                QVERIFY2(form->editModel()->flags(i) & Qt::ItemIsEditable, qPrintable(name));
            }
        }
        // Restored here as well as in cleanup, so later checks in the same function run under
        // Full.
        setEdition(Edition::Full);
    }

    void deletes_data()
    {
        QTest::addColumn<QStringList>("granted");
        // The unfinished X record in DICT_CZJL gets T02's 流水号.
        QTest::addColumn<bool>("unfinishedTwin"); // dict_czjl holds T02's 流水号 as unfinished
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("message");
        // With 107 the three selected rows are deleted, leaving only T01.
        QTest::newRow("107 removes every selected row")
            << QStringList{"107"} << false << 1 << "数据删除成功！";
        // With 108 and no twin nothing is deleted and all 4 stay; with the twin 3 stay.
        QTest::newRow("108 without an unfinished twin") << QStringList{"108"} << false << 4 << "没有删除";
        QTest::newRow("108 with an unfinished twin") << QStringList{"108"} << true << 3 << "没有删除";
    }
    void deletes()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, unfinishedTwin);
        QFETCH(int, left);
        QFETCH(QString, message);
        grant(granted);
        // T01 to T04, all finished, in the unfinished table.
        for (int i = 1; i <= 4; ++i)
            insert(QStringLiteral("DICT_CZJL_first"),
                   {QStringLiteral("T0%1").arg(i), QStringLiteral("苏A%1").arg(i), 30, 10,
                    QStringLiteral("是")});
        if (unfinishedTwin) {
            insert(QStringLiteral("DICT_CZJL"),
                   {QStringLiteral("X"), QStringLiteral("X"), 1, 0, QStringLiteral("否")});
            // Every DICT_CZJL row, which here is only X, takes T02's 流水号.
            SqlKit::exec(QStringLiteral(
                "update DICT_CZJL set 流水号=(select 流水号 from DICT_CZJL_first where 磅单号='T02')"));
        }
        auto form = openBrowser(UnfinishedBrowser());
        QCOMPARE(form->list()->rowCount(), 4);
        // Newest first: T04, T03, T02 selected, T01 left out.
        for (int row = 0; row < 3; ++row)
            form->grid()->selectionModel()->select(form->editModel()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        MessageLayer::clearShown();
        form->deleteSelected();
        QCOMPARE(form->lastEditCommand(), BrowserEditCommand::Delete);
        QCOMPARE(SqlKit::first(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt(), left);
        // value(0) gives an empty text when no message was shown, and the contains check then
        // fails with it printed.
        QVERIFY2(MessageLayer::shownTexts().value(0).contains(message),
                 qPrintable(MessageLayer::shownTexts().value(0)));
        // Relisted by the last condition.
        QCOMPARE(form->list()->rowCount(), left);
    }

    // After a delete the list is the last condition's again; after a refresh it is every record.
    void aDeleteRelistsTheConditionUntilARefresh()
    {
        grant({QStringLiteral("107")});
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏B2"), 30, 10, QStringLiteral("是")});
        for (const QString &ticket : {QStringLiteral("T02"), QStringLiteral("T03"), QStringLiteral("T04")})
            insert(QStringLiteral("DICT_CZJL_first"),
                   {ticket, QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")});
        int plateRow = -1;
        // Finds the dialog's row for 车号 so the runner can type a plate into it; the last match
        // wins, and -1 remains if there is none.
        for (int i = 0; i < QueryConditions::fieldRows().size(); ++i)
            if (QueryConditions::fieldRows().at(i).column == QStringLiteral("车号"))
                plateRow = i;
        ModalRunner::setRunner([plateRow](QDialog &d) {
            if (auto *dialog = qobject_cast<QueryConditionsForm *>(&d)) {
                dialog->switchTimeFrom1();
                // Lists only plate 苏A1, which is T02 to T04.
                dialog->setBoxText(plateRow, QStringLiteral("苏A1"));
                dialog->applyConditions();
            }
            return d.result();
        });
        WeighingBrowserForm form(UnfinishedBrowser());
        form.applyRights();
        // findRecords goes through the runner, so the list holds the three 苏A1 records.
        form.findRecords();
        QCOMPARE(form.list()->rowCount(), 3);
        const auto deleteFirstRow = [&form] {
            // ClearAndSelect replaces any previous selection with row 0.
            form.grid()->selectionModel()->select(form.editModel()->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
            form.deleteSelected();
        };
        deleteFirstRow();
        QCOMPARE(form.list()->rowCount(), 2);
        // After the delete the list is still filtered: two rows, both 苏A1.
        QCOMPARE(cell(form, 0, QStringLiteral("车号")), QStringLiteral("苏A1"));

        // The refresh lists every remaining record: T01 and the two 苏A1 ones.
        form.refreshList();
        QCOMPARE(form.list()->rowCount(), 3);
        deleteFirstRow();
        // The second delete removed one more record, and the list shows what is left.
        QCOMPARE(SqlKit::first(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt(), 2);
        QCOMPARE(form.list()->rowCount(), 2);
    }

    void nothingCrashesWithoutRows()
    {
        // Rights to edit and delete are granted, so the commands run their own checks rather than
        // being hidden.
        grant({QStringLiteral("105"), QStringLiteral("107")});
        // The conditions are never asked, so the list has no rows and no row is current.
        WeighingBrowserForm form(FinishedBrowser());
        form.applyRights();
        QCOMPARE(form.currentRow(), -1);
        MessageLayer::clearShown();
        form.startEditing();
        form.deleteSelected();
        form.previewTicket();
        form.recalculateRow();
        form.save();
        form.goToFirst();
        form.goToPrevious();
        form.goToNext();
        form.goToLast();
        // Column 0 and column 99, which is outside any list, must both be handled without rows.
        form.sortByTitle(0);
        form.sortByTitle(99);
        // Exactly three messages in this order; all the other commands stay silent.
        QCOMPARE(MessageLayer::shownTexts(),
                 (QStringList{QStringLiteral("请选择修改记录数据!！"), QStringLiteral("请选择称重数据记录！"),
                              QStringLiteral("请选择称重数据记录！")}));
    }

    void titleClicksSortInTheDatabase()
    {
        // Plates 苏B, 苏C and 苏A with gross weights 30, 25 and 40, so plate order and weight order
        // differ from the insert order.
        for (const Record &r :
             {Record{QStringLiteral("T01"), QStringLiteral("苏B"), 30, 10, QStringLiteral("是")},
              Record{QStringLiteral("T02"), QStringLiteral("苏C"), 25, 0, QStringLiteral("是")},
              Record{QStringLiteral("T03"), QStringLiteral("苏A"), 40, 12, QStringLiteral("是")}})
            insert(QStringLiteral("DICT_CZJL_first"), r);
        auto form = openBrowser(UnfinishedBrowser());
        const int plate = column(*form, QStringLiteral("车号"));
        const int weight = column(*form, QStringLiteral("毛重"));
        QCOMPARE(cell(*form, 0, QStringLiteral("车号")), QStringLiteral("苏A")); // newest first
        const int before = form->list()->statementsRun();
        // Clicks 5 pixels into the plate column's header section, as an operator does.
        QTest::mouseClick(form->grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(form->grid()->horizontalHeader()->sectionViewportPosition(plate) + 5, 5));
        QCOMPARE(form->LastSortColumn(), QStringLiteral("车号"));
        // More statements were run, so the sort happened in the database and not in the view.
        QVERIFY(form->list()->statementsRun() > before);
        QCOMPARE(cell(*form, 0, QStringLiteral("车号")), QStringLiteral("苏A"));
        QCOMPARE(cell(*form, 2, QStringLiteral("车号")), QStringLiteral("苏C"));
        // Sorting the same column again clears the last sort column and reverses the order: 苏C
        // comes first.
        form->sortByTitle(plate);
        QCOMPARE(form->LastSortColumn(), QString());
        QCOMPARE(cell(*form, 0, QStringLiteral("车号")), QStringLiteral("苏C"));
        QCOMPARE(cell(*form, 2, QStringLiteral("车号")), QStringLiteral("苏A"));
        form->sortByTitle(weight);
        QCOMPARE(form->LastSortColumn(), QStringLiteral("毛重"));
        // Gross ascending puts T02's 25 first.
        QCOMPARE(cell(*form, 0, QStringLiteral("毛重")).toDouble(), 25.0);
        // The row's key still names the row after sorting.
        QCOMPARE(form->keyOfRow(0),
                 SqlKit::first(QStringLiteral("select 流水号 from DICT_CZJL_first where 磅单号='T02'")));
    }

    void exportFileNames_data()
    {
        // Index into GridExport::filters: 0 xls, 1 txt, 2 csv, 3 htm, 4 rtf.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The filter's extension is appended unless the name already ends with it in any case:
        // a.csv becomes a.csv.xls, while b.XLS is kept.
        QTest::newRow("xls") << 0 << "a.csv"
                             << "a.csv.xls";
        QTest::newRow("xls as chosen") << 0 << "b.XLS"
                                       << "b.XLS";
        QTest::newRow("txt") << 1 << "c"
                             << "c.txt";
        QTest::newRow("csv") << 2 << "d.csv"
                             << "d.csv";
        QTest::newRow("htm") << 3 << "e.html"
                             << "e.html.htm";
        QTest::newRow("rtf") << 4 << "f"
                             << "f.rtf";
    }
    void exportFileNames()
    {
        QFETCH(int, filter);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")});
        auto form = openBrowser(UnfinishedBrowser());
        // Queues the name and filter that the next file dialog answers with.
        MessageLayer::queueFileName(m_folder->filePath(chosen), GridExport::filters().at(filter));
        form->exportList();
        QVERIFY2(QFile::exists(m_folder->filePath(written)), qPrintable(written));
        // The text export holds the data but not the hidden key column's title.
        if (filter == 1) {
            const QByteArray text = m_folder->readFile(written);
            QVERIFY(text.contains("T01"));
            QVERIFY(!text.contains(keyTitle().toUtf8()));
        }
    }

    // The list prints through the copied list template; the PDF holds its title, the plate and the
    // weights at three decimals.
    void listPrintsThroughItsTemplate()
    {
        // Gross 35.42 less tare 12.1 gives the net 23.32, printed as 23.320.
        insert(QStringLiteral("DICT_CZJL_first"),
               {QStringLiteral("T01"), QStringLiteral("苏A12345"), 35.42, 12.1, QStringLiteral("是")});
        auto form = openBrowser(UnfinishedBrowser());
        form->previewList();
        // The preview was built and kept by the grid's report runner.
        QVERIFY(form->gridReportRunner().lastPreview());
        QCOMPARE(form->gridReportRunner().filePath(), listTemplatePath());
        const QString pdf = m_folder->filePath(QStringLiteral("list.pdf"));
        QString error;
        // prepare builds the report again for the PDF export.
        QVERIFY2(Report::ReportExport::exportPdf(form->gridReportRunner().prepare(), pdf, &error),
                 qPrintable(error));
        const QString text = pdfText(pdf);
        for (const QString &expected :
             {QStringLiteral("车号--毛皮净称重记录明细报表"), QStringLiteral("苏A12345"),
              QStringLiteral("35.420"), QStringLiteral("23.320")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
    }

    // The list's print format is designed only by an operator who may edit print formats.
    void printFormatDesignNeedsItsRight_data()
    {
        // Function rights granted and the menu rights text put into CurRights.
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<QString>("menus");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no right") << QStringList() << QString() << false;
        QTest::newRow("105 is not it")
            << QStringList{QStringLiteral("105")} << QStringLiteral(",B3,B4") << false;
        // Function 109 alone or a menu text containing D9 lets the designer open; 105 and B3,B4 do
        // not.
        QTest::newRow("ticket format right") << QStringList{QStringLiteral("109")} << QString() << true;
        QTest::newRow("report design menu") << QStringList() << QStringLiteral(",B3,D9") << true;
    }

    void printFormatDesignNeedsItsRight()
    {
        QFETCH(QStringList, functions);
        QFETCH(QString, menus);
        QFETCH(bool, opens);
        grant(functions);
        Shared().CurRights = menus;
        auto form = openBrowser(UnfinishedBrowser());
        MessageLayer::clearShown();
        form->designListPrint();
        // Either the designer opens or one message is shown, never both.
        QCOMPARE(form->gridReportRunner().lastDesigner() != nullptr, opens);
        QCOMPARE(MessageLayer::shown().isEmpty(), opens);
        // Closed so the designer window does not outlive the test.
        if (form->gridReportRunner().lastDesigner())
            form->gridReportRunner().lastDesigner()->close();
    }

    // 筛选 chooses among the browser's own columns; the browser lists what was chosen, and a ticket
    // reprinted afterwards reads the same columns.
    void chosenColumnsAreListedByTheBrowser()
    {
        insert(QStringLiteral("DICT_CZJL"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30, 10, QStringLiteral("是")});
        auto form = openBrowser(FinishedBrowser());
        QCOMPARE(cell(*form, 0, QStringLiteral("车号")), QStringLiteral("苏A1"));
        bool chooserOpened = false;
        // Hides 车号 in the chooser and applies it, then rejects the dialog; the applied choice
        // takes effect all the same.
        ModalRunner::setRunner([&chooserOpened](QDialog &d) {
            if (auto *chooser = qobject_cast<ColumnChooserForm *>(&d)) {
                chooserOpened = true;
                chooser->setCurrentRow(chooser->rowOf(QStringLiteral("车号")));
                chooser->toggleColumnShown();
                chooser->applyColumns();
            }
            d.reject();
            return d.result();
        });
        form->show();
        // ToolButton12 opens the chooser through the runner.
        QTest::mouseClick(form->button("ToolButton12"), Qt::LeftButton);
        QVERIFY(chooserOpened);
        QCOMPARE(column(*form, QStringLiteral("车号")), -1);
        QVERIFY(column(*form, QStringLiteral("磅单号")) >= 0);
        // After the choice the list is empty until it is listed again.
        QCOMPARE(form->list()->rowCount(), 0);
        // The columns the browser selects no longer include 车号.
        QVERIFY(!form->listSource().columns.contains(QStringLiteral("车号")));

        // ToolButton13 lists the records again with the chosen columns.
        QTest::mouseClick(form->button("ToolButton13"), Qt::LeftButton);
        QCOMPARE(form->list()->rowCount(), 1);
        QCOMPARE(cell(*form, 0, QStringLiteral("磅单号")), QStringLiteral("T01"));
        QCOMPARE(column(*form, QStringLiteral("车号")), -1);
        // The ticket is built from the browser's own column list, so its data has no 车号 field.
        form->previewTicket();
        const Report::ReportData &data = form->ticketPrinter().runner().data();
        QCOMPARE(data.rowCount(), 1);
        QCOMPARE(data.value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("T01"));
        QVERIFY(!data.fields.contains(QStringLiteral("车号")));
    }

    void ticketReprintedFromARow()
    {
        // A tonne station with two decimals, amounts to the fen: the row's figures print as the weighing
        // screen's ticket prints them.
        m_folder->setSetting(QStringLiteral("0404"), QStringLiteral("2"));
        m_folder->setSetting(QStringLiteral("0413"), QStringLiteral("3"));
        insert(QStringLiteral("DICT_CZJL"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30.4, 10, QStringLiteral("是")});
        insert(QStringLiteral("DICT_CZJL"),
               {QStringLiteral("T02"), QStringLiteral("苏A2"), 31, 10, QStringLiteral("是")});
        // Both rows get price 2.5 and amount 51.
        SqlKit::exec(QStringLiteral("update DICT_CZJL set 单价 = 2.5, 金额 = 51"));
        auto form = openBrowser(FinishedBrowser());
        // Newest first, T02 is row 0, so one step takes the current row to T01.
        form->goToNext(); // the second row: T01
        form->previewTicket();
        const Report::ReportData &data = form->ticketPrinter().runner().data();
        QCOMPARE(data.rowCount(), 1);
        QCOMPARE(data.value(0, QStringLiteral("磅单号")).toString(), QStringLiteral("T01"));
        // The figures come out with two decimals: 30.4 reads "30.40", and the net 30.4 − 10 reads
        // "20.40".
        QCOMPARE(data.value(0, QStringLiteral("毛重")).toString(), QStringLiteral("30.40"));
        QCOMPARE(data.value(0, QStringLiteral("皮重")).toString(), QStringLiteral("10.00"));
        QCOMPARE(data.value(0, QStringLiteral("净重")).toString(), QStringLiteral("20.40"));
        QCOMPARE(data.value(0, QStringLiteral("金额")).toString(), QStringLiteral("51.00"));
        QVERIFY(form->ticketPrinter().runner().lastPreview());
    }

    // A row's ticket under a stored template name that is no plain file name previews through the default
    // template, and the operator is told once for the browser's opening, naming the stored value.
    void aRowsTicketTellsOfARefusedTemplateName()
    {
        // A template name with a path in it is refused, and the default 过称单 template is used.
        m_folder->setSetting(QStringLiteral("0401"), QStringLiteral("../x"));
        // A file matching the refused name, so the preview would show if it were read.
        m_folder->writeFile(QStringLiteral("x.rmf"), "\x01\x02 not this station's ticket");
        insert(QStringLiteral("DICT_CZJL"),
               {QStringLiteral("T01"), QStringLiteral("苏A1"), 30000, 12000, QStringLiteral("是")});
        // The exact message, naming the stored value and the default template's full path.
        const QString told =
            QStringLiteral("磅单类型及名称不能用作磅单格式文件的文件名：文件名“../x”不能含有路径"
                           "（/、\\ 或 :）。磅单按默认格式 %1 打印。")
                .arg(m_folder->filePath(QStringLiteral("Report/过称单.rmf")));
        // Two openings with two previews each: the message is shown on the first preview of each
        // opening and not on the second.
        for (int opening = 0; opening < 2; ++opening) {
            auto form = openBrowser(FinishedBrowser());
            // N5 is the action that previews a row's ticket.
            auto *ticket = form->findChild<QAction *>(QStringLiteral("N5"));
            QVERIFY(ticket);
            for (int print = 0; print < 2; ++print) {
                MessageLayer::clearShown();
                ticket->trigger();
                QCOMPARE(MessageLayer::shownTexts(), print == 0 ? QStringList{told} : QStringList{});
                QVERIFY(form->ticketPrinter().runner().lastPreview());
                // The document comes from the default template whatever the stored name says.
                QCOMPARE(form->ticketPrinter().runner().lastPreview()->document().name,
                         QStringLiteral("过称单"));
                // Each preview is closed before the next one is triggered.
                form->ticketPrinter().runner().lastPreview()->close();
            }
        }
    }
};

// Creates the QApplication the widget tests need and runs every private slot, with init and
// cleanup around each one.
QTEST_MAIN(TestWeighingBrowser)
#include "test_weighingbrowser.moc"

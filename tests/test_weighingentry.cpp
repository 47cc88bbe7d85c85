/*
 * Drives the weighing screen the way an operator would and then checks what the database holds.
 * Each case gets a fresh WeighingStation in init and opens the screen through open(). It then
 * works the screen with helpers that click widgets by object name, type into the focused widget,
 * write the indicator display and press tool buttons. Results are read back through records() and
 * planRow(), which turn DICT_CZJL_first and dict_jhgl rows into space-separated text, and through
 * the messages MessageLayer recorded. Ticket prints land in m_printed instead of a printer, and
 * modal dialogs are answered by runners set on ModalRunner; cleanup removes the runner, the screen
 * and then the station.
 */
#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/lookuplist.h"
#include "frame/sharedstate.h"
#include "platform/textcodec.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "statementtrace.h"
#include "typing.h"
#include "weighing/records/recordlist.h"
#include "weighing/records/screensettings.h"
#include "weighing/records/ticketprinting.h"
#include "weighing/records/weighingcalc.h"
#include "weighing/screen/storedtareform.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include <sqlite3.h>

using R = WeighingStation;

// The entry being weighed, as an operator works it on the screen: keys typed into the focused field,
// clicks, readings in the 1# display, a second station on the same database. Every case checks the
// rows the database holds afterwards.
class TestWeighingEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<WeighingStation> m_rig;
    // Set only by open(), so every helper that goes through f() needs open() to have run first in
    // the case.
    std::unique_ptr<WeighingScreen> m_form;
    // Every document the replaced print function received, in order; init empties it so each case
    // counts only its own prints.
    QVector<Report::ReportDocument> m_printed;

    WeighingScreen &f() { return *m_form; }
    // Assigning to m_form destroys any screen opened before, so a case opens once, after its
    // settings and rows are in place, because the screen is built from them.
    void open()
    {
        m_form = m_rig->openScreen();
        R::stopTimers(*m_form);
        // Each document is stored and true is returned, so printing buttons finish without a
        // printer; withoutAPrinterTheMessageSaysWhereToSetOne clears the function again to reach
        // the screen's own path.
        m_form->ticketPrinter().setPrintFunction([this](const Report::ReportDocument &doc, QString *) {
            m_printed << doc;
            return true;
        });
    }
    static QString first(const QString &sql, const QVariantList &binds = {}) { return R::first(sql, binds); }
    QLineEdit *edit(const char *name) { return R::edit(f(), name); }
    // A combo box is read by its current text as it stands; any other name must be a line edit,
    // whose text is trimmed.
    QString shown(const char *name)
    {
        if (auto *box = f().findChild<QComboBox *>(QLatin1String(name)))
            return box->currentText();
        return edit(name)->text().trimmed();
    }
    // A click into the field, as a person gives it the focus.
    void clickInto(const char *name)
    {
        QWidget *target = f().findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(target, name);
        // An editable combo box is clicked through its line edit, the widget that then has the
        // focus and takes the typed keys.
        if (auto *box = qobject_cast<QComboBox *>(target))
            target = box->lineEdit();
        QTest::mouseClick(target, Qt::LeftButton);
    }
    void click(const char *button)
    {
        auto *b = f().findChild<QAbstractButton *>(QLatin1String(button));
        // A missing or hidden button fails the check, so a case cannot press a tool button the
        // screen keeps out of view.
        QVERIFY2(b && b->isVisible(), button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The plate typed over whatever the field holds, then Enter.
    void plate(const QString &text)
    {
        clickInto("db_biahao");
        // Selecting all first makes the typed plate replace the field's text instead of adding to
        // it; Enter then sets off the look-up that thePlateIsLookedUpOncePerChange counts.
        R::plate(f())->lineEdit()->selectAll();
        typeIntoFocus(text);
        pressInFocus(Qt::Key_Return);
    }
    void typeInto(const char *name, const QString &text)
    {
        clickInto(name);
        // Same select-all as plate(), but no Enter is pressed, so the focus stays in the field
        // after typing.
        edit(name)->selectAll();
        typeIntoFocus(text);
    }
    // The indicator shows `weight` and the operator presses 取重量.
    void take(const QString &weight)
    {
        // The display is written directly, then rb_qzl takes whatever it shows, number or not, as
        // aDisplayThatIsNoNumberIsNotTaken relies on.
        edit("Edit14")->setText(weight);
        click("rb_qzl");
    }
    void save() { click("ToolButton8"); }
    void expectNoMessage()
    {
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
    }
    void pickPlan(const QString &task) { R::pickPlan(f(), task); }
    void addPlan(const QString &task, double quantity, double done)
    {
        // The plan number is JH followed by the task, so T-01 becomes JHT-01 as
        // aPlanIsCreditedOnceWhenChosen reads back; every plan starts as not finished.
        m_rig->exec(
            QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量, 货物名称) "
                           "values (?, ?, '否', ?, ?, '煤')"),
            {QStringLiteral("JH") + task, task, quantity, done});
    }
    // "车号 毛重 皮重 净重 是否完成 任务号" for each record, in ticket order.
    static QString cellText(const QVariant &v)
    {
        // Null becomes empty, and anything that parses as a number is rewritten with up to 15
        // significant digits, so 30000.0 and '30000' both read 30000; other text is only trimmed.
        if (v.isNull())
            return {};
        bool isNumber = false;
        const double number = v.toString().toDouble(&isNumber);
        return isNumber ? QString::number(number, 'g', 15) : v.toString().trimmed();
    }
    static QStringList records()
    {
        // Reads through the station's main connection; the order by 磅单号 fixes the order of the
        // expected lists in operatorSequences.
        QSqlQuery q(DM().mainConnect());
        q.exec(QStringLiteral(
            "select 车号, 毛重, 皮重, 净重, 是否完成, 任务号 from DICT_CZJL_first order by 磅单号"));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << cellText(q.value(c));
            // A null 任务号 leaves a trailing space that the trim removes, so an unplanned first pass
            // reads '京A1 30000 0 0 否'.
            rows << cells.join(QLatin1Char(' ')).trimmed();
        }
        return rows;
    }
    // Plan T-01 (50000 planned, 10000 done) chosen for 京A11111's first pass of 30000.
    void firstPassWithPlan()
    {
        addPlan(QStringLiteral("T-01"), 50000, 10000);
        open();
        plate(QStringLiteral("京A11111"));
        pickPlan(QStringLiteral("T-01"));
        take(QStringLiteral("30000"));
        save();
    }
    static QString planRow(const QString &task)
    {
        // Two look-ups, one per column: 完成数量 formatted like cellText, then 是否完成; e.g. 10000 done
        // plus 18000 credited reads '28000 否'.
        return QString::number(
                   first(QStringLiteral("select 完成数量 from dict_jhgl where 任务号=?"), {task}).toDouble(),
                   'g', 15) +
               QLatin1Char(' ') +
               first(QStringLiteral("select 是否完成 from dict_jhgl where 任务号=?"), {task});
    }
    void clickRowOfTicket(const QString &ticket)
    {
        // The column is found by its caption 磅单号, so the click follows that column wherever the
        // grid's layout places it.
        auto *grid = f().findChild<QTableView *>(QStringLiteral("suiDBGrid2"));
        const QAbstractItemModel *model = grid->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != QStringLiteral("磅单号"))
                continue;
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->index(r, c).data().toString() == ticket) {
                    const QModelIndex index = model->index(r, c);
                    // scrollTo comes before visualRect, because a row out of view has no rectangle
                    // in the viewport to click.
                    grid->scrollTo(index);
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
                    return;
                }
            }
        }
        // Reached only when no column captioned 磅单号 holds the ticket.
        QFAIL(qPrintable(QStringLiteral("no row of ticket ") + ticket));
    }
    static QString documentText(const Report::ReportDocument &doc)
    {
        // The pages' texts are joined in order with '|', so a caller can split them back into
        // whole texts, as ticketHoldsColumnsTheListHides does.
        QStringList texts;
        for (const Report::ReportPage &page : doc.pages)
            texts << page.texts();
        return texts.join(QLatin1Char('|'));
    }

private slots:
    void init()
    {
        // Every case starts in the full edition; the plain-edition cases switch it themselves.
        setEdition(Edition::Full);
        m_rig = std::make_unique<WeighingStation>();
        m_printed.clear();
    }
    void cleanup()
    {
        // The dialog runner is removed so one case's answers never reach the next; the screen is
        // destroyed before the station that opened it, and the edition is put back to full.
        ModalRunner::setRunner({});
        m_form.reset();
        m_rig.reset();
        setEdition(Edition::Full);
    }

    // A key in an empty 单价 (editable or not) is no price of 0: this vehicle and the next are charged
    // at the station's price, and the amount's minimum does not stand in for it.
    void aKeyInAnEmptyPriceKeepsThePrice_data()
    {
        // right104 decides whether right 104 is granted; the rows call 单价 editable with it and
        // read-only without it.
        QTest::addColumn<bool>("right104");
        QTest::addColumn<int>("key");
        QTest::newRow("editable, arrow key") << true << int(Qt::Key_Right);
        QTest::newRow("editable, typed and rubbed out") << true << int(Qt::Key_Backspace);
        QTest::newRow("read-only, a digit") << false << int(Qt::Key_5);
    }
    void aKeyInAnEmptyPriceKeepsThePrice()
    {
        QFETCH(bool, right104);
        QFETCH(int, key);
        // 6001's 0.5 is the price the checks below expect in 单价 and in the screen settings; 0410
        // and 6002 are set as this case needs them.
        m_rig->setSetting(QStringLiteral("0410"), QStringLiteral("2"));
        m_rig->setSetting(QStringLiteral("6001"), QStringLiteral("0.5"));
        m_rig->setSetting(QStringLiteral("6002"), QStringLiteral("8"));
        if (right104)
            m_rig->grant(QStringLiteral("104"));
        open();
        // Both vehicles get both passes with 12000 tare, so the second vehicle shows whether the
        // first vehicle's key changed the price.
        for (const auto &[truck, gross, tare] :
             {std::tuple{"京A11111", "30000", "12000"}, {"京B22222", "27000", "12000"}}) {
            plate(QString::fromUtf8(truck));
            take(QString::fromUtf8(gross));
            save();
            plate(QString::fromUtf8(truck));
            take(QString::fromUtf8(tare));
            clickInto("db_danjia");
            // The backspace row types 7 and rubs it out, so the field was edited and is empty
            // again; the other rows press one key into the empty field.
            if (key == Qt::Key_Backspace) {
                typeIntoFocus(QStringLiteral("7"));
                pressInFocus(Qt::Key_Backspace);
            } else {
                pressInFocus(Qt::Key(key));
            }
            QCOMPARE(shown("db_danjia"), QString());
            save();
            expectNoMessage();
        }
        // Worked amounts: 京A11111 nets 30000 - 12000 = 18000, at 0.5 that is 9000; 京B22222 nets
        // 27000 - 12000 = 15000, which gives 7500.
        QCOMPARE(first(QStringLiteral("select 金额 from DICT_CZJL_first where 车号='京A11111'")).toDouble(),
                 9000.0);
        QCOMPARE(first(QStringLiteral("select 单价 from DICT_CZJL_first where 车号='京A11111'")).toDouble(),
                 0.5);
        QCOMPARE(first(QStringLiteral("select 金额 from DICT_CZJL_first where 车号='京B22222'")).toDouble(),
                 7500.0);
        // The stored screen setting still reads 0.5, so the key wrote no empty price back.
        QCOMPARE(ScreenSettings().unitPrice.toPlainText(), QStringLiteral("0.5"));
    }

    // 取重量 over an indicator display that is no number says so in Chinese, naming what the display
    // shows, and takes nothing; the next reading that is a number is taken and stored.
    void aDisplayThatIsNoNumberIsNotTaken_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("a letter among the digits") << QStringLiteral("12a");
        QTest::newRow("an overload") << QStringLiteral("-----");
        QTest::newRow("a word") << QStringLiteral("OL");
    }
    void aDisplayThatIsNoNumberIsNotTaken()
    {
        QFETCH(QString, display);
        open();
        plate(QStringLiteral("京A11111"));
        MessageLayer::clearShown();
        take(display);
        // Exactly one message, quoting the display as it stands, e.g. “OL”不是有效的数值.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("“%1”不是有效的数值").arg(display)});
        // The refused take fills no 毛重 and writes no row.
        QCOMPARE(shown("db_maozhong"), QString());
        QCOMPARE(records(), QStringList{});
        MessageLayer::clearShown();
        take(QStringLiteral("30000"));
        save();
        expectNoMessage();
        // A first pass stores only the gross: tare and net 0, not finished, and no task, which the
        // trim turns into no trailing text.
        QCOMPARE(records(), QStringList{QStringLiteral("京A11111 30000 0 0 否")});
    }

    // A plan stays with the vehicle from the moment it is chosen, and the pass that completes the weight
    // credits it once: chosen before or after a take, at the first pass or the second.
    void aPlanIsCreditedOnceWhenChosen_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("after the tare is taken") << QStringLiteral("second pass, after the take");
        QTest::newRow("before the tare is taken") << QStringLiteral("second pass, before the take");
        QTest::newRow("at the first pass") << QStringLiteral("first pass");
    }
    void aPlanIsCreditedOnceWhenChosen()
    {
        QFETCH(QString, when);
        addPlan(QStringLiteral("T-01"), 50000, 10000);
        open();
        plate(QStringLiteral("京A11111"));
        // Only the first-pass row chooses the plan before any save; the other rows choose it in
        // the second pass.
        if (when == QLatin1String("first pass"))
            pickPlan(QStringLiteral("T-01"));
        take(QStringLiteral("30000"));
        save();
        expectNoMessage();
        // Credit comes only with the completing pass, so after the first pass the plan still reads
        // 10000 否 even when chosen then.
        QCOMPARE(planRow(QStringLiteral("T-01")), QStringLiteral("10000 否"));
        plate(QStringLiteral("京A11111"));
        if (when == QLatin1String("second pass, before the take"))
            pickPlan(QStringLiteral("T-01"));
        take(QStringLiteral("12000"));
        if (when == QLatin1String("second pass, after the take"))
            pickPlan(QStringLiteral("T-01"));
        save();
        expectNoMessage();
        QCOMPARE(records(), QStringList{QStringLiteral("京A11111 30000 12000 18000 是 T-01")});
        QCOMPARE(first(QStringLiteral("select 计划单号 from DICT_CZJL_first")), QStringLiteral("JHT-01"));
        // The 18000 net is added once: 10000 + 18000 = 28000 of 50000, so the plan is still not
        // finished.
        QCOMPARE(planRow(QStringLiteral("T-01")), QStringLiteral("28000 否"));
    }

    // Another station credits the same plan while this vehicle is on the way: this save finds the plan
    // passed in its row, marks it finished and says so.
    void anotherStationsCreditFinishesThePlan()
    {
        firstPassWithPlan();
        {
            // A second connection to the same SQLite file plays the other station; the inner block
            // ends so that no QSqlDatabase or query still uses the connection when removeDatabase
            // runs.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("station2"));
            other.setDatabaseName(DM().mainConnect().databaseName());
            QVERIFY(other.open());
            QSqlQuery q(other);
            // 10000 + 25000 leaves 35000 done before this station's save.
            QVERIFY(q.exec(
                QStringLiteral("update dict_jhgl set 完成数量 = 完成数量 + 25000 where 任务号 = 'T-01'")));
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("station2"));
        plate(QStringLiteral("京A11111"));
        take(QStringLiteral("12000"));
        MessageLayer::clearShown();
        save();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QString::fromUtf8(PlanNearlyDoneMessage)});
        // 35000 + 18000 = 53000 passes the 50000 planned, so the save marks the plan 是 and shows
        // PlanNearlyDoneMessage.
        QCOMPARE(planRow(QStringLiteral("T-01")), QStringLiteral("53000 是"));
    }

    // A vehicle weighed without a plan stores none of the figures of the plan before it.
    void noPlanStoresNoEarlierPlanFigures()
    {
        firstPassWithPlan();
        plate(QStringLiteral("京A11111"));
        take(QStringLiteral("12000"));
        save();
        plate(QStringLiteral("京B22222"));
        // Once another plate is entered, the plan panel of the vehicle before must be empty, in
        // both the figures and the task fields.
        for (const char *panel : {"ed_jhsl", "ed_ywc", "ed_jwc", "ed_sy", "ed_rwh", "db_jhdh", "db_ranwuhao"})
            QVERIFY2(shown(panel).isEmpty(), panel);
        take(QStringLiteral("25000"));
        save();
        expectNoMessage();
        // Each plan figure column stores 0 for a vehicle weighed without a plan, and 任务号 stays
        // empty.
        for (const char *column : {"计划数量", "已完成", "将完成", "剩余"}) {
            QCOMPARE(first(QStringLiteral("select %1 from DICT_CZJL_first where 车号='京B22222'")
                               .arg(QString::fromUtf8(column)))
                         .toDouble(),
                     0.0);
        }
        QCOMPARE(first(QStringLiteral("select 任务号 from DICT_CZJL_first where 车号='京B22222'")),
                 QString());
    }

    // How often the engine has run the newest-record look-up on the kept prepared statement.
    static int newestRecordRuns()
    {
        // The statement the data module keeps under the name plateLookupNewest; without a result
        // nothing has run yet.
        const QSqlQuery &q = DM().preparedQuery("plateLookupNewest");
        if (!q.result())
            return 0;
        const QVariant handle = q.result()->handle();
        // Only the SQLite driver hands out a sqlite3_stmt pointer; any other handle counts as no
        // runs.
        if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
            return 0;
        sqlite3_stmt *statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
        // SQLITE_STMTSTATUS_RUN counts the runs of the statement, and the 0 flag reads it without
        // resetting, so the count keeps growing through the case.
        return statement ? sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_RUN, 0) : 0;
    }

    // The plates today's list shows, top to bottom.
    QStringList listedPlates()
    {
        // The 车号 column is found by its caption and read in the model's row order.
        auto *grid = f().findChild<QTableView *>(QStringLiteral("suiDBGrid2"));
        const QAbstractItemModel *model = grid->model();
        QStringList plates;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != QStringLiteral("车号"))
                continue;
            for (int r = 0; r < model->rowCount(); ++r)
                plates << model->index(r, c).data().toString();
        }
        return plates;
    }

    // A 保存 click reads today's list once, to show it with the saved row, and does not read the list's
    // captions again; the list and the plate list show what they showed before.
    void aSaveReadsTodaysListOnce()
    {
        open();
        plate(QStringLiteral("京A11111"));
        take(QStringLiteral("30000"));
        save();
        expectNoMessage();
        plate(QStringLiteral("京B22222"));
        take(QStringLiteral("25000"));
        // statementsOf collects the SQL text of every statement run while the save click is
        // handled.
        const QStringList statements = statementsOf([this] { save(); });
        expectNoMessage();
        // The count is only logged, not compared, so the log shows what one save costs.
        qInfo("statements run by one save click: %d", int(statements.size()));
        QCOMPARE(records(), (QStringList{QStringLiteral("京A11111 30000 0 0 否"),
                                         QStringLiteral("京B22222 25000 0 0 否")}));
        QCOMPARE(listedPlates(), (QStringList{QStringLiteral("京B22222"), QStringLiteral("京A11111")}));
        QVERIFY(R::plate(f())->findText(QStringLiteral("京B22222")) >= 0);
        QVERIFY(R::plate(f())->findText(QStringLiteral("京A11111")) >= 0);
        // No statement may touch dict_sz, the table whose rows ticketHoldsColumnsTheListHides
        // edits to hide list columns, so the captions are not read again.
        for (const QString &sql : statements)
            QVERIFY2(!sql.contains(QStringLiteral("dict_sz")), qPrintable(sql));
        // Exactly one count( statement, so the list's size is read once per save.
        QCOMPARE(statements.filter(QStringLiteral("count(")).size(), 1);
        // The whole list's statement ends in its order; the list's windows are cut from it with a limit.
        const QStringList wholeList =
            statements.filter(QStringLiteral("from DICT_CZJL_first"))
                .filter(QRegularExpression(
                    QStringLiteral("称重日期\\s*=\\s*'[^']*'\\s+order by [^ ]+\\s+DESC\\s*$"),
                    QRegularExpression::CaseInsensitiveOption));
        // A statement ending in the day condition and an ordered DESC with no limit after it would
        // read the day's whole list at once, so none may run.
        QVERIFY2(wholeList.isEmpty(), qPrintable(wholeList.join('\n')));
        // The change check an opening reads first is the one a check of the same list reads after it, so
        // a relist after it keeps the list as it is.
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // reopen records the change check as an opening reads it; relist then returns false and
        // runs no statement, because the check it reads matches.
        RecordList::Relister relister;
        relister.reopen(f().todaysListModel(), f().todaysList(), day);
        const int listStatements = f().todaysListModel()->statementsRun();
        QVERIFY(!relister.relist(f().todaysListModel(), f().todaysList(), day));
        QCOMPARE(f().todaysListModel()->statementsRun(), listStatements);
        QCOMPARE(listedPlates(), (QStringList{QStringLiteral("京B22222"), QStringLiteral("京A11111")}));
    }

    // The two-second relist of a station that shares its records finds the list a save has just opened
    // as it stands, and opens nothing again.
    void aTickAfterASaveOpensNoList()
    {
        // Setting SyncDbPath makes this a station that shares its records; refreshSharedList runs
        // its relist by hand instead of waiting two seconds.
        Shared().SyncDbPath = QStringLiteral("LocDB\\LocDB.mdb");
        open();
        plate(QStringLiteral("京A11111"));
        take(QStringLiteral("30000"));
        save();
        expectNoMessage();
        const int opened = f().todaysListModel()->statementsRun();
        // The tick right after the save must add no statement to the list model's count.
        f().refreshSharedList();
        QCOMPARE(f().todaysListModel()->statementsRun(), opened);
        QCOMPARE(listedPlates(), QStringList{QStringLiteral("京A11111")});
        plate(QStringLiteral("京B22222"));
        take(QStringLiteral("25000"));
        save();
        expectNoMessage();
        const int openedAgain = f().todaysListModel()->statementsRun();
        // Two ticks in a row, so neither the first nor a repeat opens the list again.
        f().refreshSharedList();
        f().refreshSharedList();
        QCOMPARE(f().todaysListModel()->statementsRun(), openedAgain);
        QCOMPARE(listedPlates(), (QStringList{QStringLiteral("京B22222"), QStringLiteral("京A11111")}));
    }

    // Enter looks the plate up, and the focus moving on to 毛重 does not look it up again; a plate
    // changed and left with Tab is looked up once more.
    void thePlateIsLookedUpOncePerChange()
    {
        open();
        plate(QStringLiteral("京A11111"));
        // One Enter runs the newest-record look-up exactly once and moves the focus on to 毛重.
        const int afterFirst = newestRecordRuns();
        QCOMPARE(afterFirst, 1);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("db_maozhong"));
        // Moving the focus between weights runs no further look-up.
        clickInto("db_pizhong");
        QCOMPARE(newestRecordRuns(), afterFirst);
        clickInto("db_biahao");
        R::plate(f())->lineEdit()->selectAll();
        typeIntoFocus(QStringLiteral("京B22222"));
        // Tab out of a changed plate adds exactly one run.
        pressInFocus(Qt::Key_Tab);
        QCOMPARE(newestRecordRuns(), afterFirst + 1);
    }

    // One-pass weighing: the stored tare of a plate the operator then corrected is not the new plate's.
    void correctedPlateLosesTheEarlierStoredTare()
    {
        // 0406 carries the pass mode, as operatorSequences feeds its passMode column into it; 1 is
        // the one-pass weighing this case needs.
        m_rig->setSetting(QStringLiteral("0406"), QStringLiteral("1"));
        // Only 京A11111 has a stored tare, so looking that plate up fills 皮重 with 12000.
        m_rig->exec(QStringLiteral(
            "insert into dict_pz (编号, 皮重, 记录时间) values ('京A11111', '12000', '2024-01-01')"));
        open();
        plate(QStringLiteral("京A11111"));
        QCOMPARE(shown("db_pizhong"), QStringLiteral("12000"));
        plate(QStringLiteral("京B22222"));
        // 京B22222 has no stored tare, so the 12000 must go.
        QCOMPARE(shown("db_pizhong"), QString());
        take(QStringLiteral("31000"));
        save();
        expectNoMessage();
        // The one-pass save of 31000 then stores tare and net as 0 and leaves the record not
        // finished.
        QCOMPARE(records(), QStringList{QStringLiteral("京B22222 31000 0 0 否")});
    }

    // A tare the operator typed after the look-up belongs to the new plate and stays.
    void typedTareSurvivesAPlateCorrection()
    {
        m_rig->setSetting(QStringLiteral("0406"), QStringLiteral("1"));
        m_rig->exec(QStringLiteral(
            "insert into dict_pz (编号, 皮重, 记录时间) values ('京A11111', '12000', '2024-01-01')"));
        open();
        plate(QStringLiteral("京A11111"));
        // This tare is typed after the look-up, unlike the stored 12000, so the plate change must
        // leave it in place.
        typeInto("db_pizhong", QStringLiteral("11500"));
        plate(QStringLiteral("京B22222"));
        QCOMPARE(shown("db_pizhong"), QStringLiteral("11500"));
    }

    // A station with its own indicator configured never shows another station's record in its entry,
    // also while its line is lost.
    void ownIndicatorConfiguredNeverMirrors()
    {
        // A port path with no device behind it: the indicator is configured but its line cannot be
        // opened.
        indicatorSettingsModule().ScalePort1.Port = QStringLiteral("/dev/ponderix-no-such-port");
        indicatorSettingsModule().WritePortSettings();
        Shared().SyncDbPath = QStringLiteral("LocDB\\LocDB.mdb");
        // Today's record of another ticket, T9, which a mirroring station would copy into its
        // entry.
        m_rig->exec(
            QStringLiteral("insert into DICT_CZJL_first (称重日期, 磅单号, 车号, 毛重, 皮重, 是否完成) "
                           "values (?, 'T9', '京B2', 30000, 0, '否')"),
            {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        open();
        f().refreshSharedList();
        // After the relist, the plate, the gross and Edit42 all stay empty.
        QCOMPARE(shown("db_biahao"), QString());
        QCOMPARE(shown("db_maozhong"), QString());
        QCOMPARE(shown("Edit42"), QString());
    }

    // The clicked row of today's list is previewed, whatever list a descriptive field's dictionary put
    // into the small grid meanwhile; the ticket holds fields the list hides, weights in the station's
    // own decimals.
    void clickedRowAfterADescriptiveFieldIsPreviewed()
    {
        m_rig->setSetting(QStringLiteral("0401"), QStringLiteral("过称单"));
        // A goods dictionary row, so the click into 品名 has a list to put into the small grid.
        m_rig->exec(
            QStringLiteral("insert into Dict_HWName (编码, 品名, 助记符) values ('M1', '煤炭', 'mt')"));
        open();
        plate(QStringLiteral("京A12345"));
        take(QStringLiteral("32000"));
        save();
        plate(QStringLiteral("京B54321"));
        take(QStringLiteral("25000"));
        save();
        expectNoMessage();
        // Focusing 品名 puts its dictionary into the small grid before the row of today's list is
        // clicked.
        clickInto("db_pinming");
        // The checks below expect ticket 10057 to be 京A12345's record, the first one saved here.
        clickRowOfTicket(QStringLiteral("10057"));
        click("ToolButton15");
        expectNoMessage();
        QVERIFY(f().ticketPrinter().runner().lastPreview());
        const QString previewed = documentText(f().ticketPrinter().runner().lastPreview()->document());
        f().ticketPrinter().runner().lastPreview()->close();
        QVERIFY2(previewed.contains(QStringLiteral("京A12345")), qPrintable(previewed));
        QVERIFY2(previewed.contains(QStringLiteral("32000")), qPrintable(previewed));
        // 32000 must appear, but not with three decimals, so the weight follows the station's
        // decimals and not the column's stored form.
        QVERIFY2(!previewed.contains(QStringLiteral("32000.000")), qPrintable(previewed));
    }

    void ticketHoldsColumnsTheListHides_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("gross");
        // 0404 gives the number of decimals, and the gross must print with exactly that many
        // places.
        QTest::newRow("whole kilograms") << QStringLiteral("0") << QStringLiteral("32000");
        QTest::newRow("two decimals") << QStringLiteral("2") << QStringLiteral("32000.00");
    }
    void ticketHoldsColumnsTheListHides()
    {
        QFETCH(QString, decimals);
        QFETCH(QString, gross);
        m_rig->setSetting(QStringLiteral("0401"), QStringLiteral("过称单"));
        m_rig->setSetting(QStringLiteral("0404"), decimals);
        // Empties bz for 品名 and 毛重 in DICT_CZJL_first's rows of dict_sz, the two columns the
        // printed ticket must still carry.
        m_rig->exec(QStringLiteral(
            "update dict_sz set bz='' where bm='DICT_CZJL_first' and jdywmc in ('品名', '毛重')"));
        open();
        plate(QStringLiteral("京A12345"));
        // The goods name is set as edit text, with no dictionary entry behind it.
        f().findChild<QComboBox *>(QStringLiteral("db_pinming"))->setEditText(QStringLiteral("螺纹钢"));
        take(QStringLiteral("32000"));
        // ToolButton9 prints through the captured function, so exactly one document is expected.
        click("ToolButton9");
        QCOMPARE(m_printed.size(), 1);
        const QString printed = documentText(m_printed.first());
        QVERIFY2(printed.contains(QStringLiteral("螺纹钢")), qPrintable(printed));
        // Splitting on '|' compares whole texts, so 32000 cannot match inside a 32000.00 cell.
        QVERIFY2(printed.split(QLatin1Char('|')).contains(gross), qPrintable(printed));
    }

    void withoutAPrinterTheMessageSaysWhereToSetOne()
    {
        // The no-printer message can only be checked where the machine has no printer.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has a printer");
        m_rig->setSetting(QStringLiteral("0401"), QStringLiteral("过称单"));
        open();
        // An empty print function lets the screen take its own printing path.
        f().ticketPrinter().setPrintFunction({});
        plate(QStringLiteral("京A12345"));
        take(QStringLiteral("32000"));
        click("ToolButton9");
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QString::fromUtf8(NoPrinterMessage)});
        // The record is saved even though printing failed: the count is 1.
        QCOMPARE(first(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
    }

    // Pasted text and an input method's commit keep the number rule of typed keys: the field keeps its
    // text and the message names the field; what reaches the save is checked again.
    void numbersPastedOrFromAnInputMethod_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Each row pairs a field with text the number rule refuses (negative, too large, inf or
        // nan) and the caption the message must start with.
        QTest::newRow("negative gross pasted") << "db_maozhong" << true << "-5000"
                                               << "毛重";
        QTest::newRow("huge tare from the input method") << "db_pizhong" << false << "1e+20"
                                                         << "皮重";
        QTest::newRow("inf deduction pasted") << "db_lingkou" << true << "inf"
                                              << "另扣量";
        QTest::newRow("nan pieces from the input method") << "db_jieshu" << false << "nan"
                                                          << "件数";
        QTest::newRow("negative moisture pasted") << "db_suifen" << true << "-3"
                                                  << "水份";
        QTest::newRow("huge extra from the input method") << "db_ninzen" << false << "100000000000000000000"
                                                          << "另增";
    }
    void numbersPastedOrFromAnInputMethod()
    {
        QFETCH(QString, field);
        QFETCH(bool, paste);
        QFETCH(QString, text);
        QFETCH(QString, message);
        open();
        plate(QStringLiteral("京A12345"));
        clickInto(qPrintable(field));
        MessageLayer::clearShown();
        if (paste) {
            // A paste goes through the clipboard and Ctrl+V on the focused widget; the other path
            // sends the text as an input method's commit.
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
        }
        // The refused text leaves the field empty and gives exactly one message.
        QCOMPARE(shown(qPrintable(field)), QString());
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().startsWith(message),
                 qPrintable(MessageLayer::shownTexts().first()));

        // However a text got there, the save refuses it with the same rule.
        if (field != QLatin1String("db_maozhong"))
            edit("db_maozhong")->setText(QStringLiteral("30000"));
        // The gross gets a valid 30000 unless it is the field under test, so the bad text is the
        // only cause for refusal; setText skips the input checks, so only the save's own check can
        // refuse it.
        edit(qPrintable(field))->setText(text);
        MessageLayer::clearShown();
        save();
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QCOMPARE(first(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("0"));
    }

    // The weight in words belongs to the weights it comes from: 新增 clears it even where the descriptive
    // fields stay, and a read-only weight takes no typing and recomputes nothing.
    void derivedTextsFollowTheirWeights()
    {
        // With 0409 at 1, db_by7 is expected to hold text once the second pass's tare has been
        // taken.
        m_rig->setSetting(QStringLiteral("0409"), QStringLiteral("1"));
        open();
        plate(QStringLiteral("京A12345"));
        take(QStringLiteral("32500"));
        save();
        plate(QStringLiteral("京A12345"));
        take(QStringLiteral("12000"));
        QVERIFY(!shown("db_by7").isEmpty());
        save();
        expectNoMessage();
        // After the completing save, both db_by7 and db_by6 are empty.
        QCOMPARE(shown("db_by7"), QString());
        QCOMPARE(shown("db_by6"), QString());
        plate(QStringLiteral("京B54321"));
        take(QStringLiteral("25000"));
        save();
        expectNoMessage();
        // The next vehicle's first pass stores no 备用字段7 carried over from the vehicle before.
        QCOMPARE(first(QStringLiteral("select 备用字段7 from DICT_CZJL_first where 车号='京B54321'")),
                 QString());
    }

    // Keys in a read-only weight type nothing and recompute nothing: the plan's warning, which the take
    // gave once, does not come again with every key.
    void readOnlyGrossTakesNoTyping()
    {
        // Removing row 105 of t_meun_gn_t is what leaves 毛重 read-only here, as the check below
        // confirms.
        m_rig->exec(QStringLiteral("delete from t_meun_gn_t where 代码='105'"));
        // 20000 planned with 10000 done: the 18000 net of the second pass is more than the 10000
        // left, and the take shows PlanNearlyDoneMessage once.
        addPlan(QStringLiteral("T-01"), 20000, 10000);
        open();
        plate(QStringLiteral("京A12345"));
        pickPlan(QStringLiteral("T-01"));
        take(QStringLiteral("30000"));
        save();
        plate(QStringLiteral("京A12345"));
        take(QStringLiteral("12000"));
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QString::fromUtf8(PlanNearlyDoneMessage)});
        MessageLayer::clearShown();
        QVERIFY(edit("db_maozhong")->isReadOnly());
        clickInto("db_maozhong");
        typeIntoFocus(QStringLiteral("5"));
        // The 5 is not added and net stays 30000 - 12000 = 18000, so no recompute gives the
        // warning again.
        QCOMPARE(shown("db_maozhong"), QStringLiteral("30000"));
        QCOMPARE(shown("db_jinzhong"), QStringLiteral("18000"));
        expectNoMessage();
    }

    // 删除 asks first, naming the ticket and the plate; No keeps the record.
    void deleteAsksFirst()
    {
        // Right 107 is granted so that ToolButton6 can be pressed.
        m_rig->grant(QStringLiteral("107"));
        open();
        plate(QStringLiteral("京A12345"));
        take(QStringLiteral("30000"));
        save();
        clickRowOfTicket(QStringLiteral("10057"));
        MessageLayer::clearShown();
        // queueAnswer gives the reply to the next question: No first, which keeps the record, then
        // Yes, which deletes it.
        MessageLayer::queueAnswer(QMessageBox::No);
        click("ToolButton6");
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shown().first().text.contains(QStringLiteral("10057")));
        QVERIFY(MessageLayer::shown().first().text.contains(QStringLiteral("京A12345")));
        QCOMPARE(first(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
        MessageLayer::queueAnswer(QMessageBox::Yes);
        click("ToolButton6");
        QCOMPARE(first(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("0"));
    }

    // The 单件重量 picker writes the goods' weight of one piece, never the goods name.
    void unitWeightPickerWritesANumber_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("placed");
        QTest::newRow("stored weight") << QStringLiteral("25") << QStringLiteral("25");
        // A null 单件重量 must place 0, not an empty text and not the goods name.
        QTest::newRow("no stored weight") << QString() << QStringLiteral("0");
    }
    void unitWeightPickerWritesANumber()
    {
        QFETCH(QString, stored);
        QFETCH(QString, placed);
        m_rig->exec(
            QStringLiteral(
                "insert into Dict_HWName (编码, 品名, 助记符, 单件重量) values ('M1', '煤炭', 'mt', ?)"),
            {stored.isEmpty() ? QVariant() : QVariant(stored.toDouble())});
        open();
        // The runner picks the first row of a lookup list and returns its result; any other dialog
        // is rejected so that nothing waits for a person.
        ModalRunner::setRunner([](QDialog &d) {
            auto *lookup = qobject_cast<LookupListForm *>(&d);
            if (!lookup)
                return int(QDialog::Rejected);
            lookup->setCurrentRow(0);
            lookup->chooseCurrentRow();
            return lookup->result();
        });
        click("bt_djzl");
        QCOMPARE(shown("db_djzl"), placed);
    }

    void storedTareButtonOpensTheStoredTares()
    {
        open();
        QString opened;
        // The runner only records which dialog was asked for and rejects it, so the click returns
        // at once.
        ModalRunner::setRunner([&opened](QDialog &d) {
            opened = d.objectName();
            return int(QDialog::Rejected);
        });
        QCOMPARE(f().findChild<QToolButton *>(QStringLiteral("ToolButton21"))->text(),
                 QStringLiteral("皮重查询设置"));
        click("ToolButton21");
        // fmunitpizong is the object name of the dialog the button must open.
        QCOMPARE(opened, QStringLiteral("fmunitpizong"));
    }

    // The second build's plain fields keep the stored layout's 可用 and 只读, and typing into one makes a
    // mirrored entry this station's own.
    void plainFieldsKeepTheStoredLayout()
    {
        // The plain edition's layout is edited in kjsz.ini in the station's folder, which is read
        // and written back as GBK through TextCodec.
        setEdition(Edition::Plain);
        QFile file(m_rig->folder().filePath(QStringLiteral("kjsz.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString ini = TextCodec::fromGbk(file.readAll());
        file.close();
        const auto setIn = [&ini](const QString &section, const QString &from, const QString &to) {
            // The section header is looked for with CRLF first, then with LF, so either line
            // ending is found.
            const int at = ini.indexOf(QLatin1Char('[') + section + QStringLiteral("]\r\n")) >= 0
                               ? ini.indexOf(QLatin1Char('[') + section + QStringLiteral("]\r\n"))
                               : ini.indexOf(QLatin1Char('[') + section + QStringLiteral("]\n"));
            QVERIFY(at >= 0);
            // The first occurrence of the key after the header is replaced in place, keeping the
            // rest of the file as it was.
            const int key = ini.indexOf(from, at);
            QVERIFY(key >= 0);
            ini.replace(key, from.size(), to);
        };
        setIn(QStringLiteral("db_pinming"), QStringLiteral("可用=true"), QStringLiteral("可用=false"));
        setIn(QStringLiteral("db_guige"), QStringLiteral("只读=false"), QStringLiteral("只读=true"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(TextCodec::toGbk(ini));
        file.close();
        // The screen is opened only after the edit, so that it reads the changed layout.
        open();
        QVERIFY(!edit("db_pinming")->isEnabled());
        QVERIFY(edit("db_guige")->isReadOnly());
    }

    void typingIntoAPlainFieldReleasesTheMirror()
    {
        setEdition(Edition::Plain);
        // A shared path and today's record T9 from another station, so the relist mirrors T9 into
        // the entry.
        Shared().SyncDbPath = QStringLiteral("LocDB\\LocDB.mdb");
        m_rig->exec(
            QStringLiteral("insert into DICT_CZJL_first (称重日期, 磅单号, 车号, 毛重, 皮重, 是否完成, 备注) "
                           "values (?, 'T9', '京B2', 30000, 0, '否', '')"),
            {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        open();
        f().refreshSharedList();
        // The relist put the other station's ticket T9 into Edit42.
        QCOMPARE(shown("Edit42"), QStringLiteral("T9"));
        clickInto("db_guige");
        typeIntoFocus(QStringLiteral("φ12"));
        // Typing into a plain field makes the entry this station's own, clearing Edit42 and the
        // mirrored gross.
        QCOMPARE(shown("Edit42"), QString());
        QCOMPARE(shown("db_maozhong"), QString());
        plate(QStringLiteral("京C3"));
        take(QStringLiteral("26000"));
        save();
        expectNoMessage();
        QCOMPARE(first(QStringLiteral("select 规格 from DICT_CZJL_first where 车号='京C3'")),
                 QStringLiteral("φ12"));
        // The mirrored record T9 keeps its 30000 gross through the other vehicle's save.
        QCOMPARE(first(QStringLiteral("select 毛重 from DICT_CZJL_first where 磅单号='T9'")).toDouble(),
                 30000.0);
    }

    // Sequences of operator actions, with every stored record and the plan's row checked afterwards.
    // Steps: "plate P", "take W", "plan T", "save", "new", "type CONTROL TEXT", "mirror" (another
    // station's record appears and the relist runs).
    void operatorSequences_data()
    {
        // passMode goes into 0406, mirror sets a shared path, and plan is the expected planRow of
        // T-01 after the steps.
        QTest::addColumn<QString>("passMode");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("plan");
        // A row's steps are one string split on ';'; operatorSequences splits each step on spaces
        // into a verb and its arguments.
        const auto steps = [](const char *text) { return QString::fromUtf8(text).split(QLatin1Char(';')); };
        // Without a chosen plan, 30000 - 12000 = 18000 completes the record and T-01 stays at
        // 10000 否.
        QTest::newRow("both passes") << "2" << false
                                     << steps("plate 京A1;take 30000;save;plate 京A1;take 12000;save")
                                     << QStringList{"京A1 30000 12000 18000 是"} << "10000 否";
        // The plan chosen at the second pass is credited: 10000 + 18000 = 28000.
        QTest::newRow("both passes, plan at the second")
            << "2" << false << steps("plate 京A1;take 30000;save;plate 京A1;take 12000;plan T-01;save")
            << QStringList{"京A1 30000 12000 18000 是 T-01"} << "28000 否";
        // A plan chosen for 京A1 does not follow the corrected plate 京A2, so the record has no task
        // and the plan no credit.
        QTest::newRow("plan, plate corrected")
            << "2" << false << steps("plate 京A1;plan T-01;plate 京A2;take 30000;save")
            << QStringList{"京A2 30000 0 0 否"} << "10000 否";
        // Going to 京B9 and back to 京A1 still finds the loaded first pass and completes it.
        QTest::newRow("correct the plate to a loaded one")
            << "2" << false << steps("plate 京A1;take 30000;save;plate 京B9;plate 京A1;take 12000;save")
            << QStringList{"京A1 30000 12000 18000 是"} << "10000 否";
        // Leaving the loaded 京A1 for 京B9 starts a new record and leaves 京A1 open.
        QTest::newRow("loaded, then a plate without record")
            << "2" << false << steps("plate 京A1;take 30000;save;plate 京A1;plate 京B9;take 25000;save")
            << QStringList{"京A1 30000 0 0 否", "京B9 25000 0 0 否"} << "10000 否";
        QTest::newRow("new between passes")
            << "2" << false << steps("plate 京A1;take 30000;save;plate 京A1;new;plate 京A1;take 12000;save")
            << QStringList{"京A1 30000 12000 18000 是"} << "10000 否";
        // One pass with 京S1's stored tare: 31000 - 12000 = 19000, complete at once; with the plan
        // below, 10000 + 19000 = 29000.
        QTest::newRow("one pass, stored tare") << "1" << false << steps("plate 京S1;take 31000;save")
                                               << QStringList{"京S1 31000 12000 19000 是"} << "10000 否";
        QTest::newRow("one pass, stored tare and plan")
            << "1" << false << steps("plate 京S1;plan T-01;take 31000;save")
            << QStringList{"京S1 31000 12000 19000 是 T-01"} << "29000 否";
        // The corrected plate 京B2 has no stored tare, so one pass stores only the gross.
        QTest::newRow("one pass, plate corrected")
            << "1" << false << steps("plate 京S1;plate 京B2;take 31000;save")
            << QStringList{"京B2 31000 0 0 否"} << "10000 否";
        // The mirrored 京M1 record stays as stored beside the station's own record, which sorts
        // before it.
        QTest::newRow("mirror, then the station's own vehicle")
            << "2" << true << steps("mirror;plate 京C3;take 26000;save")
            << QStringList{"京C3 26000 0 0 否", "京M1 30000 0 0 否"} << "10000 否";
        QTest::newRow("mirror, typed gross")
            << "2" << true << steps("mirror;plate 京C3;type db_maozhong 27000;save")
            << QStringList{"京C3 27000 0 0 否", "京M1 30000 0 0 否"} << "10000 否";
    }
    void operatorSequences()
    {
        QFETCH(QString, passMode);
        QFETCH(bool, mirror);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QFETCH(QString, plan);
        // The row's pass mode goes in before open(), since the screen is opened once below.
        m_rig->setSetting(QStringLiteral("0406"), passMode);
        // Every row has 京S1's stored tare and plan T-01, with 50000 planned and 10000 done.
        m_rig->exec(QStringLiteral(
            "insert into dict_pz (编号, 皮重, 记录时间) values ('京S1', '12000', '2024-01-01')"));
        addPlan(QStringLiteral("T-01"), 50000, 10000);
        if (mirror)
            Shared().SyncDbPath = QStringLiteral("LocDB\\LocDB.mdb");
        open();
        // Arguments are taken by position, so a step needs as many words as its verb reads.
        for (const QString &step : std::as_const(steps)) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString &verb = words.first();
            if (verb == QLatin1String("plate"))
                plate(words.at(1));
            else if (verb == QLatin1String("take"))
                take(words.at(1));
            else if (verb == QLatin1String("plan"))
                pickPlan(words.at(1));
            else if (verb == QLatin1String("save"))
                save();
            else if (verb == QLatin1String("new"))
                click("ToolButton5");
            else if (verb == QLatin1String("type"))
                typeInto(qPrintable(words.at(1)), words.at(2));
            else if (verb == QLatin1String("mirror")) {
                // The other station's ticket sorts after this station's numbers.
                m_rig->exec(
                    QStringLiteral(
                        "insert into DICT_CZJL_first (称重日期, 磅单号, 车号, 毛重, 皮重, 净重, 是否完成) "
                        "values (?, 'Z1', '京M1', 30000, 0, 0, '否')"),
                    {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
                // The relist runs by hand, and Edit42 must then show Z1.
                f().refreshSharedList();
                QCOMPARE(shown("Edit42"), QStringLiteral("Z1"));
            } else {
                // An unknown verb fails the row, naming the step.
                QFAIL(qPrintable(step));
            }
            // Any message after any step fails the row, naming the step and the texts shown.
            QVERIFY2(MessageLayer::shown().isEmpty(),
                     qPrintable(step + QLatin1String(": ") + MessageLayer::shownTexts().join('|')));
        }
        // Every stored record, in ticket order, and the plan's row are checked once all steps have
        // run.
        QCOMPARE(records(), expected);
        QCOMPARE(planRow(QStringLiteral("T-01")), plan);
    }
};

// QTEST_MAIN creates the application that the widget cases need and runs each private slot as a
// case, with init before and cleanup after each one.
QTEST_MAIN(TestWeighingEntry)
#include "test_weighingentry.moc"

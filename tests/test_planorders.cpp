/*
 * Drives PlanOrderForm the way an operator would, each slot on a fresh ProgramFolderFixture
 * database, and checks PlanSerial::next on its own. init grants the current operator the four
 * command rights and sets the plan counter in ZY_SYSINFO (VIEWKEY '3') to an earlier day, so the
 * first plan number proposed today ends in 002. ModalRunner is replaced so that every dialog is
 * only recorded by class name and rejected, unless a slot installs its own runner. MessageLayer
 * runs in test mode, which records the messages shown and answers questions from a queue. The
 * helpers read and write the rights table, the counter and dict_jhgl directly through SqlKit, so
 * each slot can set up or inspect the database around the form.
 */
#include "frame/datamodule.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/sharedstate.h"
#include "masterdata/boxlistform.h"
#include "masterdata/planorderform.h"
#include "masterdata/planorderserial.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "secondstation.h"
#include "sqlkit.h"
#include "typing.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

// The plan form driven as an operator uses it, and the plan-number rules it draws on.
class TestPlanOrders : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Class names of the dialogs given to the ModalRunner, in the order they were run; init clears
    // it.
    QStringList m_dialogsOpened;
    // Today as yyyyMMdd, the date part that the counter and planNumber use.
    QString m_today;

    // The order follows the form's own field indices: refusedRights walks 0..Remark, and the
    // columns array in numberTextsInEveryNumberField is indexed by these values (PlannedQty 4,
    // CompletedQty 5, Price 9).
    enum Field {
        PlanNo,
        TaskNo,
        Finished,
        BusinessType,
        PlannedQty,
        CompletedQty,
        Goods,
        Owner,
        Spec,
        Price,
        Supplier,
        Consignee,
        Remark
    };

    // Replaces the current operator's row for `code`. An empty `allowed` leaves no row, which
    // refusedRights checks as a refusal just like "×".
    void setRight(const QString &code, const QString &allowed)
    {
        SqlKit::exec(QStringLiteral("delete from t_meun_gn_t where 代码=? and 操作员代码=?"),
                     {code, Shared().CurOpNo});
        if (!allowed.isEmpty())
            SqlKit::exec(QStringLiteral("insert into t_meun_gn_t (允许, 代码, 操作员代码) values (?, ?, ?)"),
                         {allowed, code, Shared().CurOpNo});
    }
    // Writes the raw counter text, so a slot can simulate another station or a broken value.
    void setCounter(const QString &stored)
    {
        SqlKit::exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES=? where VIEWKEY='3'"), {stored});
    }
    static QString counter()
    {
        // Returns the stored counter text, which the slots compare against today + three digits.
        return SqlKit::text(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY='3'"));
    }
    static int planCount() { return SqlKit::text(QStringLiteral("select count(*) from dict_jhgl")).toInt(); }
    static QLineEdit *field(PlanOrderForm &form, Field f) { return form.field(f); }
    // The db_lsh text is the key of the stored row behind the fields: empty after addRecord, set
    // after a successful save, empty again after a delete.
    static QString key(PlanOrderForm &form)
    {
        return form.findChild<QLineEdit *>(QStringLiteral("db_lsh"))->text();
    }
    // Clicks the list row of the plan with `planNo`.
    static void clickPlan(PlanOrderForm &form, const QString &planNo)
    {
        // The plan-number column is found by its header in each row, and the row is loaded through
        // column 0, as a click would load it.
        WindowedListModel *model = form.list();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("计划单号") &&
                    model->index(r, c).data().toString() == planNo) {
                    form.loadClickedRow(model->index(r, 0));
                    return;
                }
        // Fails the running slot when no listed row holds that plan number.
        QFAIL(qPrintable(QStringLiteral("plan not listed: ") + planNo));
    }
    // Every inserted plan is unfinished, with quantities 100 and 20, price 3.5, consignee 收方 and
    // remark 原备注; its task number is the plan number plus "-01", and the supplier defaults to
    // empty.
    void insertPlan(const QString &planNo, const QString &supplier = {})
    {
        SqlKit::exec(QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量, "
                                    "计划价格, 供货单位, 收货单位, 备注) "
                                    "values (?, ?, '否', 100, 20, 3.5, ?, '收方', '原备注')"),
                     {planNo, planNo + QStringLiteral("-01"), supplier});
    }
    QString planNumber(const char *number) const
    {
        // For example, with today 20240102, planNumber("002") is "JH20240102002".
        return QStringLiteral("JH") + m_today + QLatin1String(number);
    }

private slots:
    void init()
    {
        // Each slot gets a new program folder, so no plan, trigger or right carries over from one
        // slot to the next.
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
        resetSharedState();
        Shared().CurOpNo = QStringLiteral("0042");
        // Codes 111, 112, 113 and 114 are the rights checked by find, add, save and delete, as
        // refusedRights maps them.
        for (const char *code : {"111", "112", "113", "114"})
            setRight(QLatin1String(code), QStringLiteral("√"));
        m_today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // An earlier day in the counter makes today's first proposed number 002, as serialRules
        // shows.
        setCounter(QStringLiteral("20000101005"));
        m_dialogsOpened.clear();
        // Every dialog is recorded and rejected, so no slot blocks on a modal window.
        ModalRunner::setRunner([this](QDialog &dialog) {
            m_dialogsOpened << QString::fromLatin1(dialog.metaObject()->className());
            return int(QDialog::Rejected);
        });
    }
    void cleanup()
    {
        // The default runner is restored before the folder goes, so later code does not call into
        // this object.
        ModalRunner::setRunner({});
        m_folder.reset();
    }

    void serialRules_data()
    {
        QTest::addColumn<QString>("stored");
        // The counter is yyyyMMdd followed by three digits, and the next serial always carries the
        // given day.
        QTest::addColumn<QString>("expected"); // empty: no serial can follow
        // A counter from an earlier day restarts at 002 on the new day.
        QTest::newRow("earlier day starts at 002") << "20240101007"
                                                   << "20240102002";
        QTest::newRow("empty counter") << ""
                                       << "20240102002";
        QTest::newRow("same day, next number") << "20240102007"
                                               << "20240102008";
        // Only three digits are kept, so 999 is followed by 000 on the same day.
        QTest::newRow("999 wraps to 000") << "20240102999"
                                          << "20240102000";
        // Only two digits after the date are read like an earlier day, so numbering restarts at
        // 002.
        QTest::newRow("short number") << "2024010201"
                                      << "20240102002";
        // With no digits, or with letters after the date, next gives no value, which the slot
        // compares as an empty string.
        QTest::newRow("no number after the date") << "20240102"
                                                  << "";
        QTest::newRow("letters after the date") << "20240102ab1"
                                                << "";
    }
    void serialRules()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // value_or turns "no serial" into the empty string that the data rows expect.
        const std::optional<QString> next = PlanSerial::next(stored, QDate(2024, 1, 2));
        QCOMPARE(next.value_or(QString()), expected);
    }

    void formListsThePlansAndRelabelsItsFields()
    {
        insertPlan(QStringLiteral("JH0001"));
        // Renaming the column's Chinese name in dict_sz changes the label, and the form adds a
        // colon to it.
        SqlKit::exec(
            QStringLiteral("update dict_sz set jdzwmc='供应商' where bm='dict_jhgl' and jdywmc='供货单位'"));
        PlanOrderForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("计划单设置"));
        QCOMPARE(form.listSource().table, QStringLiteral("dict_jhgl"));
        QCOMPARE(form.listSource().orderColumn, QStringLiteral("流水号"));
        QCOMPARE(form.grid()->model(), form.list());
        QCOMPARE(form.grid()->model()->rowCount(), 1);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lb_ghdw"))->text(), QStringLiteral("供应商:"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lb_jhdh"))->text(), QStringLiteral("计划单号:"));
        // The entry limits are 25 characters for the plan number and 10 for the remark.
        QCOMPARE(field(form, PlanNo)->maxLength(), 25);
        QCOMPARE(field(form, Remark)->maxLength(), 10);
    }

    // The scan list turned newest first by 刷新 leaves no order behind: the plans list by their serial.
    void aNewestFirstListLeavesThePlansOrderAlone()
    {
        insertPlan(QStringLiteral("JH0001"));
        insertPlan(QStringLiteral("JH0002"));
        {
            // The scan list lives only inside this block, so its refresh is over before the plan
            // form is built.
            BoxListForm scans(*BoxList::memberOf(QStringLiteral("Tfmunitsweep")));
            scans.refreshList();
        }
        PlanOrderForm form;
        const WindowedListModel *list = form.list();
        int planNo = -1;
        // The plan-number column is found by its header, so the check does not depend on column
        // order.
        for (int c = 0; c < list->columnCount(); ++c)
            if (list->headerData(c, Qt::Horizontal).toString() == QStringLiteral("计划单号"))
                planNo = c;
        QVERIFY(planNo >= 0);
        QCOMPARE(list->rowCount(), 2);
        // The plans stay ordered by 流水号, so the first inserted plan stays first.
        QCOMPARE(list->index(0, planNo).data().toString(), QStringLiteral("JH0001"));
    }

    void addShowsTheNextNumberAndSaveReservesIt()
    {
        PlanOrderForm form;
        form.addRecord();
        // addRecord only proposes a number: the counter still holds the earlier day.
        QCOMPARE(field(form, PlanNo)->text(), planNumber("002"));
        QCOMPARE(field(form, TaskNo)->text(), planNumber("002") + QStringLiteral("-01"));
        // Only a stored plan uses up its number.
        QCOMPARE(counter(), QStringLiteral("20000101005"));
        QVERIFY(form.save());
        // Saving writes today's 002 into the counter, which reserves that number.
        QCOMPARE(counter(), m_today + QStringLiteral("002"));
        QCOMPARE(SqlKit::text(QStringLiteral("select 任务号 from dict_jhgl where 计划单号=?"),
                              {planNumber("002")}),
                 planNumber("002") + QStringLiteral("-01"));
        form.addRecord();
        // The next addRecord proposes 003 for a new, unsaved plan with no key, and nothing is
        // shown.
        QCOMPARE(field(form, PlanNo)->text(), planNumber("003"));
        QVERIFY(key(form).isEmpty());
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void aNumberTakenMeanwhileIsNotStoredTwice()
    {
        PlanOrderForm form;
        form.addRecord();
        QCOMPARE(field(form, PlanNo)->text(), planNumber("002"));
        // Another station stores its plan between this 添加 and this 保存.
        setCounter(m_today + QStringLiteral("002"));
        QVERIFY(form.save());
        // The save takes the next free number, 003, for both the plan number and its task number,
        // stores it once, and shows one message naming it.
        QCOMPARE(field(form, PlanNo)->text(), planNumber("003"));
        QCOMPARE(field(form, TaskNo)->text(), planNumber("003") + QStringLiteral("-01"));
        QCOMPARE(counter(), m_today + QStringLiteral("003"));
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from dict_jhgl where 计划单号=?"),
                              {planNumber("003")}),
                 QStringLiteral("1"));
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(planNumber("003")));
    }

    void numbersTypedByHandAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("planNo");
        QTest::addColumn<QString>("taskNo"); // empty: the one 添加 showed
        QTest::newRow("own plan number, own task number") << "P-77"
                                                          << "T-77";
        // An empty planNo leaves the proposed plan number in place; only the task number is typed.
        QTest::newRow("shown plan number, own task number") << ""
                                                            << "T-9";
    }
    void numbersTypedByHandAreStoredAsTyped()
    {
        QFETCH(QString, planNo);
        QFETCH(QString, taskNo);
        PlanOrderForm form;
        form.addRecord();
        if (!planNo.isEmpty())
            field(form, PlanNo)->setText(planNo);
        field(form, TaskNo)->setText(taskNo);
        // The counter moves to 002 meanwhile, as another station's save would move it.
        setCounter(m_today + QStringLiteral("002"));
        QVERIFY(form.save());
        // A proposed number is renumbered to 003 on save, while a typed plan number is stored as
        // typed. The typed task number is kept in both cases.
        const QString expectedPlan = planNo.isEmpty() ? planNumber("003") : planNo;
        QCOMPARE(
            SqlKit::text(QStringLiteral("select 任务号 from dict_jhgl where 计划单号=?"), {expectedPlan}),
            taskNo);
        // A typed plan number does not use the counter, so the counter stays at 002.
        QCOMPARE(counter(), m_today + (planNo.isEmpty() ? QStringLiteral("003") : QStringLiteral("002")));
    }

    // Without the row every plan is JH1001; a task number belongs to one plan, so each new plan gets the
    // next one of JH1001 that no plan holds.
    void withoutSettingsRow0417EveryPlanIsJH1001()
    {
        // With row 0417 gone, the counter is not used: every plan is JH1001, and the task suffix
        // counts -01, -02 over the plans already stored.
        SqlKit::exec(QStringLiteral("delete from InforCode where Code='0417'"));
        PlanOrderForm form;
        for (const char *task : {"JH1001-01", "JH1001-02"}) {
            form.addRecord();
            QCOMPARE(field(form, PlanNo)->text(), QStringLiteral("JH1001"));
            QCOMPARE(field(form, TaskNo)->text(), QLatin1String(task));
            QVERIFY(form.save());
        }
        QCOMPARE(SqlKit::text(
                     QStringLiteral("select count(distinct 任务号) from dict_jhgl where 计划单号='JH1001'")),
                 QStringLiteral("2"));
        // The counter is never touched in this mode.
        QCOMPARE(counter(), QStringLiteral("20000101005"));
    }

    // A task number belongs to one plan: 添加 never proposes one that a plan holds, and 保存 refuses one
    // that another plan holds, naming that plan, for a new plan and for a loaded one alike.
    void aTaskNumberBelongsToOnePlan_data()
    {
        QTest::addColumn<bool>("counted"); // settings row 0417: plan numbers from the counter
        QTest::newRow("without settings row 0417") << false;
        QTest::newRow("numbered by the counter") << true;
    }
    void aTaskNumberBelongsToOnePlan()
    {
        QFETCH(bool, counted);
        if (!counted)
            SqlKit::exec(QStringLiteral("delete from InforCode where Code='0417'"));
        const QString planNo = counted ? planNumber("002") : QStringLiteral("JH1001");
        const QString held = planNo + QStringLiteral("-01");
        // Another station typed that task number into a plan of its own.
        SecondStation other(m_folder->databasePath());
        other.exec(QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量) "
                                  "values ('甲计划', ?, '否', 100, 0)"),
                   {held});
        PlanOrderForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto *add = form.findChild<QToolButton *>(QStringLiteral("ToolButton4"));
        auto *save = form.findChild<QToolButton *>(QStringLiteral("ToolButton8"));
        QTest::mouseClick(add, Qt::LeftButton);
        // In both modes the proposal skips the held -01 and offers -02.
        QCOMPARE(field(form, PlanNo)->text(), planNo);
        QCOMPARE(field(form, TaskNo)->text(), planNo + QStringLiteral("-02"));
        QTest::mouseClick(save, Qt::LeftButton);
        // A save with no message at all means the proposed task number was accepted.
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from dict_jhgl where 任务号=?"),
                              {planNo + QStringLiteral("-02")}),
                 QStringLiteral("1"));

        // Typed by hand over the one proposed: refused, naming the plan that holds it.
        QTest::mouseClick(add, Qt::LeftButton);
        // With the counter, the next plan gets 003, so its task starts again at -01. Without it,
        // the plan is JH1001 again and the task moves on to -03.
        QCOMPARE(field(form, TaskNo)->text(),
                 counted ? planNumber("003") + QStringLiteral("-01") : planNo + QStringLiteral("-03"));
        // Ctrl+A selects the proposed text, so the typed text replaces it.
        QTest::mouseClick(field(form, TaskNo), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        // The held number is typed in lower case, and the refusal that follows shows that task
        // numbers are compared without regard to case.
        typeIntoFocus(held.toLower());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY2(MessageLayer::shownTexts().first().contains(QStringLiteral("“甲计划”")) &&
                     MessageLayer::shownTexts().first().contains(held.toLower()),
                 qPrintable(MessageLayer::shownTexts().first()));
        // After the refusal the focus is back in the task field, and only 甲计划 and the -02 plan
        // exist.
        QCOMPARE(QApplication::focusWidget(), field(form, TaskNo));
        QCOMPARE(planCount(), 2);

        // A loaded plan given a held task number is refused too, and keeps its own.
        MessageLayer::clearShown();
        // Loads 甲计划 and gives it the task number of the plan saved above.
        clickPlan(form, QStringLiteral("甲计划"));
        QTest::mouseClick(field(form, TaskNo), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(planNo + QStringLiteral("-02"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(
            MessageLayer::shownTexts().first().contains(QStringLiteral("“") + planNo + QStringLiteral("”")));
        // The refused save leaves 甲计划's stored task number unchanged.
        QCOMPARE(SqlKit::text(QStringLiteral("select 任务号 from dict_jhgl where 计划单号='甲计划'")), held);

        // So one weighing credits one plan.
        other.exec(
            QStringLiteral("update dict_jhgl set 完成数量 = coalesce(完成数量, 0) + 30 where 任务号 = ?"),
            {held});
        // The plan saved by the form stored 0 as its completed quantity, so exactly one row
        // matching 30 shows that only 甲计划 was credited.
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from dict_jhgl where 完成数量 = 30")),
                 QStringLiteral("1"));
    }

    void aMissingCounterRowIsCreated()
    {
        // Without the counter row, numbering starts at 002, and saving creates the row; after two
        // saves it holds today's 003.
        SqlKit::exec(QStringLiteral("delete from ZY_SYSINFO where VIEWKEY='3'"));
        PlanOrderForm form;
        for (const char *number : {"002", "003"}) {
            form.addRecord();
            QCOMPARE(field(form, PlanNo)->text(), planNumber(number));
            QVERIFY(form.save());
        }
        QCOMPARE(counter(), m_today + QStringLiteral("003"));
    }

    void aBrokenCounterIsReportedAndChangesNoField()
    {
        // A counter whose digits are not numbers makes addRecord stop with one message that
        // mentions the counter.
        setCounter(m_today + QStringLiteral("x1"));
        PlanOrderForm form;
        field(form, Remark)->setText(QStringLiteral("留着"));
        form.addRecord();
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("计数器")));
        // The fields stay as they were: the remark keeps its text and no plan number is filled in.
        QCOMPARE(field(form, Remark)->text(), QStringLiteral("留着"));
        QVERIFY(field(form, PlanNo)->text().isEmpty());
    }

    void aFailedInsertGivesItsNumberBackAndSaysSo()
    {
        // The trigger makes every insert into dict_jhgl fail with an SQLite abort.
        SqlKit::exec(QStringLiteral("create trigger refuse_plans before insert on dict_jhgl "
                                    "begin select raise(abort, 'disk full'); end"));
        PlanOrderForm form;
        form.addRecord();
        QVERIFY(!form.save());
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().startsWith(QStringLiteral("计划单保存失败：")));
        // The failed insert leaves the counter at the earlier day, so the number is not used up;
        // the form still shows it and has no key.
        QCOMPARE(counter(), QStringLiteral("20000101005"));
        QVERIFY(key(form).isEmpty());
        QCOMPARE(field(form, PlanNo)->text(), planNumber("002"));
        SqlKit::exec(QStringLiteral("drop trigger refuse_plans"));
        // Once the trigger is dropped, the same form saves that same 002 number.
        QVERIFY(form.save());
        QCOMPARE(SqlKit::text(QStringLiteral("select 计划单号 from dict_jhgl")), planNumber("002"));
    }

    void savingTwiceChangesThePlanInsteadOfStoringItAgain()
    {
        PlanOrderForm form;
        form.addRecord();
        QVERIFY(form.save());
        // The first save sets the key, so the second save updates that row.
        QVERIFY(!key(form).isEmpty());
        field(form, Remark)->setText(QStringLiteral("第二次"));
        QVERIFY(form.save());
        QCOMPARE(planCount(), 1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 备注 from dict_jhgl")), QStringLiteral("第二次"));
        // The update does not advance the counter.
        QCOMPARE(counter(), m_today + QStringLiteral("002"));
    }

    void savingALoadedPlanWritesEachFieldToItsColumn()
    {
        insertPlan(QStringLiteral("JH0001"), QStringLiteral("供方"));
        PlanOrderForm form;
        clickPlan(form, QStringLiteral("JH0001"));
        QCOMPARE(field(form, Supplier)->text(), QStringLiteral("供方"));
        QCOMPARE(field(form, PlannedQty)->text(), QStringLiteral("100"));
        QCOMPARE(field(form, Price)->text(), QStringLiteral("3.5"));
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("db_sfwc"))->currentText(), QStringLiteral("否"));
        field(form, Supplier)->setText(QStringLiteral("新供方"));
        field(form, Consignee)->setText(QStringLiteral("新收方"));
        field(form, Remark)->setText(QStringLiteral("新备注"));
        // The Finished field is written through the same field accessor, and the save stores 是.
        field(form, Finished)->setText(QStringLiteral("是"));
        field(form, CompletedQty)->setText(QStringLiteral("100.25"));
        QVERIFY(form.save());
        QSqlQuery q(DM().mainConnect());
        QVERIFY(q.exec(QStringLiteral("select 供货单位, 收货单位, 备注, 是否完成, 完成数量 from dict_jhgl")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("新供方"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("新收方"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("新备注"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("是"));
        // The completed quantity is read back as a double, so 100.25 must be stored as a number.
        QCOMPARE(q.value(4).toDouble(), 100.25);
        QCOMPARE(planCount(), 1);
    }

    // The form's entry limits restrict typing only: long stored values come back whole and go back
    // unchanged; what the column cannot hold is refused, naming the field.
    void longStoredValuesAreShownAndSavedWhole()
    {
        const QString supplier = QStringLiteral("南京市第一钢铁供应有限公司"); // 13 characters, limit 10
        const QString remark = QStringLiteral("025-86661234 转 8001");
        insertPlan(QStringLiteral("JH0001"), supplier);
        SqlKit::exec(QStringLiteral("update dict_jhgl set 备注=?"), {remark});
        PlanOrderForm form;
        clickPlan(form, QStringLiteral("JH0001"));
        // A value longer than the entry limit comes back whole from the database, and the save
        // writes it back unchanged.
        QCOMPARE(field(form, Supplier)->text(), supplier);
        QCOMPARE(field(form, Remark)->text(), remark);
        QVERIFY(form.save());
        QCOMPARE(SqlKit::text(QStringLiteral("select 供货单位 from dict_jhgl")), supplier);
        QCOMPARE(SqlKit::text(QStringLiteral("select 备注 from dict_jhgl")), remark);

        // Typing into a field of a new plan stops at its limit ...
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        field(form, Supplier)->clear();
        form.addRecord();
        field(form, Supplier)->setFocus();
        // Twelve keystrokes into the supplier field stop at its limit of 10 characters.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcdefghijkl"));
        QCOMPARE(field(form, Supplier)->text(), QStringLiteral("abcdefghij"));
        // ... and a field without a limit that gets more than its column holds is refused by name.
        field(form, BusinessType)->setFocus();
        // Business type has no entry limit, so all 101 characters are typed, one more than its
        // column takes.
        QTest::keyClicks(QApplication::focusWidget(), QString(101, QLatin1Char('x')));
        MessageLayer::clearShown();
        QVERIFY(!form.save());
        // The refusal names the field and its 100-character limit, puts the focus back in that
        // field, and stores nothing; the one plan from above remains.
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList{QStringLiteral("业务类别的内容超过100个字符，请改短后再保存!")});
        QCOMPARE(QApplication::focusWidget(), field(form, BusinessType));
        QCOMPARE(planCount(), 1);
    }

    void savingAPlanDeletedMeanwhileSaysSo()
    {
        insertPlan(QStringLiteral("JH0001"));
        PlanOrderForm form;
        clickPlan(form, QStringLiteral("JH0001"));
        // The row is removed behind the loaded form.
        SqlKit::exec(QStringLiteral("delete from dict_jhgl"));
        // The save reports the plan as missing, and the row is not created again.
        QVERIFY(!form.save());
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("不存在")));
        QCOMPARE(planCount(), 0);
    }

    void saveRefusals_data()
    {
        QTest::addColumn<int>("emptied");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // A plan number made only of blanks counts as empty.
        QTest::newRow("plan number") << int(PlanNo) << "  "
                                     << "计划单号不能为空，请输入!"
                                     << "db_jhdh";
        QTest::newRow("task number") << int(TaskNo) << ""
                                     << "任务号不能为空，请输入!"
                                     << "db_rwh";
        // Quantity and price texts that are not numbers are refused with the typed text quoted.
        QTest::newRow("planned quantity") << int(PlannedQty) << "十吨"
                                          << "计划数量只能输入数字，“十吨”不是数字，请改正！"
                                          << "db_jhsl";
        QTest::newRow("price") << int(Price) << "1,5"
                               << "计划价格只能输入数字，“1,5”不是数字，请改正！"
                               << "db_jhjg";
    }
    void saveRefusals()
    {
        QFETCH(int, emptied);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        PlanOrderForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Each row overwrites one field of a freshly added plan before saving.
        form.addRecord();
        field(form, Field(emptied))->setText(typed);
        QVERIFY(!form.save());
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        // Every refusal is a warning with a single Yes button, and the focus goes to the named
        // field.
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Warning);
        QCOMPARE(MessageLayer::shown().first().buttons, MessageLayer::Buttons(QMessageBox::Yes));
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QCOMPARE(planCount(), 0);
        // A refused save stores nothing and leaves the counter alone.
        QCOMPARE(counter(), QStringLiteral("20000101005"));
    }

    // The one number rule, typed into each number field of a new plan and saved with the mouse.
    void numberTextsInEveryNumberField_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        const std::pair<Field, const char *> numbers[] = {
            {PlannedQty, "计划数量"}, {CompletedQty, "完成数量"}, {Price, "计划价格"}};
        for (const auto &[f, name] : numbers) {
            // NaN, infinities, 1e20 and a decimal comma are all refused in each of the three
            // number fields.
            for (const char *refused : {"nan", "inf", "-inf", "1e20", "12,5"})
                QTest::addRow("%s %s", name, refused)
                    << int(f) << QString::fromLatin1(refused) << false << 0.0;
            if (f == PlannedQty) // the other two take at most ten characters
                QTest::addRow("%s twenty digits", name)
                    << int(f) << QStringLiteral("99999999999999999999") << false << 0.0;
            // Full-width digits are refused; an empty text is accepted and stored as 0, and blanks
            // around a number are trimmed, so " 5 " stores 5.
            QTest::addRow("%s full-width", name) << int(f) << QStringLiteral("１２３") << false << 0.0;
            QTest::addRow("%s empty", name) << int(f) << QString() << true << 0.0;
            QTest::addRow("%s blanks around", name) << int(f) << QStringLiteral(" 5 ") << true << 5.0;
        }
    }
    void numberTextsInEveryNumberField()
    {
        QFETCH(int, number);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        PlanOrderForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.addRecord();
        QLineEdit *edit = field(form, Field(number));
        edit->setFocus();
        // Ctrl+A then Delete empties the field, so the typed text is all it holds.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        typeIntoFocus(typed);
        // Checks that every character arrived, so a refusal can only come from the save.
        QCOMPARE(edit->text(), typed);
        QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        if (!accepted) {
            QCOMPARE(planCount(), 0);
            QCOMPARE(MessageLayer::shown().size(), 1);
            // The refusal quotes the trimmed text, so the data rows can be matched inside the
            // message.
            QVERIFY2(MessageLayer::shownTexts().first().contains(typed.trimmed()),
                     qPrintable(MessageLayer::shownTexts().first()));
            QCOMPARE(edit->text(), typed); // nothing lost: the text stays to be corrected
            QCOMPARE(QApplication::focusWidget(), edit);
            return;
        }
        QCOMPARE(planCount(), 1);
        // For example, Price is 9, so columns[9] reads 计划价格 back.
        const char *columns[] = {"", "", "", "", "计划数量", "完成数量", "", "", "", "计划价格"};
        QCOMPARE(SqlKit::text(QStringLiteral("select ") + QString::fromUtf8(columns[number]) +
                              QStringLiteral(" from dict_jhgl"))
                     .toDouble(),
                 stored);
    }

    void emptyQuantitiesAreStoredAsZero()
    {
        PlanOrderForm form;
        form.addRecord();
        // A planned quantity of one blank is stored as 0.
        field(form, PlannedQty)->setText(QStringLiteral(" "));
        QVERIFY(form.save());
        // After the save all three number fields show "0", matching the zeros stored.
        for (Field f : {PlannedQty, CompletedQty, Price})
            QCOMPARE(field(form, f)->text(), QStringLiteral("0"));
        QCOMPARE(SqlKit::text(QStringLiteral(
                     "select count(*) from dict_jhgl where 计划数量=0 and 完成数量=0 and 计划价格=0")),
                 QStringLiteral("1"));
    }

    void refusedRights_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("allowed"); // empty: no row
        for (const char *code : {"111", "112", "113", "114"}) {
            // Each command is tried both with no rights row and with an explicit ×.
            QTest::addRow("%s without a row", code) << code << "";
            QTest::addRow("%s marked ×", code) << code << "×";
        }
    }
    void refusedRights()
    {
        QFETCH(QString, code);
        QFETCH(QString, allowed);
        insertPlan(QStringLiteral("JH0001"));
        PlanOrderForm form;
        clickPlan(form, QStringLiteral("JH0001"));
        // An unsaved edit, kept only on the screen, to check that a refused command does not
        // discard it.
        field(form, Remark)->setText(QStringLiteral("改过"));
        // A snapshot of every field text, 0..Remark, taken before the right is withdrawn.
        const PlanOrders::Fields before = [&] {
            PlanOrders::Fields f;
            for (int i = 0; i <= Remark; ++i)
                f << field(form, Field(i))->text();
            return f;
        }();
        setRight(code, allowed);
        // The queued Yes is only used by delete's confirmation; no other command asks anything.
        MessageLayer::queueAnswer(QMessageBox::Yes);
        if (code == QLatin1String("111"))
            form.findRecords();
        else if (code == QLatin1String("112"))
            form.addRecord();
        else if (code == QLatin1String("113"))
            QVERIFY(!form.save());
        else
            form.deleteRecord();
        // A refused command opens no dialog, stores and deletes nothing, and leaves every field as
        // it was, including the unsaved 改过.
        QVERIFY(m_dialogsOpened.isEmpty());
        QCOMPARE(planCount(), 1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 备注 from dict_jhgl")), QStringLiteral("原备注"));
        for (int i = 0; i <= Remark; ++i)
            QCOMPARE(field(form, Field(i))->text(), before.at(i));
        // Only 删除 asks anything, and it asks before it looks at the right.
        QCOMPARE(MessageLayer::shown().size(), code == QLatin1String("114") ? 1 : 0);
    }

    void rightsAreReadEachTimeTheCommandRuns()
    {
        PlanOrderForm form;
        // With the right, find opens FindDialogForm, which the default runner rejects.
        form.findRecords();
        QCOMPARE(m_dialogsOpened, QStringList{QStringLiteral("FindDialogForm")});
        setRight(QStringLiteral("111"), QStringLiteral("×"));
        // After × the command opens nothing, and after √ it opens again, so the right is read on
        // each run rather than once per form.
        form.findRecords();
        QCOMPARE(m_dialogsOpened.size(), 1);
        setRight(QStringLiteral("111"), QStringLiteral("√"));
        form.findRecords();
        QCOMPARE(m_dialogsOpened.size(), 2);
        // Choosing columns opens ColumnChooserForm; the slot does not change any right for it.
        form.chooseColumns();
        QCOMPARE(m_dialogsOpened.last(), QStringLiteral("ColumnChooserForm"));
    }

    void deleteAsksThenDeletesAndPreparesTheNextPlan()
    {
        insertPlan(QStringLiteral("JH0001"));
        insertPlan(QStringLiteral("JH0002"));
        PlanOrderForm form;
        // With no row selected, delete only asks the operator to select one first.
        form.deleteRecord();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("对不起，请您先选中要删除的数据！")});

        clickPlan(form, QStringLiteral("JH0001"));
        MessageLayer::clearShown();
        // Answering No to the confirmation keeps both plans.
        MessageLayer::queueAnswer(QMessageBox::No);
        form.deleteRecord();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("您确定要删除“JH0001”的数据吗？")});
        QCOMPARE(planCount(), 2);

        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.deleteRecord();
        QCOMPARE(planCount(), 1);
        QCOMPARE(SqlKit::text(QStringLiteral("select 计划单号 from dict_jhgl")), QStringLiteral("JH0002"));
        // After a confirmed delete, the list is reloaded with one row and the fields are prepared
        // for a new plan, 002, with no key.
        QCOMPARE(form.grid()->model()->rowCount(), 1);
        QCOMPARE(field(form, PlanNo)->text(), planNumber("002"));
        QVERIFY(key(form).isEmpty());
    }

    void afterADeleteWithoutRight112TheFieldsNoLongerNameTheDeletedPlan()
    {
        insertPlan(QStringLiteral("JH0001"));
        PlanOrderForm form;
        clickPlan(form, QStringLiteral("JH0001"));
        // Withdraws the add right only; deleting still works without it.
        setRight(QStringLiteral("112"), QString());
        MessageLayer::queueAnswer(QMessageBox::Yes);
        form.deleteRecord();
        QCOMPARE(planCount(), 0);
        // The key is cleared even though the fields are not prepared for a new plan.
        QVERIFY(key(form).isEmpty());
        // Saving what is still on the screen stores it again as a new plan rather than changing nothing.
        QVERIFY(form.save());
        QCOMPARE(planCount(), 1);
    }

    void enterMovesThroughTheFieldsAndSavesFromTheRemark()
    {
        PlanOrderForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.addRecord();
        // addRecord puts the focus on db_sfwc, and Return there leaves it there.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("db_sfwc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("db_sfwc"));
        field(form, BusinessType)->setFocus();
        // Return in business type moves the focus on to the planned quantity, db_jhsl.
        QTest::keyClick(field(form, BusinessType), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("db_jhsl"));
        field(form, Remark)->setFocus();
        QTest::keyClicks(field(form, Remark), QStringLiteral("first"));
        // Return in the remark saves the plan, then prepares the next one, 003, with an empty
        // remark.
        QTest::keyClick(field(form, Remark), Qt::Key_Return);
        QCOMPARE(
            SqlKit::text(QStringLiteral("select 备注 from dict_jhgl where 计划单号=?"), {planNumber("002")}),
            QStringLiteral("first"));
        QCOMPARE(field(form, PlanNo)->text(), planNumber("003"));
        QVERIFY(field(form, Remark)->text().isEmpty());
    }

    void enterInTheRemarkKeepsWhatWasTypedWhenTheSaveIsRefused()
    {
        PlanOrderForm form;
        form.addRecord();
        field(form, PlannedQty)->setText(QStringLiteral("abc"));
        field(form, Remark)->setText(QStringLiteral("别丢"));
        // Return in the remark with a bad quantity stores nothing and keeps every typed text.
        QTest::keyClick(field(form, Remark), Qt::Key_Return);
        QCOMPARE(planCount(), 0);
        QCOMPARE(field(form, Remark)->text(), QStringLiteral("别丢"));
        QCOMPARE(field(form, PlannedQty)->text(), QStringLiteral("abc"));
    }

    void lookUps_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        // Each row names the form column, the target field, the table the lookup must ask for and
        // its mnemonic field.
        QTest::newRow("business type") << "业务类别" << int(BusinessType) << "DICT_YWLX"
                                       << "助记符"
                                       << "采购"
                                       << "采购";
        // The chosen goods name is trimmed before it is placed.
        QTest::newRow("goods, trimmed") << "货物名称" << int(Goods) << "Dict_HWName"
                                        << "助记符"
                                        << " 煤 "
                                        << "煤";
        QTest::newRow("owner") << "货主名称" << int(Owner) << "Dict_THName"
                               << "助记符"
                               << "东港"
                               << "东港";
        // Dict_gg is asked for with no mnemonic field.
        QTest::newRow("goods grade") << "规格" << int(Spec) << "Dict_gg"
                                     << ""
                                     << "10mm"
                                     << "10mm";
        QTest::newRow("supplier") << "供货单位" << int(Supplier) << "Dict_DWName"
                                  << "助记符"
                                  << "三江"
                                  << "三江";
        // A chosen supplier longer than the field's entry limit is still placed whole.
        QTest::newRow("supplier longer than the field's limit")
            << "供货单位" << int(Supplier) << "Dict_DWName"
            << "助记符"
            << "南京市第一钢铁供应有限公司"
            << "南京市第一钢铁供应有限公司";
        QTest::newRow("consignee") << "收货单位" << int(Consignee) << "Dict_THName"
                                   << "助记符"
                                   << "西港"
                                   << "西港";
    }
    void lookUps()
    {
        QFETCH(QString, column);
        QFETCH(int, target);
        QFETCH(QString, table);
        QFETCH(QString, mnemonic);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        // Captured by reference, so the second lookUp runs the same runner but closes without
        // choosing.
        bool choose = true;
        LookupList::Request asked;
        ModalRunner::setRunner([&](QDialog &dialog) {
            m_dialogsOpened << QString::fromLatin1(dialog.metaObject()->className());
            // The cast assumes lookUp only opens a LookupListForm, which the first comparison
            // below confirms.
            auto &list = static_cast<LookupListForm &>(dialog);
            asked = list.request();
            if (!choose)
                return int(QDialog::Rejected);
            list.choose(chosen);
            return int(QDialog::Accepted);
        });
        PlanOrderForm form;
        form.lookUp(column);
        QCOMPARE(m_dialogsOpened, QStringList{QStringLiteral("LookupListForm")});
        QCOMPARE(asked.table, table);
        QCOMPARE(asked.mnemonicField, mnemonic);
        QCOMPARE(field(form, Field(target))->text(), expected);
        // Closed without a choice: the field keeps what it holds.
        choose = false;
        form.lookUp(column);
        QCOMPARE(field(form, Field(target))->text(), expected);
    }

    void aLookUpTakesTheChosenRowOfTheRealList()
    {
        // A real supplier row, so the list has something in row 0.
        SqlKit::exec(QStringLiteral(
            "insert into Dict_DWName (编码, 供货单位, 助记符) values ('01', '三江建材', 'SJ')"));
        ModalRunner::setRunner([](QDialog &dialog) {
            auto &list = static_cast<LookupListForm &>(dialog);
            list.setCurrentRow(0);
            list.chooseCurrentRow();
            // chooseCurrentRow sets the dialog's result, which the runner passes back as the exec
            // result.
            return dialog.result();
        });
        PlanOrderForm form;
        form.lookUp(QStringLiteral("供货单位"));
        QCOMPARE(field(form, Supplier)->text(), QStringLiteral("三江建材"));
    }

    void movesWalkTheList()
    {
        for (const char *p : {"JH1", "JH2", "JH3"})
            insertPlan(QLatin1String(p));
        PlanOrderForm form;
        // The moves walk the list's rows by index: last is 2, then previous, first and next.
        form.goToLast();
        QCOMPARE(form.currentRow(), 2);
        form.goToPrevious();
        QCOMPARE(form.currentRow(), 1);
        form.goToFirst();
        QCOMPARE(form.currentRow(), 0);
        form.goToNext();
        QCOMPARE(form.currentRow(), 1);
        SqlKit::exec(QStringLiteral("delete from dict_jhgl where 计划单号='JH1'"));
        // The list shows a deleted plan until it is refreshed.
        form.refreshList();
        QCOMPARE(form.grid()->model()->rowCount(), 2);
    }
};

QTEST_MAIN(TestPlanOrders)
#include "test_planorders.moc"

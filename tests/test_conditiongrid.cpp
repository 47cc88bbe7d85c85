/*
 * Exercises the combined-query form, which rewires a caller's ListSource onto DICT_CZJL, fills
 * default condition rows, turns rows into a bound where clause and fills the caller's list. Rows
 * are written to t_zhcx_t only when a query runs, and bad input is reported through MessageLayer.
 * init builds a fresh program folder with five weighing records and a source aimed at another
 * table, and cleanup tears the objects down in dependency order. The free functions composeTerms,
 * isDateItem and pickedValue are also checked on their own.
 */
#include "frame/conditiongrid.h"
#include "frame/datamodule.h"
#include "frame/forms/conditiongridform.h"
#include "frame/forms/modalrunner.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>

#include <memory>

using ConditionGrid::Condition;
using ConditionGrid::StoredCondition;
using Conditions = QList<Condition>;
using StoredConditions = QList<StoredCondition>;
// These list types are declared as metatypes so QTest::addColumn and QFETCH can carry them in data
// rows.
Q_DECLARE_METATYPE(Conditions)
Q_DECLARE_METATYPE(StoredConditions)

namespace {
// These strings must match what the form produces and shows, since the tests compare against them
// directly.
const QString KAnd = QStringLiteral("并且");
const QString KOr = QStringLiteral("或者");
const QString KNoCondition = QStringLiteral("查询条件设置不对,请查核!");
const QString KBadCondition = QStringLiteral("条件输入不对，请重新输入!");

// Uses the same yyyy-MM-dd form as the stored weighing times, so the form's default conditions
// match the records added in init.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// Five finished-record rows: four weighed today (one of them not finished, two at the day's edges)
// and one yesterday.
class TestConditionGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Each openForm replaces this form, which destroys the previous one first.
    std::unique_ptr<ConditionGridForm> m_form;
    // The caller's source, on another table until the grid fills it, and its list.
    ListSource m_source;
    // The list the form fills when a query succeeds; listedSerials reads it.
    std::unique_ptr<WindowedListModel> m_list;

    // The date column gets the first ten characters of the time, e.g. "2024-03-05 08:00:00"
    // becomes "2024-03-05". The tests expect serials 1 to 5 in insert order.
    void addRecord(const QString &weighed, const QString &done, double gross, const QString &plate,
                   const QString &goods)
    {
        SqlKit::exec(
            QStringLiteral("insert into DICT_CZJL (称重时间1, 称重日期, 是否完成, 毛重, 车号, 品名) values "
                           "(?, ?, ?, ?, ?, ?)"),
            {weighed, weighed.left(10), done, gross, plate, goods});
    }
    // The form is handed the source pointer and rewrites that source in place, which is why tests
    // read m_source after opening.
    ConditionGridForm *openForm()
    {
        m_form = std::make_unique<ConditionGridForm>(&m_source, m_list.get());
        return m_form.get();
    }
    QTableWidget *grid() { return m_form->findChild<QTableWidget *>(QStringLiteral("DBGrid1")); }
    // Reads column 0 of every listed row; tests compare these values with record serials.
    QStringList listedSerials()
    {
        WindowedListModel *list = m_list.get();
        QStringList serials;
        for (int row = 0; row < list->rowCount(); ++row)
            serials << list->index(row, 0).data().toString();
        return serials;
    }
    // Each stored condition becomes six fields joined by '|', e.g. "并且|是否完成|=|是||是否完成", where the
    // empty fifth field is lb.
    QStringList storedRows()
    {
        QSqlQuery q(DM().mainConnect());
        q.exec(
            QStringLiteral("select 关系, 检索项目, 条件, 取值, lb, 检索项目1 from t_zhcx_t order by 序号"));
        QStringList rows;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 6; ++i)
                fields << q.value(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The column name fills both the item and the last field, which storedRows shows as 检索项目1.
    static StoredCondition stored(const QString &relation, const QString &column, const QString &op,
                                  const QString &value, const QString &lb = {})
    {
        return {{relation, column, op, value}, lb, column};
    }

private slots:
    // The source starts on another table, descending, with a where clause and a bind, so the tests
    // can see the form replace each of them.
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        addRecord(today() + QStringLiteral(" 08:00:00"), QStringLiteral("是"), 30, QStringLiteral("苏A1234"),
                  QStringLiteral("煤"));
        addRecord(today() + QStringLiteral(" 23:59:59"), QStringLiteral("是"), 50, QStringLiteral("苏B5678"),
                  QStringLiteral("沙"));
        addRecord(today() + QStringLiteral(" 10:00:00"), QStringLiteral("否"), 40, QStringLiteral("苏A0001"),
                  QStringLiteral("煤"));
        addRecord(yesterday + QStringLiteral(" 12:00:00"), QStringLiteral("是"), 20, QStringLiteral("浙C1"),
                  QStringLiteral("石"));
        // The apostrophe in this plate is what the quote test searches for.
        addRecord(today() + QStringLiteral(" 00:00:00"), QStringLiteral("是"), 10, QStringLiteral("O'Neil"),
                  QStringLiteral("煤"));
        m_source = {};
        m_source.table = QStringLiteral("Dict_DWName");
        m_source.orderColumn = QStringLiteral("编码");
        m_source.descending = true;
        m_source.where = QStringLiteral("where 编码<>?");
        m_source.binds = {QStringLiteral("01")};
        m_list = std::make_unique<WindowedListModel>();
        // Earlier messages are cleared so each test sees only the ones it causes.
        MessageLayer::clearShown();
    }
    // The form was given the list's pointer, so it is destroyed first. The modal runner is reset
    // so the lambda from opensModally, which captures a local, is not called again.
    void cleanup()
    {
        m_form.reset();
        m_list.reset();
        ModalRunner::setRunner({});
        m_folder.reset();
    }

    void opensOnTheFinishedRecordsWithTodaysConditions()
    {
        openForm();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("组合查询"));
        QCOMPARE(m_source.table, QStringLiteral("DICT_CZJL"));
        QCOMPARE(m_source.orderColumn, QStringLiteral("流水号"));
        QVERIFY(!m_source.descending);
        QVERIFY(m_source.where.isEmpty());
        QVERIFY(m_source.binds.isEmpty());
        // The source now lists 64 columns, each with a title.
        QCOMPARE(m_source.columns.size(), 64);
        QCOMPARE(m_source.titles.size(), 64);
        const Conditions expected{
            {KAnd, QStringLiteral("称重时间1"), QStringLiteral(">="), today() + QStringLiteral(" 00:00:00")},
            {KAnd, QStringLiteral("称重时间1"), QStringLiteral("<="), today() + QStringLiteral(" 23:59:59")},
            {KAnd, QStringLiteral("是否完成"), QStringLiteral("="), QStringLiteral("是")}};
        const Conditions rows = m_form->rows();
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows.at(i).relation, expected.at(i).relation);
            QCOMPARE(rows.at(i).item, expected.at(i).item);
            QCOMPARE(rows.at(i).op, expected.at(i).op);
            QCOMPARE(rows.at(i).value, expected.at(i).value);
        }
        // Defaults are not stored when the form opens; storing happens only on a run.
        QVERIFY(storedRows().isEmpty());
        for (const char *hidden : {"tbSave", "tbLoad"})
            QVERIFY(m_form->findChild<QWidget *>(QString::fromLatin1(hidden))->isHidden());
    }

    // A database error while the column dictionary is read is shown, as the other readers do, and the
    // form still opens with its default rows.
    void aDictionaryThatCannotBeReadIsShown()
    {
        // Renaming the dictionary table makes the read fail while the form opens; the name is
        // restored at the end of the test.
        SqlKit::exec(QStringLiteral("alter table dict_sz rename to dict_sz_away"));
        openForm();
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("dict_sz")));
        QCOMPARE(m_form->rows().size(), 3);
        SqlKit::exec(QStringLiteral("alter table dict_sz_away rename to dict_sz"));
    }

    void runningTheDefaultsListsTodaysFinishedRecords()
    {
        openForm();
        m_form->runQuery();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QVERIFY(MessageLayer::shown().isEmpty());
        // Record 3 is unfinished and record 4 is yesterday's. Records 2 (23:59:59) and 5
        // (00:00:00) pass because both bounds are inclusive.
        QCOMPARE(listedSerials(),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}));
        QCOMPARE(m_list->record().count(), 64);
        QVERIFY(m_form->condition().statement.sql.endsWith(
            QStringLiteral(" where 称重时间1 >= ? and 称重时间1 <= ? and 是否完成 = ? order by 流水号")));
        // The binds follow the order of the ? markers in the statement.
        QCOMPARE(m_form->condition().statement.binds,
                 (QVariantList{today() + QStringLiteral(" 00:00:00"), today() + QStringLiteral(" 23:59:59"),
                               QStringLiteral("是")}));
        QVERIFY(m_form->condition().rerun);
        QCOMPARE(storedRows().size(), 3);
        QCOMPARE(storedRows().at(2), QStringLiteral("并且|是否完成|=|是||是否完成"));
        // After a run, dict_szcx holds one row per column, and the numeric column 毛重 is marked lb
        // 'n'.
        QCOMPARE(SqlKit::text(QStringLiteral("select count(*) from dict_szcx")), QStringLiteral("64"));
        QCOMPARE(SqlKit::text(QStringLiteral("select lb from dict_szcx where jdywmc='毛重'")),
                 QStringLiteral("n"));
        // The condition goes into the form's statement, not into the source's where.
        QVERIFY(m_source.where.isEmpty());
    }

    // A renamed caption is what the row shows, yet the query still maps it to column 称重时间1, and
    // the listed field carries the new caption.
    void renamedCaptionsStillFindTheirColumns()
    {
        SqlKit::exec(QStringLiteral(
            "update dict_sz set jdzwmc='过磅时间' where bm='DICT_CZJL' and jdywmc='称重时间1'"));
        openForm();
        QCOMPARE(m_form->rows().first().item, QStringLiteral("过磅时间"));
        m_form->runQuery();
        QCOMPARE(listedSerials(),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}));
        QCOMPARE(m_list->record().fieldName(2), QStringLiteral("过磅时间"));
    }

    void runs_data()
    {
        QTest::addColumn<Conditions>("rows");
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<QString>("message");
        const QString plate = QStringLiteral("车号");
        const QString goods = QStringLiteral("品名");
        const QString gross = QStringLiteral("毛重");
        // The relation of each row joins it to the next one, and SQL precedence applies: 车号 like
        // '%苏A%' or (品名 = 沙 and 毛重 > 45). Records 1 and 3 match the plate; record 2 matches 沙 and
        // 50.
        QTest::newRow("relations join without parentheses")
            << Conditions{{KOr, plate, QStringLiteral("包含"), QStringLiteral("苏A")},
                          {KAnd, goods, QStringLiteral("="), QStringLiteral("沙")},
                          {KOr, gross, QStringLiteral(">"), QStringLiteral("45")}}
            << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")} << QString();
        // A value of only spaces drops the row, leaving 品名 = 石, which gives record 4.
        QTest::newRow("a row without value is left out")
            << Conditions{{KOr, plate, QStringLiteral("包含"), QStringLiteral("  ")},
                          {KAnd, goods, QStringLiteral("="), QStringLiteral("石")}}
            << QStringList{QStringLiteral("4")} << QString();
        // " 30 " is trimmed and compared as a number: grosses 30, 50 and 40 give records 1, 2 and
        // 3.
        QTest::newRow("numbers compare as numbers")
            << Conditions{{KAnd, gross, QStringLiteral(">="), QStringLiteral(" 30 ")}}
            << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")} << QString();
        // "like" wraps the value in %, so only 苏B5678 contains 5.
        QTest::newRow("like is contains")
            << Conditions{{KAnd, plate, QStringLiteral("like"), QStringLiteral("5")}}
            << QStringList{QStringLiteral("2")} << QString();
        // Quoted or statement-like text is passed as a bound value, so it matches only an equal
        // plate.
        QTest::newRow("a quote is a value")
            << Conditions{{KAnd, plate, QStringLiteral("="), QStringLiteral("O'Neil")}}
            << QStringList{QStringLiteral("5")} << QString();
        QTest::newRow("a statement in a value is a value")
            << Conditions{{KAnd, plate, QStringLiteral("="), QStringLiteral("x' or '1'='1")}} << QStringList{}
            << QString();
        // 包含 on a numeric column is refused.
        QTest::newRow("contains on a number")
            << Conditions{{KAnd, gross, QStringLiteral("包含"), QStringLiteral("3")}} << QStringList{}
            << KBadCondition;
        QTest::newRow("a number that is none")
            << Conditions{{KAnd, gross, QStringLiteral(">"), QStringLiteral("0 or 1=1")}} << QStringList{}
            << KBadCondition;
        // The item must be one of the captions and the operator one of the choices; anything else
        // is refused, not spliced into the statement.
        QTest::newRow("an item that is no caption")
            << Conditions{{KAnd, QStringLiteral("1=1 or 车号"), QStringLiteral("="), QStringLiteral("x")}}
            << QStringList{} << KBadCondition;
        QTest::newRow("an operator that is none of the choices")
            << Conditions{{KAnd, plate, QStringLiteral("= '' or 1=1 or 车号 ="), QStringLiteral("x")}}
            << QStringList{} << KBadCondition;
        QTest::newRow("no complete condition")
            << Conditions{{KAnd, plate, QString(), QStringLiteral("x")},
                          {KAnd, QString(), QStringLiteral("="), QStringLiteral("x")}}
            << QStringList{} << KNoCondition;
        QTest::newRow("no rows at all") << Conditions{} << QStringList{} << KNoCondition;
    }
    void runs()
    {
        QFETCH(Conditions, rows);
        QFETCH(QStringList, serials);
        QFETCH(QString, message);
        openForm();
        m_form->setRows(rows);
        // The list is first opened on "select 1", so a refused run can be seen from the list still
        // holding that one row.
        m_list->openStatement(DM().mainConnect(), QStringLiteral("select 1"));
        m_form->runQuery();
        // Every grid row is stored, including blank-value and incomplete ones, whether or not the
        // run goes on to query.
        QCOMPARE(storedRows().size(), rows.size());
        if (!message.isEmpty()) {
            QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
            QVERIFY(m_form->result() != QDialog::Accepted);
            QVERIFY(!m_form->condition().rerun);
            QVERIFY(m_form->condition().statement.sql.isEmpty());
            QCOMPARE(m_list->rowCount(), 1); // nothing ran
            return;
        }
        QVERIFY(MessageLayer::shown().isEmpty());
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(listedSerials(), serials);
        // No quote appears in the statement because every value travels as a bind.
        QVERIFY(!m_form->condition().statement.sql.contains(QStringLiteral("'")));
        QVERIFY(m_form->condition().rerun);
    }

    // The form's statement and binds, executed again outside the form, give 毛重 < 25: records 4
    // (20) and 5 (10).
    void rerunningTheLastConditionBindsItsValuesAgain()
    {
        openForm();
        m_form->setRows({{KAnd, QStringLiteral("毛重"), QStringLiteral("<"), QStringLiteral("25")}});
        m_form->runQuery();
        QSqlQuery q(DM().mainConnect());
        QVERIFY(
            execBound(q, m_form->condition().statement.sql, m_form->condition().statement.binds, nullptr));
        QStringList serials;
        while (q.next())
            serials << q.value(0).toString();
        QCOMPARE(serials, (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    }

    void itemsOfAnotherKindGiveNoTerm()
    {
        // Setting lb to 'd' for 品名 makes its row yield no term, so only the 车号 term remains.
        SqlKit::exec(QStringLiteral("update dict_sz set lb='d' where bm='DICT_CZJL' and jdywmc='品名'"));
        openForm();
        m_form->setRows({{KOr, QStringLiteral("品名"), QStringLiteral("="), QStringLiteral("沙")},
                         {KAnd, QStringLiteral("车号"), QStringLiteral("包含"), QStringLiteral("浙")}});
        m_form->runQuery();
        // Record 4 is the only plate containing 浙; the dropped row's 或者 relation does not appear
        // in the statement.
        QCOMPARE(listedSerials(), QStringList{QStringLiteral("4")});
        QVERIFY(m_form->condition().statement.sql.contains(QStringLiteral("where 车号 like ? order by")));
    }

    void composedTerms_data()
    {
        QTest::addColumn<StoredConditions>("conditions");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        const QString a = QStringLiteral("车号");
        const QString b = QStringLiteral("品名");
        const QString c = QStringLiteral("毛重");
        // Each relation joins its row to the next term, so the last row's relation is unused.
        // Numeric (lb 'n') values are bound as doubles, e.g. "3.5" becomes 3.5.
        QTest::newRow("or, and; the last relation dropped")
            << StoredConditions{stored(KOr, a, QStringLiteral("="), QStringLiteral("1")),
                                stored(KAnd, b, QStringLiteral("<>"), QStringLiteral("2")),
                                stored(KOr, c, QStringLiteral("<="), QStringLiteral("3.5"),
                                       QStringLiteral("n"))}
            << QStringLiteral("车号 = ? or 品名 <> ? and 毛重 <= ?")
            << QVariantList{QStringLiteral("1"), QStringLiteral("2"), 3.5};
        // Any relation text other than 并且 joins with or; like and 包含 both wrap the value in %.
        QTest::newRow("anything but 并且 is or")
            << StoredConditions{stored(QStringLiteral("其他"), a, QStringLiteral("包含"),
                                       QStringLiteral("A")),
                                stored(KAnd, b, QStringLiteral("like"), QStringLiteral("B"))}
            << QStringLiteral("车号 like ? or 品名 like ?")
            << QVariantList{QStringLiteral("%A%"), QStringLiteral("%B%")};
        // The lb 'x' row gives no term, and its relation is skipped too, so the first row's 并且
        // joins 车号 to 毛重. "3" is bound as 3.0.
        QTest::newRow("a term-less condition passes its turn")
            << StoredConditions{stored(KAnd, a, QStringLiteral("="), QStringLiteral("1")),
                                stored(KOr, b, QStringLiteral("="), QStringLiteral("2"), QStringLiteral("x")),
                                stored(KOr, c, QStringLiteral(">"), QStringLiteral("3"), QStringLiteral("n"))}
            << QStringLiteral("车号 = ? and 毛重 > ?") << QVariantList{QStringLiteral("1"), 3.0};
    }
    void composedTerms()
    {
        QFETCH(StoredConditions, conditions);
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        const ConditionGrid::Terms terms =
            ConditionGrid::composeTerms(conditions, DM().mainConnect().record(QStringLiteral("DICT_CZJL")));
        QVERIFY(terms.ok);
        QCOMPARE(terms.sql, sql);
        QCOMPARE(terms.binds, binds);
    }

    void failedStoreKeepsTheStoredConditionsAndRunsNothing()
    {
        openForm();
        // The first run stores the three defaults, which serve as the baseline.
        m_form->runQuery();
        const QStringList before = storedRows();
        resetSharedState();
        // The trigger aborts only the insert whose value is 坏, so the first new row would store
        // and the second would fail.
        SqlKit::exec(QStringLiteral("create trigger no_store before insert on t_zhcx_t when new.取值='坏' "
                                    "begin select raise(abort, '条件表被锁定'); end"));
        openForm();
        m_form->setRows({{KAnd, QStringLiteral("车号"), QStringLiteral("="), QStringLiteral("好")},
                         {KAnd, QStringLiteral("车号"), QStringLiteral("="), QStringLiteral("坏")}});
        m_form->runQuery();
        // The stored rows equal the earlier ones, so the partly written new set is not kept; the
        // trigger's message is shown, and no statement is built.
        QCOMPARE(storedRows(), before);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shown().first().text.contains(QStringLiteral("条件表被锁定")));
        QVERIFY(m_form->result() != QDialog::Accepted);
        QVERIFY(m_form->condition().statement.sql.isEmpty());
    }

    void refreshShowsTheStoredConditions()
    {
        openForm();
        m_form->setRows({{KOr, QStringLiteral("车号"), QStringLiteral("包含"), QStringLiteral("苏")},
                         {KAnd, QStringLiteral("品名"), QStringLiteral("="), QString()}});
        m_form->runQuery();
        openForm();
        // The unsaved added row is discarded by the reload, which brings back the two stored rows,
        // including the one whose empty value kept it out of the query.
        m_form->addCondition();
        m_form->reloadStoredConditions();
        const Conditions rows = m_form->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).relation, KOr);
        QCOMPARE(rows.at(0).value, QStringLiteral("苏"));
        QCOMPARE(rows.at(1).item, QStringLiteral("品名"));
        QVERIFY(rows.at(1).value.isEmpty());
    }

    void addDeleteAndMove()
    {
        openForm();
        m_form->addCondition();
        // Three default rows plus the added one make four, and the new row becomes current.
        QCOMPARE(grid()->rowCount(), 4);
        QCOMPARE(grid()->currentRow(), 3);
        const Condition added = m_form->rows().last();
        QCOMPARE(added.relation, KAnd);
        QCOMPARE(added.item, m_source.titles.first());
        QCOMPARE(added.op, QStringLiteral("包含"));
        QVERIFY(added.value.isEmpty());
        m_form->goToFirst();
        QCOMPARE(grid()->currentRow(), 0);
        // Moving back from the first row stays on row 0.
        m_form->goToPrevious();
        QCOMPARE(grid()->currentRow(), 0);
        m_form->goToNext();
        QCOMPARE(grid()->currentRow(), 1);
        // Deleting row 1 removes the <= default, so the 是否完成 = row moves up to index 1.
        m_form->deleteCondition();
        QCOMPARE(grid()->rowCount(), 3);
        QCOMPARE(m_form->rows().at(1).op, QStringLiteral("="));
        m_form->goToLast();
        QCOMPARE(grid()->currentRow(), 2);
        // Stored rows stay empty until the query runs.
        QVERIFY(storedRows().isEmpty()); // pending until the query runs
    }

    void exitLeavesTheListOnTheFinishedRecords()
    {
        openForm();
        m_form->addCondition();
        m_form->exitForm();
        // Exiting rejects the dialog, yet the source stays on DICT_CZJL because opening already
        // rewired it.
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QCOMPARE(m_source.table, QStringLiteral("DICT_CZJL"));
        QCOMPARE(m_source.orderColumn, QStringLiteral("流水号"));
        QVERIFY(storedRows().isEmpty());
        QVERIFY(!m_form->condition().rerun);
    }

    void cellChoices()
    {
        openForm();
        QCOMPARE(m_form->choicesFor(0, ConditionGridForm::Relation), (QStringList{KAnd, KOr}));
        QCOMPARE(m_form->choicesFor(0, ConditionGridForm::Item), m_source.titles);
        // Eight operators are offered; the value column offers choices only for the 是否完成 row (row
        // 2).
        QCOMPARE(m_form->choicesFor(0, ConditionGridForm::Operator).size(), 8);
        QVERIFY(m_form->choicesFor(0, ConditionGridForm::Value).isEmpty());
        QCOMPARE(m_form->choicesFor(2, ConditionGridForm::Value),
                 (QStringList{QStringLiteral("是"), QStringLiteral("否")}));

        // The item is picked, never typed; the finished flag may be picked or typed.
        grid()->setCurrentCell(0, ConditionGridForm::Item);
        grid()->edit(grid()->currentIndex());
        auto *itemEditor = grid()->viewport()->findChild<QComboBox *>();
        QVERIFY(itemEditor);
        QVERIFY(!itemEditor->isEditable());
        // The editor opens on row 0's item, the default 称重时间1.
        QCOMPARE(itemEditor->currentText(), QStringLiteral("称重时间1"));
    }

    void calendarFloatsOverDateItems()
    {
        openForm();
        auto *picker = m_form->findChild<QDateTimeEdit *>(QStringLiteral("DateTimePicker1"));
        QCOMPARE(picker->date(), QDate::currentDate());
        grid()->setCurrentCell(2, ConditionGridForm::Value);
        // The picker is hidden on the 是否完成 row and shown on a date row, whichever column is
        // current.
        QVERIFY(picker->isHidden());
        grid()->setCurrentCell(1, ConditionGridForm::Relation);
        QVERIFY(!picker->isHidden());
        picker->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
        m_form->takePickedDate();
        // Row 1 uses <=, so the picked time is kept; row 0 uses >=, so the value starts at the
        // day's 00:00:00.
        QCOMPARE(m_form->rows().at(1).value, QStringLiteral("2024-03-05 14:30:15"));
        QVERIFY(picker->isHidden());
        grid()->setCurrentCell(0, ConditionGridForm::Value);
        m_form->takePickedDate();
        QCOMPARE(m_form->rows().at(0).value, QStringLiteral("2024-03-05 00:00:00"));
    }

    void pickedValues_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        // The operator is trimmed first, so " >= " still gives the day's start.
        QTest::newRow("time from the day's start")
            << QStringLiteral("称重时间2") << QStringLiteral(" >= ") << QStringLiteral("2024-03-05 00:00:00");
        QTest::newRow("time as picked")
            << QStringLiteral("称重时间2") << QStringLiteral("<") << QStringLiteral("2024-03-05 14:30:15");
        // A date-only item gets yyyy-MM-dd whatever the operator.
        QTest::newRow("a date stays a date")
            << QStringLiteral("称重日期") << QStringLiteral(">=") << QStringLiteral("2024-03-05");
        QTest::newRow("a date for other operators too")
            << QStringLiteral("称重日期") << QStringLiteral("=") << QStringLiteral("2024-03-05");
    }
    void pickedValues()
    {
        QFETCH(QString, item);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QVERIFY(ConditionGrid::isDateItem(item));
        QCOMPARE(ConditionGrid::pickedValue(item, op, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15))),
                 value);
    }

    void opensModally()
    {
        QString seen;
        // The runner replaces the dialog's modal run; it records the name and title and returns
        // Rejected without showing anything.
        ModalRunner::setRunner([&](QDialog &dialog) {
            seen = dialog.objectName() + QLatin1Char('|') + dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        // ShowConditionGrid returns the runner's result, and the source is rewired even when the
        // dialog is rejected.
        QCOMPARE(ShowConditionGrid(nullptr, &m_source, m_list.get()), int(QDialog::Rejected));
        QCOMPARE(seen, QStringLiteral("fmzhcx|组合查询"));
        QCOMPARE(m_source.table, QStringLiteral("DICT_CZJL"));
    }
};

// QTEST_MAIN creates a widget application, which the form and grid need.
QTEST_MAIN(TestConditionGrid)
#include "test_conditiongrid.moc"

#include "frame/capitalnumerals.h"
#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "programfolderfixture.h"
#include "secondstation.h"
#include "sqlkit.h"
#include "weighing/records/weighingsave.h"
#include "weighing/screen/entryboundary.h"
#include "weighing/screen/numberfields.h"
#include "weighing/screen/weighingrecordactions.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// The only row of the plate, column by column.
QSqlRecord recordOf(const QString &plate)
{
    QSqlQuery q(DM().mainConnect());
    q.prepare(QStringLiteral("select * from DICT_CZJL_first where 车号 = ?"));
    q.addBindValue(plate);
    if (!q.exec() || !q.next())
        return {};
    QSqlRecord r = q.record();
    if (q.next())
        return {};
    return r;
}

QString cell(const QSqlRecord &r, const char *column)
{
    return r.value(QString::fromUtf8(column)).toString();
}

// The entry fields' texts by the column each stands for.
using Texts = QMap<QString, QString>;

Texts textsFor(const QString &plate, const QString &gross, const QString &tare)
{
    return {{QStringLiteral("车号"), plate},
            {QStringLiteral("毛重"), gross},
            {QStringLiteral("皮重"), tare},
            {QStringLiteral("品名"), QStringLiteral("煤")},
            {QStringLiteral("运货单位"), QStringLiteral("顺达运输")},
            {QStringLiteral("单价"), QStringLiteral("2.5")},
            {QStringLiteral("金额"), QStringLiteral("45")}};
}

// What the weighing screen hands to the save from fields holding these texts; `refusal` gets what the
// screen says of a field that holds no number.
WeighingEntry handedOver(const Texts &texts, const CalcRules &rules = {}, QString *refusal = nullptr,
                         QString *refusedColumn = nullptr)
{
    const auto read = [&texts](const QString &control) {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            if (EntryFields::controlOf(it.key()) == control)
                return it.value();
        }
        return QString();
    };
    const EntryBoundary::EntryReading r = EntryBoundary::readEntry(read, rules, FixedPoint());
    if (refusal)
        *refusal = r.refusal;
    if (refusedColumn)
        *refusedColumn = r.refusal.isEmpty() ? QString() : NumberFields::fieldName(r.control);
    WeighingEntry e = r.entry;
    e.operatorName = QStringLiteral("张三");
    return e;
}

// The entry `e` as the second pass of the record `first`, loaded as the plate look-up loads it.
WeighingEntry secondPassOf(WeighingEntry e, const QSqlRecord &first)
{
    e.ticketNo = cell(first, "磅单号");
    e.serialNo = cell(first, "流水号");
    e.loadedPlate = cell(first, "车号");
    e.loadedGross = first.value(QStringLiteral("毛重"));
    e.loadedTare = first.value(QStringLiteral("皮重"));
    return e;
}

WeighingEntry entryFor(const QString &plate, const QString &gross, const QString &tare)
{
    return handedOver(textsFor(plate, gross, tare));
}

// A stored number as whole units of 10^-decimals, read by its shortest decimal digits; false when it
// has more decimals than that (the record then keeps a figure no one was shown).
bool storedUnits(const QVariant &stored, int decimals, __int128 *units)
{
    const QString text = QString::number(stored.toDouble(), 'g', 15);
    const int point = text.indexOf(QLatin1Char('.'));
    const int kept = point < 0 ? 0 : int(text.size()) - point - 1;
    if (text.contains(QLatin1Char('e')) || kept > decimals)
        return false;
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    digits += QString(decimals - kept, QLatin1Char('0'));
    *units = digits.toLongLong();
    return true;
}

// a / 10^n rounded half away from zero.
__int128 roundedAway(__int128 a, int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    const __int128 q = a / p;
    const __int128 r = a % p;
    return r * 2 >= p ? q + 1 : q;
}

SaveContext at(const QString &time)
{
    SaveContext cx;
    cx.now = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return cx;
}

// Every stored column of the plate's records and of the counters and plan they move, each as the engine
// keeps it (its kind and its value written out), leaving out what differs by run: the key and the number.
QStringList storedAsTheEngineKeepsThem(const QString &plate)
{
    QSqlQuery columns(DM().mainConnect());
    columns.exec(QStringLiteral("select name from pragma_table_info('DICT_CZJL_first') "
                                "where name not in ('流水号', '磅单号', '备用字段10') order by cid"));
    QStringList shown;
    while (columns.next()) {
        const QString c = columns.value(0).toString();
        shown << QStringLiteral("'%1=' || typeof(%1) || ':' || quote(%1)").arg(c);
    }
    QStringList stored;
    QSqlQuery q(DM().mainConnect());
    q.prepare(QStringLiteral("select %1 from DICT_CZJL_first where 车号 = ? order by 流水号")
                  .arg(shown.join(QStringLiteral(", "))));
    q.addBindValue(plate);
    q.exec();
    while (q.next()) {
        for (int i = 0; i < shown.size(); ++i)
            stored << q.value(i).toString();
    }
    for (const char *other :
         {"select 'counter=' || typeof(KEYVALUES) || quote(KEYVALUES) from ZY_SYSINFO where VIEWKEY = '5'",
          "select 'plan=' || typeof(完成数量) || quote(完成数量) || 是否完成 from dict_jhgl"}) {
        QSqlQuery o(DM().mainConnect());
        o.exec(QString::fromUtf8(other));
        while (o.next())
            stored << o.value(0).toString();
    }
    return stored;
}

} // namespace

class TestWeighingSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstPassWithGrossOnly();
    void secondPassUpdatesTheSameRow();
    void secondPassOfAVanishedRecordChangesNothing();
    void secondPassWritesOnlyOverTheFirstPassItLoaded_data();
    void secondPassWritesOnlyOverTheFirstPassItLoaded();
    void aCorrectedPlateIsNoSecondPassOfTheLoadedRecord();
    void refusals_data();
    void refusals();
    void planOrder_data();
    void planOrder();
    void failingPlanUpdateUndoesTheRecord();
    void amountIsNotRoundedToWeightDecimals();
    void bothWaysStoreTheSameRecord_data();
    void bothWaysStoreTheSameRecord();
    void figuresAddUpAsStored_data();
    void figuresAddUpAsStored();

    void deleteByRights_data();
    void deleteByRights();
    void storeTare();
    void storePieceWeight();

private:
    ProgramFolderFixture *m_fx = nullptr;
};

void TestWeighingSave::init()
{
    m_fx = new ProgramFolderFixture;
    QVERIFY(m_fx->connect());
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '2' where Code = '0415'"));
    SqlKit::exec(QStringLiteral("update InforCode set Infor = '10057' where Code = '0416'"));
}

void TestWeighingSave::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

void TestWeighingSave::firstPassWithGrossOnly()
{
    const SaveOutcome r = SaveWeighing(entryFor(QStringLiteral("京A1"), QStringLiteral("30000"), QString()),
                                       at(QStringLiteral("2024-01-02 08:00:00")));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QVERIFY(r.firstPass);
    const QSqlRecord row = recordOf(QStringLiteral("京A1"));
    QVERIFY(!row.isEmpty());
    QCOMPARE(cell(row, "磅单号"), QStringLiteral("10057"));
    QCOMPARE(cell(row, "备用字段10"), QStringLiteral("10057"));
    QCOMPARE(row.value(QStringLiteral("毛重")).toDouble(), 30000.0);
    QCOMPARE(row.value(QStringLiteral("皮重")).toDouble(), 0.0);
    QCOMPARE(row.value(QStringLiteral("净重")).toDouble(), 0.0);
    QCOMPARE(row.value(QStringLiteral("金额")).toDouble(), 0.0);
    QCOMPARE(row.value(QStringLiteral("单价")).toDouble(), 0.0);
    QCOMPARE(cell(row, "备用字段6"), QStringLiteral("0"));
    QCOMPARE(cell(row, "是否完成"), QStringLiteral("否"));
    QCOMPARE(cell(row, "秤号1"), QStringLiteral("1#"));
    QCOMPARE(cell(row, "批号"), QStringLiteral("顺达运输"));
    QCOMPARE(cell(row, "运货单位"), QStringLiteral("顺达运输"));
    QCOMPARE(cell(row, "发货人"), QStringLiteral("001"));
    QCOMPARE(cell(row, "司磅员1"), QStringLiteral("张三"));
    QCOMPARE(cell(row, "称重日期"), QStringLiteral("2024-01-02"));
    QCOMPARE(cell(row, "称重时间1"), QStringLiteral("2024-01-02 08:00:00"));
    QCOMPARE(cell(row, "重量单位"), QStringLiteral("吨"));
    QCOMPARE(firstPassColumns().size(), 60);
}

void TestWeighingSave::secondPassUpdatesTheSameRow()
{
    QVERIFY(SaveWeighing(entryFor(QStringLiteral("京A1"), QStringLiteral("30000"), QString()),
                         at(QStringLiteral("2024-01-02 08:00:00")))
                .ok());
    const QSqlRecord first = recordOf(QStringLiteral("京A1"));

    WeighingEntry second = secondPassOf(
        entryFor(QStringLiteral("京A1"), QStringLiteral("30000"), QStringLiteral("12000")), first);
    second.operatorName = QStringLiteral("李四");
    const SaveOutcome r = SaveWeighing(second, at(QStringLiteral("2024-01-02 09:15:00")));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QVERIFY(!r.firstPass);

    QCOMPARE(SqlKit::count(QStringLiteral("DICT_CZJL_first")), 1);
    const QSqlRecord row = recordOf(QStringLiteral("京A1"));
    QCOMPARE(cell(row, "磅单号"), QStringLiteral("10057"));
    QCOMPARE(cell(row, "称重时间1"), QStringLiteral("2024-01-02 08:00:00"));
    QCOMPARE(cell(row, "称重日期"), QStringLiteral("2024-01-02"));
    QCOMPARE(cell(row, "称重时间2"), QStringLiteral("2024-01-02 09:15:00"));
    QCOMPARE(cell(row, "秤号2"), QStringLiteral("2#"));
    QCOMPARE(cell(row, "是否完成"), QStringLiteral("是"));
    QCOMPARE(row.value(QStringLiteral("净重")).toDouble(), 18000.0);
    QCOMPARE(row.value(QStringLiteral("单价")).toDouble(), 2.5);
    QCOMPARE(cell(row, "备用字段6"), QStringLiteral("肆拾伍元零角零分"));
    QCOMPARE(cell(row, "司磅员1"), QStringLiteral("张三"));
    QCOMPARE(cell(row, "司磅员2"), QStringLiteral("李四"));
    // A second pass takes no new number.
    QCOMPARE(GetFirstFieldText(QStringLiteral("select Infor from InforCode where Code = '0416'")),
             QStringLiteral("10058"));
}

void TestWeighingSave::secondPassOfAVanishedRecordChangesNothing()
{
    QVERIFY(SaveWeighing(entryFor(QStringLiteral("京A1"), QStringLiteral("30000"), QString()),
                         at(QStringLiteral("2024-01-02 08:00:00")))
                .ok());
    const QSqlRecord first = recordOf(QStringLiteral("京A1"));
    const QString counter =
        GetFirstFieldText(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY = '5'"));
    WeighingEntry second = secondPassOf(
        entryFor(QStringLiteral("京A1"), QStringLiteral("30000"), QStringLiteral("12000")), first);
    second.serialNo = QString::number(cell(first, "流水号").toLongLong() + 1); // same ticket, other row
    const SaveOutcome r = SaveWeighing(second, at(QStringLiteral("2024-01-02 09:15:00")));
    QCOMPARE(r.status, SaveOutcome::Status::Failed);
    QVERIFY(r.message.contains(QStringLiteral("10057")));
    QCOMPARE(cell(recordOf(QStringLiteral("京A1")), "是否完成"), QStringLiteral("否"));
    QCOMPARE(GetFirstFieldText(QStringLiteral("select KEYVALUES from ZY_SYSINFO where VIEWKEY = '5'")),
             counter);
}

// Another station writes the first pass between this station's look-up and its save: the second pass
// completes the row only while it is still the first pass that was loaded, and credits the plan only
// then; otherwise the row and the plan stay as the other station left them, column by column.
void TestWeighingSave::secondPassWritesOnlyOverTheFirstPassItLoaded_data()
{
    QTest::addColumn<QStringList>("meanwhile"); // the other station's statements, on ticket 10057
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("message");
    const QString complete = QStringLiteral("已由其他磅站完成称重");
    const QString changed = QStringLiteral("已被其他磅站改动");
    QTest::newRow("nothing") << QStringList{} << true << "";
    QTest::newRow("the other station completed it")
        << QStringList{"update DICT_CZJL_first set 皮重 = 12000, 净重 = 18000, 是否完成 = '是', 司磅员2 = "
                       "'李四'",
                       "update dict_jhgl set 完成数量 = 完成数量 + 18000"}
        << false << complete;
    QTest::newRow("marked complete only")
        << QStringList{"update DICT_CZJL_first set 是否完成 = '是'"} << false << complete;
    QTest::newRow("gross corrected") << QStringList{"update DICT_CZJL_first set 毛重 = 31000"} << false
                                     << changed;
    QTest::newRow("a tare stored, not complete")
        << QStringList{"update DICT_CZJL_first set 皮重 = 500"} << false << changed;
    QTest::newRow("plate corrected") << QStringList{"update DICT_CZJL_first set 车号 = '京B22222'"} << false
                                     << changed;
    QTest::newRow("deleted") << QStringList{"delete from DICT_CZJL_first"} << false << "已不存在";
    QTest::newRow("plate in other letters")
        << QStringList{"update DICT_CZJL_first set 车号 = '京a11111'"} << true << "";
}

void TestWeighingSave::secondPassWritesOnlyOverTheFirstPassItLoaded()
{
    QFETCH(QStringList, meanwhile);
    QFETCH(bool, saved);
    QFETCH(QString, message);
    SqlKit::exec(QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量) "
                                "values ('JH1', 'T1', '否', 100000, 0)"));
    WeighingEntry entry = entryFor(QStringLiteral("京A11111"), QStringLiteral("30000"), QString());
    entry.fields[QStringLiteral("任务号")] = QStringLiteral("T1");
    QVERIFY(SaveWeighing(entry, at(QStringLiteral("2024-01-02 08:00:00"))).ok());
    WeighingEntry second = secondPassOf(entry, recordOf(QStringLiteral("京A11111")));
    second.values.tare = FixedPoint::fromUnits(11000, 0);
    second.operatorName = QStringLiteral("王五");

    SecondStation other(m_fx->databasePath());
    QList<QPair<QString, QVariantList>> statements;
    for (const QString &sql : std::as_const(meanwhile))
        statements.append({sql, {}});
    QCOMPARE(other.write(statements), QString());
    const QStringList rowBefore = storedColumns(QStringLiteral("DICT_CZJL_first"), QString());
    const QStringList planBefore = storedColumns(QStringLiteral("dict_jhgl"), QString());
    const QStringList countersBefore = storedColumns(QStringLiteral("ZY_SYSINFO"), QString(), {}, "VIEWKEY");

    const SaveOutcome r = SaveWeighing(second, at(QStringLiteral("2024-01-02 09:15:00")));
    QCOMPARE(r.ok(), saved);
    if (saved) {
        const QSqlRecord row = recordOf(QStringLiteral("京A11111"));
        QCOMPARE(row.value(QStringLiteral("皮重")).toDouble(), 11000.0);
        QCOMPARE(row.value(QStringLiteral("净重")).toDouble(), 19000.0);
        QCOMPARE(cell(row, "是否完成"), QStringLiteral("是"));
        QCOMPARE(cell(row, "司磅员2"), QStringLiteral("王五"));
        QCOMPARE(GetFirstFieldText(QStringLiteral("select 完成数量 from dict_jhgl")).toDouble(), 19000.0);
        return;
    }
    QCOMPARE(r.status, SaveOutcome::Status::Failed);
    QVERIFY2(r.message.contains(QStringLiteral("10057")) && r.message.contains(message),
             qPrintable(r.message));
    QCOMPARE(storedColumns(QStringLiteral("DICT_CZJL_first"), QString()), rowBefore);
    QCOMPARE(storedColumns(QStringLiteral("dict_jhgl"), QString()), planBefore);
    QCOMPARE(storedColumns(QStringLiteral("ZY_SYSINFO"), QString(), {}, "VIEWKEY"), countersBefore);
}

// The entry names another plate than the first pass it loaded: that is another vehicle, whose weights
// the loaded record must not take.
void TestWeighingSave::aCorrectedPlateIsNoSecondPassOfTheLoadedRecord()
{
    const WeighingEntry entry = entryFor(QStringLiteral("京A11111"), QStringLiteral("30000"), QString());
    QVERIFY(SaveWeighing(entry, at(QStringLiteral("2024-01-02 08:00:00"))).ok());
    WeighingEntry second = secondPassOf(entry, recordOf(QStringLiteral("京A11111")));
    second.fields[QStringLiteral("车号")] = QStringLiteral("京B22222");
    second.values.tare = FixedPoint::fromUnits(12000, 0);
    const QStringList before = storedColumns(QStringLiteral("DICT_CZJL_first"), QString());
    const SaveOutcome r = SaveWeighing(second, at(QStringLiteral("2024-01-02 09:15:00")));
    QCOMPARE(r.status, SaveOutcome::Status::Refused);
    QCOMPARE(r.message,
             QStringLiteral("车号“京B22222”不是调入的磅单号 10057 的车号“京A11111”，本次称重没有保存。"
                            "请在车号处按回车重新查找！"));
    QCOMPARE(r.focusColumn, QStringLiteral("车号"));
    QCOMPARE(storedColumns(QStringLiteral("DICT_CZJL_first"), QString()), before);
}

void TestWeighingSave::refusals_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("column"); // a further field of the entry, with its text
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no plate") << " "
                              << "30000"
                              << ""
                              << ""
                              << ""
                              << "车号不能为空，请输入!"
                              << "车号";
    QTest::newRow("no weight") << "京A1"
                               << "0"
                               << ""
                               << ""
                               << ""
                               << "毛重、皮重都没有重量，请先取重量!"
                               << "毛重";
    QTest::newRow("gross of two points") << "京A1"
                                         << "1.2.3"
                                         << ""
                                         << ""
                                         << ""
                                         << "毛重只能输入数字，“1.2.3”不是数字，请改正！"
                                         << "毛重";
    QTest::newRow("tare with a letter") << "京A1"
                                        << "30000"
                                        << "12O00"
                                        << ""
                                        << ""
                                        << "皮重只能输入数字，“12O00”不是数字，请改正！"
                                        << "皮重";
    QTest::newRow("price with a comma") << "京A1"
                                        << "30000"
                                        << ""
                                        << "单价"
                                        << "2,5"
                                        << "单价只能输入数字，“2,5”不是数字，请改正！"
                                        << "单价";
    QTest::newRow("amount of two points") << "京A1"
                                          << "30000"
                                          << ""
                                          << "金额"
                                          << "4..5"
                                          << "金额只能输入数字，“4..5”不是数字，请改正！"
                                          << "金额";
    QTest::newRow("deduction text") << "京A1"
                                    << "30000"
                                    << ""
                                    << "另扣量"
                                    << "十"
                                    << "另扣量只能输入数字，“十”不是数字，请改正！"
                                    << "另扣量";
    QTest::newRow("plate of 300 characters")
        << QStringLiteral("京") + QString(299, QLatin1Char('A')) << "30000"
        << ""
        << ""
        << ""
        << "车号最多20个字，现在有300个字，请改短！"
        << "车号";
    QTest::newRow("remark of 256") << "京A1"
                                   << "30000"
                                   << ""
                                   << "备注" << QString(256, QChar(0x7164))
                                   << "备注最多255个字，现在有256个字，请改短！"
                                   << "备注";
    QTest::newRow("spare field of 101")
        << "京A1"
        << "30000"
        << ""
        << "备用字段3" << QString(101, QLatin1Char('x')) << "备用字段3最多100个字，现在有101个字，请改短！"
        << "备用字段3";
}

void TestWeighingSave::refusals()
{
    QFETCH(QString, plate);
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, column);
    QFETCH(QString, text);
    Texts texts = textsFor(plate, gross, tare);
    if (!column.isEmpty())
        texts[column] = text;
    // A field that holds no number is refused where the screen reads it; the rest by the save.
    QString refusal;
    QString refusedColumn;
    const WeighingEntry entry = handedOver(texts, {}, &refusal, &refusedColumn);
    if (refusal.isEmpty()) {
        const SaveOutcome r = SaveWeighing(entry, at(QStringLiteral("2024-01-02 08:00:00")));
        QCOMPARE(r.status, SaveOutcome::Status::Refused);
        refusal = r.message;
        refusedColumn = r.focusColumn;
    }
    QTEST(refusal, "message");
    QTEST(refusedColumn, "focus");
    QCOMPARE(SqlKit::count(QStringLiteral("DICT_CZJL_first")), 0);
}

void TestWeighingSave::planOrder_data()
{
    QTest::addColumn<QString>("taskNo");
    QTest::addColumn<QString>("planState");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<double>("done");
    QTest::addColumn<QString>("complete");
    QTest::addColumn<bool>("completed");
    // Whether the plan is finished follows its row, whatever the screen worked out before the save.
    QTest::newRow("reached") << "JH1001-01"
                             << "2" << 50000.0 << "24000" << 51000.0 << "是" << true;
    QTest::newRow("reached without being told") << "JH1001-01"
                                                << "1" << 50000.0 << "24000" << 51000.0 << "是" << true;
    QTest::newRow("still open") << "JH1001-01"
                                << "1" << 60000.0 << "24000" << 51000.0 << "否" << false;
    QTest::newRow("told reached, still open") << "JH1001-01"
                                              << "2" << 60000.0 << "24000" << 51000.0 << "否" << false;
    QTest::newRow("no plan state") << "JH1001-01"
                                   << "" << 60000.0 << "24000" << 51000.0 << "否" << false;
    QTest::newRow("no quantity planned") << "JH1001-01"
                                         << "" << 0.0 << "24000" << 51000.0 << "否" << false;
    QTest::newRow("no task number") << ""
                                    << "2" << 50000.0 << "24000" << 45000.0 << "否" << false;
    QTest::newRow("no net weight") << "JH1001-01"
                                   << "2" << 50000.0 << "" << 45000.0 << "否" << false;
}

void TestWeighingSave::planOrder()
{
    QFETCH(double, quantity);
    SqlKit::exec(
        QStringLiteral(
            "insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量) values (?, ?, ?, ?, ?)"),
        {QStringLiteral("JH1001"), QStringLiteral("JH1001-01"), QStringLiteral("否"), quantity, 45000});
    QFETCH(QString, taskNo);
    QFETCH(QString, planState);
    QFETCH(QString, tare);
    Texts texts = textsFor(QStringLiteral("京A1"), QStringLiteral("30000"), tare);
    texts[QStringLiteral("任务号")] = taskNo;
    const WeighingEntry e = handedOver(texts);
    SaveContext cx = at(QStringLiteral("2024-01-02 08:00:00"));
    cx.planState = planState;
    const SaveOutcome r = SaveWeighing(e, cx);
    QVERIFY(r.ok());
    QTEST(GetFirstFieldText(QStringLiteral("select 完成数量 from dict_jhgl")).toDouble(), "done");
    QTEST(GetFirstFieldText(QStringLiteral("select 是否完成 from dict_jhgl")), "complete");
    QTEST(r.planCompleted, "completed");
}

void TestWeighingSave::failingPlanUpdateUndoesTheRecord()
{
    SqlKit::exec(QStringLiteral("insert into dict_jhgl (任务号, 完成数量) values ('JH1001-01', 0)"));
    SqlKit::exec(QStringLiteral(
        "create trigger refuse_plan before update on dict_jhgl begin select raise(abort, 'locked'); end"));
    Texts texts = textsFor(QStringLiteral("京A1"), QStringLiteral("30000"), QStringLiteral("12000"));
    texts[QStringLiteral("任务号")] = QStringLiteral("JH1001-01");
    const WeighingEntry e = handedOver(texts);
    SaveContext cx = at(QStringLiteral("2024-01-02 08:00:00"));
    cx.planState = QStringLiteral("1");
    const SaveOutcome r = SaveWeighing(e, cx);
    QCOMPARE(r.status, SaveOutcome::Status::Failed);
    QVERIFY(r.message.contains(QStringLiteral("locked")));
    QCOMPARE(SqlKit::count(QStringLiteral("DICT_CZJL_first")), 0);
    QCOMPARE(GetFirstFieldText(QStringLiteral("select Infor from InforCode where Code = '0416'")),
             QStringLiteral("10057"));
}

void TestWeighingSave::amountIsNotRoundedToWeightDecimals()
{
    Texts texts = textsFor(QStringLiteral("京A1"), QStringLiteral("30000"), QStringLiteral("12000"));
    texts[QStringLiteral("单价")] = QStringLiteral("0.125");
    texts[QStringLiteral("金额")] = QStringLiteral("2250.125");
    SaveContext cx = at(QStringLiteral("2024-01-02 08:00:00"));
    cx.rules.weightDecimals = 0;
    cx.rules.amountDecimals = 2;
    QVERIFY(SaveWeighing(handedOver(texts, cx.rules), cx).ok());
    const QSqlRecord row = recordOf(QStringLiteral("京A1"));
    QCOMPARE(row.value(QStringLiteral("单价")).toDouble(), 0.125);
    QCOMPARE(row.value(QStringLiteral("金额")).toDouble(), 2250.13);
}

void TestWeighingSave::deleteByRights_data()
{
    QTest::addColumn<bool>("right107");
    QTest::addColumn<bool>("right108");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("message");
    QTest::newRow("107 deletes all selected") << true << false << 2 << "数据删除成功！";
    QTest::newRow("108 only the unfinished") << false << true << 1 << "数据删除成功！";
    QTest::newRow("no right") << false << false << 0 << "没有删除任何数据（没有权限，或所选记录不能删除）！";
}

void TestWeighingSave::deleteByRights()
{
    for (const char *plate : {"京A1", "京A2", "京A3"})
        QVERIFY(SaveWeighing(entryFor(QString::fromUtf8(plate), QStringLiteral("30000"), QString()),
                             at(QStringLiteral("2024-01-02 08:00:00")))
                    .ok());
    const qlonglong a1 = cell(recordOf(QStringLiteral("京A1")), "流水号").toLongLong();
    const qlonglong a2 = cell(recordOf(QStringLiteral("京A2")), "流水号").toLongLong();
    // The finished records hold 京A2's serial as unfinished, 京A1's as finished.
    SqlKit::exec(
        QStringLiteral("insert into DICT_CZJL (车号, 是否完成) values ('x', '是')")); // 流水号 1 = a1
    SqlKit::exec(
        QStringLiteral("insert into DICT_CZJL (车号, 是否完成) values ('y', '否')")); // 流水号 2 = a2
    QCOMPARE(a1, 1);
    QCOMPARE(a2, 2);
    QFETCH(bool, right107);
    QFETCH(bool, right108);
    const DeleteOutcome r = DeleteWeighingRecords({a1, a2}, right107, right108);
    QVERIFY(r.error.isEmpty());
    QTEST(r.deleted, "deleted");
    QTEST(deleteMessage(r), "message");
    QFETCH(int, deleted);
    QCOMPARE(SqlKit::count(QStringLiteral("DICT_CZJL_first")), 3 - deleted);
    if (right108 && !right107)
        QVERIFY(!recordOf(QStringLiteral("京A1")).isEmpty());
}

void TestWeighingSave::storeTare()
{
    // The tare as the screen hands it over: its 皮重 read at the station's weight decimals.
    const auto tare = [](const char *text, int weightDecimals = 0) {
        return EntryBoundary::numberOf(QString::fromUtf8(text), weightDecimals);
    };
    const QDateTime t1 =
        QDateTime::fromString(QStringLiteral("2024-01-02 08:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDateTime t2 = t1.addSecs(3600);
    QCOMPARE(StoreTare(QString(), tare("12000"), true, true, t1).focusControl, QStringLiteral("db_biahao"));
    const StoreTareOutcome noTare = StoreTare(QStringLiteral("京A1"), tare(" "), true, true, t1);
    QCOMPARE(noTare.message, QStringLiteral("皮重重量不能为空，请输入!"));
    QCOMPARE(noTare.focusControl, QStringLiteral("db_pizhong"));

    QCOMPARE(StoreTare(QStringLiteral("京A1"), tare("12000"), false, true, t1).status,
             StoreTareOutcome::Status::NotPermitted);
    QCOMPARE(SqlKit::count(QStringLiteral("dict_pz")), 0);
    QCOMPARE(StoreTare(QStringLiteral("京A1"), tare(" 12000 "), true, false, t1).status,
             StoreTareOutcome::Status::Inserted);
    QCOMPARE(StoreTare(QStringLiteral("京A1"), tare("12500"), true, false, t2).status,
             StoreTareOutcome::Status::NotPermitted);
    QCOMPARE(GetFirstFieldText(QStringLiteral("select 皮重 from dict_pz")), QStringLiteral("12000"));
    QCOMPARE(StoreTare(QStringLiteral("京A1"), tare("12500"), false, true, t2).status,
             StoreTareOutcome::Status::Updated);
    QCOMPARE(SqlKit::count(QStringLiteral("dict_pz")), 1);
    QCOMPARE(GetFirstFieldText(QStringLiteral("select 皮重 from dict_pz")), QStringLiteral("12500"));
    QCOMPARE(GetFirstFieldText(QStringLiteral("select 记录时间 from dict_pz")),
             QStringLiteral("2024-01-02 09:00:00"));
    // The text kept is the tare the station weighs with: at its decimals, rounded half away from zero.
    QCOMPARE(StoreTare(QStringLiteral("京A1"), tare("12.345", 2), false, true, t2).status,
             StoreTareOutcome::Status::Updated);
    QCOMPARE(GetFirstFieldText(QStringLiteral("select 皮重 from dict_pz")), QStringLiteral("12.35"));
}

void TestWeighingSave::storePieceWeight()
{
    const auto weight = [](const char *text) {
        return EntryBoundary::numberOf(QString::fromUtf8(text), FixedPoint::ColumnDecimals);
    };
    SqlKit::exec(QStringLiteral("insert into Dict_HWName (编码, 品名, 单件重量) values ('01', '螺钉', 0)"));
    SqlKit::exec(QStringLiteral("insert into Dict_HWName (编码, 品名, 单件重量) values ('02', '螺钉', 0)"));
    QCOMPARE(StorePieceWeight(QStringLiteral("螺母"), weight("1")).message,
             QStringLiteral("没有此 螺母 品名，请查核!"));
    const PieceWeightOutcome r = StorePieceWeight(QStringLiteral(" 螺钉 "), weight("0.21"));
    QVERIFY(r.stored);
    QCOMPARE(SqlKit::count(QStringLiteral("Dict_HWName"), QStringLiteral("单件重量 = 0.21")), 2);
    QVERIFY(StorePieceWeight(QStringLiteral("螺钉"), weight("")).stored);
    QCOMPARE(SqlKit::count(QStringLiteral("Dict_HWName"), QStringLiteral("单件重量 = 0")), 2);
    // Stored as a number, as the column declares it, not as the field's text.
    QCOMPARE(SqlKit::count(QStringLiteral("Dict_HWName"), QStringLiteral("typeof(单件重量) = 'text'")), 0);
}

QTEST_GUILESS_MAIN(TestWeighingSave)
#include "test_weighingsave.moc"

void TestWeighingSave::bothWaysStoreTheSameRecord_data()
{
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QStringList>("fields"); // further fields of the entry: column, text, column, text...
    QTest::newRow("gross only") << "30000"
                                << "" << QStringList();
    QTest::newRow("both weights, a plan")
        << "30000"
        << "12000" << QStringList{"任务号", "JH1001-01", "计划数量", "50000", "已完成", "1.5"};
    QTest::newRow("blank and odd texts")
        << "30000.5"
        << " " << QStringList{"备注",   "  ",   "规格", "", "钢号", "0", "备用字段1", "'; drop",
                              "驾驶员", "𠀀车", "件数", "", "单价", "",  "金额",      ""};
    QTest::newRow("numbers that read as nothing")
        << "1000"
        << "0" << QStringList{"另扣量", "", "件数", "+5", "计划数量", "x", "剩余", "-0", "水份", "0.125"};
    QTest::newRow("long texts") << "20"
                                << "10"
                                << QStringList{"备注", QString(255, QChar(0x7164)), "车号",
                                               QString(20, QLatin1Char('A'))};
}

void TestWeighingSave::bothWaysStoreTheSameRecord()
{
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QStringList, fields);
    SqlKit::exec(
        QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量) values "
                       "('JH1001', 'JH1001-01', '否', 50000, 45000)"));
    Texts texts = textsFor(QStringLiteral("京A1"), gross, QString());
    for (int i = 0; i + 1 < fields.size(); i += 2)
        texts[fields.at(i)] = fields.at(i + 1);
    const WeighingEntry entry = handedOver(texts);
    const QString plate = entry.value(QStringLiteral("车号"));

    // Once through QtSql alone, once on statements the save keeps (stepped on the engine's handle), each
    // from the same counters and plan: a first pass, then its second pass.
    QStringList afterFirst[2];
    QStringList afterSecond[2];
    for (int kept = 0; kept < 2; ++kept) {
        SqlKit::exec(QStringLiteral("delete from DICT_CZJL_first"));
        SqlKit::exec(QStringLiteral("update InforCode set Infor = '10057' where Code = '0416'"));
        SqlKit::exec(QStringLiteral("update ZY_SYSINFO set KEYVALUES = '7' where VIEWKEY = '5'"));
        SqlKit::exec(QStringLiteral("update dict_jhgl set 完成数量 = 45000, 是否完成 = '否'"));
        SaveStatements statements(DM().mainConnect());
        SaveContext cx = at(QStringLiteral("2024-01-02 08:00:00"));
        if (kept) {
            cx.db = DM().mainConnect();
            cx.statements = &statements;
        }
        const SaveOutcome first = SaveWeighing(entry, cx);
        QVERIFY2(first.ok(), qPrintable(first.message));
        afterFirst[kept] = storedAsTheEngineKeepsThem(plate);

        Texts secondTexts = texts;
        secondTexts[QStringLiteral("皮重")] = tare;
        WeighingEntry second = secondPassOf(handedOver(secondTexts), recordOf(plate));
        second.operatorName = QStringLiteral("李四");
        cx.now = cx.now.addSecs(600);
        const SaveOutcome done = SaveWeighing(second, cx);
        QVERIFY2(done.ok(), qPrintable(done.message));
        afterSecond[kept] = storedAsTheEngineKeepsThem(plate);
    }
    QVERIFY(afterFirst[0].size() > 60);
    QCOMPARE(afterFirst[1], afterFirst[0]);
    QCOMPARE(afterSecond[1], afterSecond[0]);
}

// Whatever the station (kilograms or tonnes, 0 to 3 weight decimals), the basis, deductions typed with
// more decimals than the station keeps, long prices or a minimum amount: the record as stored adds up.
// 结算重量 = 净重 − 包装物重量 − 另扣量 and 金额 = round(basis × 单价) (or the minimum) hold for the
// stored numbers themselves, each with no more decimals than the station keeps, and 备用字段6 and 7 are
// the words of the stored amount and settlement weight.
void TestWeighingSave::figuresAddUpAsStored_data()
{
    QTest::addColumn<QString>("unit");           // 0403: "kg" or "t"
    QTest::addColumn<int>("weightDecimals");     // 0404
    QTest::addColumn<QString>("amountRounding"); // 0413: "1" yuan, "2" jiao, "3" fen
    QTest::addColumn<QString>("basis");          // 0410: "2" net, "4" settlement
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("packaging");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("minimum");
    // Stored 包装物重量, 另扣量, 净重, 结算重量, 单价, 金额; or the refusal.
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("kg, 0.4 kg of packaging, settlement basis")
        << "kg" << 0 << "3"
        << "4"
        << "30000"
        << "12000"
        << "0.4"
        << ""
        << "0.5"
        << "" << QStringList{"0", "0", "18000", "18000", "0.5", "9000"};
    QTest::newRow("t with 2 decimals, 0.125 t of packaging")
        << "t" << 2 << "3"
        << "4"
        << "32.46"
        << "12"
        << "0.125"
        << ""
        << "100"
        << "" << QStringList{"0.13", "0", "20.46", "20.33", "100", "2033"};
    QTest::newRow("t with 3 decimals, a deduction of 0.0005 t")
        << "t" << 3 << "3"
        << "4"
        << "32.455"
        << "12"
        << ""
        << "0.0005"
        << "100"
        << "" << QStringList{"0", "0.001", "20.455", "20.454", "100", "2045.4"};
    QTest::newRow("kg with one decimal, every weight rounded first")
        << "kg" << 1 << "3"
        << "4"
        << "30000.25"
        << "12000.04"
        << "0.05"
        << "0.04"
        << "0.333333"
        << "" << QStringList{"0.1", "0", "18000.3", "18000.2", "0.333333", "6000.06"};
    QTest::newRow("t, both deductions, a price of one decimal")
        << "t" << 2 << "3"
        << "4"
        << "40.005"
        << "15.004"
        << "0.125"
        << "0.015"
        << "88.8"
        << "" << QStringList{"0.13", "0.02", "25.01", "24.86", "88.8", "2207.57"};
    QTest::newRow("net basis, a long price")
        << "t" << 2 << "3"
        << "2"
        << "37.37"
        << "12"
        << ""
        << ""
        << "123.456789"
        << "" << QStringList{"0", "0", "25.37", "25.37", "123.456789", "3132.1"};
    QTest::newRow("a price beyond the column's decimals")
        << "t" << 2 << "3"
        << "2"
        << "32.46"
        << "12"
        << ""
        << ""
        << "0.12345678"
        << "" << QStringList{"0", "0", "20.46", "20.46", "0.123457", "2.53"};
    QTest::newRow("kg with 3 decimals, deductions finer than that")
        << "kg" << 3 << "3"
        << "4"
        << "30000.4567"
        << "12000.0004"
        << "0.4"
        << "0.0005"
        << "0.5"
        << "" << QStringList{"0.4", "0.001", "18000.457", "18000.056", "0.5", "9000.03"};
    QTest::newRow("kg with 2 decimals, net basis, a price of many decimals")
        << "kg" << 2 << "3"
        << "2"
        << "25000.555"
        << "10000.004"
        << ""
        << "0.005"
        << "0.0123456789"
        << "" << QStringList{"0", "0.01", "15000.56", "15000.55", "0.012346", "185.2"};
    QTest::newRow("t with one decimal, every weight rounded first, net basis")
        << "t" << 1 << "3"
        << "2"
        << "32.45"
        << "12.04"
        << "0.25"
        << "0.05"
        << "99.99"
        << "" << QStringList{"0.3", "0.1", "20.5", "20.1", "99.99", "2049.8"};
    QTest::newRow("kg, a settlement whose words round on a tie")
        << "kg" << 0 << "3"
        << "4"
        << "30005"
        << "12000"
        << ""
        << ""
        << "0.5"
        << "" << QStringList{"0", "0", "18005", "18005", "0.5", "9002.5"};
    QTest::newRow("t with 3 decimals, a settlement whose words round on a tie")
        << "t" << 3 << "3"
        << "4"
        << "32.455"
        << "12"
        << ""
        << ""
        << "100"
        << "" << QStringList{"0", "0", "20.455", "20.455", "100", "2045.5"};
    QTest::newRow("t with no decimals, every weight rounded first")
        << "t" << 0 << "3"
        << "4"
        << "32.4"
        << "12.5"
        << "0.5"
        << ""
        << "100"
        << "" << QStringList{"1", "0", "19", "18", "100", "1800"};
    QTest::newRow("to the yuan, a tie") << "kg" << 0 << "1"
                                        << "2"
                                        << "12005"
                                        << "12000"
                                        << ""
                                        << ""
                                        << "0.5"
                                        << "" << QStringList{"0", "0", "5", "5", "0.5", "3"};
    QTest::newRow("to the jiao, a tie") << "kg" << 0 << "2"
                                        << "2"
                                        << "12005"
                                        << "12000"
                                        << ""
                                        << ""
                                        << "0.45"
                                        << "" << QStringList{"0", "0", "5", "5", "0.45", "2.3"};
    QTest::newRow("minimum amount") << "kg" << 0 << "3"
                                    << "2"
                                    << "12010"
                                    << "12000"
                                    << ""
                                    << ""
                                    << "0.5"
                                    << "8" << QStringList{"0", "0", "10", "10", "0.5", "8"};
    QTest::newRow("above the minimum") << "kg" << 0 << "3"
                                       << "4"
                                       << "12100"
                                       << "12000"
                                       << "20"
                                       << ""
                                       << "0.5"
                                       << "8" << QStringList{"20", "0", "100", "80", "0.5", "40"};
    QTest::newRow("zero net: no amount, no minimum") << "kg" << 0 << "3"
                                                     << "2"
                                                     << "12000"
                                                     << "12000"
                                                     << ""
                                                     << ""
                                                     << "0.5"
                                                     << "8" << QStringList{"0", "0", "0", "0", "0", "0"};
    QTest::newRow("first pass: no net, no settlement") << "kg" << 0 << "3"
                                                       << "4"
                                                       << "30000"
                                                       << ""
                                                       << "0.4"
                                                       << ""
                                                       << "0.5"
                                                       << "8" << QStringList{"0", "0", "0", "0", "0", "0"};
    QTest::newRow("gross below the tare")
        << "kg" << 0 << "3"
        << "4"
        << "12000"
        << "30000"
        << ""
        << ""
        << "0.5"
        << "" << QStringList{"毛重 12000 小于皮重 30000，净重不能为负数，请改正！"};
    QTest::newRow("deductions above the net")
        << "kg" << 0 << "3"
        << "4"
        << "12010"
        << "12000"
        << "6"
        << "5"
        << "0.5"
        << "" << QStringList{"包装物重量 6 加另扣量 5 超过净重 10，结算重量不能为负数，请改正！"};
}

void TestWeighingSave::figuresAddUpAsStored()
{
    QFETCH(QString, unit);
    QFETCH(int, weightDecimals);
    QFETCH(QString, amountRounding);
    QFETCH(QString, basis);
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, packaging);
    QFETCH(QString, deduction);
    QFETCH(QString, price);
    QFETCH(QString, minimum);
    QFETCH(QStringList, stored);
    SaveContext cx = at(QStringLiteral("2024-01-02 08:00:00"));
    cx.rules.weightDecimals = weightDecimals;
    cx.rules.amountDecimals = WeighingCalc::amountDecimalsFor(amountRounding);
    cx.rules.amountBasis = amountBasisFor(basis);
    cx.rules.minimumAmount = FixedPoint::fromText(minimum, FixedPoint::ColumnDecimals);
    const bool kg = unit == QLatin1String("kg");
    cx.rules.weightUnitKg = kg;
    cx.weightUnitText = kg ? QStringLiteral("kg") : QStringLiteral("吨");
    Texts texts = textsFor(QStringLiteral("京A1"), gross, tare);
    texts[QStringLiteral("包装物重量")] = packaging;
    texts[QStringLiteral("另扣量")] = deduction;
    texts[QStringLiteral("单价")] = price;
    texts.remove(QStringLiteral("金额"));
    QString refusal;
    const SaveOutcome r = SaveWeighing(handedOver(texts, cx.rules, &refusal), cx);
    QCOMPARE(refusal, QString());
    if (stored.size() == 1) {
        QCOMPARE(r.status, SaveOutcome::Status::Refused);
        QCOMPARE(r.message, stored.first());
        QCOMPARE(SqlKit::count(QStringLiteral("DICT_CZJL_first")), 0);
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.message));
    const QSqlRecord row = recordOf(QStringLiteral("京A1"));
    const QStringList columns = {QStringLiteral("包装物重量"), QStringLiteral("另扣量"),
                                 QStringLiteral("净重"),       QStringLiteral("结算重量"),
                                 QStringLiteral("单价"),       QStringLiteral("金额")};
    QStringList shown;
    for (const QString &c : columns)
        shown << QString::number(row.value(c).toDouble(), 'g', 15);
    QCOMPARE(shown, stored);

    // The relations, on the stored numbers alone.
    const int wd = weightDecimals;
    const int ad = cx.rules.amountDecimals;
    __int128 pack = 0, ded = 0, net = 0, settlement = 0, unitPrice = 0, amount = 0;
    QVERIFY(storedUnits(row.value(QStringLiteral("包装物重量")), wd, &pack));
    QVERIFY(storedUnits(row.value(QStringLiteral("另扣量")), wd, &ded));
    QVERIFY(storedUnits(row.value(QStringLiteral("净重")), wd, &net));
    QVERIFY(storedUnits(row.value(QStringLiteral("结算重量")), wd, &settlement));
    QVERIFY(storedUnits(row.value(QStringLiteral("单价")), 6, &unitPrice));
    QVERIFY(storedUnits(row.value(QStringLiteral("金额")), ad, &amount));
    // The words are those of the stored amount and settlement weight, the weight always in tonnes, to
    // two decimals of a tonne rounded half away from zero.
    QCOMPARE(cell(row, "重量单位"), cx.weightUnitText);
    const int tonneDecimals = kg ? wd + 3 : wd;
    __int128 hundredths = settlement;
    if (tonneDecimals >= 2)
        hundredths = roundedAway(settlement, tonneDecimals - 2);
    else
        for (int i = tonneDecimals; i < 2; ++i)
            hundredths *= 10;
    QCOMPARE(cell(row, "备用字段7"),
             settlement == 0 ? QString() : WeightToCapitalTons(double(hundredths) / 100.0));
    QCOMPARE(cell(row, "备用字段6"),
             net == 0 ? QStringLiteral("0") : MoneyToCapital(row.value(QStringLiteral("金额")).toDouble()));
    if (row.value(QStringLiteral("是否完成")).toString() != QStringLiteral("是") || net == 0) {
        // No net weight: nothing is settled, charged or priced.
        QVERIFY(settlement == 0 && amount == 0 && unitPrice == 0);
        return;
    }
    QVERIFY(settlement == net - pack - ded);
    const __int128 base = basis == QLatin1String("2") ? net : settlement;
    __int128 expected = roundedAway(base * unitPrice, wd + 6 - ad);
    __int128 least = 0;
    if (!minimum.isEmpty() && storedUnits(minimum.toDouble(), ad, &least) && expected < least)
        expected = least;
    QVERIFY2(amount == expected, qPrintable(row.value(QStringLiteral("金额")).toString()));
}

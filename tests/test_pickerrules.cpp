/*
 * Checks the rules in PickerRules, and WeighingCalc::plainSum, as plain functions fed plain
 * values, with no form or database behind them. The data-driven pairs cover three rules: how a
 * picked result is cut down before it lands in a field, which type-ahead field and picker a
 * control name maps to, and how a plan's quantity, done and net figures turn into shown texts or a
 * refusal. The remaining slots test single-match answers, the skipping of null rows, and the
 * lookup of a dictionary list by table name or by control name. Each slot only reads what these
 * functions return.
 */
#include "weighing/records/pickerrules.h"
#include "weighing/records/weighingcalc.h"

#include <QTest>

using namespace PickerRules;

// The rules behind the weighing screen's pickers and lists, with plain values.
class TestPickerRules : public QObject
{
    Q_OBJECT

private slots:
    void resultRules_data()
    {
        // The rule is stored as an int because the column type must be registered with QTest;
        // resultRules casts it back to ResultRule.
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("placed");
        QTest::newRow("goods name before the slash") << int(ResultRule::GoodsName) << "煤/25"
                                                     << "煤";
        QTest::newRow("goods name trimmed on both sides") << int(ResultRule::GoodsName) << "  煤 / 25 "
                                                          << "煤";
        QTest::newRow("goods name without slash") << int(ResultRule::GoodsName) << " 砂石 "
                                                  << "砂石";
        // Only the first slash splits, so "A/B/C" places "A".
        QTest::newRow("goods name at the first slash") << int(ResultRule::GoodsName) << "A/B/C"
                                                       << "A";
        QTest::newRow("unit weight after the slash") << int(ResultRule::UnitWeight) << "煤/25"
                                                     << "25";
        // After the first slash "2/3" remains, and that text is not a number, so nothing is
        // placed.
        QTest::newRow("unit weight after the first slash is no number")
            << int(ResultRule::UnitWeight) << " 钢/2/3 "
            << "";
        // With no slash, a text that is not a number gives no unit weight.
        QTest::newRow("unit weight of a bare goods name") << int(ResultRule::UnitWeight) << "煤炭"
                                                          << "";
        // "inf" counts as no number here, so an infinite unit weight is never placed.
        QTest::newRow("unit weight that is no number") << int(ResultRule::UnitWeight) << "煤/inf"
                                                       << "";
        // With no slash, the whole trimmed text is taken as the unit weight when it is a number.
        QTest::newRow("unit weight without slash") << int(ResultRule::UnitWeight) << " 40 "
                                                   << "40";
        QTest::newRow("tare trimmed") << int(ResultRule::Trimmed) << " 12000 "
                                      << "12000";
        // AsIs keeps the surrounding blanks and the slash exactly as chosen.
        QTest::newRow("others as chosen") << int(ResultRule::AsIs) << " 甲/乙 "
                                          << " 甲/乙 ";
    }
    void resultRules()
    {
        QFETCH(int, rule);
        QFETCH(QString, result);
        QFETCH(QString, placed);
        QCOMPARE(applyResultRule(ResultRule(rule), result), placed);
    }

    void typeAheadRulesByControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("picker");
        QTest::newRow("combo box") << "db_ghdw"
                                   << "db_ghdw"
                                   << "bt_ghdw";
        QTest::newRow("companion edit") << "db_yiewulaibi1"
                                        << "db_yiewulaibi"
                                        << "bt_yiewulaibi";
        QTest::newRow("carrier without companion") << "db_pihao"
                                                   << "db_pihao"
                                                   << "bt_pihao";
        // The companion edits db_pihao1 and db_thdw1 get no TypeAhead at all, so the expected
        // texts are empty.
        QTest::newRow("the carrier's edit has its own rule") << "db_pihao1"
                                                             << ""
                                                             << "";
        QTest::newRow("the consignee's edit has its own rule") << "db_thdw1"
                                                               << ""
                                                               << "";
        QTest::newRow("no descriptive field") << "db_maozhong"
                                              << ""
                                              << "";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "";
    }
    void typeAheadRulesByControl()
    {
        QFETCH(QString, control);
        QFETCH(QString, field);
        QFETCH(QString, picker);
        // A null TypeAhead is turned into empty strings, so "no rule" is checked the same way as a
        // rule with empty field and picker.
        const TypeAhead *t = typeAheadOf(control);
        QCOMPARE(t ? t->field : QString(), field);
        QCOMPARE(t ? t->picker : QString(), picker);
    }

    void lookUpAnswers()
    {
        // A name and "-10" count as one match, while "-1" and "0" do not.
        QVERIFY(isSingleMatch(QStringLiteral("甲矿")));
        QVERIFY(isSingleMatch(QStringLiteral("-10")));
        QVERIFY(!isSingleMatch(QStringLiteral("-1")));
        QVERIFY(!isSingleMatch(QStringLiteral("0")));
    }

    void nullRowsAreSkipped()
    {
        const std::vector<QVariant> values = {QVariant(QStringLiteral(" 一号库 ")), QVariant(),
                                              QVariant(QStringLiteral("三号库"))};
        // A null QVariant is dropped in both modes, and only the true flag trims the texts that
        // remain.
        QCOMPARE(itemsOf(values, false), (QStringList{QStringLiteral(" 一号库 "), QStringLiteral("三号库")}));
        QCOMPARE(itemsOf(values, true), (QStringList{QStringLiteral("一号库"), QStringLiteral("三号库")}));
        // An empty vector gives an empty list even when trimming is asked for.
        QVERIFY(itemsOf({}, true).isEmpty());
    }

    void gridPicksLandByTable()
    {
        // dictionaryListOfTable is dereferenced directly, so these table names must have a list.
        QCOMPARE(dictionaryListOfTable(QStringLiteral("Dict_Car"))->combo, QStringLiteral("db_jiashiyuan"));
        QCOMPARE(dictionaryListOfTable(QStringLiteral("Dict_gg"))->nextList, QStringLiteral("db_ghdw"));
        // Compared exactly, as the lookup list compares table names.
        QVERIFY(!dictionaryListOfTable(QStringLiteral("dict_gg")));
        // db_fahoyuan has a list that does nothing on double click, while db_sohuyuan's list acts
        // on it.
        QVERIFY(!dictionaryListOf(QStringLiteral("db_fahoyuan"))->onDoubleClick);
        QVERIFY(dictionaryListOf(QStringLiteral("db_sohuyuan"))->onDoubleClick);
    }

    void planFigures_data()
    {
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("done");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("shownQuantity");
        QTest::addColumn<QString>("shownDone");
        QTest::addColumn<QString>("willDone");
        QTest::addColumn<QString>("remaining");
        // Exact decimals: done plus net is 70.15 + 20 = 90.15, and remaining is 100 − 70.15 − 20 =
        // 9.85, with no binary rounding left in the text.
        QTest::newRow("decimals kept exact") << QVariant(100) << QVariant(70.15) << "20"
                                             << "100"
                                             << "70.15"
                                             << "90.15"
                                             << "9.85";
        // A zero net gives no willDone at all, which the slot reads as an empty string; remaining
        // is then 100 − 70.15 = 29.85.
        QTest::newRow("net weight 0") << QVariant(100) << QVariant(70.15) << "0"
                                      << "100"
                                      << "70.15"
                                      << ""
                                      << "29.85";
        // A null quantity and an empty done text both show as "0"; the empty net is replaced by
        // "0" in the slot, so willDone is again absent.
        QTest::newRow("blank figures count as 0") << QVariant() << QVariant(QString()) << ""
                                                  << "0"
                                                  << "0"
                                                  << ""
                                                  << "0";
        // Text figures are trimmed and shown without trailing zeros, so " 50000.50 " becomes
        // "50000.5". Remaining is 50000.5 − 45000 − 6000.125 = −999.625, and it is shown even
        // though it is negative.
        QTest::newRow("figures as text")
            << QVariant(QStringLiteral(" 50000.50 ")) << QVariant(QStringLiteral("45000")) << "6000.125"
            << "50000.5"
            << "45000"
            << "51000.125"
            << "-999.625";
        // The net in its padded weight format "   0.100" still parses; 0.1 + 0.1 = 0.2 done, and
        // 0.3 − 0.1 − 0.1 = 0.1 remains, exactly.
        QTest::newRow("net in the weight format") << QVariant(0.3) << QVariant(0.1) << "   0.100"
                                                  << "0.3"
                                                  << "0.1"
                                                  << "0.2"
                                                  << "0.1";
    }
    void planFigures()
    {
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, done);
        QFETCH(QString, net);
        QFETCH(QString, shownQuantity);
        QFETCH(QString, shownDone);
        QFETCH(QString, willDone);
        QFETCH(QString, remaining);
        // An empty net text is replaced by "0" before parsing, and .value() takes for granted that
        // every net in the table parses.
        const PlanFiguresResult r = PickerRules::planFigures(
            QStringLiteral("T-01"), quantity, done,
            FixedPoint::fromText(net.isEmpty() ? QStringLiteral("0") : net, FixedPoint::ColumnDecimals)
                .value());
        // Valid figures always come with no refusal text.
        QVERIFY(r.figures);
        QVERIFY(r.refusal.isEmpty());
        QCOMPARE(r.figures->quantity.toPlainText(), shownQuantity);
        QCOMPARE(r.figures->done.toPlainText(), shownDone);
        QCOMPARE(r.figures->willDone ? r.figures->willDone->toPlainText() : QString(), willDone);
        QCOMPARE(r.figures->remaining.toPlainText(), remaining);
    }

    void planFiguresThatAreNoNumber_data()
    {
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("done");
        QTest::addColumn<QString>("message");
        // The refusal names the plan, the field and the text as given, and says the plan
        // information was not filled in.
        QTest::newRow("quantity") << QVariant(QStringLiteral("一百")) << QVariant(1)
                                  << "计划单“T-01”的计划数量“一百”不是数字，计划信息未填入！";
        QTest::newRow("done") << QVariant(100) << QVariant(QStringLiteral("12,5"))
                              << "计划单“T-01”的完成数量“12,5”不是数字，计划信息未填入！";
        // When both figures are bad, only the quantity is named.
        QTest::newRow("both: the first is named")
            << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("y"))
            << "计划单“T-01”的计划数量“x”不是数字，计划信息未填入！";
    }
    void planFiguresThatAreNoNumber()
    {
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, done);
        QFETCH(QString, message);
        // The net is fixed at 5 here, because the refusal depends only on quantity and done.
        const PlanFiguresResult r =
            PickerRules::planFigures(QStringLiteral("T-01"), quantity, done, FixedPoint::fromUnits(5, 0));
        // A refusal leaves figures empty, so nothing is placed.
        QVERIFY(!r.figures);
        QCOMPARE(r.refusal, message);
    }

    void plainSums()
    {
        // 100 − 70.15 − 20 comes out as "9.85", not as a binary float residue.
        QCOMPARE(WeighingCalc::plainSum({100, -70.15, -20}), QStringLiteral("9.85"));
        QCOMPARE(WeighingCalc::plainSum({0.1, 0.2}), QStringLiteral("0.3"));
        // Six decimal places are kept: 1e6 − 0.000001 = 999999.999999.
        QCOMPARE(WeighingCalc::plainSum({1e6, -0.000001}), QStringLiteral("999999.999999"));
        // An empty list sums to "0".
        QCOMPARE(WeighingCalc::plainSum({}), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestPickerRules)
#include "test_pickerrules.moc"

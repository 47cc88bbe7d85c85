/*
 * Table-driven Qt tests for two converters that turn a double into Chinese capital numeral text:
 * WeightToCapitalTons and MoneyToCapital. Each *_data slot declares columns and adds rows, and
 * QtTest runs the matching slot once per row, which reads the row with QFETCH and compares the
 * converter's text. Weight rows cover zeros before units and the decimal point, rounding to two
 * decimals, and the largest accepted value of twelve integer digits. Money rows expect every place
 * to be written, zeros included. A shared rejected table runs both converters on bad input and
 * expects an AppError whose message contains a hint.
 */
#include "frame/capitalnumerals.h"
#include "platform/apperror.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestCapitalNumerals : public QObject
{
    Q_OBJECT
private slots:
    // Expected texts follow the row names: zero handling depends on position, so 105 keeps one
    // inner zero while 30.5 drops the zero before the point. 12.345 is expected to show rounding
    // to two decimals, ending in .35.
    void weight_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero keeps only the unit") << 0.0 << QStringLiteral("吨");
        QTest::newRow("half") << 0.5 << QStringLiteral("点伍吨");
        QTest::newRow("25.36") << 25.36 << QStringLiteral("贰拾伍点叁陆吨");
        QTest::newRow("10") << 10.0 << QStringLiteral("壹拾吨");
        QTest::newRow("30.5 drops the zero before the point") << 30.5 << QStringLiteral("叁拾点伍吨");
        QTest::newRow("100.5") << 100.5 << QStringLiteral("壹佰零点伍吨");
        QTest::newRow("105") << 105.0 << QStringLiteral("壹佰零伍吨");
        QTest::newRow("20.05") << 20.05 << QStringLiteral("贰拾点零伍吨");
        QTest::newRow("1000") << 1000.0 << QStringLiteral("壹千吨");
        QTest::newRow("rounded to two decimals") << 12.345 << QStringLiteral("壹拾贰点叁伍吨");
        QTest::newRow("99999.99") << 99999.99 << QStringLiteral("玖万玖千玖佰玖拾玖点玖玖吨");
        QTest::newRow("10000") << 10000.0 << QStringLiteral("壹万吨");
        QTest::newRow("100000") << 100000.0 << QStringLiteral("壹拾万吨");
        QTest::newRow("100000.5") << 100000.5 << QStringLiteral("壹拾万点伍吨");
        QTest::newRow("100500") << 100500.0 << QStringLiteral("壹拾万零伍佰吨");
        QTest::newRow("105000") << 105000.0 << QStringLiteral("壹拾万伍千吨");
        QTest::newRow("210000.25") << 210000.25 << QStringLiteral("贰拾壹万点贰伍吨");
        QTest::newRow("1000000") << 1000000.0 << QStringLiteral("壹佰万吨");
        QTest::newRow("10001000") << 10001000.0 << QStringLiteral("壹千万壹千吨");
        QTest::newRow("10010000") << 10010000.0 << QStringLiteral("壹千零壹万吨");
        QTest::newRow("100000000") << 100000000.0 << QStringLiteral("壹亿吨");
        QTest::newRow("100000001") << 100000001.0 << QStringLiteral("壹亿零壹吨");
        QTest::newRow("100005000") << 100005000.0 << QStringLiteral("壹亿零伍千吨");
        QTest::newRow("100010000") << 100010000.0 << QStringLiteral("壹亿零壹万吨");
        QTest::newRow("1000000000") << 1000000000.0 << QStringLiteral("壹十亿吨");
        QTest::newRow("largest") << 999999999999.0
                                 << QStringLiteral("玖千玖佰玖十玖亿玖千玖佰玖拾玖万玖千玖佰玖拾玖吨");
    }
    // Runs once per row of weight_data; QFETCH looks columns up by the names and types given to
    // addColumn, so these must match exactly.
    void weight()
    {
        QFETCH(double, weight);
        QFETCH(QString, words);
        QCOMPARE(WeightToCapitalTons(weight), words);
    }

    // Unlike the weight text, money text writes every place from the highest digit down to both
    // decimals, zeros included, so 1000 yields a zero for each lower place.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("105.5 keeps every zero") << 105.5 << QStringLiteral("壹佰零拾伍元伍角零分");
        QTest::newRow("zero") << 0.0 << QStringLiteral("零元零角零分");
        QTest::newRow("1000") << 1000.0 << QStringLiteral("壹千零佰零拾零元零角零分");
        QTest::newRow("20.05") << 20.05 << QStringLiteral("贰拾零元零角伍分");
        QTest::newRow("100000") << 100000.0 << QStringLiteral("壹拾零万零千零佰零拾零元零角零分");
    }
    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(MoneyToCapital(amount), words);
    }

    // Each hint is a substring expected in the AppError message. The last row shows the size limit
    // applies after rounding to two decimals: 999999999999.996 rounds to 1000000000000.00, which
    // has thirteen integer digits.
    void rejected_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("hint");
        QTest::newRow("negative") << -1.0 << QStringLiteral("负数");
        QTest::newRow("small negative") << -0.001 << QStringLiteral("负数");
        QTest::newRow("not a number")
            << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("不是有效数字");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity()
                                  << QStringLiteral("不是有效数字");
        QTest::newRow("thirteen digits") << 1e12 << QStringLiteral("过大");
        QTest::newRow("rounds up to thirteen digits") << 999999999999.996 << QStringLiteral("过大");
    }
    void rejected()
    {
        QFETCH(double, value);
        QFETCH(QString, hint);
        // Every row runs both converters. QFAIL after the call fails the row when nothing is
        // thrown; a thrown AppError passes only if its message contains the hint, and the full
        // message is printed on failure.
        for (auto convert : {&WeightToCapitalTons, &MoneyToCapital}) {
            try {
                convert(value);
                QFAIL("no error raised");
            } catch (const AppError &e) {
                QVERIFY2(e.message().contains(hint), qPrintable(e.message()));
            }
        }
    }

    // -0.0 compares equal to zero and is not below it, so it must convert like 0.0, to the unit
    // alone, rather than be rejected as negative.
    void negativeZeroIsZero() { QCOMPARE(WeightToCapitalTons(-0.0), QStringLiteral("吨")); }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication. The moc include supplies the meta-object
// code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestCapitalNumerals)
#include "test_capitalnumerals.moc"

/*
 * Table-driven checks of NumberText, which reads a text under a Rule into a Reading with a status
 * and a value. message turns a Reading, a field name and the typed text into a complaint, and
 * isPrefix tells whether a partial text may still grow into an accepted number. Each _data slot
 * fills rows that the slot of the same name fetches by column name and type.
 */
#include "frame/numbertext.h"

#include <QTest>

using NumberText::Reading;

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void messageNamesTheField();
    void prefixes_data();
    void prefixes();
};

void TestNumberText::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("negativeAllowed");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("value");
    // The status column holds int, so the enum values are converted here and read() compares
    // int(r.status) against them.
    const int num = Reading::Number, bad = Reading::NotANumber, neg = Reading::Negative,
              big = Reading::TooLong, empty = Reading::Empty;
    QTest::newRow("whole") << "32000" << false << num << 32000.0;
    QTest::newRow("blanks around") << " 5 " << false << num << 5.0;
    QTest::newRow("decimals") << "12.345" << false << num << 12.345;
    QTest::newRow("point first") << ".5" << false << num << 0.5;
    QTest::newRow("point last") << "5." << false << num << 5.0;
    // Empty rows expect a value of 0.0, and read() expects acceptable() to be true for them as
    // well as for Number.
    QTest::newRow("empty") << "" << false << empty << 0.0;
    QTest::newRow("blanks only") << "   " << false << empty << 0.0;
    QTest::newRow("nan") << "nan" << false << bad << 0.0;
    QTest::newRow("inf") << "inf" << false << bad << 0.0;
    QTest::newRow("minus inf") << "-inf" << true << bad << 0.0;
    // Exponent notation is refused outright, and the "exponent" row in prefixes_data also refuses
    // the partial text "1e".
    QTest::newRow("exponent") << "1e20" << false << bad << 0.0;
    QTest::newRow("full-width digits") << "１２３" << false << bad << 0.0;
    QTest::newRow("comma") << "12,5" << false << bad << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << bad << 0.0;
    QTest::newRow("sign alone") << "-" << true << bad << 0.0;
    QTest::newRow("point alone") << "." << false << bad << 0.0;
    QTest::newRow("inner blank") << "12 5" << false << bad << 0.0;
    // A refused negative carries no value: the row expects 0.0, not -5000.
    QTest::newRow("negative refused") << "-5000" << false << neg << 0.0;
    QTest::newRow("negative allowed") << "-5000" << true << num << -5000.0;
    // The sign of zero does not make it negative, so "-0" passes even when negatives are refused.
    QTest::newRow("minus zero is zero") << "-0" << false << num << 0.0;
    QTest::newRow("twelve digits") << "999999999999" << false << num << 999999999999.0;
    // The limit is twelve digits: twelve nines read as a number, thirteen give TooLong.
    QTest::newRow("thirteen digits") << "9999999999999" << false << big << 0.0;
    QTest::newRow("twenty digits") << "99999999999999999999" << false << big << 0.0;
    // Sixteen characters, but only the two digits after the leading zeros count against the limit.
    QTest::newRow("leading zeros do not count") << "0000000000000012" << false << num << 12.0;
}

void TestNumberText::read()
{
    QFETCH(QString, text);
    QFETCH(bool, negativeAllowed);
    QFETCH(int, status);
    QFETCH(double, value);
    // Only negativeAllowed is set, so every other field of the Rule keeps its default.
    NumberText::Rule rule;
    rule.negativeAllowed = negativeAllowed;
    const Reading r = NumberText::read(text, rule);
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.value, value);
    QCOMPARE(r.acceptable(), status == Reading::Number || status == Reading::Empty);
}

void TestNumberText::messageNamesTheField()
{
    // read() with one argument uses the default Rule, and a Number reading yields an empty
    // message.
    QVERIFY(NumberText::message(NumberText::read(QStringLiteral("8")), QStringLiteral("毛重"), {}).isEmpty());
    const QString bad = NumberText::message(NumberText::read(QStringLiteral("inf")), QStringLiteral("毛重"),
                                            QStringLiteral("inf"));
    QVERIFY(bad.startsWith(QStringLiteral("毛重")));
    QVERIFY(bad.contains(QStringLiteral("inf")));
    const QString negative = NumberText::message(NumberText::read(QStringLiteral("-1")),
                                                 QStringLiteral("另扣"), QStringLiteral("-1"));
    QVERIFY(negative.startsWith(QStringLiteral("另扣")));
    QVERIFY(negative.contains(QStringLiteral("负数")));
}

void TestNumberText::prefixes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("negativeAllowed");
    QTest::addColumn<bool>("prefix");
    QTest::newRow("empty") << "" << false << true;
    QTest::newRow("minus where allowed") << "-" << true << true;
    QTest::newRow("minus where not") << "-" << false << false;
    // "." and "12." are prefixes although "." alone reads as NotANumber, since digits may still
    // follow.
    QTest::newRow("point") << "." << false << true;
    QTest::newRow("trailing point") << "12." << false << true;
    QTest::newRow("letter") << "12a" << false << false;
    QTest::newRow("exponent") << "1e" << false << false;
}

void TestNumberText::prefixes()
{
    QFETCH(QString, text);
    QFETCH(bool, negativeAllowed);
    QFETCH(bool, prefix);
    NumberText::Rule rule;
    rule.negativeAllowed = negativeAllowed;
    QCOMPARE(NumberText::isPrefix(text, rule), prefix);
}

// No QApplication is created, so NumberText is exercised without one.
QTEST_APPLESS_MAIN(TestNumberText)
#include "test_numbertext.moc"

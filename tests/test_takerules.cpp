/*
 * Unit tests for the weight-taking rules: a scale reading is applied to a record's stored gross
 * and tare according to a take kind, and the tests check the resulting weights, the refusal text
 * and the flags. Table rows describe the stored weights, a reading and the expected outcome;
 * helpers in an anonymous namespace turn the row text into weights and readings the same way for
 * inputs and expectations. Each refusal row is run under all three take kinds, and a separate test
 * covers the single-value take used for counting.
 */
#include "weighing/records/takerules.h"

#include <QTest>

// Registers TakeKind with Qt's meta-type system so it can be a QTest data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(TakeKind)

class TestTakeRules : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs each slot with the one named with a "_data" suffix and runs it once per row that
    // the data slot adds.
    void take_data();
    void take();
    void refusals_data();
    void refusals();
    void countingTake();
};

void TestTakeRules::take_data()
{
    QTest::addColumn<TakeKind>("kind");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("expectedGross");
    QTest::addColumn<QString>("expectedTare");
    // The flag is true in some rows where a gross remains but equals or falls below the tare, yet
    // false for an explicit gross exactly equal to the tare, so it is not simply "net is zero".
    QTest::addColumn<bool>("clears"); // no net is left: the deductions go

    const TakeKind decide = TakeKind::Decide;
    const TakeKind gross = TakeKind::Gross;
    const TakeKind tare = TakeKind::Tare;
    // Decide rows: with one weight stored, the reading pairs with it and the heavier becomes the
    // gross; with both stored, a reading above the tare replaces the gross, and only one below the
    // tare replaces the tare.
    QTest::newRow("empty entry: first weight is the gross") << decide << ""
                                                            << ""
                                                            << "32000"
                                                            << "32000.000"
                                                            << "0" << true;
    QTest::newRow("gross present, lighter reading is the tare") << decide << "32000.000"
                                                                << "0"
                                                                << "12000"
                                                                << "32000.000"
                                                                << "12000.000" << false;
    QTest::newRow("gross present, heavier reading swaps") << decide << "12000.000"
                                                          << "0"
                                                          << "32000"
                                                          << "32000.000"
                                                          << "12000.000" << false;
    QTest::newRow("stored tare, heavier reading is the gross") << decide << ""
                                                               << "12000"
                                                               << "32000"
                                                               << "32000.000"
                                                               << "12000" << false;
    QTest::newRow("stored tare, lighter reading swaps") << decide << "0"
                                                        << "12000"
                                                        << "8000"
                                                        << "12000"
                                                        << "8000.000" << false;
    QTest::newRow("both present, heavier reading") << decide << "30000"
                                                   << "12000"
                                                   << "35000"
                                                   << "35000.000"
                                                   << "12000" << false;
    QTest::newRow("both present, lighter reading") << decide << "30000"
                                                   << "12000"
                                                   << "10000"
                                                   << "30000"
                                                   << "10000.000" << false;
    QTest::newRow("both present, between them is the gross") << decide << "30000"
                                                             << "12000"
                                                             << "20000"
                                                             << "20000.000"
                                                             << "12000" << false;
    // A reading equal to the only weight changes nothing, and clears is expected because no
    // positive net can come from it.
    QTest::newRow("reading equal to the only weight") << decide << "32000"
                                                      << "0"
                                                      << "32000"
                                                      << "32000"
                                                      << "0" << true;
    QTest::newRow("reading equal to the stored tare") << decide << ""
                                                      << "12000"
                                                      << "12000"
                                                      << ""
                                                      << "12000" << true;
    QTest::newRow("zero reading taken") << decide << ""
                                        << ""
                                        << "0"
                                        << "0.000"
                                        << "0" << true;
    // Gross and Tare rows write the reading to the named side whatever its size; only the clears
    // flag reflects how it compares, e.g. gross 8000 under tare 12000 clears, 12000 over 12000
    // does not.
    QTest::newRow("as gross over a tare") << gross << ""
                                          << "12000"
                                          << "32000"
                                          << "32000.000"
                                          << "12000" << false;
    QTest::newRow("as gross equal to the tare recalculates") << gross << ""
                                                             << "12000"
                                                             << "12000"
                                                             << "12000.000"
                                                             << "12000" << false;
    QTest::newRow("as gross below the tare clears the deductions") << gross << ""
                                                                   << "12000"
                                                                   << "8000"
                                                                   << "8000.000"
                                                                   << "12000" << true;
    QTest::newRow("as gross alone") << gross << ""
                                    << ""
                                    << "8000"
                                    << "8000.000"
                                    << "" << true;
    QTest::newRow("as tare under a gross") << tare << "32000"
                                           << ""
                                           << "12000"
                                           << "32000"
                                           << "12000.000" << false;
    QTest::newRow("as tare equal to the gross clears deductions") << tare << "12000"
                                                                  << ""
                                                                  << "12000"
                                                                  << "12000"
                                                                  << "12000.000" << true;
    QTest::newRow("as tare alone") << tare << ""
                                   << ""
                                   << "12000"
                                   << ""
                                   << "12000.000" << true;
}

namespace {

// Parses a weight at three decimal places, treating an empty string as zero, so an empty gross in
// a row and "0" denote the same stored weight; value() assumes every row's text parses.
FixedPoint weight(const QString &text)
{
    return FixedPoint::fromText(text.isEmpty() ? QStringLiteral("0") : text, 3).value();
}

// Builds the scale reading a take receives: blank or whitespace-only text stays a default reading
// with no value, a number becomes a Value, and anything else a NotANumber reading carrying its own
// message.
ScaleReading readingOf(const QString &text)
{
    ScaleReading r;
    if (text.trimmed().isEmpty())
        return r;
    if (const std::optional<FixedPoint> v = FixedPoint::fromText(text, 3)) {
        r.state = ScaleReading::State::Value;
        r.value = *v;
    } else {
        r.state = ScaleReading::State::NotANumber;
        // This message is what TakeWeight is expected to return as the refusal, so it must match
        // the "no number" row exactly, including the trimmed text in quotes.
        r.unreadable = QStringLiteral("“%1”不是有效的数值").arg(text.trimmed());
    }
    return r;
}

} // namespace

void TestTakeRules::take()
{
    QFETCH(TakeKind, kind);
    QFETCH(QString, gross);
    QFETCH(QString, tare);
    QFETCH(QString, reading);
    QFETCH(QString, expectedGross);
    QFETCH(QString, expectedTare);
    // TakenWeights is passed by reference and updated in place, so the checks below read the
    // changed weights from w itself.
    TakenWeights w{weight(gross), weight(tare)};
    const TakeResult r =
        TakeWeight(kind, QStringLiteral("1"), QStringLiteral("京A12345"), readingOf(reading), w);
    // Every row of this table is a successful take, so no refusal text may be set.
    QVERIFY(r.taken);
    QVERIFY(r.refusal.isEmpty());
    QCOMPARE(w.gross, weight(expectedGross));
    QCOMPARE(w.tare, weight(expectedTare));
    QTEST(r.clearsDeductions, "clears");
}

void TestTakeRules::refusals_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("focusPlate");
    // The reading here is valid, so the empty-plate refusal comes from the whitespace-only plate
    // alone and asks for focus on the plate field.
    QTest::newRow("no plate") << "1"
                              << "  "
                              << "12000"
                              << "车号不能为空，请输入!" << true;
    // The scale number appears in the refusal text, which is why the 1# and 2# rows differ; the
    // single-space reading in the 2# row is trimmed by readingOf and so also counts as no reading.
    QTest::newRow("no 1# reading") << "1"
                                   << "京A1"
                                   << ""
                                   << "1#没有称重数据，请先称重!" << false;
    QTest::newRow("no 2# reading") << "2"
                                   << "京A1"
                                   << " "
                                   << "2#没有称重数据，请先称重!" << false;
    QTest::newRow("no number") << "1"
                               << "京A1"
                               << "12a"
                               << "“12a”不是有效的数值" << false;
}

void TestTakeRules::refusals()
{
    QFETCH(QString, scale);
    QFETCH(QString, plate);
    QFETCH(QString, reading);
    // The same refusal is expected for every take kind, showing that these checks do not depend on
    // which side the reading would go to.
    for (TakeKind kind : {TakeKind::Decide, TakeKind::Gross, TakeKind::Tare}) {
        // Fresh weights each pass, so a take that wrongly changed w in one kind could not hide a
        // change in the next.
        TakenWeights w{weight(QStringLiteral("30000")), weight(QStringLiteral("12000"))};
        const TakeResult r = TakeWeight(kind, scale, plate, readingOf(reading), w);
        QVERIFY(!r.taken);
        QTEST(r.refusal, "refusal");
        QTEST(r.focusPlate, "focusPlate");
        QCOMPARE(w.gross, weight(QStringLiteral("30000")));
        QCOMPARE(w.tare, weight(QStringLiteral("12000")));
        // A refused take must also leave the change flags unset, not just keep the weight values.
        QVERIFY(!w.grossChanged && !w.tareChanged);
    }
}

void TestTakeRules::countingTake()
{
    // An empty reading for counting gets a refusal text without the scale prefix used by
    // TakeWeight.
    QCOMPARE(TakeForCounting(readingOf(QString())).refusal, QStringLiteral("没有称重数据，请先称重!"));
    const SampleTake t = TakeForCounting(readingOf(QStringLiteral("10.5")));
    QVERIFY(t.refusal.isEmpty());
    // The value is dereferenced only after the refusal is known empty; "10.5" comes back at three
    // decimal places as "10.500".
    QCOMPARE(t.value->toText(), QStringLiteral("10.500"));
}

// Builds a main that runs the tests without creating a QApplication, since nothing here needs an
// event loop or widgets.
QTEST_APPLESS_MAIN(TestTakeRules)
#include "test_takerules.moc"

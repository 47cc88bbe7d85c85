/*
 * Tests Stability's handling of scale readings: the count of equal readings, the stability text,
 * the light colours and the automatic take. Each test keeps one ScaleReadingState and passes it
 * through feed. feed calls Stability::applyReading once per reading at 500 ms steps and, by
 * default, calls Stability::stored after each take, as a successful save would. Because the state
 * and the clock carry across feed calls, successive calls model vehicles driving on, standing,
 * leaving and link outages. Other cases cover WeighingSettings' parsing of dwell times, the
 * per-indicator reading state of IndicatorLink, and the source lights.
 */
#include "weighing/indicator/indicatorlink.h"
#include "weighing/indicator/readingstate.h"
#include "weighing/indicator/stability.h"

#include <QTest>

// Needed so TakeState can be a QTest data column in sourceLights_data.
Q_DECLARE_METATYPE(TakeState)

// The run of equal readings, the lights and when a standing vehicle is taken automatically.
class TestStability : public QObject
{
    Q_OBJECT

    QDateTime m_t0 = QDateTime(QDate(2024, 5, 1), QTime(8, 0));

    // Automatic mode with a 500 start weight and a 1000 ms dwell, the weights the rows below test
    // against (499 below, 500 at).
    static WeighingSettings automatic(const QString &scaleCount = QStringLiteral("1"))
    {
        return {WeighingMode::Automatic, 500.0, 1000.0, WeighingSettings::scaleCountOf(scaleCount)};
    }

    // Feeds `reading` `times` times, one every 500 ms from `at`; returns how often a take was asked for.
    // With `stores` the screen stores the vehicle at the first take it is asked for, as a take whose
    // save succeeds does.
    int feed(int indicator, ScaleReadingState &state, const QString &reading, int times,
             const WeighingSettings &settings, QDateTime &at, ReadingOutcome *last = nullptr,
             bool stores = true)
    {
        // Counts each outcome that asks for a take. With stores false nothing is saved, so the
        // same vehicle can be asked for again.
        int takes = 0;
        for (int i = 0; i < times; ++i) {
            // Every reading here is applied with TakeState::Created; only sourceLights passes
            // other take states.
            const ReadingOutcome o =
                Stability::applyReading(indicator, state, reading, settings, TakeState::Created, at);
            takes += o.autoTake ? 1 : 0;
            if (o.autoTake && stores)
                Stability::stored(state, WeighingSettings::weightOf(reading));
            if (last)
                *last = o;
            // The clock moves on after each reading. A caller's `at` ends one step past the last
            // reading, and the next feed call, or a standing check, carries on from there.
            at = at.addMSecs(500);
        }
        return takes;
    }

private slots:

    // Mode "1" is normal and "2" automatic. Only the seventh equal reading in automatic mode gives
    // the text without dots.
    void stabilityText_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("fifth unstable") << "1" << 5 << "未稳定...";
        QTest::newRow("sixth stable") << "1" << 6 << "稳定...";
        QTest::newRow("seventh stable") << "1" << 7 << "稳定...";
        QTest::newRow("automatic sixth") << "2" << 6 << "稳定...";
        QTest::newRow("automatic seventh") << "2" << 7 << "稳定";
    }

    void stabilityText()
    {
        QFETCH(QString, mode);
        QFETCH(int, count);
        QFETCH(QString, text);
        ScaleReadingState state;
        WeighingSettings s = automatic();
        s.mode = WeighingSettings::modeOf(mode);
        // "100000" is above 60, so it is read as 100000 ms. Seven readings, 3 s in all, never
        // reach it, so no take occurs in this test.
        s.dwellMs = WeighingSettings::dwellMsOf(QStringLiteral("100000"));
        ReadingOutcome last;
        QDateTime at = m_t0;
        feed(1, state, "12000", count, s, at, &last);
        QCOMPARE(state.StableCount, count);
        QCOMPARE(last.stabilityText, text);
    }

    void differentReadingRestartsTheCount()
    {
        ScaleReadingState state;
        QDateTime at = m_t0;
        feed(1, state, "12000", 5, automatic(), at);
        // A change of 20 in the reading is enough to restart the count at 1, with the new reading
        // kept.
        feed(1, state, "12020", 1, automatic(), at);
        QCOMPARE(state.StableCount, 1);
        QCOMPARE(state.LastReading, QStringLiteral("12020"));
    }

    void standingVehicleTakenOnce()
    {
        ScaleReadingState state;
        QDateTime at = m_t0;
        // Readings of 0 are below the start weight and never taken.
        QCOMPARE(feed(1, state, "0", 3, automatic(), at), 0);
        QCOMPARE(feed(1, state, "12000", 6, automatic(), at), 0);
        ReadingOutcome seventh;
        // With the default settings the take comes on the seventh equal reading. With one scale,
        // indicator 1 asks for the take-weight button.
        QCOMPARE(feed(1, state, "12000", 1, automatic(), at, &seventh), 1);
        QVERIFY(seventh.pressTakeWeight);
        QCOMPARE(state.autoTake, AutoTakeFlag::Taken);
        // Still Taken: the same vehicle standing on is not taken again.
        QCOMPARE(feed(1, state, "12000", 20, automatic(), at), 0);
        // A scale swaying above the start weight is not a new vehicle.
        QCOMPARE(feed(1, state, "600", 10, automatic(), at), 0);
        QCOMPARE(feed(1, state, "12000", 10, automatic(), at), 0);
        // Below the start weight: armed for the next vehicle.
        feed(1, state, "499", 1, automatic(), at);
        QCOMPARE(state.autoTake, AutoTakeFlag::Armed);
        QCOMPARE(feed(1, state, "12000", 10, automatic(), at), 1);
    }

    // A take the screen could not store (no plate yet, a locked database) leaves the vehicle armed: it is
    // asked for on every reading that follows, nothing says it was taken, and once stored it is not
    // asked for again.
    void vehicleNotStoredIsAskedForAgain()
    {
        ScaleReadingState state;
        const WeighingSettings s = automatic();
        QDateTime at = m_t0;
        // Six readings without storing: not yet past the dwell, so no take and the vehicle is
        // still settling.
        QCOMPARE(feed(1, state, "12000", 6, s, at, nullptr, false), 0);
        QCOMPARE(Stability::standing(state, s, at), AutoStanding::Settling);
        ReadingOutcome last;
        // Past the dwell, each of the next five readings asks for a take, because none is stored.
        QCOMPARE(feed(1, state, "12000", 5, s, at, &last, false), 5);
        QVERIFY(!last.waitingForEmpty);
        QCOMPARE(state.autoTake, AutoTakeFlag::Armed);
        QCOMPARE(Stability::standing(state, s, at), AutoStanding::Ready);
        // This time feed stores the take, which records its weight and marks the vehicle as taken.
        QCOMPARE(feed(1, state, "12000", 1, s, at, &last), 1);
        QCOMPARE(state.autoTake, AutoTakeFlag::Taken);
        QCOMPARE(state.AutoTakenWeight, std::optional<double>(12000));
        QCOMPARE(Stability::standing(state, s, at), AutoStanding::None);
        QCOMPARE(feed(1, state, "12000", 5, s, at, &last), 0);
        // Once taken, later readings of the same weight ask for nothing and report waiting for the
        // scale to empty.
        QVERIFY(last.waitingForEmpty);
    }

    void standing_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("standing");
        QTest::newRow("below the start weight") << "499" << 20 << "2" << int(AutoStanding::None);
        // Exactly 500 counts as not above the start weight.
        QTest::newRow("at the start weight") << "500" << 20 << "2" << int(AutoStanding::None);
        QTest::newRow("just on") << "12000" << 1 << "2" << int(AutoStanding::Settling);
        QTest::newRow("sixth equal reading") << "12000" << 6 << "2" << int(AutoStanding::Settling);
        QTest::newRow("stood past the dwell") << "12000" << 12 << "2" << int(AutoStanding::Ready);
        // Normal mode never reports a standing vehicle, however long it stands.
        QTest::newRow("normal mode") << "12000" << 12 << "1" << int(AutoStanding::None);
    }

    void standing()
    {
        QFETCH(QString, reading);
        QFETCH(int, times);
        QFETCH(QString, mode);
        QFETCH(int, standing);
        ScaleReadingState state;
        WeighingSettings s = automatic();
        s.mode = WeighingSettings::modeOf(mode);
        QDateTime at = m_t0;
        feed(1, state, reading, times, s, at, nullptr, false);
        QCOMPARE(int(Stability::standing(state, s, at)), standing);
    }

    void takenOnlyAfterTheDwellTime()
    {
        ScaleReadingState state;
        WeighingSettings s = automatic();
        s.dwellMs = WeighingSettings::dwellMsOf(QStringLiteral("4000"));
        QDateTime at = m_t0;
        // StableSince is the fourth reading; at 500 ms apart the dwell is over after the twelfth.
        QCOMPARE(feed(1, state, "12000", 12, s, at), 0);
        QCOMPARE(feed(1, state, "12000", 1, s, at), 1);
    }

    void dwellIsSeconds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("ms");
        // Stored values up to 60 are seconds and become milliseconds; larger values are taken as
        // milliseconds already.
        QTest::newRow("seed and form: 5 seconds") << "5" << 5000.0;
        QTest::newRow("fraction of a second") << "1.5" << 1500.0;
        QTest::newRow("a minute is still seconds") << "60" << 60000.0;
        QTest::newRow("above a minute: milliseconds") << "4000" << 4000.0;
    }

    void dwellIsSeconds()
    {
        QFETCH(QString, stored);
        QFETCH(double, ms);
        // value_or(-1) makes an empty result fail the comparison rather than equal some default.
        QCOMPARE(WeighingSettings::dwellMsOf(stored).value_or(-1), ms);
    }

    // A vehicle pausing 1.5 s with its front axle on, dwell "5" seconds: the partial weight is not taken;
    // the full weight standing five seconds is.
    void frontAxlePauseIsNotTaken()
    {
        ScaleReadingState state;
        WeighingSettings s = automatic();
        s.dwellMs = WeighingSettings::dwellMsOf(QStringLiteral("5"));
        QDateTime at = m_t0;
        QCOMPARE(feed(1, state, "9000", 3, s, at), 0); // 1.5 s at 500 ms a reading
        // From the fourth 30000 reading, the twelfth comes 4 s later, still short of the 5 s
        // dwell.
        QCOMPARE(feed(1, state, "30000", 12, s, at), 0);
        ReadingOutcome taken;
        // The third further reading is 5.5 s past the fourth 30000 reading and the first past 5 s,
        // so exactly one take falls in these four.
        QCOMPARE(feed(1, state, "30000", 4, s, at, &taken), 1);
    }

    // The link was lost while the vehicle taken last drove off and another drove on: the new weight is
    // taken; the same vehicle still standing after an outage is not taken twice, and the screen is told
    // that the taking waits for the scale to empty.
    void outageRearmsForAnotherVehicle()
    {
        ScaleReadingState state;
        QDateTime at = m_t0;
        // Twelve readings at the default settings give one take, on the seventh.
        QCOMPARE(feed(1, state, "12000", 12, automatic(), at), 1);
        ReadingOutcome waiting;
        feed(1, state, "12000", 1, automatic(), at, &waiting);
        QVERIFY(waiting.waitingForEmpty);

        Stability::linkLost(state);
        // The test restarts the run of equal readings itself, as a fresh link would see it.
        state.LastReading.clear();
        state.StableCount = 0;
        // After the outage the same weight is the same vehicle: not taken again.
        QCOMPARE(feed(1, state, "12000", 20, automatic(), at), 0);

        Stability::linkLost(state);
        state.LastReading.clear();
        state.StableCount = 0;
        // A different weight after an outage counts as another vehicle and is taken once.
        QCOMPARE(feed(1, state, "31000", 20, automatic(), at), 1);
        QCOMPARE(feed(1, state, "31000", 20, automatic(), at), 0);
        // Without an outage a changed weight is the same vehicle being loaded: nothing is taken.
        QCOMPARE(feed(1, state, "35000", 20, automatic(), at), 0);
        // A zero reading ends the wait for an empty scale and rearms, so the next 35000 is taken.
        feed(1, state, "0", 1, automatic(), at, &waiting);
        QVERIFY(!waiting.waitingForEmpty);
        QCOMPARE(feed(1, state, "35000", 20, automatic(), at), 1);
    }

    // A dwell of 0 and a missing dwell both disable the take, as do a missing start weight and a
    // start weight above the 12000 fed.
    void noTakeWithoutDwellOrStartWeight_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("dwell");
        QTest::newRow("dwell 0") << "500"
                                 << "0";
        QTest::newRow("dwell missing") << "500"
                                       << "";
        QTest::newRow("start weight missing") << ""
                                              << "1000";
        QTest::newRow("below start weight") << "20000"
                                            << "1000";
    }

    void noTakeWithoutDwellOrStartWeight()
    {
        QFETCH(QString, start);
        QFETCH(QString, dwell);
        ScaleReadingState state;
        WeighingSettings s = automatic();
        s.startWeight = WeighingSettings::weightOf(start);
        s.dwellMs = WeighingSettings::dwellMsOf(dwell);
        QDateTime at = m_t0;
        QCOMPARE(feed(1, state, "12000", 30, s, at), 0);
        // The count of equal readings still runs to 30; only the take is withheld.
        QCOMPARE(state.StableCount, 30);
    }

    void noTakeOutsideAutomaticMode()
    {
        ScaleReadingState state;
        WeighingSettings s = automatic();
        s.mode = WeighingSettings::modeOf(QStringLiteral("1"));
        QDateTime at = m_t0;
        QCOMPARE(feed(1, state, "12000", 30, s, at), 0);
    }

    void secondIndicatorRearmsAtZero()
    {
        ScaleReadingState state;
        QDateTime at = m_t0;
        ReadingOutcome taken;
        QCOMPARE(feed(2, state, "12000", 7, automatic("2"), at, &taken), 1);
        QVERIFY(taken.pressTakeWeight);
        // For indicator 2, a reading below the start weight but above zero does not rearm.
        feed(2, state, "300", 1, automatic("2"), at);
        QCOMPARE(state.autoTake, AutoTakeFlag::Taken);
        QCOMPARE(feed(2, state, "12000", 10, automatic("2"), at), 0);
        feed(2, state, "0", 1, automatic("2"), at);
        // Only a reading of 0 rearms indicator 2.
        QCOMPARE(state.autoTake, AutoTakeFlag::Armed);
        QCOMPARE(feed(2, state, "12000", 7, automatic("2"), at), 1);
        const IndicatorLink link;
        // The link keeps a separate reading state for each indicator.
        QCOMPARE(&link.readingState(1) == &link.readingState(2), false);
    }

    void takeWeightButtonOrGrossField_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("scaleCount");
        QTest::addColumn<bool>("pressTakeWeight");
        // The take-weight button is pressed only when the indicator's number equals the scale
        // count: 1 of 1 and 2 of 2.
        QTest::newRow("1# of one") << 1 << "1" << true;
        QTest::newRow("1# of two") << 1 << "2" << false;
        QTest::newRow("2# of two") << 2 << "2" << true;
        QTest::newRow("2# of one") << 2 << "1" << false;
    }

    void takeWeightButtonOrGrossField()
    {
        QFETCH(int, indicator);
        QFETCH(QString, scaleCount);
        QFETCH(bool, pressTakeWeight);
        ScaleReadingState state;
        QDateTime at = m_t0;
        ReadingOutcome last;
        QCOMPARE(feed(indicator, state, "12000", 7, automatic(scaleCount), at, &last), 1);
        QCOMPARE(last.pressTakeWeight, pressTakeWeight);
    }

    void lights_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("colour");
        // A first reading below the start weight is yellow. The second reading of a weight above
        // the start weight is red, and a reading exactly at the start weight leaves the light
        // unchanged.
        QTest::newRow("moving below start") << "300" << 1 << int(LightColour::Yellow);
        QTest::newRow("moving above start") << "12000" << 2 << int(LightColour::Red);
        QTest::newRow("moving at start") << "500" << 1 << int(LightColour::Unchanged);
        QTest::newRow("third reading") << "12000" << 3 << int(LightColour::Unchanged);
        // The fourth equal reading above the start weight turns green; the third leaves the light
        // as it was.
        QTest::newRow("settled above start") << "12000" << 4 << int(LightColour::Green);
        QTest::newRow("settled below start") << "300" << 4 << int(LightColour::Unchanged);
    }

    void lights()
    {
        QFETCH(QString, reading);
        QFETCH(int, count);
        QFETCH(int, colour);
        ScaleReadingState state;
        QDateTime at = m_t0;
        ReadingOutcome last;
        feed(1, state, reading, count, automatic(), at, &last);
        QCOMPARE(int(last.largeLights), colour);
    }

    void sourceLights_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<TakeState>("takeState");
        QTest::addColumn<bool>("off");
        // In normal mode, indicator 1 turns the source lights off after a save but not after a
        // take. Indicator 2 turns them off on every reading. Automatic mode leaves them on.
        QTest::newRow("1# after a save") << 1 << "1" << TakeState::Saved << true;
        QTest::newRow("1# after a take") << 1 << "1" << TakeState::Taken << false;
        QTest::newRow("2# every frame") << 2 << "1" << TakeState::Created << true;
        QTest::newRow("automatic mode") << 2 << "2" << TakeState::Saved << false;
    }

    void sourceLights()
    {
        QFETCH(int, indicator);
        QFETCH(QString, mode);
        QFETCH(TakeState, takeState);
        QFETCH(bool, off);
        ScaleReadingState state;
        WeighingSettings s = automatic();
        s.mode = WeighingSettings::modeOf(mode);
        QCOMPARE(Stability::applyReading(indicator, state, "0", s, takeState, m_t0).sourceLightsOff, off);
    }
};

// A QCoreApplication without a GUI runs the test slots in order.
QTEST_GUILESS_MAIN(TestStability)
#include "test_stability.moc"

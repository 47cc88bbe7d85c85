/*
 * Checks AutomaticTake against a scripted fake screen. Each data row is a ';'-joined list of steps
 * that change the fake's state or call the take. Every take, save again, question and status line
 * the take makes through its hooks is recorded as a short code and compared in order.
 * nothingWhileAsking checks that requests are ignored while the which-indicator question is open.
 */
#include "weighing/screen/automatictake.h"

#include <QTest>

#include <limits>

namespace {

using Status = WeighingActions::AutoResult::Status;

// The screen around the automatic take: what the entry shows, where the vehicles stand, and what was
// asked of the screen, in order.
struct FakeScreen
{
    // Two indicators configured; only the 'two' step sets it.
    bool two = false;
    // Standing of 1# and 2#, at index indicator minus one.
    AutoStanding standing[2] = {AutoStanding::None, AutoStanding::None};
    bool saving = false;
    QString plate;
    // Counts Enter presses on a plate; the take reads it through plateLookUps.
    int lookUps = 0;
    // Set by 'plate', cleared by 'type' and by a stored save; plateEntered also needs a non-empty
    // plate.
    bool entered = false;
    // The entry's weights: a failed save leaves the reading in the first, and 'edit' appends a 0
    // to it.
    QStringList weights{QString(), QString()};
    QList<Status> results; // what the next takes and saves come to; stored when none is left
    QStringList calls;
    AutomaticTake take{hooks()};

    // The rest after a failed save lasts until a step ends it: no case depends on how fast it runs.
    FakeScreen() { take.setRetryAfterMs(std::numeric_limits<int>::max()); }

    // Outcome of a take or save again: NotTaken with no plate, otherwise the next queued result,
    // or Stored when none is queued. After 'fail;fail', two calls come to NotSaved and the third
    // is stored.
    WeighingActions::AutoResult result(const QString &reading)
    {
        const Status s = plate.isEmpty()     ? Status::NotTaken
                         : results.isEmpty() ? Status::Stored
                                             : results.takeFirst();
        if (s == Status::NotSaved)
            weights = {reading, QString()};
        if (s == Status::Stored) {
            // The save's 新增 and the screen telling the take, as finishSave does.
            take.stored();
            plate.clear();
            entered = false;
            weights = {QString(), QString()};
        }
        // Its message is the empty-plate text for NotTaken, otherwise the busy-database text that
        // statusCode matches through notSavedText.
        return {s, s == Status::NotTaken ? QStringLiteral("车号不能为空，请输入!")
                                         : QStringLiteral("数据库正被占用")};
    }

    // Compares a status text with each text AutomaticTake builds for 1# and 2# and the current
    // plate; an unmatched text is kept in full after 'status '.
    QString statusCode(const QString &text) const
    {
        for (int i : {1, 2}) {
            if (text == AutomaticTake::waitsForPlateText(i))
                return QStringLiteral("wait-plate %1").arg(i);
            if (text == AutomaticTake::waitsForOtherText(i, plate))
                return QStringLiteral("wait-other %1").arg(i);
            if (text == AutomaticTake::notSavedText(i, QStringLiteral("数据库正被占用")))
                return QStringLiteral("not-saved %1").arg(i);
        }
        if (text == AutomaticTake::questionText(plate))
            return QStringLiteral("question");
        return QStringLiteral("status ") + text;
    }

    // Each hook captures this and reads or records the fake's state when the take calls it, so a
    // step that changes a field changes what the take sees next.
    AutomaticTake::Hooks hooks()
    {
        AutomaticTake::Hooks h;
        h.twoIndicators = [this] { return two; };
        h.standing = [this](int i) { return standing[i - 1]; };
        h.saving = [this] { return saving; };
        h.plate = [this] { return plate; };
        h.plateLookUps = [this] { return lookUps; };
        h.plateEntered = [this] { return entered && !plate.isEmpty(); };
        h.weights = [this] { return weights; };
        h.take = [this](int i, const QString &reading) {
            calls << QStringLiteral("take %1").arg(i);
            return result(reading);
        };
        h.saveAgain = [this] {
            calls << QStringLiteral("save again");
            return result(weights.first());
        };
        h.ask = [this](const QString &p) { calls << QStringLiteral("ask ") + p; };
        h.status = [this](const QString &text) { calls << statusCode(text); };
        return h;
    }

    // The first word picks the step and the second is its argument. 'ready 1' sets 1#'s standing,
    // 'req 2' has 2# request a take with reading 30000, and 'rest 0' ends the retry wait; an
    // unknown word fails the test.
    void run(const QString &step)
    {
        const QStringList w = step.split(QLatin1Char(' '));
        const QString &verb = w.first();
        if (verb == QLatin1String("two"))
            two = true;
        else if (verb == QLatin1String("ready") || verb == QLatin1String("settling") ||
                 verb == QLatin1String("none"))
            standing[w.at(1).toInt() - 1] = verb == QLatin1String("ready")      ? AutoStanding::Ready
                                            : verb == QLatin1String("settling") ? AutoStanding::Settling
                                                                                : AutoStanding::None;
        else if (verb == QLatin1String("plate")) { // typed and Enter
            plate = w.at(1);
            ++lookUps;
            entered = true;
        } else if (verb == QLatin1String("type")) { // typed over, no Enter
            plate = w.at(1);
            entered = false;
        } else if (verb == QLatin1String("edit"))
            weights.first() += QLatin1Char('0');
        else if (verb == QLatin1String("fail"))
            results << Status::NotSaved;
        else if (verb == QLatin1String("saving"))
            saving = !saving;
        else if (verb == QLatin1String("rest"))
            take.setRetryAfterMs(w.at(1).toInt());
        else if (verb == QLatin1String("req"))
            take.request(w.at(1).toInt(), QStringLiteral("30000"));
        else if (verb == QLatin1String("answer"))
            take.answered(w.at(1).toInt());
        else if (verb == QLatin1String("dismiss"))
            take.dismissed();
        else
            QFAIL(qPrintable(QStringLiteral("no step ") + step));
    }
};

} // namespace

// What the weighing screen does with a vehicle that stands ready on 1# or 2#: take it, wait for the
// plate, wait for the other indicator, ask which one, or save again what a failed save left.
class TestAutomaticTake : public QObject
{
    Q_OBJECT

private slots:
    // Both columns are ';'-joined: steps run in order, and the expected calls list what the take
    // asked of the screen.
    void sequences_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("calls");
        QTest::newRow("plate entered") << "plate 京A1;req 1"
                                       << "take 1";
        QTest::newRow("plate typed before, without Enter") << "type 京A1;req 1"
                                                           << "take 1";
        // Traced: the first request takes and gets NotTaken for the empty plate, and the next only
        // reports waiting. A typed plate without Enter starts nothing, and the request after Enter
        // takes again.
        QTest::newRow("no plate: waits for one entered") << "req 1;req 1;type 京A1;req 1;plate 京A1;req 1"
                                                         << "take 1;wait-plate 1;take 1";
        QTest::newRow("a save running: asked again later") << "plate 京A1;saving;req 1;saving;req 1"
                                                           << "take 1";
        // Traced: two NotSaved are queued, and the first request's take fails. The second request
        // does nothing during the long rest; after rest 0 each request saves again, the first
        // failing and the second stored.
        QTest::newRow("failed save: saved again after the rest")
            << "plate 京A1;fail;fail;req 1;req 1;rest 0;req 1;req 1"
            << "take 1;not-saved 1;save again;not-saved 1;save again";
        // Editing the weight after a failed save makes the next request a fresh take instead of a
        // save again.
        QTest::newRow("failed save: the entry changed, taken afresh")
            << "plate 京A1;fail;req 1;rest 0;edit;req 1"
            << "take 1;not-saved 1;take 1";
        QTest::newRow("failed save: the other indicator waits for the entry")
            << "two;plate 京A1;fail;req 1;rest 0;req 2;req 1;plate 京B2;req 2"
            << "take 1;not-saved 1;save again;take 2";
        QTest::newRow("two indicators, the other empty") << "two;plate 京A1;req 2"
                                                         << "take 2";
        QTest::newRow("two indicators, the other settling, then both ready")
            << "two;plate 京A1;settling 1;req 2;req 2;ready 1;req 2;req 1;req 2"
            << "wait-other 2;wait-other 2;question;ask 京A1";
        QTest::newRow("answered 1#: 2# waits for its own plate")
            << "two;ready 1;ready 2;plate 京A1;req 2;answer 1;req 2;req 1;none 1;req 2;req 2;plate 京B2;req 2"
            << "question;ask 京A1;status 自动称重：车号京A1是1#的车，1#的车辆停稳后取重。;take 1;take 2;"
               "wait-plate 2;take 2";
        QTest::newRow("dismissed: asked again after Enter")
            << "two;ready 1;ready 2;plate 京A1;req 1;dismiss;req 1;req 2;plate 京A1;req 2"
            << "question;ask 京A1;wait-plate 1;wait-plate 2;"
               "status 自动称重：没有选择1#或2#，车号京A1没有取重。请在车号处按回车后重新选择。;question;ask "
               "京A1";
        QTest::newRow("an answer holds for its plate only")
            << "two;ready 1;ready 2;plate 京A1;req 1;answer 2;plate 京C3;req 1"
            << "question;ask 京A1;status 自动称重：车号京A1是2#的车，2#的车辆停稳后取重。;question;ask 京C3";
        QTest::newRow("no plate with two vehicles: each waits for it")
            << "two;ready 1;ready 2;req 1;req 2;plate 京A1;req 1"
            << "take 1;wait-plate 1;take 2;wait-plate 2;question;ask 京A1";
    }

    void sequences()
    {
        QFETCH(QString, steps);
        QFETCH(QString, calls);
        FakeScreen screen;
        for (const QString &step : steps.split(QLatin1Char(';')))
            screen.run(step);
        QCOMPARE(screen.calls.join(QLatin1Char(';')), calls);
    }

    // While the question is open, the vehicles' readings ask nothing more.
    void nothingWhileAsking()
    {
        FakeScreen screen;
        for (const char *step : {"two", "ready 1", "ready 2", "plate 京A1", "req 1"})
            screen.run(QString::fromUtf8(step));
        QVERIFY(screen.take.asking());
        // Cleared so that only the calls made by the two requests during the question are checked.
        screen.calls.clear();
        screen.run(QStringLiteral("req 1"));
        screen.run(QStringLiteral("req 2"));
        QVERIFY(screen.calls.isEmpty());
        // Answering 2# closes the question, and 2#'s next request takes at once for the same
        // plate.
        screen.run(QStringLiteral("answer 2"));
        QVERIFY(!screen.take.asking());
        screen.calls.clear();
        screen.run(QStringLiteral("req 2"));
        QCOMPARE(screen.calls, QStringList{QStringLiteral("take 2")});
    }
};

QTEST_MAIN(TestAutomaticTake)
#include "test_automatictake.moc"

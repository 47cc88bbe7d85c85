#include "eventmeter.h"
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/indicator/readingstate.h"
#include "weighing/portsetup/portparameters.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

Q_DECLARE_METATYPE(FrameFormat)

// The receive handlers as the weighing screen sees them: chunks in, signals and the live weight out.
class TestIndicatorLink : public QObject
{
    Q_OBJECT

    static QByteArray frames(double weight, int count)
    {
        return IndicatorFrames::encode(IndicatorFrames::Format::StxSign, weight, 0).repeated(count);
    }

    static QVariant liveWeight()
    {
        QSqlQuery q(DM().LocConnect());
        q.exec(QStringLiteral("select weight, typeof(weight) from temp_weight"));
        if (!q.next())
            return {};
        return q.value(1).toString() == QLatin1String("real") ? q.value(0) : QVariant(q.value(1));
    }

    // 1# read in `format` on a fresh station, every reading it shows collected.
    struct Reader
    {
        explicit Reader(IndicatorFrames::Format format)
        {
            IndicatorFrames::frameFormat(format).applyTo(indicatorSettingsModule().ScalePort1);
            QObject::connect(&link, &IndicatorLink::readingChanged, &link,
                             [this](int, const QString &r) { shown << r; });
        }
        ProgramFolderFixture folder;
        bool connected = folder.connect();
        IndicatorLink link;
        QStringList shown;
    };

private slots:
    void init()
    {
        indicatorSettingsModule() = IndicatorSettingsModule();
        indicatorSettingsModule().SysSetDecimal = 0;
        IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign)
            .applyTo(indicatorSettingsModule().ScalePort1);
        IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign)
            .applyTo(indicatorSettingsModule().ScalePort2);
    }

    void readingsShownAndWrittenAsNumbers()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorLink link;
        QStringList shown;
        QStringList texts;
        connect(&link, &IndicatorLink::readingChanged, this,
                [&](int i, const QString &r) { shown << QStringLiteral("%1:%2").arg(i).arg(r); });
        connect(&link, &IndicatorLink::stabilityTextChanged, this,
                [&](int, const QString &t) { texts << t; });
        // One read, six frames: every frame counts once the frame after it has come, the newest counted
        // is shown once.
        link.receivePort1Data(frames(12000, 6));
        QCOMPARE(shown, QStringList{"1:12000"});
        QCOMPARE(texts, QStringList{"未稳定..."});
        QCOMPARE(link.readingState(1).StableCount, 5);
        link.receivePort1Data(frames(12000, 1));
        QCOMPARE(texts.last(), QStringLiteral("稳定..."));
        QVERIFY(link.liveWeight().waitIdle(5000));
        QCOMPARE(liveWeight(), QVariant(12000.0));
        QCOMPARE(link.readingState(1).StableCount, 6);

        // Only 1# carries the live weight.
        link.receivePort2Data(frames(800, 3));
        QCOMPARE(shown.last(), QStringLiteral("2:800"));
        QVERIFY(link.liveWeight().waitIdle(5000));
        QCOMPARE(liveWeight(), QVariant(12000.0));
        QCOMPARE(link.readingState(2).StableCount, 2);
    }

    // A standing vehicle costs the database one write, whatever the number of frames.
    void liveWeightWrittenOnlyWhenItChanges()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorLink link;
        for (int i = 0; i < 20; ++i)
            link.receivePort1Data(frames(12000, 4));
        QVERIFY(link.liveWeight().waitIdle(5000));
        QCOMPARE(link.liveWeight().writes(), quint64(1));
        link.receivePort1Data(frames(12020, 4));
        QVERIFY(link.liveWeight().waitIdle(5000));
        QCOMPARE(link.liveWeight().writes(), quint64(2));
        QCOMPARE(liveWeight(), QVariant(12020.0));
    }

    // Another connection holds the database locked: reads go on at once, the weight is written once the
    // lock is gone, and the failure is logged once, not once per frame.
    void lockedDatabaseHoldsUpNothing()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
        other.setDatabaseName(DM().LocConnect().databaseName());
        QVERIFY(other.open());
        {
            IndicatorLink link;
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("begin exclusive")));
            QStringList shown;
            connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) { shown << r; });
            const EventMeter meter;
            QStringList sent;
            QElapsedTimer held;
            held.start();
            int w = 12000;
            while (held.elapsed() < 2500) {
                link.receivePort1Data(frames(w += 20, 3));
                sent << QString::number(w);
                QTest::qWait(20);
            }
            // Every read was shown as it came, and the thread went on between them.
            QCOMPARE(shown, sent);
            QVERIFY2(meter.ranThrough(2500), qPrintable(meter.told()));
            QVERIFY(lock.exec(QStringLiteral("rollback")));
            lock.finish();
            QTRY_COMPARE_WITH_TIMEOUT(liveWeight(), QVariant(double(w)), 5000);
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count("temp_weight"), 1);
    }

    // Frames whose check characters disagree are dropped and logged once per burst, not once a frame.
    void droppedFramesLoggedOncePerBurst()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorLink link;
        QStringList shown;
        connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) { shown << r; });
        QByteArray damaged = frames(20200, 1);
        damaged[3] = char(damaged.at(3) ^ 0x01); // one flipped bit in a digit
        const auto logged = [] {
            QFile log(ErrorLog::filePath());
            if (!log.open(QIODevice::ReadOnly))
                return qsizetype(0);
            return log.readAll().count("IndicatorLink 1#");
        };
        link.receivePort1Data(frames(20200, 3));
        for (int i = 0; i < 5; ++i)
            link.receivePort1Data(damaged + frames(20200, 1));
        QCOMPARE(logged(), qsizetype(1));
        link.receivePort1Data(frames(20200, 3));
        link.receivePort1Data(damaged + frames(20200, 1));
        QCOMPARE(logged(), qsizetype(2));
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), QSet<QString>{QStringLiteral("20200")});
    }

    // A backlog (a read held up behind a dialog) is counted from its newest frames only.
    void backlogCountedFromItsNewestFrames()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorLink link;
        link.receivePort1Data(frames(12000, 100));
        // The newest of them waits for the frame after it.
        QCOMPARE(link.readingState(1).StableCount, IndicatorLink::NewestFramesPerRead - 1);
    }

    void shortChunkChangesNothing()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorLink link;
        int signals_ = 0;
        connect(&link, &IndicatorLink::readingChanged, this, [&] { ++signals_; });
        connect(&link, &IndicatorLink::stabilityTextChanged, this, [&] { ++signals_; });
        link.receivePort1Data(frames(12000, 1).left(3));
        QCOMPARE(signals_, 0);
        QCOMPARE(link.readingState(1).StableCount, 0);
        QCOMPARE(liveWeight(), QVariant(0.0));
    }

    void garbledFrameUnderAStandingVehicleKeepsTheRun()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorLink link;
        link.receivePort1Data(frames(12000, 5));
        link.receivePort1Data(QByteArray("\x02+01?000077\x03", 12) + frames(12000, 2));
        QCOMPARE(link.readingState(1).StableCount, 6);
        QCOMPARE(link.readingState(1).LastReading, QStringLiteral("12000"));
    }

    // The screen's link closes its ports with the screen; a vehicle seen standing before that is not
    // standing for the link of the screen opened again until its own frames say so.
    void aLinkOpenedAgainCountsItsRunAfresh()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        {
            IndicatorLink before;
            QStringList texts;
            connect(&before, &IndicatorLink::stabilityTextChanged, this,
                    [&](int, const QString &t) { texts << t; });
            before.receivePort1Data(frames(12000, 9));
            QCOMPARE(texts.last(), QStringLiteral("稳定..."));
        }
        IndicatorLink again;
        QStringList texts;
        connect(&again, &IndicatorLink::stabilityTextChanged, this,
                [&](int, const QString &t) { texts << t; });
        again.receivePort1Data(frames(12000, 2));
        QCOMPARE(texts, QStringList{"未稳定..."});
        QCOMPARE(again.readingState(1).StableCount, 1);
        QCOMPARE(again.readingState(1).autoTake, AutoTakeFlag::Armed);
    }

    void fiveDecimalsOnTheSecondIndicator()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        indicatorSettingsModule().SysSetDecimal = 5;
        IndicatorLink link;
        QString shown;
        connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) { shown = r; });
        link.receivePort2Data(frames(12345, 2));
        QCOMPARE(shown, QStringLiteral("0.12345"));
    }

    // The link asks for a take on every read while the vehicle stands ready, until the screen tells it
    // that the record was stored; then not again until the weight falls below the start weight.
    void automaticTakingAskedUntilStored()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        Shared().Weighing.mode = WeighingMode::Automatic;
        Shared().Weighing.startWeight = 500;
        Shared().Weighing.dwellMs = WeighingSettings::dwellMsOf(QStringLiteral("0.001")); // seconds
        Shared().Weighing.scaleCount = IndicatorCount::One;
        IndicatorLink link;
        QStringList takes;
        QList<QColor> lights;
        bool stores = false;
        connect(&link, &IndicatorLink::autoTakeRequested, this, [&](int i, bool press, const QString &r) {
            takes << QStringLiteral("%1:%2:%3").arg(i).arg(press).arg(r);
            if (stores)
                link.autoTakeStored(i, r);
        });
        connect(&link, &IndicatorLink::largeLightsChanged, this, [&](int, const QColor &c) { lights << c; });

        link.receivePort1Data(frames(12000, 2));
        QCOMPARE(lights.last(), IndicatorLink::colourOf(LightColour::Red));
        link.receivePort1Data(frames(12000, 3));
        QThread::msleep(5); // past the dwell of 1 ms
        link.receivePort1Data(frames(12000, 10));
        QCOMPARE(takes, QStringList{"1:1:12000"});
        QCOMPARE(lights.last(), IndicatorLink::colourOf(LightColour::Green));

        // Not stored (no plate yet, a save that failed): asked again with every read, still armed.
        link.receivePort1Data(frames(12000, 2));
        link.receivePort1Data(frames(12000, 2));
        QCOMPARE(takes, (QStringList{"1:1:12000", "1:1:12000", "1:1:12000"}));
        QCOMPARE(link.readingState(1).autoTake, AutoTakeFlag::Armed);
        stores = true;
        link.receivePort1Data(frames(12000, 1));
        QCOMPARE(takes.size(), 4);
        QCOMPARE(link.readingState(1).autoTake, AutoTakeFlag::Taken);
        link.receivePort1Data(frames(12000, 5));
        QCOMPARE(takes.size(), 4);

        // A frame whose value is no number says nothing of the vehicle: it does not re-arm the taking.
        link.receivePort1Data(QByteArray("\x02+00?00007F\x03", 12) + frames(12000, 7));
        QCOMPARE(takes.size(), 4);
        QCOMPARE(link.readingState(1).autoTake, AutoTakeFlag::Taken);

        link.receivePort1Data(frames(0, 2));
        QCOMPARE(lights.last(), IndicatorLink::colourOf(LightColour::Yellow));
        link.receivePort1Data(frames(12000, 5));
        QThread::msleep(5);
        link.receivePort1Data(frames(12000, 3));
        QCOMPARE(takes.size(), 5);

        // The port set-up makes this a station with two indicators while the link is open: the next
        // vehicle on 1# follows at once, its reading written into the entry instead of pressing 取重量.
        Shared().Weighing.scaleCount = IndicatorCount::Two;
        link.receivePort1Data(frames(0, 2));
        link.receivePort1Data(frames(12000, 5));
        QThread::msleep(5);
        link.receivePort1Data(frames(12000, 3));
        QCOMPARE(takes.size(), 6);
        QCOMPARE(takes.last(), QStringLiteral("1:0:12000"));
    }

    // Overload and dashes after a reading: the display says so, a take is refused, nothing counts as
    // stable and no weight is written for the other screens; a reading afterwards starts a new run.
    void framesWithoutANumberLeaveNothingToTake_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("overload") << int(IndicatorFrames::NoWeight::Overload) << "超载";
        QTest::newRow("dashes") << int(IndicatorFrames::NoWeight::Dashes) << "----";
    }

    void framesWithoutANumberLeaveNothingToTake()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        Shared().Weighing.mode = WeighingMode::Automatic;
        Shared().Weighing.startWeight = 500;
        Shared().Weighing.dwellMs = WeighingSettings::dwellMsOf(QStringLiteral("0.001"));
        IndicatorLink link;
        QString reading;
        QString text;
        int takes = 0;
        connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) { reading = r; });
        connect(&link, &IndicatorLink::stabilityTextChanged, this, [&](int, const QString &t) { text = t; });
        connect(&link, &IndicatorLink::autoTakeRequested, this, [&] { ++takes; });
        link.receivePort1Data(frames(29000, 3));
        QCOMPARE(reading, QStringLiteral("29000"));
        const QByteArray noWeight = IndicatorFrames::encodeNoWeight(IndicatorFrames::Format::StxSign,
                                                                    IndicatorFrames::NoWeight(kind));
        link.receivePort1Data(noWeight.repeated(20));
        QCOMPARE(reading, shown);
        QCOMPARE(text, IndicatorLink::kNoWeightText);
        QVERIFY(link.showsNoWeight(1));
        QVERIFY(!link.refusal(1).isEmpty());
        QCOMPARE(takes, 0);
        QCOMPARE(link.readingState(1).StableCount, 0);
        QVERIFY(link.liveWeight().waitIdle(5000));
        QCOMPARE(liveWeight(), QVariant(QStringLiteral("null")));
        // The weight after them counts once the frame after it has come.
        link.receivePort1Data(frames(31000, 2));
        QCOMPARE(reading, QStringLiteral("31000"));
        QVERIFY(link.refusal(1).isEmpty());
        QCOMPARE(link.readingState(1).StableCount, 1);
    }

    // Layouts without check characters: one bit flipped anywhere in one frame of a standing weight (3.000
    // read as 13.000, 70.15 as 170.15) is never shown; the frames around it are.
    void uncheckedLayoutsShowOnlyConfirmedFrames_data()
    {
        QTest::addColumn<FrameFormat>("layout");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("reading");
        using IndicatorFrames::Format;
        for (const Format kind : IndicatorFrames::allFormats()) {
            const FrameFormat f = IndicatorFrames::frameFormat(kind);
            if (f.hasCheckCharacters())
                continue;
            const QString name = IndicatorFrames::formatName(kind);
            QTest::addRow("%s 3.000", qPrintable(name))
                << f << IndicatorFrames::encode(kind, 3, 3) << 3 << "3.000";
            QTest::addRow("%s 70.15", qPrintable(name))
                << f << IndicatorFrames::encode(kind, 70.15, 2) << 2 << "70.15";
        }
        QTest::newRow("ww kg 3.000") << FrameFormat{13, 'w', 1, 7, 0, true} << QByteArray("ww003.000kg\r\n")
                                     << 3 << "3.000";
    }
    void uncheckedLayoutsShowOnlyConfirmedFrames()
    {
        QFETCH(FrameFormat, layout);
        QFETCH(QByteArray, frame);
        QFETCH(int, decimals);
        QFETCH(QString, reading);
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        layout.applyTo(indicatorSettingsModule().ScalePort1);
        indicatorSettingsModule().SysSetDecimal = decimals;
        for (int byte = 0; byte < frame.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray flipped = frame;
                flipped[byte] = char(flipped.at(byte) ^ (1 << bit));
                IndicatorLink link;
                QStringList shown;
                connect(&link, &IndicatorLink::readingChanged, this,
                        [&](int, const QString &r) { shown << r; });
                // One frame a read, as a line with pauses delivers them.
                for (const QByteArray &read :
                     QList<QByteArray>(10, frame) + QList<QByteArray>{flipped} + QList<QByteArray>(6, frame))
                    link.receivePort1Data(read);
                const QString where =
                    QStringLiteral("byte %1 bit %2: %3").arg(byte).arg(bit).arg(shown.join(','));
                QVERIFY2(!shown.isEmpty(), qPrintable(where));
                QVERIFY2(QSet<QString>(shown.begin(), shown.end()) == QSet<QString>{reading},
                         qPrintable(where));
                QVERIFY2(link.refusal(1).isEmpty(), qPrintable(where));
            }
        }
    }

    // Layouts with check characters of one byte: two bits flipped alike (a digit and the check character)
    // make a frame of a weight never sent that passes its check. Alone between frames of the standing
    // weight it is never shown, read all at once or frame by frame; a weight that changes with every frame
    // (a vehicle driving on) is shown frame by frame, one frame late, from the second frame after the port
    // opened: the first has no frame before it to be told apart from.
    void checkedLayoutsPassOverALoneFrameThatPassedItsCheck_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("oneFrameARead");
        for (const IndicatorFrames::Format kind : IndicatorFrames::allFormats()) {
            if (!IndicatorFrames::frameFormat(kind).hasCheckCharacters())
                continue;
            const QString name = IndicatorFrames::formatName(kind);
            QTest::addRow("%s one read", qPrintable(name)) << int(kind) << false;
            QTest::addRow("%s frame by frame", qPrintable(name)) << int(kind) << true;
        }
    }
    void checkedLayoutsPassOverALoneFrameThatPassedItsCheck()
    {
        QFETCH(int, format);
        QFETCH(bool, oneFrameARead);
        const auto kind = IndicatorFrames::Format(format);
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorFrames::frameFormat(kind).applyTo(indicatorSettingsModule().ScalePort1);
        const auto feed = [&](IndicatorLink &link, const QList<int> &weights) {
            QByteArray all;
            for (const int w : weights) {
                const QByteArray frame = IndicatorFrames::encode(kind, w, 0);
                if (oneFrameARead)
                    link.receivePort1Data(frame);
                else
                    all += frame;
            }
            if (!all.isEmpty())
                link.receivePort1Data(all);
        };
        {
            IndicatorLink link;
            QStringList shown;
            connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) { shown << r; });
            feed(link, {10203, 10203, 10203, 10303, 10203, 10203, 10203});
            QCOMPARE(QSet<QString>(shown.begin(), shown.end()), QSet<QString>{QStringLiteral("10203")});
            QCOMPARE(link.readingState(1).StableCount, 5);
        }
        {
            IndicatorLink link;
            QStringList shown;
            connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) { shown << r; });
            feed(link, {3000, 3120, 3260, 3410, 3500, 3520});
            if (oneFrameARead)
                QCOMPARE(shown, (QStringList{"3120", "3260", "3410", "3500"}));
            else
                QCOMPARE(shown, QStringList{"3500"});
        }
    }

    // Lines with noise (bits flipped, bytes changed, lost, doubled, random bytes between frames) under
    // vehicles that stand, drive off and come again, read in pieces that fall anywhere: no reading is
    // ever one the indicator did not send, and each weight is read once the frames tell where they begin.
    void noisyLinesShowOnlySentWeights_data()
    {
        QTest::addColumn<int>("format");
        for (const IndicatorFrames::Format kind : IndicatorFrames::allFormats())
            QTest::newRow(qPrintable(IndicatorFrames::formatName(kind))) << int(kind);
    }
    void noisyLinesShowOnlySentWeights()
    {
        QFETCH(int, format);
        const auto kind = IndicatorFrames::Format(format);
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        IndicatorFrames::frameFormat(kind).applyTo(indicatorSettingsModule().ScalePort1);
        // Each weight that fits two places comes after the empty scale, whose frames fit one.
        const QList<int> weights{0, 20350, 0, 10203, 0, 203, 0, 30203, 12000, 0};
        const QSet<QString> sent = [&] {
            QSet<QString> s;
            for (const int w : weights)
                s << QString::number(w);
            return s;
        }();
        QRandomGenerator random(quint32(format) + 7);
        QSet<QString> read;
        for (int round = 0; round < 20; ++round) {
            QByteArray line;
            for (const int w : weights) {
                for (int i = 0; i < 30; ++i) {
                    QByteArray frame = IndicatorFrames::encode(kind, w, 0);
                    if (random.bounded(10) == 0)
                        frame = IndicatorFrames::damaged(frame, random);
                    line += frame;
                }
            }
            IndicatorLink link;
            // Frames damaged one after the other may show that no number came, never another weight.
            connect(&link, &IndicatorLink::readingChanged, this, [&](int, const QString &r) {
                if (r.isEmpty() || r == FrameParser::kNoNumberText || r == FrameParser::kOverloadText)
                    return;
                QVERIFY2(sent.contains(r), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(r)));
                read << r;
            });
            for (int at = int(random.bounded(40)); at < line.size();) {
                const int size = 1 + int(random.bounded(40));
                link.receivePort1Data(line.mid(at, size));
                at += size;
            }
        }
        QCOMPARE(read, sent);
    }

    // The signed packed layout reads 2D as plus and 2E as minus.
    void signedPackedReadWithItsSign()
    {
        Reader reader(IndicatorFrames::Format::PackedSigned);
        QVERIFY(reader.connected);
        IndicatorLink &link = reader.link;
        const QStringList &shown = reader.shown;
        link.receivePort1Data(
            IndicatorFrames::encode(IndicatorFrames::Format::PackedSigned, -12000, 0).repeated(8));
        QCOMPARE(shown.last(), QStringLiteral("-12000"));
        link.receivePort1Data(
            IndicatorFrames::encode(IndicatorFrames::Format::PackedSigned, 30000, 0).repeated(3));
        QCOMPARE(shown.last(), QStringLiteral("30000"));
        QCOMPARE(QByteArray::fromHex("022E01200003"),
                 IndicatorFrames::encode(IndicatorFrames::Format::PackedSigned, -12000, 0));
    }

    // Frames back to back that two places of the start byte explain alike (packed 10203 reads 20301 from
    // its third byte): no weight, the display and a take say why; the first frame that tells them apart
    // ends it, and the position holds when the weight comes back.
    void backToBackFramesThatFitTwoWaysShowNoWeight()
    {
        Reader reader(IndicatorFrames::Format::Packed);
        QVERIFY(reader.connected);
        IndicatorLink &link = reader.link;
        const QStringList &shown = reader.shown;
        QString text;
        connect(&link, &IndicatorLink::stabilityTextChanged, this, [&](int, const QString &t) { text = t; });
        std::optional<QColor> lights;
        connect(&link, &IndicatorLink::largeLightsChanged, this, [&](int, const QColor &c) { lights = c; });
        const QByteArray standing =
            IndicatorFrames::encode(IndicatorFrames::Format::Packed, 10203, 0).repeated(60);
        for (int at = 2; at < standing.size(); at += 7)
            link.receivePort1Data(standing.mid(at, 7));
        QCOMPARE(shown, QStringList{QString()});
        QCOMPARE(text, IndicatorLink::kUndecidedText);
        // The large lights go out: no reading stands behind them.
        QVERIFY(lights && !lights->isValid());
        QVERIFY(link.isUndecided(1));
        QVERIFY(link.refusal(1).contains(QStringLiteral("两种读法")));
        QCOMPARE(link.readingState(1).StableCount, 0);
        QVERIFY(link.liveWeight().waitIdle(5000));
        QCOMPARE(liveWeight(), QVariant(QStringLiteral("null")));

        link.receivePort1Data(IndicatorFrames::encode(IndicatorFrames::Format::Packed, 0, 0).repeated(10));
        QCOMPARE(shown.last(), QStringLiteral("0"));
        QVERIFY(!link.isUndecided(1));
        QVERIFY(link.refusal(1).isEmpty());
        link.receivePort1Data(standing);
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), (QSet<QString>{QString(), "0", "10203"}));
        QCOMPARE(shown.last(), QStringLiteral("10203"));
    }

    // A weight that changes with every read is written a few times a second, and the last one always.
    void liveWeightWritesCoalesced()
    {
        ProgramFolderFixture folder;
        QVERIFY(folder.connect());
        QElapsedTimer took;
        took.start();
        int w = 12000;
        {
            IndicatorLink link;
            for (int i = 0; i < 300; ++i)
                link.receivePort1Data(frames(w += 20, 2));
            QVERIFY(link.liveWeight().waitIdle(5000));
            const qint64 most = took.elapsed() / LiveWeightWriter::MinWriteIntervalMs + 2;
            QVERIFY2(qint64(link.liveWeight().writes()) <= most,
                     qPrintable(QStringLiteral("%1 writes").arg(link.liveWeight().writes())));
            QCOMPARE(liveWeight(), QVariant(double(w)));
            // Handed over just before the writer goes: still written.
            link.receivePort1Data(frames(w += 20, 2));
        }
        QCOMPARE(liveWeight(), QVariant(double(w)));
    }

    void secondPortNeedsANameAndABaudRate_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("protocl");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("2# no port") << 2 << ""
                                    << "9600,None,8,1" << QStringList{"Please, enter a valid port name."};
        QTest::newRow("2# bad baud") << 2 << "COM9"
                                     << "96OO,None,8,1" << QStringList{"Please, enter a valid baud rate."};
        QTest::newRow("2# baud too high")
            << 2 << "COM9"
            << "1000000,None,8,1" << QStringList{"Please, enter a valid baud rate."};
        QTest::newRow("1# no port, silent") << 1 << ""
                                            << "9600,None,8,1" << QStringList{};
        QTest::newRow("1# bad baud, silent") << 1 << "COM9"
                                             << "x,None,8,1" << QStringList{};
    }

    void secondPortNeedsANameAndABaudRate()
    {
        QFETCH(int, indicator);
        QFETCH(QString, port);
        QFETCH(QString, protocl);
        QFETCH(QStringList, messages);
        ProgramFolderFixture folder;
        ScalePortSettings &s =
            indicator == 2 ? indicatorSettingsModule().ScalePort2 : indicatorSettingsModule().ScalePort1;
        s.Port = port;
        s.Protocl = protocl;
        IndicatorLink link;
        OperatorMessage refusal;
        QCOMPARE(link.togglePort(indicator, IndicatorLink::kCaptionReceive, &refusal),
                 IndicatorLink::kCaptionStop);
        QCOMPARE(refusal.isEmpty() ? QStringList() : QStringList{refusal.text}, messages);
        if (!messages.isEmpty())
            QCOMPARE(refusal.caption, QStringLiteral("Error"));
        // The link shows nothing itself: the screen that toggled the port does.
        QVERIFY(MessageLayer::shownTexts().isEmpty());
    }

    void unopenablePortLeavesTheCaption()
    {
        ProgramFolderFixture folder;
        indicatorSettingsModule().ScalePort1.Port = folder.filePath(QStringLiteral("absent"));
        indicatorSettingsModule().ScalePort1.Protocl = QStringLiteral("9600,None,8,1");
        IndicatorLink link;
        int problems = 0;
        connect(&link, &IndicatorLink::portProblem, this, [&] { ++problems; });
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionReceive), IndicatorLink::kCaptionStop);
        QCOMPARE(problems, 1);
        QVERIFY(MessageLayer::shownTexts().isEmpty());
        QCOMPARE(link.togglePort(1, IndicatorLink::kCaptionStop), IndicatorLink::kCaptionReceive);
    }
};

QTEST_GUILESS_MAIN(TestIndicatorLink)
#include "test_indicatorlink.moc"

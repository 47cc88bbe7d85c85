// A scale indicator without hardware: streams frames of a chosen format at a chosen weight and rate
// onto a serial line, by default onto a pseudo-terminal pair that it makes with socat.
#include "weighing/indicator/indicatorframes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Step
{
    double weight = 0;
    qint64 durationMs = 0;
    // "OL": the indicator shows an overload; "--": dashes.
    std::optional<IndicatorFrames::NoWeight> noWeight;
};

// "0:2s,12000:10s,OL:3s,--:1s,0:3s" (durations in s or ms).
bool parseSequence(const QString &text, QVector<Step> &steps)
{
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList wd = part.trimmed().split(QLatin1Char(':'));
        if (wd.size() != 2)
            return false;
        bool okW = false;
        bool okD = false;
        Step s;
        const QString w = wd.at(0).trimmed();
        if (w.compare(QLatin1String("OL"), Qt::CaseInsensitive) == 0) {
            s.noWeight = IndicatorFrames::NoWeight::Overload;
            okW = true;
        } else if (w == QLatin1String("--")) {
            s.noWeight = IndicatorFrames::NoWeight::Dashes;
            okW = true;
        } else {
            s.weight = w.toDouble(&okW);
        }
        QString d = wd.at(1).trimmed();
        if (d.endsWith(QLatin1String("ms")))
            s.durationMs = qint64(d.chopped(2).toDouble(&okD));
        else if (d.endsWith(QLatin1Char('s')))
            s.durationMs = qint64(d.chopped(1).toDouble(&okD) * 1000);
        else
            s.durationMs = qint64(d.toDouble(&okD) * 1000);
        if (!okW || !okD || s.durationMs <= 0)
            return false;
        steps << s;
    }
    return !steps.isEmpty();
}

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

int fail(const QString &text)
{
    std::fprintf(stderr, "indicator_sim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // An event loop is needed: the ticker, the pacer, the signal notifier and the port's signals
    // all drive the run, and nothing happens until app.exec() below.
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Streams scale indicator frames onto a serial line."));
    cli.addHelpOption();
    // Exactly one of --link and --device must be given (checked after parsing); --link makes both
    // pseudo-terminal ends, --device writes to a line that already exists.
    const QCommandLineOption linkOpt(
        QStringLiteral("link"),
        QStringLiteral("Make a pseudo-terminal pair with socat; the program opens PATH, "
                       "the simulator writes to PATH.sim."),
        QStringLiteral("PATH"));
    const QCommandLineOption deviceOpt(QStringLiteral("device"),
                                       QStringLiteral("Write to this existing serial device."),
                                       QStringLiteral("PATH"));
    const QCommandLineOption formatOpt(
        QStringLiteral("format"),
        QStringLiteral("Frame format: %1.").arg(IndicatorFrames::formatNames().join(", ")),
        QStringLiteral("NAME"), QStringLiteral("stx"));
    const QCommandLineOption weightOpt(QStringLiteral("weight"), QStringLiteral("Weight shown (default 0)."),
                                       QStringLiteral("W"), QStringLiteral("0"));
    const QCommandLineOption decimalsOpt(QStringLiteral("decimals"),
                                         QStringLiteral("Decimals the indicator shows."), QStringLiteral("D"),
                                         QStringLiteral("0"));
    const QCommandLineOption rateOpt(QStringLiteral("rate"),
                                     QStringLiteral("Frames per second (default 10)."), QStringLiteral("N"),
                                     QStringLiteral("10"));
    const QCommandLineOption fluctuateOpt(
        QStringLiteral("fluctuate"),
        QStringLiteral("Let the weight swing by up to A either way (default 0: steady)."),
        QStringLiteral("A"), QStringLiteral("0"));
    const QCommandLineOption sequenceOpt(
        QStringLiteral("sequence"),
        QStringLiteral("Weights over time, e.g. 0:2s,12000:10s,OL:2s,--:1s,0:3s (OL an overload, -- "
                       "dashes); ends after the last."),
        QStringLiteral("LIST"));
    const QCommandLineOption loopOpt(QStringLiteral("loop"), QStringLiteral("Repeat the sequence."));
    const QCommandLineOption startFileOpt(
        QStringLiteral("start-file"),
        QStringLiteral("Hold the sequence's first weight until FILE exists, then run the sequence: lines "
                       "started one after the other change their weights together."),
        QStringLiteral("FILE"));
    const QCommandLineOption framesOpt(QStringLiteral("frames"), QStringLiteral("Stop after N frames."),
                                       QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption showOpt(
        QStringLiteral("show-received"),
        QStringLiteral("Print bytes that arrive from the program (the wake-up) in hex."));
    const QCommandLineOption pacedOpt(
        QStringLiteral("paced"),
        QStringLiteral("Write the bytes at the baud rate's own pace, in random pieces of up to 10 ms of the "
                       "line."));
    const QCommandLineOption baudOpt(QStringLiteral("baud"),
                                     QStringLiteral("Baud rate of the line (default 9600)."),
                                     QStringLiteral("N"), QStringLiteral("9600"));
    const QCommandLineOption midFrameOpt(
        QStringLiteral("mid-frame"),
        QStringLiteral("Begin inside the first frame, as a port opened mid-stream."));
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QStringLiteral("Seed of the random pieces and the noise."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption backToBackOpt(
        QStringLiteral("back-to-back"),
        QStringLiteral(
            "Send frame after frame without a pause, at the baud rate's pace (--rate is not used)."));
    const QCommandLineOption noiseOpt(
        QStringLiteral("noise"),
        QStringLiteral("Damage this share of the frames (0 to 1): a bit flipped, a byte changed, lost or "
                       "doubled, or random bytes before the frame."),
        QStringLiteral("F"), QStringLiteral("0"));
    const QCommandLineOption bitFlipsOpt(QStringLiteral("bit-flips"),
                                         QStringLiteral("Flip one bit in this share of the frames (0 to 1)."),
                                         QStringLiteral("F"), QStringLiteral("0"));
    cli.addOptions({linkOpt, deviceOpt, formatOpt, weightOpt, decimalsOpt, rateOpt, fluctuateOpt, sequenceOpt,
                    startFileOpt, loopOpt, framesOpt, showOpt, pacedOpt, baudOpt, midFrameOpt, seedOpt,
                    backToBackOpt, noiseOpt, bitFlipsOpt});
    // Stops the program here on --help or on an option it does not know.
    cli.process(app);

    const std::optional<IndicatorFrames::Format> format = IndicatorFrames::formatByName(cli.value(formatOpt));
    if (!format)
        return fail(QStringLiteral("unknown format %1").arg(cli.value(formatOpt)));
    const double rate = cli.value(rateOpt).toDouble();
    // The ticker interval is 1000/rate ms: 10 gives 100 ms, 1000 gives 1 ms; above 1000 the
    // interval would fall below one millisecond.
    if (rate <= 0 || rate > 1000)
        return fail(QStringLiteral("--rate must lie above 0 and up to 1000"));
    // Out-of-range or unreadable values are silently clamped, for example 9 becomes 5 and "x"
    // becomes 0.
    const int decimals = qBound(0, cli.value(decimalsOpt).toInt(), 5);
    const double fluctuate = qAbs(cli.value(fluctuateOpt).toDouble());
    // Zero or a negative count means no limit, because counted() returns at once.
    const qint64 maxFrames = cli.value(framesOpt).toLongLong();
    QVector<Step> steps;
    if (cli.isSet(sequenceOpt)) {
        if (!parseSequence(cli.value(sequenceOpt), steps))
            return fail(QStringLiteral("cannot read --sequence %1").arg(cli.value(sequenceOpt)));
    } else {
        // A single step with duration 0 never advances in nextFrame, so the weight is held until
        // the program is stopped.
        steps << Step{cli.value(weightOpt).toDouble(), 0, std::nullopt};
    }
    if (cli.isSet(linkOpt) == cli.isSet(deviceOpt))
        return fail(QStringLiteral("give either --link PATH or --device PATH"));

    QProcess socat;
    QString device = cli.value(deviceOpt);
    if (cli.isSet(linkOpt)) {
        // The absolute path makes both links independent of socat's working directory: --link
        // /tmp/scale gives /tmp/scale for the program and /tmp/scale.sim for the simulator.
        const QString programEnd = QFileInfo(cli.value(linkOpt)).absoluteFilePath();
        device = programEnd + QStringLiteral(".sim");
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            return fail(QStringLiteral("socat is not installed"));
        socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The pair must not outlive the simulator, however it ends.
        socat.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=%1").arg(programEnd),
                                              QStringLiteral("pty,raw,echo=0,link=%1").arg(device)});
        if (!socat.waitForStarted(5000))
            return fail(QStringLiteral("socat did not start"));
        QElapsedTimer waited;
        waited.start();
        // socat makes its links a moment after it starts, so this polls every 20 ms for up to 5 s
        // before giving up.
        while (!(QFileInfo::exists(programEnd) && QFileInfo::exists(device)) && waited.elapsed() < 5000)
            QThread::msleep(20);
        if (!QFileInfo::exists(device))
            return fail(QStringLiteral("socat made no pseudo-terminals"));
        // The program's end goes to stdout and is flushed at once, so a script that started the
        // simulator can read the path before any frame is sent.
        std::printf("%s\n", qPrintable(programEnd));
        std::fflush(stdout);
    }

    const int baud = cli.value(baudOpt).toInt();
    if (baud < 110 || baud > 921600)
        return fail(QStringLiteral("--baud must lie from 110 to 921600"));
    QSerialPort port;
    port.setPortName(device);
    if (!port.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("cannot open %1: %2").arg(device, port.errorString()));
    port.setBaudRate(baud);
    const quint32 seed = cli.value(seedOpt).toUInt();
    // Seed 0 means no fixed seed, so runs differ. The damage generator takes seed+1 so that the
    // piece sizes and the damage are two different streams that can each be repeated.
    QRandomGenerator pieces = seed ? QRandomGenerator(seed) : QRandomGenerator::securelySeeded();
    QRandomGenerator damage = seed ? QRandomGenerator(seed + 1) : QRandomGenerator::securelySeeded();
    const double noise = qBound(0.0, cli.value(noiseOpt).toDouble(), 1.0);
    const double bitFlips = qBound(0.0, cli.value(bitFlipsOpt).toDouble(), 1.0);
    const bool backToBack = cli.isSet(backToBackOpt);
    const bool paced = backToBack || cli.isSet(pacedOpt);
    // The length of a frame that encodes 0 at these decimals serves as the frame size for all the
    // bounds below.
    const int frameLength = int(IndicatorFrames::encode(*format, 0, decimals).size());
    // Ten bit times a byte (start, eight data bits, stop).
    const double bytesPerMs = baud / 10000.0;
    // Pieces of up to 10 ms of the line, as an adapter hands them on: a line sending back to back never
    // falls silent for longer.
    const int longestPiece = qBound(1, int(bytesPerMs * 10), 3 * frameLength);
    // Bytes waiting for the pacer; only used when sending is paced.
    QByteArray pending;
    QElapsedTimer lineClock;
    lineClock.start();
    // The bytes the line may send now, earned as time passes at bytesPerMs.
    double lineCredit = 0;
    bool skipIntoFirst = cli.isSet(midFrameOpt);
    const auto put = [&](const QByteArray &bytes) {
        port.write(bytes);
        port.flush();
    };
    // Nobody reads the other end: a real line just loses what it sends, it never fills up.
    const auto lineFull = [&] { return port.bytesToWrite() + pending.size() > 8 * frameLength; };

    // The signal handlers are only installed once the socket pair exists, so that onSignal always
    // has a live end to write to.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // A byte written by onSignal makes this end readable, and the quit then runs inside the event
    // loop.
    QSocketNotifier stopper(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    if (cli.isSet(showOpt)) {
        QObject::connect(&port, &QSerialPort::readyRead, &app, [&port] {
            std::printf("received %s\n", port.readAll().toHex(' ').constData());
            std::fflush(stdout);
        });
    }
    // Only resource errors are handled here; every other port error is ignored.
    QObject::connect(&port, &QSerialPort::errorOccurred, &app, [&](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::ResourceError)
            return;
        // A line that nobody reads fills up and refuses writes for a while (reported as a resource
        // error too); the indicator goes on sending, and what does not fit is lost as on a real line.
        if (port.isOpen() && QFileInfo::exists(device) &&
            (!cli.isSet(linkOpt) || socat.state() != QProcess::NotRunning)) {
            // The error is cleared and everything still queued is dropped, both in the port and in
            // pending, so the stream goes on with fresh frames.
            port.clearError();
            port.clear(QSerialPort::Output);
            pending.clear();
            return;
        }
        // The device file is gone or socat has ended, so nothing can be written any more; the run
        // ends with code 1.
        std::fprintf(stderr, "indicator_sim: %s went away\n", qPrintable(device));
        app.exit(1);
    });

    // One frame damaged as a noisy line damages it.
    const auto damaged = [&](QByteArray frame) {
        // The bit flip and the wider damage are decided on their own, so one frame can get both.
        if (bitFlips > 0 && damage.generateDouble() < bitFlips)
            frame = IndicatorFrames::bitFlipped(frame, damage);
        if (noise > 0 && damage.generateDouble() < noise)
            frame = IndicatorFrames::damaged(frame, damage);
        return frame;
    };

    // Sequence position. The step index and the inStep timer are shared by the ticker and the
    // pacer through nextFrame.
    int step = 0;
    qint64 frames = 0;
    bool ended = false;
    QElapsedTimer inStep;
    inStep.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // The next frame as the weights over time have it; false once the sequence is over.
    const QString startFile = cli.value(startFileOpt);
    // While the start file is missing, every frame restarts inStep. The first step's time
    // therefore does not run, and the sequence starts from the first frame that finds the file.
    bool held = !startFile.isEmpty();
    const auto nextFrame = [&](QByteArray &frame) {
        if (held) {
            held = !QFileInfo::exists(startFile);
            inStep.restart();
        }
        // A duration of 0, as in the single-weight case, never moves on to the next step.
        if (steps.at(step).durationMs > 0 && inStep.elapsed() >= steps.at(step).durationMs) {
            ++step;
            inStep.restart();
            // Past the last step, the run ends unless --loop is set, in which case it starts again
            // at the first step.
            if (step == steps.size()) {
                if (!cli.isSet(loopOpt))
                    return false;
                step = 0;
            }
        }
        double w = steps.at(step).weight;
        if (fluctuate > 0)
            w += (QRandomGenerator::global()->generateDouble() * 2 - 1) * fluctuate;
        // Overload and dash frames ignore the weight and the swing, but they can still be damaged.
        frame = damaged(steps.at(step).noWeight
                            ? IndicatorFrames::encodeNoWeight(*format, *steps.at(step).noWeight)
                            : IndicatorFrames::encode(*format, w, decimals));
        if (skipIntoFirst) {
            // bounded(size-1) gives 0 to size-2, so 1 to size-1 leading bytes are dropped. With a
            // 12-byte frame, between 1 and 11 bytes go, and at least the last byte is sent. This
            // happens only for the very first frame.
            frame = frame.mid(1 + int(pieces.bounded(frame.size() - 1)));
            skipIntoFirst = false;
        }
        return true;
    };
    const auto counted = [&] {
        // Frames dropped because the line was full still count. With --frames 3 the run ends on
        // the third frame.
        if (maxFrames <= 0 || ++frames < maxFrames)
            return;
        ended = true;
        ticker.stop();
        // Paced bytes still on their way go out first.
        auto *drained = new QTimer(&app);
        QObject::connect(drained, &QTimer::timeout, &app, [&, drained] {
            if (!pending.isEmpty())
                return;
            drained->stop();
            QTimer::singleShot(50, &app, &QCoreApplication::quit);
        });
        drained->start(10);
    };
    // When the line is full, the frame is lost rather than queued, as the indicator would keep
    // sending; with pacing, it is queued for the pacer instead of written at once.
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
        QByteArray frame;
        if (!nextFrame(frame)) {
            app.quit();
            return;
        }
        if (!lineFull()) {
            if (paced)
                pending += frame;
            else
                put(frame);
        }
        counted();
    });
    // In back-to-back mode the ticker never runs, and the pacer below makes the frames itself.
    if (!backToBack)
        ticker.start(qMax(1, int(1000.0 / rate)));

    // At the line's pace: what the baud rate allows since the last piece goes out, in random pieces of
    // up to 10 ms of the line, so that reads on the other end fall anywhere in a frame. Back to back,
    // the next frame follows as soon as the one before is on its way.
    QTimer pacer;
    pacer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pacer, &QTimer::timeout, &app, [&] {
        // Credit grows with the time since the last tick. It is capped at four frames, so a
        // stalled event loop releases at most that much in one burst.
        lineCredit = qMin(lineCredit + lineClock.restart() * bytesPerMs, 4.0 * frameLength);
        for (;;) {
            // Frames are queued a piece ahead, so that the pieces (and a pause where the sending
            // machine stalls) fall anywhere in a frame, as on a line that really runs back to back.
            if (backToBack && !ended && pending.size() < frameLength + longestPiece && !lineFull()) {
                QByteArray frame;
                if (!nextFrame(frame)) {
                    app.quit();
                    return;
                }
                pending += frame;
                counted();
            }
            if (pending.isEmpty())
                break;
            // Each piece is 1 to longestPiece bytes, but never more than what waits in pending.
            const int piece = qMin(int(pending.size()), 1 + int(pieces.bounded(longestPiece)));
            // The piece is drawn again on the next tick, so a piece that cannot be paid for yet
            // does not fix the size of the next one.
            if (lineCredit < piece)
                break;
            put(pending.left(piece));
            pending.remove(0, piece);
            lineCredit -= piece;
        }
        // An idle line may save up at most one piece of credit, so the next frame starts at the
        // line's pace rather than in a burst.
        if (pending.isEmpty())
            lineCredit = qMin(lineCredit, double(longestPiece));
    });
    // A 2 ms tick is well below the 10 ms pieces, so the credit grows smoothly between them.
    if (paced)
        pacer.start(2);

    const int rc = app.exec();
    port.close();
    // socat is asked to end and is killed if it has not finished within 2 s, so the
    // pseudo-terminal pair does not stay behind.
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate();
        if (!socat.waitForFinished(2000))
            socat.kill();
    }
    return rc;
}

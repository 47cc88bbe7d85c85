/*
 * Drives one live indicator line for tests. A child indicator_sim process writes frames of a fixed
 * weight to a link at m_path, and an IndicatorLink set up through the shared indicator settings
 * reads them. The constructor hooks the link's signals to count every numeric reading, note when
 * the first came after opening, list readings that differ from the sent weight, and note whether
 * the undecided stability text appeared. Call start to launch the simulator, then open the port.
 * open clears the state of one opening, while the totals since construction keep counting.
 */
#include "standingline.h"

#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "weighing/indicator/frameparser.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

StandingLine::StandingLine(IndicatorFrames::Format format, int weight, const QString &path)
    : m_format(format), m_weight(weight), m_path(path)
{
    // Empty, no-number and overload readings are dropped, so they count neither as shown nor as
    // wrong.
    QObject::connect(&m_link, &IndicatorLink::readingChanged, &m_link, [this](int, const QString &r) {
        if (r.isEmpty() || r == FrameParser::kNoNumberText || r == FrameParser::kOverloadText)
            return;
        if (m_firstMs < 0)
            m_firstMs = m_opened.elapsed();
        m_readings << r;
        ++m_reads;
        // The test is textual against the integer weight: for weight 1200 only "1200" matches, so
        // "1200.0" would count as wrong.
        if (r != QString::number(m_weight)) {
            ++m_wrong;
            m_wrongReadings << r;
        }
    });
    QObject::connect(&m_link, &IndicatorLink::stabilityTextChanged, &m_link, [this](int, const QString &t) {
        // Once seen, undecided stays true until the next open resets it.
        m_undecided = m_undecided || t == IndicatorLink::kUndecidedText;
    });
}

StandingLine::~StandingLine()
{
    close();
    // The process is killed only while it runs, and the wait for its end is capped at 5 s.
    if (m_simulator.state() != QProcess::NotRunning) {
        m_simulator.kill();
        m_simulator.waitForFinished(5000);
    }
    // socat goes with the simulator and takes its links along; the folder is removed only after that.
    [[maybe_unused]] const bool gone = QTest::qWaitFor(
        [this] {
            // Waits up to 2 s for the link and its .sim peer to stop being symlinks; the result is
            // ignored, so destruction ends either way.
            return !QFileInfo(m_path).isSymLink() && !QFileInfo(m_path + QStringLiteral(".sim")).isSymLink();
        },
        2000);
}

bool StandingLine::start(const QStringList &pace)
{
    const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
    if (!QFileInfo::exists(sim))
        return false;
    // The simulator goes with the test, also when a test ends it abnormally.
    m_simulator.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_simulator.start(sim, QStringList{QStringLiteral("--link"), m_path, QStringLiteral("--format"),
                                       IndicatorFrames::formatName(m_format), QStringLiteral("--weight"),
                                       QString::number(m_weight), QStringLiteral("--mid-frame")} +
                               pace);
    // The simulator's first output line must be the link path it was given. No output within 30 s,
    // or any other line, gives false.
    return m_simulator.waitForReadyRead(30000) && m_simulator.readLine().trimmed() == m_path.toUtf8();
}

bool StandingLine::open(int baud, int timeOutMs)
{
    // The port settings go into ScalePort1 of the shared indicator settings. The protocol text is
    // baud, parity, data bits and stop bits, for example 9600,None,8,1.
    ScalePortSettings &port = indicatorSettingsModule().ScalePort1;
    IndicatorFrames::frameFormat(m_format).applyTo(port);
    port.Port = m_path;
    port.Protocl = QStringLiteral("%1,None,8,1").arg(baud);
    port.TimeOut = QString::number(timeOutMs);
    // Only the state of this opening is reset; m_reads, m_wrong and m_wrongReadings keep growing
    // across openings.
    m_readings.clear();
    m_firstMs = -1;
    m_undecided = false;
    m_opened.start();
    // Toggling from the receive caption must leave the stop caption, and the transport must report
    // open.
    return m_link.togglePort(1, IndicatorLink::kCaptionReceive) == IndicatorLink::kCaptionStop &&
           m_link.transport1().isOpen();
}

void StandingLine::close()
{
    m_link.closePort(1);
}

QString StandingLine::name() const
{
    return QStringLiteral("%1 %2").arg(IndicatorFrames::formatName(m_format)).arg(m_weight);
}

QString StandingLine::told() const
{
    // For example, 10 reads with wrong readings 1199 and 1201 gives "weights shown 10, not sent 2
    // (1199,1201)". With no wrong reads the bracket is left out.
    return QStringLiteral("weights shown %1, not sent %2%3")
        .arg(m_reads)
        .arg(m_wrong)
        .arg(m_wrongReadings.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_wrongReadings.join(',')));
}

std::unique_ptr<ProgramFolderFixture> StandingLine::freshStation()
{
    // Shared state is reset before the folder fixture is built; the indicator settings are
    // replaced by defaults after it, with decimals set to 0.
    resetSharedState();
    ProgramFolderFixture::Options options;
    options.createDatabase = false;
    auto folder = std::make_unique<ProgramFolderFixture>(options);
    indicatorSettingsModule() = IndicatorSettingsModule();
    indicatorSettingsModule().SysSetDecimal = 0;
    return folder;
}

bool StandingLine::fitsTwoPlaces(IndicatorFrames::Format format, int weight)
{
    const FrameFormat f = IndicatorFrames::frameFormat(format);
    const QByteArray frames =
        IndicatorFrames::encode(format, weight, 0).repeated(FrameStream::SyncFrames + 2);
    // Each start offset from 1 to frameLength - 1 cuts into the first frame. If any offset leaves
    // the stream undecided, the answer is true.
    for (int from = 1; from < f.frameLength(); ++from) {
        FrameStream s(f);
        s.feed(frames.mid(from));
        if (s.undecided())
            return true;
    }
    return false;
}

int StandingLine::soak()
{
    // An unset variable, a non-numeric value or a value below 1 all give 1.
    return qMax(1, qEnvironmentVariableIntValue("PONDERIX_LINE_SOAK"));
}

/*
 * Searches automatically for an indicator's serial settings through an AnalyserPort, in three
 * stages. It finds which port receives anything, then the parameter combination under which the
 * operator's typed weight appears in the bytes, then the frame layout around that weight. Periodic
 * calls to listenTick and monitorTick advance the port scan and skip silent combinations. receive
 * appends every chunk to raw and hex buffers and, every third chunk after a reset, runs
 * parameterStep or formatStep depending on the flags. The stages hand state on through
 * m_portFound, m_paramsFound, m_current and m_encodingIndex, so they must run in order; restartAll
 * returns everything to the start.
 */
#include "weighing/portsetup/protocolanalyser.h"

using namespace ProtocolAnalysis;

namespace {

struct Encoding
{
    const char *hint;
    int order;
    int code;
};

// A row's index is also the index of its text in candidateTexts, as parameterStep uses one index
// for both, so the rows must follow that list's order. Rows 0 to 3 are matched against raw bytes
// and rows 4 and 5 against hex text. order 0 is normal and 1 reversed; code 0 is ASCII and 1 BCD.
constexpr Encoding kEncodings[] = {
    {"串口参数分析成功，ASCII 码，含小数点. 顺序", 0, 0},
    {"串口参数分析成功，ASCII 码，含小数点. 逆序", 1, 0},
    {"串口参数分析成功，ASCII 码，不含小数点. 顺序", 0, 0},
    {"串口参数分析成功，ASCII 码，不含小数点. 逆序", 1, 0},
    {"串口参数分析成功，BCD 码. 顺序", 0, 1},
    {"串口参数分析成功，BCD 码. 逆序", 1, 1},
};

QString notPlainNumber(const QString &weight)
{
    return QStringLiteral(
               "输入的仪表重量“%1”不是一个数：请只输入数字和小数点（如 70.15），不要输入正负号、逗号或字母。")
        .arg(weight);
}

} // namespace

ProtocolAnalyser::ProtocolAnalyser(AnalyserPort &port, QObject *parent) : QObject(parent), m_port(port) {}

void ProtocolAnalyser::setHint(const QString &text, bool blink)
{
    m_hint = text;
    emit hintChanged(text, blink);
}

void ProtocolAnalyser::clearAccumulations()
{
    m_raw.clear();
    m_hex.clear();
    emit accumulationsChanged();
}

bool ProtocolAnalyser::ComInit()
{
    // The port is closed first, so each combination is tried on a fresh open.
    m_port.close();
    m_current = combination(m_comboIndex);
    // The hint shows the combination's indices, not the baud rate or parity values themselves.
    setHint(QStringLiteral("baudrate:%1,parity:%2,stopbits:%3,Bytesize:%4")
                .arg(m_current.baudIndex)
                .arg(m_current.parityIndex)
                .arg(m_current.stopIndex)
                .arg(m_current.dataIndex));
    if (m_port.open(m_portUnderTest, m_current))
        return true;
    setHint(QStringLiteral("Com%1 Exception: \"%2\"").arg(m_portUnderTest).arg(m_port.errorText()));
    return false;
}

void ProtocolAnalyser::startPortTest()
{
    m_analysing = false;
    m_testDisplay = false;
    m_dataReceived = false;
    // The scan always starts at port 1 with combination 0.
    m_portUnderTest = 1;
    m_listening = true;
    m_comboIndex = 0;
    if (ComInit())
        setHint(QStringLiteral("COM%1:测试中").arg(m_portUnderTest));
}

void ProtocolAnalyser::listenTick()
{
    if (!m_listening)
        return;
    // Any chunk since the scan began counts, and the port open at this tick is taken as the found
    // one.
    if (m_dataReceived) {
        m_listening = false;
        m_foundPort = m_portUnderTest;
        m_portFound = true;
        emit parametersChanged();
        setHint(QStringLiteral("接受到，串口号为%1").arg(m_portUnderTest), true);
        return;
    }
    m_port.close();
    ++m_portUnderTest;
    // After the last port the scan goes back to 1 and stops with a hint rather than looping.
    if (m_portUnderTest <= PortCount) {
        if (ComInit())
            setHint(QStringLiteral("COM%1:测试中").arg(m_portUnderTest));
        return;
    }
    m_portUnderTest = 1;
    m_listening = false;
    setHint(QStringLiteral("没有接受到数据，请检查串口连线再试"), true);
}

bool ProtocolAnalyser::startParameterSearch(const QString &weight)
{
    // The buffers are cleared even when the request is refused below.
    clearAccumulations();
    if (!m_portFound) {
        emit notice(QStringLiteral("请先点击[测试端口号]按钮,端口检测成功后再检测通讯参数"));
        return false;
    }
    if (!isPlainNumber(weight)) {
        emit notice(notPlainNumber(weight));
        return false;
    }
    m_listening = false;
    m_weight = weight;
    m_comboIndex = 0;
    m_lastSeenIndex = 0;
    m_stallTicks = 0;
    m_analysing = true;
    m_paramsFound = false;
    // If combination 0 will not open, the search moves straight on to the next one that does.
    if (!ComInit())
        nextCombination();
    emit parametersChanged();
    return true;
}

void ProtocolAnalyser::nextCombination()
{
    m_stallTicks = 0;
    // Combinations that fail to open are skipped within this one call. m_stallTicks and
    // m_lastSeenIndex are reset, so monitorTick gives each opened combination the full StallTicks.
    for (;;) {
        ++m_comboIndex;
        if (m_comboIndex >= ComboCount) {
            searchFailed();
            return;
        }
        m_lastSeenIndex = m_comboIndex;
        if (ComInit())
            return;
    }
}

void ProtocolAnalyser::searchFailed()
{
    m_comboIndex = 0;
    // Combination 0 is reopened so the port is left on a known setting; order and code 2 are the
    // same starting values that restartAll sets.
    ComInit();
    m_analysing = false;
    m_valueOrder = 2;
    m_valueCode = 2;
    setHint(QStringLiteral("分析失败，请确定输入的重量是否与仪表的显示值完全一致"), true);
}

void ProtocolAnalyser::parameterStep()
{
    const QStringList candidates = candidateTexts(m_weight);
    int found = -1;
    // The first match wins, so ASCII is tried before BCD, and normal order before reversed within
    // each pair.
    for (int i = 0; i < candidates.size() && found < 0; ++i) {
        const QString &text = candidates.at(i);
        if (text.isEmpty())
            continue;
        if (i < 4 ? m_raw.contains(text.toLatin1()) : m_hex.contains(text))
            found = i;
    }
    if (found >= 0) {
        const Encoding &e = kEncodings[found];
        // m_current still holds the matching combination, and the port stays open on it for the
        // format stage.
        m_comboIndex = 0;
        m_analysing = false;
        m_valueOrder = e.order;
        m_valueCode = e.code;
        m_paramsFound = true;
        m_encodingIndex = found;
        setHint(QString::fromUtf8(e.hint), true);
    } else {
        nextCombination();
    }
    // The buffers are cleared either way, so bytes received under one combination are never
    // matched under the next.
    clearAccumulations();
    m_chunkCount = 1;
    emit parametersChanged();
}

void ProtocolAnalyser::monitorTick()
{
    // The search is watched from its first combination on: a line that stays silent must not hold it.
    if (!m_analysing || m_paramsFound || !m_portFound)
        return;
    // A change of combination since the last tick restarts the stall count.
    if (m_comboIndex != m_lastSeenIndex) {
        m_lastSeenIndex = m_comboIndex;
        m_stallTicks = 0;
        return;
    }
    if (++m_stallTicks < StallTicks)
        return;
    nextCombination();
    // Bytes of the silent combination must not be matched under the next one.
    clearAccumulations();
    m_chunkCount = 1;
    emit parametersChanged();
}

bool ProtocolAnalyser::startFormatAnalysis(const QString &weight)
{
    if (!m_paramsFound) {
        emit notice(QStringLiteral("请先点击[通讯参数分析]按钮,通讯参数检测成功后再检测数据格式"));
        return false;
    }
    if (!isPlainNumber(weight)) {
        emit notice(notPlainNumber(weight));
        return false;
    }
    m_weight = weight;
    m_comboIndex = 0;
    m_analysing = true;
    m_formatFound = false;
    m_frame = FrameAnalysis();
    emit formatChanged();
    return true;
}

void ProtocolAnalyser::formatStep()
{
    // value() yields an empty text when m_encodingIndex is past the end of the list.
    const QString candidate = candidateTexts(m_weight).value(m_encodingIndex);
    // The analysis reads the start byte at the front: the bytes before the first frame's start go.
    const int first =
        m_encodingIndex < 4 ? int(m_raw.indexOf(candidate.toLatin1())) : int(m_hex.indexOf(candidate)) / 3;
    const int second = m_encodingIndex < 4 ? int(m_raw.indexOf(candidate.toLatin1(), first + 1))
                                           : int(m_hex.indexOf(candidate, 3 * first + 4)) / 3;
    // Example: sightings at bytes 5 and 23 give a distance of 18, so the step waits for 54 raw
    // bytes unless FormatEvidenceBytes is reached first.
    const int distance = first >= 0 && second > first ? second - first : 0;
    // Reads come as the bytes arrive, a few bytes each on a fast poll, and a busy machine cuts them
    // shorter still. The frames' start is found by the bytes that repeat frame after frame, which takes
    // three frames in view: until the reads hold them (or bytes that would, in any layout), the
    // analysis reads on.
    if (m_raw.size() < FormatEvidenceBytes && (distance == 0 || m_raw.size() < 3 * distance))
        return;
    // Without two sightings the analysis starts at byte 0.
    const int from = distance > 0 ? frameStartOffset(m_raw, distance) : 0;
    const QByteArray raw = m_raw.mid(from);
    const FrameAnalysis result = m_encodingIndex < 4
                                     ? analyseAscii(candidate.toLatin1(), m_encodingIndex, raw)
                                     : analysePacked(candidate, hexText(raw));
    // Where the weight shows up twice but the bytes around it are not all in yet, a few more reads.
    const int sightings =
        m_encodingIndex < 4 ? int(m_raw.count(candidate.toLatin1())) : int(m_hex.count(candidate));
    if (!result.ok && sightings >= 2 && m_chunkCount < MaxFormatChunks)
        return;
    m_frame = result;
    // m_formatType changes only when the analysis names a type, so a run that names none keeps the
    // previous one.
    if (result.FormatType)
        m_formatType = *result.FormatType;
    m_formatFound = result.ok;
    if (result.ok) {
        emit formatChanged();
        setHint(QStringLiteral("数据格式分析测试成功"), true);
    } else {
        setHint(QStringLiteral("数据格式分析测试失败，请手工输入数据格式"), true);
    }
    // Success or failure both end the stage; another run needs startFormatAnalysis again.
    m_analysing = false;
    clearAccumulations();
    m_chunkCount = 1;
}

void ProtocolAnalyser::receive(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    m_dataReceived = true;
    const QString hex = hexText(chunk);
    emit chunkShown(int(chunk.size()), hex, chunk);
    // Steps reset the count to 1, so a step runs on every third chunk after it.
    ++m_chunkCount;
    m_raw += chunk;
    m_hex += hex;
    emit accumulationsChanged();

    if (m_analysing && !m_paramsFound) {
        if (m_chunkCount >= 4)
            parameterStep();
    } else if (m_analysing) {
        if (m_chunkCount >= 4)
            formatStep();
    } else {
        if (m_testDisplay) {
            // The live display decodes the whole accumulation, using the encoding from the
            // parameter stage and the frame from the format stage.
            LiveFormat f;
            f.ValueCode = m_valueCode;
            f.ValueOrder = m_valueOrder;
            f.ValidLength = m_frame.ValidLength;
            f.InvalidLength = m_frame.InvalidLength;
            f.StartChar = m_frame.StartChar;
            f.decimals = m_testDecimals;
            emit weightChanged(decodeLive(m_raw, m_hex, f));
        }
        // During a live test the buffers are cleared every third chunk so that they do not keep
        // growing.
        if (m_chunkCount >= 4) {
            clearAccumulations();
            m_chunkCount = 1;
        }
    }
}

void ProtocolAnalyser::startLiveTest(int readIntervalMs, int decimals)
{
    m_port.setReadInterval(readIntervalMs);
    m_port.close();
    // The live test reopens m_portUnderTest with m_current, the port and combination the earlier
    // stages left.
    if (!m_port.open(m_portUnderTest, m_current))
        setHint(QStringLiteral("Com%1 Exception: \"%2\"").arg(m_portUnderTest).arg(m_port.errorText()));
    m_testDecimals = decimals;
    m_testDisplay = true;
}

void ProtocolAnalyser::stopTest()
{
    // The stopped hint appears only when a scan, search or live test was running.
    const bool running = m_listening || m_analysing || m_testDisplay;
    m_testDisplay = false;
    m_listening = false;
    m_analysing = false;
    m_comboIndex = 0;
    m_port.close();
    if (running)
        setHint(QStringLiteral("分析测试已停止"));
}

void ProtocolAnalyser::stopDisplay()
{
    m_port.close();
    m_comboIndex = 0;
    m_analysing = false;
}

void ProtocolAnalyser::restartAll()
{
    m_foundPort = 1;
    m_portUnderTest = 1;
    m_dataReceived = false;
    clearAccumulations();
    // The count starts at 0 here rather than 1, so the first step after a restart waits for one
    // more chunk.
    m_chunkCount = 0;
    m_comboIndex = 0;
    m_valueCode = 2;
    m_valueOrder = 2;
    m_current = combination(0);
    m_portFound = m_paramsFound = m_formatFound = m_analysing = false;
    m_frame = FrameAnalysis();
    m_formatType = 4;
    emit parametersChanged();
    setHint(QString());
}

/*
 * Checks the protocol analyser's rules and its four steps against a fake port that records every
 * opening and can be told which ports are absent or which stop-bit setting to refuse. The rule
 * tests call the free functions directly, on byte arrays built by frame() or from hex. The step
 * tests drive one ProtocolAnalyser through startPortTest, listenTick, startParameterSearch,
 * receive, monitorTick, startFormatAnalysis and startLiveTest in that order, because the parameter
 * and format steps refuse to start until the step before has succeeded. Chunks stand in for port
 * reads and ticks for timer seconds, so every run is synchronous and repeatable.
 */
#include "fakeanalyserport.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/portsetup/protocolanalyser.h"
#include "weighing/portsetup/protocolanalyserrules.h"

#include <QSignalSpy>
#include <QTest>

using namespace ProtocolAnalysis;

namespace {

// Six bytes that match no candidate text in these tests, fed wherever a read must carry data but
// no frame; the length is passed so the array holds exactly these bytes.
const QByteArray kGarbage("\xFF\xFE\x80\x81\x9F\xE0", 6);

// Wraps a body between a 0x02 start byte and a 0x03 end byte: frame("+0070.15") is 10 bytes, which
// is where the frame length 10, valid length 8 and start 2 in the tables below come from.
QByteArray frame(const char *body)
{
    return QByteArray("\x02") + body + "\x03";
}

// Feeds chunks as an indicator set to `line` would deliver them: its frames under the right
// combination, noise under any other, until the search ends.
void deliverUntilFound(ProtocolAnalyser &analyser, FakeAnalyserPort &port, const Combination &line,
                       const QByteArray &chunk)
{
    // The bound allows four chunks for each of the ComboCount combinations plus ten, so the loop
    // stops even if the search never ends; it also stops as soon as analysing() turns false. The
    // real chunk goes out only while the fake port is open at `line`, so that combination is the
    // only one the search can settle on.
    for (int n = 0; analyser.analysing() && n < 4 * ComboCount + 10; ++n)
        analyser.receive(port.isOpen() && port.current() == line ? chunk : kGarbage);
}

} // namespace

// Registers Combination with Qt's meta-type system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(Combination)

// The protocol analyser's rules and steps, without a port: candidate texts, the order of the serial
// parameter combinations, the frame analyses, the live decode, and the four steps driven by chunks and
// ticks.
class TestProtocolAnalyser : public QObject
{
    Q_OBJECT

private slots:
    // Accumulations that begin anywhere in a frame, as reads of a line without pauses do: the frames'
    // own start byte is found at the same place in each.
    void frameStartFoundWhereTheAccumulationBegins_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<char>("start");
        QTest::newRow("stx") << "stx" << '\x02';
        QTest::newRow("equals") << "equals" << '=';
        QTest::newRow("packed") << "packed" << '\x02';
        QTest::newRow("wg") << "wg" << 'W';
        QTest::newRow("toledo") << "toledo" << '\x02';
    }
    void frameStartFoundWhereTheAccumulationBegins()
    {
        QFETCH(QString, format);
        QFETCH(char, start);
        // The looked-up format is dereferenced unchecked, so each name in the data table must be
        // one formatByName knows.
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        const QByteArray frame = IndicatorFrames::encode(kind, 70.15, 2);
        const int length = int(frame.size());
        // For every offset inside the first frame, five copies with the first `from` bytes cut off
        // make an accumulation that begins mid-frame. The returned offset must land on the start
        // byte and on a frame boundary of the uncut stream: with length 10 and from 3 the next
        // start is at offset 7, and (3 + 7) % 10 is 0.
        for (int from = 0; from < length; ++from) {
            const QByteArray raw = frame.repeated(5).mid(from);
            const int offset = ProtocolAnalysis::frameStartOffset(raw, length);
            QCOMPARE(raw.at(offset), start);
            QCOMPARE((from + offset) % length, 0);
        }
    }

    // Six texts in a fixed order: as typed, reversed, without the point, without the point and
    // reversed, as packed digit pairs padded to six digits, and those pairs reversed. For 70.15
    // the digits 7015 pad to 007015, giving 00 70 15 and 15 70 00. The `index` columns and
    // encodingIndex below pick from this order.
    void candidateTextsOfAWeight_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("70.15") << "70.15"
                               << QStringList{"70.15", "51.07", "7015", "5107", "00 70 15", "15 70 00"};
        // Seven digits have no packed-decimal text: those two match nothing.
        QTest::newRow("1234567") << "1234567"
                                 << QStringList{"1234567", "7654321", "1234567", "7654321", "", ""};
        // Six digits fill three packed pairs exactly, so no zero pair is added.
        QTest::newRow("123456") << "123456" << QStringList{"123456", "654321",   "123456",
                                                           "654321", "12 34 56", "56 34 12"};
    }
    void candidateTextsOfAWeight()
    {
        QFETCH(QString, weight);
        QFETCH(QStringList, texts);
        // The whole list is compared, so both order and the empty packed entries count.
        QCOMPARE(ProtocolAnalysis::candidateTexts(weight), texts);
    }

    void combinationOrder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("stopBits");
        QTest::addColumn<int>("dataBits");
        // Index 1 differs from index 0 only in baud rate, so the baud rate is what changes first
        // as the index grows; index 479 is the last of the ComboCount combinations.
        QTest::newRow("first") << 0 << 19200 << "None"
                               << "1" << 8;
        QTest::newRow("second") << 1 << 9600 << "None"
                                << "1" << 8;
        QTest::newRow("1200 Even 2 7") << 220 << 1200 << "Even"
                                       << "2" << 7;
        QTest::newRow("last") << 479 << 300 << "Space"
                              << "2" << 5;
    }
    void combinationOrder()
    {
        QFETCH(int, index);
        const Combination c = combination(index);
        QTEST(c.baudRate(), "baud");
        QTEST(c.parityText(), "parity");
        QTEST(c.stopBitsText(), "stopBits");
        QTEST(c.dataBits(), "dataBits");
    }

    void plainNumbers_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<bool>("plain");
        // Only digits with a single point pass in these rows; a sign, comma, letter, blank, second
        // point, the empty text and a lone point are all refused.
        QTest::newRow("point") << "70.15" << true;
        QTest::newRow("whole") << "12000" << true;
        QTest::newRow("sign") << "+70.15" << false;
        QTest::newRow("minus") << "-5" << false;
        QTest::newRow("comma") << "70,15" << false;
        QTest::newRow("letters") << "7O.15" << false;
        QTest::newRow("two points") << "7.0.15" << false;
        QTest::newRow("blank") << " 70.15" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("point only") << "." << false;
    }
    void plainNumbers()
    {
        QFETCH(QString, weight);
        QTEST(isPlainNumber(weight), "plain");
    }

    void asciiAnalysis_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVector<int>>("numbers"); // frame length, valid, skipped, start
        QTest::addColumn<int>("formatType");       // -1: left as it was
        // In every passing row the expected frame length equals the distance between two
        // occurrences of the candidate text, 10 here and 9 in A+0070.15B+0070.15, which is why
        // each passing row holds the value at least twice.
        const QByteArray signedFrame = frame("+0070.15");
        QTest::newRow("signed, one frame a chunk")
            << signedFrame.repeated(3) << "70.15" << 0 << true << QVector<int>{10, 8, 0, 2} << 0;
        // The blank where the sign would be counts as one skipped byte, so the valid length drops
        // from 8 to 7 and the format type becomes 2.
        QTest::newRow("blank for the sign")
            << frame(" 0070.15").repeated(3) << "70.15" << 0 << true << QVector<int>{10, 7, 1, 2} << 2;
        // Candidate 1 is 51.07; the valid length 8 covers 51.07000 and the start is the '=' byte
        // itself, compared as its character code.
        QTest::newRow("reversed with point")
            << QByteArray("=51.07000").repeated(3) << "70.15" << 1 << true << QVector<int>{9, 8, 0, '='} << 0;
        // Candidate 3 is 5107; the body 5107000 is seven bytes, nine with the start and end bytes.
        QTest::newRow("reversed without point")
            << frame("5107000").repeated(3) << "70.15" << 3 << true << QVector<int>{9, 7, 0, 2} << 1;
        QTest::newRow("value right after the start")
            << frame("70.15").repeated(3) << "70.15" << 0 << false << QVector<int>{0, 0, 0, 0} << 3;
        // The second occurrence at the very start or end of the text: outside it is any other character.
        QTest::newRow("nothing before the value")
            << QByteArray("5xyz5") << "5" << 0 << false << QVector<int>{0, 0, 0, 0} << 3;
        QTest::newRow("nothing after the reversed value")
            << QByteArray("=51.07=51.07") << "70.15" << 1 << false << QVector<int>{0, 0, 0, 0} << 3;
        // The start byte is next seen after the value: the skipped count would be negative.
        QTest::newRow("negative skipped count")
            << QByteArray("S0070.15--0070.15S") << "70.15" << 0 << false << QVector<int>{0, 0, 0, 0} << 3;
        QTest::newRow("once only") << signedFrame << "70.15" << 0 << false << QVector<int>{0, 0, 0, 0} << 3;
        // Unlike the other failing rows, which expect format type 3, this one leaves it unset.
        QTest::newRow("text as wide as the field")
            << QByteArray("\x02"
                          "12345678\x02"
                          "12345678")
            << "12345678" << 2 << false << QVector<int>{0, 0, 0, 0} << -1;
        // A and B differ, so no byte before the value recurs; the analysis still passes with frame
        // length 9 and reports start 0.
        QTest::newRow("no start byte again")
            << QByteArray("A+0070.15B+0070.15") << "70.15" << 0 << true << QVector<int>{9, 8, 0, 0} << 0;
    }
    void asciiAnalysis()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, weight);
        QFETCH(int, index);
        QFETCH(QVector<int>, numbers);
        QFETCH(int, formatType);
        // The candidate at `index` is searched for as Latin-1 bytes, and the index is passed along
        // with it.
        const FrameAnalysis f = analyseAscii(candidateTexts(weight).at(index).toLatin1(), index, raw);
        QTEST(f.ok, "ok");
        QCOMPARE((QVector<int>{f.FrameLength, f.ValidLength, f.InvalidLength, f.StartChar}), numbers);
        // value_or(-1) turns an unset format type into -1 so it can be compared with the table.
        QCOMPARE(f.FormatType.value_or(-1), formatType);
    }

    void packedAnalysis_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVector<int>>("numbers");
        QTest::addColumn<int>("formatType");
        // Packed rows search for candidate 4, 00 70 15, or candidate 5, 15 70 00. Here the three
        // value bytes follow the 2D byte, and the valid length 4 counts that byte with them.
        QTest::newRow("sign byte") << QByteArray::fromHex("022D00701503").repeated(3) << 4 << true
                                   << QVector<int>{6, 4, 0, 2} << 1;
        QTest::newRow("lowest byte first")
            << QByteArray::fromHex("0215700003").repeated(3) << 5 << true << QVector<int>{5, 3, 0, 2} << 3;
        // With AA in place of the sign byte, that byte is counted as skipped: valid 3, skipped 1,
        // and format type 3 instead of 1.
        QTest::newRow("a skipped byte")
            << QByteArray::fromHex("02AA00701503").repeated(3) << 4 << true << QVector<int>{6, 3, 1, 2} << 3;
        QTest::newRow("start byte only after the value")
            << QByteArray::fromHex("AB007015BB007015AB") << 4 << false << QVector<int>{0, 0, 0, 0} << 3;
        QTest::newRow("once only") << QByteArray::fromHex("022D00701503") << 4 << false
                                   << QVector<int>{0, 0, 0, 0} << 3;
    }
    void packedAnalysis()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, index);
        QFETCH(QVector<int>, numbers);
        const FrameAnalysis f =
            analysePacked(candidateTexts(QStringLiteral("70.15")).at(index), hexText(bytes));
        QTEST(f.ok, "ok");
        QCOMPARE((QVector<int>{f.FrameLength, f.ValidLength, f.InvalidLength, f.StartChar}), numbers);
        QTEST(f.FormatType.value_or(-1), "formatType");
    }

    void leadingZeros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Zeros go only before the first other digit or point, after any sign: 0000.15 keeps its
        // point and gives .15, 1005 keeps its inner zeros, and a text of only zeros becomes empty.
        QTest::newRow("zeros") << "0070.15"
                               << "70.15";
        QTest::newRow("sign") << "+0070.15"
                              << "+70.15";
        QTest::newRow("below one") << "0000.15"
                                   << ".15";
        QTest::newRow("all zeros") << "000000"
                                   << "";
        QTest::newRow("inner zeros stay") << "1005"
                                          << "1005";
        QTest::newRow("minus") << "-0012"
                               << "-12";
    }
    void leadingZeros()
    {
        QFETCH(QString, text);
        QTEST(stripLeadingZeros(text), "shown");
    }

    void liveDecode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVector<int>>("format"); // code, order, valid, skipped, start, decimals
        QTest::addColumn<QString>("weight");
        QTest::newRow("ascii with point")
            << frame("+0070.15").repeated(2) << QVector<int>{0, 0, 8, 0, 2, 2} << "+70.15";
        QTest::newRow("ascii, decimals put in")
            << frame("+007015").repeated(2) << QVector<int>{0, 0, 7, 0, 2, 2} << "+70.15";
        QTest::newRow("ascii reversed")
            << QByteArray("=51.07000=51.07000") << QVector<int>{0, 1, 8, 0, '=', 2} << "70.15";
        // A single frame with no 0x02 byte at all decodes to an empty text.
        QTest::newRow("ascii, no start byte")
            << QByteArray("+0070.15") << QVector<int>{0, 0, 8, 0, 2, 2} << "";
        QTest::newRow("packed with sign")
            << QByteArray::fromHex("022D00701503").repeated(2) << QVector<int>{1, 0, 4, 0, 2, 2} << "+70.15";
        // A single packed frame is enough here, and the 2E sign byte turns the reading negative.
        QTest::newRow("packed, minus sign byte")
            << QByteArray::fromHex("022E00701503") << QVector<int>{1, 0, 4, 0, 2, 2} << "-70.15";
        QTest::newRow("packed reversed")
            << QByteArray::fromHex("0215700003").repeated(2) << QVector<int>{1, 1, 3, 0, 2, 2} << "70.15";
        // Code 2 decodes nothing, even from a well-formed frame.
        QTest::newRow("no coding") << frame("+0070.15") << QVector<int>{2, 2, 8, 0, 2, 2} << "";
    }
    void liveDecode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVector<int>, format);
        // The six values fill LiveFormat in column order.
        const LiveFormat f{format[0], format[1], format[2], format[3], format[4], format[5]};
        // decodeLive gets both the bytes and their hex text, so ASCII and packed codes each read
        // the form they need.
        QTEST(decodeLive(bytes, hexText(bytes), f), "weight");
    }

    // --- the steps, through the class ---

    void portTestPassesOverAbsentPorts()
    {
        FakeAnalyserPort port;
        // Ports 1 and 2 fail to open, so their hints carry the exception with the device path;
        // port 3 is the first that opens.
        port.absent = {1, 2};
        ProtocolAnalyser a(port);
        a.startPortTest();
        QVERIFY(a.listening());
        QVERIFY(a.hint().startsWith(QStringLiteral("Com1 Exception: \"/dev/absent1")));
        // Each listenTick gives up on the current port and opens the next one.
        a.listenTick();
        QVERIFY(a.hint().startsWith(QStringLiteral("Com2 Exception: ")));
        a.listenTick();
        QCOMPARE(a.hint(), QStringLiteral("COM3:测试中"));
        QCOMPARE(port.openings.last().port, 3);
        // The port test always opens at the first combination, 19200 None 1 8.
        QCOMPARE(port.openings.last().combination, combination(0));
        a.receive(kGarbage); // any bytes at all, at whatever parameters
        // Bytes received during a second are judged at the following tick, which ends the port
        // test.
        a.listenTick();
        QVERIFY(!a.listening());
        QVERIFY(a.portFound());
        QCOMPARE(a.foundPort(), 3);
        QCOMPARE(a.hint(), QStringLiteral("接受到，串口号为3"));
    }

    void noDataOnAnyPort()
    {
        FakeAnalyserPort port;
        ProtocolAnalyser a(port);
        QSignalSpy hints(&a, &ProtocolAnalyser::hintChanged);
        a.startPortTest();
        // Thirty-one ticks after the start walk ports 1 to 31, so port 32 is the one still
        // listening.
        for (int second = 1; second < 32; ++second)
            a.listenTick();
        QVERIFY(a.listening());
        QCOMPARE(a.hint(), QStringLiteral("COM32:测试中"));
        a.listenTick(); // the 32nd second
        QVERIFY(!a.listening());
        QVERIFY(!a.portFound());
        // After the last port fails, the port under test goes back to 1.
        QCOMPARE(a.portUnderTest(), 1);
        QCOMPARE(a.hint(), QStringLiteral("没有接受到数据，请检查串口连线再试"));
        QCOMPARE(hints.last().at(1).toBool(), true); // it blinks
        // One opening for each of the 32 ports, none repeated.
        QCOMPARE(port.openings.size(), 32);
    }

    void parameterSearch_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<int>("lineCombination");
        QTest::addColumn<bool>("refuseOneAndHalf");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("hint");
        // lineCombination is the combination whose reads carry the frame; encoding is the index of
        // the candidate that matched: 0 as typed, 1 reversed, 2 without point, 4 packed, 5 packed
        // reversed.
        QTest::newRow("9600 None 1 8")
            << frame("+0070.15") << 1 << false << 0 << "串口参数分析成功，ASCII 码，含小数点. 顺序";
        QTest::newRow("two frames a chunk") << frame("+0070.15").repeated(2) << 1 << false << 0
                                            << "串口参数分析成功，ASCII 码，含小数点. 顺序";
        // Combination 220 uses two stop bits; the search still reaches it though the fake port
        // refuses to open with 1.5 stop bits.
        QTest::newRow("1200 Even 2 7, 1.5 stop bits refused")
            << frame("+007015") << 220 << true << 2 << "串口参数分析成功，ASCII 码，不含小数点. 顺序";
        QTest::newRow("reversed") << QByteArray("=51.07000") << 5 << false << 1
                                  << "串口参数分析成功，ASCII 码，含小数点. 逆序";
        QTest::newRow("packed") << QByteArray::fromHex("022D00701503") << 0 << false << 4
                                << "串口参数分析成功，BCD 码. 顺序";
        QTest::newRow("packed, lowest byte first")
            << QByteArray::fromHex("0215700003") << 479 << false << 5 << "串口参数分析成功，BCD 码. 逆序";
    }
    void parameterSearch()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(int, lineCombination);
        QFETCH(bool, refuseOneAndHalf);
        FakeAnalyserPort port;
        port.refuseOneAndHalf = refuseOneAndHalf;
        ProtocolAnalyser a(port);
        a.startPortTest();
        // Any chunk followed by a tick completes the port test, which startParameterSearch
        // requires.
        a.receive(chunk);
        a.listenTick();
        QVERIFY(a.portFound());
        QVERIFY(a.startParameterSearch(QStringLiteral("70.15")));
        deliverUntilFound(a, port, combination(lineCombination), chunk);
        QVERIFY(a.paramsFound());
        QCOMPARE(a.current(), combination(lineCombination));
        QTEST(a.encodingIndex(), "encoding");
        QTEST(a.hint(), "hint");
        // Success leaves the combination counter at 0, the raw accumulation empty and one chunk
        // counted.
        QCOMPARE(a.comboIndex(), 0);
        QVERIFY(a.rawAccum().isEmpty());
        QCOMPARE(a.chunkCount(), 1);
        // The port stays open at the combination that matched.
        QVERIFY(port.isOpen());
        QCOMPARE(port.current(), combination(lineCombination));
    }

    void searchWithoutAMatch()
    {
        FakeAnalyserPort port;
        ProtocolAnalyser a(port);
        a.startPortTest();
        a.receive(kGarbage);
        a.listenTick();
        a.startParameterSearch(QStringLiteral("70.15"));
        // Only noise arrives, at every combination, so each one is tried and the search fails.
        deliverUntilFound(a, port, combination(0), kGarbage);
        QVERIFY(!a.analysing());
        QVERIFY(!a.paramsFound());
        QCOMPARE(a.hint(), QStringLiteral("分析失败，请确定输入的重量是否与仪表的显示值完全一致"));
        // Once no coding matched, valueCode and valueOrder both read 2, the value restartAll also
        // leaves in valueCode.
        QCOMPARE(a.valueCode(), 2);
        QCOMPARE(a.valueOrder(), 2);
        QCOMPARE(a.current(), combination(0));
        QCOMPARE(port.openings.size(), 1 + ComboCount + 1); // port test, 480 combinations, back to the first
    }

    // A silent line moves the search on after four seconds, from the first combination on.
    void watchdogCoversEveryCombination()
    {
        FakeAnalyserPort port;
        ProtocolAnalyser a(port);
        a.startPortTest();
        a.receive(kGarbage);
        a.listenTick();
        a.startParameterSearch(QStringLiteral("70.15"));
        // The single chunk is not enough to advance the search, so only the watchdog can move it
        // on.
        a.receive(kGarbage); // fewer chunks than a step needs
        // StallTicks - 1 silent ticks leave the combination where it is; the next tick moves it on
        // and drops the bytes gathered so far.
        for (int tick = 1; tick < ProtocolAnalyser::StallTicks; ++tick)
            a.monitorTick();
        QCOMPARE(a.comboIndex(), 0);
        a.monitorTick();
        QCOMPARE(a.comboIndex(), 1);
        QVERIFY(a.rawAccum().isEmpty());
        int ticks = 0;
        // The 10000 bound stops the loop should the watchdog never end the search.
        while (a.analysing() && ticks < 10000) {
            a.monitorTick();
            ++ticks;
        }
        QVERIFY(!a.analysing());
        QCOMPARE(a.hint(), QStringLiteral("分析失败，请确定输入的重量是否与仪表的显示值完全一致"));
        // Four seconds for each of the remaining combinations: the search ends after half an hour at most.
        QCOMPARE(ticks, (ComboCount - 1) * ProtocolAnalyser::StallTicks);
    }

    void weightThatIsNoPlainNumberIsRefused_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::newRow("sign") << "+70.15";
        QTest::newRow("comma") << "70,15";
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
    }
    void weightThatIsNoPlainNumberIsRefused()
    {
        QFETCH(QString, weight);
        FakeAnalyserPort port;
        ProtocolAnalyser a(port);
        QSignalSpy notices(&a, &ProtocolAnalyser::notice);
        a.startPortTest();
        a.receive(kGarbage);
        a.listenTick();
        // Openings so far, all from the port test, to show that a refused weight opens nothing
        // more.
        const int opened = port.openings.size();
        QVERIFY(!a.startParameterSearch(weight));
        // The weight is refused through exactly one notice, before any combination is tried.
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().first().toString().contains(QStringLiteral("不是一个数")));
        QVERIFY(!a.analysing());
        QCOMPARE(port.openings.size(), opened);
    }

    void stepsNeedTheirPredecessors()
    {
        FakeAnalyserPort port;
        ProtocolAnalyser a(port);
        QSignalSpy notices(&a, &ProtocolAnalyser::notice);
        QVERIFY(!a.startParameterSearch(QStringLiteral("70.15")));
        QVERIFY(!a.startFormatAnalysis(QStringLiteral("70.15")));
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0).first().toString(),
                 QStringLiteral("请先点击[测试端口号]按钮,端口检测成功后再检测通讯参数"));
        QCOMPARE(notices.at(1).first().toString(),
                 QStringLiteral("请先点击[通讯参数分析]按钮,通讯参数检测成功后再检测数据格式"));
        QVERIFY(!a.analysing());
        QVERIFY(!a.formatFound());
        // Before any format analysis, formatType reads 4.
        QCOMPARE(a.formatType(), 4);
        // Neither refused step touches the port.
        QVERIFY(port.openings.isEmpty());
    }

    void formatStepAndLiveTest_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QVector<int>>("numbers");
        QTest::addColumn<int>("formatType");
        QTest::addColumn<QString>("live");
        QTest::newRow("+0070.15") << frame("+0070.15") << QVector<int>{10, 8, 0, 2} << 0 << "+70.15";
        QTest::newRow("blank sign") << frame(" 0070.15") << QVector<int>{10, 7, 1, 2} << 2 << "70.15";
        QTest::newRow("packed") << QByteArray::fromHex("022D00701503") << QVector<int>{6, 4, 0, 2} << 1
                                << "+70.15";
    }
    void formatStepAndLiveTest()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(QVector<int>, numbers);
        FakeAnalyserPort port;
        ProtocolAnalyser a(port);
        QSignalSpy weights(&a, &ProtocolAnalyser::weightChanged);
        a.startPortTest();
        a.receive(chunk);
        a.listenTick();
        a.startParameterSearch(QStringLiteral("70.15"));
        // Combination 1 is 9600 None 1 8, so the search has to step past the first combination.
        deliverUntilFound(a, port, combination(1), chunk);
        QVERIFY(a.paramsFound());
        QVERIFY(a.startFormatAnalysis(QStringLiteral("70.15")));
        // Three identical chunks are enough for the format step to finish.
        for (int i = 0; i < 3; ++i)
            a.receive(chunk);
        QVERIFY(!a.analysing());
        QVERIFY(a.formatFound());
        QCOMPARE(a.hint(), QStringLiteral("数据格式分析测试成功"));
        const FrameAnalysis &f = a.frame();
        QCOMPARE((QVector<int>{f.FrameLength, f.ValidLength, f.InvalidLength, f.StartChar}), numbers);
        QTEST(a.formatType(), "formatType");

        // The first argument reaches the port as its read interval; the port is reopened at the
        // combination the search found.
        a.startLiveTest(40, 2);
        QCOMPARE(port.readInterval, 40);
        QCOMPARE(port.current(), combination(1)); // reopened with the parameters found
        a.receive(chunk);
        QVERIFY(!weights.isEmpty());
        QTEST(weights.last().first().toString(), "live");

        // 停止分析测试 ends the live display and closes the port.
        a.stopTest();
        QVERIFY(!port.isOpen());
        // Readings shown so far, to prove that reads after stopping add none.
        const int shown = weights.size();
        a.receive(chunk);
        QCOMPARE(weights.size(), shown);
    }

    void formatStepThatFails()
    {
        FakeAnalyserPort port;
        ProtocolAnalyser a(port);
        a.startPortTest();
        a.receive(frame("+0070.15"));
        a.listenTick();
        a.startParameterSearch(QStringLiteral("70.15"));
        deliverUntilFound(a, port, combination(0), frame("+0070.15"));
        a.startFormatAnalysis(QStringLiteral("70.15"));
        // The weight changed in between: it shows up once only, in reads long enough to have shown it
        // twice.
        a.receive(frame("+0070.15"));
        a.receive(frame("+0070.16").repeated(6));
        a.receive(frame("+0070.16").repeated(6));
        QVERIFY(!a.formatFound());
        QVERIFY(!a.analysing());
        QCOMPARE(a.hint(), QStringLiteral("数据格式分析测试失败，请手工输入数据格式"));
        // A failed format analysis leaves the frame length at 0.
        QCOMPARE(a.frame().FrameLength, 0);
    }

    // A busy machine hands the line over in short reads, begun anywhere in a frame: the first reads
    // may hold less than two frames, and the analysis reads on until the bytes can tell (it used to fail
    // on them at once). Whatever the reads, it finds the layout that whole frames read from their start
    // show.
    void formatFoundFromShortReads_data()
    {
        QTest::addColumn<QString>("format");
        for (const IndicatorFrames::Format f : IndicatorFrames::allFormats())
            QTest::newRow(qPrintable(IndicatorFrames::formatName(f))) << IndicatorFrames::formatName(f);
    }
    void formatFoundFromShortReads()
    {
        QFETCH(QString, format);
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        const QByteArray frame = IndicatorFrames::encode(kind, 70.15, 2);
        // Sixteen frames, enough for every read size and start offset to show the value at least
        // twice.
        const QByteArray frames = frame.repeated(16);
        // Each run starts from a fresh fake port and redoes the port and parameter steps on whole
        // frames; only the format step gets the cut-up line.
        const auto analyse = [&](qsizetype from, qsizetype piece) {
            FakeAnalyserPort port;
            ProtocolAnalyser a(port);
            a.startPortTest();
            a.receive(frames);
            a.listenTick();
            a.startParameterSearch(QStringLiteral("70.15"));
            deliverUntilFound(a, port, combination(0), frames);
            a.startFormatAnalysis(QStringLiteral("70.15"));
            const QByteArray line = frames.mid(from);
            // Reads of `piece` bytes begin `from` bytes into the stream and stop as soon as the
            // analysis ends, leaving any remaining bytes unread.
            for (qsizetype at = 0; at < line.size() && a.analysing(); at += piece)
                a.receive(line.mid(at, piece));
            return std::make_pair(a.formatFound(), a.frame());
        };
        // Reads of exactly one frame from its start give the reference layout every other run must
        // match.
        const auto [foundWhole, whole] = analyse(0, frame.size());
        QVERIFY(foundWhole);
        QCOMPARE(whole.FrameLength, int(frame.size()));
        // Every start offset within a frame and every read size from one byte to a whole frame: a
        // 10-byte frame makes 100 runs per format.
        for (qsizetype from = 0; from < frame.size(); ++from) {
            for (qsizetype piece = 1; piece <= frame.size(); ++piece) {
                const auto [found, f] = analyse(from, piece);
                const QString where = QStringLiteral("from %1, reads of %2").arg(from).arg(piece);
                QVERIFY2(found, qPrintable(where));
                QVERIFY2((QVector<int>{f.FrameLength, f.ValidLength, f.InvalidLength, f.StartChar} ==
                          QVector<int>{whole.FrameLength, whole.ValidLength, whole.InvalidLength,
                                       whole.StartChar}),
                         qPrintable(QStringLiteral("%1: %2 %3 %4 %5")
                                        .arg(where)
                                        .arg(f.FrameLength)
                                        .arg(f.ValidLength)
                                        .arg(f.InvalidLength)
                                        .arg(f.StartChar)));
            }
        }
    }

    // 停止分析测试 stops the search at any moment; nothing steps afterwards.
    void stopInTheMiddleOfTheSearch()
    {
        FakeAnalyserPort port;
        ProtocolAnalyser a(port);
        a.startPortTest();
        a.receive(kGarbage);
        // Stopping during the port test ends listening before any tick.
        a.stopTest();
        QVERIFY(!a.listening());
        a.startPortTest();
        a.receive(kGarbage);
        a.listenTick();
        a.startParameterSearch(QStringLiteral("70.15"));
        // Nine noise chunks move the search three combinations on: three chunks for each
        // combination.
        for (int i = 0; i < 9; ++i)
            a.receive(kGarbage);
        QCOMPARE(a.comboIndex(), 3);
        a.stopTest();
        QVERIFY(!a.analysing());
        QVERIFY(!port.isOpen());
        QCOMPARE(a.hint(), QStringLiteral("分析测试已停止"));
        const int opened = port.openings.size();
        // Twenty reads and ticks after stopping neither step the search nor open the port again.
        for (int i = 0; i < 20; ++i) {
            a.receive(kGarbage);
            a.monitorTick();
        }
        QCOMPARE(port.openings.size(), opened);
    }

    void restartReturnsToTheOpeningState()
    {
        FakeAnalyserPort port;
        ProtocolAnalyser a(port);
        a.startPortTest();
        a.receive(frame("+0070.15"));
        a.listenTick();
        a.startParameterSearch(QStringLiteral("70.15"));
        deliverUntilFound(a, port, combination(2), frame("+0070.15"));
        QVERIFY(a.paramsFound());
        // restartAll clears all three results as well as the port, combination, chunk count,
        // coding and hint.
        a.restartAll();
        QVERIFY(!a.portFound() && !a.paramsFound() && !a.formatFound() && !a.analysing());
        QCOMPARE(a.current(), combination(0));
        // The found port goes back to 1, the same value the port under test starts from.
        QCOMPARE(a.foundPort(), 1);
        QCOMPARE(a.chunkCount(), 0);
        QCOMPARE(a.valueCode(), 2);
        QCOMPARE(a.hint(), QString());
    }
};

// Runs the tests under a QCoreApplication, as no widget is created.
QTEST_GUILESS_MAIN(TestProtocolAnalyser)
#include "test_protocolanalyser.moc"

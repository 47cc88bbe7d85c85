#include "weighing/frameparser.h"
#include "weighing/indicatorframes.h"

#include <QTest>

// Chunks as indicators send them, cut into readings under every frame setting.
class TestFrameParser : public QObject
{
    Q_OBJECT

    static QByteArray bytes(std::initializer_list<int> values)
    {
        QByteArray b;
        for (const int v : values)
            b.append(char(v));
        return b;
    }
    static QByteArray stx(const QByteArray &text) { return '\x02' + text + '\x03'; }
    // STX, sign, six digits, decimals digit, XOR of those eight as two hex characters, ETX.
    static QByteArray signedFrame(const QByteArray &body)
    {
        uchar x = 0;
        for (const char c : body)
            x ^= uchar(c);
        return '\x02' + body + QByteArray::number(x, 16).toUpper().rightJustified(2, '0') + '\x03';
    }

private slots:
    void parseChunk_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<int>("receiveNumber");
        QTest::addColumn<int>("startTag");
        QTest::addColumn<int>("spaceNumber");
        QTest::addColumn<int>("validNumber");
        QTest::addColumn<int>("storeFormat");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QStringList>("readings");

        QTest::newRow("in order") << stx("0012345") << 8 << 2 << 0 << 7 << 0 << true << 3 << QStringList{"12.345"};
        QTest::newRow("reversed") << stx("0012345") << 8 << 2 << 0 << 7 << 0 << false << 3
                                  << QStringList{"5432.100"};
        QTest::newRow("text with a point is not divided")
            << stx("012.34") << 8 << 2 << 0 << 6 << 0 << true << 3 << QStringList{"12.340"};
        QTest::newRow("short chunk ignored") << QByteArray("\x02" "00", 3) << 8 << 2 << 0 << 7 << 0 << true << 3
                                             << QStringList{};
        QTest::newRow("partial frame at the end dropped")
            << stx("0012345") + QByteArray("\x02" "001") << 8 << 2 << 0 << 7 << 0 << true << 3
            << QStringList{"12.345"};
        QTest::newRow("no decimals") << stx("0012345") << 8 << 2 << 0 << 7 << 0 << true << 0 << QStringList{"12345"};
        QTest::newRow("five decimals") << stx("0012345") << 8 << 2 << 0 << 7 << 0 << true << 5
                                       << QStringList{"0.12345"};
        QTest::newRow("above five decimals the text stands")
            << stx("0012345") << 8 << 2 << 0 << 7 << 0 << true << 6 << QStringList{"0012345"};
        QTest::newRow("bytes before the first frame skipped")
            << QByteArray("xx") + stx("0012345") << 8 << 2 << 0 << 7 << 0 << true << 3 << QStringList{"12.345"};
        QTest::newRow("several frames") << stx("0012345") + stx("0012346") << 8 << 2 << 0 << 7 << 0 << true << 3
                                        << QStringList{"12.345", "12.346"};
        QTest::newRow("unreadable first frame skipped, not taken as 0")
            << stx("00?2345") + stx("0012345") << 8 << 2 << 0 << 7 << 0 << true << 3 << QStringList{"12.345"};
        QTest::newRow("unreadable later frame skipped")
            << stx("0012345") + stx("0012X45") + stx("0012346") << 8 << 2 << 0 << 7 << 0 << true << 3
            << QStringList{"12.345", "12.346"};
        QTest::newRow("inner blanks and NULs removed")
            << stx(QByteArray("+ 12\0" "345", 8)) << 8 << 2 << 0 << 8 << 0 << true << 3 << QStringList{"12.345"};
        QTest::newRow("NULs around the value trimmed")
            << stx(QByteArray("\0\0" "12345", 7)) << 8 << 2 << 0 << 7 << 0 << true << 0 << QStringList{"12345"};
        QTest::newRow("negative") << stx("-012000") << 8 << 2 << 0 << 7 << 0 << true << 0 << QStringList{"-12000"};
        QTest::newRow("minus zero reads as zero")
            << stx("-000000") << 8 << 2 << 0 << 7 << 0 << true << 3 << QStringList{"0.000"};
        QTest::newRow("escape start byte by default")
            << QByteArray("\x1b" "0012000") << 8 << 27 << 0 << 7 << 0 << true << 0 << QStringList{"12000"};
        QTest::newRow("unknown storage takes no characters")
            << stx("0012345") << 8 << 2 << 0 << 7 << 2 << true << 3 << QStringList{};
        // A value byte equal to the start byte lies inside the skipped part of the frame.
        QTest::newRow("start byte inside a frame starts none")
            << bytes({0x02, 0x20, 0x20, 0x00, 0x02, 0x00, 0x02, 0x20, 0x20, 0x01, 0x23, 0x45}) << 4 << 2 << 2 << 3
            << 1 << true << 3 << QStringList{"0.200", "12.345"};
        QTest::newRow("packed decimal in order")
            << bytes({0x02, 0x01, 0x23, 0x45, 0x03}) << 5 << 2 << 0 << 3 << 1 << true << 0 << QStringList{"12345"};
        QTest::newRow("packed decimal lowest byte first")
            << bytes({0x02, 0x45, 0x23, 0x01, 0x03}) << 5 << 2 << 0 << 3 << 1 << false << 0 << QStringList{"12345"};
        QTest::newRow("packed decimal non-digit nibble skipped")
            << bytes({0x02, 0x0A, 0x23, 0x45, 0x03}) << 5 << 2 << 0 << 3 << 1 << true << 0 << QStringList{};

        // Output formats of common indicators, bytes as their protocol descriptions give them.
        QTest::newRow("STX sign digits decimals XOR ETX")
            << signedFrame("+0120000") << 12 << 2 << 0 << 7 << 0 << true << 0 << QStringList{"12000"};
        QTest::newRow("STX sign digits two decimals")
            << signedFrame("+0123452") << 12 << 2 << 0 << 7 << 0 << true << 2 << QStringList{"123.45"};
        QTest::newRow("equals lowest digit first sign last")
            << QByteArray("=0002100+") << 9 << int('=') << 0 << 8 << 0 << false << 0 << QStringList{"12000"};
        QTest::newRow("equals reversed with point, negative")
            << QByteArray("=543.210-") << 9 << int('=') << 0 << 8 << 0 << false << 3 << QStringList{"-12.345"};
        QTest::newRow("WG seven characters kg check CR LF")
            << QByteArray("WG  12340kg7\r\n") << 14 << int('W') << 1 << 7 << 0 << true << 0 << QStringList{"12340"};
        QTest::newRow("WG with a point")
            << QByteArray("WG 1234.5kg3\r\nWG 1234.5kg3\r\n") << 14 << int('W') << 1 << 7 << 0 << true << 1
            << QStringList{"1234.5", "1234.5"};
        QTest::newRow("Toledo status bytes six digits")
            << QByteArray("\x02\x21\x20\x20" "012000" "000000" "\r\x15") << 18 << 2 << 3 << 6 << 0 << true << 0
            << QStringList{"12000"};
        QTest::newRow("Toledo two frames")
            << QByteArray("\x02\x21\x20\x20" "012000" "000000" "\r\x15" "\x02\x21\x20\x20" "012020" "000000" "\r\x13")
            << 18 << 2 << 3 << 6 << 0 << true << 0 << QStringList{"12000", "12020"};
    }

    void parseChunk()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(int, receiveNumber);
        QFETCH(int, startTag);
        QFETCH(int, spaceNumber);
        QFETCH(int, validNumber);
        QFETCH(int, storeFormat);
        QFETCH(bool, serial);
        QFETCH(int, decimals);
        QFETCH(QStringList, readings);
        const FrameFormat f{uint8_t(receiveNumber), uint8_t(startTag), uint8_t(spaceNumber), uint8_t(validNumber),
                            uint8_t(storeFormat), serial};
        QCOMPARE(FrameParser::parseChunk(chunk, f, decimals), readings);
    }

    // Readings keep every digit an indicator can show, which single precision would round.
    void convertsInDoublePrecision()
    {
        QCOMPARE(FrameParser::convertReading(QStringLiteral("99999999"), 0), QStringLiteral("99999999"));
        QCOMPARE(FrameParser::convertReading(QStringLiteral("12345678"), 3), QStringLiteral("12345.678"));
        QCOMPARE(FrameParser::convertReading(QStringLiteral("abc"), 3), std::nullopt);
    }

    void simulatorFramesRoundTrip_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("weight");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("reading");
        for (const QString &name : IndicatorFrames::formatNames()) {
            QTest::addRow("%s 12000", qPrintable(name)) << name << 12000.0 << 0 << "12000";
            QTest::addRow("%s 0", qPrintable(name)) << name << 0.0 << 0 << "0";
            QTest::addRow("%s 200", qPrintable(name)) << name << 200.0 << 0 << "200";
            QTest::addRow("%s 12.345", qPrintable(name)) << name << 12.345 << 3 << "12.345";
        }
        QTest::addRow("stx negative") << "stx" << -560.0 << 0 << "-560";
        QTest::addRow("equals negative") << "equals" << -5.6 << 1 << "-5.6";
        QTest::addRow("wg negative") << "wg" << -560.0 << 0 << "-560";
    }

    void simulatorFramesRoundTrip()
    {
        QFETCH(QString, format);
        QFETCH(double, weight);
        QFETCH(int, decimals);
        QFETCH(QString, reading);
        const IndicatorFrames::Format f = *IndicatorFrames::formatByName(format);
        const QByteArray frame = IndicatorFrames::encode(f, weight, decimals);
        const QByteArray chunk = frame + frame + frame.left(frame.size() / 2);
        QCOMPARE(FrameParser::parseChunk(chunk, IndicatorFrames::frameFormat(f), decimals),
                 QStringList({reading, reading}));
    }

    void hexTextToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("escape") << "1B" << 27;
        QTest::newRow("lower case") << "ff" << 255;
        QTest::newRow("blanks") << " 02 " << 2;
        QTest::newRow("packed digits") << "012345" << 0x12345;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("not hex") << "XY" << 0;
    }

    void hexTextToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(HexTextToInt(text), value);
    }
};

QTEST_GUILESS_MAIN(TestFrameParser)
#include "test_frameparser.moc"

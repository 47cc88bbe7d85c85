#include "weighing/indicator/frameparser.h"
#include "weighing/indicator/indicatorframes.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(FrameFormat)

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

    // Weights whose digits hold the start byte's value (packed 20200 sends 00 02 02, 2 sends 02 00 00),
    // each as a few frames in a row, as a vehicle drives on, stands and drives off.
    static QList<double> startByteWeights() { return {0, 20200, 10250, 2, 202020, 0}; }

    struct Sent
    {
        QByteArray stream;
        QList<int> frameEnds; // offset after each frame
        QStringList weights;  // reading of each frame
    };

    static Sent sentStream(IndicatorFrames::Format format, int repeat)
    {
        Sent sent;
        for (const double w : startByteWeights()) {
            for (int i = 0; i < repeat; ++i) {
                sent.stream += IndicatorFrames::encode(format, w, 0);
                sent.frameEnds << int(sent.stream.size());
                sent.weights << QString::number(qint64(w));
            }
        }
        return sent;
    }

    // The readings a stream that begins at `from` and then ends must give: every frame that lies wholly
    // in it.
    static QStringList expectedFrom(const Sent &sent, int from, const FrameFormat &f)
    {
        QStringList expected;
        const int length = f.frameLength();
        for (int i = 0; i < sent.frameEnds.size(); ++i) {
            if (sent.frameEnds.at(i) - length >= from)
                expected << sent.weights.at(i);
        }
        return expected;
    }

    // One read as a port hands it over: its bytes and the offsets of those that came after a pause.
    struct Read
    {
        QByteArray bytes;
        QList<int> pauses;
    };

    // Reads as a polled port hands them over: the indicator sends each frame at one byte a tick and
    // pauses `gap` ticks after it; the port is polled every one to two frame lengths and the line is
    // taken up `skip` bytes into the first frame. A byte after three silent ticks or more follows a pause.
    static QList<Read> lineReads(const QByteArray &frames, int frameLength, int gap, int skip,
                                 QRandomGenerator &random)
    {
        QList<qint64> arrival;
        qint64 tick = 0;
        for (int i = 0; i < frames.size(); ++i) {
            arrival << ++tick;
            if ((i + 1) % frameLength == 0)
                tick += gap;
        }
        QList<Read> reads;
        qint64 poll = arrival.value(skip) + qint64(random.bounded(frameLength));
        for (int at = skip; at < frames.size();) {
            Read read;
            int end = at;
            while (end < frames.size() && arrival.at(end) <= poll) {
                if (end > 0 && arrival.at(end) - arrival.at(end - 1) > 3)
                    read.pauses << end - at;
                ++end;
            }
            if (end > at) {
                read.bytes = frames.mid(at, end - at);
                reads << read;
            }
            at = end;
            poll += frameLength + qint64(random.bounded(frameLength));
        }
        return reads;
    }

    static QStringList readAll(FrameStream &stream, const QList<Read> &reads, int decimals)
    {
        QStringList readings;
        for (const Read &read : reads) {
            for (const uchar *frame : stream.feed(read.bytes, read.pauses)) {
                Reading r;
                if (FrameParser::decodeFrame(frame, stream.format(), decimals, r))
                    readings << r.toString();
            }
        }
        return readings;
    }

    static QStringList readAll(FrameStream &stream, const QList<QByteArray> &pieces, int decimals)
    {
        QStringList readings;
        for (const QByteArray &piece : pieces) {
            for (const uchar *frame : stream.feed(piece)) {
                Reading r;
                if (FrameParser::decodeFrame(frame, stream.format(), decimals, r))
                    readings << r.toString();
            }
        }
        return readings;
    }

    // One byte of the stream lost, doubled or changed at `offset`.
    enum class Damage { Lost, Added, Changed };
    static QByteArray damaged(QByteArray stream, int offset, Damage damage)
    {
        switch (damage) {
        case Damage::Lost:
            stream.remove(offset, 1);
            break;
        case Damage::Added:
            stream.insert(offset, stream.at(offset));
            break;
        case Damage::Changed:
            stream[offset] = char(stream.at(offset) ^ 0x5A);
            break;
        }
        return stream;
    }

    static QStringList readAll(FrameStream &stream, const QList<QByteArray> &pieces)
    {
        QStringList readings;
        for (const QByteArray &piece : pieces) {
            for (const uchar *frame : stream.feed(piece)) {
                Reading r;
                if (FrameParser::decodeFrame(frame, stream.format(), 0, r))
                    readings << r.toString();
            }
        }
        return readings;
    }

    // The pieces, then the end of the stream.
    static QStringList readToTheEnd(FrameStream &stream, const QList<QByteArray> &pieces)
    {
        QStringList readings = readAll(stream, pieces);
        for (const uchar *frame : stream.finish()) {
            Reading r;
            if (FrameParser::decodeFrame(frame, stream.format(), 0, r))
                readings << r.toString();
        }
        return readings;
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

        QTest::newRow("in order") << stx("0012345") << 9 << 2 << 0 << 7 << 0 << true << 3
                                  << QStringList{"12.345"};
        QTest::newRow("reversed") << stx("0012345") << 9 << 2 << 0 << 7 << 0 << false << 3
                                  << QStringList{"5432.100"};
        QTest::newRow("text with a point is not divided")
            << stx("012.34") << 8 << 2 << 0 << 6 << 0 << true << 3 << QStringList{"12.340"};
        QTest::newRow("short chunk ignored") << QByteArray("\x02"
                                                           "00",
                                                           3)
                                             << 9 << 2 << 0 << 7 << 0 << true << 3 << QStringList{};
        QTest::newRow("partial frame at the end dropped")
            << stx("0012345") + QByteArray("\x02"
                                           "001")
            << 9 << 2 << 0 << 7 << 0 << true << 3 << QStringList{"12.345"};
        QTest::newRow("no decimals") << stx("0012345") << 9 << 2 << 0 << 7 << 0 << true << 0
                                     << QStringList{"12345"};
        QTest::newRow("five decimals")
            << stx("0012345") << 9 << 2 << 0 << 7 << 0 << true << 5 << QStringList{"0.12345"};
        QTest::newRow("above five decimals the text stands")
            << stx("0012345") << 9 << 2 << 0 << 7 << 0 << true << 6 << QStringList{"0012345"};
        QTest::newRow("bytes before the first frame skipped")
            << QByteArray("xx") + stx("0012345") << 9 << 2 << 0 << 7 << 0 << true << 3
            << QStringList{"12.345"};
        QTest::newRow("several frames") << stx("0012345") + stx("0012346") << 9 << 2 << 0 << 7 << 0 << true
                                        << 3 << QStringList{"12.345", "12.346"};
        QTest::newRow("unreadable first frame skipped, not taken as 0")
            << stx("00?2345") + stx("0012345") << 9 << 2 << 0 << 7 << 0 << true << 3 << QStringList{"12.345"};
        QTest::newRow("unreadable later frame skipped")
            << stx("0012345") + stx("0012X45") + stx("0012346") << 9 << 2 << 0 << 7 << 0 << true << 3
            << QStringList{"12.345", "12.346"};
        QTest::newRow("inner blanks and NULs removed")
            << stx(QByteArray("+ 12\0"
                              "345",
                              8))
            << 10 << 2 << 0 << 8 << 0 << true << 3 << QStringList{"12.345"};
        QTest::newRow("NULs around the value trimmed")
            << stx(QByteArray("\0\0"
                              "12345",
                              7))
            << 9 << 2 << 0 << 7 << 0 << true << 0 << QStringList{"12345"};
        QTest::newRow("negative") << stx("-012000") << 9 << 2 << 0 << 7 << 0 << true << 0
                                  << QStringList{"-12000"};
        QTest::newRow("minus zero reads as zero")
            << stx("-000000") << 9 << 2 << 0 << 7 << 0 << true << 3 << QStringList{"0.000"};
        QTest::newRow("escape start byte by default")
            << QByteArray("\x1b"
                          "0012000")
            << 8 << 27 << 0 << 7 << 0 << true << 0 << QStringList{"12000"};
        QTest::newRow("unknown storage takes no characters")
            << stx("0012345") << 9 << 2 << 0 << 7 << 2 << true << 3 << QStringList{};
        // A value byte equal to the start byte lies inside the skipped part of the frame.
        QTest::newRow("start byte inside a frame starts none")
            << bytes({0x02, 0x20, 0x20, 0x00, 0x02, 0x00, 0x02, 0x20, 0x20, 0x01, 0x23, 0x45}) << 4 << 2 << 2
            << 3 << 1 << true << 3 << QStringList{"0.200", "12.345"};
        QTest::newRow("start byte inside a frame, frame length known")
            << bytes({0x02, 0x20, 0x20, 0x00, 0x02, 0x00, 0x02, 0x20, 0x20, 0x01, 0x23, 0x45}) << 6 << 2 << 2
            << 3 << 1 << true << 3 << QStringList{"0.200", "12.345"};
        QTest::newRow("next start byte not at the frame's distance")
            << stx("0012345") + "x" + stx("0012346") << 9 << 2 << 0 << 7 << 0 << true << 3
            << QStringList{"12.346"};
        QTest::newRow("packed decimal in order") << bytes({0x02, 0x01, 0x23, 0x45, 0x03}) << 5 << 2 << 0 << 3
                                                 << 1 << true << 0 << QStringList{"12345"};
        QTest::newRow("packed decimal lowest byte first")
            << bytes({0x02, 0x45, 0x23, 0x01, 0x03}) << 5 << 2 << 0 << 3 << 1 << false << 0
            << QStringList{"12345"};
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
            << QByteArray("=543.210-") << 9 << int('=') << 0 << 8 << 0 << false << 3
            << QStringList{"-12.345"};
        // The check characters are the XOR of the eleven bytes before them.
        QTest::newRow("WG seven characters kg two check characters CR LF")
            << QByteArray("WG  12340kg28\r\n") << 15 << int('W') << 1 << 7 << 0 << true << 0
            << QStringList{"12340"};
        QTest::newRow("WG as an indicator sends it")
            << QByteArray::fromHex("5747303034 2E3133396B67 3344 0D0A") << 15 << int('W') << 1 << 7 << 0
            << true << 3 << QStringList{"4.139"};
        QTest::newRow("WG with a point") << QByteArray("WG 1234.5kg23\r\nWG 1234.5kg23\r\n") << 15 << int('W')
                                         << 1 << 7 << 0 << true << 1 << QStringList{"1234.5", "1234.5"};
        QTest::newRow("WG check characters wrong")
            << QByteArray("WG  12340kg29\r\nWG  12340kg28\r\n") << 15 << int('W') << 1 << 7 << 0 << true << 0
            << QStringList{"12340"};
        QTest::newRow("WG with an 8-bit sum is no frame")
            << QByteArray("WG  12340kgAA\r\n") << 15 << int('W') << 1 << 7 << 0 << true << 0 << QStringList{};
        // The sign byte before packed digits: 2D plus, 2E minus, anything else no sign.
        QTest::newRow("signed packed, 2D is plus") << QByteArray::fromHex("022D00701503") << 6 << 2 << 1 << 3
                                                   << 1 << true << 2 << QStringList{"70.15"};
        QTest::newRow("signed packed, 2E is minus") << QByteArray::fromHex("022E01200003") << 6 << 2 << 1 << 3
                                                    << 1 << true << 0 << QStringList{"-12000"};
        QTest::newRow("signed packed, another byte carries no sign")
            << QByteArray::fromHex("022B00701503") << 6 << 2 << 1 << 3 << 1 << true << 2
            << QStringList{"70.15"};
        QTest::newRow("STX check characters wrong")
            << signedFrame("+0120000").replace(9, 1, "F") + signedFrame("+0120200") << 12 << 2 << 0 << 7 << 0
            << true << 0 << QStringList{"12020"};
        QTest::newRow("Toledo negative by its status byte")
            << IndicatorFrames::encode(IndicatorFrames::Format::Toledo, -1000, 0) << 18 << 2 << 3 << 6 << 0
            << true << 0 << QStringList{"-1000"};
        QTest::newRow("Toledo tared at minus 12000")
            << IndicatorFrames::encode(IndicatorFrames::Format::Toledo, -12000, 0).repeated(2) << 18 << 2 << 3
            << 6 << 0 << true << 0 << QStringList{"-12000", "-12000"};
        QTest::newRow("Toledo out of range is no reading")
            << IndicatorFrames::encodeNoWeight(IndicatorFrames::Format::Toledo,
                                               IndicatorFrames::NoWeight::Overload)
            << 18 << 2 << 3 << 6 << 0 << true << 0 << QStringList{};
        QTest::newRow("Toledo status bytes six digits")
            << QByteArray("\x02\x21\x20\x20"
                          "012000"
                          "000000"
                          "\r\x4d")
            << 18 << 2 << 3 << 6 << 0 << true << 0 << QStringList{"12000"};
        QTest::newRow("Toledo two frames")
            << QByteArray("\x02\x21\x20\x20"
                          "012000"
                          "000000"
                          "\r\x4d"
                          "\x02\x21\x20\x20"
                          "012020"
                          "000000"
                          "\r\x4b")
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
        const FrameFormat f = FrameFormat{uint8_t(receiveNumber), uint8_t(startTag),    uint8_t(spaceNumber),
                                          uint8_t(validNumber),   uint8_t(storeFormat), serial}
                                  .withKnownTrailer();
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

    void streamReadsTheSentWeights_data()
    {
        QTest::addColumn<QString>("format");
        for (const QString &name : IndicatorFrames::formatNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    // The stream cut at every offset (a port opened mid-frame) and fed in random pieces (reads that fall
    // anywhere) yields exactly the weights sent, nothing else.
    void streamReadsTheSentWeights()
    {
        QFETCH(QString, format);
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        const FrameFormat f = IndicatorFrames::frameFormat(kind);
        const Sent sent = sentStream(kind, 3);

        for (int from = 0; from < sent.stream.size(); ++from) {
            FrameStream whole(f);
            QCOMPARE(readToTheEnd(whole, {sent.stream.mid(from)}), expectedFrom(sent, from, f));

            FrameStream bytewise(f);
            QList<QByteArray> bytes;
            for (int i = from; i < sent.stream.size(); ++i)
                bytes << sent.stream.mid(i, 1);
            QCOMPARE(readToTheEnd(bytewise, bytes), expectedFrom(sent, from, f));
        }

        QRandomGenerator random(20200);
        for (int round = 0; round < 200; ++round) {
            const int from = int(random.bounded(f.frameLength() * 2));
            QList<QByteArray> pieces;
            for (int at = from; at < sent.stream.size();) {
                const int size = 1 + int(random.bounded(f.frameLength() * 3));
                pieces << sent.stream.mid(at, size);
                at += size;
            }
            FrameStream stream(f);
            QCOMPARE(readToTheEnd(stream, pieces), expectedFrom(sent, from, f));
        }
    }

    // Two positions that both fit every frame in view are told apart only by what follows; until then
    // nothing is read, and the backlog stays bounded.
    void ambiguousStreamWaitsForTheBytesThatDecide()
    {
        // Packed 10203 lowest byte first: 02 03 02 01 03. Read from its third byte, "02 01 03 02 03" fits
        // too.
        const FrameFormat f = IndicatorFrames::frameFormat(IndicatorFrames::Format::Packed);
        const QByteArray standing =
            IndicatorFrames::encode(IndicatorFrames::Format::Packed, 10203, 0).repeated(40);
        FrameStream stream(f);
        QCOMPARE(readAll(stream, {standing}), QStringList{});
        QVERIFY(stream.buffered() <= (FrameStream::SyncFrames + 1) * f.frameLength());
        const QByteArray empty = IndicatorFrames::encode(IndicatorFrames::Format::Packed, 0, 0)
                                     .repeated(FrameStream::SyncFrames + 1);
        const QStringList readings = readAll(stream, {empty});
        QVERIFY(!readings.isEmpty());
        for (const QString &r : readings)
            QVERIFY2(r == QLatin1String("10203") || r == QLatin1String("0"), qPrintable(r));
        QCOMPARE(readings.last(), QStringLiteral("0"));
    }

    // An 18-byte frame polled every 15 ms at 9600 baud comes in pieces of about 14 bytes.
    void framesLongerThanOneReadAreRead()
    {
        const FrameFormat f = IndicatorFrames::frameFormat(IndicatorFrames::Format::Toledo);
        const QByteArray line =
            IndicatorFrames::encode(IndicatorFrames::Format::Toledo, 32000, 0).repeated(6);
        QList<QByteArray> polls;
        for (int at = 0; at < line.size(); at += 14)
            polls << line.mid(at, 14);
        FrameStream stream(f);
        QCOMPARE(readAll(stream, polls), QStringList(6, QStringLiteral("32000")));
    }

    // Every weight an indicator of 60 t shows, in both packed orders, read where the line is taken up:
    // right, or not at all until the frames tell, never a weight the frames do not hold.
    void everyPackedWeightReadWhereTakenUp_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("lowest byte first") << "packed";
        QTest::newRow("highest byte first") << "packed-forward";
    }

    void everyPackedWeightReadWhereTakenUp()
    {
        QFETCH(QString, format);
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        const FrameFormat f = IndicatorFrames::frameFormat(kind);
        const int length = f.frameLength();
        QStringList unread;
        for (int w = 0; w <= 60000; ++w) {
            QRandomGenerator random(quint32(w) + 1);
            // Two seconds of a vehicle standing at ten frames a second, with a pause as long as the frame
            // (1200 baud leaves more).
            const QByteArray frames = IndicatorFrames::encode(kind, w, 0).repeated(20);
            const QString expected = QString::number(w);
            const int gap = length;
            const QList<Read> reads = lineReads(frames, length, gap, int(random.bounded(length)), random);
            FrameStream stream(f);
            const QStringList readings = readAll(stream, reads, 0);
            for (const QString &r : readings) {
                if (r != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 read as %2").arg(w).arg(r)));
            }
            if (readings.isEmpty())
                unread << expected;
        }
        QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char(' '))));
    }

    // A steady stream whose two positions both fit: reads that merely end at one position's frame ends
    // (a line sending back to back, polled in step with its frames), and the end of the stream, decide
    // nothing; the line's pauses, seen at one position's frame starts read after read, do.
    void pausesDecideBetweenTwoPositions_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("weight");
        for (const int w : {203, 20300, 20350, 10203, 30203})
            QTest::addRow("packed %d", w) << "packed" << w;
        for (const int w : {302, 10302, 20302, 30203})
            QTest::addRow("packed-forward %d", w) << "packed-forward" << w;
    }
    void pausesDecideBetweenTwoPositions()
    {
        QFETCH(QString, format);
        QFETCH(int, weight);
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        const FrameFormat f = IndicatorFrames::frameFormat(kind);
        const QByteArray frame = IndicatorFrames::encode(kind, weight, 0);
        for (int from = 0; from < frame.size(); ++from) {
            const QByteArray line = frame.repeated(40).mid(from);
            FrameStream polled(f);
            QList<Read> reads;
            for (int at = 0; at < line.size(); at += int(frame.size()))
                reads << Read{line.mid(at, frame.size()), {}};
            QCOMPARE(readAll(polled, reads, 0), QStringList{});
            QVERIFY(polled.undecided());
            QVERIFY(polled.finish().empty());

            // Frames with a pause before each, read one or two at a time from wherever the line was
            // taken up.
            FrameStream paused(f);
            QList<Read> pausedReads{Read{frame.mid(from), {}}};
            for (int i = 0; i < 20; ++i)
                pausedReads << Read{frame.repeated(1 + i % 2), {0}};
            const QStringList readings = readAll(paused, pausedReads, 0);
            QVERIFY2(!readings.isEmpty(), qPrintable(QString::number(from)));
            QCOMPARE(QSet<QString>(readings.begin(), readings.end()), QSet<QString>{QString::number(weight)});
        }
    }

    // Pauses seen before bytes were lost or added say nothing of the frames after them. A port just
    // opened: a pause before each of a few frames (too few to decide), then a few stray bytes right after
    // a pause, then frames again. For one count of stray bytes the earlier pauses stand just where the
    // second place of the frames after them begins; only pauses after the stray bytes may decide.
    void pausesBeforeStrayBytesDecideNothingAfterThem_data() { pausesDecideBetweenTwoPositions_data(); }
    void pausesBeforeStrayBytesDecideNothingAfterThem()
    {
        QFETCH(QString, format);
        QFETCH(int, weight);
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        const FrameFormat f = IndicatorFrames::frameFormat(kind);
        const QByteArray frame = IndicatorFrames::encode(kind, weight, 0);
        for (int stray = 1; stray < frame.size(); ++stray) {
            QList<Read> reads;
            for (int i = 0; i < FrameStream::PauseVotes - 2; ++i)
                reads << Read{frame, {0}};
            reads << Read{QByteArray(stray, char(0xE6)) + frame.repeated(2), {0, stray + int(frame.size())}};
            for (int i = 0; i < 4; ++i)
                reads << Read{frame, {}};
            for (int i = 0; i < 2 * FrameStream::PauseVotes; ++i)
                reads << Read{frame, {0}};
            FrameStream stream(f);
            const QStringList readings = readAll(stream, reads, 0);
            QVERIFY2(!readings.isEmpty() && QSet<QString>(readings.begin(), readings.end()) ==
                                                QSet<QString>{QString::number(weight)},
                     qPrintable(QStringLiteral("%1 stray bytes: %2").arg(stray).arg(readings.join(','))));
        }
    }

    // In step on a line with pauses, a glitch over the end of one frame and the start of the next takes
    // or doubles as many bytes as lie between the two places that fit a steady weight: every frame after
    // it still fits the old place, which now reads the other reading. The frame before standing at the
    // other place tells that the frames moved; the other reading is never read, and the pauses after the
    // glitch take the weight up again.
    void glitchOverAFrameEndNeverMovesTheReading_data() { pausesDecideBetweenTwoPositions_data(); }
    void glitchOverAFrameEndNeverMovesTheReading()
    {
        QFETCH(QString, format);
        QFETCH(int, weight);
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        const FrameFormat f = IndicatorFrames::frameFormat(kind);
        const QByteArray frame = IndicatorFrames::encode(kind, weight, 0);
        const int length = int(frame.size());
        // What the other places that fit the steady frames read.
        QSet<QString> others;
        const QByteArray steady = frame.repeated(3);
        for (int r = 1; r < length; ++r) {
            Reading reading;
            if (steady.at(r) == frame.at(0) &&
                FrameParser::decodeFrame(reinterpret_cast<const uchar *>(steady.constData()) + r, f, 0,
                                         reading))
                others << reading.toString();
        }
        QVERIFY(!others.isEmpty());
        for (const bool lost : {true, false}) {
            for (int n = 1; n < length; ++n) {
                for (int a = 0; a <= n; ++a) {
                    QList<QByteArray> frames(12, frame);
                    QByteArray end = frame;
                    QByteArray start = frame;
                    if (lost) {
                        end.chop(a);
                        start.remove(0, n - a);
                    } else {
                        end += frame.right(a);
                        start.prepend(frame.left(n - a));
                    }
                    frames << end << start << QList<QByteArray>(30, frame);
                    // A pause before each frame, reads of one or two frames.
                    QList<Read> reads;
                    for (int i = 0; i < frames.size(); i += 1 + i % 2) {
                        Read read{frames.at(i), {0}};
                        if (i % 2 == 1 && i + 1 < frames.size()) {
                            read.pauses << int(read.bytes.size());
                            read.bytes += frames.at(i + 1);
                        }
                        reads << read;
                    }
                    FrameStream stream(f);
                    const QStringList readings = readAll(stream, reads, 0);
                    const QString where = QStringLiteral("%1 %2 bytes (%3 of the first frame): %4")
                                              .arg(lost ? QStringLiteral("lost") : QStringLiteral("doubled"))
                                              .arg(n)
                                              .arg(a)
                                              .arg(readings.join(','));
                    QVERIFY2(!readings.isEmpty() && readings.last() == QString::number(weight),
                             qPrintable(where));
                    for (const QString &r : readings)
                        QVERIFY2(!others.contains(r), qPrintable(where));
                }
            }
        }
    }

    // Pauses that fall anywhere (a line whose adapter delivers it in packets) never decide.
    void scatteredPausesDecideNothing()
    {
        const FrameFormat f = IndicatorFrames::frameFormat(IndicatorFrames::Format::Packed);
        const QByteArray line =
            IndicatorFrames::encode(IndicatorFrames::Format::Packed, 10203, 0).repeated(400);
        QRandomGenerator random(10203);
        FrameStream stream(f);
        QList<Read> reads;
        for (int at = 0; at < line.size();) {
            const int size = 1 + int(random.bounded(16));
            reads << Read{line.mid(at, size), {0}};
            at += size;
        }
        QCOMPARE(readAll(stream, reads, 0), QStringList{});
        QVERIFY(stream.undecided());
    }

    void checkedFormatsNeverMisread_data()
    {
        QTest::addColumn<QString>("format");
        for (const IndicatorFrames::Format kind : IndicatorFrames::allFormats()) {
            if (IndicatorFrames::frameFormat(kind).hasCheckCharacters())
                QTest::newRow(qPrintable(IndicatorFrames::formatName(kind)))
                    << IndicatorFrames::formatName(kind);
        }
    }

    // Every single bit flipped in every byte of a frame, and random noise between and inside frames:
    // where the layout carries check characters, no reading is ever one the indicator did not send.
    void checkedFormatsNeverMisread()
    {
        QFETCH(QString, format);
        const IndicatorFrames::Format kind = *IndicatorFrames::formatByName(format);
        const FrameFormat f = IndicatorFrames::frameFormat(kind);
        const QSet<QString> sent{QStringLiteral("20200"), QStringLiteral("12345")};
        const QByteArray good = IndicatorFrames::encode(kind, 20200, 0);
        const QByteArray other = IndicatorFrames::encode(kind, 12345, 0);
        for (int byte = 0; byte < good.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray flipped = good;
                flipped[byte] = char(flipped.at(byte) ^ (1 << bit));
                const QByteArray stream = good + good + flipped + other + good;
                for (int from = 0; from < stream.size(); from += 3) {
                    FrameStream s(f);
                    const QStringList readings = readAll(s, {stream.mid(from)}, 0);
                    for (const QString &r : readings)
                        QVERIFY2(sent.contains(r),
                                 qPrintable(QStringLiteral("byte %1 bit %2: %3").arg(byte).arg(bit).arg(r)));
                }
            }
        }
        QRandomGenerator random(42);
        for (int round = 0; round < 2000; ++round) {
            QByteArray stream;
            for (int i = 0; i < 8; ++i) {
                stream += random.bounded(2) ? good : other;
                QByteArray noise(int(random.bounded(4)), '\0');
                for (char &c : noise)
                    c = char(random.bounded(256));
                stream.insert(int(random.bounded(stream.size())), noise);
            }
            FrameStream s(f);
            for (const QString &r : readAll(s, lineReads(stream, f.frameLength(), 3, 0, random), 0))
                QVERIFY2(sent.contains(r), qPrintable(r));
        }
    }

    void singleByteDamageRecovered_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<FrameFormat>("layout");
        QTest::addColumn<QString>("reading");
        for (const IndicatorFrames::Format kind : IndicatorFrames::allFormats())
            QTest::newRow(qPrintable(IndicatorFrames::formatName(kind)))
                << IndicatorFrames::encode(kind, 20200, 0) << IndicatorFrames::frameFormat(kind) << "20200";
        // "ww", the value, "kg", CR LF under StartTag "w": the second "w" is no start.
        QTest::newRow("ww kg") << QByteArray("ww0020200kg\r\n") << FrameFormat{13, 'w', 1, 7, 0, true}
                               << "20200";
    }

    // One byte lost, doubled or changed at every offset of a frame: the frames after it are read again
    // within a few frames, whatever reads they arrive in.
    void singleByteDamageRecovered()
    {
        QFETCH(QByteArray, frame);
        QFETCH(FrameFormat, layout);
        QFETCH(QString, reading);
        const int length = layout.frameLength();
        QCOMPARE(int(frame.size()), length);
        // In step before the damage.
        constexpr int Before = FrameStream::SyncFrames + 1;
        constexpr int After = 10;
        constexpr int WithinFrames = 3;
        for (const Damage damage : {Damage::Lost, Damage::Added, Damage::Changed}) {
            for (int offset = 0; offset < length; ++offset) {
                const QByteArray stream =
                    damaged(frame.repeated(Before + 1 + After), Before * length + offset, damage);
                QRandomGenerator random{quint32(offset) + 1};
                FrameStream s(layout);
                QStringList readings;
                int lastWrong = -1;
                for (const QString &r : readAll(s, lineReads(stream, length, length, 0, random), 0)) {
                    readings << r;
                    if (r != reading)
                        lastWrong = int(readings.size());
                }
                const QString where = QStringLiteral("damage %1 at %2: %3")
                                          .arg(int(damage))
                                          .arg(offset)
                                          .arg(readings.join(QLatin1Char(',')));
                // Without check characters a damaged frame can look like a good one (a changed digit, a
                // doubled byte where the end byte follows); only the frames at the damage may read wrong.
                if (layout.hasCheckCharacters())
                    QVERIFY2(lastWrong < 0, qPrintable(where));
                else
                    QVERIFY2(lastWrong <= Before + 2, qPrintable(where));
                QVERIFY2(readings.size() >= Before + After - WithinFrames, qPrintable(where));
            }
        }
    }

    // Overload and dashes after a reading: frames that hold no number, each told by what it shows.
    void framesWithoutANumberAreNoWeight()
    {
        for (const IndicatorFrames::Format kind : IndicatorFrames::allFormats()) {
            const FrameFormat f = IndicatorFrames::frameFormat(kind);
            for (const auto shown :
                 {IndicatorFrames::NoWeight::Overload, IndicatorFrames::NoWeight::Dashes}) {
                const QByteArray noWeight = IndicatorFrames::encodeNoWeight(kind, shown);
                const QByteArray stream =
                    IndicatorFrames::encode(kind, 20200, 0).repeated(3) + noWeight.repeated(4);
                FrameStream s(f);
                QStringList readings;
                QStringList shownTexts;
                for (const uchar *frame : s.feed(stream)) {
                    Reading r;
                    if (FrameParser::decodeFrame(frame, f, 0, r))
                        readings << r.toString();
                    else
                        shownTexts << FrameParser::noWeightText(frame, f);
                }
                const QString name = IndicatorFrames::formatName(kind);
                QCOMPARE(readings, QStringList(3, QStringLiteral("20200")));
                // The newest no-weight frame waits for its successor where the layout has no end byte.
                QVERIFY2(shownTexts.size() >= 3, qPrintable(name));
                const bool packed = f.StoreFormat == 1;
                const QString expected = shown == IndicatorFrames::NoWeight::Overload && !packed
                                             ? FrameParser::kOverloadText
                                             : FrameParser::kNoNumberText;
                QCOMPARE(shownTexts.first(), expected);
            }
        }
    }

    void valueTextMustBeANumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("reading"); // empty: no reading
        QTest::newRow("digits") << "0012000" << 0 << "12000";
        QTest::newRow("sign and point") << "-12.5" << 2 << "-12.50";
        QTest::newRow("plus sign") << "+012000" << 0 << "12000";
        QTest::newRow("point last") << "12." << 1 << "12.0";
        QTest::newRow("point first") << ".5" << 1 << "0.5";
        QTest::newRow("more decimals than shown are rounded") << "12.346" << 2 << "12.35";
        QTest::newRow("small value scaled") << "5" << 3 << "0.005";
        QTest::newRow("exponent") << "1E5" << 0 << "";
        QTest::newRow("lower-case exponent") << "1e5" << 0 << "";
        QTest::newRow("hexadecimal") << "0x1A" << 0 << "";
        QTest::newRow("inf") << "inf" << 0 << "";
        QTest::newRow("nan") << "nan" << 0 << "";
        QTest::newRow("two points") << "1.2.3" << 0 << "";
        QTest::newRow("sign inside") << "12-5" << 0 << "";
        QTest::newRow("sign alone") << "-" << 0 << "";
        QTest::newRow("point alone") << "." << 0 << "";
        QTest::newRow("comma") << "12,5" << 0 << "";
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("above five decimals still a number") << "1E5" << 6 << "";
    }

    void valueTextMustBeANumber()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, reading);
        const std::optional<QString> got = FrameParser::convertReading(text, decimals);
        QCOMPARE(got.value_or(QString()), reading);
    }

    void packedExponentNibbleIsNoReading()
    {
        // 01 E5 in packed decimal would read "01E5", a number in exponent form.
        const FrameFormat f{5, 2, 0, 3, 1, true};
        QCOMPARE(FrameParser::parseChunk(bytes({0x02, 0x00, 0x01, 0xE5, 0x03}).repeated(3), f, 0),
                 QStringList{});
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

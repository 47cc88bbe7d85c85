#include "platform/inifile.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

// The INI layer must read stations' files as Windows does and write them back without disturbing
// anything it did not change: other keys, comments, order, encoding.
class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void gbkFileRoundTripsUnchanged()
    {
        const QString text =
            QStringLiteral("; 本站参数\r\n[DB]\r\nServerName=中心服务器\r\n主控机=2\r\n"
                           "dptb=LocDB\\LocDB.mdb\r\n\r\n[ThisSoft]\r\nSoftNo=1\r\n网站=www.example.cn\r\n");
        const QByteArray gbk = TextCodec::toGbk(text);
        QVERIFY(!TextCodec::isValidUtf8(gbk));
        const QString path = write(QStringLiteral("gbk.ini"), gbk);

        IniFile ini(path);
        QVERIFY(ini.isGbk());
        QCOMPARE(ini.readString(QStringLiteral("db"), QStringLiteral("SERVERNAME")),
                 QStringLiteral("中心服务器"));
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("主控机")), QStringLiteral("2"));
        QCOMPARE(ini.readString(QStringLiteral("ThisSoft"), QStringLiteral("网站")),
                 QStringLiteral("www.example.cn"));
        QVERIFY(ini.save());
        QCOMPARE(read(path), gbk);

        // Changing one value leaves every other byte where it was, still in GBK.
        ini.writeString(QStringLiteral("DB"), QStringLiteral("主控机"), QStringLiteral("1"));
        QVERIFY(ini.save());
        QString expected = text;
        expected.replace(QStringLiteral("主控机=2"), QStringLiteral("主控机=1"));
        QCOMPARE(read(path), TextCodec::toGbk(expected));
    }

    // A file with a byte-order mark stays UTF-8 with its mark, new keys included; the lines that were
    // there keep their own line ends.
    void utf8FileWithMarkStaysUtf8AndNewKeysJoinTheirSection()
    {
        const QString path = write(QStringLiteral("utf8.ini"),
                                   "\xEF\xBB\xBF" + QStringLiteral("[A]\nx=甲\n\n[B]\ny=2\n").toUtf8());
        IniFile ini(path);
        QVERIFY(!ini.isGbk());
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("甲"));
        ini.writeString(QStringLiteral("a"), QStringLiteral("联系人"), QStringLiteral("张三"));
        ini.writeString(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("3"));
        QVERIFY(ini.save());
        QCOMPARE(read(path),
                 "\xEF\xBB\xBF" +
                     QStringLiteral("[A]\nx=甲\n联系人=张三\r\n\n[B]\ny=2\n\r\n[C]\r\nz=3\r\n").toUtf8());
    }

    // GBK text whose bytes also form valid UTF-8 ("站一" is D5 BE D2 BB: two two-byte UTF-8 sequences)
    // must still be read as the GBK the station wrote.
    void gbkThatIsAlsoValidUtf8IsReadAsGbk()
    {
        const QByteArray gbk = TextCodec::toGbk(QStringLiteral("[DB]\r\nSoftName=站一\r\n"));
        QVERIFY(TextCodec::isValidUtf8(gbk));
        const QString path = write(QStringLiteral("LocPara.ini"), gbk);
        IniFile ini(path);
        QVERIFY(ini.isGbk());
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("SoftName")), QStringLiteral("站一"));
        // A new key goes in as GBK beside the old bytes, which stay as they were.
        ini.writeString(QStringLiteral("DB"), QStringLiteral("主控机"), QStringLiteral("1"));
        QVERIFY(ini.save());
        QCOMPARE(read(path), TextCodec::toGbk(QStringLiteral("[DB]\r\nSoftName=站一\r\n主控机=1\r\n")));
    }

    void valuesAreNotTrimmedAndBadIntegersFallBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("blanks around") << " 7 " << 7;
        QTest::newRow("text") << "abc" << 99;
        QTest::newRow("empty") << "" << 99;
        QTest::newRow("hex") << "0x1B" << 27;
    }

    void valuesAreNotTrimmedAndBadIntegersFallBack()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        const QString path = write(QStringLiteral("int.ini"), ("[S]\r\nk=" + stored + "\r\n").toUtf8());
        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k")), stored);
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("k"), 99), expected);
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("missing"), 99), 99);
    }

    // A station file is read in the encoding it was saved in, and the bytes of every line the program
    // does not change stay as they were; the changed line is written in the same encoding.
    void readInItsOwnEncodingAndUntouchedLinesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("gbk");
        const auto utf8 = [](const char *text) { return QString::fromUtf8(text).toUtf8(); };
        const auto gbk = [](const char *text) { return TextCodec::toGbk(QString::fromUtf8(text)); };
        QTest::newRow("UTF-8 without mark, as editors save it")
            << utf8("[DB]\nSoftName=一号磅\n主控机=2\n; 备注 ☺\n")
            << utf8("[DB]\nSoftName=一号磅\n主控机=1\r\n; 备注 ☺\n") << false;
        QTest::newRow("UTF-8 with mark")
            << QByteArray("\xEF\xBB\xBF") + utf8("[DB]\r\nSoftName=一号磅\r\n主控机=2\r\n")
            << QByteArray("\xEF\xBB\xBF") + utf8("[DB]\r\nSoftName=一号磅\r\n主控机=1\r\n") << false;
        QTest::newRow("GBK") << gbk("[DB]\r\nSoftName=一号磅\r\n主控机=2\r\n")
                             << gbk("[DB]\r\nSoftName=一号磅\r\n主控机=1\r\n") << true;
        // A four-byte GB18030 code in a comment is no GBK, but it is not the program's to rewrite.
        QTest::newRow("GB18030 bytes in an untouched line")
            << gbk("[DB]\r\n; 备注 ") + TextCodec::toGbk(QStringLiteral("😀")) +
                   gbk("\r\nSoftName=一号磅\r\n主控机=2\r\n")
            << gbk("[DB]\r\n; 备注 ") + TextCodec::toGbk(QStringLiteral("😀")) +
                   gbk("\r\nSoftName=一号磅\r\n主控机=1\r\n")
            << true;
        QTest::newRow("last line without line end")
            << gbk("[DB]\nSoftName=一号磅\n主控机=2") << gbk("[DB]\nSoftName=一号磅\n主控机=1\r\n") << true;
    }

    void readInItsOwnEncodingAndUntouchedLinesKeepTheirBytes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, gbk);
        const QString path = write(QStringLiteral("LocPara.ini"), before);
        IniFile ini(path);
        QVERIFY(!ini.isUnreadable());
        QCOMPARE(ini.isGbk(), gbk);
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("主控机")), QStringLiteral("2"));
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("SoftName")), QStringLiteral("一号磅"));
        QVERIFY(ini.save());
        QCOMPARE(read(path), before);
        QVERIFY(ini.writeString(QStringLiteral("DB"), QStringLiteral("主控机"), QStringLiteral("1")));
        QVERIFY(ini.save());
        QCOMPARE(read(path), after);
    }

    // Without Chinese in it, UTF-8 with accented letters is still UTF-8 (its bytes are also valid GBK).
    void utf8WithAccentedLettersIsUtf8()
    {
        const QString path = write(QStringLiteral("latin.ini"),
                                   QStringLiteral("[ThisSoft]\r\nContact=Café Müller\r\n").toUtf8());
        IniFile ini(path);
        QVERIFY(!ini.isGbk());
        QCOMPARE(ini.readString(QStringLiteral("ThisSoft"), QStringLiteral("Contact")),
                 QStringLiteral("Café Müller"));
    }

    // Bytes that are neither UTF-8 nor GBK: the file is refused with its name and never written over.
    void aFileInNoKnownEncodingIsRefusedAndKept()
    {
        const QByteArray bytes = QByteArray("[DB]\r\nSoftName=\xFF\xFE\x80\x81\r\n主控机=1\r\n");
        const QString path = write(QStringLiteral("LocPara.ini"), bytes);
        IniFile ini;
        QVERIFY(!ini.load(path));
        QVERIFY(ini.isUnreadable());
        QVERIFY(ini.errorString().contains(path));
        QVERIFY(!ini.writeString(QStringLiteral("DB"), QStringLiteral("path"), QStringLiteral("x")) ||
                !ini.save());
        QVERIFY(
            !IniFile::writeValue(path, QStringLiteral("DB"), QStringLiteral("path"), QStringLiteral("x")));
        QCOMPARE(read(path), bytes);
    }

    // A value with a line break would put sections and keys of its own into the file; another control
    // character or half a character has no sure way back either.
    void aValueWithALineBreakIsRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("CR LF") << "C:\\db.mdb\r\n[Login]\r\nSuperUserName=x\r\nSuperUserPassword=pbkdf2";
        QTest::newRow("LF") << "a\nb";
        QTest::newRow("CR") << "a\rb";
        QTest::newRow("line break at the end") << "LocDB\\LocDB.mdb\r\n";
        QTest::newRow("control character") << "a\x01b";
        QTest::newRow("NUL") << QString(QStringLiteral("a%1b")).arg(QChar(0));
        QTest::newRow("DEL") << "a\x7F";
        QTest::newRow("half a character") << QString(QStringLiteral("a%1")).arg(QChar(0xD83D));
    }

    void aValueWithALineBreakIsRefusedAndNothingIsWritten()
    {
        QFETCH(QString, value);
        const QByteArray before = TextCodec::toGbk(QStringLiteral("[DB]\r\npath=\r\n主控机=2\r\n"));
        const QString path = write(QStringLiteral("LocPara.ini"), before);
        IniFile ini(path);
        QVERIFY(ini.writeString(QStringLiteral("DB"), QStringLiteral("主控机"), QStringLiteral("1")));
        QVERIFY(!ini.writeString(QStringLiteral("DB"), QStringLiteral("path"), value));
        QVERIFY(!IniFile::valueProblem(value).isEmpty());
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("path")), QString());
        QVERIFY(!ini.save());
        QVERIFY(ini.errorString().contains(QStringLiteral("path")));
        QCOMPARE(read(path), before);
        QVERIFY(!IniFile::writeValue(path, QStringLiteral("Login"), QStringLiteral("SuperUserName"), value));
        QCOMPARE(read(path), before);
    }

    // What the writer takes, the reader gives back whole, in every kind of station file: GBK characters,
    // those only GB18030 has (an emoji, a rare ideograph), the euro sign, accented letters, short names
    // whose GBK bytes are also UTF-8, blanks, tabs and the INI file's own signs. The file stays readable,
    // every other key keeps its value, and saving it again changes no byte.
    void everyValueReadsBackWhole_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("value");
        const QList<QPair<const char *, QByteArray>> files = {
            {"GBK", TextCodec::toGbk(QStringLiteral("[DB]\r\nServerName=中心服务器\r\n主控机=2\r\n"))},
            {"ASCII", QByteArray("[DB]\r\nServerName=local\r\ndbtype=2\r\n")},
            {"UTF-8", QStringLiteral("[DB]\nServerName=中心服务器\n主控机=2\n").toUtf8()},
            {"UTF-8 with mark",
             "\xEF\xBB\xBF" + QStringLiteral("[DB]\r\nServerName=中心服务器\r\n").toUtf8()},
            {"UTF-8 of Latin words", QStringLiteral("[DB]\nContact=Aë Müller\n").toUtf8()},
            {"new file", QByteArray()},
        };
        const QList<QPair<const char *, QString>> values = {
            {"GBK", QStringLiteral("一号磅")},
            {"euro", QStringLiteral("/data/出货€")},
            {"emoji", QStringLiteral("磅😀站")},
            {"GB18030 only", QStringLiteral("\U00020000㐀")},
            {"accents", QStringLiteral("Café")},
            {"GBK bytes that are UTF-8", QStringLiteral("A毛")},
            {"short name", QStringLiteral("叶石")},
            {"lone accent", QStringLiteral("é")},
            {"blanks and tab", QStringLiteral("  a\tb  ")},
            {"INI signs", QStringLiteral("[x]=y;z#")},
        };
        for (const auto &file : files)
            for (const auto &value : values)
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(file.first), QLatin1String(value.first))))
                    << file.second << value.second;
    }

    void everyValueReadsBackWhole()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, value);
        const QString path = m_dir.filePath(QStringLiteral("LocPara.ini"));
        QFile::remove(path);
        if (!before.isEmpty())
            write(QStringLiteral("LocPara.ini"), before);
        QHash<QString, QString> kept;
        {
            const IniFile old(path);
            for (const QString &section : old.sections())
                for (const QString &key : old.keys(section))
                    kept.insert(section + QLatin1Char('/') + key, old.readString(section, key));
        }
        IniFile ini(path);
        QVERIFY(IniFile::valueProblem(value, ini.isGbk()).isEmpty());
        QVERIFY(ini.writeString(QStringLiteral("DB"), QStringLiteral("path"), value));
        QVERIFY2(ini.save(), qPrintable(ini.errorString()));

        IniFile back(path);
        QVERIFY2(!back.isUnreadable(), qPrintable(back.errorString()));
        QCOMPARE(back.readString(QStringLiteral("DB"), QStringLiteral("path")), value);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            QCOMPARE(back.readString(it.key().section(QLatin1Char('/'), 0, 0),
                                     it.key().section(QLatin1Char('/'), 1)),
                     it.value());
        // Read and saved again, nothing moves; a second value goes in beside it.
        const QByteArray bytes = read(path);
        QVERIFY(back.save());
        QCOMPARE(read(path), bytes);
        QVERIFY(back.writeString(QStringLiteral("ThisSoft"), QStringLiteral("SoftName"), value));
        QVERIFY2(back.save(), qPrintable(back.errorString()));
        const IniFile twice(path);
        QCOMPARE(twice.readString(QStringLiteral("DB"), QStringLiteral("path")), value);
        QCOMPARE(twice.readString(QStringLiteral("ThisSoft"), QStringLiteral("SoftName")), value);
    }

    // An older program wrote € into a GBK file as the code page's byte 0x80: the file stays readable,
    // € and all, and the line keeps its byte when another key changes.
    void theOldEuroByteReads()
    {
        const QByteArray bytes = TextCodec::toGbk(QStringLiteral("[pdfile]\r\ncurrfilename=/data/出货")) +
                                 "\x80" + TextCodec::toGbk(QStringLiteral("/a.txt\r\n[DB]\r\n主控机=1\r\n"));
        const QString path = write(QStringLiteral("LocPara.ini"), bytes);
        IniFile ini(path);
        QVERIFY2(!ini.isUnreadable(), qPrintable(ini.errorString()));
        QCOMPARE(ini.readString(QStringLiteral("pdfile"), QStringLiteral("currfilename")),
                 QStringLiteral("/data/出货€/a.txt"));
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("主控机")), QStringLiteral("1"));
        QVERIFY(ini.writeString(QStringLiteral("DB"), QStringLiteral("主控机"), QStringLiteral("2")));
        QVERIFY(ini.save());
        QVERIFY(read(path).startsWith(bytes.left(bytes.indexOf("[DB]"))));
        QCOMPARE(IniFile(path).readString(QStringLiteral("DB"), QStringLiteral("主控机")),
                 QStringLiteral("2"));
    }

    // New bytes that would make a file read in the other encoding make it unmistakable instead: a GBK
    // file whose only Chinese is "A毛" (41 C3 AB, "Aë" in UTF-8) gets a GBK comment at its top, a UTF-8 file
    // that would read better as GBK its byte-order mark.
    void aFileIsNeverTippedIntoTheOtherEncoding()
    {
        const QString gbkPath = write(QStringLiteral("gbk.ini"), "[DB]\r\ndbtype=2\r\n");
        QVERIFY(IniFile::writeValue(gbkPath, QStringLiteral("DB"), QStringLiteral("path"),
                                    QStringLiteral("A毛")));
        QVERIFY(read(gbkPath).startsWith(TextCodec::toGbk(QStringLiteral("; 本文件以GBK编码保存\r\n[DB]"))));
        QVERIFY(IniFile(gbkPath).isGbk());

        const QString utf8Path = write(QStringLiteral("utf8.ini"), QStringLiteral("[S]\nx=Aë\n").toUtf8());
        QVERIFY(!IniFile(utf8Path).isGbk());
        QVERIFY(IniFile::writeValue(utf8Path, QStringLiteral("S"), QStringLiteral("y"), QStringLiteral("é")));
        QCOMPARE(read(utf8Path), "\xEF\xBB\xBF" + QStringLiteral("[S]\nx=Aë\ny=é\r\n").toUtf8());
        QCOMPARE(IniFile(utf8Path).readString(QStringLiteral("S"), QStringLiteral("x")),
                 QStringLiteral("Aë"));
    }

    void missingFileReadsDefaultsAndIsCreatedAsGbk()
    {
        const QString path = m_dir.filePath(QStringLiteral("new.ini"));
        IniFile ini(path);
        QVERIFY(!ini.existedOnLoad());
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("dbtype"), QStringLiteral("2")),
                 QStringLiteral("2"));
        ini.writeString(QStringLiteral("DB"), QStringLiteral("主控机"), QStringLiteral("1"));
        QVERIFY(ini.save());
        QCOMPARE(read(path), TextCodec::toGbk(QStringLiteral("[DB]\r\n主控机=1\r\n")));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"

#include "platform/inifile.h"
#include "platform/textcodec.h"

#include <QFile>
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

    // A value with a line break would put sections and keys of its own into the file.
    void aValueWithALineBreakIsRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("CR LF") << "C:\\db.mdb\r\n[Login]\r\nSuperUserName=x\r\nSuperUserPassword=pbkdf2";
        QTest::newRow("LF") << "a\nb";
        QTest::newRow("CR") << "a\rb";
        QTest::newRow("line break at the end") << "LocDB\\LocDB.mdb\r\n";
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

    // GBK has no code for an emoji: such a value is refused for a GBK file, and taken by a UTF-8 one.
    void aValueGbkCannotHoldIsRefusedForAGbkFile()
    {
        const QString emoji = QStringLiteral("一号磅😀");
        const QByteArray gbkBytes = TextCodec::toGbk(QStringLiteral("[ThisSoft]\r\nSoftName=一号磅\r\n"));
        const QString gbkPath = write(QStringLiteral("gbk.ini"), gbkBytes);
        IniFile gbk(gbkPath);
        QVERIFY(gbk.isGbk());
        QVERIFY(!gbk.writeString(QStringLiteral("ThisSoft"), QStringLiteral("SoftName"), emoji));
        QVERIFY(!gbk.save());
        QCOMPARE(read(gbkPath), gbkBytes);
        const QString newPath = m_dir.filePath(QStringLiteral("new-gbk.ini"));
        QVERIFY(!IniFile::writeValue(newPath, QStringLiteral("ThisSoft"), QStringLiteral("SoftName"), emoji));
        QVERIFY(!QFile::exists(newPath));

        const QString utf8Path =
            write(QStringLiteral("utf8.ini"), QStringLiteral("[ThisSoft]\r\nSoftName=一号磅\r\n").toUtf8());
        QVERIFY(IniFile::writeValue(utf8Path, QStringLiteral("ThisSoft"), QStringLiteral("SoftName"), emoji));
        QCOMPARE(read(utf8Path),
                 (QStringLiteral("[ThisSoft]\r\nSoftName=") + emoji + QStringLiteral("\r\n")).toUtf8());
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

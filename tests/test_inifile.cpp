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
        const QString text = QStringLiteral("; 本站参数\r\n[DB]\r\nServerName=中心服务器\r\n主控机=2\r\n"
                                            "dptb=LocDB\\LocDB.mdb\r\n\r\n[ThisSoft]\r\nSoftNo=1\r\n网站=www.example.cn\r\n");
        const QByteArray gbk = TextCodec::toGbk(text);
        QVERIFY(!TextCodec::isValidUtf8(gbk));
        const QString path = write(QStringLiteral("gbk.ini"), gbk);

        IniFile ini(path);
        QVERIFY(ini.isGbk());
        QCOMPARE(ini.readString(QStringLiteral("db"), QStringLiteral("SERVERNAME")), QStringLiteral("中心服务器"));
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("主控机")), QStringLiteral("2"));
        QCOMPARE(ini.readString(QStringLiteral("ThisSoft"), QStringLiteral("网站")), QStringLiteral("www.example.cn"));
        QVERIFY(ini.save());
        QCOMPARE(read(path), gbk);

        // Changing one value leaves every other byte where it was, still in GBK.
        ini.writeString(QStringLiteral("DB"), QStringLiteral("主控机"), QStringLiteral("1"));
        QVERIFY(ini.save());
        QString expected = text;
        expected.replace(QStringLiteral("主控机=2"), QStringLiteral("主控机=1"));
        QCOMPARE(read(path), TextCodec::toGbk(expected));
    }

    // Only a byte-order mark makes a file UTF-8; it stays UTF-8 with its mark, new keys included.
    void utf8FileWithMarkStaysUtf8AndNewKeysJoinTheirSection()
    {
        const QString path =
            write(QStringLiteral("utf8.ini"), "\xEF\xBB\xBF" + QStringLiteral("[A]\nx=甲\n\n[B]\ny=2\n").toUtf8());
        IniFile ini(path);
        QVERIFY(!ini.isGbk());
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("甲"));
        ini.writeString(QStringLiteral("a"), QStringLiteral("联系人"), QStringLiteral("张三"));
        ini.writeString(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("3"));
        QVERIFY(ini.save());
        QCOMPARE(read(path), "\xEF\xBB\xBF"
                                 + QStringLiteral("[A]\r\nx=甲\r\n联系人=张三\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nz=3\r\n")
                                       .toUtf8());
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

    void missingFileReadsDefaultsAndIsCreatedAsGbk()
    {
        const QString path = m_dir.filePath(QStringLiteral("new.ini"));
        IniFile ini(path);
        QVERIFY(!ini.existedOnLoad());
        QCOMPARE(ini.readString(QStringLiteral("DB"), QStringLiteral("dbtype"), QStringLiteral("2")), QStringLiteral("2"));
        ini.writeString(QStringLiteral("DB"), QStringLiteral("主控机"), QStringLiteral("1"));
        QVERIFY(ini.save());
        QCOMPARE(read(path), TextCodec::toGbk(QStringLiteral("[DB]\r\n主控机=1\r\n")));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"

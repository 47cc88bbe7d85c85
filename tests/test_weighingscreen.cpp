#include "frame/datamodule.h"
#include "frame/dmfrm.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/messagelayer.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "weighing/indicatorframes.h"
#include "weighing/readingstate.h"
#include "weighing/screensettings.h"
#include "weighing/weightcheckform.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

// Weighing on the real screen: readings taken into the entry, the entry saved as the first and the
// second pass of one record, and the automatic taking driven by an indicator on a serial line.
class TestWeighingScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    void exec(const QString &sql, const QVariantList &binds = {})
    {
        QVERIFY2(ExecSQLStr(sql, binds), qPrintable(sql));
    }
    void setCode(const QString &code, const QString &value) { m_folder->setSetting(code, value); }
    static QString first(const QString &sql, const QVariantList &binds = {})
    {
        return GetFirstFieldText(sql, binds);
    }
    static QLineEdit *edit(Tfmweight_check_bf &f, const char *name)
    {
        return f.findChild<QLineEdit *>(QLatin1String(name));
    }
    static void enterPlate(Tfmweight_check_bf &f, const QString &plate)
    {
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(plate);
        f.db_biahaoKeyDown(Qt::Key_Return);
    }
    static void click(Tfmweight_check_bf &f, const char *button)
    {
        if (auto *b = f.findChild<QPushButton *>(QLatin1String(button)))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            QTest::mouseClick(f.findChild<QToolButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    std::unique_ptr<Tfmweight_check_bf> openScreen()
    {
        auto form = std::make_unique<Tfmweight_check_bf>();
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the screen did not become the active window");
        MessageLayer::clearShown();
        return form;
    }

private slots:
    void init()
    {
        resetSharedState();
        resetScreenSettings();
        resetReadingStates();
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        m_folder->writeFile(QStringLiteral("ConfigFile.ini"), "[SysPort]\r\nPort=\r\nPort2=\r\n[SysSet]\r\nDecimal=0\r\n");
        destroySecondDataModule();
        createSecondDataModule();
        Shared().ScaleCount = QStringLiteral("1");
        Shared().CurOpNo = QStringLiteral("0042");
        Shared().CurOpName = QStringLiteral("张三");
        // The six weight fields are editable with right 105.
        exec(QStringLiteral("insert into t_meun_gn_t (允许, 代码, 操作员代码) values ('√', '105', ?)"), {Shared().CurOpNo});
        setCode(QStringLiteral("0404"), QStringLiteral("0"));
        setCode(QStringLiteral("0406"), QStringLiteral("2"));
        setCode(QStringLiteral("0409"), QStringLiteral("1"));
        setCode(QStringLiteral("0415"), QStringLiteral("2"));
        setCode(QStringLiteral("0416"), QStringLiteral("10057"));
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        destroySecondDataModule();
        m_folder.reset();
    }

    void twoPassesMakeOneRecord()
    {
        auto f = openScreen();
        enterPlate(*f, QStringLiteral("京A12345"));
        edit(*f, "Edit14")->setText(QStringLiteral("30000"));
        click(*f, "rb_qzl");
        QCOMPARE(edit(*f, "db_maozhong")->text().trimmed(), QStringLiteral("30000"));
        click(*f, "ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        QCOMPARE(f->LastSavedTicketNo, QStringLiteral("10057"));
        QVERIFY(edit(*f, "db_maozhong")->text().isEmpty()); // a fresh entry
        const QString time1 = first(QStringLiteral("select 称重时间1 from DICT_CZJL_first"));

        enterPlate(*f, QStringLiteral("京A12345"));
        QCOMPARE(edit(*f, "Edit42")->text(), QStringLiteral("10057"));
        edit(*f, "Edit14")->setText(QStringLiteral("12000"));
        click(*f, "rb_qzl");
        QCOMPARE(edit(*f, "db_pizhong")->text().trimmed(), QStringLiteral("12000"));
        QCOMPARE(edit(*f, "db_jinzhong")->text().trimmed(), QStringLiteral("18000"));
        click(*f, "ToolButton8");
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));

        QCOMPARE(first(QStringLiteral("select count(*) from DICT_CZJL_first")), QStringLiteral("1"));
        QCOMPARE(first(QStringLiteral("select 磅单号 from DICT_CZJL_first")), QStringLiteral("10057"));
        QCOMPARE(first(QStringLiteral("select 称重时间1 from DICT_CZJL_first")), time1);
        QCOMPARE(first(QStringLiteral("select 秤号2 from DICT_CZJL_first")), QStringLiteral("2#"));
        QCOMPARE(first(QStringLiteral("select 是否完成 from DICT_CZJL_first")), QStringLiteral("是"));
        QCOMPARE(first(QStringLiteral("select 净重 from DICT_CZJL_first")).toDouble(), 18000.0);
        QCOMPARE(first(QStringLiteral("select Infor from InforCode where Code='0416'")), QStringLiteral("10058"));
    }

    void keyUpRecomputesTheSettlementWeight()
    {
        auto f = openScreen();
        enterPlate(*f, QStringLiteral("京A12345"));
        edit(*f, "db_maozhong")->setText(QStringLiteral("32000"));
        edit(*f, "db_pizhong")->setText(QStringLiteral("12000"));
        QTest::keyClicks(edit(*f, "db_baozhuang"), QStringLiteral("30"));
        QCOMPARE(edit(*f, "db_jinzhong")->text().trimmed(), QStringLiteral("20000"));
        QCOMPARE(edit(*f, "db_jgzl")->text(), QStringLiteral("19970"));
    }

    void failedSaveKeepsTheEntry()
    {
        exec(QStringLiteral("create trigger refuse_weighing before insert on DICT_CZJL_first "
                            "begin select raise(abort, 'disk full'); end"));
        auto f = openScreen();
        enterPlate(*f, QStringLiteral("京A12345"));
        edit(*f, "Edit14")->setText(QStringLiteral("30000"));
        click(*f, "rb_qzl");
        click(*f, "ToolButton8");
        QCOMPARE(MessageLayer::shown().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("disk full")));
        QCOMPARE(edit(*f, "db_maozhong")->text().trimmed(), QStringLiteral("30000"));
        QCOMPARE(f->findChild<QComboBox *>(QStringLiteral("db_biahao"))->currentText(), QStringLiteral("京A12345"));
        QCOMPARE(first(QStringLiteral("select Infor from InforCode where Code='0416'")), QStringLiteral("10057"));
    }

    void secondIndicatorWithoutReading()
    {
        Shared().ScaleCount = QStringLiteral("2");
        auto f = openScreen();
        enterPlate(*f, QStringLiteral("京A12345"));
        edit(*f, "Edit17")->clear();
        f->MenuItem16Click();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("2#没有称重数据，请先称重!")});
    }

    // A vehicle stands on the scale, is taken and saved once, drives off and comes back.
    void automaticWeighingOverASerialLine()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
        QVERIFY2(QFileInfo::exists(sim), "indicator_sim is not built");
        setCode(QStringLiteral("5105"), QStringLiteral("2"));
        setCode(QStringLiteral("5101"), QStringLiteral("500"));
        setCode(QStringLiteral("5102"), QStringLiteral("200")); // compared as milliseconds
        const QString programEnd = m_folder->filePath(QStringLiteral("com1"));
        IndicatorFrames::frameFormat(IndicatorFrames::Format::Toledo).applyTo(dmFrm().ScalePort1);
        dmFrm().ScalePort1.Port = programEnd;
        dmFrm().ScalePort1.Protocl = QStringLiteral("9600,None,8,1");
        dmFrm().ScalePort1.TimeOut = QStringLiteral("20");
        dmFrm().WritePortSettings();

        QProcess simulator;
        simulator.start(sim, {QStringLiteral("--link"), programEnd, QStringLiteral("--format"), QStringLiteral("toledo"),
                              QStringLiteral("--rate"), QStringLiteral("25"), QStringLiteral("--sequence"),
                              QStringLiteral("0:1s,12000:3s,0:1s,12000:3s,0:30s")});
        QVERIFY(simulator.waitForReadyRead(5000));
        QCOMPARE(simulator.readLine().trimmed(), programEnd.toUtf8());

        // The live weight goes to the local database, here the same file as the records (as an embedded
        // station has it): a save must leave no read open that would hold up the next reading's write.
        MessageLayer::clearShown();
        Tfmweight_check_bf f;
        f.show();
        MessageLayer::clearShown(); // what the port set-up had to say is not this case's
        // The plate is typed before the vehicle stops; the second time as well.
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A12345"));
        const auto rows = [] { return first(QStringLiteral("select count(*) from DICT_CZJL_first")).toInt(); };
        QVERIFY2(QTest::qWaitFor([&] { return rows() == 1; }, 8000), qPrintable(f.statusText()));
        QCOMPARE(first(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 12000.0);
        QCOMPARE(first(QStringLiteral("select 磅单号 from DICT_CZJL_first")), QStringLiteral("10057"));
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京B54321"));
        // Standing still does not save again.
        QTest::qWait(1500);
        QCOMPARE(rows(), 1);
        QVERIFY2(QTest::qWaitFor([&] { return rows() == 2; }, 8000), qPrintable(f.statusText()));
        QCOMPARE(first(QStringLiteral("select 磅单号 from DICT_CZJL_first where 车号=?"), {QStringLiteral("京B54321")}),
                 QStringLiteral("10058"));
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));
    }
};

QTEST_MAIN(TestWeighingScreen)
#include "test_weighingscreen.moc"

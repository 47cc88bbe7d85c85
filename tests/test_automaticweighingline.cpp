#include "controls.h"
#include "frame/datamodule.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "ptypair.h"
#include "sqlkit.h"
#include "standingline.h"
#include "weighing/indicator/frameparser.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/portsetup/protocolanalyserform.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>
#include <utility>

// Automatic weighing on live lines at the indicator's pace, where the frames may fit two places of the
// start byte (packed 10203 also reads 20301, 20350 also 500203): the screen opened on a standing truck,
// a line with noise, frames back to back, and a signed packed indicator set up by the analyser. Only
// weights the indicator sent are ever shown or stored.
class TestAutomaticWeighingLine : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    QString m_line;

    static int rows() { return SqlKit::count(QStringLiteral("DICT_CZJL_first")); }
    static double grossOf(const QString &plate)
    {
        return SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first where 车号 = ?"), {plate})
            .toDouble();
    }

    bool startSimulator(QProcess &simulator, const QStringList &arguments)
    {
        const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
        if (!QFileInfo::exists(sim))
            return false;
        simulator.start(sim, QStringList{QStringLiteral("--link"), m_line} + arguments);
        return simulator.waitForReadyRead(30000) && simulator.readLine().trimmed() == m_line.toUtf8();
    }
    static void stop(QProcess &simulator)
    {
        simulator.kill();
        simulator.waitForFinished(5000);
    }

    void lineOf(IndicatorFrames::Format format, int baud, const QString &timeOut)
    {
        IndicatorFrames::frameFormat(format).applyTo(indicatorSettingsModule().ScalePort1);
        indicatorSettingsModule().ScalePort1.Port = m_line;
        indicatorSettingsModule().ScalePort1.Protocl = QStringLiteral("%1,None,8,1").arg(baud);
        indicatorSettingsModule().ScalePort1.TimeOut = timeOut;
        QVERIFY(indicatorSettingsModule().WritePortSettings());
    }

    // Every weight the screen shows, for the check that none was made up.
    static void collect(WeighingScreen &f, QStringList &shown)
    {
        connect(&f.indicatorLink(), &IndicatorLink::readingChanged, &f, [&shown](int, const QString &r) {
            if (!r.isEmpty() && r != FrameParser::kNoNumberText && r != FrameParser::kOverloadText)
                shown << r;
        });
    }

private slots:
    void init()
    {
        if (!PtyPair::socatAvailable())
            QSKIP("socat is not installed");
        m_folder = openWeighingStation();
        QVERIFY(m_folder);
        m_line = m_folder->filePath(QStringLiteral("com1"));
        indicatorSettingsModule().SysSetDecimal = 0;
        Shared().CurOpNo = QStringLiteral("0042");
        Shared().CurOpName = QStringLiteral("张三");
        for (const auto &[code, value] :
             {std::pair{"0404", "0"}, {"0416", "10057"}, {"5105", "2"}, {"5101", "500"}, {"5102", "1"}})
            m_folder->setSetting(QLatin1String(code), QLatin1String(value));
        MessageLayer::clearShown();
    }

    void cleanup()
    {
        destroySecondDataModule();
        m_folder.reset();
    }

    // The shipped packed model at its own pace (1200 baud, ten frames a second, a read every 200 ms),
    // a tenth of the frames damaged, the screen opened again and again (the program started afresh)
    // while the truck stands, with a dwell of three seconds: each opening stores the truck's own weight,
    // though bytes lost or added leave the frames undecided for a moment now and then.
    void noisyLineOpenedOnAStandingTruck_data()
    {
        QTest::addColumn<int>("weight");
        QTest::newRow("10203") << 10203;
        QTest::newRow("20350") << 20350;
        QTest::newRow("20300") << 20300;
        QTest::newRow("30203") << 30203;
    }
    void noisyLineOpenedOnAStandingTruck()
    {
        QFETCH(int, weight);
        m_folder->setSetting(QStringLiteral("5102"), QStringLiteral("3"));
        lineOf(IndicatorFrames::Format::Packed, 1200, QStringLiteral("200"));
        QProcess simulator;
        QVERIFY(startSimulator(
            simulator, {QStringLiteral("--format"), QStringLiteral("packed"), QStringLiteral("--baud"),
                        QStringLiteral("1200"), QStringLiteral("--paced"), QStringLiteral("--rate"),
                        QStringLiteral("10"), QStringLiteral("--noise"), QStringLiteral("0.1"),
                        QStringLiteral("--mid-frame"), QStringLiteral("--weight"), QString::number(weight)}));
        const int openings = 2 * StandingLine::soak();
        for (int i = 0; i < openings; ++i) {
            const QString plate = QStringLiteral("京%1%2").arg(QChar(u'A' + i)).arg(weight);
            WeighingScreen f;
            QStringList shown;
            collect(f, shown);
            f.show();
            f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(plate);
            QVERIFY2(QTest::qWaitFor([&] { return rows() == i + 1; }, 60000), qPrintable(f.statusText()));
            QCOMPARE(grossOf(plate), double(weight));
            QCOMPARE(QSet<QString>(shown.begin(), shown.end()), QSet<QString>{QString::number(weight)});
        }
        stop(simulator);
    }

    // Frames back to back: the truck the screen was opened on fits two places and is never taken (the
    // display says why); the scale empties, and the next truck is taken with its own weight.
    void backToBackTruckTakenOnlyOnceTheFramesTell_data()
    {
        QTest::addColumn<QString>("noise");
        QTest::addColumn<int>("next");
        QTest::newRow("clean, next 20350") << "0" << 20350;
        QTest::newRow("noise, next 12000") << "0.05" << 12000;
    }
    void backToBackTruckTakenOnlyOnceTheFramesTell()
    {
        QFETCH(QString, noise);
        QFETCH(int, next);
        lineOf(IndicatorFrames::Format::Packed, 9600, QStringLiteral("50"));
        QProcess simulator;
        QVERIFY(startSimulator(simulator, {QStringLiteral("--format"), QStringLiteral("packed"),
                                           QStringLiteral("--baud"), QStringLiteral("9600"),
                                           QStringLiteral("--back-to-back"), QStringLiteral("--noise"), noise,
                                           QStringLiteral("--mid-frame"), QStringLiteral("--sequence"),
                                           QStringLiteral("10203:5s,0:3s,%1:8s,0:60s").arg(next)}));
        WeighingScreen f;
        QStringList shown;
        collect(f, shown);
        f.show();
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A%1").arg(next));
        auto *stability = f.findChild<QLabel *>(QStringLiteral("lb_wd"));
        QTRY_COMPARE_WITH_TIMEOUT(stability->text(), IndicatorLink::kUndecidedText, 5000);
        QCOMPARE(f.findChild<QLineEdit *>(QStringLiteral("Edit14"))->text(), QString());
        QVERIFY(f.indicatorLink().refusal(1).contains(QStringLiteral("两种读法")));
        QVERIFY2(QTest::qWaitFor([] { return rows() == 1; }, 60000), qPrintable(f.statusText()));
        QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), double(next));
        QVERIFY2(QSet<QString>(shown.begin(), shown.end())
                     .subtract({QStringLiteral("0"), QString::number(next)})
                     .isEmpty(),
                 qPrintable(shown.join(',')));
        stop(simulator);
    }

    // A signed packed indicator (02 2D 00 70 15 03 showing 70.15) set up by the analyser on a live line:
    // the live test shows +70.15, and after 保存设置 the weighing screen reads the same weights with their
    // signs: a truck tared at -12000 shows -12000 and is not taken, the real 30000 is.
    void signedPackedSetUpByTheAnalyserAndWeighed()
    {
        QProcess analysed;
        QVERIFY(startSimulator(
            analysed, {QStringLiteral("--format"), QStringLiteral("packed-signed"),
                       QStringLiteral("--weight"), QStringLiteral("70.15"), QStringLiteral("--decimals"),
                       QStringLiteral("2"), QStringLiteral("--baud"), QStringLiteral("9600"),
                       QStringLiteral("--paced"), QStringLiteral("--rate"), QStringLiteral("10")}));
        qputenv("PONDERIX_COM1", m_line.toUtf8());
        {
            ProtocolAnalyserForm form;
            form.show();
            requireControl<QLineEdit>(form, "edtWeightInput")->setText(QStringLiteral("70.15"));
            QTest::mouseClick(requireControl<QPushButton>(form, "BitBtn5"), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return form.analyser().portFound(); }, 8000));
            QTest::mouseClick(requireControl<QPushButton>(form, "BitBtn1"), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return form.analyser().paramsFound(); }, 8000));
            QTest::mouseClick(requireControl<QPushButton>(form, "BitBtn6"), Qt::LeftButton);
            QVERIFY2(QTest::qWaitFor([&] { return form.analyser().formatFound(); }, 8000),
                     qPrintable(form.analyser().hint()));
            QTest::mouseClick(requireControl<QPushButton>(form, "BitBtn8"), Qt::LeftButton);
            auto *live = requireControl<QLabel>(form, "lblWeight");
            QVERIFY2(QTest::qWaitFor([&] { return live->text() == QLatin1String("+70.15"); }, 5000),
                     qPrintable(live->text()));
            QVERIFY(form.saveSettings());
        }
        stop(analysed);
        indicatorSettingsModule().ReadPortSettings();
        QCOMPARE(FrameFormat::fromSettings(indicatorSettingsModule().ScalePort1),
                 IndicatorFrames::frameFormat(IndicatorFrames::Format::PackedSigned));

        QProcess weighed;
        QVERIFY(startSimulator(weighed,
                               {QStringLiteral("--format"), QStringLiteral("packed-signed"),
                                QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--paced"),
                                QStringLiteral("--rate"), QStringLiteral("10"), QStringLiteral("--sequence"),
                                QStringLiteral("-12000:3s,30000:6s,0:60s")}));
        WeighingScreen f;
        QStringList shown;
        collect(f, shown);
        f.show();
        QTRY_COMPARE_WITH_TIMEOUT(f.findChild<QLineEdit *>(QStringLiteral("Edit14"))->text(),
                                  QStringLiteral("-12000"), 5000);
        f.findChild<QComboBox *>(QStringLiteral("db_biahao"))->setEditText(QStringLiteral("京A30000"));
        QVERIFY2(QTest::qWaitFor([] { return rows() == 1; }, 15000), qPrintable(f.statusText()));
        QCOMPARE(SqlKit::text(QStringLiteral("select 毛重 from DICT_CZJL_first")).toDouble(), 30000.0);
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), (QSet<QString>{"-12000", "30000"}));
        stop(weighed);
        qunsetenv("PONDERIX_COM1");
    }
};

QTEST_MAIN(TestAutomaticWeighingLine)
#include "test_automaticweighingline.moc"

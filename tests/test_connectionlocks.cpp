#include "frame/datamodule.h"
#include "frame/forms/modalrunner.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/report/reporttemplate.h"
#include "platform/widgets/messagelayer.h"
#include "programfolderfixture.h"
#include "reports/periodselectorform.h"
#include "reports/reportdefinitionset.h"
#include "reports/reportmanager.h"
#include "reports/reportrunstate.h"
#include "weighing/screen/weighingscreen.h"
#include "weighingstation.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>

// An embedded station keeps its records, its reports and the live weight in one database file, on
// more than one connection. A statement left open after its rows were read holds a read lock on the
// file: the live weight's write at every frame, and any other station, would wait on it.
class TestConnectionLocks : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::function<void(QDialog &)> m_drive;

    // Another station writes to the same file, waiting no longer than a person would notice; the
    // database's message when it cannot.
    QString otherStationWrites(double weight)
    {
        QString error;
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherStation"));
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=300"));
            other.setDatabaseName(m_folder->databasePath());
            if (!other.open()) {
                error = other.lastError().text();
            } else {
                QSqlQuery q(other);
                q.prepare(QStringLiteral("update Dict_SSJC set 省市名称=? where 省市简称='京'"));
                q.addBindValue(QString::number(weight));
                if (!q.exec())
                    error = q.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otherStation"));
        return error;
    }
    static QString liveWeight()
    {
        return GetFirstFieldText(QStringLiteral("select weight from temp_weight"));
    }
    void addDayReport()
    {
        QSqlQuery q(DM().mainConnect());
        QVERIFY(q.exec(
            QStringLiteral("insert into jl_bbgl (bblxbh, bbmc, jdm, bbsql) values "
                           "(1, '日报', '车号,毛重', '  select  \"车号\",\"毛重\"  from dict_czjl ')")));
        const QString path = ReportTemplatePathFor(QStringLiteral("日报"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        QVERIFY2(Report::ReportTemplate::emptyFor(path).save(path, &error), qPrintable(error));
    }

private slots:
    void init()
    {
        m_folder = openWeighingStation();
        QVERIFY(m_folder);
        QVERIFY(
            ExecSQLStr(QStringLiteral("insert into Dict_SSJC (省市名称, 省市简称) values ('北京', '京')")));
        // More rows than any list or sample reads at once.
        QSqlDatabase db = DM().mainConnect();
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("insert into DICT_CZJL (称重时间1, 称重日期, 车号, 毛重) values (?, ?, ?, ?)"));
        for (int i = 0; i < 1500; ++i) {
            q.addBindValue(QStringLiteral("2024-03-06 08:00:00"));
            q.addBindValue(QStringLiteral("2024-03-06"));
            q.addBindValue(QStringLiteral("苏A%1").arg(i));
            q.addBindValue(1000 + i);
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
        addDayReport();
        reportDefinitions().open(QStringLiteral("SELECT * FROM JL_BBGL"), {}, nullptr);
        m_drive = nullptr;
        ModalRunner::setRunner([this](QDialog &d) {
            if (m_drive)
                m_drive(d);
            return d.result();
        });
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        ModalRunner::setRunner({});
        destroySecondDataModule();
        m_folder.reset();
    }

    void readingsKeepArrivingAfterAReport_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("run") << QStringLiteral("ToolButton3");
        QTest::newRow("design") << QStringLiteral("ToolButton4");
    }
    void readingsKeepArrivingAfterAReport()
    {
        QFETCH(QString, command);
        {
            ReportManager manager(command == QLatin1String("ToolButton4") ? ReportManagerMode::Design
                                                                          : ReportManagerMode::Query);
            manager.loadReportTypes();
            m_drive = [](QDialog &d) {
                if (auto *day = qobject_cast<DayPeriodForm *>(&d)) {
                    day->setPeriodToToday();
                    day->dateEdit()->setDate(QDate(2024, 3, 6));
                    day->runReportForPeriod();
                }
            };
            if (command == QLatin1String("ToolButton3"))
                manager.runReport();
            else
                manager.designReport();
            QCOMPARE(manager.reportRunner().data().rowCount() > 0, true);
            QCOMPARE(otherStationWrites(1), QString());
            // The manager stays open while the operator goes on weighing.
            m_drive = nullptr;
            WeighingScreen screen;
            screen.show();
            for (const double weight : {12000.0, 12040.0, 0.0}) {
                screen.indicatorLink().receivePort1Data(stxFrames(weight));
                QCOMPARE(screen.findChild<QLineEdit *>(QStringLiteral("Edit14"))->text(),
                         QString::number(weight));
                // The live weight is written off the read path; wait for that write before reading it.
                QVERIFY(screen.indicatorLink().liveWeight().waitIdle(5000));
                QCOMPARE(liveWeight().toDouble(), weight);
                QCOMPARE(otherStationWrites(weight), QString());
            }
        }
        QCOMPARE(m_folder->readFile(QStringLiteral("ErrorLog.txt")), QByteArray());
    }
};

QTEST_MAIN(TestConnectionLocks)
#include "test_connectionlocks.moc"

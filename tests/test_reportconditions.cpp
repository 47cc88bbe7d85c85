#include "frame/datamodule.h"
#include "frame/sharedstate.h"
#include "platform/messagelayer.h"
#include "platform/report/reportrunner.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "reports/reportconditions.h"
#include "reports/reportrunstate.h"
#include "sqlkit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

int rowOf(const QString &column)
{
    for (int i = 0; i < QueryConditions::fieldRows().size(); ++i)
        if (QueryConditions::fieldRows().at(i).column == column)
            return i;
    return -1;
}

// The report's rows as "车号=value" texts, in order.
QStringList shown(const Report::ReportData &data)
{
    QStringList out;
    for (int r = 0; r < data.rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : data.fields)
            cells << f + QLatin1Char('=') + data.value(r, f).toString();
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

class TestReportConditions : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    Report::ReportRunner m_report;

    void record(const QString &ticket, const QString &plate, const QString &supplier, double net,
                const QString &finished, const QString &day)
    {
        SqlKit::exec(
            QStringLiteral(
                "insert into DICT_CZJL (磅单号, 车号, 供货单位, 净重, 是否完成, 称重时间1, 称重日期) "
                "values (?, ?, ?, ?, ?, ?, ?)"),
            {ticket, plate, supplier, net, finished, day + QStringLiteral(" 10:00:00"), day});
    }

    // Runs a definition's statement through the form after `prepare` set its controls.
    QStringList run(const QString &stored, const std::function<void(ReportConditionsForm &)> &prepare = {})
    {
        ReportRunState &state = ReportRun();
        state.ReportStatement = stored.trimmed();
        state.ReportSql = CapitalizeAscii(state.ReportStatement);
        state.ReportTemplatePath = m_folder->filePath(QStringLiteral("Report/报.rls"));
        ReportConditionsForm form(m_report);
        if (prepare)
            prepare(form);
        m_report.setData({});
        form.runReportWithConditions();
        return shown(m_report.data());
    }

private slots:
    void init()
    {
        resetSharedState();
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        QDir().mkpath(m_folder->filePath(QStringLiteral("Report")));
        QFile::copy(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report/车号--毛皮净称重记录明细报表.rls"),
                    m_folder->filePath(QStringLiteral("Report/报.rls")));
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        record(QStringLiteral("T1"), QStringLiteral("A"), QStringLiteral("甲"), 10, QStringLiteral("是"),
               today());
        record(QStringLiteral("T2"), QStringLiteral("A"), QStringLiteral("乙"), 20, QStringLiteral("是"),
               today());
        record(QStringLiteral("T3"), QStringLiteral("B"), QStringLiteral("甲"), 5, QStringLiteral("否"),
               today());
        record(QStringLiteral("T4"), QStringLiteral("C"), QStringLiteral("甲"), 7, QStringLiteral("是"),
               today());
        record(QStringLiteral("T5"), QStringLiteral("A"), QStringLiteral("甲"), 1, QStringLiteral("是"),
               yesterday);
        // A supplier list for the supplier row's box.
        SqlKit::exec(QStringLiteral("insert into Dict_DWName (编码, 供货单位) values ('01', '甲')"));
    }

    void cleanup()
    {
        destroyDataModule();
        m_folder.reset();
    }

    void startsOnFinished()
    {
        ReportConditionsForm form(m_report);
        QCOMPARE(form.objectName(), QStringLiteral("fmzhacx_fz"));
        QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("spt_wc"))->isChecked());
    }

    // Defaults: today's complete records, grouped as defined.
    void defaultsSumTodaysCompleteRecords()
    {
        QCOMPARE(run(QStringLiteral("  select  车号,sum(净重) as 净重  from dict_czjl group by 车号")),
                 (QStringList{QStringLiteral("车号=A 净重=30"), QStringLiteral("车号=C 净重=7")}));
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void supplierConditionGoesBeforeTheGroupPart()
    {
        const int supplier = rowOf(QStringLiteral("供货单位"));
        const QStringList rows =
            run(QStringLiteral("  select  车号,sum(净重) as 净重  from dict_czjl group by 车号"),
                [&](ReportConditionsForm &f) {
                    f.switchField(supplier);
                    f.setBoxText(supplier, QStringLiteral("甲"));
                });
        QCOMPARE(rows, (QStringList{QStringLiteral("车号=A 净重=10"), QStringLiteral("车号=C 净重=7")}));
        const BoundStatement s = ReportConditions::statement(
            QStringLiteral("SELECT 车号 FROM DICT_CZJL GROUP BY 车号"), QueryConditions::Conditions());
        QVERIFY(s.sql.indexOf(QStringLiteral(" where ")) < s.sql.indexOf(QStringLiteral("GROUP BY")));
    }

    // A stored where part stays whole: an "或" row cannot add records the stored condition excludes.
    void storedWhereIsNotWidenedByAnOrRow()
    {
        const int supplier = rowOf(QStringLiteral("供货单位"));
        QStringList rows = run(QStringLiteral("select 磅单号 from dict_czjl where 车号='A' or 车号='B'"),
                               [&](ReportConditionsForm &f) {
                                   f.findChild<QRadioButton *>(QStringLiteral("spt_qbjl"))->setChecked(true);
                                   f.switchField(supplier);
                                   f.switchAndOr(supplier); // "或"
                                   f.setBoxText(supplier, QStringLiteral("甲"));
                               });
        rows.sort();
        // The "或" row is an alternative to today's range inside the dialog's own parentheses (T5 is of
        // yesterday), but never to the stored plates: T4 of plate C stays out.
        QCOMPARE(rows, (QStringList{QStringLiteral("磅单号=T1"), QStringLiteral("磅单号=T2"),
                                    QStringLiteral("磅单号=T3"), QStringLiteral("磅单号=T5")}));
    }

    void allRecordsAddsNoCompletionCondition()
    {
        const QStringList rows =
            run(QStringLiteral("select 磅单号 from dict_czjl"), [](ReportConditionsForm &f) {
                f.findChild<QRadioButton *>(QStringLiteral("spt_qbjl"))->setChecked(true);
            });
        QCOMPARE(rows.size(), 4);
        QueryConditions::Conditions all;
        QVERIFY(!ReportConditions::statement(QStringLiteral("select 磅单号 from dict_czjl"), all)
                     .sql.contains(QStringLiteral("是否完成")));
    }

    void valuesAreBound()
    {
        QueryConditions::Conditions c;
        c.fields.append({QStringLiteral("车号"), true, true, false, QStringLiteral("A' or 1=1 --")});
        const BoundStatement s =
            ReportConditions::statement(QStringLiteral("select 磅单号 from dict_czjl"), c);
        QVERIFY(!s.sql.contains(QStringLiteral("1=1")));
        QVERIFY(s.binds.contains(QStringLiteral("A' or 1=1 --")));
    }

    void notASingleSelectIsRefused_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("delete") << "delete from dict_czjl";
        QTest::newRow("two statements") << "select 车号 from dict_czjl; delete from dict_czjl";
    }
    void notASingleSelectIsRefused()
    {
        QFETCH(QString, stored);
        QString error;
        QVERIFY(ReportConditions::statement(stored, {}, &error).sql.isEmpty());
        QVERIFY(!error.isEmpty());
        run(stored);
        QCOMPARE(MessageLayer::shown().size(), 1);
        QSqlQuery q(DM().mainConnect());
        QVERIFY(q.exec(QStringLiteral("select count(*) from dict_czjl")) && q.next());
        QCOMPARE(q.value(0).toInt(), 5);
    }
};

QTEST_MAIN(TestReportConditions)
#include "test_reportconditions.moc"

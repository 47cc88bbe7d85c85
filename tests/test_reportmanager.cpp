/*
 * Exercises the report manager form against a fresh program folder and database for each test.
 * init builds and connects the folder fixture, seeds two weighing records, and installs two hooks:
 * a modal runner that records each dialog's class name and hands the dialog to the test's m_drive
 * lambda, and a program-end hook that only counts calls. Tests open the manager through
 * openManager, insert definitions straight into jl_bbgl, and select tree nodes to relist them.
 * They then compare the stored rows, the listed rows, the recorded dialogs and the messages
 * captured by MessageLayer. cleanup undoes init in reverse order.
 */
#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/forms/connectform.h"
#include "frame/forms/modalrunner.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "pdftext.h"
#include "platform/report/reportpainter.h"
#include "platform/textcodec.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportdesigner.h"
#include "platform/widgets/reportpreview.h"
#include "programfolderfixture.h"
#include "reports/periodselectorform.h"
#include "reports/reportdefinitionform.h"
#include "reports/reportdefinitionset.h"
#include "reports/reportmanager.h"
#include "reports/reportrunstate.h"
#include "xlsreadback.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {
// Text of the question shown when a definition's template file is absent;
// designAsksForAMissingTemplate expects it as the only message in both of its rows.
const QString KMissingTemplate = QStringLiteral("磅单格式文件未找到或已被损坏 ！\r是否重新创建?");
// The four design commands in three places (toolbar buttons, main menu items, popup items); entry
// i of each array is checked together in modeDecidesTheCommands, which expects all twelve enabled
// only in design mode.
const char *const DesignButtons[] = {"ToolButton5", "ToolButton12", "ToolButton6", "ToolButton4"};
const char *const DesignMenuItems[] = {"N4", "N2", "N6", "N14"};
const char *const DesignPopupItems[] = {"N1231", "N1232", "N21", "N15"};
// Data-row value meaning no mode was passed; modeDecidesTheCommands turns it into std::nullopt so
// the manager is built with its default constructor.
constexpr int NotChosen = -1;
} // namespace

class TestReportManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Form under test; reset in cleanup, and mid-test in treeNodesListTheirDefinitions to check
    // state that outlives one form.
    std::unique_ptr<ReportManager> m_form;
    QStringList m_opened; // class names of the modal forms run, in order
    // Set by a test before it triggers a command; the runner from init calls it with each dialog
    // so the test can fill fields and confirm. When it is null the dialog's result is returned
    // untouched, as if the dialog were closed without confirming.
    std::function<void(QDialog &)> m_drive;
    // Counts calls of the program-end hook installed in init; tests expect 0 or 1.
    int m_ended = 0;

    // Without a mode the manager is opened as its callers do when they choose none.
    ReportManager &openManager(std::optional<ReportManagerMode> mode)
    {
        m_form = mode ? std::make_unique<ReportManager>(*mode) : std::make_unique<ReportManager>();
        // Fills the type tree; every tree and grid assertion depends on this having run.
        m_form->loadReportTypes();
        return *m_form;
    }
    // Inserts one jl_bbgl row and returns its generated key. Type 0 is stored as NULL, so the row
    // belongs to no type, and storedNames then shows it as "-": addDefinition(0, "x", ...) reads
    // back as "x:-".
    int addDefinition(int type, const QString &name, const QString &jdm, const QString &sql)
    {
        QSqlQuery q(DM().mainConnect());
        q.prepare(QStringLiteral("insert into jl_bbgl (bblxbh, bbmc, jdm, bbsql) values (?, ?, ?, ?)"));
        // A QVariant of type Int holding no value binds as SQL NULL rather than 0.
        q.addBindValue(type == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(type));
        q.addBindValue(name);
        q.addBindValue(jdm);
        q.addBindValue(sql);
        // qFatal aborts the whole run, because every later check depends on this row.
        if (!q.exec())
            qFatal("cannot insert a definition");
        return q.lastInsertId().toInt();
    }
    void selectNode(const QString &name)
    {
        // Searches the whole tree for an exact text match and requires exactly one. A failed
        // QCOMPARE returns from this helper only, so the calling test continues with the failure
        // recorded.
        auto *tree = m_form->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree->setCurrentItem(found.first());
        // Refreshes the shared definition set from the current node; listedNames reads the result.
        m_form->listReportsOfType();
    }
    QStringList listedNames()
    {
        // Reads the shared definition set rather than the grid, so the result reflects exactly
        // what listReportsOfType selected.
        QStringList names;
        const ReportDefinitionSet &set = reportDefinitions();
        for (int i = 0; i < set.count(); ++i)
            names << set.at(i).bbmc;
        return names;
    }
    QStringList storedNames()
    {
        // Returns every stored definition as "name:type" in key order, with a NULL type coalesced
        // to "-"; for example, definition 日 of type 1 reads "日:1".
        QSqlQuery q(DM().mainConnect());
        q.exec(QStringLiteral("select bbmc, coalesce(bblxbh, '-') from jl_bbgl order by bbbh"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return names;
    }
    void writeTemplate(const QString &name)
    {
        // Saves an empty template at the path the manager derives from the report name, creating
        // the folder first; a definition with that name then finds its template when designed or
        // run.
        const QString path = ReportTemplatePathFor(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        QVERIFY2(Report::ReportTemplate::emptyFor(path).save(path, &error), qPrintable(error));
    }

private slots:
    void init()
    {
        // Runs before each test function and each data row, so every row starts with a new folder
        // and database.
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        m_opened.clear();
        m_drive = nullptr;
        m_ended = 0;
        // Every modal dialog passes through here without being shown: its class name is recorded,
        // m_drive may operate it, and its result is returned.
        ModalRunner::setRunner([this](QDialog &d) {
            m_opened << QString::fromLatin1(d.metaObject()->className());
            if (m_drive)
                m_drive(d);
            return d.result();
        });
        // The hook only counts, so a test whose command ends the program keeps running and can
        // check m_ended.
        ReportManager::setProgramEnd([this] { ++m_ended; });
        // Two records on different days; aDayReportRunsThroughTheManagersGridReport picks the
        // later day and expects only the second record, while designAsksForAMissingTemplate
        // expects both rows.
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into DICT_CZJL (称重时间1, 称重日期, 车号, 毛重) values (?, ?, ?, ?)"),
            {QStringLiteral("2024-03-05 08:00:00"), QStringLiteral("2024-03-05"), QStringLiteral("苏A"),
             10}));
        QVERIFY(ExecSQLStr(
            QStringLiteral("insert into DICT_CZJL (称重时间1, 称重日期, 车号, 毛重) values (?, ?, ?, ?)"),
            {QStringLiteral("2024-03-06 08:00:00"), QStringLiteral("2024-03-06"), QStringLiteral("苏B"),
             20}));
        // Listing starts from every definition, as at the first opening.
        reportDefinitions().open(QStringLiteral("SELECT * FROM JL_BBGL"), {}, nullptr);
        // Drops messages produced during setup, so each test sees only its own.
        MessageLayer::clearShown();
    }
    void cleanup()
    {
        // Destroys the form first, then unhooks the runner and end hook, and only then drops the
        // folder, reversing init.
        m_form.reset();
        ModalRunner::setRunner({});
        ReportManager::setProgramEnd({});
        m_folder.reset();
    }

    void showsTheTypesAsATree()
    {
        // Design mode titles the window and builds one expanded root holding seven type nodes in a
        // fixed order. The grid shows only three of its model's columns.
        ReportManager &form = openManager(ReportManagerMode::Design);
        QCOMPARE(form.windowTitle(), QStringLiteral("报表设计"));
        QTreeWidgetItem *root = form.treeRoot();
        QVERIFY(root);
        QCOMPARE(root->text(0), QStringLiteral("报表类型目录"));
        QStringList types;
        for (int i = 0; i < root->childCount(); ++i)
            types << root->child(i)->text(0);
        QCOMPARE(types,
                 (QStringList{QStringLiteral("日报表"), QStringLiteral("月报表"), QStringLiteral("季度报表"),
                              QStringLiteral("年度报表"), QStringLiteral("条件查询报表"),
                              QStringLiteral("条件汇总报表"), QStringLiteral("综合条件报表")}));
        QVERIFY(root->isExpanded());
        auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        QStringList shown;
        // Columns hidden in the view are skipped, so only the visible headers are compared.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                shown << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, (QStringList{QStringLiteral("报表名称"), QStringLiteral("报表说明"),
                                     QStringLiteral("报表位置")}));
    }

    void modeDecidesTheCommands_data()
    {
        // Each row pairs a mode with whether the four design commands must be enabled.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("design");
        QTest::newRow("design") << int(ReportManagerMode::Design) << true;
        QTest::newRow("query") << int(ReportManagerMode::Query) << false;
        QTest::newRow("not chosen") << NotChosen << false;
    }

    void modeDecidesTheCommands()
    {
        // After enablePopupCommands the design commands follow the mode in all three places. Three
        // other buttons and four other menu items stay enabled in every mode, and captions keep
        // their numbered prefix.
        QFETCH(int, mode);
        QFETCH(bool, design);
        // NotChosen becomes std::nullopt, so openManager uses the default constructor.
        ReportManager &form =
            openManager(mode == NotChosen ? std::nullopt : std::optional(ReportManagerMode(mode)));
        form.enablePopupCommands();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(form.findChild<QToolButton *>(QLatin1String(DesignButtons[i]))->isEnabled(), design);
            QCOMPARE(form.menuItem(QLatin1String(DesignMenuItems[i]))->isEnabled(), design);
            QCOMPARE(form.menuItem(QLatin1String(DesignPopupItems[i]))->isEnabled(), design);
        }
        for (const char *name : {"ToolButton3", "ToolButton2", "ToolButton1"})
            QVERIFY(form.findChild<QToolButton *>(QLatin1String(name))->isEnabled());
        for (const char *name : {"N7", "N1233", "N9", "N8"})
            QVERIFY(form.menuItem(QLatin1String(name))->isEnabled());
        QCOMPARE(form.findChild<QToolButton *>(QStringLiteral("ToolButton5"))->text(),
                 QStringLiteral("No1：增加报表"));
        QCOMPARE(form.menuItem(QStringLiteral("N15"))->text(), QStringLiteral("No3：设计报表字段排放"));
    }

    void queryModeRefusesTheDesignCommandsHoweverReached()
    {
        // In query mode, neither the popup trigger nor a direct call of any of the four design
        // methods may change the table, open a dialog or show a message.
        addDefinition(1, QStringLiteral("日"), QStringLiteral("车号"),
                      QStringLiteral("select 车号 from dict_czjl"));
        ReportManager &form = openManager(ReportManagerMode::Query);
        selectNode(QStringLiteral("日报表"));
        form.menuItem(QStringLiteral("N1232"))->trigger();
        form.deleteReport();
        form.addReport();
        form.chooseReportColumns();
        form.designReport();
        QCOMPARE(storedNames(), QStringList{QStringLiteral("日:1")});
        QVERIFY(m_opened.isEmpty());
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void treeNodesListTheirDefinitions()
    {
        // The type name contains both a single and a double quote; selecting that node must still
        // list exactly its one definition.
        QVERIFY(ExecSQLStr(QStringLiteral("insert into jl_bblx (id, bblxmc) values (8, ?)"),
                           {QStringLiteral("O'Neil\"报")}));
        addDefinition(2, QStringLiteral("月一"), QString(), QString());
        addDefinition(1, QStringLiteral("日一"), QString(), QString());
        addDefinition(8, QStringLiteral("引号"), QString(), QString());
        addDefinition(1, QStringLiteral("日二"), QString(), QString());
        ReportManager &form = openManager(ReportManagerMode::Design);
        // Right after opening, all four definitions are listed, because init opened the set on
        // every row.
        QCOMPARE(listedNames().size(), 4);
        selectNode(QStringLiteral("日报表"));
        QCOMPARE(listedNames(), (QStringList{QStringLiteral("日一"), QStringLiteral("日二")}));
        selectNode(QStringLiteral("O'Neil\"报"));
        QCOMPARE(listedNames(), QStringList{QStringLiteral("引号")});
        selectNode(QStringLiteral("年度报表"));
        QVERIFY(listedNames().isEmpty());
        // The root lists all four again, not in insertion order: the two type-1 definitions, then
        // type 2, then type 8.
        selectNode(QStringLiteral("报表类型目录"));
        QCOMPARE(listedNames(), (QStringList{QStringLiteral("日一"), QStringLiteral("日二"),
                                             QStringLiteral("月一"), QStringLiteral("引号")}));
        // The listing statement outlives the form.
        selectNode(QStringLiteral("日报表"));
        // The form is destroyed while type 1 is selected. A new form in another mode still lists
        // only type 1, so the listing statement is held by the shared set, not by the form.
        m_form.reset();
        openManager(ReportManagerMode::Query);
        QCOMPARE(listedNames(), (QStringList{QStringLiteral("日一"), QStringLiteral("日二")}));
        // form refers to the destroyed manager and is not used after the reset.
        Q_UNUSED(form);
    }

    void addNeedsAType()
    {
        // Adding with no node selected shows only the type prompt and opens no dialog.
        ReportManager &form = openManager(ReportManagerMode::Design);
        form.addReport();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("请选择报表类型!")});
        QVERIFY(m_opened.isEmpty());
    }

    void addStoresADefinitionOfTheChosenType_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("type");
        QTest::newRow("month") << QStringLiteral("月报表") << QStringLiteral("2");
        // The root node stands for no type, so the new row's type is NULL and reads "-".
        QTest::newRow("root: no type") << QStringLiteral("报表类型目录") << QStringLiteral("-");
    }

    void addStoresADefinitionOfTheChosenType()
    {
        QFETCH(QString, node);
        QFETCH(QString, type);
        ReportManager &form = openManager(ReportManagerMode::Design);
        selectNode(node);
        // Fills the name field, checks one column and confirms, as a user would in the definition
        // dialog.
        m_drive = [](QDialog &d) {
            auto &def = dynamic_cast<ReportDefinitionForm &>(d);
            def.findChild<QLineEdit *>(QStringLiteral("DBEdit2"))->setText(QStringLiteral("新报表"));
            def.columnBox(QStringLiteral("车号"))->setChecked(true);
            def.storeDefinition();
        };
        form.addReport();
        QCOMPARE(m_opened, QStringList{QStringLiteral("ReportDefinitionForm")});
        QCOMPARE(storedNames(), QStringList{QStringLiteral("新报表:") + type});
        // After storing, the set is back in browse state with the new row current.
        QCOMPARE(reportDefinitions().state(), ReportDefinitionSet::State::Browse);
        QCOMPARE(reportDefinitions().current().bbmc, QStringLiteral("新报表"));
    }

    void aDefinitionFormClosedWithoutConfirmingStoresNothing()
    {
        // With m_drive left null, the dialog returns unconfirmed and the add is abandoned: no row
        // appears in the table or in the set, and the set returns to browse state.
        ReportManager &form = openManager(ReportManagerMode::Design);
        selectNode(QStringLiteral("日报表"));
        form.addReport();
        QCOMPARE(m_opened, QStringList{QStringLiteral("ReportDefinitionForm")});
        QVERIFY(storedNames().isEmpty());
        QCOMPARE(reportDefinitions().state(), ReportDefinitionSet::State::Browse);
        QCOMPARE(reportDefinitions().rowCount(), 0);
    }

    void chooseColumnsEditsTheCurrentRow()
    {
        addDefinition(1, QStringLiteral("日"), QStringLiteral("车号"), QStringLiteral("x"));
        ReportManager &form = openManager(ReportManagerMode::Design);
        // The N6 item opens the definition dialog on the current row, prefilled with its name.
        // After checking 毛重 and confirming, the stored column list reads only 毛重, and the set
        // still holds one row.
        m_drive = [](QDialog &d) {
            auto &def = dynamic_cast<ReportDefinitionForm &>(d);
            QCOMPARE(def.findChild<QLineEdit *>(QStringLiteral("DBEdit2"))->text(), QStringLiteral("日"));
            def.columnBox(QStringLiteral("毛重"))->setChecked(true);
            def.storeDefinition();
        };
        form.menuItem(QStringLiteral("N6"))->trigger();
        QCOMPARE(m_opened, QStringList{QStringLiteral("ReportDefinitionForm")});
        QCOMPARE(GetFirstFieldText(QStringLiteral("select jdm from jl_bbgl")), QStringLiteral("毛重"));
        QCOMPARE(reportDefinitions().count(), 1);
    }

    void emptyListCommands()
    {
        // With no definitions, choosing columns and deleting each show a warning, while designing
        // and running return silently.
        ReportManager &form = openManager(ReportManagerMode::Design);
        form.chooseReportColumns();
        form.deleteReport();
        QCOMPARE(MessageLayer::shownTexts(), (QStringList{QStringLiteral("当前没有报表记录。"),
                                                          QStringLiteral("当前没有报表记录，无法删除。")}));
        MessageLayer::clearShown();
        form.designReport();
        form.runReport();
        QVERIFY(MessageLayer::shown().isEmpty());
        QVERIFY(m_opened.isEmpty());
    }

    void deleteRemovesTheRowAndKeepsTheTemplate()
    {
        // Deletion removes the current row, which is the first one inserted, without asking. Its
        // template file is left in place.
        addDefinition(1, QStringLiteral("甲"), QString(), QString());
        addDefinition(1, QStringLiteral("乙"), QString(), QString());
        writeTemplate(QStringLiteral("甲"));
        ReportManager &form = openManager(ReportManagerMode::Design);
        form.deleteReport();
        QCOMPARE(storedNames(), QStringList{QStringLiteral("乙:1")});
        QCOMPARE(listedNames(), QStringList{QStringLiteral("乙")});
        QVERIFY(QFile::exists(ReportTemplatePathFor(QStringLiteral("甲"))));
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void designAsksForAMissingTemplate_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("cancel") << false;
        QTest::newRow("ok") << true;
    }

    void designAsksForAMissingTemplate()
    {
        QFETCH(bool, create);
        // Only another name's template exists, so designing asks first. Cancel opens no designer.
        // Ok opens one on the path derived from this definition's name, fed by its statement
        // despite the extra spaces and quoted columns.
        addDefinition(1, QStringLiteral("新名"), QStringLiteral("车号,毛重"),
                      QStringLiteral("  select  \"车号\",\"毛重\"  from dict_czjl "));
        writeTemplate(QStringLiteral("旧名"));
        ReportManager &form = openManager(ReportManagerMode::Design);
        MessageLayer::queueAnswer(create ? QMessageBox::Ok : QMessageBox::Cancel);
        form.designReport();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{KMissingTemplate});
        Report::ReportDesigner *designer = form.reportRunner().lastDesigner();
        QCOMPARE(bool(designer), create);
        if (!create)
            return;
        QCOMPARE(form.reportRunner().filePath(), ReportTemplatePathFor(QStringLiteral("新名")));
        QCOMPARE(form.reportRunner().data().fields,
                 (QStringList{QStringLiteral("车号"), QStringLiteral("毛重")}));
        // Both records seeded in init.
        QCOMPARE(form.reportRunner().data().rowCount(), 2);
        QStringList variables;
        // The created template carries five variables with empty values in this order, not only
        // the two chosen columns.
        for (const Report::ReportVariable &v : designer->reportTemplate().variables)
            variables << v.name + QLatin1Char('=') + v.value;
        QCOMPARE(variables,
                 (QStringList{QStringLiteral("车号="), QStringLiteral("司机="), QStringLiteral("日期="),
                              QStringLiteral("皮重="), QStringLiteral("毛重=")}));
    }

    void designLoadsAnExistingTemplate()
    {
        // With the template present, designing asks nothing and opens the designer directly.
        addDefinition(1, QStringLiteral("有"), QStringLiteral("车号"),
                      QStringLiteral("select 车号 from dict_czjl"));
        writeTemplate(QStringLiteral("有"));
        ReportManager &form = openManager(ReportManagerMode::Design);
        form.designReport();
        QVERIFY(MessageLayer::shown().isEmpty());
        QVERIFY(form.reportRunner().lastDesigner());
    }

    void rejectedStatementsStopTheCommand_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // One statement the database rejects and one made of two statements; each row gives a
        // fragment the messages must contain.
        QTest::newRow("database error")
            << QStringLiteral("  select    from dict_czjl ") << QStringLiteral("syntax error");
        QTest::newRow("not a single select") << QStringLiteral("select 1; delete from jl_bbgl")
                                             << QStringLiteral("报表语句不是单条查询语句，无法执行！");
    }

    void rejectedStatementsStopTheCommand()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        addDefinition(1, QStringLiteral("坏"), QStringLiteral("车号"), sql);
        writeTemplate(QStringLiteral("坏"));
        ReportManager &form = openManager(ReportManagerMode::Design);
        // Running and designing each stop with their own message, two in all. No dialog or
        // designer opens, and the definition stays stored.
        form.runReport();
        form.designReport();
        QCOMPARE(MessageLayer::shown().size(), 2);
        for (const QString &text : MessageLayer::shownTexts())
            QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!form.reportRunner().lastDesigner());
        QCOMPARE(storedNames().size(), 1);
    }

    void runOpensTheSelectorOfTheType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("selector");
        // Types 1 to 4 have their own period form, 5 to 7 share the conditions form, and type 8 or
        // no type opens nothing.
        QTest::newRow("day") << 1 << QStringLiteral("DayPeriodForm");
        QTest::newRow("month") << 2 << QStringLiteral("MonthPeriodForm");
        QTest::newRow("quarter") << 3 << QStringLiteral("QuarterPeriodForm");
        QTest::newRow("year") << 4 << QStringLiteral("YearPeriodForm");
        for (int type : {5, 6, 7})
            QTest::newRow(qPrintable(QStringLiteral("conditions %1").arg(type)))
                << type << QStringLiteral("ReportConditionsForm");
        QTest::newRow("type 8") << 8 << QString();
        QTest::newRow("no type") << 0 << QString();
    }

    void runOpensTheSelectorOfTheType()
    {
        QFETCH(int, type);
        QFETCH(QString, selector);
        addDefinition(type, QStringLiteral("报"), QStringLiteral("车号"),
                      QStringLiteral("  select  车号  from dict_czjl "));
        ReportManager &form = openManager(ReportManagerMode::Query);
        form.runReport();
        QCOMPARE(m_opened, selector.isEmpty() ? QStringList() : QStringList{selector});
        // Whatever the selector, the run state holds the statement trimmed and uppercased with its
        // inner spacing kept, e.g. "  select  车号  from dict_czjl " becomes "SELECT  车号  FROM
        // DICT_CZJL"; it also holds the column list and the template path.
        QCOMPARE(form.reportRun().ReportSql, QStringLiteral("SELECT  车号  FROM DICT_CZJL"));
        QCOMPARE(form.reportRun().ReportColumnList, QStringLiteral("车号"));
        QCOMPARE(form.reportRun().ReportTemplatePath, ReportTemplatePathFor(QStringLiteral("报")));
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    // A name written into the table by another program is checked where it becomes the template's path:
    // neither running nor designing reads or writes a file outside the Report folder.
    void storedNamesThatAreNoFileNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Windows path") << QStringLiteral("..\\..\\..\\tmp\\x");
        QTest::newRow("path") << QStringLiteral("../x");
        QTest::newRow("drive") << QStringLiteral("C:x");
        QTest::newRow("line break") << QStringLiteral("日报\n表");
        QTest::newRow("parent folder") << QStringLiteral("..");
    }
    void storedNamesThatAreNoFileNamesAreRefused()
    {
        // Each of these names gets an empty template path. Running and designing must then show
        // the refusal twice and leave the program folder's entries as they were.
        QFETCH(QString, name);
        QCOMPARE(ReportTemplatePathFor(name), QString());
        addDefinition(1, name, QStringLiteral("车号"), QStringLiteral("select 车号 from dict_czjl"));
        // Snapshot of the folder's top-level entries, compared after both commands.
        const QStringList before = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        ReportManager &form = openManager(ReportManagerMode::Design);
        form.runReport();
        form.designReport();
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!form.reportRunner().lastDesigner());
        QCOMPARE(MessageLayer::shown().size(), 2);
        for (const QString &text : MessageLayer::shownTexts())
            QVERIFY2(text.startsWith(QStringLiteral("报表名称不能用作报表模板的文件名：")), qPrintable(text));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    void aDayReportRunsThroughTheManagersGridReport()
    {
        addDefinition(1, QStringLiteral("日报"), QStringLiteral("车号,毛重"),
                      QStringLiteral("  select  \"车号\",\"毛重\"  from dict_czjl "));
        writeTemplate(QStringLiteral("日报"));
        ReportManager &form = openManager(ReportManagerMode::Query);
        // Sets the day form to the later seeded day and runs it, so the data holds only the 苏B
        // record.
        m_drive = [](QDialog &d) {
            auto &day = dynamic_cast<DayPeriodForm &>(d);
            day.setPeriodToToday();
            day.dateEdit()->setDate(QDate(2024, 3, 6));
            day.runReportForPeriod();
        };
        // A double-click on the list runs as well.
        auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        // Double-clicking the name cell of the first row runs that definition, as the run command
        // does.
        emit grid->doubleClicked(grid->model()->index(0, ReportDefinitionSet::Bbmc));
        QCOMPARE(m_opened, QStringList{QStringLiteral("DayPeriodForm")});
        // The preview belongs to the manager, so it outlives the selector.
        QVERIFY(form.reportRunner().lastPreview());
        QCOMPARE(form.reportRunner().data().rowCount(), 1);
        QCOMPARE(form.reportRunner().data().value(0, QStringLiteral("车号")).toString(),
                 QStringLiteral("苏B"));
    }

    // The demo's day report (its shipped template and definition) as a station runs it: the weights print
    // with the station's decimals (settings code 0404) in the preview, its PDF and its spreadsheet alike,
    // and the spreadsheet holds what the preview shows: the title, the column header, the rows and the 合计
    // row. The report reads the finished records: a completed truck not yet moved into DICT_CZJL is not in
    // it.
    void theDemosDayReportShowsTheStationsWeights_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QStringList>("weights"); // 毛重, 皮重, 净重 of the two trucks and the totals
        // Settings code 0404 at 0 prints whole numbers, at 2 two decimals. The last three values
        // are the sums of the two trucks, e.g. 32000 + 30500 = 62500 and 20000 + 19500 = 39500.
        QTest::newRow("kilograms") << QStringLiteral("0")
                                   << QStringList{"32000", "12000", "20000", "30500", "11000",
                                                  "19500", "62500", "23000", "39500"};
        QTest::newRow("two decimals")
            << QStringLiteral("2") << QStringList{"32000.00", "12000.00", "20000.00", "30500.00", "11000.00",
                                                  "19500.00", "62500.00", "23000.00", "39500.00"};
    }
    void theDemosDayReportShowsTheStationsWeights()
    {
        QFETCH(QString, decimals);
        QFETCH(QStringList, weights);
        // Removes the two records from init, so only the trucks inserted below can be reported.
        QVERIFY(ExecSQLStr(QStringLiteral("delete from DICT_CZJL")));
        m_folder->setSetting(QStringLiteral("0404"), decimals);
        const QString name = QStringLiteral("称重日报表");
        addDefinition(
            1, name, QStringLiteral("车号,毛重,皮重,净重,品名,称重时间1,磅单号"),
            QStringLiteral("  select  \"车号\",\"毛重\",\"皮重\",\"净重\",\"品名\",\"称重时间1\",\"磅单号\"  "
                           "from dict_czjl "));
        // QFile::copy creates no folders, so the Report folder must exist before the shipped
        // template is copied to the derived path.
        QDir().mkpath(m_folder->filePath(QStringLiteral("Report")));
        QVERIFY(QFile::copy(QStringLiteral(PONDERIX_SOURCE_DIR "/data/Report/称重日报表.rls"),
                            ReportTemplatePathFor(name)));
        // One insert text serves two tables through %1.
        const QString insert = QStringLiteral("insert into %1 (称重时间1, 称重日期, 磅单号, 车号, 品名, "
                                              "毛重, 皮重, 净重) values (?, '2024-03-05', ?, ?, "
                                              "?, ?, ?, ?)");
        QVERIFY(ExecSQLStr(insert.arg("DICT_CZJL"), {"2024-03-05 10:00:00", "20240305000123", "苏E88888",
                                                     "螺纹钢", 32000, 12000, 20000}));
        QVERIFY(ExecSQLStr(insert.arg("DICT_CZJL"), {"2024-03-05 11:30:00", "20240305000124", "苏E66666",
                                                     "水泥", 30500, 11000, 19500}));
        // This truck goes into DICT_CZJL_first instead, so the report must not show it; the PDF
        // check below requires 石子 to be absent.
        QVERIFY(ExecSQLStr(insert.arg("DICT_CZJL_first"), {"2024-03-05 12:00:00", "20240305000125",
                                                           "苏E99999", "石子", 41000, 15000, 26000}));

        ReportManager &form = openManager(ReportManagerMode::Query);
        m_drive = [](QDialog &d) {
            auto &day = dynamic_cast<DayPeriodForm &>(d);
            day.setPeriodToToday();
            day.dateEdit()->setDate(QDate(2024, 3, 5));
            day.runReportForPeriod();
        };
        form.runReport();
        Report::ReportPreview *preview = form.reportRunner().lastPreview();
        QVERIFY(preview);
        QVERIFY2(MessageLayer::shown().isEmpty(), qPrintable(MessageLayer::shownTexts().join('|')));
        // Rows the sheet must hold: the title, the header, the two trucks, and the 合计 row, with
        // blanks padding each row to seven cells.
        const QStringList expected[] = {
            {name, "", "", "", "", "", ""},
            {"磅单号", "车号", "品名", "毛重", "皮重", "净重", "称重时间1"},
            {"20240305000123", "苏E88888", "螺纹钢", weights[0], weights[1], weights[2],
             "2024-03-05 10:00:00"},
            {"20240305000124", "苏E66666", "水泥", weights[3], weights[4], weights[5], "2024-03-05 11:30:00"},
            {"合计", "", "", weights[6], weights[7], weights[8], ""}};
        QStringList shown;
        for (const QVector<QVariant> &row : Report::ReportExport::sheetRows(preview->document())) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            shown << cells.join('|');
        }
        QStringList wanted;
        for (const QStringList &row : expected)
            wanted << row.join('|');
        // The title is one cell across the page; the sheet gives its row the width of the others.
        wanted[0] = name;
        QCOMPARE(shown, wanted);

        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("日报.pdf"));
        // Export goes through the preview with a queued file name and filter: filter 0 writes PDF,
        // filter 1 the spreadsheet.
        MessageLayer::queueFileName(pdf, Report::ReportPreview::exportFilters().at(0));
        QVERIFY(preview->exportReport());
        const QString text = PdfFileText(pdf, true);
        for (const QString &w : weights)
            QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral(" not in ") + text));
        QVERIFY2(text.contains(QStringLiteral("合计")) && !text.contains(QStringLiteral("石子")),
                 qPrintable(text));
        // With no decimals, 32000 must never be followed by a point.
        if (decimals == QLatin1String("0"))
            QVERIFY2(!text.contains(QStringLiteral("32000.")), qPrintable(text));

        const QString xls = out.filePath(QStringLiteral("日报.xls"));
        MessageLayer::queueFileName(xls, Report::ReportPreview::exportFilters().at(1));
        QVERIFY(preview->exportReport());
        // The spreadsheet is read back by an external Python reader. Without it the remaining
        // checks are skipped, after the export itself has succeeded.
        if (!HasXlrd())
            QSKIP("python3-xlrd is needed");
        const QJsonArray sheets = XlsSheets(xls);
        QCOMPARE(sheets.size(), 1);
        QStringList read;
        for (const QJsonValue &row : sheets.at(0).toObject()[QStringLiteral("rows")].toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells << cell.toArray().at(1).toString();
            read << cells.join('|');
        }
        QStringList padded;
        for (const QStringList &row : expected)
            padded << row.join('|');
        // Unlike the preview's sheet rows, the saved file keeps the title row padded to seven
        // cells.
        QCOMPARE(read, padded);
    }

    void activationRereadsTheStationFileAndKeepsTheConnection()
    {
        // Connecting again rereads the station file: the soft name and the central database type
        // take the new values and the center is marked connected, while the open main connection
        // keeps its database.
        ReportManager &form = openManager(ReportManagerMode::Design);
        const QString before = DM().mainConnect().databaseName();
        m_folder->setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("SoftName"), QStringLiteral("2号磅"));
        m_folder->setLocPara(QStringLiteral("DB"), QStringLiteral("dbtype"), QStringLiteral("1"));
        Shared().IsCenterConnected = false;
        QVERIFY(form.connectCentralDatabase());
        QCOMPARE(Shared().CurSoftName, QStringLiteral("2号磅"));
        QVERIFY(Shared().SqlServerCentral);
        QVERIFY(Shared().IsCenterConnected);
        QCOMPARE(DM().mainConnect().databaseName(), before);
        QVERIFY(MessageLayer::shown().isEmpty());
        QCOMPARE(m_ended, 0);
    }

    void activationConnectsTheProgramFoldersDatabase()
    {
        // [DB] path is not read here: the file is always LocDB\LocDB.mdb of the program folder.
        m_folder->setLocPara(QStringLiteral("DB"), QStringLiteral("path"),
                             m_folder->filePath(QStringLiteral("gone.mdb")));
        // With the main connection closed, a default-constructed manager must open the folder's
        // database on its own.
        DM().closeMain();
        ReportManager form;
        QVERIFY(form.connectCentralDatabase());
        QVERIFY(DM().isMainConnected());
        QVERIFY(Shared().IsCenterConnected);
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void unreachableDatabaseAsksTwice_data()
    {
        // Each row answers the two questions in turn.
        QTest::addColumn<bool>("checkConfiguration");
        QTest::addColumn<bool>("runOffline");
        QTest::newRow("no, no") << false << false;
        QTest::newRow("no, yes") << false << true;
        QTest::newRow("yes, no") << true << false;
        QTest::newRow("yes, yes") << true << true;
    }

    void unreachableDatabaseAsksTwice()
    {
        // With the database file removed, connecting first asks whether to check the
        // configuration, opening the connect form on yes. It then asks whether to run offline: yes
        // returns true and keeps the program alive, no calls the end hook once.
        QFETCH(bool, checkConfiguration);
        QFETCH(bool, runOffline);
        DM().closeMain();
        QVERIFY(QFile::remove(m_folder->databasePath()));
        ReportManager form;
        // Answers are consumed in order: first the configuration question, then the offline one.
        MessageLayer::queueAnswer(checkConfiguration ? QMessageBox::Yes : QMessageBox::No);
        MessageLayer::queueAnswer(runOffline ? QMessageBox::Yes : QMessageBox::No);
        QCOMPARE(form.connectCentralDatabase(), runOffline);
        QCOMPARE(MessageLayer::shownTexts(),
                 (QStringList{QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？"),
                              QStringLiteral("无法连接中心服务器，您确定脱机运行吗？")}));
        QCOMPARE(MessageLayer::shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(m_opened, checkConfiguration ? QStringList{QStringLiteral("ConnectForm")} : QStringList());
        QCOMPARE(m_ended, runOffline ? 0 : 1);
        QVERIFY(!Shared().IsCenterConnected);
        // Neither question, nor the connect form, recreates the database file.
        QVERIFY(!QFile::exists(m_folder->databasePath()));
        if (runOffline) {
            // Offline the manager stays open without a database.
            form.loadReportTypes();
            QCOMPARE(form.treeRoot()->childCount(), 0);
        } else {
            // An ended program asks nothing more.
            MessageLayer::clearShown();
            QVERIFY(!form.connectCentralDatabase());
            QVERIFY(MessageLayer::shown().isEmpty());
        }
    }

    void aBrokenStationFileIsLoggedAndEndsTheProgram()
    {
        // A SoftComm entry written to the station file makes initialisation fail. The test expects
        // the failure to be logged with the routine name and message, the program to end once, and
        // no message to be shown.
        m_folder->setLocPara(QStringLiteral("ThisSoft"), QStringLiteral("SoftComm"), QStringLiteral("COM1"));
        ReportManager form;
        QVERIFY(!form.connectCentralDatabase());
        QCOMPARE(m_ended, 1);
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log is GBK-encoded, so it is decoded before searching.
        const QString text = TextCodec::fromGbk(log.readAll());
        QVERIFY(text.contains(QStringLiteral("mdPublic->PubInit")));
        QVERIFY(text.contains(QStringLiteral("系统初始化数据库连接异常")));
        QVERIFY(MessageLayer::shown().isEmpty());
    }
};

QTEST_MAIN(TestReportManager)
#include "test_reportmanager.moc"

/*
 * A dialog that lists report definitions by type and offers commands to add, edit, design, run and
 * delete them. The constructor builds the file menu and a pop-up menu and binds each entry of
 * Commands to a tool button, a main-menu item and a pop-up item. The first show loads the type
 * tree and the list, then connects to the central database from the event loop. Design-only
 * commands are disabled in query mode, and their handlers refuse as well. Every definition edit
 * goes through the shared reportDefinitions() set, and each modal form is followed by a new
 * central connection attempt.
 */
#include "reports/reportmanager.h"

#include "ui_reportmanager.h"

#include "frame/datamodule.h"
#include "frame/errorlog.h"
#include "frame/forms/connectform.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/forms/startup.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "frame/siblingprograms.h"
#include "platform/apperror.h"
#include "platform/sqldialect.h"
#include "platform/widgets/messagelayer.h"
#include "reports/periodselectorform.h"
#include "reports/reportconditions.h"
#include "reports/reportdefinition.h"
#include "reports/reportdefinitionform.h"
#include "reports/reportdefinitionset.h"
#include "reports/reportrunstate.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

const QString KCaption = QStringLiteral("提示");

// Shared by all managers through a function-local static. setProgramEnd fills it; when it is
// empty, endProgram exits the application instead.
std::function<void()> &programEnd()
{
    static std::function<void()> end;
    return end;
}

// The commands: tool button, main-menu item, pop-up item, and whether only design mode offers it.
struct Command
{
    const char *button;
    const char *menuItem;
    const char *popupItem;
    const char *caption;
    bool designOnly;
};

// Entry i is paired with handlers[i] in the constructor, so both lists must keep the same order.
const Command Commands[] = {
    {"ToolButton5", "N4", "N1231", "No1：增加报表", true},
    {"ToolButton6", "N6", "N21", "No2：选择报表显示字段", true},
    {"ToolButton4", "N14", "N15", "No3：设计报表字段排放", true},
    {"ToolButton3", "N7", "N1233", "No4：报表执行查询", false},
    {"ToolButton12", "N2", "N1232", "No5：删除报表", true},
};

} // namespace

ReportManager::ReportManager(ReportManagerMode mode, QWidget *parent)
    : QDialog(parent), m_mode(mode), ui(std::make_unique<Ui::ReportManager>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Every run and design preview of this manager shows weights as the station weighs them.
    m_report.setDefaultFormat(StationWeightFormat);

    using Handler = void (ReportManager::*)();
    // Must stay in the order of Commands.
    const Handler handlers[] = {&ReportManager::addReport, &ReportManager::chooseReportColumns,
                                &ReportManager::designReport, &ReportManager::runReport,
                                &ReportManager::deleteReport};

    m_mainMenu = new QMenuBar(this);
    m_mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    // The menu bar is placed through the layout's setMenuBar.
    layout()->setMenuBar(m_mainMenu);
    QMenu *file = m_mainMenu->addMenu(QStringLiteral("文  件(&A)"));
    file->setObjectName(QStringLiteral("N3"));
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    for (int i = 0; i < int(std::size(Commands)); ++i) {
        const Command &c = Commands[i];
        const Handler h = handlers[i];
        file->addAction(QString::fromUtf8(c.caption))->setObjectName(QLatin1String(c.menuItem));
        m_popup->addAction(QString::fromUtf8(c.caption))->setObjectName(QLatin1String(c.popupItem));
        // The actions are named before this binding, so the button, the file-menu item and the
        // pop-up item of a command all run the same handler.
        bindHandlers<ReportManager>(this, {{c.button, h}, {c.menuItem, h}, {c.popupItem, h}});
    }
    file->addSeparator();
    QAction *exitItem = file->addAction(QStringLiteral("退出"), this, &ReportManager::exitForm);
    exitItem->setObjectName(QStringLiteral("N8"));
    QMenu *help = m_mainMenu->addMenu(QStringLiteral("帮  助(&C)"));
    help->setObjectName(QStringLiteral("N5"));
    QAction *helpItem = help->addAction(QStringLiteral("帮助文件"), this, &ReportManager::openHelp);
    helpItem->setObjectName(QStringLiteral("N9"));

    bindHandlers<ReportManager>(
        this, {{"ToolButton2", &ReportManager::openHelp}, {"ToolButton1", &ReportManager::exitForm}});
    // The pop-up items are enabled each time just before the menu shows.
    connect(m_popup, &QMenu::aboutToShow, this, &ReportManager::enablePopupCommands);
    connect(ui->DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(ui->DBGrid1->viewport()->mapToGlobal(pos)); });
    // A double click runs the report in either mode.
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { runReport(); });
    connect(ui->TreeView1, &QTreeWidget::itemClicked, this, [this] { listReportsOfType(); });

    ReportDefinitionSet &definitions = reportDefinitions();
    ui->DBGrid1->setModel(&definitions);
    // Only the name, description and template path columns stay visible.
    for (int column = 0; column < ReportDefinitionSet::ColumnCount; ++column)
        ui->DBGrid1->setColumnHidden(column, column != ReportDefinitionSet::Bbmc &&
                                                 column != ReportDefinitionSet::Bbms &&
                                                 column != ReportDefinitionSet::Bblj);
    ui->DBGrid1->setColumnWidth(ReportDefinitionSet::Bbmc, 220);
    ui->DBGrid1->setColumnWidth(ReportDefinitionSet::Bbms, 240);
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The grid's current row drives the set. setCurrentRow ignores it while a row is being edited
    // or inserted.
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [](const QModelIndex &index) { reportDefinitions().setCurrentRow(index.row()); });
    connect(&definitions, &ReportDefinitionSet::currentRowChanged, this, [this](int row) {
        // The grid is moved only when it differs from the set, which stops the two connections
        // from feeding each other. A row of -1 leaves the grid alone.
        if (row >= 0 && row != ui->DBGrid1->currentIndex().row())
            ui->DBGrid1->setCurrentIndex(ui->DBGrid1->model()->index(row, ReportDefinitionSet::Bbmc));
    });
    ui->Splitter1->setSizes({220, 680});
}

ReportManager::~ReportManager()
{
    // The set outlives the form: it must not keep a half-edited row for the next opening.
    reportDefinitions().cancel();
}

void ReportManager::setProgramEnd(std::function<void()> end)
{
    programEnd() = std::move(end);
}

void ReportManager::endProgram()
{
    // Once set, connectCentralDatabase returns at once, so a pending timer or a closing modal form
    // cannot start another attempt.
    m_ending = true;
    if (programEnd())
        programEnd()();
    else
        QCoreApplication::exit(0);
    // Closes the dialog after the end hook has run.
    QDialog::reject();
}

QAction *ReportManager::menuItem(const QString &name) const
{
    return findChild<QAction *>(name);
}

QTreeWidgetItem *ReportManager::treeRoot() const
{
    return ui->TreeView1->topLevelItemCount() > 0 ? ui->TreeView1->topLevelItem(0) : nullptr;
}

bool ReportManager::designMode() const
{
    return m_mode == ReportManagerMode::Design;
}

bool ReportManager::refuseInQueryMode() const
{
    // The commands are disabled in query mode; a handler reached some other way refuses all the same.
    return !designMode();
}

void ReportManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Types, the list and the connection are loaded only on the first show.
    if (m_shown)
        return;
    m_shown = true;
    loadReportTypes();
    // A zero timer lets the window appear before the connection attempt and its questions.
    QTimer::singleShot(0, this, [this] { connectCentralDatabase(); });
}

bool ReportManager::connectCentralDatabase()
{
    if (m_ending)
        return false;
    SharedState &s = Shared();
    // Reset first, so the flag becomes true only when ConnectDB succeeds here. Opening the connect
    // form does not set it, so the offline question follows anyway.
    s.IsCenterConnected = false;
    try {
        ReadLocPara();
        const QString central = LocPara::centralConnectionString(centralAccessFile(QString()));
        if (ConnectDB(central)) {
            s.IsCenterConnected = true;
        } else if (MessageLayer::show(this, QStringLiteral("询问"),
                                      QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？"),
                                      MessageLayer::Icon::Question,
                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            ShowConnectForm(this);
        }
        if (!s.IsCenterConnected &&
            MessageLayer::show(
                this, QStringLiteral("确认"), QStringLiteral("无法连接中心服务器，您确定脱机运行吗？"),
                MessageLayer::Icon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            endProgram();
            return false;
        }
    } catch (const std::exception &e) {
        // Prefers an AppError's own message, otherwise uses what() as local 8-bit text.
        const auto *app = dynamic_cast<const AppError *>(&e);
        WriteErrorLog(app ? app->message() : QString::fromLocal8Bit(e.what()),
                      QStringLiteral("mdPublic->PubInit"), QStringLiteral("系统初始化数据库连接异常"));
        endProgram();
        return false;
    }
    return true;
}

void ReportManager::loadReportTypes()
{
    const bool design = designMode();
    // Only the tool buttons and main-menu items are handled here; enablePopupCommands covers the
    // pop-up items.
    for (const Command &c : Commands) {
        if (!c.designOnly)
            continue;
        findChild<QToolButton *>(QLatin1String(c.button))->setEnabled(design);
        menuItem(QLatin1String(c.menuItem))->setEnabled(design);
    }

    ui->TreeView1->clear();
    auto *root = new QTreeWidgetItem(ui->TreeView1, {QStringLiteral("报表类型目录")});
    QSqlQuery types(DM().mainConnect());
    QString error;
    if (execBound(types, QStringLiteral("SELECT * FROM JL_BBLX order by id"), {}, &error)) {
        const int name = types.record().indexOf(QStringLiteral("bblxmc"));
        while (types.next())
            new QTreeWidgetItem(root, {types.value(name).toString()});
    } else if (DM().isMainConnected()) {
        MessageLayer::warning(this, KCaption, error);
    }
    ui->TreeView1->expandAll();

    // reopen repeats the last listing statement, so a type chosen in an earlier opening is listed
    // again.
    if (!reportDefinitions().reopen(&error) && DM().isMainConnected())
        MessageLayer::warning(this, KCaption, error);
}

void ReportManager::enablePopupCommands()
{
    const bool design = designMode();
    for (const Command &c : Commands)
        if (c.designOnly)
            menuItem(QLatin1String(c.popupItem))->setEnabled(design);
}

void ReportManager::listReportsOfType()
{
    QTreeWidgetItem *node = ui->TreeView1->currentItem();
    if (!node)
        return;
    QString error;
    bool ok;
    // A child node is a type and filters by its name; the root lists every definition.
    if (node->parent())
        ok = reportDefinitions().open(
            QStringLiteral("select * from jl_bbgl where bblxbh in (select id from jl_bblx where bblxmc=?) "
                           "order by bblxbh,bbbh"),
            {node->text(0)}, &error);
    else
        ok = reportDefinitions().open(QStringLiteral("select * from jl_bbgl order by bblxbh,bbbh"), {},
                                      &error);
    if (!ok)
        MessageLayer::warning(this, KCaption, error);
}

void ReportManager::runModal(QDialog &dialog)
{
    ModalRunner::run(dialog);
    // The central connection is attempted again after every modal form.
    connectCentralDatabase();
}

void ReportManager::openDefinitionForm()
{
    ReportDefinitionSet &definitions = reportDefinitions();
    {
        // Scoped so the form is destroyed before the set is cancelled. The cancel drops any
        // remainder however the form ended.
        ReportDefinitionForm form(definitions, this);
        ModalRunner::run(form);
    }
    definitions.cancel();
    connectCentralDatabase();
}

void ReportManager::addReport()
{
    if (refuseInQueryMode())
        return;
    QTreeWidgetItem *node = ui->TreeView1->currentItem();
    if (!node) {
        MessageLayer::showMessage(this, QStringLiteral("请选择报表类型!"));
        return;
    }
    ReportDefinitionSet &definitions = reportDefinitions();
    // The set enters insert with an empty buffer before the type id is looked up. On a lookup
    // error, cancel removes the insert row again.
    definitions.append();
    try {
        const QString id = GetFirstFieldText(
            SqlDialect::selectTop(DM().mainConnect(), 1, QStringLiteral("id from jl_bblx where bblxmc=?")),
            {node->text(0)});
        // A type name with no id leaves bblxbh null.
        definitions.buffer().bblxbh = id.isEmpty() ? QVariant() : QVariant(id);
    } catch (const DbError &e) {
        definitions.cancel();
        MessageLayer::warning(this, KCaption, e.message());
        return;
    }
    openDefinitionForm();
}

void ReportManager::deleteReport()
{
    if (refuseInQueryMode())
        return;
    QString error;
    if (!reportDefinitions().deleteCurrent(&error))
        MessageLayer::warning(this, KCaption, error);
}

void ReportManager::chooseReportColumns()
{
    if (refuseInQueryMode())
        return;
    // edit fails only on an empty list; when a row is current it moves into edit.
    if (!reportDefinitions().edit()) {
        MessageLayer::warning(this, KCaption, QStringLiteral("当前没有报表记录。"));
        return;
    }
    openDefinitionForm();
}

namespace {

// The fields of an opened statement and its first rows: the designer needs the fields and a sample,
// not every weighing record.
Report::ReportData designSample(QSqlQuery &query)
{
    // The designer sees at most 200 rows however many the statement returns.
    constexpr int SampleRows = 200;
    Report::ReportData data;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        data.fields << record.fieldName(i);
    while (data.rows.size() < SampleRows && query.next()) {
        QVector<QVariant> row;
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        data.rows << row;
    }
    return data;
}

// Opens a stored statement to prove it runs, and hands the fields and a sample of its
// rows to `sample` when given; false (after showing why) when it is refused or fails. The statement is
// closed before this returns: a result left half read holds a read lock on an embedded database file,
// and every other writer, the live weight of the weighing screen among them, would wait on it.
bool openStoredStatement(QWidget *parent, const QString &statement, Report::ReportData *sample = nullptr)
{
    // Checked before anything runs, since stored statements may be written outside this program.
    if (!IsSingleSelect(statement)) {
        MessageLayer::warning(parent, KCaption, QStringLiteral("报表语句不是单条查询语句，无法执行！"));
        return false;
    }
    QSqlQuery query(DM().mainConnect());
    bool opened = false;
    try {
        opened = OpenQueryOrTell(query, statement);
    } catch (const DbError &e) {
        MessageLayer::warning(parent, KCaption, e.message());
    }
    if (opened && sample)
        *sample = designSample(query);
    // The query is finished whether or not it opened or a sample was taken.
    query.finish();
    return opened;
}

// True, after saying why, when a stored report name cannot name its template.
bool refuseReportName(QWidget *parent, const QString &name)
{
    const QString why = ReportNameProblem(name);
    if (why.isEmpty())
        return false;
    MessageLayer::warning(parent, KCaption, why);
    return true;
}

} // namespace

void ReportManager::designReport()
{
    if (refuseInQueryMode())
        return;
    ReportDefinitionSet &definitions = reportDefinitions();
    // An empty list makes the command do nothing, without a message.
    if (definitions.isEmpty())
        return;
    const ReportDefinition row = definitions.current();
    if (refuseReportName(this, row.bbmc))
        return;
    Report::ReportData fields;
    if (!openStoredStatement(this, row.bbsql.trimmed(), &fields))
        return;
    // The template is loaded or created before the sample is set into it; cancelling at that
    // question stops the design.
    if (m_report.loadOrCreate(this, ReportTemplatePathFor(row.bbmc), MissingTemplateQuestion()) ==
        Report::ReportRunner::LoadResult::Cancelled)
        return;
    m_report.setData(fields);
    QVector<Report::ReportVariable> variables;
    // The template's variables are replaced by these five names, each with an empty value.
    for (const char *name : {"车号", "司机", "日期", "皮重", "毛重"})
        variables.append({QString::fromUtf8(name), QString()});
    m_report.reportTemplate().variables = variables;
    m_report.design(this);
    connectCentralDatabase();
}

void ReportManager::runReport()
{
    ReportDefinitionSet &definitions = reportDefinitions();
    if (definitions.isEmpty())
        return;
    const ReportDefinition row = definitions.current();
    // A name written by another program into the table may lead anywhere: it is checked before it
    // becomes the path of a template that is read, and written by the designer.
    if (refuseReportName(this, row.bbmc))
        return;
    // m_run is built from the row first, and the statement proven is m_run.ReportStatement.
    m_run = MakeReportRunState(row);
    if (!openStoredStatement(this, m_run.ReportStatement))
        return;

    // Trimmed, so " 2 " selects the month form. Types 1 to 4 pick a period form, types 5 to 7 open
    // the conditions form, and any other type stops after the statement check.
    const QString type = row.bblxbh.toString().trimmed();
    std::unique_ptr<QDialog> selector;
    if (type == QLatin1String("1"))
        selector = std::make_unique<DayPeriodForm>(m_run, m_report, this);
    else if (type == QLatin1String("2"))
        selector = std::make_unique<MonthPeriodForm>(m_run, m_report, this);
    else if (type == QLatin1String("3"))
        selector = std::make_unique<QuarterPeriodForm>(m_run, m_report, this);
    else if (type == QLatin1String("4"))
        selector = std::make_unique<YearPeriodForm>(m_run, m_report, this);
    else if (type == QLatin1String("5") || type == QLatin1String("6") || type == QLatin1String("7"))
        openReportConditions();
    // The conditions form has already run modally, so there is no selector for types 5 to 7.
    if (selector)
        runModal(*selector);
}

void ReportManager::openReportConditions()
{
    ReportConditionsForm form(m_run, m_report, this);
    runModal(form);
}

void ReportManager::openHelp()
{
    SiblingPrograms::openDocument(QStringLiteral("操作手册.chm"));
}

void ReportManager::exitForm()
{
    close();
}

int ShowReportManager(QWidget *parent, ReportManagerMode mode)
{
    ReportManager form(mode, parent);
    // Returns the result of ModalRunner::run.
    return ModalRunner::run(form);
}

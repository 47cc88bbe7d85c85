/*
 * Provides a dialog for one kind of box-check analysis, whose buttons, picker fields and counts
 * label are set by the kind's configuration. A statistic button reads the date and picker range
 * and runs that statistic on a worker connection while the window shows a step count. It then
 * stores the result under this station and lists just that run by its key. m_lastStatistic links a
 * run to the later column shaping and printing, and m_running blocks closing while statements run.
 * Refresh, find and print reuse the current list source and the same range.
 */
#include "reports/checkanalysisform.h"

#include "frame/datamodule.h"
#include "frame/forms/conditiongridform.h"
#include "frame/forms/formenterkey.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "reports/reportrunstate.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSqlQueryModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("提示");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

QString missingTemplateQuestion()
{
    return QStringLiteral("打印文件未找到或已被损坏 ！\r是否重新创建?");
}

} // namespace

CheckAnalysisForm::CheckAnalysisForm(AnalysisKind kind, QWidget *parent)
    : QDialog(parent), m_kind(AnalysisFormKindOf(kind))
{
    setObjectName(m_kind.className);
    setWindowTitle(m_kind.caption);
    // The controls must exist before openFirstList, which sets their dates and focus.
    buildControls();
    openFirstList();
}

CheckAnalysisForm::~CheckAnalysisForm() = default;

void CheckAnalysisForm::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // The handlers bound further down find these buttons by their object names.
    auto button = [this, bar](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    };
    button("ToolButton1", QStringLiteral("退出"));
    // The statistic buttons exist only for configured statistics, and their handlers are bound
    // under the same conditions.
    if (m_kind.statistics.size() > 0)
        button("ToolButton4", m_kind.statistics.at(0).button);
    if (m_kind.statistics.size() > 1)
        button("ToolButton6", m_kind.statistics.at(1).button);
    button("ToolButton9", QStringLiteral("打印"));
    button("ToolButton13", QStringLiteral("刷新"));
    button("ToolButton14", QStringLiteral("首项"));
    button("ToolButton15", QStringLiteral("前项"));
    button("ToolButton16", QStringLiteral("后项"));
    button("ToolButton17", QStringLiteral("末项"));
    button("ToolButton11", QStringLiteral("查找"));
    bar->addStretch();
    layout->addLayout(bar);

    auto *panel = new QGroupBox(QStringLiteral("设置查询条件及查询结果"), this);
    auto *panelLayout = new QVBoxLayout(panel);
    auto *conditions = new QHBoxLayout;
    auto *dates = new QGroupBox(QStringLiteral("验货日期"), panel);
    auto *datesLayout = new QHBoxLayout(dates);
    m_dateFr = new QDateEdit(dates);
    m_dateFr->setObjectName(QStringLiteral("dtpDateFr"));
    m_dateTo = new QDateEdit(dates);
    m_dateTo->setObjectName(QStringLiteral("dtpDateTo"));
    for (QDateEdit *d : {m_dateFr, m_dateTo}) {
        d->setDisplayFormat(DateFormat);
        d->setCalendarPopup(true);
    }
    datesLayout->addWidget(new QLabel(QStringLiteral("起始时间："), dates));
    datesLayout->addWidget(m_dateFr);
    datesLayout->addWidget(new QLabel(QStringLiteral("截止时间："), dates));
    datesLayout->addWidget(m_dateTo);
    conditions->addWidget(dates);

    m_pickerGroup = new QGroupBox(QStringLiteral("拣货人员"), panel);
    auto *pickersLayout = new QHBoxLayout(m_pickerGroup);
    m_pickerFr = new QLineEdit(m_pickerGroup);
    m_pickerFr->setObjectName(QStringLiteral("suiEdit1"));
    m_pickerTo = new QLineEdit(m_pickerGroup);
    m_pickerTo->setObjectName(QStringLiteral("suiEdit3"));
    pickersLayout->addWidget(new QLabel(QStringLiteral("起始工号："), m_pickerGroup));
    pickersLayout->addWidget(m_pickerFr);
    pickersLayout->addWidget(new QLabel(QStringLiteral("截止工号："), m_pickerGroup));
    pickersLayout->addWidget(m_pickerTo);
    m_pickerFr->installEventFilter(this);
    m_pickerTo->installEventFilter(this);
    conditions->addWidget(m_pickerGroup);
    // The picker fields are only hidden, so range() can still read them when the group is not
    // shown.
    m_pickerGroup->setVisible(m_kind.pickerGroup);
    conditions->addStretch();
    panelLayout->addLayout(conditions);

    m_grid = new QTableView(panel);
    m_grid->setObjectName(QStringLiteral("suiDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setModel(m_list);
    RecordToolBar::Handlers<CheckAnalysisForm> handlers;
    handlers.exit = &CheckAnalysisForm::exitForm;
    handlers.refresh = &CheckAnalysisForm::refreshList;
    handlers.find = &CheckAnalysisForm::findRecords;
    bindRecordToolBar(this, m_grid, handlers, Marking::WholeRow);
    bindHandlers<CheckAnalysisForm>(this, {{"ToolButton9", &CheckAnalysisForm::printStatistic}});
    if (m_kind.statistics.size() > 0)
        bindHandlers<CheckAnalysisForm>(this, {{"ToolButton4", &CheckAnalysisForm::runFirstStatistic}});
    if (m_kind.statistics.size() > 1)
        bindHandlers<CheckAnalysisForm>(this, {{"ToolButton6", &CheckAnalysisForm::runSecondStatistic}});
    panelLayout->addWidget(m_grid, 1);
    // The counts are recomputed whenever the list is reloaded or the current row changes.
    if (m_kind.countsLabel) {
        auto *countsRow = new QHBoxLayout;
        countsRow->addWidget(new QLabel(QStringLiteral("其中："), panel));
        m_counts = new QLabel(panel);
        m_counts->setObjectName(QStringLiteral("Label3"));
        countsRow->addWidget(m_counts);
        countsRow->addStretch();
        panelLayout->addLayout(countsRow);
        connect(m_list, &QAbstractItemModel::modelReset, this, &CheckAnalysisForm::UpdateCounts);
        connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &CheckAnalysisForm::UpdateCounts);
    }
    layout->addWidget(panel, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 makes the bar show a busy indicator rather than a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(true);
    m_progress->hide();
    layout->addWidget(m_progress);
    resize(900, 560);
}

void CheckAnalysisForm::setRunning(bool running)
{
    m_running = running;
    m_progress->setFormat(QStringLiteral("正在统计……"));
    m_progress->setVisible(running);
    // Every tool button is disabled, including exit; together with reject and closeEvent this
    // keeps the form open until the run ends.
    for (QToolButton *b : findChildren<QToolButton *>())
        b->setEnabled(!running);
    for (QWidget *w : std::initializer_list<QWidget *>{m_dateFr, m_dateTo, m_pickerFr, m_pickerTo, m_grid})
        w->setEnabled(!running);
}

void CheckAnalysisForm::reject()
{
    // While statements run, Escape does nothing.
    if (!m_running)
        QDialog::reject();
}

void CheckAnalysisForm::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CheckAnalysisForm::openFirstList()
{
    m_dateFr->setDate(QDate::currentDate());
    m_dateTo->setDate(QDate::currentDate());
    // The station condition's marker comes first, so the station is bound before the two dates.
    if (m_kind.listTodayAtStart) {
        const QString today = QDate::currentDate().toString(DateFormat);
        list(m_kind.listTable, m_kind.listKey,
             CheckAnalysis::StationCondition() + QStringLiteral(" and 验货日期>=? and 验货日期<=?"),
             {Shared().CurSoftNo, today, today});
    } else {
        // "where 1=0" gives an empty list that still has the table's columns.
        list(m_kind.listTable, m_kind.listKey, QStringLiteral("where 1=0"), {});
    }
    if (m_kind.pickerGroup)
        m_pickerFr->setFocus();
}

CheckAnalyses::Range CheckAnalysisForm::range() const
{
    // Picker numbers are trimmed here, so the analyses and the print variables see the same
    // bounds.
    return {m_dateFr->date().toString(DateFormat), m_dateTo->date().toString(DateFormat),
            m_pickerFr->text().trimmed(), m_pickerTo->text().trimmed()};
}

void CheckAnalysisForm::list(const QString &table, const QString &key, const QString &condition,
                             const QVariantList &binds)
{
    m_source.table = table;
    m_source.orderColumn = key;
    m_source.descending = false;
    m_source.where = condition;
    m_source.binds = binds;
    try {
        // The captions are loaded into a copy, and the source takes them over only when no DbError
        // was thrown; the list is reopened only when captions were found.
        ListSource read = m_source;
        const bool captioned = LoadFieldCaptions(table, &read);
        m_source = read;
        if (captioned)
            OpenCaptionedSelect(m_list, m_source);
    } catch (const DbError &e) {
        MessageLayer::warning(this, Caption, e.message());
    }
    // Runs even after a failed load, so the column layout follows the current statistic.
    shapeColumns();
}

void CheckAnalysisForm::shapeColumns()
{
    // Only one column is hidden at a time; a column hidden for an earlier statistic is shown
    // again.
    const int hidden = m_kind.statistics.value(m_lastStatistic).hiddenColumn;
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_grid->setColumnHidden(c, c == hidden);
    for (int c : m_kind.wideColumns)
        m_grid->setColumnWidth(c, 80);
}

void CheckAnalysisForm::runStatistic(int index)
{
    m_lastStatistic = index;
    const AnalysisStatistic &statistic = m_kind.statistics.at(index);
    const QSqlDatabase db = DM().mainConnect();
    CheckAnalyses::ResultRows rows;
    QString error;
    // The range is read before the controls are disabled, and the job reads it and fills `rows` by
    // reference from the worker thread.
    const CheckAnalyses::Range bounds = range();
    // The statements run apart from the window, which keeps painting and shows that it counts.
    setRunning(true);
    // No stop flag is passed, so user input waits until the run ends while the window keeps
    // painting.
    const bool computed = CheckAnalysis::RunApart(
        db, [&](CheckAnalyses::Reader &reader) { return statistic.run(reader, bounds, &rows); },
        [this](int statements) {
            // This is called on the window thread from RunApart's timer, so updating the bar here
            // is allowed.
            m_progress->setFormat(QStringLiteral("正在统计……（第%1步）").arg(statements));
        },
        &error);
    setRunning(false);
    if (!computed) {
        MessageLayer::warning(this, Caption, QStringLiteral("统计失败：") + error);
        return;
    }
    QString runKey;
    // A failed store lists nothing new, so the grid keeps the earlier list.
    if (!CheckAnalysis::StoreRun(db, rows, Shared().CurSoftNo, &runKey, &error)) {
        MessageLayer::warning(this, Caption, QStringLiteral("统计结果保存失败，本次统计没有结果：") + error);
        return;
    }
    // Lists only the rows just stored, ordered by 序号.
    list(statistic.table, QStringLiteral("序号"), CheckAnalysis::RunCondition(), {runKey});
}

void CheckAnalysisForm::exitForm()
{
    close();
}

void CheckAnalysisForm::runFirstStatistic()
{
    // A first statistic with no run function makes its button act as refresh.
    if (m_kind.statistics.value(0).run)
        runStatistic(0);
    else
        refreshList();
}

void CheckAnalysisForm::runSecondStatistic()
{
    if (m_kind.statistics.size() > 1)
        runStatistic(1);
}

void CheckAnalysisForm::refreshList()
{
    if (m_kind.countsLabel) {
        const CheckAnalyses::Range r = range();
        // The dates as the counts beside the list compare them: without the blanks the station wrote.
        list(m_kind.listTable, m_kind.listKey,
             QStringLiteral("where LTRIM(RTRIM(验货日期))>=? and LTRIM(RTRIM(验货日期))<=?"),
             {r.dateFrom, r.dateTo});
        return;
    }
    // Lists all of the station's stored rows in the current table, without date or picker bounds.
    list(m_source.table, m_source.orderColumn, CheckAnalysis::StationCondition(), {Shared().CurSoftNo});
}

void CheckAnalysisForm::findRecords()
{
    // The condition grid lists the weighing records; this form's later listings are its own source's.
    ListSource records = m_source;
    ShowConditionGrid(this, &records, m_list);
}

void CheckAnalysisForm::UpdateCounts()
{
    if (!m_counts)
        return;
    // The counts are read on the window thread over the main connection, without tracing.
    CheckAnalyses::Reader reader(DM().mainConnect());
    CheckAnalyses::CheckCounts counts;
    if (!CheckAnalyses::CheckWeighingCounts(reader, range(), &counts)) {
        // A failed read leaves the label empty rather than showing stale counts.
        m_counts->clear();
        return;
    }
    m_counts->setText(CheckAnalyses::CheckCountsLabel(counts));
}

void CheckAnalysisForm::printStatistic()
{
    // Prints with the last statistic run (the first one if none has run yet) and the form's
    // current range, not necessarily the range the list was computed with.
    const AnalysisStatistic &statistic = m_kind.statistics.value(m_lastStatistic);
    const QString path = ReportTemplatePathFor(statistic.templateFile);
    if (m_runner.loadOrCreate(this, path, missingTemplateQuestion()) ==
        Report::ReportRunner::LoadResult::Cancelled)
        return;
    const CheckAnalyses::Range r = range();
    const QString &op = Shared().CurOpName;
    m_runner.setData(Report::ReportData::fromModel(*m_list));
    // The variables are the ones the report templates refer to.
    m_runner.setVariable(QStringLiteral("kssj"), r.dateFrom + QStringLiteral(" - ") + r.dateTo +
                                                     QStringLiteral("               拣货人员:") +
                                                     r.pickerFrom + QStringLiteral(" - ") + r.pickerTo);
    m_runner.setVariable(QStringLiteral("ksgh"), r.pickerFrom + QLatin1Char(' ') + r.pickerTo);
    m_runner.setVariable(QStringLiteral("bbscr"), op);
    m_runner.setVariable(QStringLiteral("czy"), op);
    m_runner.setVariable(QStringLiteral("bt"), statistic.title);
    m_runner.setVariable(QStringLiteral("yhrq"), r.dateFrom + QStringLiteral("--") + r.dateTo);
    m_runner.setVariable(QStringLiteral("jhry"), r.pickerFrom + QStringLiteral("--") + r.pickerTo);
    m_runner.setVariable(QStringLiteral("qz"), m_counts ? m_counts->text() : QString());
    m_runner.preview(this);
    // Some kinds reload the list after the preview.
    if (m_kind.refreshAfterPrint)
        refreshList();
}

bool CheckAnalysisForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in one picker field moves focus to the other and is consumed there.
    if (IsEnterKeyPress(event) && (watched == m_pickerFr || watched == m_pickerTo)) {
        (watched == m_pickerFr ? m_pickerTo : m_pickerFr)->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CheckAnalysisForm::keyPressEvent(QKeyEvent *event)
{
    // The dialog's own key handling runs only when the Enter-key navigation helper does not take
    // the key.
    if (!PassFormKeyToEnterKeyNavigate(this, event))
        QDialog::keyPressEvent(event);
}

void CheckAnalysisForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The dialog is recentred on its screen after every resize.
    if (const QScreen *shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
}

int ShowCheckAnalysisForm(QWidget *parent, AnalysisKind kind)
{
    // The form lives on the stack for the length of the modal run, and its result is returned.
    CheckAnalysisForm form(kind, parent);
    return ModalRunner::run(form);
}

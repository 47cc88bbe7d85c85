#pragma once

#include "frame/forms/recordtoolbar.h"
#include "platform/widgets/reportrunner.h"
#include "platform/windowedlistmodel.h"
#include "reports/checkanalyses.h"

#include <QDialog>
#include <QVector>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QToolButton;

// The four box-check analysis forms share one frame: a tool bar, the check dates, the picker numbers and
// the list. What differs between them is a table of their own (AnalysisFormKind below).
enum class AnalysisKind {
    Workload,      // Tfmlhgzl "拣货工作量分析报表" (H1)
    CheckWeighing, // Tfmlhccmxcx "称重情况分析" (F5)
    ErrorRates,    // Tfmlhccl "拣货出错率分析报表" (H2)
    ProductErrors  // Tfmlhcpccl "产品出错机率分析" (H3)
};

// One statistic of a form: its button, the table it fills and lists, its statement set, and its print.
struct AnalysisStatistic
{
    QString button;
    QString table;
    bool (*run)(CheckAnalyses::Reader &, const CheckAnalyses::Range &, CheckAnalyses::ResultRows *) = nullptr;
    QString templateFile; // in Report beside the executable
    QString title;        // the print's title variable
    int hiddenColumn = -1;
};

struct AnalysisFormKind
{
    QString className;
    QString caption;
    bool pickerGroup = true;
    QString listTable; // the list when the form is created
    QString listKey;
    bool listTodayAtStart = true;          // else the first list selects no row
    QVector<AnalysisStatistic> statistics; // 0: ToolButton4, 1: ToolButton6
    QVector<int> wideColumns;              // set to width 80 at each listing
    bool countsLabel = false;              // the check-weighing "其中：" label
    bool refreshAfterPrint = false;        // the grid reports relist when the preview closes
};

const AnalysisFormKind &AnalysisFormKindOf(AnalysisKind kind);

class CheckAnalysisForm : public QDialog, public RecordToolBar
{
    Q_OBJECT
public:
    explicit CheckAnalysisForm(AnalysisKind kind, QWidget *parent = nullptr);
    ~CheckAnalysisForm() override;

    void openFirstList();
    void exitForm();           // 退出
    void runFirstStatistic();  // the first statistic (开始查询 of the check-weighing list: as 刷新)
    void runSecondStatistic(); // the second statistic
    void printStatistic();     // 打印
    void findRecords();        // 查找: the condition grid
    void refreshList();        // 刷新
    // The check-weighing counts, read again whenever the list's data or current row changes.
    void UpdateCounts();

    CheckAnalyses::Range range() const;
    QTableView *grid() const { return m_grid; }
    // The list the grid shows: its table, key, columns under their captions and selection.
    const ListSource &listSource() const { return m_source; }
    // The rows the grid shows, the form's own.
    WindowedListModel *list() const { return m_list; }
    QLabel *countsLabel() const { return m_counts; }
    int lastStatistic() const { return m_lastStatistic; }
    Report::ReportRunner &printRunner() { return m_runner; }

    QProgressBar *progressBar() const { return m_progress; }
    bool isRunning() const { return m_running; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void setRunning(bool running);
    void runStatistic(int index);
    // Makes `table` the form's list and lists it under `condition` with `binds`.
    void list(const QString &table, const QString &key, const QString &condition, const QVariantList &binds);
    void shapeColumns();

    const AnalysisFormKind &m_kind;
    int m_lastStatistic = 0;
    ListSource m_source;
    WindowedListModel *m_list = new WindowedListModel(this);
    Report::ReportRunner m_runner;

    QDateEdit *m_dateFr = nullptr;
    QDateEdit *m_dateTo = nullptr;
    QLineEdit *m_pickerFr = nullptr;
    QLineEdit *m_pickerTo = nullptr;
    QGroupBox *m_pickerGroup = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_counts = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_running = false;
};

// Creates the form, shows it modally and frees it.
int ShowCheckAnalysisForm(QWidget *parent, AnalysisKind kind);

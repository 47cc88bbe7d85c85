#pragma once

#include "frame/forms/recordtoolbar.h"
#include "platform/widgets/reportrunner.h"
#include "platform/windowedlistmodel.h"
#include "weighing/screen/ticketprinter.h"

#include <QDialog>
#include <QStringList>
#include <QVariantList>

#include <memory>

class BrowserEditModel;
class QModelIndex;
class QTableView;
class QTimer;
class QToolButton;
class QMenu;
class QAction;

namespace Ui {
class WeighingBrowserForm;
}

// What sets the two record browsers apart.
struct BrowserTraits
{
    QString className;
    QString caption;
    QString table;
    bool finished = false; // the finished twin: rights 105/106, 称重日期 locked, the move
};
const BrowserTraits &UnfinishedBrowser(); // WeighingBrowserForm over DICT_CZJL_first
const BrowserTraits &FinishedBrowser();   // Tfmunitfhdxxbf_wc over DICT_CZJL

namespace WeighingBrowser {
QString listTemplatePath(); // Report\车号--毛皮净称重记录明细报表.rls
} // namespace WeighingBrowser

// How far a browser's start has gone: the empty list opens with the browser, and the first tick of its
// timer asks for the conditions, once.
enum class BrowserStart { NotOpened, EmptyListOpened, ConditionsAsked };
// The last of 修改 and 删除: Enter in the grid recalculates the row only after 修改.
enum class BrowserEditCommand { None, Edit, Delete };

// A weighing-records browser: lists the records the query-conditions dialog selects, in windows read
// as the grid scrolls; edits with recalculation, deletes, exports, prints the list or a row's ticket and
// sorts by a title click in the database. The finished twin also moves complete records.
class WeighingBrowserForm : public QDialog, public RecordToolBar
{
    Q_OBJECT
public:
    explicit WeighingBrowserForm(const BrowserTraits &traits, QWidget *parent = nullptr);
    ~WeighingBrowserForm() override;

    const BrowserTraits &traits() const { return m_traits; }
    BrowserStart start() const { return m_start; }
    BrowserEditCommand lastEditCommand() const { return m_lastEditCommand; }

    void openEmptyList();
    void applyRights();
    void askConditionsOnStart();
    void exitForm();            // 退出
    void exportList();          // 导出
    void previewList();         // 按屏幕显示格式打印
    void designListPrint();     // 屏幕显示格式打印单据设置
    void previewTicket();       // 预览及打印当前所选记录磅单
    void explainSorting();      // 排序
    void refreshList();         // 刷新
    void findRecords();         // 查找
    void chooseColumns();       // 筛选
    void deleteSelected();      // 删除
    void startEditing();        // 修改
    void save();                // 保存
    void moveFinishedRecords(); // 提取已完成的数据
    // A click on a column title: ascending, then descending, by the database.
    void sortByTitle(int section);
    // Enter in the grid while editing: net and settlement weight of the current row.
    void recalculateRow();

    QTableView *grid() const;
    WindowedListModel *list() const;
    // The browser's own list: its table, the columns dict_sz shows under their captions (the key, which
    // the grid hides, is added when listed), the newest first, and the selection listed last.
    const ListSource &listSource() const { return m_source; }
    BrowserEditModel *editModel() const { return m_edit; }
    QString LastSortColumn() const { return m_lastSortColumn; }
    QVariant keyOfRow(int row) const;
    // The grid's shown columns (the hidden key left out).
    QVector<int> visibleColumns() const;
    Report::ReportRunner &gridReportRunner() { return m_report; }
    TicketPrinter &ticketPrinter() { return m_ticket; }
    QToolButton *button(const char *name) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool openList(const QString &where, const QVariantList &binds);
    // Reads the shown columns into the browser's source; false when they could not be read.
    bool loadCaptions();
    void relistAfterDelete();
    // Stores the typed values of the row being edited; Enter recalculates even when nothing was typed.
    bool post(bool recalculateAlways = false);
    // After the list was read again: the grid's current cell back on the record `key` that it was on.
    void keepCurrentRecord(const QModelIndex &current, const QVariant &key);
    void endEditing();
    // The grid's cell editor that has the focus, if one is open.
    QWidget *openCellEditor() const;
    bool loadListReport();

    BrowserTraits m_traits;
    ListSource m_source;
    WindowedListModel *m_list = new WindowedListModel(this);
    std::unique_ptr<Ui::WeighingBrowserForm> ui;
    BrowserEditModel *m_edit = nullptr;
    CalcRules m_rules;
    QTimer *m_timer = nullptr;
    QMenu *m_printMenu = nullptr;
    QString m_lastSortColumn;
    QString m_lastWhere; // what the query-conditions dialog selected last, as a where part
    QVariantList m_lastBinds;
    bool m_rerunCondition = false; // a delete lists m_lastWhere again, until a refresh lists everything
    bool m_shown = false;
    BrowserStart m_start = BrowserStart::NotOpened;
    BrowserEditCommand m_lastEditCommand = BrowserEditCommand::None;
    QStringList m_sizedTitles; // the columns whose widths were last set from their contents
    bool m_sizedWithRows = false;
    Report::ReportRunner m_report;
    TicketPrinter m_ticket;
};

// Creates the browser, shows it modally and frees it.
int ShowWeighingBrowser(QWidget *parent, const BrowserTraits &traits);

#pragma once

#include "platform/windowedlistmodel.h"
#include "weighing/indicator/indicatorlink.h"
#include "weighing/layout/layoutcontrols.h"
#include "weighing/records/recordlist.h"
#include "weighing/screen/entrycontrols.h"
#include "weighing/screen/ticketcommands.h"
#include "weighing/screen/weighingactions.h"

#include <QDialog>
#include <QHash>
#include <QMap>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class AutomaticTake;
class IndicatorPanel;
class PlateKeyboardPanel;
class TodaysList;
class WeighingPickers;
class WeighingEntryEditor;
struct WeighingScreenSettings;

namespace Ui {
class WeighingScreen;
}

// The weighing screen: one weighing at a time in the entry, the live weights of indicators 1# and 2#,
// and today's records below. Shown maximised and modally by the main window, freed when it closes.
class WeighingScreen : public QDialog
{
    Q_OBJECT
public:
    explicit WeighingScreen(QWidget *parent = nullptr);
    ~WeighingScreen() override;

    IndicatorLink &indicatorLink() { return m_link; }

    // Creation and showing.
    void setUpScreen();
    void prepareOnShow();
    // 新增(取消): a fresh entry.
    void newEntry();
    // The plate look-up: Enter in the plate field, and leaving it.
    void lookUpPlateOnEnter(int key);
    void lookUpPlateOnLeave();
    // True when the screen may close.
    bool confirmClose();
    // 取消: empties the entry.
    void cancelEntry();
    void handleFormKey(int key);
    // 大屏: shows or hides the large weight panels.
    void toggleLargeWeights();
    // 皮重查询设置: the stored tares.
    void openStoredTares();
    // A click into 毛重 (also 计划单号), 皮重 or 另扣 wants a plate first.
    void requirePlateForGross();
    void requirePlateForTare();
    void requirePlateForDeduction();
    // Moves the focus to the field that the column dictionary names after the column `name`.
    void FocusNextField(const QString &name);
    // Enter in a field of the entry (key code 13); the field is named by its control.
    void advanceFromField(const QString &control);
    // Fills the plate list: the province abbreviations, then today's unfinished plates.
    void FillPlateList();
    // The stored layout: kjsz.ini (one indicator) or dict_sx (two) applied to the screen's controls.
    void ApplyIniLayout();
    void ApplyTableLayout();
    QList<LayoutTarget> layoutTargets();

    // The pop-up menu a caption or button carries (pm_mz, pm_pz, pm_qz with two indicators, pm_k with one).
    QMenu *popupMenuOf(const QWidget *control) const { return m_popupMenus.value(control); }
    QMenu *popupMenu(const QString &name) const;

    // Taking weights: 取重量 (with two indicators its menu offers 1# and 2#), the captions 毛重 and 皮重,
    // 样本重量 and 货物重量 (1# only), and 提取 (a tare from the vehicle's finished records).
    void takeWeight();
    void takeWeightFrom1();
    void takeWeightFrom2();
    void takeGross();
    void takeGrossFrom1();
    void takeGrossFrom2();
    void takeTare();
    void takeTareFrom1();
    void takeTareFrom2();
    void takeSampleWeight();
    void takeGoodsWeight();
    void pickTareFromRecords();
    void TakeScaleWeight(const QString &scale);
    void TakeAsGross(const QString &scale);
    void TakeAsTare(const QString &scale);
    // The indicator link's automatic take: refusals go to the status bar and the error log; with two
    // indicators whose vehicles both stand still it asks 1# or 2#.
    void autoTake(int indicator, bool pressTakeWeight, const QString &reading);
    // A key-up in an entry field recomputes what depends on it.
    void fieldKeyUp(const QString &control);
    // The operator left an entry field by Enter or for another control.
    void fieldLeft(const QString &control);
    // The picker of 单件重量.
    void pickPieceWeight();
    // 保存, 删除, 存皮, 保存单件重量.
    void save();
    void deleteSelected();
    void storeTare();
    void storePieceWeight();

    WeighingActions &weighing();
    QString statusText() const;
    // The pickers, type-ahead, drop-down lists and plan entry; the plate keyboard.
    WeighingPickers &pickers();
    PlateKeyboardPanel &plateKeyboard();

    // Weigh tickets: 打印, 确认, 预览, 磅单设置 and today's list menu; the entry's ticket numbers.
    TicketPrinter &ticketPrinter();
    QMenu *listMenu() const;
    TicketNumbers &ticketNumbers() { return m_ticketNumbers; }
    TicketCommands &ticketCommands() { return *m_tickets; }

    // The clock, the relist with the mirror of the newest record, and the shared live weight.
    void showCurrentTime();
    void refreshSharedList();
    void readSharedWeight();
    // What today's list (suiDBGrid2) lists, and the rows it shows, read in windows as it scrolls.
    const ListSource &todaysList() const;
    WindowedListModel *todaysListModel() const;
    TodaysList &todays() { return *m_list; }

signals:
    // A click on one of the weight captions (lb_maozhong, lb_pizhong, lb_yangben, lb_hwzl).
    void captionClicked(const QString &caption);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The second build's layout: plain descriptive fields, no drop-down lists, no plate keyboard.
    void buildPlainLayout();
    void buildPopupMenus();
    void readShiftList();
    void applyUnitLabels();
    void applyStoredLayout();
    void makePanelsMovable();
    void applyEntryRights();
    WeighingActions::Hooks weighingHooks();
    void wireWeighing();
    void wireAutomaticTake();
    // Opens the question 1#/2# of 取重量 for the automatic take.
    void askWhichIndicator();
    void placeStatusBar();
    void applyWeighingSettings();
    void finishSave(const SaveOutcome &saved);
    void wireSharedStation();
    bool pressSave();
    // A plate corrected since its look-up is looked up first; false (after the message) when that
    // changed the entry, which is then not saved.
    bool lookUpCorrectedPlate();
    void mirrorNewestRecord();
    bool entryTypedByOperator() const;
    void watchMirroredFields();
    // Empties what the mirror put into the entry, but for the field `typedInto`.
    void releaseMirroredEntry(const QString &typedInto = {});
    bool ownIndicatorConfigured() const;
    // What a take or a save reads of a control: the 1# display counts as empty while it shows the
    // weight shared by another station.
    QString entryText(const QString &control) const;

    std::unique_ptr<Ui::WeighingScreen> ui;
    // The station's screen settings, read by setUpScreen and handed to the parts, which read them there.
    WeighingScreenSettings &m_settings;
    EntryControls m_controls{this};
    IndicatorLink m_link;
    QMap<const QWidget *, QMenu *> m_popupMenus;
    QList<QMenu *> m_menus;
    bool m_shown = false;
    std::unique_ptr<WeighingActions> m_weighing;
    std::unique_ptr<AutomaticTake> m_autoTake;
    QMenu *m_autoQuestion = nullptr;
    bool m_autoQuestionAnswered = false;
    QStatusBar *m_statusBar = nullptr;
    WeighingPickers *m_pickers = nullptr;
    WeighingEntryEditor *m_entry = nullptr;
    PlateKeyboardPanel *m_plateKeyboard = nullptr;
    IndicatorPanel *m_indicators = nullptr;
    TodaysList *m_list = nullptr;
    TicketCommands *m_tickets = nullptr;
    TicketNumbers m_ticketNumbers;

    QString m_mirroredTicket; // the 磅单号 the last mirror put into the entry
    QString m_sharedWeight;   // what Timer4 last showed in the 1# display
};

// Creates the weighing screen, shows it maximised and modally, and frees it when it closes.
void ShowWeighingScreen(QWidget *parent);

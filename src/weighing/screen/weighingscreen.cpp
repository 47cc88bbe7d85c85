/*
 * Builds and runs the weighing dialog. The constructor hands the events of every line edit, combo
 * box and weight caption to a WeighingEntryEditor, which holds the entry's logic and answers
 * through fieldLeft, fieldKeyUp and captionClicked. WeighingPickers gets Enter first through the
 * editor's hook and handles the dictionary fields. The order of creation matters: the pickers take
 * the list's source, and the plain layout must exist before setUpScreen applies the stored layout.
 * The first show starts a new entry, and closing asks first while a plate is entered.
 */
#include "weighing/screen/weighingscreen.h"

#include "ui_weighingscreen.h"

#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "frame/rightcodes.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "frame/systemsettings.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "weighing/indicator/readingstate.h"
#include "weighing/records/screensettings.h"
#include "weighing/screen/automatictake.h"
#include "weighing/screen/indicatorpanel.h"
#include "weighing/screen/numberfields.h"
#include "weighing/screen/storedtareform.h"
#include "weighing/screen/todayslist.h"
#include "weighing/screen/weighingentryeditor.h"
#include "weighing/screen/weighingpickers.h"
#include "weighing/screen/weighingscreendesign.h"
#include "weighing/screen/weighingscreenkeyboard.h"

#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStatusBar>

namespace {

// Gives the date in the form the plate list's query compares with 称重日期.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The controls the plain build took out or replaced by edits of the same names.
void forgetPlainBuildControls(Ui::WeighingScreen &ui)
{
    // Only the ui pointers are cleared here; the widgets are not deleted. Anything reached through
    // these ui members afterwards must allow for null.
    for (QComboBox **replaced :
         {&ui.db_yiewulaibi, &ui.db_pinming, &ui.db_guige, &ui.db_ghdw, &ui.db_thdw, &ui.db_pihao,
          &ui.db_ganghao, &ui.db_howei, &ui.db_zxbz, &ui.db_jiashiyuan, &ui.db_fahoyuan, &ui.db_sohuyuan})
        *replaced = nullptr;
    ui.suiDBGrid21 = nullptr;
    ui.p_sscx = nullptr;
    ui.SpeedButton1 = nullptr;
    ui.bt_biahao = nullptr;
}

} // namespace

WeighingScreen::WeighingScreen(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::WeighingScreen>()), m_settings(ScreenSettings())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fmweight_check_bf"));
    setWindowTitle(QStringLiteral("Ponderix"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Enter belongs to the entry's own moves, never to a default button.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        // Run after setupUi, so every button the form created is covered. Buttons added later are
        // not.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Every entry control's events go to the entry, which calls the handlers by control name. A combo
    // box gets its own key and focus events (it keeps the focus and hands them to its line edit
    // directly, past any filter there); mouse presses land on its line edit.
    m_list = new TodaysList(this);
    // m_weighing must exist before the editor, which takes a reference to it. The editor's Enter
    // hook calls m_pickers, which is created further down, so no Enter may reach the editor before
    // then.
    m_weighing = std::make_unique<WeighingActions>(weighingHooks());
    m_entry = new WeighingEntryEditor(m_controls,
                                      {*m_weighing, *m_list, m_ticketNumbers, m_settings,
                                       [this](const QString &control) { return m_pickers->enter(control); }});
    connect(m_entry, &WeighingEntryEditor::fieldLeft, this, &WeighingScreen::fieldLeft);
    connect(m_entry, &WeighingEntryEditor::fieldKeyUp, this, &WeighingScreen::fieldKeyUp);
    connect(m_entry, &WeighingEntryEditor::captionClicked, this, &WeighingScreen::captionClicked);
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        e->installEventFilter(m_entry);
        // Every line edit goes to the entry, but only those NumberFields names as number fields
        // also get its guard.
        if (NumberFields::isNumberField(e->objectName()))
            NumberFields::guard(e);
    }
    for (QComboBox *c : findChildren<QComboBox *>())
        c->installEventFilter(m_entry);
    for (QLabel *caption : {ui->lb_maozhong, ui->lb_pizhong, ui->lb_yangben, ui->lb_hwzl})
        caption->installEventFilter(m_entry);

    bindHandlers<WeighingScreen>(this, {{"ToolButton5", &WeighingScreen::newEntry},
                                        {"ToolButton14", &WeighingScreen::toggleLargeWeights},
                                        {"ToolButton21", &WeighingScreen::openStoredTares},
                                        {"rb_qx", &WeighingScreen::cancelEntry}});
    connect(ui->ToolButton1, &QToolButton::clicked, this, &QWidget::close);
    // As a window shortcut, F5 moves the focus to rb_qzl from any control in the dialog.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, [this] { handleFormKey(Qt::Key_F5); });

    m_indicators = new IndicatorPanel(this, m_link);
    // 3 - indicator is the other scale. Example: indicator 1 starts waiting while indicator 2's
    // vehicle waits for its plate, so nothing is shown. When waiting ends, the status line is
    // cleared only if it still shows this indicator's text, so any other message is left.
    connect(&m_link, &IndicatorLink::autoTakeWaitingChanged, this, [this](int indicator, bool waiting) {
        const QString text =
            QStringLiteral("%1#自动称重：本车已取重，等待重量低于起始重量后再自动取重").arg(indicator);
        // The other indicator's vehicle waiting for its plate is what the operator must act on: the
        // line keeps saying so rather than that this vehicle was taken.
        if (waiting && !(m_autoTake && m_autoTake->waitsForPlate(3 - indicator)))
            m_statusBar->showMessage(text);
        else if (!waiting && m_statusBar->currentMessage() == text)
            m_statusBar->clearMessage();
    });
    makePanelsMovable();
    m_pickers = new WeighingPickers(m_controls, m_list->source(), m_settings, this);
    connect(m_pickers, &WeighingPickers::focusNext, this, &WeighingScreen::FocusNextField);
    if (editionTraits().plateKeyboard)
        m_plateKeyboard = new PlateKeyboardPanel(this);

    // The plain fields that stand for the drop-down lists exist before the stored layout is applied, so
    // that they take its 可用 and 只读 as edits.
    if (!editionTraits().dropDownLists) {
        buildPlainLayout();
        // The ui pointers are cleared only after buildPlainLayout has used them.
        forgetPlainBuildControls(*ui);
    }
    setUpScreen();
    wireWeighing();
    m_tickets =
        new TicketCommands(this, *m_list, m_ticketNumbers, m_settings, [this] { return pressSave(); });
    wireSharedStation();
    watchMirroredFields();
}

void BuildWeighingScreenDesign(QDialog *into)
{
    Ui::WeighingScreen().setupUi(into);
}

// Both ports are closed even when only one scale is configured.
WeighingScreen::~WeighingScreen()
{
    m_link.closePort(1);
    m_link.closePort(2);
}

TicketPrinter &WeighingScreen::ticketPrinter()
{
    return m_tickets->printer();
}

QMenu *WeighingScreen::listMenu() const
{
    return m_tickets->listMenu();
}

const ListSource &WeighingScreen::todaysList() const
{
    return m_list->source();
}

WindowedListModel *WeighingScreen::todaysListModel() const
{
    return m_list->model();
}

WeighingPickers &WeighingScreen::pickers()
{
    return *m_pickers;
}

// Only editions with plateKeyboard create the panel, so callers must be in such an edition.
PlateKeyboardPanel &WeighingScreen::plateKeyboard()
{
    return *m_plateKeyboard;
}

// Searches the menus made by buildPopupMenus by object name and gives null for a name none of them
// has.
QMenu *WeighingScreen::popupMenu(const QString &name) const
{
    for (QMenu *menu : m_menus) {
        if (menu->objectName() == name)
            return menu;
    }
    return nullptr;
}

// --- creation ---------------------------------------------------------------------------------

void WeighingScreen::setUpScreen()
{
    SharedState &s = Shared();

    // Both indicators start with auto-take armed before any port is opened.
    m_link.readingState(1).autoTake = AutoTakeFlag::Armed;
    m_link.readingState(2).autoTake = AutoTakeFlag::Armed;
    // The wait cursor is held while the lists, settings and stored layout are read, and restored
    // before the unit labels are set.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    buildPopupMenus();
    m_link.takeState = TakeState::Created;
    m_list->open();

    // Port settings are read before they are shown and before port 1 is opened. Port 2 opens only
    // with two scales.
    indicatorSettingsModule().ReadPortSettings();
    m_indicators->showPortSettings();
    m_indicators->togglePort(1);
    if (s.Weighing.scaleCount == IndicatorCount::Two)
        m_indicators->togglePort(2);

    FillPlateList();
    readShiftList();
    ui->Edit39->setText(s.CurOpName);

    for (const QString &code : ScreenSettingCodes::beforeRights())
        ReadScreenSetting(code);

    // The rights set the read-only state of the weights and the unit price between the two groups
    // of screen settings.
    const bool weightsEditable = HasFunctionRight(FunctionRight::EnterWeights);
    ui->db_maozhong->setReadOnly(!weightsEditable);
    ui->db_pizhong->setReadOnly(!weightsEditable);
    ui->db_danjia->setReadOnly(!HasFunctionRight(FunctionRight::EnterUnitPrice));

    for (const QString &code : ScreenSettingCodes::afterRights())
        ReadScreenSetting(code);
    ui->chk_print->setChecked(m_settings.printTicket);

    // A layout that fails at one control still lets the steps below run.
    applyStoredLayout();
    QGuiApplication::restoreOverrideCursor();

    applyUnitLabels();
    if (s.Weighing.scaleCount == IndicatorCount::One)
        ui->suiPanel13->hide();
    ui->suiPanel4->hide();
    applyWeighingSettings();
}

// Items come in pairs, an object name and then its caption, stepped by two. Example:
// {"MenuItem11","1#","MenuItem13","2#"} gives two actions captioned 1# and 2#. With one scale each
// control gets pm_k, which has no actions, so a right click shows nothing.
void WeighingScreen::buildPopupMenus()
{
    const auto makeMenu = [this](const QString &name, const QStringList &items) {
        auto *menu = new QMenu(this);
        menu->setObjectName(name);
        for (int i = 0; i < items.size(); i += 2)
            menu->addAction(items.at(i + 1))->setObjectName(items.at(i));
        m_menus << menu;
        return menu;
    };
    const bool twoScales = Shared().Weighing.scaleCount == IndicatorCount::Two;
    QMenu *empty = makeMenu(QStringLiteral("pm_k"), {});
    QMenu *gross = makeMenu(QStringLiteral("pm_mz"), {QStringLiteral("MenuItem11"), QStringLiteral("1#"),
                                                      QStringLiteral("MenuItem13"), QStringLiteral("2#")});
    QMenu *tare = makeMenu(QStringLiteral("pm_pz"), {QStringLiteral("N11"), QStringLiteral("1#"),
                                                     QStringLiteral("N21"), QStringLiteral("2#")});
    QMenu *take = makeMenu(QStringLiteral("pm_qz"), {QStringLiteral("MenuItem14"), QStringLiteral("1#"),
                                                     QStringLiteral("MenuItem16"), QStringLiteral("2#")});
    const QList<QPair<QWidget *, QMenu *>> assignments = {{ui->lb_maozhong, twoScales ? gross : empty},
                                                          {ui->lb_pizhong, twoScales ? tare : empty},
                                                          {ui->rb_qzl, twoScales ? take : empty}};
    for (const auto &[control, menu] : assignments) {
        m_popupMenus.insert(control, menu);
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [control = control, menu = menu](const QPoint &pos) {
                    if (!menu->isEmpty())
                        menu->popup(control->mapToGlobal(pos));
                });
    }
}

// What was typed is kept across the clear and put back, so a refill does not lose the entry. The
// list holds the 省市简称 rows of Dict_SSJC first, then today's plates still marked 否, read only after
// the first query opened. A database error is swallowed and leaves the items read so far.
void WeighingScreen::FillPlateList()
{
    QComboBox *plates = ui->db_biahao;
    const QString typed = plates->currentText();
    plates->clear();
    QSqlQuery query(DM().mainConnect());
    query.setForwardOnly(true);
    // A list that cannot be read stays as far as it got; the plate can always be typed. The items go in
    // at once: a busy day has thousands of vehicles waiting for their second pass.
    QStringList items;
    try {
        if (OpenQueryOrTell(query, QStringLiteral("select 省市简称 from Dict_SSJC order by 省市名称"))) {
            while (query.next())
                items << query.value(0).toString();
            if (OpenQueryOrTell(
                    query,
                    QStringLiteral(
                        "select 车号 from Dict_CZJL_first where 是否完成=? and 称重日期=? order by 流水号"),
                    {QStringLiteral("否"), today()})) {
                while (query.next())
                    items << query.value(0).toString();
            }
        }
    } catch (const DbError &) {
    }
    query.finish();
    // One line each: the drop-down list measures one item instead of thousands whenever the layout sets
    // the box's font or style.
    if (auto *view = qobject_cast<QListView *>(plates->view()))
        view->setUniformItemSizes(true);
    plates->addItems(items);
    plates->setEditText(typed);
}

// The edit text is emptied after filling, so the entry starts with no shift chosen.
void WeighingScreen::readShiftList()
{
    QSqlQuery query(DM().mainConnect());
    try {
        if (!OpenQueryOrTell(query, QStringLiteral("select cBanCi from Dict_BanCi order by cID")))
            return;
        while (query.next())
            ui->db_banchi->addItem(query.value(0).toString());
    } catch (const DbError &) {
    }
    query.finish();
    ui->db_banchi->setEditText(QString());
}

// All eleven unit labels take the one unit text from the settings.
void WeighingScreen::applyUnitLabels()
{
    const QString unit = m_settings.weightUnitText();
    for (QLabel *label :
         {ui->lbdw_maozhong, ui->lbdw_pizhong, ui->lbdw_jinzhong, ui->lbdw_baozhuang, ui->lbdw_lingkou,
          ui->lbdw_jgzl, ui->lbdw_yangben, ui->lbdw_djzl, ui->lbdw_hwzl, ui->lb_dw1, ui->lb_dw2})
        label->setText(unit);
}

void WeighingScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_shown makes the preparation run on the first show only, not each time the dialog is shown
    // again.
    if (!m_shown) {
        m_shown = true;
        prepareOnShow();
    }
}

// A new entry is started before the lists are filled. Only editions with drop-down lists fill
// them, as the plain build has no combos for them.
void WeighingScreen::prepareOnShow()
{
    ui->Edit14->setReadOnly(true);
    ui->Edit17->setReadOnly(true);
    ui->db_by10->setReadOnly(editionTraits().spareField10ReadOnly);
    newEntry();
    if (editionTraits().dropDownLists)
        m_pickers->FillDropDownLists();
}

// --- the entry --------------------------------------------------------------------------------

void WeighingScreen::newEntry()
{
    m_entry->newEntry();
}

void WeighingScreen::cancelEntry()
{
    m_entry->cancel();
}

void WeighingScreen::lookUpPlateOnEnter(int key)
{
    // Accepts Return, keypad Enter and a bare key code of 13, the same three as the pickers.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == 13)
        m_entry->plateLookUp(true);
}

void WeighingScreen::lookUpPlateOnLeave()
{
    m_entry->plateLeft();
}

void WeighingScreen::FocusNextField(const QString &name)
{
    m_entry->focusNextField(name);
}

void WeighingScreen::advanceFromField(const QString &control)
{
    m_entry->advanceFromField(control);
}

// All three guards make the same empty-plate check.
void WeighingScreen::requirePlateForGross()
{
    m_entry->guardEmptyPlate();
}

void WeighingScreen::requirePlateForTare()
{
    m_entry->guardEmptyPlate();
}

void WeighingScreen::requirePlateForDeduction()
{
    m_entry->guardEmptyPlate();
}

void WeighingScreen::handleFormKey(int key)
{
    // Accepts Qt's F5 key and also the plain code 116.
    if (key == Qt::Key_F5 || key == 116)
        ui->rb_qzl->setFocus();
}

void WeighingScreen::toggleLargeWeights()
{
    // isVisibleTo(this) judges the panel against the dialog, so the toggle does not depend on
    // whether the dialog itself is visible. With one scale suiPanel13 is always hidden.
    ui->suiPanel7->setVisible(!ui->suiPanel7->isVisibleTo(this));
    if (Shared().Weighing.scaleCount == IndicatorCount::Two)
        ui->suiPanel13->setVisible(!ui->suiPanel13->isVisibleTo(this));
    else
        ui->suiPanel13->hide();
}

void WeighingScreen::openStoredTares()
{
    ShowStoredTareForm(this);
}

bool WeighingScreen::confirmClose()
{
    // Only a non-empty plate counts as an unsaved record. A plate of blanks still asks.
    if (ui->db_biahao->currentText().isEmpty())
        return true;
    return MessageLayer::question(this, QStringLiteral("提示"),
                                  QStringLiteral("当前有未保存记录，你确定退出吗？"));
}

void WeighingScreen::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the screen: leaving it always goes through the close question.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// Every close, ToolButton1's included, passes the question here. Ignoring the event keeps the
// dialog open.
void WeighingScreen::closeEvent(QCloseEvent *event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool WeighingScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of the dialog itself re-places the status bar. Every event still goes on to the
    // base filter.
    if (watched == this && event->type() == QEvent::Resize)
        placeStatusBar();
    return QDialog::eventFilter(watched, event);
}

void ShowWeighingScreen(QWidget *parent)
{
    // The form lives on the stack for the modal run, so its destructor closes the ports when the
    // run ends.
    WeighingScreen form(parent);
    form.setWindowState(Qt::WindowMaximized);
    ModalRunner::run(form);
}

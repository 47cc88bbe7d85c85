/*
 * Runs the weighing entry dialog. One or two scale indicators feed live readings and lights
 * through m_link, the operator types a plate and weights into named fields, and today's weighing
 * records are listed alongside. eventFilter routes every entry control's events to handlers by
 * object name: Enter runs fieldEnter, focus leaving the plate runs plateLookUp, and presses on
 * weight fields check that a plate exists. plateLookUp fills the entry from the stored tare or the
 * plate's unfinished record, depending on the pass mode, then shows the previewed ticket number.
 * Much behaviour depends on the plain edition, function rights and shared screen settings.
 */
#include "weighing/weightcheckform.h"

#include "ui_weightcheckform.h"

#include "frame/datamodule.h"
#include "frame/dmfrm.h"
#include "frame/edition.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "frame/modalrunner.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "frame/systemsettings.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "weighing/platelookup.h"
#include "weighing/portparameters.h"
#include "weighing/readingstate.h"
#include "weighing/screensettings.h"
#include "weighing/ticketnumbering.h"
#include "weighing/weightcheckformkeyboard.h"
#include "weighing/weightcheckformpickers.h"

#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QSqlQuery>
#include <QStatusBar>
#include <QSqlQueryModel>

namespace {

const QString kWeighingRecords = QStringLiteral("DICT_CZJL_first");
const QString kRecordKey = QStringLiteral("流水号");
const QString kNewestFirst = QStringLiteral("  DESC");

// Formatted as yyyy-MM-dd, the form bound against 称重日期 in the list and plate queries.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Names the ten spare fields, db_by1 to db_by10; db_by10 also shows the current ticket number.
QStringList spareFields()
{
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("db_by%1").arg(i);
    return names;
}

// The weight and count fields that every fresh entry empties.
const QStringList kWeightAndCountFields = {
    QStringLiteral("db_biahao"), QStringLiteral("db_maozhong"), QStringLiteral("db_pizhong"),
    QStringLiteral("db_jinzhong"), QStringLiteral("db_baozhuang"), QStringLiteral("db_lingkou"),
    QStringLiteral("db_jgzl"), QStringLiteral("db_jieshu"), QStringLiteral("db_danjia"),
    QStringLiteral("db_jine"), QStringLiteral("db_yangben"), QStringLiteral("db_ybsl")};
// Cleared by every fresh entry and by rb_qx, whatever the clear mode.
const QStringList kPercentFields = {QStringLiteral("db_hwsl"), QStringLiteral("db_suifen"), QStringLiteral("db_hanyu"),
                                    QStringLiteral("db_zaze")};
// The descriptive fields that only clear mode "2" empties.
const QStringList kDescriptiveFields = {
    QStringLiteral("db_banchi"), QStringLiteral("db_yiewulaibi"), QStringLiteral("db_pinming"),
    QStringLiteral("db_guige"), QStringLiteral("db_pihao"), QStringLiteral("db_ghdw"),
    QStringLiteral("db_ganghao"), QStringLiteral("db_howei"), QStringLiteral("db_thdw"),
    QStringLiteral("db_zxbz"), QStringLiteral("db_beizu"), QStringLiteral("db_jiandu"),
    QStringLiteral("db_sohuyuan"), QStringLiteral("db_jiashiyuan"), QStringLiteral("db_fahoyuan"),
    QStringLiteral("db_ninzen"), QStringLiteral("db_ranwuhao")};
// In the full build, each fresh entry sets their read-only state from function right 105.
const QStringList kWeightFields = {QStringLiteral("db_maozhong"), QStringLiteral("db_pizhong"),
                                   QStringLiteral("db_baozhuang"), QStringLiteral("db_lingkou"),
                                   QStringLiteral("db_jinzhong"), QStringLiteral("db_jgzl")};
// Fields that take digits, the point, Backspace and Enter only.
const QStringList kNumberFields = {
    QStringLiteral("db_maozhong"), QStringLiteral("db_pizhong"), QStringLiteral("db_lingkou"),
    QStringLiteral("db_jieshu"), QStringLiteral("db_danjia"), QStringLiteral("db_yangben"),
    QStringLiteral("db_ybsl"), QStringLiteral("db_djzl"), QStringLiteral("db_hwzl"),
    QStringLiteral("db_hwsl"), QStringLiteral("db_baozhuang")};
// Enter in these fields moves on after the record column each one fills.
const QMap<QString, QString> kEnterColumns = {
    {QStringLiteral("db_maozhong"), QStringLiteral("毛重")}, {QStringLiteral("db_baozhuang"), QStringLiteral("包装物重量")},
    {QStringLiteral("db_lingkou"), QStringLiteral("另扣量")}, {QStringLiteral("db_jieshu"), QStringLiteral("件数")},
    {QStringLiteral("db_danjia"), QStringLiteral("单价")},    {QStringLiteral("db_jine"), QStringLiteral("金额")},
    {QStringLiteral("db_yangben"), QStringLiteral("样本重量")}, {QStringLiteral("db_ybsl"), QStringLiteral("样本数量")},
    {QStringLiteral("db_hwzl"), QStringLiteral("货物重量")},  {QStringLiteral("db_hwsl"), QStringLiteral("货物数量")}};
// The fields that the column dictionary's next-field names (tzm) can send the focus to.
const QMap<QString, QString> kFocusTargets = {
    {QStringLiteral("品名"), QStringLiteral("db_pinming")},     {QStringLiteral("车号"), QStringLiteral("db_biahao")},
    {QStringLiteral("规格"), QStringLiteral("db_guige")},       {QStringLiteral("毛重"), QStringLiteral("db_maozhong")},
    {QStringLiteral("皮重"), QStringLiteral("db_pizhong")},     {QStringLiteral("包装物重量"), QStringLiteral("db_baozhuang")},
    {QStringLiteral("另扣量"), QStringLiteral("db_lingkou")},   {QStringLiteral("件数"), QStringLiteral("db_jieshu")},
    {QStringLiteral("单价"), QStringLiteral("db_danjia")},      {QStringLiteral("金额"), QStringLiteral("db_jine")},
    {QStringLiteral("样本重量"), QStringLiteral("db_yangben")}, {QStringLiteral("样本数量"), QStringLiteral("db_ybsl")},
    {QStringLiteral("单件重量"), QStringLiteral("db_djzl")},    {QStringLiteral("货物重量"), QStringLiteral("db_hwzl")},
    {QStringLiteral("货物数量"), QStringLiteral("db_hwsl")},    {QStringLiteral("批号"), QStringLiteral("db_pihao")},
    {QStringLiteral("供货单位"), QStringLiteral("db_ghdw")},    {QStringLiteral("钢号"), QStringLiteral("db_ganghao")},
    {QStringLiteral("货位"), QStringLiteral("db_howei")},       {QStringLiteral("提货单位"), QStringLiteral("db_thdw")},
    {QStringLiteral("执行标准"), QStringLiteral("db_zxbz")},    {QStringLiteral("备注"), QStringLiteral("db_beizu")}};

// Enter in these fields first resolves what was typed among a dictionary's codes and mnemonics.
struct TypeAheadField {
    const char *control; // where Enter is pressed
    const char *target;  // the field whose text is looked up and written
    // The dictionary table searched, and the two columns the typed text is matched against.
    const char *table;
    const char *codeColumn;
    const char *secondColumn;
    // The column the lookup returns. picker names the button clicked when no usable value comes
    // back.
    const char *resultColumn;
    const char *picker;
    // A record column name passed to FocusNextField once the lookup is done.
    const char *nextAfter;
    bool takesResult; // a found name replaces the typed text
};
// The entries ending in 1 are companion edits. In the plain edition, fieldEnter sends Enter in
// db_thdw and db_pihao to them, so db_pihao there uses the db_pihao1 row.
const TypeAheadField kTypeAhead[] = {
    {"db_pizhong", "db_pizhong", "Dict_pz", "编号", "编号", "皮重", "bt_pizhong", "皮重", false},
    {"db_djzl", "db_djzl", "Dict_HWName", "编码", "助记符", "品名", "bt_djzl", "单件重量", false},
    {"db_thdw1", "db_thdw", "Dict_THName", "单位编码", "助记符", "提货单位", "bt_thdw", "提货单位", false},
    {"db_pihao1", "db_pihao", "Dict_WHName", "编码", "助记符", "运货单位", "bt_pihao", "批号", true},
    {"db_pihao", "db_pihao", "Dict_WHName", "编码", "助记符", "运货单位", "bt_pihao", "批号", true},
};

const QString kNumbersOnly = QStringLiteral("此处只能输入数字");
const QString kPlateMissing = QStringLiteral("车号不能为空，请输入!");

} // namespace

Tfmweight_check_bf::Tfmweight_check_bf(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Tfmweight_check_bf>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fmweight_check_bf"));
    setWindowTitle(QStringLiteral("Ponderix"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Enter belongs to the entry's own moves, never to a default button.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Every entry control's events come to eventFilter, which calls the handlers by control name.
    // A combo box gets its own key and focus events (it keeps the focus and hands them to its line
    // edit directly, past any filter there); mouse presses land on its line edit.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);
    for (QComboBox *c : findChildren<QComboBox *>())
        c->installEventFilter(this);
    for (QLabel *caption : {ui->lb_maozhong, ui->lb_pizhong, ui->lb_yangben, ui->lb_hwzl})
        caption->installEventFilter(this);

    connect(ui->ToolButton5, &QToolButton::clicked, this, &Tfmweight_check_bf::ToolButton5Click);
    connect(ui->ToolButton14, &QToolButton::clicked, this, &Tfmweight_check_bf::ToolButton14Click);
    connect(ui->ToolButton1, &QToolButton::clicked, this, &QWidget::close);
    connect(ui->rb_qx, &QPushButton::clicked, this, &Tfmweight_check_bf::rb_qxClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfmweight_check_bf::suitempBitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &Tfmweight_check_bf::suitempBitBtn2Click);
    // F5 works from any control in the window; through FormKeyDown it moves focus to rb_qzl.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, [this] { FormKeyDown(Qt::Key_F5); });

    // Lights start in the palette's highlighted-text colour, the same colour a lost link uses for
    // off.
    for (QLabel *light : {ui->Image, ui->Image1, ui->Image2, ui->Image3})
        setLight(light, palette().color(QPalette::HighlightedText), 30);
    for (QLabel *light : {ui->Image4, ui->Image5})
        setLight(light, palette().color(QPalette::HighlightedText), 15);
    wireIndicatorLink();
    makePanelsMovable();
    m_weighing = std::make_unique<WeighingActions>(weighingHooks());
    // Only the full build gets a plate keyboard panel.
    m_pickers = new WeighingPickers(*this);
    if (!isPlainEdition())
        m_plateKeyboard = new PlateKeyboardPanel(*this);

    // FormCreate opens today's list and the ports before the wire calls connect weighing, printing
    // and the record list.
    FormCreate();
    wireWeighing();
    wireTicketPrinting();
    wireRecordList();
    if (isPlainEdition())
        buildPlainLayout();
}

Tfmweight_check_bf::~Tfmweight_check_bf()
{
    // Closes both indicator ports when the dialog goes away.
    m_link.closePort(1);
    m_link.closePort(2);
}

QLineEdit *Tfmweight_check_bf::edit(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

QComboBox *Tfmweight_check_bf::combo(const QString &name) const
{
    return findChild<QComboBox *>(name);
}

// A combo box answers with its edit text. An unknown name gives an empty string, the same as an
// empty field.
QString Tfmweight_check_bf::text(const QString &name) const
{
    if (const QComboBox *c = combo(name))
        return c->currentText();
    if (const QLineEdit *e = edit(name))
        return e->text();
    return {};
}

// For a combo box only the edit text changes and the item list is kept. An unknown name is
// ignored.
void Tfmweight_check_bf::setText(const QString &name, const QString &value)
{
    if (QComboBox *c = combo(name))
        c->setEditText(value);
    else if (QLineEdit *e = edit(name))
        e->setText(value);
}

void Tfmweight_check_bf::clearFields(const QStringList &names)
{
    for (const QString &name : names)
        setText(name, QString());
}

QMenu *Tfmweight_check_bf::popupMenu(const QString &name) const
{
    // Searches the menus made by buildPopupMenus by object name and returns nullptr when none
    // matches.
    for (QMenu *menu : m_menus) {
        if (menu->objectName() == name)
            return menu;
    }
    return nullptr;
}

void Tfmweight_check_bf::setLight(QLabel *light, const QColor &colour, int diameter)
{
    QPixmap pixmap(diameter, diameter);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::darkGray);
    painter.setBrush(colour);
    // The circle is drawn at diameter minus one so its outline stays inside the pixmap.
    painter.drawEllipse(0, 0, diameter - 1, diameter - 1);
    painter.end();
    light->setPixmap(pixmap);
}

void Tfmweight_check_bf::wireIndicatorLink()
{
    // Indicator 2 drives the second set of controls (Edit17, lb_wd2, Image2, Image3); any other
    // number drives the first.
    connect(&m_link, &IndicatorLink::readingChanged, this, [this](int indicator, const QString &reading) {
        (indicator == 2 ? ui->Edit17 : ui->Edit14)->setText(reading);
    });
    connect(&m_link, &IndicatorLink::stabilityTextChanged, this, [this](int indicator, const QString &text) {
        (indicator == 2 ? ui->lb_wd2 : ui->lb_wd)->setText(text);
    });
    connect(&m_link, &IndicatorLink::largeLightsChanged, this, [this](int indicator, const QColor &colour) {
        setLight(indicator == 2 ? ui->Image2 : ui->Image, colour, 30);
        setLight(indicator == 2 ? ui->Image3 : ui->Image1, colour, 30);
    });
    connect(&m_link, &IndicatorLink::sourceLightsOff, this, [this] {
        setLight(ui->Image4, palette().color(QPalette::HighlightedText), 15);
        setLight(ui->Image5, palette().color(QPalette::HighlightedText), 15);
    });
    // A lost indicator shows no weight at all rather than its last one; readings take over when frames
    // come again.
    connect(ui->db_biahao, &QComboBox::editTextChanged, this, [this] { m_plateLookedUp = false; });
    connect(&m_link, &IndicatorLink::autoTakeWaitingChanged, this, [this](int indicator, bool waiting) {
        const QString text = QStringLiteral("%1#自动称重：本车已取重，等待重量低于起始重量后再自动取重").arg(indicator);
        // The wait message is removed only while it is still the one shown, so a later status
        // message is left alone.
        if (waiting)
            m_statusBar->showMessage(text);
        else if (m_statusBar->currentMessage() == text)
            m_statusBar->clearMessage();
    });
    connect(&m_link, &IndicatorLink::linkLostChanged, this, [this](int indicator, bool lost) {
        if (!lost)
            return;
        (indicator == 2 ? ui->Edit17 : ui->Edit14)->clear();
        (indicator == 2 ? ui->lb_wd2 : ui->lb_wd)->setText(IndicatorLink::kLostText);
        const QColor off = palette().color(QPalette::HighlightedText);
        setLight(indicator == 2 ? ui->Image2 : ui->Image, off, 30);
        setLight(indicator == 2 ? ui->Image3 : ui->Image1, off, 30);
    });
}

bool Tfmweight_check_bf::linkRefusesTake(const QString &scale)
{
    // Scale "2" asks indicator 2 and any other value asks indicator 1. A non-empty refusal is
    // shown and returns true.
    const QString refusal = m_link.refusal(scale == QLatin1String("2") ? 2 : 1);
    if (refusal.isEmpty())
        return false;
    MessageLayer::warning(this, QString(), refusal);
    return true;
}

// --- creation ---------------------------------------------------------------------------------

void Tfmweight_check_bf::FormCreate()
{
    SharedState &s = Shared();
    WeighingScreenSettings &w = ScreenSettings();

    // Automatic taking starts off on both indicators each time the screen is created.
    readingState(1).AutoTakeFlag = QStringLiteral("0");
    readingState(2).AutoTakeFlag = QStringLiteral("0");
    // The wait cursor covers the list, port and dictionary reads; it is restored once the stored
    // layout is applied.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    buildPopupMenus();
    m_link.TakeState = QStringLiteral("3");
    openTodaysList();

    dmFrm().ReadPortSettings();
    showPortSettings();
    // Port 1 is always toggled at creation; port 2 only with two scales.
    suitempBitBtn1Click();
    if (s.ScaleCount == QLatin1String("2"))
        suitempBitBtn2Click();

    FillPlateList();
    readShiftList();
    ui->Edit39->setText(s.CurOpName);

    for (const QString &code : ScreenSettingCodes::beforeRights())
        ReadScreenSetting(code);

    // Right 101 makes 毛重 and 皮重 editable and 104 the price. ToolButton5Click sets the weight
    // fields again for each entry.
    const bool weightsEditable = HasFunctionRight(QStringLiteral("101"));
    ui->db_maozhong->setReadOnly(!weightsEditable);
    ui->db_pizhong->setReadOnly(!weightsEditable);
    ui->db_danjia->setReadOnly(!HasFunctionRight(QStringLiteral("104")));

    for (const QString &code : ScreenSettingCodes::afterRights())
        ReadScreenSetting(code);
    ui->chk_print->setChecked(w.PrintSwitch == QLatin1String("1"));

    // A layout that fails at one control still lets the steps below run.
    applyStoredLayout();
    QGuiApplication::restoreOverrideCursor();

    applyUnitLabels();
    // With one scale the 2# panel is hidden; suiPanel4 is always hidden.
    if (s.ScaleCount == QLatin1String("1"))
        ui->suiPanel13->hide();
    ui->suiPanel4->hide();
    applyWeighingSettings();
}

void Tfmweight_check_bf::buildPopupMenus()
{
    const auto makeMenu = [this](const QString &name, const QStringList &items) {
        auto *menu = new QMenu(this);
        menu->setObjectName(name);
        // items holds pairs of object name and text: each even index names the action that the
        // next index labels.
        for (int i = 0; i < items.size(); i += 2)
            menu->addAction(items.at(i + 1))->setObjectName(items.at(i));
        m_menus << menu;
        return menu;
    };
    // With one scale every control gets the empty pm_k menu, which the handler below never pops
    // up.
    const bool twoScales = Shared().ScaleCount == QLatin1String("2");
    QMenu *empty = makeMenu(QStringLiteral("pm_k"), {});
    QMenu *gross = makeMenu(QStringLiteral("pm_mz"), {QStringLiteral("MenuItem11"), QStringLiteral("1#"),
                                                      QStringLiteral("MenuItem13"), QStringLiteral("2#")});
    QMenu *tare = makeMenu(QStringLiteral("pm_pz"), {QStringLiteral("N11"), QStringLiteral("1#"), QStringLiteral("N21"),
                                                     QStringLiteral("2#")});
    QMenu *take = makeMenu(QStringLiteral("pm_qz"), {QStringLiteral("MenuItem14"), QStringLiteral("1#"),
                                                     QStringLiteral("MenuItem16"), QStringLiteral("2#")});
    const QList<QPair<QWidget *, QMenu *>> assignments = {
        {ui->lb_maozhong, twoScales ? gross : empty},
        {ui->lb_pizhong, twoScales ? tare : empty},
        {ui->rb_qzl, twoScales ? take : empty}};
    for (const auto &[control, menu] : assignments) {
        // m_popupMenus records which menu each control shows.
        m_popupMenus.insert(control, menu);
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this, [control = control, menu = menu](const QPoint &pos) {
            if (!menu->isEmpty())
                menu->popup(control->mapToGlobal(pos));
        });
    }
}

void Tfmweight_check_bf::setEntryListToWeighingRecords()
{
    // The second build sets the working list once, when the screen is created; its handlers keep the
    // order column the sort options chose.
    if (isPlainEdition() && m_workingListSet)
        return;
    // The flag is set in both builds, but only the plain edition tests it. The full build resets
    // the shared table, key and captions on every call.
    m_workingListSet = true;
    Shared().CurTableName = kWeighingRecords;
    Shared().CurKeyColumn = kRecordKey;
    try {
        LoadFieldCaptions(kWeighingRecords);
    } catch (const DbError &e) {
        MessageLayer::showMessage(this, e.message());
    }
}

void Tfmweight_check_bf::openTodaysList()
{
    if (isPlainEdition() && m_workingListSet) {
        // Today's records again, in the order column and direction last chosen.
        ui->rb_all->setChecked(true);
        m_searchShown = false;
        m_listChoice.view = RecordList::View::All;
        RecordList::applyChoice(m_listChoice, today());
        m_relister.relist(DM().qryOpenDs());
        return;
    }
    // The full build, and the plain build on its first call, reset the list choice and select
    // today's records by 称重日期, newest first.
    resetListChoice();
    setEntryListToWeighingRecords();
    SharedState &s = Shared();
    s.CurOrderDir = kNewestFirst;
    s.CurWhere = QStringLiteral("where 称重日期=?");
    s.CurWhereParams = {today()};
    m_relister.relist(DM().qryOpenDs());
    ui->suiDBGrid2->setModel(DM().qryOpenDs());
}

void Tfmweight_check_bf::showPortSettings()
{
    for (int indicator : {1, 2}) {
        // Controls are found by name with the indicator number appended: indicator 2 fills
        // cb_port2, ed_timeout2 and so on.
        const PortParameters::PortParameterFields f = PortParameters::PortParameterFields::fromSettings(
            indicator == 2 ? dmFrm().ScalePort2 : dmFrm().ScalePort1);
        const QString n = QString::number(indicator);
        combo(QStringLiteral("cb_port") + n)->setEditText(f.Port);
        combo(QStringLiteral("cb_baud") + n)->setEditText(f.Baud);
        combo(QStringLiteral("cb_parity") + n)->setEditText(f.Parity);
        combo(QStringLiteral("cb_databits") + n)->setEditText(f.DataBits);
        combo(QStringLiteral("cb_stopbits") + n)->setEditText(f.StopBits);
        edit(QStringLiteral("ed_timeout") + n)->setText(f.TimeOut);
        edit(QStringLiteral("ed_readnum") + n)->setText(f.ReadNum);
        edit(QStringLiteral("ed_receivenumber") + n)->setText(f.ReceiveNumber);
        edit(QStringLiteral("ed_starttag") + n)->setText(f.StartTag);
        edit(QStringLiteral("ed_spacenumber") + n)->setText(f.SpaceNumber);
        edit(QStringLiteral("ed_validnumber") + n)->setText(f.ValidNumber);
        // The radio pairs are set from f.ascii and f.normalOrder.
        findChild<QRadioButton *>((f.ascii ? QStringLiteral("rb_ascii") : QStringLiteral("rb_bcd")) + n)->setChecked(true);
        findChild<QRadioButton *>((f.normalOrder ? QStringLiteral("rb_zx") : QStringLiteral("rb_fx")) + n)->setChecked(true);
    }
}

void Tfmweight_check_bf::togglePort(int indicator)
{
    // The 1# parameters shown on the screen are stored back before a port opens, as 保存参数 does.
    PortParameters::PortParameterFields f;
    f.Port = ui->cb_port1->currentText();
    f.Baud = ui->cb_baud1->currentText();
    f.Parity = ui->cb_parity1->currentText();
    f.DataBits = ui->cb_databits1->currentText();
    f.StopBits = ui->cb_stopbits1->currentText();
    f.TimeOut = ui->ed_timeout1->text();
    f.ReadNum = ui->ed_readnum1->text();
    f.ReceiveNumber = ui->ed_receivenumber1->text();
    f.StartTag = ui->ed_starttag1->text();
    f.SpaceNumber = ui->ed_spacenumber1->text();
    f.ValidNumber = ui->ed_validnumber1->text();
    f.normalOrder = ui->rb_zx1->isChecked();
    f.ascii = ui->rb_ascii1->isChecked();
    PortParameters::StopBtnClick(this, f, dmFrm().ScalePort1, [] { return dmFrm().WritePortSettings(); });
    QPushButton *button = indicator == 2 ? ui->BitBtn2 : ui->BitBtn1;
    // The link gets the button's current text and returns the label the button shows next.
    button->setText(m_link.togglePort(indicator, button->text(), this));
}

void Tfmweight_check_bf::suitempBitBtn1Click()
{
    togglePort(1);
}

void Tfmweight_check_bf::suitempBitBtn2Click()
{
    togglePort(2);
}

void Tfmweight_check_bf::FillPlateList()
{
    QComboBox *plates = ui->db_biahao;
    const QString typed = plates->currentText();
    // clear() also empties the edit text, so the typed plate is saved first and put back at the
    // end.
    plates->clear();
    QSqlQuery &query = DM().adqRead();
    // A list that cannot be read stays as far as it got; the plate can always be typed.
    try {
        // Province abbreviations come first, then the plates of today's records whose 是否完成 is 否,
        // in 流水号 order.
        if (OpenQueryShowError(query, QStringLiteral("select 省市简称 from Dict_SSJC order by 省市名称")))
            return;
        while (query.next())
            plates->addItem(query.value(0).toString());
        if (OpenQueryShowError(query,
                               QStringLiteral("select 车号 from Dict_CZJL_first where 是否完成=? and 称重日期=? order by 流水号"),
                               {QStringLiteral("否"), today()}))
            return;
        while (query.next())
            plates->addItem(query.value(0).toString());
    } catch (const DbError &) {
    }
    query.finish();
    plates->setEditText(typed);
}

void Tfmweight_check_bf::readShiftList()
{
    QSqlQuery &query = DM().adqRead();
    try {
        if (OpenQueryShowError(query, QStringLiteral("select cBanCi from Dict_BanCi order by cID")))
            return;
        while (query.next())
            ui->db_banchi->addItem(query.value(0).toString());
    } catch (const DbError &) {
    }
    query.finish();
    // The edit text is emptied so no shift is preselected.
    ui->db_banchi->setEditText(QString());
}

void Tfmweight_check_bf::applyUnitLabels()
{
    const QString unit = ScreenSettings().WeightUnitText;
    for (QLabel *label : {ui->lbdw_maozhong, ui->lbdw_pizhong, ui->lbdw_jinzhong, ui->lbdw_baozhuang, ui->lbdw_lingkou,
                          ui->lbdw_jgzl, ui->lbdw_yangben, ui->lbdw_djzl, ui->lbdw_hwzl, ui->lb_dw1, ui->lb_dw2})
        label->setText(unit);
}

void Tfmweight_check_bf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only; later shows skip it.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfmweight_check_bf::FormShow()
{
    // The live readings are display-only.
    ui->Edit14->setReadOnly(true);
    ui->Edit17->setReadOnly(true);
    // The second build keeps 备用字段10 editable and has no drop-down lists to fill.
    if (isPlainEdition()) {
        ToolButton5Click();
        return;
    }
    ui->db_by10->setReadOnly(true);
    ToolButton5Click();
    // In the full build only, the drop-down lists are filled after the entry is cleared.
    m_pickers->FillDropDownLists();
}

// --- the entry --------------------------------------------------------------------------------

void Tfmweight_check_bf::ToolButton5Click()
{
    setEntryListToWeighingRecords();
    clearFields(kWeightAndCountFields);
    // db_hwzl and db_djzl start at 0 rather than empty.
    ui->db_hwzl->setText(QStringLiteral("0"));
    ui->db_djzl->setText(QStringLiteral("0"));
    clearFields(kPercentFields);
    // ClearMode "1" keeps the descriptive and spare fields for the next vehicle; any other value
    // clears them.
    if (ScreenSettings().ClearMode != QLatin1String("1")) {
        clearFields(kDescriptiveFields);
        clearFields(spareFields());
    }
    clearFields({QStringLiteral("Edit41"), QStringLiteral("Edit42"), QStringLiteral("db_jhdh")});
    // A plan order is chosen afresh for every vehicle; nothing of the last one's progress carries over.
    m_weighing->Plan = PlanProgress();

    if (isPlainEdition()) {
        // One right only: 毛重 and 皮重 follow 101; 删除 stays visible (it tests its rights itself) and
        // the other weight fields keep how the screen started them.
        const bool grossAndTare = HasFunctionRight(QStringLiteral("101"));
        ui->db_maozhong->setReadOnly(!grossAndTare);
        ui->db_pizhong->setReadOnly(!grossAndTare);
        ui->db_biahao->setFocus();
        return;
    }
    // In the full build, right 107 shows ToolButton6, and right 105, not 101, decides whether all
    // six weight fields are editable.
    ui->ToolButton6->setVisible(HasFunctionRight(QStringLiteral("107")));
    const bool weightsEditable = HasFunctionRight(QStringLiteral("105"));
    for (const QString &name : kWeightFields)
        edit(name)->setReadOnly(!weightsEditable);
    ui->db_biahao->setFocus();
}

void Tfmweight_check_bf::rb_qxClick()
{
    // Clears everything the entry holds whatever the ClearMode, but leaves the plan progress, the
    // rights and the focus as they are.
    clearFields(kWeightAndCountFields);
    clearFields(kPercentFields);
    clearFields(kDescriptiveFields);
    clearFields(spareFields());
    clearFields({QStringLiteral("Edit41"), QStringLiteral("Edit42"), QStringLiteral("db_jhdh")});
    ui->db_hwzl->setText(QStringLiteral("0"));
    ui->db_djzl->setText(QStringLiteral("0"));
}

void Tfmweight_check_bf::db_biahaoKeyDown(int key)
{
    // 13, the carriage-return character code, is accepted as well as Qt's key values.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == 13)
        plateLookUp(true);
}

void Tfmweight_check_bf::db_biahaoExit()
{
    plateLookUp(false);
}

void Tfmweight_check_bf::plateLookUp(bool fromEnter)
{
    setEntryListToWeighingRecords();
    const QString plate = ui->db_biahao->currentText().trimmed();
    const WeighingScreenSettings &w = ScreenSettings();
    // Leaving an empty plate field skips the lookups, but Enter on an empty plate still runs them.
    if (fromEnter || !plate.isEmpty()) {
        try {
            // PassMode "1": each lookup starts a new record with the plate's stored tare, if any,
            // and an empty gross weight.
            if (w.PassMode == QLatin1String("1")) {
                m_weighing->startFreshRecord();
                if (const std::optional<QString> tare = PlateLookup::readStoredTare(plate))
                    ui->db_pizhong->setText(*tare);
                ui->db_maozhong->clear();
            } else if (w.PassMode == QLatin1String("2")) {
                ui->db_jine->clear();
                ui->db_danjia->clear();
                SharedState &s = Shared();
                // The plain edition keeps the order direction that the sort options chose.
                if (!isPlainEdition())
                    s.CurOrderDir = kNewestFirst;
                s.CurWhere = PlateLookup::plateCondition();
                s.CurWhereParams = {plate};
                PlateLookup::NewestRecord newest;
                try {
                    newest = PlateLookup::readNewestRecord(plate);
                } catch (const DbError &e) {
                    // The entry goes on as a first pass.
                    MessageLayer::showMessage(this, e.message());
                }
                // An unfinished record is continued instead of starting a new one; its columns
                // fill the second-pass fields.
                if (newest.outcome != PlateLookup::Outcome::Incomplete)
                    m_weighing->startFreshRecord();
                switch (newest.outcome) {
                case PlateLookup::Outcome::NoRecord:
                    // With no record, CheckBox1 clears the weights and ticket fields. Otherwise
                    // the stored tare is shown, or nothing when there is none.
                    if (ui->CheckBox1->isChecked()) {
                        clearFields({QStringLiteral("db_maozhong"), QStringLiteral("db_pizhong"), QStringLiteral("Edit42"),
                                     QStringLiteral("db_jhdh")});
                    } else {
                        ui->db_pizhong->setText(PlateLookup::readStoredTare(plate).value_or(QString()));
                    }
                    break;
                case PlateLookup::Outcome::Complete:
                    clearFields({QStringLiteral("db_maozhong"), QStringLiteral("db_pizhong"), QStringLiteral("Edit42")});
                    break;
                case PlateLookup::Outcome::Incomplete:
                    for (const auto &[control, column] : PlateLookup::secondPassFields())
                        setText(control, PlateLookup::fieldText(newest.record.value(column)));
                    m_weighing->rememberLoadedRecord();
                    break;
                }
            }
        } catch (const DbError &e) {
            MessageLayer::showMessage(this, e.message());
        }
    }
    // These two fields are emptied whatever the pass mode.
    clearFields({QStringLiteral("db_jhdh"), QStringLiteral("db_ranwuhao")});
    m_plateLookedUp = true;
    // Focus moves to the gross weight only after Enter, not when the plate lost focus, and only if
    // that field is shown.
    if (fromEnter && ui->db_maozhong->isVisibleTo(this))
        ui->db_maozhong->setFocus();
    // Shown after Edit42 has been set or cleared above, since showTicketNumber reads it.
    showTicketNumber();
}

QString Tfmweight_check_bf::ticketNumberPreview()
{
    // A database error is shown and gives an empty number.
    try {
        return TicketNumberPreview();
    } catch (const DbError &e) {
        MessageLayer::showMessage(this, e.message());
        return {};
    }
}

void Tfmweight_check_bf::showTicketNumber()
{
    // A ticket number already in Edit42 is kept. Without one, a preview is fetched only when a
    // plate is entered; otherwise the number is empty. The result is copied to db_by10 and
    // LastSavedTicketNo.
    const QString loaded = ui->Edit42->text();
    if (!loaded.isEmpty())
        CurTicketNo = loaded;
    else if (!ui->db_biahao->currentText().trimmed().isEmpty())
        CurTicketNo = ticketNumberPreview();
    else
        CurTicketNo = loaded;
    ui->db_by10->setText(CurTicketNo);
    LastSavedTicketNo = CurTicketNo;
}

void Tfmweight_check_bf::FocusNextField(const QString &name)
{
    QSqlQuery &query = DM().adqRead();
    QStringList next;
    try {
        // Reads the tzm of the DICT_CZJL column named name from dict_sz; tzm names the field to
        // focus next.
        if (OpenQueryShowError(query, QStringLiteral("select jdywmc,jdzwmc,tzm from dict_sz where bm=? and jdywmc=?"),
                               {QStringLiteral("DICT_CZJL"), name}))
            return;
        while (query.next())
            next << query.value(2).toString().trimmed();
    } catch (const DbError &e) {
        MessageLayer::showMessage(this, e.message());
    }
    query.finish();
    // Zero rows or several rows, as after a read error, leave the focus where it is.
    if (next.size() != 1)
        return;
    QWidget *target = findChild<QWidget *>(kFocusTargets.value(next.first()));
    // An unknown tzm maps to an empty name, which findChild would match with any child widget,
    // hence the emptiness test. Hidden targets are skipped.
    if (target && !kFocusTargets.value(next.first()).isEmpty() && target->isVisibleTo(this))
        target->setFocus();
}

void Tfmweight_check_bf::fieldEnter(const QString &control)
{
    // The tests run in order, so a control taken by an earlier branch never reaches the pickers or
    // typeAhead. Example: in the plain edition, Enter in db_thdw finds db_thdw1 in kTypeAhead and
    // runs that entry's lookup.
    if (control == QLatin1String("db_biahao")) {
        db_biahaoKeyDown(Qt::Key_Return);
    } else if (control == QLatin1String("Edit301")) {
        if (QWidget *goods = findChild<QWidget *>(QStringLiteral("db_pinming")))
            goods->setFocus();
    } else if (kEnterColumns.contains(control)) {
        FocusNextField(kEnterColumns.value(control));
    } else if (isPlainEdition() && ownsCompanionEnter(control)) {
        // The second build has no companion edits: the field runs their Enter handling itself.
        typeAhead(control + QLatin1Char('1'));
    } else if (!m_pickers->enter(control)) {
        // Controls the pickers do not claim fall through to typeAhead, which ignores names that
        // have no entry.
        typeAhead(control);
    }
}

bool Tfmweight_check_bf::ownsCompanionEnter(const QString &control)
{
    // A control owns a companion when its name plus 1 is a kTypeAhead control: db_thdw and
    // db_pihao do, db_djzl does not.
    const QString companion = control + QLatin1Char('1');
    for (const TypeAheadField &f : kTypeAhead) {
        if (companion == QLatin1String(f.control))
            return true;
    }
    return false;
}

void Tfmweight_check_bf::typeAhead(const QString &control)
{
    for (const TypeAheadField &f : kTypeAhead) {
        if (control != QLatin1String(f.control))
            continue;
        // With TypeAheadSwitch off nothing happens, not even the focus move.
        if (ScreenSettings().TypeAheadSwitch != QLatin1String("1"))
            return;
        const QString target = QString::fromUtf8(f.target);
        QString found;
        try {
            // The typed text is matched against both the code column and the second column.
            found = LookupByTwoLikes(QString::fromUtf8(f.table), QString::fromUtf8(f.codeColumn),
                                     QString::fromUtf8(f.resultColumn), text(target), QString::fromUtf8(f.secondColumn),
                                     text(target));
        } catch (const DbError &e) {
            MessageLayer::showMessage(this, e.message());
            return;
        }
        // Any result other than "-1" and "0" counts as a single match.
        const bool single = found != QLatin1String("-1") && found != QLatin1String("0");
        // A single match replaces the text only where takesResult is set. "-1" empties the field
        // and clicks its visible picker for every entry; "0" does so only where takesResult is
        // set. Otherwise the typed text stays.
        if (single && f.takesResult) {
            setText(target, found);
        } else if (found == QLatin1String("-1") || (!single && f.takesResult)) {
            setText(target, QString());
            if (QAbstractButton *picker = findChild<QAbstractButton *>(QString::fromUtf8(f.picker)); picker && picker->isVisibleTo(this))
                picker->click();
        }
        // Focus moves on after every lookup, even when a picker was opened.
        FocusNextField(QString::fromUtf8(f.nextAfter));
        return;
    }
}

bool Tfmweight_check_bf::guardEmptyPlate()
{
    // Only an empty text counts as missing, so a plate of spaces passes. Returns true when it
    // refused and moved focus back to the plate.
    if (!ui->db_biahao->currentText().isEmpty())
        return false;
    MessageLayer::showMessage(this, kPlateMissing);
    ui->db_biahao->setFocus();
    return true;
}

void Tfmweight_check_bf::db_maozhongClick()
{
    // The refusal result is not used here.
    guardEmptyPlate();
}

void Tfmweight_check_bf::db_pizhongClick()
{
    guardEmptyPlate();
}

void Tfmweight_check_bf::db_lingkouClick()
{
    guardEmptyPlate();
}

bool Tfmweight_check_bf::numberKeyAccepted(QKeyEvent *event, const QLineEdit *field)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter)
        return true;
    const QString typed = event->text();
    // Keys that type nothing (arrows, Delete, function keys) and control combinations are not characters.
    if (typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0) == QChar(0x7f))
        return true;
    // Several characters at once, as from an input method, are refused.
    if (typed.size() != 1)
        return false;
    if (typed.at(0).isDigit())
        return true;
    if (typed.at(0) != QLatin1Char('.'))
        return false;
    // One point only: "1.2.3" is no number. A point that replaces the selected text may come again.
    QString kept = field ? field->text() : QString();
    if (field && field->hasSelectedText())
        kept.remove(field->selectionStart(), field->selectedText().size());
    return !kept.contains(QLatin1Char('.'));
}

void Tfmweight_check_bf::FormKeyDown(int key)
{
    if (key == Qt::Key_F5 || key == 116)
        ui->rb_qzl->setFocus();
}

void Tfmweight_check_bf::ToolButton14Click()
{
    ui->suiPanel7->setVisible(!ui->suiPanel7->isVisibleTo(this));
    // With one scale panel 13 is hidden whatever its state.
    if (Shared().ScaleCount == QLatin1String("2"))
        ui->suiPanel13->setVisible(!ui->suiPanel13->isVisibleTo(this));
    else
        ui->suiPanel13->hide();
}

bool Tfmweight_check_bf::FormCloseQuery()
{
    // With an empty plate the screen closes without asking; otherwise the operator must confirm.
    if (ui->db_biahao->currentText().isEmpty())
        return true;
    return MessageLayer::question(this, QStringLiteral("提示"), QStringLiteral("当前有未保存记录，你确定退出吗？"));
}

void Tfmweight_check_bf::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the screen: leaving it always goes through the close question.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void Tfmweight_check_bf::closeEvent(QCloseEvent *event)
{
    // A refused close is ignored, so the dialog stays open.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool Tfmweight_check_bf::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        // Events of the dialog itself only reposition the status bar on a resize.
        if (event->type() == QEvent::Resize)
            placeStatusBar();
        return QDialog::eventFilter(watched, event);
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return QDialog::eventFilter(watched, event);
    // A combo box's line edit acts for the combo box, but only for the mouse: its key and focus events
    // reach the combo box's filter and are handled there, once.
    QString name = widget->objectName();
    const auto *owner = qobject_cast<QComboBox *>(widget->parentWidget());
    const bool innerEdit = owner && owner->lineEdit() == widget;
    if (innerEdit) {
        name = owner->objectName();
        if (event->type() != QEvent::MouseButtonPress)
            return QDialog::eventFilter(watched, event);
    }

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is consumed here, so neither the field nor the dialog sees it.
            fieldEnter(name);
            return true;
        }
        // A refused key in a number field is consumed after the message.
        if (kNumberFields.contains(name) && !numberKeyAccepted(key, qobject_cast<QLineEdit *>(widget))) {
            MessageLayer::showMessage(this, kNumbersOnly);
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        fieldKeyUp(name);
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving the plate for its drop-down list or for another window does not count as leaving
        // the field, so neither runs a lookup.
        if (name == QLatin1String("db_biahao") && reason != Qt::PopupFocusReason
            && reason != Qt::ActiveWindowFocusReason)
            db_biahaoExit();
        break;
    }
    case QEvent::MouseButtonPress:
        // Captions report their name through captionClicked. A press on db_maozhong, db_jhdh,
        // db_pizhong or db_lingkou while the plate is empty is swallowed and the plate refocused.
        if (qobject_cast<QLabel *>(widget)) {
            emit captionClicked(name);
        } else if (name == QLatin1String("db_maozhong") || name == QLatin1String("db_jhdh")
                   || name == QLatin1String("db_pizhong") || name == QLatin1String("db_lingkou")) {
            if (guardEmptyPlate())
                return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowWeighingScreen(QWidget *parent)
{
    // The dialog lives on the stack for the modal run; the maximised state is set before it is
    // shown.
    Tfmweight_check_bf form(parent);
    form.setWindowState(Qt::WindowMaximized);
    ModalRunner::run(form);
}

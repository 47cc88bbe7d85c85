/*
 * The system settings dialog maps each SettingControl from controls() to widgets by object name,
 * as text, a tick written as 1/2 or 1/0, or a group of choice buttons. On first show loadSettings
 * reads each code from the central database into m_loaded and the widgets, and takes the widget
 * values as m_asShown. saveSettings writes only what changed against those, plus ConfigFile.ini
 * and LocPara.ini values, and moves both forward after a successful save. Other tabs edit the
 * shift and record-mark tables, rename field and menu captions and set the database paths.
 * Main-window actions reach it only through SystemSetHooks.
 */
#include "shell/systemsettingsform.h"
#include "frame/listbuilders.h"
#include "frame/rightcodes.h"
#include "frame/settingcodes.h"

#include "ui_systemsettingsform.h"

#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/connectform.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/forms/startup.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "platform/widgets/messagelayer.h"
#include "shell/databasemaintenanceform.h"
#include "shell/mainwindow.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>

using namespace SystemSettings;

namespace {

const QString KCompanyCode = SettingCode::CompanyName;

// Runs one of the form's own list statements into a grid's model; a failed list stays empty.
void listInto(QSqlQueryModel *model, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(DM().mainConnect());
    QString error;
    if (!DM().isMainConnected() || !execBound(q, sql, binds, &error)) {
        model->clear();
        return;
    }
    // The executed query is moved into the model, which then reads its rows.
    setListQuery(model, std::move(q));
}

QString cell(const QModelIndex &index, int column)
{
    // Reads a column of the clicked row, trimmed. Clicking any cell of row 3 with column 1 gives
    // row 3's 现用名称.
    return index.sibling(index.row(), column).data().toString().trimmed();
}

} // namespace

SystemSettingsForm::SystemSettingsForm(QWidget *parent, SystemSetHooks hooks)
    : QDialog(parent), ui(std::make_unique<Ui::SystemSettingsForm>()), m_hooks(std::move(hooks))
{
    ui->setupUi(this);
    m_fieldModel = new QSqlQueryModel(this);
    m_menuModel = new QSqlQueryModel(this);
    ui->suiDBGrid1->setModel(m_fieldModel);
    ui->suiDBGrid2->setModel(m_menuModel);
    for (QTableView *grid : {ui->suiDBGrid1, ui->suiDBGrid2}) {
        // The grids are read-only with whole-row selection; edits happen in the fields a click
        // fills.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    // On the form but never shown; their settings are still loaded and written back.
    static const char *const hidden[] = {
        "ed_jld",  "lbl_ed_jld", "ed_ph",           "lbl_ed_ph", "sd_cs",   "lbl_sd_cs",
        "gb_ck",   "gb_djzldw",  "rb_wdh",          "srb_zlms",  "sp_ykz",  "lbl_sp_ykz",
        "sp_ykl",  "lbl_sp_ykl", "lbl_sp_ykl_unit", "gb_kz",     "ck_xllb", "gb_jhx",
        "gb_yhms", "gb_gdzl",    "gb_czfs",         "gb_dhxh",   "cmb2",    "gb_dblb"};
    // Names missing from the form are skipped.
    for (const char *name : hidden) {
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->hide();
    }
    applyInitialValues();
    // This runs after applyInitialValues, so its start weight of 2 replaces the initial value.
    if (editionTraits().autoTakeFieldsReadOnly)
        placeAutoTakeFieldsForPlainEdition();

    bindHandlers(this, {{"BitBtn2", &SystemSettingsForm::saveSettings},
                        {"BitBtn1", &SystemSettingsForm::cancel},
                        {"rb_zdcs", &SystemSettingsForm::chooseAutomaticNumbers},
                        {"rb_sglr", &SystemSettingsForm::chooseManualNumbers},
                        {"rb_wdh", &SystemSettingsForm::chooseNoNumbers},
                        {"ck_sswr", &SystemSettingsForm::toggleRounding},
                        {"srb_zdms", &SystemSettingsForm::chooseAutomaticMode},
                        {"srb_ptms", &SystemSettingsForm::chooseNormalMode},
                        {"srb_zlms", &SystemSettingsForm::chooseCommandMode},
                        {"suiButton1", &SystemSettingsForm::saveFieldCaption},
                        {"suiButton2", &SystemSettingsForm::saveMenuCaption},
                        {"suiButton3", &SystemSettingsForm::disconnectDatabase},
                        {"suiButton59", &SystemSettingsForm::chooseDatabaseFile},
                        {"suiButton6", &SystemSettingsForm::chooseSyncDatabaseFile},
                        {"suiButton4", &SystemSettingsForm::saveDatabasePaths},
                        {"suiButton5", &SystemSettingsForm::openDatabaseMaintenance}});
    // A click copies the row into the edit fields used by the caption save buttons.
    connect(ui->suiDBGrid1, &QTableView::clicked, this, &SystemSettingsForm::pickFieldCaption);
    connect(ui->suiDBGrid2, &QTableView::clicked, this, &SystemSettingsForm::pickMenuCaption);
    // cmbbm's index selects the same index in cmb2, because loadFieldTables fills both combos row
    // by row from the same query.
    connect(ui->cmbbm, &QComboBox::activated, this, &SystemSettingsForm::selectFieldTable);
    // The model member is passed by reference, so the buttons follow the model openRecordTable
    // creates later and the null that disconnectDatabase leaves.
    wireNavigator(1, m_shifts, ui->DBGrid_BanCi);
    wireNavigator(2, m_marks, ui->DBGrid_Flag);
}

SystemSettingsForm::~SystemSettingsForm() = default;

template <typename T> T *SystemSettingsForm::control(const QString &name) const
{
    return findChild<T *>(name);
}

QString SystemSettingsForm::controlText(const QString &name) const
{
    QWidget *w = control<QWidget>(name);
    // The value is read by widget type; a missing or other widget gives an empty text.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return QString::number(s->value());
    // 'g' with 15 digits writes 2.0 as "2" and 0.5 as "0.5".
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        return QString::number(d->value(), 'g', 15);
    return {};
}

void SystemSettingsForm::placeAutoTakeFieldsForPlainEdition()
{
    // The second build shows the start weight and the stable time inside "自动取重设置", for reading
    // only: they cannot be edited whatever mode is chosen, and saving writes back what was loaded.
    auto *row = new QHBoxLayout;
    // The five controls move into one row under vl_43 in this order, followed by a stretch.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lbl_sp_qbd, ui->sp_qbd, ui->lbl_sp_wdsj,
                                                       ui->sp_wdsj, ui->lbl_sp_wdsj_unit})
        row->addWidget(w);
    row->addStretch();
    ui->vl_43->addLayout(row);
    ui->sp_qbd->setValue(2);
    ui->sp_qbd->setEnabled(false);
    ui->sp_wdsj->setEnabled(false);
}

void SystemSettingsForm::setControlText(const QString &name, const QString &text)
{
    QWidget *w = control<QWidget>(name);
    // Spin boxes take the trimmed text as a number; text that is no number gives 0, and the box
    // keeps the value within its range.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentText(text);
    else if (auto *s = qobject_cast<QSpinBox *>(w))
        s->setValue(text.trimmed().toInt());
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        d->setValue(text.trimmed().toDouble());
}

void SystemSettingsForm::select(QAbstractButton *button, bool selected)
{
    // Loading and the numbering rules may clear every button of a group, which an exclusive group refuses.
    const bool exclusive = button->autoExclusive();
    if (!selected)
        button->setAutoExclusive(false);
    button->setChecked(selected);
    // The button's own exclusivity comes back at once. Without the switch, unchecking the checked
    // button of an exclusive group would be refused and it would stay checked.
    button->setAutoExclusive(exclusive);
}

void SystemSettingsForm::applyInitialValues()
{
    // A Choice checks the button whose value equals the initial text and clears the others; when
    // none matches, every button of the group is clear.
    for (const SettingControl &c : controls()) {
        switch (c.kind) {
        case Kind::Text:
            setControlText(c.controls.first(), c.initial);
            break;
        case Kind::Tick12:
        case Kind::Tick10:
            control<QCheckBox>(c.controls.first())->setChecked(c.initial == QLatin1String("1"));
            break;
        case Kind::Choice:
            for (int i = 0; i < c.controls.size(); ++i)
                select(control<QAbstractButton>(c.controls.at(i)), c.values.at(i) == c.initial);
            break;
        }
    }
    // Cycle defaults: 1 to 1000, now at 502. They stay unless loadSettings reads a cycle.
    ui->edi_beg->setText(QStringLiteral("1"));
    ui->edi_end->setText(QStringLiteral("1000"));
    ui->edi_now->setText(QStringLiteral("502"));
    ui->rb_acces->setChecked(true);
    // The auto-take box opens disabled; only the automatic mode rule enables it.
    ui->gb_zdqz->setEnabled(false);
}

std::optional<QString> SystemSettingsForm::valueOf(const SettingControl &c) const
{
    switch (c.kind) {
    case Kind::Text:
        return controlText(c.controls.first());
    case Kind::Tick12:
        // Tick12 stores 1 for ticked and 2 for unticked; Tick10 stores 1 and 0.
        return control<QCheckBox>(c.controls.first())->isChecked() ? QStringLiteral("1")
                                                                   : QStringLiteral("2");
    case Kind::Tick10:
        return control<QCheckBox>(c.controls.first())->isChecked() ? QStringLiteral("1")
                                                                   : QStringLiteral("0");
    case Kind::Choice:
        for (int i = 0; i < c.controls.size(); ++i) {
            if (control<QAbstractButton>(c.controls.at(i))->isChecked())
                return c.values.at(i);
        }
        // With no button of the group checked there is no value, and currentValues leaves the code
        // out.
        return std::nullopt;
    }
    return std::nullopt;
}

void SystemSettingsForm::load(const SettingControl &c, const QString &value)
{
    // Unlike applyInitialValues, loading runs a control's click rule when the value changes its
    // state. Dependent controls then follow the loaded value as after a click.
    switch (c.kind) {
    case Kind::Text:
        setControlText(c.controls.first(), value);
        return;
    case Kind::Tick12:
    case Kind::Tick10: {
        auto *box = control<QCheckBox>(c.controls.first());
        const bool was = box->isChecked();
        // Any value other than "1" unticks the box.
        box->setChecked(value == QLatin1String("1"));
        if (box->isChecked() != was)
            runClickRule(box->objectName());
        return;
    }
    case Kind::Choice:
        for (int i = 0; i < c.controls.size(); ++i) {
            auto *button = control<QAbstractButton>(c.controls.at(i));
            const bool becomes = c.values.at(i) == value;
            const bool was = button->isChecked();
            select(button, becomes);
            // Only a button that becomes checked runs its rule; buttons turned off run nothing.
            if (becomes && !was)
                runClickRule(button->objectName());
        }
        return;
    }
}

void SystemSettingsForm::runClickRule(const QString &controlName)
{
    // The same seven controls and handlers as the click bindings in the constructor; a name
    // without a rule does nothing.
    const std::pair<QString, void (SystemSettingsForm::*)()> rules[] = {
        {QStringLiteral("rb_zdcs"), &SystemSettingsForm::chooseAutomaticNumbers},
        {QStringLiteral("rb_sglr"), &SystemSettingsForm::chooseManualNumbers},
        {QStringLiteral("rb_wdh"), &SystemSettingsForm::chooseNoNumbers},
        {QStringLiteral("ck_sswr"), &SystemSettingsForm::toggleRounding},
        {QStringLiteral("srb_zdms"), &SystemSettingsForm::chooseAutomaticMode},
        {QStringLiteral("srb_ptms"), &SystemSettingsForm::chooseNormalMode},
        {QStringLiteral("srb_zlms"), &SystemSettingsForm::chooseCommandMode},
    };
    for (const auto &rule : rules) {
        if (rule.first == controlName)
            (this->*rule.second)();
    }
}

void SystemSettingsForm::showEvent(QShowEvent *event)
{
    // Loading only on the first show keeps a later show from replacing what was typed.
    if (!m_shown)
        loadSettings();
    QDialog::showEvent(event);
}

void SystemSettingsForm::loadSettings()
{
    m_shown = true;
    // m_loaded starts empty, so a code not read below cannot be written back by a save.
    m_loaded = {};
    // Offline every read would fail on its own; one message says it for all, and nothing counts as
    // loaded, so "确定" cannot overwrite settings it never read.
    if (!DM().isMainConnected())
        MessageLayer::show(this, QStringLiteral("提示"),
                           QStringLiteral("中心数据库没有连接，系统参数无法读取和保存。"),
                           MessageLayer::Icon::Warning, QMessageBox::Ok);
    else
        try {
            // Without a company row the supervisor is told, the name field is cleared and a row is
            // inserted for it.
            if (const auto company = readCode(KCompanyCode)) {
                ui->edtUser->setText(*company);
            } else {
                MessageLayer::show(this, QString(), QStringLiteral("用户名称尚未录入！"),
                                   MessageLayer::Icon::Critical, QMessageBox::Ok);
                ui->edtUser->clear();
                insertCompanyRow();
            }
            // The name as shown is kept so that saveSettings can tell whether it changed.
            m_loaded.companyName = ui->edtUser->text();

            for (const SettingControl &c : controls()) {
                // A code that is not found stays out of m_loaded and its widget keeps its initial
                // value.
                if (const auto value = readCode(c.code)) {
                    m_loaded.codes.insert(c.code, *value);
                    load(c, *value);
                }
            }
            // The default template name is set after the codes were recorded and before m_asShown
            // is taken.
            if (ui->ed_bdlj->currentText().isEmpty())
                ui->ed_bdlj->setCurrentText(QStringLiteral("过称单"));

            m_loaded.cycle = readCycle();
            // Without a stored cycle the defaults from applyInitialValues stay in the edits.
            if (m_loaded.cycle) {
                ui->edi_beg->setText(m_loaded.cycle->beg);
                ui->edi_end->setText(m_loaded.cycle->en);
                ui->edi_now->setText(m_loaded.cycle->now);
            }
        } catch (const DbError &e) {
            // Codes not read stay out of the loaded values, so "确定" cannot overwrite them.
            MessageLayer::showMessage(this, e.message());
        }

    // The tables and lists below are opened whether or not the reading above succeeded.
    openRecordTable(m_shifts, ui->DBGrid_BanCi, QStringLiteral("Dict_BanCi"),
                    {QStringLiteral("编码"), QStringLiteral("班次")});
    openRecordTable(m_marks, ui->DBGrid_Flag, QStringLiteral("Dict_Flag"),
                    {QStringLiteral("编码"), QStringLiteral("记录标记"), QStringLiteral("说明")});
    loadFieldTables();
    listMenuCaptions();

    const IniFile locPara(LocPara::filePath());
    const QString db = QStringLiteral("DB");
    m_accessPath = locPara.readString(db, QStringLiteral("path"));
    ui->Edit8->setText(m_accessPath);
    SharedState &s = Shared();
    s.SyncDbPath = locPara.readString(db, QStringLiteral("dptb"));
    ui->Edt_tblj->setText(s.SyncDbPath);
    // 主控机 is read as "2" when the key is missing.
    s.Role = LocPara::stationRoleOf(locPara.readString(db, QStringLiteral("主控机"), QStringLiteral("2")));
    ui->chk_zkj->setChecked(s.Role == StationRole::Master);
    // The hidden database-type choice follows the station, so that saving keeps the type it runs on.
    ui->rb_sql->setChecked(s.SqlServerCentral);
    ui->rb_acces->setChecked(!s.SqlServerCentral);
    // The widgets as loaded; saveSettings compares against this to tell what the supervisor
    // changed.
    m_asShown = currentValues();
}

SystemSettings::Values SystemSettingsForm::currentValues() const
{
    Values now;
    now.companyName = ui->edtUser->text();
    // Codes without a value, such as a choice with no button checked, are left out.
    for (const SettingControl &c : controls()) {
        if (const auto value = valueOf(c))
            now.codes.insert(c.code, *value);
    }
    // The base number counts only for automatic numbering.
    if (!ui->rb_zdcs->isChecked())
        now.codes.insert(SettingCode::TicketBaseNumber, QString());
    // The cycle is always taken from its three edits.
    now.cycle = Cycle{ui->edi_beg->text(), ui->edi_end->text(), ui->edi_now->text()};
    return now;
}

bool SystemSettingsForm::writeIniValues(QStringList *failures)
{
    SharedState &s = Shared();
    IniFile config(ProgramFolder::filePath(QStringLiteral("ConfigFile.ini")));
    // Decimal and dbtype go to ConfigFile.ini; dbtype is 1 when rb_sql is checked and 2 otherwise.
    config.writeString(QStringLiteral("SysSet"), QStringLiteral("Decimal"), ui->cm_xs->currentText());
    const QString dbType = ui->rb_sql->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    config.writeString(QStringLiteral("DB"), QStringLiteral("dbtype"), dbType);
    if (!config.save())
        *failures << config.errorString();
    // The shared state follows the chosen type even when the file could not be saved.
    s.SqlServerCentral = LocPara::isSqlServerType(dbType);

    // 主控机 is written as 1 for a ticked box and 2 otherwise, and the station role follows it.
    const QString master = ui->chk_zkj->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    if (!IniFile::writeValue(LocPara::filePath(), QStringLiteral("DB"), QStringLiteral("主控机"), master))
        *failures << QStringLiteral("LocPara.ini 无法写入。");
    s.Role = LocPara::stationRoleOf(master);
    // The result reflects every failure in the list, including any added before this call.
    return failures->isEmpty();
}

bool SystemSettingsForm::refuseUnwritableValues(const Values &now)
{
    QStringList refused;
    // The template name becomes a file in the Report folder and must not lead out of it.
    if (changedCodes(m_loaded, now).contains(SettingCode::TicketTemplate))
        if (const QString why =
                ProgramFolder::plainFileNameProblem(now.codes.value(SettingCode::TicketTemplate));
            !why.isEmpty())
            refused << QStringLiteral("“磅单类型及名称”：") + why + QStringLiteral("。");
    // The decimal text goes into ConfigFile.ini on every save, so it is checked every time.
    if (const QString why = IniFile::valueProblem(ui->cm_xs->currentText()); !why.isEmpty())
        refused << QStringLiteral("“小数位数”") + why + QStringLiteral("。");
    if (refused.isEmpty())
        return false;
    // Every problem is shown in one message and nothing is written; true tells saveSettings to
    // stop.
    MessageLayer::show(this, QStringLiteral("提示"),
                       refused.join(QLatin1Char('\n')) + QStringLiteral("\n设置未保存。"),
                       MessageLayer::Icon::Warning, QMessageBox::Ok);
    return true;
}

void SystemSettingsForm::saveSettings()
{
    // now is built from m_loaded, m_asShown and the current widgets; the checks below look at it
    // before anything is written.
    const Values now = untouchedAsStored(m_loaded, m_asShown, currentValues());
    if (refuseUnwritableValues(now))
        return;
    // Nothing is written, INI files included, while a number field that changed holds no number.
    const QStringList invalid = invalidNumbers(changedCodes(m_loaded, now));
    if (!invalid.isEmpty()) {
        MessageLayer::show(this, QStringLiteral("提示"),
                           invalid.join(QLatin1Char('\n')) + QStringLiteral("\n设置未保存。"),
                           MessageLayer::Icon::Warning, QMessageBox::Ok);
        return;
    }

    QStringList failures;
    // The INI files are written before the database; their failures join any database failure in
    // one message.
    writeIniValues(&failures);

    SharedState &s = Shared();
    const QString company = ui->edtUser->text();
    Values loaded = m_loaded;
    // Only a name the supervisor typed, and one the main window does not show already, is stored.
    if (company == s.CompanyName)
        loaded.companyName = company;
    const Outcome outcome = runWrites(changedWrites(loaded, now));
    if (!outcome.ok)
        failures << outcome.failure;
    // The main window is given the name even when the writes failed.
    if (m_hooks.showCompanyName)
        m_hooks.showCompanyName(company);

    if (outcome.ok) {
        // After a successful save m_loaded holds what was stored, so the next save compares
        // against it.
        m_loaded = loaded;
        for (auto it = now.codes.cbegin(); it != now.codes.cend(); ++it) {
            // A prefix row inserted by this save is loaded from now on.
            if (m_loaded.codes.contains(it.key()) ||
                (it.key() == SettingCode::BoxLabelPrefix && !it.value().trimmed().isEmpty()))
                m_loaded.codes.insert(it.key(), it.value());
        }
        m_loaded.companyName = company;
        // The cycle counts as loaded only when one was read.
        if (m_loaded.cycle)
            m_loaded.cycle = now.cycle;
        // The new snapshot means later saves count only edits made after this one.
        m_asShown = currentValues();
        s.TicketTemplateName = ui->ed_bdlj->currentText();
        s.TicketTemplatePath = ticketTemplatePath(s.TicketTemplateName);
        // Start weight and dwell come from the saved codes, falling back to the widget's text when
        // the code is not among them.
        s.Weighing.startWeight = WeighingSettings::weightOf(
            now.codes.value(SettingCode::StartWeight, controlText(QStringLiteral("sp_qbd"))));
        s.Weighing.dwellMs = WeighingSettings::dwellMsOf(
            now.codes.value(SettingCode::AutoStableSeconds, controlText(QStringLiteral("sp_wdsj"))));
        // With neither normal nor automatic mode checked, the shared mode stays as it was.
        if (ui->srb_ptms->isChecked())
            s.Weighing.mode = WeighingMode::Normal;
        else if (ui->srb_zdms->isChecked())
            s.Weighing.mode = WeighingMode::Automatic;
    }

    if (failures.isEmpty())
        MessageLayer::show(this, QString(), QStringLiteral("保存完毕！"), MessageLayer::Icon::Information,
                           QMessageBox::Ok);
    else
        MessageLayer::show(this, QStringLiteral("提示"),
                           QStringLiteral("保存失败！\n") + failures.join(QLatin1Char('\n')),
                           MessageLayer::Icon::Critical, QMessageBox::Ok);
}

void SystemSettingsForm::cancel()
{
    reject();
}

void SystemSettingsForm::setNumberingEnabled(bool enabled)
{
    // Disabling also clears both sub-choices and the edit, so no stale numbering choice remains.
    ui->rb_nyr->setEnabled(enabled);
    ui->rb_jhdz->setEnabled(enabled);
    ui->ed_jh->setEnabled(enabled);
    if (enabled)
        return;
    select(ui->rb_nyr, false);
    select(ui->rb_jhdz, false);
    ui->ed_jh->clear();
}

void SystemSettingsForm::chooseAutomaticNumbers()
{
    const bool on = ui->rb_zdcs->isChecked();
    setNumberingEnabled(on);
    // Turning automatic numbering on picks rb_nyr as its default.
    if (on)
        select(ui->rb_nyr, true);
}

void SystemSettingsForm::chooseManualNumbers()
{
    // Manual numbering disables the numbering options while it is checked.
    setNumberingEnabled(!ui->rb_sglr->isChecked());
}

void SystemSettingsForm::chooseNoNumbers()
{
    // Choosing no numbers disables the options in the same way.
    setNumberingEnabled(!ui->rb_wdh->isChecked());
}

void SystemSettingsForm::toggleRounding()
{
    const bool on = ui->ck_sswr->isChecked();
    // Unticking rounding disables and clears all three choices; ticking enables them and picks
    // rb_j.
    for (QRadioButton *b : {ui->rb_y, ui->rb_j, ui->rb_f}) {
        b->setEnabled(on);
        if (!on)
            select(b, false);
    }
    if (on)
        select(ui->rb_j, true);
}

void SystemSettingsForm::chooseAutomaticMode()
{
    // Only a checked automatic mode enables the auto-take settings; the other two modes disable
    // them.
    if (ui->srb_zdms->isChecked())
        ui->gb_zdqz->setEnabled(true);
}

void SystemSettingsForm::chooseNormalMode()
{
    ui->gb_zdqz->setEnabled(false);
}

void SystemSettingsForm::chooseCommandMode()
{
    ui->gb_zdqz->setEnabled(false);
}

// --- shifts and record marks -----------------------------------------------------------------------

void SystemSettingsForm::openRecordTable(QSqlTableModel *&model, QTableView *view, const QString &table,
                                         const QStringList &titles)
{
    // A reopen replaces the previous model; with OnManualSubmit edits stay in it until they are
    // posted.
    delete model;
    model = new QSqlTableModel(this, DM().mainConnect());
    model->setTable(table);
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setSort(0, Qt::AscendingOrder);
    // Titles go to the columns in order, after sorting by the first column ascending.
    for (int i = 0; i < titles.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, titles.at(i));
    model->select();
    view->setModel(model);
}

void SystemSettingsForm::wireNavigator(int number, QSqlTableModel *const &model, QTableView *view)
{
    auto button = [&](const char *action) {
        // Buttons are named nav<number>_<action>, so number 1 uses nav1_insert, nav1_delete and so
        // on.
        return findChild<QPushButton *>(QStringLiteral("nav%1_%2").arg(number).arg(QLatin1String(action)));
    };
    auto post = [this, &model] {
        // A failed post shows the database error and reverts every pending change, not just the
        // last one.
        if (model && !model->submitAll()) {
            MessageLayer::showMessage(this, model->lastError().text());
            model->revertAll();
        }
    };
    connect(button("insert"), &QPushButton::clicked, this, [&model, view] {
        if (!model)
            return;
        // The new row goes after the current one, or at the end when none is current. Current row
        // 2 gives row 3; an empty table gives row 0.
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() + 1 : model->rowCount();
        model->insertRow(row);
        view->setCurrentIndex(model->index(row, 0));
        view->edit(view->currentIndex());
    });
    connect(button("delete"), &QPushButton::clicked, this, [&model, view, post] {
        if (!model || !view->currentIndex().isValid())
            return;
        // A delete is posted at once and the table reselected, so removed rows do not wait for
        // post.
        model->removeRow(view->currentIndex().row());
        post();
        model->select();
    });
    connect(button("edit"), &QPushButton::clicked, this, [view] {
        if (view->currentIndex().isValid())
            view->edit(view->currentIndex());
    });
    connect(button("post"), &QPushButton::clicked, this, post);
    connect(button("cancel"), &QPushButton::clicked, this, [&model] {
        // Cancel drops every change not yet posted.
        if (model)
            model->revertAll();
    });
    connect(button("refresh"), &QPushButton::clicked, this, [&model] {
        if (model)
            model->select();
    });
}

// --- field captions ------------------------------------------------------------------------------

void SystemSettingsForm::loadFieldTables()
{
    // cmbbm shows zwm and cmb2 holds bm in the same order, so an index in one names the same table
    // in the other.
    ui->cmbbm->clear();
    ui->cmb2->clear();
    QSqlQuery q(DM().mainConnect());
    QString error;
    if (DM().isMainConnected() &&
        execBound(q, QStringLiteral("select zwm, bm from dict_sz where zwm<>''"), {}, &error)) {
        while (q.next()) {
            ui->cmbbm->addItem(q.value(0).toString());
            ui->cmb2->addItem(q.value(1).toString());
        }
    }
    ui->cmb2->setCurrentText(QStringLiteral("DICT_CZJL"));
    ui->cmbbm->setCurrentText(QStringLiteral("称重数据"));
    // The table is set directly, so the list opens on DICT_CZJL even when dict_sz has no such row
    // or the query failed.
    m_fieldTable = QStringLiteral("DICT_CZJL");
    listFieldCaptions();
}

void SystemSettingsForm::listFieldCaptions()
{
    const QSqlDatabase db = DM().mainConnect();
    // The aliases are quoted for the connection's SQL dialect.
    auto alias = [&](const char *name) { return SqlDialect::quoteIdentifier(db, QString::fromUtf8(name)); };
    // Columns 0, 1 and 2 are jdywmc, jdzwmc and tzm; pickFieldCaption reads them by these
    // positions.
    listInto(
        m_fieldModel,
        QStringLiteral("select jdywmc as %1, jdzwmc as %2, tzm as %3 from dict_sz where bm=? order by xh")
            .arg(alias("项目名称"), alias("现用名称"), alias("跳转名称")),
        {m_fieldTable});
}

void SystemSettingsForm::selectFieldTable(int index)
{
    // Indexes outside cmb2's items are ignored.
    if (index < 0 || index >= ui->cmb2->count())
        return;
    ui->cmb2->setCurrentIndex(index);
    m_fieldTable = ui->cmb2->itemText(index);
    listFieldCaptions();
}

void SystemSettingsForm::pickFieldCaption(const QModelIndex &index)
{
    if (m_fieldModel->rowCount() == 0 || !index.isValid())
        return;
    // Edit3 gets the current caption, edit4 the row's jdywmc that saveFieldCaption passes to
    // renameFieldCaption, and Edit7 the tzm.
    ui->Edit3->setText(cell(index, 1));
    ui->edit4->setText(cell(index, 0));
    ui->Edit7->setText(cell(index, 2));
}

void SystemSettingsForm::saveFieldCaption()
{
    QString error;
    switch (
        renameFieldCaption(m_fieldTable, ui->edit4->text(), ui->Edit3->text(), ui->Edit7->text(), &error)) {
    // Ignored returns without a message or a refresh.
    case RenameResult::Ignored:
        return;
    case RenameResult::Failed:
        MessageLayer::show(this, QStringLiteral("提示"), error, MessageLayer::Icon::Warning, QMessageBox::Ok);
        return;
    case RenameResult::Renamed:
        break;
    }
    listFieldCaptions();
    // The menu list and the main window's menu are relabelled only when linkedCaptionFor finds a
    // caption for the field.
    if (linkedCaptionFor(ui->edit4->text())) {
        listMenuCaptions();
        if (m_hooks.relabelMenu)
            m_hooks.relabelMenu();
    }
}

// --- menu captions -------------------------------------------------------------------------------

void SystemSettingsForm::listMenuCaptions()
{
    // Lists the menu captions of TemplateOperator in 序号 order.
    listInto(m_menuModel,
             QStringLiteral("select 菜单名称, 现用名称 from t_meun_t where 操作员代码=? order by 序号"),
             {TemplateOperator});
}

void SystemSettingsForm::pickMenuCaption(const QModelIndex &index)
{
    if (m_menuModel->rowCount() == 0 || !index.isValid())
        return;
    // Edit5 gets the row's 菜单名称, which saveMenuCaption requires, and Edit6 its 现用名称.
    ui->Edit6->setText(cell(index, 1));
    ui->Edit5->setText(cell(index, 0));
}

void SystemSettingsForm::saveMenuCaption()
{
    // Nothing is saved until a menu row has been picked.
    if (ui->Edit5->text().isEmpty())
        return;
    QString error;
    if (!renameMenuCaption(ui->Edit5->text(), ui->Edit6->text(), &error)) {
        MessageLayer::show(this, QStringLiteral("提示"), error, MessageLayer::Icon::Warning, QMessageBox::Ok);
        return;
    }
    listMenuCaptions();
    if (m_hooks.relabelMenu)
        m_hooks.relabelMenu();
}

// --- database ------------------------------------------------------------------------------------

void SystemSettingsForm::disconnectDatabase()
{
    // The form's own lists close with the connection, as their data sets would.
    m_fieldModel->clear();
    m_menuModel->clear();
    // The grids let go of their models before the models are deleted.
    ui->DBGrid_BanCi->setModel(nullptr);
    ui->DBGrid_Flag->setModel(nullptr);
    delete m_shifts;
    delete m_marks;
    // The nulls make the navigator buttons do nothing until the tables are reopened.
    m_shifts = m_marks = nullptr;
    DM().closeMain();
}

QString SystemSettingsForm::chooseFile()
{
    return MessageLayer::getOpenFileName(this, QString(), QString(),
                                         QStringLiteral("磅单文件(*.*);;excel文件(*.csv);;txt文件(*.txt)"));
}

void SystemSettingsForm::chooseDatabaseFile()
{
    ui->Edit8->setText(chooseFile());
}

void SystemSettingsForm::chooseSyncDatabaseFile()
{
    ui->Edt_tblj->setText(chooseFile());
}

void SystemSettingsForm::saveDatabasePaths()
{
    // Paths are saved only while disconnected.
    if (DM().isMainConnected()) {
        MessageLayer::show(this, QStringLiteral("提示"), QStringLiteral("请先断开数据库联结！"),
                           MessageLayer::Icon::Information, QMessageBox::Ok);
        return;
    }
    IniFile locPara(LocPara::filePath());
    // A pasted line break would put lines of its own into the file: the path is refused and stays in its
    // field to be mended.
    const std::pair<QLineEdit *, QString> paths[] = {
        {ui->Edit8, QStringLiteral("数据库联结路径")},
        {ui->Edt_tblj, QStringLiteral("大屏同步显示数据库联结路径")}};
    for (const auto &[edit, caption] : paths) {
        if (const QString why = IniFile::valueProblem(edit->text(), locPara.isGbk()); !why.isEmpty()) {
            MessageLayer::show(this, QStringLiteral("提示"),
                               QStringLiteral("“%1”%2，未保存！").arg(caption, why),
                               MessageLayer::Icon::Warning, QMessageBox::Ok);
            edit->setFocus();
            return;
        }
    }
    // Both paths are written in one save; when it fails neither the fields in memory nor the
    // shared state change.
    locPara.writeString(QStringLiteral("DB"), QStringLiteral("path"), ui->Edit8->text());
    locPara.writeString(QStringLiteral("DB"), QStringLiteral("dptb"), ui->Edt_tblj->text());
    if (!locPara.save()) {
        MessageLayer::show(this, QStringLiteral("提示"),
                           QStringLiteral("数据库联结路径未保存！\n") + locPara.errorString(),
                           MessageLayer::Icon::Critical, QMessageBox::Ok);
        return;
    }
    SharedState &s = Shared();
    m_accessPath = ui->Edit8->text();
    s.SyncDbPath = ui->Edt_tblj->text();
    // With an SQL Server central database no reconnect is tried here.
    if (s.SqlServerCentral)
        return;
    // With Access the new path is tried at once; a success marks the central database connected.
    const QString cs =
        LocPara::accessConnectionString(centralAccessFile(m_accessPath), LocPara::accessDatabasePassword());
    if (ConnectDB(cs)) {
        s.IsCenterConnected = true;
        return;
    }
    // The connect form opens only when the supervisor agrees and the hook is set.
    if (MessageLayer::question(this, QStringLiteral("询问"),
                               QStringLiteral("无法连接中心数据库，您确定检查数据库的连接配置吗？")) &&
        m_hooks.showConnectForm)
        m_hooks.showConnectForm(this);
}

void SystemSettingsForm::openDatabaseMaintenance()
{
    if (m_hooks.showDatabaseForm)
        m_hooks.showDatabaseForm(this);
}

SystemSetHooks mainWindowHooks(QWidget *parent)
{
    SystemSetHooks hooks;
    auto *main = qobject_cast<MainWindow *>(parent);
    // The company-name and menu hooks exist only when the parent is the main window; saveSettings
    // and the caption saves check for them before calling.
    if (main) {
        hooks.showCompanyName = [main](const QString &name) {
            main->setWindowTitle(name);
            if (auto *panel = main->findChild<QLabel *>(QStringLiteral("mainSBPanel0")))
                panel->setText(name);
        };
        hooks.relabelMenu = [main] { main->ApplyMenuRights(); };
    }
    hooks.showConnectForm = [](QWidget *owner) { ShowConnectForm(owner); };
    hooks.showDatabaseForm = [](QWidget *owner) { ShowDatabaseMaintenanceForm(owner); };
    return hooks;
}

void ShowSystemSettingsForm(QWidget *parent)
{
    // The form lives on the stack and is freed when ModalRunner::run returns.
    SystemSettingsForm form(parent, mainWindowHooks(parent));
    ModalRunner::run(form);
}

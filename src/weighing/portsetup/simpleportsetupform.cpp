/*
 * Reuses PortSetupForm with its page hidden and the simple panel laid over it. Every time it is
 * shown, it reloads the port settings and fills the panel's ports, baud rates, models and tick
 * boxes from the indicator module and the config file's [DB] section. confirmSetup checks the main
 * port and reads the ticked models' parameter files into copies of both port settings. It then
 * writes [DB], installs the copies, and writes the ports. If writing the ports fails, both the
 * module and the file are restored. The shared indicator count changes only after all steps
 * succeed.
 */
#include "weighing/portsetup/simpleportsetupform.h"

#include "ui_portsetupform.h"
#include "ui_simpleportsetupform.h"

#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/portsetup/portsetupfiles.h"

#include <QComboBox>
#include <QFile>

namespace {

const QString kDb = QStringLiteral("DB");
const QString kTwoBlanks = QStringLiteral("  ");

} // namespace

SimplePortSetupForm::SimplePortSetupForm(QWidget *parent)
    : PortSetupForm(parent, false), panel(new Ui::SimplePortSetupForm)
{
    auto *area = new QWidget(this);
    panel->setupUi(area);
    ui->PagePanel->hide();
    ui->ForwardBtn->setText(QStringLiteral("选择并导入仪表参数"));
    setWindowTitle(QStringLiteral("串口通迅设置（简单）"));
    // The dialog takes the panel's size, since the hidden page is not meant to be reached.
    resize(area->size());
    connect(panel->bt_save, &QPushButton::clicked, this, [this] { confirmSetup(); });
    // The simple panel's names may stand in the full form too: they are looked up in the panel.
    bindHandlers<SimplePortSetupForm>(area, this, {{"Button2", &SimplePortSetupForm::cancelSetup}});
}

SimplePortSetupForm::~SimplePortSetupForm()
{
    delete panel;
}

void SimplePortSetupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reloading on every show discards edits that were left when the form was last closed.
    loadSettings();
}

void SimplePortSetupForm::loadSettings()
{
    IndicatorSettingsModule &dm = indicatorSettingsModule();
    dm.ReadPortSettings();
    showPortSettings();
    panel->cmb_zsb->setCurrentText(dm.ScalePort1.Port);
    panel->cmb_fsb->setCurrentText(dm.ScalePort2.Port);
    panel->cmb_zbtlsz->setCurrentText(ProtoclText::split(dm.ScalePort1.Protocl).baud);
    panel->cmb_fbtlsz->setCurrentText(ProtoclText::split(dm.ScalePort2.Protocl).baud);

    const IniFile config(IndicatorSettingsModule::configFilePath());
    // A missing key reads as two blanks.
    panel->cmb_zyblx->setCurrentText(config.readString(kDb, QStringLiteral("meter1"), kTwoBlanks));
    panel->cmb_fyblx->setCurrentText(config.readString(kDb, QStringLiteral("meter2"), kTwoBlanks));
    // The station's indicator count changes with 确认 only: a form opened and left with 取消 must not
    // turn a two-indicator station into one with none.
    const IndicatorCount stored =
        WeighingSettings::scaleCountOf(config.readString(kDb, QStringLiteral("type"), kTwoBlanks));
    // The main box is always ticked, and the second box is only ever ticked here, never cleared.
    panel->chk_zc->setChecked(true);
    if (stored == IndicatorCount::Two)
        panel->chk_fc->setChecked(true);
}

bool SimplePortSetupForm::importModels(ScalePortSettings &port1, ScalePortSettings &port2)
{
    const QStringList models = CommSetupFiles::simpleModels();
    // A model outside the list names no file: the indicator gets the defaults of an unknown one.
    auto fileOf = [&models](const QString &model) {
        // A listed model's file is its name plus ".Pam".
        return models.contains(model) ? CommSetupFiles::parameterFilePath(model + QStringLiteral(".Pam"))
                                      : QString();
    };
    // An unticked indicator keeps its current settings. The main indicator falls back to
    // kMainIndicatorProtocl and the second to kDefaultProtocl.
    if (panel->chk_zc->isChecked() &&
        !CommSetupFiles::loadParameterFile(this, fileOf(panel->cmb_zyblx->currentText()), port1,
                                           CommSetupFiles::kMainIndicatorProtocl))
        return false;
    if (panel->chk_fc->isChecked() &&
        !CommSetupFiles::loadParameterFile(this, fileOf(panel->cmb_fyblx->currentText()), port2,
                                           CommSetupFiles::kDefaultProtocl))
        return false;
    return true;
}

bool SimplePortSetupForm::importParameters()
{
    // Works on copies, so a broken file leaves the module untouched.
    ScalePortSettings port1 = indicatorSettingsModule().ScalePort1;
    ScalePortSettings port2 = indicatorSettingsModule().ScalePort2;
    if (!importModels(port1, port2))
        return false;
    indicatorSettingsModule().ScalePort1 = port1;
    indicatorSettingsModule().ScalePort2 = port2;
    return true;
}

bool SimplePortSetupForm::saveParameters()
{
    ScalePortSettings port1 = indicatorSettingsModule().ScalePort1;
    ScalePortSettings port2 = indicatorSettingsModule().ScalePort2;
    // Only the ports come from the panel; gybbh is cleared for both indicators before writing.
    port1.gybbh.clear();
    port2.gybbh.clear();
    port1.Port = panel->cmb_zsb->currentText().trimmed();
    port2.Port = panel->cmb_fsb->currentText().trimmed();
    return writeSettings(port1, port2);
}

bool SimplePortSetupForm::writeDbKeys(const QString &type, const QString &meter1, const QString &meter2)
{
    IniFile config(IndicatorSettingsModule::configFilePath());
    // The type key has no field to focus and no name beyond what valueProblem reports.
    const struct
    {
        const char *key;
        const QString &value;
        QComboBox *field;
        const char *name;
    } keys[] = {{"type", type, nullptr, ""},
                {"meter1", meter1, panel->cmb_zyblx, "主设备的议表类型"},
                {"meter2", meter2, panel->cmb_fyblx, "副设备的议表类型"}};
    for (const auto &k : keys) {
        // A value that cannot be stored stops the loop before save, so no [DB] key changes.
        if (config.writeString(kDb, QLatin1String(k.key), k.value))
            continue;
        MessageLayer::warning(this, QStringLiteral("提示"),
                              QString::fromUtf8(k.name) + IniFile::valueProblem(k.value, config.isGbk()) +
                                  QStringLiteral("，无法写入配置文件，设置没有保存。"));
        if (k.field)
            k.field->setFocus();
        return false;
    }
    if (config.save())
        return true;
    MessageLayer::warning(this, QStringLiteral("提示"),
                          QStringLiteral("仪表设置无法写入配置文件，设置没有保存：") + config.errorString());
    return false;
}

bool SimplePortSetupForm::confirmSetup()
{
    const QString port = panel->cmb_zsb->currentText().trimmed();
    // "####" counts as no port selected.
    if (port.isEmpty() || port == QLatin1String("####")) {
        MessageLayer::warning(this, QStringLiteral("提示"), QStringLiteral("请选择主设备的串口!"));
        return false;
    }
    // The model files are read first: a broken one must not leave [DB] naming models that were not applied.
    ScalePortSettings port1 = indicatorSettingsModule().ScalePort1;
    ScalePortSettings port2 = indicatorSettingsModule().ScalePort2;
    if (!importModels(port1, port2))
        return false;

    // Two indicators only if both boxes are ticked; otherwise meter2 is written empty.
    const bool two = panel->chk_zc->isChecked() && panel->chk_fc->isChecked();
    // A snapshot of the file before [DB] changes, kept for restoring it if the ports fail.
    const IniFile before(IndicatorSettingsModule::configFilePath());
    if (!writeDbKeys(two ? QStringLiteral("2") : QStringLiteral("1"), panel->cmb_zyblx->currentText(),
                     two ? panel->cmb_fyblx->currentText() : QString()))
        return false;
    const ScalePortSettings before1 = indicatorSettingsModule().ScalePort1;
    const ScalePortSettings before2 = indicatorSettingsModule().ScalePort2;
    indicatorSettingsModule().ScalePort1 = port1;
    indicatorSettingsModule().ScalePort2 = port2;
    if (!saveParameters()) {
        // The port settings could not be written: the file goes back to what it held.
        indicatorSettingsModule().ScalePort1 = before1;
        indicatorSettingsModule().ScalePort2 = before2;
        // A file that existed is rewritten from the snapshot; one that did not exist is removed.
        const bool restored = before.existedOnLoad() ? before.save() : QFile::remove(before.path());
        if (!restored)
            MessageLayer::warning(this, QStringLiteral("提示"),
                                  QStringLiteral("配置文件 %1 没能恢复为保存前的内容，请检查其中的[DB]设置。")
                                      .arg(before.path()));
        return false;
    }
    // Only a fully successful confirm changes the shared indicator count.
    Shared().Weighing.scaleCount = two ? IndicatorCount::Two : IndicatorCount::One;
    return true;
}

void SimplePortSetupForm::cancelSetup()
{
    close();
}

void ShowSimplePortSetup(QWidget *parent)
{
    // The form lives on the stack, so it is destroyed once run returns.
    SimplePortSetupForm form(parent);
    ModalRunner::run(form);
}

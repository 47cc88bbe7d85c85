#include "weighing/weightcheckform.h"

#include "ui_weightcheckform.h"

#include "frame/datamodule.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "platform/messagelayer.h"
#include "weighing/layoutapply.h"

// The stored layout replaces the designed one when the screen is created: kjsz.ini on a station with one
// indicator, dict_sx on one with two.

namespace {

void showOutcome(QWidget *screen, const LayoutApply::Outcome &outcome) {
    for (const QString &error : outcome.conversionErrors)
        MessageLayer::showMessage(screen, error);
    if (!outcome.databaseError.isEmpty())
        MessageLayer::showMessage(screen, outcome.databaseError);
}

} // namespace

QList<LayoutTarget> Tfmweight_check_bf::layoutTargets() {
    return findLayoutTargets(this, weighingScreenControls());
}

void Tfmweight_check_bf::ApplyIniLayout() {
    LayoutStore::IniLayout ini;
    QString error;
    if (!ini.load(&error)) {
        // An unreadable file is no layout to hide every control by.
        MessageLayer::showMessage(this, error);
        return;
    }
    const auto considered = [](const LayoutTarget &t) { return !ControlKinds::keepsDesign(t.kind); };
    showOutcome(this, LayoutApply::applyIni(layoutTargets(), ini, considered));
}

void Tfmweight_check_bf::ApplyTableLayout() {
    const auto considered = [](const LayoutTarget &t) { return ControlKinds::readsTable(t.kind); };
    showOutcome(this, LayoutApply::applyTable(layoutTargets(), DM().adqedit(), DM().adqbrush(),
                                              ui->ProgressBar1, considered));
}

void Tfmweight_check_bf::applyStoredLayout() {
    switch (LayoutStore::sourceFor(Shared().ScaleCount)) {
    case LayoutStore::Source::Ini:
        ApplyIniLayout();
        break;
    case LayoutStore::Source::Table:
        ApplyTableLayout();
        break;
    case LayoutStore::Source::None:
        return;
    }
    // A layout's 只读 "false" must not open the weights or the price to an operator without the right.
    applyEntryRights();
}

void Tfmweight_check_bf::applyEntryRights() {
    if (!HasFunctionRight(QStringLiteral("101"))) {
        ui->db_maozhong->setReadOnly(true);
        ui->db_pizhong->setReadOnly(true);
    }
    if (!HasFunctionRight(QStringLiteral("104")))
        ui->db_danjia->setReadOnly(true);
}

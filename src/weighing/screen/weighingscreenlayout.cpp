#include "weighing/screen/weighingscreen.h"

#include "frame/datamodule.h"
#include "frame/rightcodes.h"
#include "frame/rights.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/layout/layoutapply.h"
#include "weighing/records/screensettings.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>

// The stored layout replaces the designed one when the screen is created: kjsz.ini on a station with one
// indicator, dict_sx on one with two.

namespace {

void showOutcome(QWidget *screen, const LayoutApply::Outcome &outcome)
{
    for (const QString &error : outcome.conversionErrors)
        MessageLayer::showMessage(screen, error);
    if (!outcome.databaseError.isEmpty())
        MessageLayer::showMessage(screen, outcome.databaseError);
}

} // namespace

QList<LayoutTarget> WeighingScreen::layoutTargets()
{
    QList<LayoutTarget> targets = findLayoutTargets(this, weighingScreenControls());
    // The second build's plain edits stand where drop-down boxes were designed and are laid out as edits.
    for (LayoutTarget &t : targets) {
        if (t.kind == ControlKind::ComboBox && qobject_cast<QLineEdit *>(t.widget))
            t.kind = ControlKind::Edit;
    }
    return targets;
}

void WeighingScreen::ApplyIniLayout()
{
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

void WeighingScreen::ApplyTableLayout()
{
    const auto considered = [](const LayoutTarget &t) { return ControlKinds::readsTable(t.kind); };
    QSqlQuery visible(DM().mainConnect());
    QSqlQuery rows(DM().mainConnect());
    showOutcome(this, LayoutApply::applyTable(layoutTargets(), visible, rows,
                                              findChild<QProgressBar *>(QStringLiteral("ProgressBar1")),
                                              considered));
}

void WeighingScreen::applyStoredLayout()
{
    switch (LayoutStore::sourceFor(Shared().Weighing.scaleCount)) {
    case LayoutStore::Source::Ini:
        ApplyIniLayout();
        break;
    case LayoutStore::Source::Table:
        ApplyTableLayout();
        break;
    case LayoutStore::Source::None:
        break;
    }
    // A layout's 只读 "false" must not open the weights or the price to an operator without the right.
    applyEntryRights();
}

void WeighingScreen::applyEntryRights()
{
    // The figures worked out from the entry take no typing, whatever a layout says: the next computation
    // would replace what was typed. The amount takes it only where the amount is typed by hand.
    const auto readOnly = [this](const char *control) {
        m_controls.edit(QLatin1String(control))->setReadOnly(true);
    };
    for (const char *derived : {"db_jinzhong", "db_jgzl", "db_by6", "db_by7"})
        readOnly(derived);
    const AmountBasis basis = m_settings.amountBasis;
    if (basis != AmountBasis::Typed && basis != AmountBasis::Unchanged)
        readOnly("db_jine");
    if (!HasFunctionRight(FunctionRight::EnterWeights)) {
        readOnly("db_maozhong");
        readOnly("db_pizhong");
    }
    if (!HasFunctionRight(FunctionRight::EnterUnitPrice))
        readOnly("db_danjia");
}

namespace {

// The weight panels and the hint panel follow the mouse while a button is held on them. The place is not
// stored: the next opening puts them where the layout says.
class MovablePanels : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *panel = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_pressed = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_dragging = true;
            return true;
        case QEvent::MouseMove:
            if (m_dragging)
                panel->move(panel->pos() + static_cast<QMouseEvent *>(event)->position().toPoint() -
                            m_pressed);
            return m_dragging;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            return true;
        default:
            return false;
        }
    }

private:
    bool m_dragging = false;
    QPoint m_pressed;
};

} // namespace

void WeighingScreen::makePanelsMovable()
{
    auto *mover = new MovablePanels(this);
    for (const char *panel : {"suiPanel7", "suiPanel13", "suiPanel4"})
        findChild<QWidget *>(QLatin1String(panel))->installEventFilter(mover);
}

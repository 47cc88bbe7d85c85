#include "weighing/layout/layoutseed.h"

#include "platform/textcodec.h"
#include "weighing/layout/layoutapply.h"

#include <QDialog>

namespace LayoutSeed {

using namespace LayoutStore;

namespace {

// The face every control is stored with; a station without it gets the system's substitute.
const QString kFace = QStringLiteral("宋体");
// The point size of controls whose design sets none.
constexpr int kDesignedPoints = 9;

// The two live weights are red on black in the design (a style sheet the stores cannot read back).
bool isWeightDisplay(const QString &name)
{
    return name == QLatin1String("Edit14") || name == QLatin1String("Edit17");
}

// Fields the operator's rights open or lock (the price with right 104, the weights with theirs): a
// shipped 只读 "true" would lock them whatever the rights say, so the layout leaves them open and the
// screen locks them for an operator without the right.
bool lockedByRights(const QString &name)
{
    static const QStringList names = {QStringLiteral("db_danjia"), QStringLiteral("db_maozhong"),
                                      QStringLiteral("db_pizhong"), QStringLiteral("db_baozhuang"),
                                      QStringLiteral("db_lingkou")};
    return names.contains(name);
}

} // namespace

QList<Row> designedRows(const DesignedScreen &design, bool forTable)
{
    QDialog form;
    design(&form);
    QList<Row> rows;
    for (const LayoutTarget &t : findLayoutTargets(&form, weighingScreenControls())) {
        if (ControlKinds::keepsDesign(t.kind) || (forTable && !ControlKinds::readsTable(t.kind)))
            continue;
        const LayoutApply::Snapshot s = LayoutApply::snapshot(t);
        const bool sized = t.widget->font().resolveMask() & QFont::SizeResolved;
        const auto add = [&](const QString &property, const QString &value) {
            rows.append({t.name, property, value});
        };
        // Shown even where the design hides: 可视 "true" never shows a control, so the design keeps it
        // hidden.
        add(Visible, boolText(true));
        if (!forTable)
            add(Caption, KeepCaption);
        add(Left, s.left);
        add(Top, s.top);
        add(Height, s.height);
        add(Width, s.width);
        add(FontName, kFace);
        add(FontSize, sized ? s.fontSize : QString::number(kDesignedPoints));
        add(FontColour, isWeightDisplay(t.name) ? fontColourText(0x0000FF) : s.fontColour);
        add(FontStyle, s.fontStyle);
        add(FillColour, isWeightDisplay(t.name) ? fillColourText(0) : s.fillColour);
        add(Enabled, boolText(s.enabled));
        add(ReadOnly, boolText(s.readOnly && !lockedByRights(t.name)));
        // Captions show the panel behind them, as the design draws them.
        add(Transparent, boolText(t.kind == ControlKind::Label || t.kind == ControlKind::Image));
    }
    return rows;
}

QByteArray designedIni(const DesignedScreen &design)
{
    QString text;
    QString section;
    for (const Row &row : designedRows(design, false)) {
        if (row.control != section) {
            if (!section.isEmpty())
                text += QStringLiteral("\r\n");
            section = row.control;
            text += QLatin1Char('[') + section + QStringLiteral("]\r\n");
        }
        text += row.property + QLatin1Char('=') + row.value + QStringLiteral("\r\n");
    }
    return TextCodec::toGbk(text);
}

} // namespace LayoutSeed

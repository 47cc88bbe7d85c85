#pragma once

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Builds the weighing screen's designed controls, under their object names, into an empty dialog: the
// screen hands it to the layout routines that need its design.
using DesignedScreen = std::function<void(QDialog *into)>;

// What the layout routines treat a control of the weighing screen as. The kind, not the Qt class, decides
// which routine considers a control and which stored properties it has: a skinned edit and a plain edit are
// both QLineEdit here, yet the table layout passes the skinned one by.
enum class ControlKind {
    ToolButton,
    SpeedButton,
    SkinnedToolBar,
    SkinnedPanel,
    Panel,
    GroupBox,
    Label,
    Image,
    Edit,
    SkinnedEdit,
    ComboBox,
    SkinnedComboBox,
    Button,
    SkinnedButton,
    RadioButton,
    CheckBox,
    RichEdit,
    ProgressBar,
    SkinnedGrid,
    DataGrid,
    ListBox,
};

struct LayoutControl
{
    QString name;
    ControlKind kind;
};

// The weighing screen's controls in the order the screen creates them, every container before the
// controls inside it. Only these are laid out: the parts Qt adds inside a control (a combo box's line edit,
// a grid's viewport) are never visited. The second build takes this list and leaves out what it lacks.
const QList<LayoutControl> &weighingScreenControls();

// A control of the list found on a form.
struct LayoutTarget
{
    QString name;
    ControlKind kind;
    QWidget *widget;
};
// The controls of `list` that `form` holds, in list order; names the form lacks are left out.
QList<LayoutTarget> findLayoutTargets(QWidget *form, const QList<LayoutControl> &list);

namespace ControlKinds {
// The kinds that keep their designed state whatever kjsz.ini says: the plate keys, tool buttons, tool bars.
bool keepsDesign(ControlKind kind);
// The kinds that the dict_sx layout considers; skinned edits, combo boxes and the rest are passed by.
bool readsTable(ControlKind kind);
// Whether a control of the kind has the stored property (a 可视 ... 透明 name): a label has no 只读, an
// edit no 标题, an image no font.
bool has(ControlKind kind, const QString &property);
// The fill colour a control of the kind is designed with, as a stored value (a system colour).
qint32 designedFill(ControlKind kind);
// A category for the designer's list of hidden controls (dict_sx lb).
QString category(ControlKind kind);
} // namespace ControlKinds

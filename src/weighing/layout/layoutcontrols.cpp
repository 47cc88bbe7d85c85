/*
 * Holds the weighing screen's fixed list of controls, each with the kind the layout routines treat
 * it as. It finds those controls on a live form and answers the per-kind questions the routines
 * ask: whether a kind keeps its design against kjsz.ini, whether dict_sx considers it, which
 * stored properties it has, its designed fill and its designer category. weighingScreenControls
 * builds its list once and hands out the same static object on every call. findLayoutTargets binds
 * that list, or one extended with more names, to widgets in list order. The ControlKinds functions
 * keep no state and depend only on the kind and property passed in.
 */
#include "weighing/layout/layoutcontrols.h"

#include "frame/layoutstore.h"

#include <QWidget>

namespace {
using K = ControlKind;
} // namespace

// Returns a reference to one function-local static, which the language builds once, on the first
// call, even when threads race. The reference stays valid for the rest of the program. The order
// of entries is the order targets come out of findLayoutTargets, so a container is laid out before
// its contents. A name entered twice would yield two targets for one widget.
const QList<LayoutControl> &weighingScreenControls()
{
    static const QList<LayoutControl> list{
        {"suiToolBar1", K::SkinnedToolBar},
        {"ToolButton5", K::ToolButton},
        {"ToolButton8", K::ToolButton},
        {"ToolButton9", K::ToolButton},
        {"ToolButton15", K::ToolButton},
        {"ToolButton3", K::ToolButton},
        {"ToolButton7", K::ToolButton},
        {"ToolButton6", K::ToolButton},
        {"ToolButton12", K::ToolButton},
        {"ToolButton11", K::ToolButton},
        {"ToolButton19", K::ToolButton},
        {"ToolButton14", K::ToolButton},
        {"ToolButton1", K::ToolButton},
        {"suiPanel7", K::SkinnedPanel},
        {"lb_scale1", K::Label},
        {"Edit14", K::Edit},
        {"lb_dw1", K::Label},
        {"lb_wd", K::Label},
        {"Image", K::Image},
        {"Image1", K::Image},
        {"Image4", K::Image},
        {"suiPanel13", K::SkinnedPanel},
        {"lb_scale2", K::Label},
        {"Edit17", K::Edit},
        {"lb_dw2", K::Label},
        {"lb_wd2", K::Label},
        {"Image2", K::Image},
        {"Image3", K::Image},
        {"Image5", K::Image},
        {"suiPanel4", K::SkinnedPanel},
        {"lb_tsxx", K::Label},
        {"suiPanel5", K::SkinnedPanel},
        {"rb_qzl", K::SkinnedButton},
        {"rb_qr", K::SkinnedButton},
        {"rb_qx", K::SkinnedButton},
        {"rb_tq", K::SkinnedButton},
        {"chk_print", K::CheckBox},
        {"CheckBox1", K::CheckBox},
        {"BitBtn1", K::SkinnedButton},
        {"BitBtn2", K::SkinnedButton},
        {"suiPanel1", K::SkinnedPanel},
        {"lb_biahao", K::Label},
        {"db_biahao", K::ComboBox},
        {"bt_biahao", K::Button},
        {"lb_yiewulaibi", K::Label},
        {"db_yiewulaibi", K::ComboBox},
        {"db_yiewulaibi1", K::Edit},
        {"bt_yiewulaibi", K::Button},
        {"lb_banchi", K::Label},
        {"db_banchi", K::ComboBox},
        {"lb_jhdh", K::Label},
        {"db_jhdh", K::Edit},
        {"bt_jhdh", K::Button},
        {"lb_pinming", K::Label},
        {"db_pinming", K::ComboBox},
        {"db_pinming1", K::Edit},
        {"bt_pinming", K::Button},
        {"lb_guige", K::Label},
        {"db_guige", K::ComboBox},
        {"db_guige1", K::Edit},
        {"bt_guige", K::Button},
        {"lb_ghdw", K::Label},
        {"db_ghdw", K::ComboBox},
        {"db_ghdw1", K::Edit},
        {"bt_ghdw", K::Button},
        {"lb_thdw", K::Label},
        {"db_thdw", K::ComboBox},
        {"db_thdw1", K::Edit},
        {"bt_thdw", K::Button},
        {"lb_pihao", K::Label},
        {"db_pihao", K::ComboBox},
        {"db_pihao1", K::Edit},
        {"bt_pihao", K::Button},
        {"lb_ganghao", K::Label},
        {"db_ganghao", K::ComboBox},
        {"db_ganghao1", K::Edit},
        {"bt_ganghao", K::Button},
        {"lb_howei", K::Label},
        {"db_howei", K::ComboBox},
        {"db_howei1", K::Edit},
        {"bt_howei", K::Button},
        {"lb_zxbz", K::Label},
        {"db_zxbz", K::ComboBox},
        {"db_zxbz1", K::Edit},
        {"bt_zxbz", K::Button},
        {"lb_maozhong", K::Label},
        {"db_maozhong", K::Edit},
        {"lbdw_maozhong", K::Label},
        {"lb_pizhong", K::Label},
        {"db_pizhong", K::Edit},
        {"bt_pizhong", K::Button},
        {"lbdw_pizhong", K::Label},
        {"lb_jinzhong", K::Label},
        {"db_jinzhong", K::Edit},
        {"lbdw_jinzhong", K::Label},
        {"lb_baozhuang", K::Label},
        {"db_baozhuang", K::Edit},
        {"lbdw_baozhuang", K::Label},
        {"lb_lingkou", K::Label},
        {"db_lingkou", K::Edit},
        {"lbdw_lingkou", K::Label},
        {"lb_jgzl", K::Label},
        {"db_jgzl", K::Edit},
        {"lbdw_jgzl", K::Label},
        {"lb_jieshu", K::Label},
        {"db_jieshu", K::Edit},
        {"lb_danjia", K::Label},
        {"db_danjia", K::Edit},
        {"lb_jine", K::Label},
        {"db_jine", K::Edit},
        {"lb_yangben", K::Label},
        {"db_yangben", K::Edit},
        {"lbdw_yangben", K::Label},
        {"lb_ybsl", K::Label},
        {"db_ybsl", K::Edit},
        {"lb_djzl", K::Label},
        {"db_djzl", K::Edit},
        {"bt_djzl", K::Button},
        {"lbdw_djzl", K::Label},
        {"lb_hwzl", K::Label},
        {"db_hwzl", K::Edit},
        {"lbdw_hwzl", K::Label},
        {"lb_hwsl", K::Label},
        {"db_hwsl", K::Edit},
        {"lb_suifen", K::Label},
        {"db_suifen", K::Edit},
        {"lb_hanyu", K::Label},
        {"db_hanyu", K::Edit},
        {"lb_zaze", K::Label},
        {"db_zaze", K::Edit},
        {"lb_ninzen", K::Label},
        {"db_ninzen", K::Edit},
        {"lb_ranwuhao", K::Label},
        {"db_ranwuhao", K::Edit},
        {"lb_beizu", K::Label},
        {"db_beizu", K::Edit},
        {"lb_fahoyuan", K::Label},
        {"db_fahoyuan", K::ComboBox},
        {"db_fahoyuan1", K::Edit},
        {"bt_fahoyuan", K::Button},
        {"lb_sohuyuan", K::Label},
        {"db_sohuyuan", K::ComboBox},
        {"db_sohuyuan1", K::Edit},
        {"bt_sohuyuan", K::Button},
        {"lb_jiashiyuan", K::Label},
        {"db_jiashiyuan", K::ComboBox},
        {"db_jiashiyuan1", K::Edit},
        {"bt_jiashiyuan", K::Button},
        {"lb_jiandu", K::Label},
        {"db_jiandu", K::Edit},
        {"lb_by1", K::Label},
        {"db_by1", K::Edit},
        {"lb_by2", K::Label},
        {"db_by2", K::Edit},
        {"lb_by3", K::Label},
        {"db_by3", K::Edit},
        {"lb_by4", K::Label},
        {"db_by4", K::Edit},
        {"lb_by5", K::Label},
        {"db_by5", K::Edit},
        {"lb_by6", K::Label},
        {"db_by6", K::Edit},
        {"lb_by7", K::Label},
        {"db_by7", K::Edit},
        {"lb_by8", K::Label},
        {"db_by8", K::Edit},
        {"lb_by9", K::Label},
        {"db_by9", K::Edit},
        {"lb_by10", K::Label},
        {"db_by10", K::Edit},
        {"lb_sby", K::Label},
        {"Edit39", K::Edit},
        {"Edit41", K::Edit},
        {"Edit42", K::Edit},
        {"Edit301", K::Edit},
        {"suiPanel3", K::SkinnedPanel},
        {"lb_ed_jhdh", K::Label},
        {"ed_jhdh", K::Edit},
        {"lb_ed_rwh", K::Label},
        {"ed_rwh", K::Edit},
        {"lb_ed_jhsl", K::Label},
        {"ed_jhsl", K::Edit},
        {"lb_ed_ywc", K::Label},
        {"ed_ywc", K::Edit},
        {"lb_ed_jwc", K::Label},
        {"ed_jwc", K::Edit},
        {"lb_ed_sy", K::Label},
        {"ed_sy", K::Edit},
        {"suiGroupBox1", K::GroupBox},
        {"rb_all", K::RadioButton},
        {"rb_one", K::RadioButton},
        {"rb_two2", K::RadioButton},
        {"suiGroupBox2", K::GroupBox},
        {"rb_xh", K::RadioButton},
        {"rb_sj", K::RadioButton},
        {"rb_ch", K::RadioButton},
        {"chk_px", K::CheckBox},
        {"rb_zklb", K::SkinnedButton},
        {"ProgressBar1", K::ProgressBar},
        {"re_edit", K::RichEdit},
        {"suiDBGrid2", K::SkinnedGrid},
        {"suiDBGrid21", K::SkinnedGrid},
        {"p_sscx", K::Panel},
        {"spt_1", K::SpeedButton},
        {"spt_2", K::SpeedButton},
        {"spt_3", K::SpeedButton},
        {"spt_4", K::SpeedButton},
        {"spt_5", K::SpeedButton},
        {"spt_6", K::SpeedButton},
        {"spt_7", K::SpeedButton},
        {"spt_8", K::SpeedButton},
        {"spt_9", K::SpeedButton},
        {"spt_10", K::SpeedButton},
        {"spt_11", K::SpeedButton},
        {"spt_12", K::SpeedButton},
        {"spt_13", K::SpeedButton},
        {"spt_14", K::SpeedButton},
        {"spt_15", K::SpeedButton},
        {"spt_16", K::SpeedButton},
        {"spt_17", K::SpeedButton},
        {"spt_18", K::SpeedButton},
        {"spt_19", K::SpeedButton},
        {"spt_20", K::SpeedButton},
        {"spt_21", K::SpeedButton},
        {"spt_22", K::SpeedButton},
        {"spt_23", K::SpeedButton},
        {"spt_24", K::SpeedButton},
        {"spt_25", K::SpeedButton},
        {"spt_26", K::SpeedButton},
        {"spt_27", K::SpeedButton},
        {"spt_28", K::SpeedButton},
        {"spt_29", K::SpeedButton},
        {"spt_30", K::SpeedButton},
        {"spt_31", K::SpeedButton},
        {"spt_32", K::SpeedButton},
        {"spt_33", K::SpeedButton},
        {"spt_34", K::SpeedButton},
        {"spt_35", K::SpeedButton},
        {"spt_36", K::SpeedButton},
        {"spt_37", K::SpeedButton},
        {"spt_38", K::SpeedButton},
        {"spt_39", K::SpeedButton},
        {"spt_40", K::SpeedButton},
        {"spt_41", K::SpeedButton},
        {"spt_42", K::SpeedButton},
        {"spt_43", K::SpeedButton},
        {"spt_44", K::SpeedButton},
        {"spt_45", K::SpeedButton},
        {"spt_46", K::SpeedButton},
        {"spt_47", K::SpeedButton},
        {"spt_48", K::SpeedButton},
        {"spt_49", K::SpeedButton},
        {"spt_50", K::SpeedButton},
        {"spt_51", K::SpeedButton},
        {"spt_52", K::SpeedButton},
        {"spt_53", K::SpeedButton},
        {"spt_54", K::SpeedButton},
        {"spt_55", K::SpeedButton},
        {"spt_56", K::SpeedButton},
        {"spt_57", K::SpeedButton},
        {"spt_58", K::SpeedButton},
        {"spt_59", K::SpeedButton},
        {"spt_60", K::SpeedButton},
        {"spt_61", K::SpeedButton},
        {"spt_62", K::SpeedButton},
        {"spt_63", K::SpeedButton},
        {"spt_64", K::SpeedButton},
        {"spt_65", K::SpeedButton},
        {"spt_66", K::SpeedButton},
        {"spt_67", K::SpeedButton},
        {"spt_68", K::SpeedButton},
        {"spt_69", K::SpeedButton},
        {"spt_70", K::SpeedButton},
        {"spt_71", K::SpeedButton},
        {"spt_72", K::SpeedButton},
        {"spt_73", K::SpeedButton},
        {"spt_74", K::SpeedButton},
        {"spt_75", K::SpeedButton},
        {"spt_76", K::SpeedButton},
        {"spt_77", K::SpeedButton},
        {"spt_78", K::SpeedButton},
        {"SpeedButton1", K::SpeedButton},
        {"suiPanelPort", K::SkinnedPanel},
        {"cb_port1", K::SkinnedComboBox},
        {"cb_baud1", K::SkinnedComboBox},
        {"cb_parity1", K::SkinnedComboBox},
        {"cb_databits1", K::SkinnedComboBox},
        {"cb_stopbits1", K::SkinnedComboBox},
        {"ed_timeout1", K::SkinnedEdit},
        {"ed_readnum1", K::SkinnedEdit},
        {"ed_receivenumber1", K::SkinnedEdit},
        {"ed_starttag1", K::SkinnedEdit},
        {"ed_spacenumber1", K::SkinnedEdit},
        {"ed_validnumber1", K::SkinnedEdit},
        {"rb_ascii1", K::RadioButton},
        {"rb_bcd1", K::RadioButton},
        {"rb_zx1", K::RadioButton},
        {"rb_fx1", K::RadioButton},
        {"cb_port2", K::SkinnedComboBox},
        {"cb_baud2", K::SkinnedComboBox},
        {"cb_parity2", K::SkinnedComboBox},
        {"cb_databits2", K::SkinnedComboBox},
        {"cb_stopbits2", K::SkinnedComboBox},
        {"ed_timeout2", K::SkinnedEdit},
        {"ed_readnum2", K::SkinnedEdit},
        {"ed_receivenumber2", K::SkinnedEdit},
        {"ed_starttag2", K::SkinnedEdit},
        {"ed_spacenumber2", K::SkinnedEdit},
        {"ed_validnumber2", K::SkinnedEdit},
        {"rb_ascii2", K::RadioButton},
        {"rb_bcd2", K::RadioButton},
        {"rb_zx2", K::RadioButton},
        {"rb_fx2", K::RadioButton},
        {"StopBtn", K::SkinnedButton},
        {"ForwardBtn", K::SkinnedButton},
    };
    return list;
}

// Walks the list once, so the result keeps the list's order and is never longer than the list. The
// form itself is matched by its own object name, because findChild searches only descendants; this
// lets a list name the form. When several descendants share a name, only the one findChild returns
// becomes a target. A name that matches nothing is dropped without any report. The form must not
// be null, since its objectName is read before any search.
QList<LayoutTarget> findLayoutTargets(QWidget *form, const QList<LayoutControl> &list)
{
    QList<LayoutTarget> targets;
    for (const LayoutControl &c : list) {
        // Example: on a form named fmweight_check_des, the entry lb_wd does not match the form's
        // own name, so findChild looks for a descendant lb_wd. If there is none, w is null and
        // nothing is appended.
        if (QWidget *w = form->objectName() == c.name ? form : form->findChild<QWidget *>(c.name))
            targets.append({c.name, c.kind, w});
    }
    return targets;
}

namespace ControlKinds {

// A plain comparison against three kinds: speed buttons, tool buttons and the skinned tool bar.
// Every other kind answers false, skinned buttons and panels included.
bool keepsDesign(ControlKind kind)
{
    return kind == K::SpeedButton || kind == K::ToolButton || kind == K::SkinnedToolBar;
}

// Thirteen kinds answer true. Speed buttons, the skinned tool bar, images, skinned edits and combo
// boxes, the progress bar, data grids and list boxes fall to default and answer false. Because of
// the default branch, a kind added to the enum is passed by the table layout until it is listed
// here. Tool buttons are read from dict_sx even though keepsDesign exempts them from kjsz.ini.
bool readsTable(ControlKind kind)
{
    switch (kind) {
    case K::ToolButton:
    case K::SkinnedGrid:
    case K::SkinnedButton:
    case K::RadioButton:
    case K::GroupBox:
    case K::RichEdit:
    case K::CheckBox:
    case K::SkinnedPanel:
    case K::Button:
    case K::Panel:
    case K::Label:
    case K::ComboBox:
    case K::Edit:
        return true;
    default:
        return false;
    }
}

// Tests the property first, then the kind. Names are compared by exact string equality with the
// LayoutStore constants, so a name that differs in case or spacing answers false.
bool has(ControlKind kind, const QString &property)
{
    using namespace LayoutStore;
    // These six properties are held by every kind, images and progress bars included.
    if (property == Visible || property == Left || property == Top || property == Height ||
        property == Width || property == Enabled)
        return true;
    // Ten kinds carry a caption. Edits, combo boxes and rich edits (plain or skinned), grids,
    // images, the progress bar, list boxes and the skinned tool bar have none.
    if (property == Caption)
        return kind == K::Label || kind == K::Button || kind == K::SkinnedButton || kind == K::RadioButton ||
               kind == K::CheckBox || kind == K::GroupBox || kind == K::SkinnedPanel || kind == K::Panel ||
               kind == K::SpeedButton || kind == K::ToolButton;
    // The four font properties belong to every kind except images and progress bars, so 19 of the
    // 21 kinds.
    if (property == FontName || property == FontSize || property == FontColour || property == FontStyle)
        return kind != K::Image && kind != K::ProgressBar;
    // Six kinds have no fill: images, progress bars and the four button kinds (speed, tool, plain
    // and skinned). Radio buttons and check boxes do keep a fill.
    if (property == FillColour)
        return kind != K::Image && kind != K::ProgressBar && kind != K::SpeedButton &&
               kind != K::ToolButton && kind != K::Button && kind != K::SkinnedButton;
    // Only the five kinds that hold editable text or cells have this property. Combo boxes answer
    // false.
    if (property == ReadOnly)
        return kind == K::Edit || kind == K::SkinnedEdit || kind == K::RichEdit || kind == K::SkinnedGrid ||
               kind == K::DataGrid;
    // Only labels, images and speed buttons can be transparent.
    if (property == Transparent)
        return kind == K::Label || kind == K::Image || kind == K::SpeedButton;
    // A name matching none of the constants belongs to no kind.
    return false;
}

// Two fixed values are possible. The eight kinds listed below get the first; the other thirteen,
// such as labels, buttons, panels and images, get the second.
qint32 designedFill(ControlKind kind)
{
    // clWindow for what one types into or lists, clBtnFace for the rest.
    switch (kind) {
    case K::Edit:
    case K::SkinnedEdit:
    case K::ComboBox:
    case K::SkinnedComboBox:
    case K::RichEdit:
    case K::SkinnedGrid:
    case K::DataGrid:
    case K::ListBox:
        // Both literals exceed the qint32 range, so they are written unsigned and cast. The cast
        // wraps each one to a negative qint32, and that negative number is what a stored value
        // holds.
        return qint32(0x80000005u);
    default:
        return qint32(0x8000000Fu);
    }
}

// Gives five categories. Plain and skinned edits and combo boxes and rich edits are input fields.
// Plain and skinned buttons, radio buttons and check boxes count as buttons. Both grid kinds are
// tables. Everything else falls to the default panel category, so tool buttons, speed buttons,
// group boxes, images, progress bars and list boxes are listed as panels.
QString category(ControlKind kind)
{
    switch (kind) {
    case K::Label:
        return QStringLiteral("标签");
    case K::Edit:
    case K::SkinnedEdit:
    case K::ComboBox:
    case K::SkinnedComboBox:
    case K::RichEdit:
        return QStringLiteral("输入框");
    case K::Button:
    case K::SkinnedButton:
    case K::RadioButton:
    case K::CheckBox:
        return QStringLiteral("按钮");
    case K::SkinnedGrid:
    case K::DataGrid:
        return QStringLiteral("表格");
    default:
        return QStringLiteral("面板");
    }
}

} // namespace ControlKinds

/*
 * Runs the layout designer, a dialog built from the weighing screen's own design. It repurposes
 * some toolbar buttons, puts a property panel in place of the hint panel and adds a list of hidden
 * controls. The constructor builds all of this and collects the targets, then setUpDesigner
 * applies the stored layout from kjsz.ini or dict_sx. Mouse events on hooked controls pass through
 * eventFilter to select, drag and drop a control. The selection is kept only as the text of
 * m_lb_bc, and selected() resolves that text back to a target. Edits go to dict_sx through
 * DesignerStore, then SyncControlLayout reapplies the control's rows and writes the applied ones
 * to kjsz.ini, so the screen and both stores agree.
 */
#include "weighing/layout/layoutdesigner.h"

#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/modalrunner.h"
#include "frame/sharedstate.h"
#include "platform/inifile.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/layout/layoutapply.h"
#include "weighing/layout/layoutdesignerstore.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LayoutStore;

namespace {

// Names of the property panel's font and fill buttons. They are targets through kOwnControls, but
// hooked() and selected() both turn them away, so they can be neither dragged nor edited.
const QString kButton1 = QStringLiteral("Button1");
const QString kButton2 = QStringLiteral("Button2");

// The designer's own controls that a stored layout names too.
const QList<LayoutControl> kOwnControls = {{QStringLiteral("suiPanel6"), ControlKind::SkinnedPanel},
                                           {QStringLiteral("lstdevno"), ControlKind::ListBox},
                                           {QStringLiteral("DBGrid1"), ControlKind::DataGrid},
                                           {kButton1, ControlKind::Button},
                                           {kButton2, ControlKind::Button}};

// Decides which targets get the mouse hooks used for select and drag. Twelve kinds qualify. Tool
// buttons, speed buttons, the tool bar, images, skinned edits and combo boxes, the progress bar,
// the data grid and the list box keep their normal mouse handling, so they cannot be picked or
// moved.
bool hooked(const LayoutTarget &t)
{
    using K = ControlKind;
    // Both are plain buttons and would match the switch. Excluding them lets their clicks still
    // reach the font and fill handlers.
    if (t.name == kButton1 || t.name == kButton2)
        return false;
    switch (t.kind) {
    case K::CheckBox:
    case K::Button:
    case K::SkinnedButton:
    case K::RadioButton:
    case K::GroupBox:
    case K::SkinnedGrid:
    case K::Edit:
    case K::RichEdit:
    case K::SkinnedPanel:
    case K::Panel:
    case K::ComboBox:
    case K::Label:
        return true;
    default:
        return false;
    }
}

} // namespace

// The order matters here. design(this) must create every named control first, because each
// findChild and button() call below, and the target search at the end, looks controls up by name.
// The code goes on to use what those lookups return without checking for null.
LayoutDesigner::LayoutDesigner(const DesignedScreen &design, QWidget *parent) : QDialog(parent)
{
    design(this);
    const auto button = [this](const char *name) { return findChild<QToolButton *>(QLatin1String(name)); };
    m_propertyPanel = findChild<QGroupBox *>(QStringLiteral("suiPanel4"));
    m_listGrid = findChild<QTableView *>(QStringLiteral("suiDBGrid21"));
    m_secondIndicator = findChild<QWidget *>(QStringLiteral("suiPanel13"));
    m_progress = findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    setObjectName(QStringLiteral("fmweight_check_des"));
    setWindowTitle(QStringLiteral("Ponderix"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The copy has no plate keyboard.
    delete findChild<QWidget *>(QStringLiteral("p_sscx"));

    button("ToolButton5")->setText(QStringLiteral("新增控件"));
    button("ToolButton6")->setText(QStringLiteral("删除控件"));
    button("ToolButton8")->setText(QStringLiteral("属性设置"));
    button("ToolButton1")->setText(QStringLiteral("退出"));
    bindHandlers<LayoutDesigner>(this, {{"ToolButton5", &LayoutDesigner::toggleHiddenControls},
                                        {"ToolButton6", &LayoutDesigner::hideSelectedControl},
                                        {"ToolButton8", &LayoutDesigner::togglePropertyPanel}});
    connect(button("ToolButton1"), &QToolButton::clicked, this, &QWidget::close);

    // The property panel takes the place of the screen's hint panel, under its name.
    delete findChild<QWidget *>(QStringLiteral("lb_tsxx"));
    m_propertyPanel->setTitle(QStringLiteral("对象属性编辑器"));
    m_grid = new QTableWidget(0, 2, m_propertyPanel);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("取值")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets eventFilter take Return and Enter presses on the grid before the table handles them.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &LayoutDesigner::editPropertyValue);
    // A committed edit closes with SubmitModelCache, the hint the default delegate gives when
    // Return ends an edit. It is stored exactly as a Return pressed on the grid would be.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    storePropertyOnEnter(Qt::Key_Return);
            });
    auto *fontButton = new QPushButton(editionTraits().layoutFontButton, m_propertyPanel);
    fontButton->setObjectName(kButton1);
    auto *colourButton = new QPushButton(editionTraits().layoutFillButton, m_propertyPanel);
    colourButton->setObjectName(kButton2);
    bindHandlers<LayoutDesigner>(this, {{"Button1", &LayoutDesigner::setSelectedFont},
                                        {"Button2", &LayoutDesigner::setSelectedFillColour}});
    auto *caption = new QLabel(QStringLiteral("控件名称："), m_propertyPanel);
    // Starts with lb_biahao's name, so even before any click selected() resolves to that label
    // when the form holds it.
    m_lb_bc = new QLabel(QStringLiteral("lb_biahao"), m_propertyPanel);
    m_lb_bc->setObjectName(QStringLiteral("lb_bc"));
    auto *panelLayout = new QVBoxLayout(m_propertyPanel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(caption);
    nameRow->addWidget(m_lb_bc, 1);
    panelLayout->addLayout(nameRow);
    panelLayout->addWidget(m_grid);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(fontButton);
    buttons->addWidget(colourButton);
    panelLayout->addLayout(buttons);
    // Wherever the hint panel's stored place puts it, the grid stays usable.
    m_propertyPanel->setMinimumSize(290, 320);
    m_propertyPanel->setAutoFillBackground(true);
    m_propertyPanel->hide();

    m_hiddenPanel = new QGroupBox(QStringLiteral("新增控件"), this);
    m_hiddenPanel->setObjectName(QStringLiteral("suiPanel6"));
    m_hiddenPanel->setGeometry(300, 170, 440, 300);
    m_hiddenList = new QListWidget(m_hiddenPanel);
    m_hiddenList->setObjectName(QStringLiteral("lstdevno"));
    // Several hidden controls can be chosen at once, and restoreChosenControls restores every
    // selected one.
    m_hiddenList->setSelectionMode(QAbstractItemView::MultiSelection);
    m_hiddenList->setFont(QFont(QStringLiteral("Monospace")));
    (new QVBoxLayout(m_hiddenPanel))->addWidget(m_hiddenList);
    m_hiddenPanel->hide();
    connect(m_hiddenList, &QListWidget::itemDoubleClicked, this, &LayoutDesigner::restoreChosenControls);

    m_gridMenu = new QMenu(this);
    m_gridMenu->addAction(QStringLiteral("最前面"), this, &LayoutDesigner::bringListToFront)
        ->setObjectName(QStringLiteral("N5"));
    m_gridMenu->addAction(QStringLiteral("最后面"), this, &LayoutDesigner::sendListToBack)
        ->setObjectName(QStringLiteral("N3"));
    m_listGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_listGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_gridMenu->popup(m_listGrid->viewport()->mapToGlobal(pos)); });

    // Kept in members so that the dialogs can be swapped out. Each returns nullopt on cancel,
    // which setSelectedFont and setSelectedFillColour treat as no change.
    chooseFont = [this](const QFont &start) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, start, this);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    chooseColour = [this](const QColor &start) -> std::optional<QColor> {
        const QColor colour = QColorDialog::getColor(start, this);
        return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
    };

    // Must come after the panel, grid, buttons and list are created and named, since
    // findLayoutTargets finds only widgets that exist at this point.
    m_targets = findLayoutTargets(this, weighingScreenControls() + kOwnControls);
    setUpDesigner();
}

LayoutDesigner::~LayoutDesigner() = default;

// Hides the second indicator when there is one scale, hooks the controls, shows the property
// panel, then applies the layout source sourceFor picks. Source::None leaves the design as built.
// The wait cursor is pushed before this work and popped after it.
void LayoutDesigner::setUpDesigner()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (Shared().Weighing.scaleCount == IndicatorCount::One)
        m_secondIndicator->hide();
    hookControls();
    // The constructor hid the panel, so this toggle leaves it shown.
    togglePropertyPanel();
    switch (sourceFor(Shared().Weighing.scaleCount)) {
    case Source::Ini:
        ApplyIniLayout();
        break;
    case Source::Table:
        ApplyTableLayout();
        break;
    case Source::None:
        break;
    }
    QGuiApplication::restoreOverrideCursor();
}

// A combo box's line edit and a scroll area's viewport receive mouse events themselves, not their
// parent. They are hooked too, and m_hooked maps each receiver to the control to drag, so a click
// anywhere on the control selects it.
void LayoutDesigner::hookControls()
{
    for (const LayoutTarget &t : std::as_const(m_targets)) {
        if (!hooked(t))
            continue;
        QList<QWidget *> receivers{t.widget};
        if (auto *box = qobject_cast<QComboBox *>(t.widget); box && box->lineEdit())
            receivers << box->lineEdit();
        if (auto *area = qobject_cast<QAbstractScrollArea *>(t.widget))
            receivers << area->viewport();
        for (QWidget *r : receivers) {
            r->installEventFilter(this);
            m_hooked.insert(r, t.widget);
        }
    }
}

// Return and Enter on the property grid are consumed and stored. For hooked receivers, press, move
// and release drive select, drag and drop, and double-clicks are swallowed. Each of those events
// is consumed, so hooked controls never react to the mouse themselves. Positions are mapped into
// the control's coordinates: a press at (5,3) in a line edit placed at (2,2) inside its combo box
// becomes (7,5).
bool LayoutDesigner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            storePropertyOnEnter(key);
            return true;
        }
    }
    QWidget *control = m_hooked.value(watched);
    if (!control)
        return QDialog::eventFilter(watched, event);
    // Casts the event to a mouse event, so it is called only in the mouse cases below.
    const auto at = [&] {
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        return static_cast<QWidget *>(watched)->mapTo(control, p);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        SelectDesignControl(control, at());
        return true;
    case QEvent::MouseMove:
        DragDesignControl(control, at());
        return true;
    case QEvent::MouseButtonRelease:
        DropDesignControl(control);
        return true;
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// A linear search that returns the first match. The pointer points into m_targets, which is
// assigned only in the constructor, so it stays valid for the dialog's life.
const LayoutTarget *LayoutDesigner::target(const QString &name) const
{
    for (const LayoutTarget &t : m_targets) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

QString LayoutDesigner::selectedName() const
{
    return m_lb_bc->text();
}

// Null when the label's text matches no target or names one of the panel's two buttons.
const LayoutTarget *LayoutDesigner::selected() const
{
    const QString name = selectedName();
    return name == kButton1 || name == kButton2 ? nullptr : target(name);
}

// An empty text means there was no error, so callers can pass their error string on unchecked.
void LayoutDesigner::showIniError(const QString &error)
{
    if (!error.isEmpty())
        MessageLayer::show(this, QStringLiteral("信息提示"), error, MessageLayer::Icon::Warning,
                           QMessageBox::Yes);
}

// Records the press point and starts dragging even when the control resolves to no target. It then
// makes sure dict_sx has a row for each property listed below. Missing rows are inserted with the
// control's present values, and existing rows keep theirs. A lookup that fails, returning nullopt,
// stops the remaining inserts.
void LayoutDesigner::SelectDesignControl(QWidget *control, const QPoint &pos)
{
    m_pressed = pos;
    m_dragging = true;
    m_lb_bc->setText(control->objectName());
    const LayoutTarget *t = selected();
    if (!t)
        return;
    const LayoutApply::Snapshot s = LayoutApply::snapshot(*t);
    QList<QPair<QString, QString>> values{{Left, s.left},
                                          {Top, s.top},
                                          {Height, s.height},
                                          {Width, s.width},
                                          {FontName, s.fontName},
                                          {FontSize, s.fontSize},
                                          {FontColour, s.fontColour},
                                          {FontStyle, s.fontStyle},
                                          {FillColour, s.fillColour}};
    // Only plain buttons and labels get caption and transparency rows here, with transparency
    // seeded as "1".
    if (t->kind == ControlKind::Button || t->kind == ControlKind::Label)
        values << QPair<QString, QString>{Caption, s.caption}
               << QPair<QString, QString>{Transparent, QStringLiteral("1")};
    values << QPair<QString, QString>{Visible, boolText(control->isVisible())}
           << QPair<QString, QString>{Enabled, boolText(control->isEnabled())};
    for (const auto &[property, value] : values) {
        const std::optional<bool> exists = DesignerStore::hasRow(t->name, property);
        if (!exists)
            break;
        if (!*exists)
            DesignerStore::insertRow({t->name, property, value});
    }
    listRows();
}

// Moves by the pointer's offset from the press point: pressed at (10,4) and now at (25,9), the
// control shifts by (15,5). The point is in the control's own coordinates, which move with it, so
// each event adds only the newest offset.
void LayoutDesigner::DragDesignControl(QWidget *control, const QPoint &pos)
{
    if (m_dragging)
        control->move(control->x() + pos.x() - m_pressed.x(), control->y() + pos.y() - m_pressed.y());
}

// Stores the final position as the Left and Top rows, then refreshes the grid to show them.
void LayoutDesigner::DropDesignControl(QWidget *control)
{
    m_dragging = false;
    storeRows({{Left, QString::number(control->x())}, {Top, QString::number(control->y())}});
    listRows();
}

// Stops at a failing row only when that failure reports an error text. A failure with an empty
// text moves on to the next pair.
void LayoutDesigner::storeRows(const QList<QPair<QString, QString>> &values)
{
    const LayoutTarget *t = selected();
    if (!t)
        return;
    QString error;
    for (const auto &[property, value] : values) {
        if (!DesignerStore::updateOrInsert({t->name, property, value}, &error) && !error.isEmpty())
            break;
    }
    showIniError(error);
}

// Clears first, so with no selection the grid ends empty. Property cells are made read-only. Value
// cells open only through editItem, because edit triggers are off.
void LayoutDesigner::listRows()
{
    m_grid->setRowCount(0);
    const LayoutTarget *t = selected();
    if (!t)
        return;
    QSqlQuery query(DM().mainConnect());
    const QList<Row> rows = tableRows(query, t->name);
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto *property = new QTableWidgetItem(rows.at(i).property);
        property->setFlags(property->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(i, 0, property);
        m_grid->setItem(i, 1, new QTableWidgetItem(rows.at(i).value));
    }
}

// Reached by a double-click on either column; it always opens the value cell of the current row.
void LayoutDesigner::editPropertyValue()
{
    if (QTableWidgetItem *value = m_grid->item(m_grid->currentRow(), 1))
        m_grid->editItem(value);
}

void LayoutDesigner::storePropertyOnEnter(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // After a committed edit, the current row is the one just edited.
    const int row = m_grid->currentRow();
    const LayoutTarget *t = selected();
    if (!t || row < 0 || !m_grid->item(row, 0) || !m_grid->item(row, 1))
        return;
    const Row changed{t->name, m_grid->item(row, 0)->text(), m_grid->item(row, 1)->text()};
    // A number that is none is refused here, before the screen meets it.
    if (const QString error = LayoutApply::conversionError(changed.property, changed.value);
        !error.isEmpty()) {
        MessageLayer::show(this, QStringLiteral("信息提示"), error, MessageLayer::Icon::Warning,
                           QMessageBox::Yes);
        return;
    }
    // The value goes into kjsz.ini too, which cannot hold a line break or another control character:
    // refused before dict_sx is written, so the two never part.
    if (const QString why = IniFile::valueProblem(changed.value); !why.isEmpty()) {
        MessageLayer::show(this, QStringLiteral("信息提示"),
                           QStringLiteral("“%1”的值%2，未保存！").arg(changed.property, why),
                           MessageLayer::Icon::Warning, QMessageBox::Yes);
        return;
    }
    DesignerStore::updateRow(changed);
    SyncControlLayout();
}

// Rereads every row of the selected control in table order and applies them with visibleRowsApply,
// so a Visible row shows or hides the control. A fresh WorkingFont starts each call. The first
// conversion error stops the loop: rows before it are applied and written to kjsz.ini, later ones
// are not. A failed read, or a control with no rows, changes nothing.
void LayoutDesigner::SyncControlLayout()
{
    const LayoutTarget *t = selected();
    if (!t)
        return;
    bool failed = false;
    QSqlQuery query(DM().mainConnect());
    const QList<Row> rows = tableRows(query, t->name, &failed);
    if (failed || rows.isEmpty())
        return;
    LayoutApply::WorkingFont font;
    LayoutApply::Options options;
    options.visibleRowsApply = true;
    QList<Row> applied;
    for (const Row &row : rows) {
        if (const QString error = LayoutApply::conversionError(row.property, row.value); !error.isEmpty()) {
            MessageLayer::showMessage(this, error);
            break;
        }
        LayoutApply::applyValue(*t, row.property, row.value, font, options);
        applied << row;
    }
    QString error;
    if (!DesignerStore::writeIni(applied, &error))
        showIniError(error);
}

// Writes Visible false to both stores directly. The resync then reapplies the selected control's
// rows, which hides it; callers pass the selected name, so the two match.
void LayoutDesigner::hide(const QString &name)
{
    DesignerStore::updateRow({name, Visible, boolText(false)});
    QString error;
    if (!DesignerStore::writeIni({{name, Visible, boolText(false)}}, &error))
        showIniError(error);
    SyncControlLayout();
}

// Examples: suiPanel3 is hidden; suiPanel1, suiPanelPort and Edit14 are refused without a message;
// lb_wd is hidden.
void LayoutDesigner::hideSelectedControl()
{
    const QString name = selectedName();
    // The weight panels and the 1# display stay: without them the screen cannot weigh.
    if (name == QLatin1String("suiPanel3") ||
        (!name.startsWith(QLatin1String("suiPan")) && name != QLatin1String("Edit14")))
        hide(name);
}

// Raised as well, so the panel sits above the screen controls around it.
void LayoutDesigner::togglePropertyPanel()
{
    m_propertyPanel->setVisible(!m_propertyPanel->isVisible());
    m_propertyPanel->raise();
}

// The list is cleared and refilled on each toggle, including the one that hides it. A failed query
// leaves it empty. Each item keeps its control name under Qt::UserRole for restoreChosenControls.
void LayoutDesigner::toggleHiddenControls()
{
    m_hiddenList->clear();
    m_hiddenPanel->setVisible(!m_hiddenPanel->isVisible());
    m_hiddenPanel->raise();
    const std::optional<QList<DesignerStore::HiddenControl>> hidden = DesignerStore::hiddenControls();
    for (const DesignerStore::HiddenControl &c : hidden.value_or(QList<DesignerStore::HiddenControl>())) {
        auto *item = new QListWidgetItem(DesignerStore::hiddenLine(c), m_hiddenList);
        item->setData(Qt::UserRole, c.name);
    }
}

// Each selected control is shown, moved to (32,36) and has its Visible row set true. dict_sx is
// updated for every control, but kjsz.ini writes stop after the first error. The new position is
// not stored. The chosen items are deleted from the list afterwards.
void LayoutDesigner::restoreChosenControls()
{
    const QList<QListWidgetItem *> chosen = m_hiddenList->selectedItems();
    if (chosen.isEmpty()) {
        MessageLayer::show(this, QStringLiteral("信息提示"), QStringLiteral("请选择控件名称!"),
                           MessageLayer::Icon::Warning, QMessageBox::Yes);
        return;
    }
    QString error;
    for (int i = 0; i < m_hiddenList->count(); ++i) {
        QListWidgetItem *item = m_hiddenList->item(i);
        if (!item->isSelected())
            continue;
        const QString name = item->data(Qt::UserRole).toString();
        const LayoutTarget *t = target(name);
        if (!t)
            continue;
        t->widget->show();
        t->widget->move(32, 36);
        DesignerStore::updateRow({name, Visible, boolText(true)});
        if (error.isEmpty())
            DesignerStore::writeIni({{name, Visible, boolText(true)}}, &error);
    }
    qDeleteAll(chosen);
    m_hiddenList->clearSelection();
    showIniError(error);
}

// The dialog starts from the last font chosen in this designer, not from the control's font. Style
// bits are bold 1, italic 2, underline 4 and strike-out 8, so bold italic gives 3. The size is
// kept at least 1, because pointSize is -1 for a font sized in pixels. The font colour row is
// rewritten with the value the control already holds.
void LayoutDesigner::setSelectedFont()
{
    const std::optional<QFont> font = chooseFont(m_lastFont);
    const LayoutTarget *t = selected();
    if (!font || !t)
        return;
    m_lastFont = *font;
    const int style = (font->bold() ? 1 : 0) | (font->italic() ? 2 : 0) | (font->underline() ? 4 : 0) |
                      (font->strikeOut() ? 8 : 0);
    storeRows({{FontName, font->family()},
               {FontSize, QString::number(qMax(1, font->pointSize()))},
               {FontColour, LayoutApply::snapshot(*t).fontColour},
               {FontStyle, QString::number(style)}});
    SyncControlLayout();
    listRows();
}

// Packs red into the low byte, green into the next and blue into the third: RGB(255,128,0) gives
// 255 | 128<<8 = 33023.
void LayoutDesigner::setSelectedFillColour()
{
    const LayoutTarget *t = selected();
    if (!t)
        return;
    const std::optional<QColor> colour = chooseColour(t->widget->palette().color(QPalette::Window));
    if (!colour)
        return;
    const qint32 stored = colour->red() | (colour->green() << 8) | (colour->blue() << 16);
    storeRows({{FillColour, fillColourText(stored)}});
    SyncControlLayout();
    listRows();
}

// Raise and lower act among the grid's siblings only.
void LayoutDesigner::bringListToFront()
{
    m_listGrid->raise();
}

void LayoutDesigner::sendListToBack()
{
    m_listGrid->lower();
}

// A load failure shows its error and leaves the design as built. The predicate passes by the
// panel's two buttons, the hidden-control list, the data grid, tool buttons and the tool bar, so
// the designer's own controls and relabelled toolbar keep their state.
void LayoutDesigner::ApplyIniLayout()
{
    LayoutStore::IniLayout ini;
    QString error;
    if (!ini.load(&error)) {
        showIniError(error);
        return;
    }
    const auto considered = [](const LayoutTarget &t) {
        return t.name != kButton1 && t.name != kButton2 && t.name != QLatin1String("lstdevno") &&
               t.kind != ControlKind::DataGrid && t.kind != ControlKind::ToolButton &&
               t.kind != ControlKind::SkinnedToolBar;
    };
    const LayoutApply::Outcome outcome = LayoutApply::applyIni(m_targets, ini, considered);
    for (const QString &e : outcome.conversionErrors)
        MessageLayer::showMessage(this, e);
}

// Every target is offered to applyTable here. A stored "false" transparency leaves transparency as
// it is, and the progress bar reports progress.
void LayoutDesigner::ApplyTableLayout()
{
    LayoutApply::Options options;
    options.transparentFalseClears = false;
    QSqlQuery visible(DM().mainConnect());
    QSqlQuery rows(DM().mainConnect());
    const LayoutApply::Outcome outcome = LayoutApply::applyTable(
        m_targets, visible, rows, m_progress, [](const LayoutTarget &) { return true; }, options);
    for (const QString &e : outcome.conversionErrors)
        MessageLayer::showMessage(this, e);
    if (!outcome.databaseError.isEmpty())
        MessageLayer::showMessage(this, outcome.databaseError);
}

// The dialog lives on the stack, so everything it built is destroyed once the modal run returns.
// The function returns the result of ModalRunner::run.
int ShowLayoutDesigner(QWidget *parent, const DesignedScreen &design)
{
    LayoutDesigner form(design, parent);
    return ModalRunner::run(form);
}

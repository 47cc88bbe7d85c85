/*
 * Edits a report template in a dialog: a toolbar adds items, a ReportDesignCanvas shows and drags
 * them, and four tab pages edit the selected item, the selected band, the grid columns and the
 * page setup with its variables. The dialog works on its own template, built from the one passed
 * in, and the canvas edits that same object through a pointer. Selection lives in the canvas; the
 * load functions copy template values into the editors with m_loading set, and the store functions
 * copy edits back but return early while m_loading is set. Text and format entries are stored only
 * when their check returns no message, and a refused entry is put back with a warning when editing
 * finishes. Saving writes the file and clears m_modified, and preview lays the template out
 * through ReportEngine.
 */
#include "platform/widgets/reportdesigner.h"

#include "platform/report/reportengine.h"
#include "platform/widgets/messagelayer.h"
#include "platform/widgets/reportdesigncanvas.h"
#include "platform/widgets/reportpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace Report {

namespace {

// Millimetre box from 0 to max with one decimal and half-millimetre steps, the same step the
// canvas snaps drags to.
QDoubleSpinBox *lengthBox(const QString &name, QWidget *parent, double max = 2000)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// The item data holds the horizontal flag, and the entry order (left, centre, right) is the index
// alignIndex returns.
QComboBox *alignBox(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    box->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    box->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    return box;
}

// Centre is tested first, so a value holding both centre and right maps to index 1; anything with
// neither maps to 0, left.
int alignIndex(Qt::Alignment a)
{
    return a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0;
}

// Keeps the vertical bits and swaps the horizontal ones; e.g. right plus vertical centre with
// "centre" chosen becomes horizontal centre plus vertical centre.
Qt::Alignment withHorizontal(Qt::Alignment a, const QComboBox *box)
{
    return (a & Qt::AlignVertical_Mask) | Qt::Alignment(box->currentData().toInt());
}

// Paired by index with kBandNames; buildBandPage walks both over the same 8 positions, so they
// must stay the same length and order.
const BandKind kAllBands[] = {BandKind::Title,   BandKind::PageHeader,  BandKind::ColumnHeader,
                              BandKind::Detail,  BandKind::GroupHeader, BandKind::GroupFooter,
                              BandKind::Summary, BandKind::PageFooter};

const char *const kBandNames[] = {"报表标题", "页眉",   "列标题",   "主数据",
                                  "分组头",   "分组尾", "报表合计", "页脚"};

} // namespace

// The window title shows the file path, or the template's name when there is no path yet.
ReportDesigner::ReportDesigner(const ReportTemplate &tpl, const QString &filePath, const ReportData &data,
                               QWidget *parent)
    : QDialog(parent), m_tpl(tpl), m_filePath(filePath), m_data(data)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(filePath.isEmpty() ? tpl.name : filePath));
    resize(1100, 760);

    auto *bar = new QToolBar(this);
    // Each toolbar action gets an object name so tests can find and trigger it.
    auto action = [&](const QString &name, const QString &text, auto handler) {
        QAction *a = bar->addAction(text, this, handler);
        a->setObjectName(name);
    };
    action(QStringLiteral("saveTemplate"), QStringLiteral("保存"), [this] { save(); });
    action(QStringLiteral("saveTemplateAs"), QStringLiteral("另存为"), [this] { saveAs(); });
    action(QStringLiteral("previewTemplate"), QStringLiteral("预览"), &ReportDesigner::preview);
    bar->addSeparator();
    action(QStringLiteral("addText"), QStringLiteral("文本"), &ReportDesigner::addTextItem);
    // Filled once from the data's field names; addFieldItem refuses when it is empty.
    m_fieldBox = new QComboBox(bar);
    m_fieldBox->setObjectName(QStringLiteral("fieldBox"));
    m_fieldBox->addItems(m_data.fields);
    bar->addWidget(m_fieldBox);
    action(QStringLiteral("addField"), QStringLiteral("字段"), &ReportDesigner::addFieldItem);
    // Editable, so a name that is not yet a template variable can be typed; addVariableItem then
    // adds it.
    m_variableBox = new QComboBox(bar);
    m_variableBox->setObjectName(QStringLiteral("variableBox"));
    m_variableBox->setEditable(true);
    for (const ReportVariable &v : m_tpl.variables)
        m_variableBox->addItem(v.name);
    bar->addWidget(m_variableBox);
    action(QStringLiteral("addVariable"), QStringLiteral("变量"), &ReportDesigner::addVariableItem);
    action(QStringLiteral("addLine"), QStringLiteral("直线"), &ReportDesigner::addLineItem);
    action(QStringLiteral("addRect"), QStringLiteral("矩形"), &ReportDesigner::addRectItem);
    action(QStringLiteral("addPicture"), QStringLiteral("图片"), &ReportDesigner::addPictureItem);
    action(QStringLiteral("deleteItem"), QStringLiteral("删除"), &ReportDesigner::deleteSelected);
    bar->addSeparator();
    // Closing accepts the dialog without looking at m_modified.
    action(QStringLiteral("closeDesigner"), QStringLiteral("退出"), &QDialog::accept);

    // The canvas gets the address of this dialog's template, so its drags change the same data the
    // tabs edit.
    m_canvas = new ReportDesignCanvas(&m_tpl, this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildItemPage(), QStringLiteral("项目"));
    m_tabs->addTab(buildBandPage(), QStringLiteral("栏"));
    m_tabs->addTab(buildColumnPage(), QStringLiteral("列"));
    m_tabs->addTab(buildPagePage(), QStringLiteral("页面"));
    // Index 2 is the column page by insertion order; it is enabled only for grid templates.
    m_tabs->setTabEnabled(2, m_tpl.kind == TemplateKind::Grid);

    auto *split = new QSplitter(this);
    split->addWidget(scroll);
    split->addWidget(m_tabs);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split);

    // A selection change only reloads the editors, while a drag also marks the template modified.
    connect(m_canvas, &ReportDesignCanvas::selectionChanged, this, &ReportDesigner::loadSelection);
    connect(m_canvas, &ReportDesignCanvas::itemChanged, this, [this] {
        loadSelection();
        changed();
    });
    // All pages must exist first, since loadSelection, loadColumns and loadPage touch editors on
    // several pages.
    loadSelection();
    loadColumns();
    loadPage();
}

// These three are the editors wired to editingFinished, whose handlers read the template and
// current selection.
ReportDesigner::~ReportDesigner()
{
    // Closing moves the focus out of an editor after this object's members are gone.
    for (QLineEdit *edit : {m_itemText, m_format, m_colFormat})
        disconnect(edit, nullptr, this, nullptr);
}

// The values and resolver are only handed to ReportEngine when previewing.
void ReportDesigner::setVariableSource(const QHash<QString, QVariant> &values, VariableResolver resolver)
{
    m_variables = values;
    m_resolver = std::move(resolver);
}

// Line edits are wired to textEdited, which user typing emits and setText does not, while spin
// boxes, check boxes and the combo also signal on programmatic changes; that is why storeItem
// checks m_loading.
QWidget *ReportDesigner::buildItemPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_itemText = new QLineEdit(page);
    m_itemText->setObjectName(QStringLiteral("itemText"));
    m_x = lengthBox(QStringLiteral("itemX"), page);
    m_y = lengthBox(QStringLiteral("itemY"), page);
    m_w = lengthBox(QStringLiteral("itemWidth"), page);
    m_h = lengthBox(QStringLiteral("itemHeight"), page);
    m_fontFamily = new QLineEdit(page);
    m_fontFamily->setObjectName(QStringLiteral("itemFont"));
    m_fontSize = new QDoubleSpinBox(page);
    m_fontSize->setObjectName(QStringLiteral("itemFontSize"));
    m_fontSize->setRange(4, 96);
    m_bold = new QCheckBox(QStringLiteral("粗体"), page);
    m_bold->setObjectName(QStringLiteral("itemBold"));
    m_italic = new QCheckBox(QStringLiteral("斜体"), page);
    m_italic->setObjectName(QStringLiteral("itemItalic"));
    m_underline = new QCheckBox(QStringLiteral("下划线"), page);
    m_underline->setObjectName(QStringLiteral("itemUnderline"));
    m_frame = new QCheckBox(QStringLiteral("边框"), page);
    m_frame->setObjectName(QStringLiteral("itemFrame"));
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), page);
    m_wrap->setObjectName(QStringLiteral("itemWrap"));
    m_align = alignBox(QStringLiteral("itemAlign"), page);
    m_format = new QLineEdit(page);
    m_format->setObjectName(QStringLiteral("itemFormat"));
    m_format->setPlaceholderText(QStringLiteral("0.000  或  %8.3f  或  yyyy-MM-dd"));
    form->addRow(QStringLiteral("内容"), m_itemText);
    form->addRow(QStringLiteral("左"), m_x);
    form->addRow(QStringLiteral("上"), m_y);
    form->addRow(QStringLiteral("宽"), m_w);
    form->addRow(QStringLiteral("高"), m_h);
    form->addRow(QStringLiteral("字体"), m_fontFamily);
    form->addRow(QStringLiteral("字号"), m_fontSize);
    auto *styles = new QHBoxLayout;
    for (QCheckBox *c : {m_bold, m_italic, m_underline})
        styles->addWidget(c);
    form->addRow(styles);
    auto *frames = new QHBoxLayout;
    frames->addWidget(m_frame);
    frames->addWidget(m_wrap);
    form->addRow(frames);
    form->addRow(QStringLiteral("对齐"), m_align);
    form->addRow(QStringLiteral("格式"), m_format);
    form->addRow(new QLabel(
        QStringLiteral("文本中可写 [field:字段] [var:变量] [page] [pages] [sum:字段] [date]"), page));

    connect(m_itemText, &QLineEdit::textEdited, this, &ReportDesigner::storeItem);
    connect(m_fontFamily, &QLineEdit::textEdited, this, &ReportDesigner::storeItem);
    connect(m_format, &QLineEdit::textEdited, this, &ReportDesigner::storeItem);
    // Only on finishing an edit is refused text put back and reported; while typing, storeItem
    // merely skips it.
    connect(m_itemText, &QLineEdit::editingFinished, this, &ReportDesigner::acceptItemText);
    connect(m_format, &QLineEdit::editingFinished, this, &ReportDesigner::acceptItemFormat);
    for (QDoubleSpinBox *b : {m_x, m_y, m_w, m_h, m_fontSize})
        connect(b, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::storeItem);
    for (QCheckBox *c : {m_bold, m_italic, m_underline, m_frame, m_wrap})
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::storeItem);
    connect(m_align, &QComboBox::currentIndexChanged, this, &ReportDesigner::storeItem);
    return page;
}

QWidget *ReportDesigner::buildBandPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_bandKind = new QComboBox(page);
    m_bandKind->setObjectName(QStringLiteral("bandKind"));
    for (int i = 0; i < 8; ++i)
        m_bandKind->addItem(QString::fromUtf8(kBandNames[i]), int(kAllBands[i]));
    auto *add = new QPushButton(QStringLiteral("增加栏"), page);
    add->setObjectName(QStringLiteral("addBand"));
    auto *remove = new QPushButton(QStringLiteral("删除所选栏"), page);
    remove->setObjectName(QStringLiteral("removeBand"));
    m_bandHeight = lengthBox(QStringLiteral("bandHeight"), page);
    m_groupField = new QLineEdit(page);
    m_groupField->setObjectName(QStringLiteral("groupField"));
    form->addRow(QStringLiteral("栏类型"), m_bandKind);
    form->addRow(add);
    form->addRow(QStringLiteral("所选栏高度"), m_bandHeight);
    form->addRow(QStringLiteral("分组字段"), m_groupField);
    form->addRow(remove);
    // In a grid template addBand turns ColumnHeader and Detail into Title.
    connect(add, &QPushButton::clicked, this,
            [this] { addBand(BandKind(m_bandKind->currentData().toInt())); });
    // Removes the band together with its items and clears the selection before refresh, so the
    // canvas never holds an index past the shortened list.
    connect(remove, &QPushButton::clicked, this, [this] {
        const int b = selectedBand();
        if (b < 0)
            return;
        m_tpl.bands.removeAt(b);
        m_canvas->select(-1, -1);
        m_canvas->refresh();
        changed();
    });
    // Guarded because valueChanged fires while loadSelection sets the box; a refresh follows
    // because band height changes the canvas layout.
    auto storeBand = [this] {
        const int b = selectedBand();
        if (m_loading || b < 0)
            return;
        m_tpl.bands[b].height = m_bandHeight->value();
        m_tpl.bands[b].groupField = m_groupField->text().trimmed();
        m_canvas->refresh();
        changed();
    };
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, storeBand);
    connect(m_groupField, &QLineEdit::textEdited, this, storeBand);
    return page;
}

QWidget *ReportDesigner::buildColumnPage()
{
    auto *page = new QWidget(this);
    auto *box = new QVBoxLayout(page);
    auto *available = new QListWidget(page);
    available->setObjectName(QStringLiteral("availableFields"));
    available->addItems(m_data.fields);
    m_columns = new QListWidget(page);
    m_columns->setObjectName(QStringLiteral("gridColumns"));
    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &name, const QString &text, auto handler) {
        auto *b = new QPushButton(text, page);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
    };
    // Nothing happens unless a field is current in the available list.
    button(QStringLiteral("addColumn"), QStringLiteral("加入"), [this, available] {
        if (available->currentItem())
            addColumn(available->currentItem()->text());
    });
    button(QStringLiteral("removeColumn"), QStringLiteral("移除"),
           [this] { removeColumn(m_columns->currentRow()); });
    // With no current row the target is out of range and moveColumn ignores it; the same goes for
    // moving the first up or the last down.
    button(QStringLiteral("columnUp"), QStringLiteral("上移"), [this] {
        const int r = m_columns->currentRow();
        moveColumn(r, r - 1);
    });
    button(QStringLiteral("columnDown"), QStringLiteral("下移"), [this] {
        const int r = m_columns->currentRow();
        moveColumn(r, r + 1);
    });
    auto *form = new QFormLayout;
    m_colTitle = new QLineEdit(page);
    m_colTitle->setObjectName(QStringLiteral("columnTitle"));
    m_colWidth = lengthBox(QStringLiteral("columnWidth"), page, 500);
    m_colAlign = alignBox(QStringLiteral("columnAlign"), page);
    m_colFormat = new QLineEdit(page);
    m_colFormat->setObjectName(QStringLiteral("columnFormat"));
    m_colTotal = new QCheckBox(QStringLiteral("合计"), page);
    m_colTotal->setObjectName(QStringLiteral("columnTotal"));
    form->addRow(QStringLiteral("标题"), m_colTitle);
    form->addRow(QStringLiteral("宽度"), m_colWidth);
    form->addRow(QStringLiteral("对齐"), m_colAlign);
    form->addRow(QStringLiteral("格式"), m_colFormat);
    form->addRow(m_colTotal);
    box->addWidget(new QLabel(QStringLiteral("数据字段"), page));
    box->addWidget(available);
    box->addLayout(buttons);
    box->addWidget(new QLabel(QStringLiteral("报表列（按顺序）"), page));
    box->addWidget(m_columns);
    box->addLayout(form);

    // Filling the editors under m_loading keeps their signals from writing those same values back,
    // or a half-set row into the column.
    connect(m_columns, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= m_tpl.grid.columns.size())
            return;
        m_loading = true;
        const GridColumn &c = m_tpl.grid.columns[row];
        m_colTitle->setText(c.title);
        m_colWidth->setValue(c.width);
        m_colAlign->setCurrentIndex(alignIndex(c.alignment));
        m_colFormat->setText(c.format);
        m_colTotal->setChecked(c.total);
        m_loading = false;
    });
    connect(m_colTitle, &QLineEdit::textEdited, this, &ReportDesigner::storeColumn);
    connect(m_colFormat, &QLineEdit::textEdited, this, &ReportDesigner::storeColumn);
    connect(m_colFormat, &QLineEdit::editingFinished, this, &ReportDesigner::acceptColumnFormat);
    connect(m_colWidth, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::storeColumn);
    connect(m_colAlign, &QComboBox::currentIndexChanged, this, &ReportDesigner::storeColumn);
    connect(m_colTotal, &QCheckBox::toggled, this, &ReportDesigner::storeColumn);
    return page;
}

// textChanged fires on setPlainText as well, so storePage relies on loadPage's m_loading guard.
QWidget *ReportDesigner::buildPagePage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_paperW = lengthBox(QStringLiteral("paperWidth"), page);
    m_paperH = lengthBox(QStringLiteral("paperHeight"), page);
    m_landscape = new QCheckBox(QStringLiteral("横向"), page);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    m_mLeft = lengthBox(QStringLiteral("marginLeft"), page, 200);
    m_mTop = lengthBox(QStringLiteral("marginTop"), page, 200);
    m_mRight = lengthBox(QStringLiteral("marginRight"), page, 200);
    m_mBottom = lengthBox(QStringLiteral("marginBottom"), page, 200);
    m_variablesEdit = new QPlainTextEdit(page);
    m_variablesEdit->setObjectName(QStringLiteral("variables"));
    form->addRow(QStringLiteral("纸宽"), m_paperW);
    form->addRow(QStringLiteral("纸高"), m_paperH);
    form->addRow(m_landscape);
    form->addRow(QStringLiteral("左边距"), m_mLeft);
    form->addRow(QStringLiteral("上边距"), m_mTop);
    form->addRow(QStringLiteral("右边距"), m_mRight);
    form->addRow(QStringLiteral("下边距"), m_mBottom);
    form->addRow(new QLabel(QStringLiteral("变量（每行 名称=值）"), page));
    form->addRow(m_variablesEdit);
    for (QDoubleSpinBox *b : {m_paperW, m_paperH, m_mLeft, m_mTop, m_mRight, m_mBottom})
        connect(b, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::storePage);
    connect(m_landscape, &QCheckBox::toggled, this, &ReportDesigner::storePage);
    connect(m_variablesEdit, &QPlainTextEdit::textChanged, this, &ReportDesigner::storePage);
    return page;
}

// Only raises the flag; a successful save clears it.
void ReportDesigner::changed()
{
    m_modified = true;
}

int ReportDesigner::selectedBand() const
{
    return m_canvas->selectedBand();
}
int ReportDesigner::selectedItem() const
{
    return m_canvas->selectedItem();
}

void ReportDesigner::selectItem(int band, int item)
{
    m_canvas->select(band, item);
}

// Null unless both indexes lie inside the template's lists; the pointer points into the item list,
// so it is only good until that list changes.
ReportItem *ReportDesigner::currentItem()
{
    const int b = selectedBand(), i = selectedItem();
    if (b < 0 || b >= m_tpl.bands.size() || i < 0 || i >= m_tpl.bands[b].items.size())
        return nullptr;
    return &m_tpl.bands[b].items[i];
}

// With nothing selected, new items go to Title in a grid template, whose Detail comes from its
// columns, and to Detail otherwise; addBand creates that band if needed and selects it.
int ReportDesigner::targetBand()
{
    const int b = selectedBand();
    if (b >= 0)
        return b;
    const BandKind kind = m_tpl.kind == TemplateKind::Grid ? BandKind::Title : BandKind::Detail;
    return addBand(kind);
}

// The scan takes the first band of the kind, which ensureBand is relied on to leave in the list.
// Modification is marked only when the band is new, so choosing one that already exists just
// selects it.
int ReportDesigner::addBand(BandKind kind)
{
    if (m_tpl.kind == TemplateKind::Grid && (kind == BandKind::ColumnHeader || kind == BandKind::Detail))
        kind = BandKind::Title; // a grid report makes these from its columns
    const bool existed = m_tpl.band(kind) != nullptr;
    m_tpl.ensureBand(kind);
    int index = 0;
    while (m_tpl.bands[index].kind != kind)
        ++index;
    m_canvas->refresh();
    m_canvas->select(index, -1);
    if (!existed)
        changed();
    return index;
}

// Default height is the band height less 1 mm, held to 2 to 6 mm: a 4 mm band gives 3, a 20 mm
// band 6, a 1 mm band 2. Lines lie flat at mid-height and pictures are at least 15 mm tall. The
// return value indexes the target band's items.
int ReportDesigner::addItem(ItemKind kind, const QString &text)
{
    const int b = targetBand();
    ReportBand &band = m_tpl.bands[b];
    ReportItem item;
    item.kind = kind;
    item.text = text;
    const double h = qMin(6.0, qMax(2.0, band.height - 1));
    switch (kind) {
    case ItemKind::Line:
        item.rect = QRectF(2, h / 2, 40, 0);
        break;
    case ItemKind::Rect:
        item.rect = QRectF(2, 1, 40, h);
        break;
    case ItemKind::Picture:
        item.rect = QRectF(2, 1, 20, qMax(h, 15.0));
        break;
    default:
        item.rect = QRectF(2, 1, 30, h);
        break;
    }
    band.items.append(item);
    const int index = band.items.size() - 1;
    m_canvas->refresh();
    m_canvas->select(b, index);
    loadSelection();
    changed();
    return index;
}

// An empty choice means the data offers no fields.
int ReportDesigner::addFieldItem()
{
    if (m_fieldBox->currentText().isEmpty()) {
        MessageLayer::information(this, QStringLiteral("信息提示"), QStringLiteral("数据集中没有字段可选"));
        return -1;
    }
    return addItem(ItemKind::Field, m_fieldBox->currentText());
}

int ReportDesigner::addVariableItem()
{
    const QString name = m_variableBox->currentText().trimmed();
    if (name.isEmpty()) {
        MessageLayer::information(this, QStringLiteral("信息提示"), QStringLiteral("请输入变量名称"));
        return -1;
    }
    // An unknown name is added to the template with an empty value, to the combo, and to the
    // variable text through loadPage.
    bool known = false;
    for (const ReportVariable &v : m_tpl.variables)
        known = known || v.name == name;
    if (!known) {
        m_tpl.setVariable(name, QString());
        m_variableBox->addItem(name);
        loadPage();
    }
    return addItem(ItemKind::Variable, name);
}

// The whole file is read; an unopenable file leaves the bytes empty, which fromData rejects, so
// that case warns too. The bytes go into the new item in the band addItem selected, and the canvas
// then repaints it from them.
int ReportDesigner::addPictureItem()
{
    const QString file = MessageLayer::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                                       QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty())
        return -1;
    QFile f(file);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    if (QImage::fromData(bytes).isNull()) {
        MessageLayer::warning(this, QStringLiteral("信息提示"), QStringLiteral("无法读取图片“%1”").arg(file));
        return -1;
    }
    const int index = addItem(ItemKind::Picture);
    m_tpl.bands[selectedBand()].items[index].picture = bytes;
    m_canvas->refresh();
    return index;
}

// The band stays selected after its item is removed.
void ReportDesigner::deleteSelected()
{
    const int b = selectedBand(), i = selectedItem();
    if (!currentItem())
        return;
    m_tpl.bands[b].items.removeAt(i);
    m_canvas->select(b, -1);
    m_canvas->refresh();
    changed();
}

// Takes a rectangle in millimetres as given, without the half-millimetre snap drags use, and
// reloads the editors from it.
void ReportDesigner::setSelectedGeometry(const QRectF &mm)
{
    if (ReportItem *item = currentItem()) {
        item->rect = mm;
        m_canvas->refresh();
        loadSelection();
        changed();
    }
}

// Without a selected item every item editor is disabled but keeps its last values. With one, the
// text editor is enabled only for text, field and variable items, since lines, rectangles and
// pictures have no text to edit.
void ReportDesigner::loadSelection()
{
    m_loading = true;
    const ReportItem *item = currentItem();
    const bool has = item != nullptr;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_itemText, m_x, m_y, m_w, m_h, m_fontFamily, m_fontSize, m_bold,
                                          m_italic, m_underline, m_frame, m_wrap, m_align, m_format})
        w->setEnabled(has);
    if (item) {
        m_itemText->setText(item->text);
        m_itemText->setEnabled(item->kind == ItemKind::Text || item->kind == ItemKind::Field ||
                               item->kind == ItemKind::Variable);
        m_x->setValue(item->rect.x());
        m_y->setValue(item->rect.y());
        m_w->setValue(item->rect.width());
        m_h->setValue(item->rect.height());
        m_fontFamily->setText(item->font.family);
        m_fontSize->setValue(item->font.pointSize);
        m_bold->setChecked(item->font.bold);
        m_italic->setChecked(item->font.italic);
        m_underline->setChecked(item->font.underline);
        m_frame->setChecked(item->frame == FrameAll);
        m_wrap->setChecked(item->wordWrap);
        m_align->setCurrentIndex(alignIndex(item->alignment));
        m_format->setText(item->format);
    }
    const int b = selectedBand();
    m_bandHeight->setEnabled(b >= 0);
    m_groupField->setEnabled(b >= 0);
    if (b >= 0) {
        m_bandHeight->setValue(m_tpl.bands[b].height);
        m_groupField->setText(m_tpl.bands[b].groupField);
    }
    m_loading = false;
}

// Every editor is written back on any single change, so one edit also copies the values the other
// editors show.
void ReportDesigner::storeItem()
{
    ReportItem *item = currentItem();
    if (m_loading || !item)
        return;
    // A format is taken only once it is sound; a half-typed or refused one leaves the stored one.
    if (textFormatMessage(m_itemText->text()).isEmpty())
        item->text = m_itemText->text();
    item->rect = QRectF(m_x->value(), m_y->value(), m_w->value(), m_h->value());
    item->font.family = m_fontFamily->text().trimmed();
    item->font.pointSize = m_fontSize->value();
    item->font.bold = m_bold->isChecked();
    item->font.italic = m_italic->isChecked();
    item->font.underline = m_underline->isChecked();
    // Only "all sides" is offered here; other frames of hand-made templates stay as they were.
    if (m_frame->isChecked())
        item->frame = FrameAll;
    else if (item->frame == FrameAll)
        item->frame = FrameNone;
    item->wordWrap = m_wrap->isChecked();
    item->alignment = withHorizontal(item->alignment, m_align);
    // Same rule as the text: a format is stored only when formatMessage returns no message.
    if (formatMessage(m_format->text().trimmed()).isEmpty())
        item->format = m_format->text().trimmed();
    // Repainting is enough, since an item's geometry changes neither the band heights nor the
    // widget size.
    m_canvas->update();
    changed();
}

namespace {

// Puts back what the template holds and tells why the typed text was refused; false when refused.
bool acceptOrRestore(QWidget *parent, QLineEdit *edit, const QString &message, const QString &stored)
{
    if (message.isEmpty())
        return true;
    edit->setText(stored);
    MessageLayer::warning(parent, QStringLiteral("信息提示"), message);
    return false;
}

} // namespace

// With no item selected there is nothing to check, so the entry counts as accepted.
bool ReportDesigner::acceptItemFormat()
{
    const ReportItem *item = currentItem();
    return !item || acceptOrRestore(this, m_format, formatMessage(m_format->text().trimmed()), item->format);
}

bool ReportDesigner::acceptItemText()
{
    const ReportItem *item = currentItem();
    return !item || acceptOrRestore(this, m_itemText, textFormatMessage(m_itemText->text()), item->text);
}

// Restores the current column's stored format when the typed one is refused.
bool ReportDesigner::acceptColumnFormat()
{
    const int row = m_columns->currentRow();
    return row < 0 || row >= m_tpl.grid.columns.size() ||
           acceptOrRestore(this, m_colFormat, formatMessage(m_colFormat->text().trimmed()),
                           m_tpl.grid.columns[row].format);
}

// A column whose title differs from its field shows both. The former row is kept within the new
// count, e.g. row 4 with 3 columns becomes 2 and no row becomes 0, and setting it makes the row
// handler reload the column editors.
void ReportDesigner::loadColumns()
{
    const int row = m_columns->currentRow();
    m_columns->clear();
    for (const GridColumn &c : m_tpl.grid.columns)
        m_columns->addItem(c.title == c.field ? c.field : QStringLiteral("%1（%2）").arg(c.title, c.field));
    if (m_columns->count())
        m_columns->setCurrentRow(qBound(0, row, m_columns->count() - 1));
}

// A refresh follows because titles and widths change the grid strip the canvas draws.
void ReportDesigner::storeColumn()
{
    const int row = m_columns->currentRow();
    if (m_loading || row < 0 || row >= m_tpl.grid.columns.size())
        return;
    GridColumn &c = m_tpl.grid.columns[row];
    c.title = m_colTitle->text();
    c.width = m_colWidth->value();
    c.alignment = withHorizontal(c.alignment, m_colAlign);
    if (formatMessage(m_colFormat->text().trimmed()).isEmpty())
        c.format = m_colFormat->text().trimmed();
    c.total = m_colTotal->isChecked();
    m_canvas->refresh();
    changed();
}

// A column starts titled with its field name. When the first row's value is numeric and not a
// string, as with a double 3.5, it is right-aligned; a string "3.5" keeps the default alignment.
void ReportDesigner::addColumn(const QString &field)
{
    GridColumn c;
    c.field = field;
    c.title = field;
    double v = 0;
    const int fi = m_data.fieldIndex(field);
    const QVariant first = m_data.at(0, fi);
    if (fi >= 0 && m_data.rowCount() > 0 && numericValue(first, &v) && first.typeId() != QMetaType::QString)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    m_tpl.grid.columns.append(c);
    loadColumns();
    m_columns->setCurrentRow(m_columns->count() - 1);
    m_canvas->refresh();
    changed();
}

// loadColumns keeps the same row index within the shorter list, so the next column, or the new
// last one, becomes current.
void ReportDesigner::removeColumn(int index)
{
    if (index < 0 || index >= m_tpl.grid.columns.size())
        return;
    m_tpl.grid.columns.removeAt(index);
    loadColumns();
    m_canvas->refresh();
    changed();
}

// Rejects any index out of range, including the -1 of no selection, and keeps the moved column
// current afterwards.
void ReportDesigner::moveColumn(int from, int to)
{
    const int n = m_tpl.grid.columns.size();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    m_tpl.grid.columns.move(from, to);
    loadColumns();
    m_columns->setCurrentRow(to);
    m_canvas->refresh();
    changed();
}

// Variables appear one per line as name=value, the same form storePage parses.
void ReportDesigner::loadPage()
{
    m_loading = true;
    m_paperW->setValue(m_tpl.paperSize.width());
    m_paperH->setValue(m_tpl.paperSize.height());
    m_landscape->setChecked(m_tpl.landscape);
    m_mLeft->setValue(m_tpl.margins.left());
    m_mTop->setValue(m_tpl.margins.top());
    m_mRight->setValue(m_tpl.margins.right());
    m_mBottom->setValue(m_tpl.margins.bottom());
    QStringList lines;
    for (const ReportVariable &v : m_tpl.variables)
        lines << v.name + QLatin1Char('=') + v.value;
    m_variablesEdit->setPlainText(lines.join(QLatin1Char('\n')));
    m_loading = false;
}

// Paper sides are held to at least 10 mm. Each line splits at its first '='; the name is trimmed
// but the value is not, so "rate = 1.5" gives "rate" and " 1.5". A line without '=' gives an empty
// value, blank names are dropped, and the parsed list replaces all variables.
void ReportDesigner::storePage()
{
    if (m_loading)
        return;
    m_tpl.paperSize = QSizeF(qMax(10.0, m_paperW->value()), qMax(10.0, m_paperH->value()));
    m_tpl.landscape = m_landscape->isChecked();
    m_tpl.margins = QMarginsF(m_mLeft->value(), m_mTop->value(), m_mRight->value(), m_mBottom->value());
    QVector<ReportVariable> vars;
    for (const QString &line : m_variablesEdit->toPlainText().split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        if (!name.isEmpty())
            vars.append({name, eq < 0 ? QString() : line.mid(eq + 1)});
    }
    m_tpl.variables = vars;
    m_canvas->refresh();
    changed();
}

// With no path yet this goes through saveAs, which sets the path and comes back here. The format
// check runs before anything is written, and any failure keeps the template marked modified.
bool ReportDesigner::save()
{
    if (m_filePath.isEmpty())
        return saveAs();
    // A format that came in from a hand-made file is not written back.
    QString error = m_tpl.formatProblem();
    if (!error.isEmpty()) {
        MessageLayer::warning(this, QStringLiteral("信息提示"), error);
        return false;
    }
    if (!m_tpl.save(m_filePath, &error)) {
        MessageLayer::warning(this, QStringLiteral("信息提示"), error);
        return false;
    }
    m_modified = false;
    emit saved();
    return true;
}

// The filter and extension follow the template kind, and a missing extension is appended, e.g.
// "monthly" becomes "monthly.rls". The former path is put back when saving fails, so a later save
// does not aim at the path that failed.
bool ReportDesigner::saveAs()
{
    const bool grid = m_tpl.kind == TemplateKind::Grid;
    QString path = MessageLayer::getSaveFileName(this, QStringLiteral("另存为"), m_filePath,
                                                 grid ? QStringLiteral("表格报表 (*.rls)")
                                                      : QStringLiteral("报表 (*.rmf)"));
    if (path.isEmpty())
        return false;
    const QString ext = grid ? QStringLiteral(".rls") : QStringLiteral(".rmf");
    if (!path.endsWith(ext, Qt::CaseInsensitive))
        path += ext;
    const QString old = m_filePath;
    m_filePath = path;
    if (!save()) {
        m_filePath = old;
        return false;
    }
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(path));
    return true;
}

// Laid out from the template as it stands, including unsaved edits. In test mode the preview is
// shown without exec so no modal loop blocks the test, and it deletes itself when closed.
void ReportDesigner::preview()
{
    ReportEngine engine(m_tpl, m_data);
    engine.setVariables(m_variables);
    engine.setResolver(m_resolver);
    auto *preview = new ReportPreview(engine.layout(), this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    if (MessageLayer::testMode())
        preview->show();
    else
        preview->exec();
}

} // namespace Report

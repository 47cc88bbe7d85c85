/*
 * A group box that lists, adds, changes and deletes the 规格 rows of the goods name typed in the
 * host form's 品名 field. A grid click loads a row's 序号 into the hidden serial field and records a
 * LoadedRow snapshot of its 规格. 保存 then changes that row through LoadedRow::save, or inserts a new
 * one when the serial field is empty. After each write, listSpecs relists the rows and clears both
 * fields and the snapshot, so a loaded row never survives a relisting. 添加, 删除 and 保存 act only
 * while m_editable is set.
 */
#include "masterdata/goodsspecpanel.h"

#include "ui_goodsspecpanel.h"

#include "frame/datamodule.h"
#include "frame/forms/enterkeynavigate.h"
#include "frame/forms/handlertable.h"
#include "frame/listbuilders.h"
#include "masterdata/formstatements.h"
#include "masterdata/goodsspecs.h"
#include "platform/widgets/messagelayer.h"

#include <QKeyEvent>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

GoodsSpecPanel::GoodsSpecPanel(QLineEdit *goodsName, QLineEdit *nextField, QWidget *parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::GoodsSpecPanel>()), m_goodsName(goodsName),
      m_nextField(nextField)
{
    ui->setupUi(this);
    // The serial field stays hidden. Whether it holds text is what tells 保存 and 删除 that a row is
    // loaded.
    ui->Edit_ggxh->hide();
    m_specs = new QSqlQueryModel(this);
    ui->DBGrid1->setModel(m_specs);
    ui->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->Edit_gg->installEventFilter(this);
    // Taken out of the form-wide Enter navigation, so eventFilter alone decides where Enter in 规格
    // goes.
    EnterKeyNavigator::setExempt(ui->Edit_gg);
    bindHandlers<GoodsSpecPanel>(this, {{"suiButton1", &GoodsSpecPanel::addSpec},
                                        {"suiButton2", &GoodsSpecPanel::deleteSpec},
                                        {"suiButton3", &GoodsSpecPanel::saveSpec}});
    connect(ui->DBGrid1, &QTableView::clicked, this,
            [this](const QModelIndex &index) { loadClickedSpec(index.row()); });
    // The panel starts hidden; toggleSpecPanel is what shows it.
    hide();
}

GoodsSpecPanel::~GoodsSpecPanel() = default;

QTableView *GoodsSpecPanel::grid() const
{
    return ui->DBGrid1;
}

QLineEdit *GoodsSpecPanel::specField() const
{
    return ui->Edit_gg;
}

QLineEdit *GoodsSpecPanel::serialField() const
{
    return ui->Edit_ggxh;
}

void GoodsSpecPanel::warn(const QString &text, QLineEdit *focus)
{
    MessageLayer::show(this, QStringLiteral("信息提示"), text, MessageLayer::Icon::Warning, QMessageBox::Yes);
    focus->setFocus();
}

void GoodsSpecPanel::listSpecs(const QString &goodsName)
{
    const BoundStatement statement = GoodsSpecs::list(goodsName);
    QSqlQuery query(DM().mainConnect());
    // When the read fails the model is emptied, so rows of an earlier goods name are not left on
    // show.
    if (FormStatements::open(query, statement, this))
        setListQuery(m_specs, std::move(query)); // read to the end: no statement stays open
    else
        m_specs->clear();
    // The fields and snapshot are cleared after every listing, even a failed one, so no earlier
    // row remains loaded.
    ui->Edit_gg->clear();
    ui->Edit_ggxh->clear();
    m_loaded = {};
}

void GoodsSpecPanel::setEditable(bool editable)
{
    m_editable = editable;
    for (QPushButton *b : {ui->suiButton1, ui->suiButton2, ui->suiButton3})
        b->setVisible(editable);
}

void GoodsSpecPanel::toggleSpecPanel()
{
    const QString name = m_goodsName->text().trimmed();
    // This check comes before the visibility test, so an empty 品名 prevents hiding the panel as
    // well as showing it.
    if (name.isEmpty()) {
        warn(QStringLiteral("品名不能为空，请输入!"), m_goodsName);
        return;
    }
    // Hiding does not relist, but every show lists again for the current 品名.
    if (!isHidden()) {
        hide();
        return;
    }
    show();
    listSpecs(name);
}

void GoodsSpecPanel::loadClickedSpec(int row)
{
    // The serial is found by column name. A row below 0 or a result without a 序号 column loads
    // nothing.
    const int column = m_specs->record().indexOf(QStringLiteral("序号"));
    if (row < 0 || column < 0)
        return;
    const QString serial = m_specs->index(row, column).data().toString().trimmed();
    if (serial.isEmpty())
        return;
    QSqlQuery query(DM().mainConnect());
    const BoundStatement statement = GoodsSpecs::row(serial.toLongLong());
    if (!FormStatements::open(query, statement, this))
        return;
    // When no row comes back, for example because it was deleted meanwhile, the fields and
    // snapshot stay as they were.
    if (query.next()) {
        ui->Edit_ggxh->setText(query.value(QStringLiteral("序号")).toString());
        ui->Edit_gg->setText(query.value(QStringLiteral("规格")).toString());
        // The snapshot is keyed by the serial alone; saveLoadedSpec narrows the key with 品名 when
        // it saves. take records the stored 规格 next to what the field shows.
        m_loaded =
            LoadedRow::Snapshot({QStringLiteral("dict_gg"), {QStringLiteral("序号")}, {serial.toLongLong()}});
        m_loaded.take(QStringLiteral("规格"), query.value(QStringLiteral("规格")), ui->Edit_gg->text());
    }
    query.finish();
}

void GoodsSpecPanel::addSpec()
{
    if (!m_editable)
        return;
    // A new 规格 row is a new row: keeping the clicked row's serial would make 保存 overwrite it.
    ui->Edit_gg->clear();
    ui->Edit_ggxh->clear();
    m_loaded = {};
    ui->Edit_gg->setFocus();
}

void GoodsSpecPanel::saveSpec()
{
    if (!m_editable)
        return;
    // Both required fields are checked before anything is written. An empty serial field means the
    // row is new.
    const QString name = m_goodsName->text().trimmed();
    if (name.isEmpty()) {
        warn(QStringLiteral("品名不能为空，请输入!"), m_goodsName);
        return;
    }
    if (ui->Edit_gg->text().trimmed().isEmpty()) {
        warn(QStringLiteral("规格不能为空，请输入!"), ui->Edit_gg);
        return;
    }
    const QString serial = ui->Edit_ggxh->text().trimmed();
    if (!serial.isEmpty()) {
        saveLoadedSpec(serial.toLongLong(), name);
        return;
    }
    // The new row binds 规格 as typed. Afterwards listSpecs empties the serial field, so another 保存
    // inserts yet another row.
    const int changed = FormStatements::exec(GoodsSpecs::insert(name, ui->Edit_gg->text()));
    listSpecs(name);
    if (changed > 0)
        MessageLayer::showMessage(this, QStringLiteral("保存成功!"));
    else
        FormStatements::saveFailed(this);
}

// The clicked 规格 row changes only while it still belongs to the goods name in the 品名 field, and only
// when its 规格 was changed here.
void GoodsSpecPanel::saveLoadedSpec(qlonglong serial, const QString &goodsName)
{
    // The key adds 品名 to 序号. For example, if row 7 was loaded under "钢材" and the 品名 field now
    // reads "铝材", no row matches, the outcome is Gone, and nothingChanged is shown.
    LoadedRow::Snapshot loaded = m_loaded;
    loaded.setKey(
        {QStringLiteral("dict_gg"), {QStringLiteral("序号"), QStringLiteral("品名")}, {serial, goodsName}});
    const QString typed = ui->Edit_gg->text();
    // The field is named 规格, and its stored value is the typed text trimmed.
    const LoadedRow::Edit spec =
        LoadedRow::edit(QStringLiteral("规格"), QStringLiteral("规格"), typed, typed.trimmed());
    const LoadedRow::Outcome outcome = LoadedRow::save(DM().mainConnect(), loaded, {spec},
                                                       LoadedRow::askOver(this, QStringLiteral("信息提示")));
    // The list is refreshed before any outcome is reported, which also clears the loaded row.
    listSpecs(goodsName);
    switch (outcome.status) {
    case LoadedRow::Outcome::Status::Saved:
        MessageLayer::showMessage(this, QStringLiteral("保存成功!"));
        break;
    case LoadedRow::Outcome::Status::Gone:
        FormStatements::nothingChanged(this);
        break;
    case LoadedRow::Outcome::Status::Failed:
        FormStatements::saveFailed(this);
        break;
    }
}

void GoodsSpecPanel::deleteSpec()
{
    if (!m_editable)
        return;
    // The serial field is set only by a grid click, so nothing can be deleted without one.
    const QString serial = ui->Edit_ggxh->text().trimmed();
    if (serial.isEmpty()) {
        MessageLayer::show(this, QStringLiteral("信息提示"),
                           QStringLiteral("对不起，请您先选中要删除的记录！"),
                           MessageLayer::Icon::Information, QMessageBox::Yes);
        return;
    }
    if (!MessageLayer::question(this, QStringLiteral("信息提示"),
                                QStringLiteral("您确定要删除“") + serial + QStringLiteral("”记录吗？")))
        return;
    const BoundStatement statement = GoodsSpecs::remove(serial.toLongLong());
    // -1 keeps the list and fields unchanged. 0 means the row was already gone; the list is
    // refreshed and that is reported.
    const int deleted = FormStatements::exec(statement);
    if (deleted < 0) {
        FormStatements::deleteFailed(this);
        return;
    }
    // Relists by the 品名 field's current text, which may differ from the name the deleted row was
    // listed under.
    listSpecs(m_goodsName->text().trimmed());
    if (deleted == 0)
        FormStatements::nothingDeleted(this);
}

bool GoodsSpecPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in 规格 is consumed and moves focus to the host form's next field instead of saving.
    if (watched == ui->Edit_gg && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_nextField->setFocus();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

/*
 * Runs one dictionary form from the description of a `Dictionary::Member`: the constructor builds
 * one label and one line edit per member field, wires the list and the tool buttons, and loads the
 * table's list. A click on a list row goes through `listedKey`, `loadRow` and `showRow`, which
 * fill the fields and record the loaded state. That state is three things: the hidden `Edit_key`,
 * the snapshot `m_loaded` and the delete-question value `m_loadedAsk`. `clearFields` resets all
 * three, and an empty `Edit_key` makes 保存 insert a row. Otherwise `saveLoadedRow` writes through
 * `saveChange`, and 删除 always acts on the hidden loaded key.
 */
#include "masterdata/dictionaryform.h"

#include "ui_dictionaryform.h"

#include "frame/datamodule.h"
#include "frame/forms/enterkeynavigate.h"
#include "frame/forms/listexport.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "frame/rights.h"
#include "frame/settingcodes.h"
#include "masterdata/dictionarystatements.h"
#include "masterdata/entrylimits.h"
#include "masterdata/formstatements.h"
#include "masterdata/goodsspecpanel.h"
#include "platform/gridexport.h"
#include "platform/widgets/messagelayer.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Dictionary;

namespace {
// Serves as the form's caption and as the title of the overwrite question.
const QString KCaption = QStringLiteral("信息提示");
} // namespace

DictionaryForm::DictionaryForm(const Member &member, QWidget *parent)
    : RecordListForm(KCaption, parent), m_member(member), ui(std::make_unique<Ui::DictionaryForm>())
{
    ui->setupUi(this);
    setObjectName(member.objectName());
    setWindowTitle(member.caption);
    setCentredOnResize(member.centreOnResize);
    ui->Edit_key->hide();
    ui->Footer->setVisible(member.footer);
    // `ToolButton3` is the button bound to `exportList` below, so the reason lists get no export.
    if (member.kind == Kind::Reason) {
        ui->ToolButton5->hide();
        ui->ToolButton3->hide();
        ui->ToolButton12->setText(QStringLiteral("刷选"));
    }
    // Has to run before `setUpList`, because `relabel` writes into `m_labels` and `applyRights`
    // focuses `m_fields.first()`.
    buildEntryPanel();

    attachList<DictionaryForm>(this, ui->suiDBGrid1,
                               {&QDialog::accept, &DictionaryForm::refreshList, &DictionaryForm::findRecords,
                                &DictionaryForm::chooseColumns, &DictionaryForm::addRecord,
                                &DictionaryForm::editRecord, &DictionaryForm::deleteRecord,
                                &DictionaryForm::save});
    bindHandlers<DictionaryForm>(this, {{"ToolButton3", &DictionaryForm::exportList}});
    // The footer count follows the list model. It is connected only for members that have a
    // footer, since otherwise `Footer` stays hidden.
    const auto count = [this] { ui->Footer_count->setText(QString::number(list()->rowCount())); };
    if (member.footer) {
        connect(list(), &QAbstractItemModel::modelReset, this, count);
        connect(list(), &QAbstractItemModel::rowsInserted, this, count);
        connect(list(), &QAbstractItemModel::rowsRemoved, this, count);
    }

    // The entry fields are exempted from this navigator in `buildEntryPanel`, so their Enter goes
    // through the event filter to `enterPressed` instead.
    EnterKeyNavigator::install(this);
    setUpList();
    // Sets the count once directly, so the footer is right even if loading the list emitted none
    // of the three signals.
    if (member.footer)
        count();
    if (member.centred)
        centre();
}

DictionaryForm::~DictionaryForm() = default;

// Lays out row i of `Panel2` as label, then edit. `m_labels`, `m_fields` and `m_member.fields`
// stay index-aligned, and every index-based helper here (`field`, `fieldNames`, `fieldsFit`,
// `fieldsToWrite`) depends on that.
void DictionaryForm::buildEntryPanel()
{
    for (int i = 0; i < m_member.fields.size(); ++i) {
        const Field &f = m_member.fields.at(i);
        auto *label = new QLabel(f.label + QLatin1Char(':'), this);
        label->setObjectName(QStringLiteral("Label_") + f.column);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(f.column);
        // A `maxLength` of 0 leaves the edit unlimited.
        if (f.maxLength > 0)
            edit->setMaxLength(f.maxLength);
        edit->installEventFilter(this);
        EnterKeyNavigator::setExempt(edit);
        ui->Panel2->addWidget(label, i, 0);
        ui->Panel2->addWidget(edit, i, 1);
        m_labels << label;
        m_fields << edit;
    }
    // Only the goods-name member gets the spec panel. The panel is tied to the 品名 and 助记符 edits,
    // and its toggle button sits in column 2 of the 品名 row.
    if (m_member.kind != Kind::GoodsName)
        return;
    const int name = m_member.fieldIndex(QStringLiteral("品名"));
    m_specs = new GoodsSpecPanel(m_fields.at(name),
                                 m_fields.at(m_member.fieldIndex(QStringLiteral("助记符"))), this);
    auto *toggle = new QPushButton(QStringLiteral("规格---"), this);
    toggle->setObjectName(QStringLiteral("Button1"));
    toggle->setAutoDefault(false);
    connect(toggle, &QPushButton::clicked, m_specs, &GoodsSpecPanel::toggleSpecPanel);
    ui->Panel2->addWidget(toggle, name, 2);
    // The panel goes into `vl_entry` just before the hidden `Edit_key`.
    ui->vl_entry->insertWidget(ui->vl_entry->indexOf(ui->Edit_key), m_specs);
}

// Gives nullptr for a column that is not one of the member's fields.
QLineEdit *DictionaryForm::field(const QString &column) const
{
    const int i = m_member.fieldIndex(column);
    return i < 0 ? nullptr : m_fields.at(i);
}

QLabel *DictionaryForm::label(const QString &column) const
{
    const int i = m_member.fieldIndex(column);
    return i < 0 ? nullptr : m_labels.at(i);
}

QLineEdit *DictionaryForm::loadedKeyField() const
{
    return ui->Edit_key;
}

// --- creating and showing ---

void DictionaryForm::setUpList()
{
    // The list reads `m_member.table`, keyed by the member's key column.
    setUpSource(m_member.table, m_member.keyColumn);
    refreshList();
    if (m_member.relabels())
        relabel();
}

// Asks for each field's caption separately. A label is replaced only when exactly one caption row
// comes back, and it is left as it was otherwise. A failed query stops the loop, so later labels
// keep their text. Because `fieldNames` reads the labels, relabelling also changes the names used
// in messages.
void DictionaryForm::relabel()
{
    QSqlQuery query(DM().mainConnect());
    for (int i = 0; i < m_member.fields.size(); ++i) {
        const BoundStatement statement =
            ListStatements::caption(m_member.table, m_member.fields.at(i).column);
        if (!FormStatements::open(query, statement, this))
            return;
        QStringList captions;
        while (query.next())
            captions << query.value(0).toString().trimmed();
        query.finish();
        if (captions.size() == 1)
            m_labels.at(i)->setText(captions.first() + QLatin1Char(':'));
    }
}

// Members that test no right keep every button and only focus the first field. Otherwise buttons
// 4, 5, 6 and 8 and the spec panel's editing follow the right. Hiding `ToolButton8` also stops
// Enter from saving in `advanceFromField`.
void DictionaryForm::applyRights()
{
    if (!m_member.testsRight()) {
        m_fields.first()->setFocus();
        return;
    }
    const bool granted = HasFunctionRight(m_member.rightCode);
    for (QToolButton *b : {ui->ToolButton4, ui->ToolButton5, ui->ToolButton6, ui->ToolButton8})
        b->setVisible(granted);
    if (m_specs)
        m_specs->setEditable(granted);
}

// --- the list ---

void DictionaryForm::exportList()
{
    QString filter;
    const QString chosen =
        MessageLayer::getSaveFileName(this, QStringLiteral("导出"), {}, GridExport::filterString(), &filter);
    if (chosen.isEmpty())
        return;
    // An unrecognised filter falls back to Xls, and `fileNameFor` fits the chosen name to that
    // format.
    const GridExport::Format format = GridExport::formatForFilter(filter).value_or(GridExport::Format::Xls);
    QString error;
    bool cancelled = false;
    // A cancelled export stays silent; only a real failure is reported, with the error text.
    if (!ExportListWithProgress(this, *list(), GridExport::fileNameFor(chosen, format), format, &error,
                                &cancelled) &&
        !cancelled)
        warn(QStringLiteral("导出失败：") + error, nullptr);
}

// --- loading a row ---

std::optional<QString> DictionaryForm::listedKey(int row)
{
    // Usually the list column carries the key column's own name.
    QString column = m_member.keyColumn;
    if (m_member.keyFromCaption) {
        // This member's key column may be captioned otherwise: its caption names the list column.
        QSqlQuery query(DM().mainConnect());
        const BoundStatement keyCaption{
            QStringLiteral(
                "select jdzwmc,xh from dict_sz  where bz='√' and jdywmc=?   and  bm=? order by xh"),
            {m_member.keyColumn, m_member.table}};
        // If there is no such caption, or the query fails, the click loads nothing.
        if (!FormStatements::open(query, keyCaption, this))
            return std::nullopt;
        const bool hasCaption = query.next();
        column = hasCaption ? query.value(0).toString().trimmed() : QString();
        query.finish();
        if (!hasCaption)
            return std::nullopt;
    }
    return listedText(row, column, !m_member.keyFromCaption);
}

void DictionaryForm::loadClickedRow(int row)
{
    const std::optional<QString> key = listedKey(row);
    if (!key)
        return;
    // Members that ignore empty keys, and those whose column comes from a caption, skip blank
    // cells. Other members go on to load the blank key.
    if (key->trimmed().isEmpty() && (m_member.ignoreEmptyKeyClick || m_member.keyFromCaption))
        return;
    loadRow(*key);
}

// When no row is found, every field is blanked and the snapshot is dropped. `Edit_key` is emptied
// as well, so the next 保存 inserts a row.
bool DictionaryForm::loadRow(const QString &key)
{
    QSqlQuery query(DM().mainConnect());
    const BoundStatement statement = rowStatement(m_member, key);
    if (!FormStatements::open(query, statement, this))
        return false;
    const bool hasRow = query.next();
    const QSqlRecord row = hasRow ? query.record() : QSqlRecord();
    query.finish();
    if (hasRow) {
        showRow(row);
    } else {
        for (int i = 0; i < m_fields.size(); ++i)
            EntryLimits::showWhole(m_fields.at(i), QString(), m_member.fields.at(i).maxLength);
        m_loaded = {};
    }
    // `Edit_key` takes the key as it was passed in, not the stored value.
    ui->Edit_key->setText(hasRow ? key : QString());
    // `m_loadedAsk` is read from the stored row, so the delete question names what is stored,
    // whatever has been typed since.
    m_loadedAsk = hasRow ? row.value(m_member.deleteAskColumn).toString() : QString();
    // The spec list follows the 品名 now shown, which is blank when no row was found.
    if (m_specs)
        m_specs->listSpecs(field(QStringLiteral("品名"))->text());
    return hasRow;
}

// The fields show `row` as stored, and the form remembers it as the row loaded.
void DictionaryForm::showRow(const QSqlRecord &row)
{
    // The snapshot keeps each column's stored value together with the text the field ended up
    // showing. `fieldsToWrite` and `saveChange` compare later edits against this.
    m_loaded = LoadedRow::Snapshot(rowKey(m_member, row.value(m_member.keyColumn)));
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString &column = m_member.fields.at(i).column;
        EntryLimits::showWhole(m_fields.at(i), row.value(column).toString(), m_member.fields.at(i).maxLength);
        m_loaded.take(column, row.value(column), m_fields.at(i)->text());
    }
}

// --- entry ---

void DictionaryForm::clearFields(const QStringList &columns)
{
    // An empty column list clears every field. The loaded key, the ask value and the snapshot are
    // always reset, so after `clearFields` 保存 inserts. For example, the ship member's add clears
    // only 编码, 原皮重 and 助记符, but the form still switches to inserting.
    for (int i = 0; i < m_fields.size(); ++i)
        if (columns.isEmpty() || columns.contains(m_member.fields.at(i).column))
            EntryLimits::showWhole(m_fields.at(i), QString(), m_member.fields.at(i).maxLength);
    ui->Edit_key->clear();
    m_loadedAsk.clear();
    m_loaded = {};
}

// Each written field goes to `fitsColumns` with its column, text, shown name and edit, so that a
// refusal can name the field and point to its edit.
bool DictionaryForm::fieldsFit(const QList<int> &fields)
{
    const QStringList names = fieldNames();
    QList<Entered> entered;
    for (int i : fields)
        entered.append({m_member.fields.at(i).column, m_fields.at(i)->text(), names.at(i), m_fields.at(i)});
    return fitsColumns(m_member.table, entered);
}

QStringList DictionaryForm::fieldTexts() const
{
    QStringList texts;
    for (const QLineEdit *edit : m_fields)
        texts << edit->text();
    return texts;
}

QStringList DictionaryForm::fieldNames() const
{
    QStringList names;
    for (const QLabel *label : m_labels) {
        QString name = label->text();
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        names << name;
    }
    return names;
}

// Applies only to key-field members that have a row loaded. The comparison ignores case, so loaded
// "a01" with "A01" typed is not typed over.
bool DictionaryForm::keyTypedOver() const
{
    const QString loaded = ui->Edit_key->text();
    return m_member.changeBy == ChangeBy::KeyField && !loaded.trimmed().isEmpty() &&
           m_fields.first()->text().compare(loaded, Qt::CaseInsensitive) != 0;
}

QList<int> DictionaryForm::fieldsToWrite() const
{
    QList<int> fields;
    // A whole write happens when inserting, when another key is typed over, or when there is no
    // snapshot.
    const bool whole = ui->Edit_key->text().trimmed().isEmpty() || keyTypedOver() || m_loaded.isEmpty();
    // `edits.at(i - 1)` pairs with field i, so `rowEdits` lists the fields from the second one on.
    // For example, with five fields and only 品名 changed, the result is {1}, and the key field 0 is
    // written only in a whole write.
    const QList<LoadedRow::Edit> edits = rowEdits(m_member, fieldTexts(), fieldNames());
    if (whole)
        fields << 0;
    for (int i = 1; i < m_fields.size(); ++i)
        if (whole || LoadedRow::changed(m_loaded, edits.at(i - 1)))
            fields << i;
    return fields;
}

void DictionaryForm::addRecord()
{
    // A member without `addClears` clears every field.
    clearFields(m_member.addClears);
    m_fields.first()->setFocus();
}

void DictionaryForm::editRecord()
{
    inform(QStringLiteral("请您选择一条记录然后在右边编辑，编辑完再保存!"));
    ui->suiDBGrid1->setFocus();
}

// Enter in the last field saves only outside the reason lists, and only while `ToolButton8` is
// shown, which `applyRights` ties to the right.
void DictionaryForm::advanceFromField(int index)
{
    if (index + 1 < m_fields.size()) {
        m_fields.at(index + 1)->setFocus();
        return;
    }
    // The reason lists keep the focus in their last field; the others save, for those who may.
    if (m_member.kind != Kind::Reason && !ui->ToolButton8->isHidden())
        save();
}

bool DictionaryForm::enterPressed(QObject *watched)
{
    // Returning false for a watched object that is not one of the fields leaves its Enter to
    // default handling.
    const int index = m_fields.indexOf(qobject_cast<QLineEdit *>(watched));
    if (index < 0)
        return false;
    advanceFromField(index);
    return true;
}

// --- 保存 ---

void DictionaryForm::save()
{
    if (m_member.kind == Kind::Reason)
        saveReason();
    else
        saveStandard();
}

bool DictionaryForm::passesChecks()
{
    // The checks run in the member's order and stop at the first failure. For the ship member that
    // order is 编码 empty, then duplicate, then 原皮重 empty.
    const QString key = m_fields.first()->text().trimmed();
    for (const Check &check : m_member.checks) {
        if (!check.column.isEmpty()) {
            QLineEdit *edit = field(check.column);
            if (edit->text().trimmed().isEmpty()) {
                warn(missingMessage(check), edit);
                return false;
            }
        } else if (ui->Edit_key->text().trimmed().isEmpty() && KeyExists(m_source, key)) {
            inform(duplicateMessage(key));
            m_fields.first()->setFocus();
            return false;
        }
    }
    // What is not written needs no check: a stored value left alone is kept as it is.
    const QList<int> written = fieldsToWrite();
    if (!fieldsFit(written))
        return false;
    // A number field without a number would fail in the database; the operator is told which one.
    const QStringList texts = fieldTexts();
    for (int i : written) {
        if (storedValue(m_member.fields.at(i), texts.at(i)))
            continue;
        warn(numberRefusal(m_member.fields.at(i), fieldNames().at(i), texts.at(i)), m_fields.at(i));
        return false;
    }
    return true;
}

// On the members that change by the key field, a code typed over the loaded one writes into the row
// of that code: the operator is asked first, with both rows named.
bool DictionaryForm::overwriteAllowed()
{
    // Passes straight through unless a key-field member has a row loaded and a different key has
    // been typed over it.
    const QString loaded = ui->Edit_key->text();
    const QString typed = m_fields.first()->text();
    if (m_member.changeBy != ChangeBy::KeyField || loaded.trimmed().isEmpty() ||
        typed.compare(loaded, Qt::CaseInsensitive) == 0)
        return true;
    // The name column is the second field's column. It is empty for a member with a single field.
    const QString nameColumn = m_member.fields.value(1).column;
    // A row named as stored: its key and its name.
    struct Named
    {
        bool exists = false;
        QString key, name;
    };
    const auto stored = [&](const QString &key) {
        Named row;
        QSqlQuery query(DM().mainConnect());
        if (!FormStatements::open(query, rowStatement(m_member, key), this))
            return row;
        row.exists = query.next();
        if (row.exists) {
            row.key = query.value(m_member.keyColumn).toString().trimmed();
            row.name = query.value(nameColumn).toString().trimmed();
        }
        query.finish();
        return row;
    };
    const Named other = stored(typed);
    // A typed key with no row of its own needs no question.
    if (!other.exists)
        return true;
    const Named current = stored(loaded);
    const QString keyName = fieldNames().first();
    const QString question =
        QStringLiteral("%1“%2”（%3）是另一条记录。\r保存将用正在修改的“%4”（%5）这条记录的内容覆盖“%2”，"
                       "“%4”本身不变。您确定要覆盖“%2”吗？")
            .arg(keyName, other.key, other.name, loaded.trimmed(), current.name);
    if (MessageLayer::question(this, KCaption, question))
        return true;
    m_fields.first()->setFocus();
    return false;
}

void DictionaryForm::saveStandard()
{
    if (!passesChecks() || !overwriteAllowed())
        return;
    // With no loaded key, all field texts are inserted and `saved` gets the statement's row count.
    // `refreshList` follows on either path, whether or not the write succeeded.
    if (ui->Edit_key->text().trimmed().isEmpty())
        saved(FormStatements::exec(insertStatement(m_member, fieldTexts())), true);
    else
        saveLoadedRow();
    refreshList();
}

// The order of checks is: code filled, reason value neither zero nor not a number, fields fit, and
// on insert the code not yet used. The missing-code message comes from the member's first check.
void DictionaryForm::saveReason()
{
    QLineEdit *code = m_fields.first();
    QLineEdit *reason = m_fields.at(1);
    if (code->text().trimmed().isEmpty()) {
        warn(missingMessage(m_member.checks.first()), code);
        return;
    }
    switch (reasonValue(reason->text())) {
    case ReasonValue::Zero:
        warn(reasonZeroMessage(m_member), reason);
        return;
    case ReasonValue::NotNumber:
        warn(reasonNotNumberMessage(m_member, reason->text()), reason);
        return;
    case ReasonValue::Valid:
        break;
    }
    if (!fieldsFit(fieldsToWrite()))
        return;
    const bool inserting = ui->Edit_key->text().trimmed().isEmpty();
    if (inserting && KeyExists(m_source, code->text())) {
        warn(QStringLiteral("编码不能重复录入，请查对!"), code);
        return;
    }
    if (inserting)
        saved(FormStatements::exec(insertStatement(m_member, fieldTexts())), true);
    else
        saveLoadedRow();
    refreshList();
}

// A change of the loaded row writes only the fields changed since it was loaded. A key typed over the
// loaded one (on the members that change by the key field, once the operator agreed) writes the form's
// fields into the row of that key, as that row stands now; what other parts of the system write there
// is not carried over from the loaded row.
void DictionaryForm::saveLoadedRow()
{
    QList<LoadedRow::Edit> edits = rowEdits(m_member, fieldTexts(), fieldNames());
    // Starts from the loaded row's snapshot.
    LoadedRow::Snapshot target = m_loaded;
    const bool typedOver = keyTypedOver();
    // A typed-over key, or a missing snapshot, makes the target the row stored under the typed
    // key, read afresh. A failed read reports a failed save, and no row there reports nothing
    // changed.
    if (typedOver || target.isEmpty()) {
        QSqlRecord other;
        QString error;
        if (!LoadedRow::read(DM().mainConnect(), rowKey(m_member, m_fields.first()->text()), &other,
                             &error)) {
            FormStatements::saveFailed(this);
            return;
        }
        if (other.isEmpty()) {
            FormStatements::nothingChanged(this);
            return;
        }
        target = LoadedRow::Snapshot(rowKey(m_member, other.value(m_member.keyColumn)));
        target.takeRecord(other);
        // In that case, columns listed in `writtenElsewhere` (单件重量 for goods names) are left out
        // unless the operator changed them after loading. The target row then keeps what others
        // wrote there.
        edits.removeIf([this](const LoadedRow::Edit &e) {
            return m_member.writtenElsewhere.contains(e.column) && !LoadedRow::changed(m_loaded, e);
        });
    }
    const std::optional<LoadedRow::Outcome> outcome = saveChange(target, edits);
    if (!outcome)
        return;
    // The loaded row shows what it now holds: a stored value the operator chose to keep, and what
    // other stations wrote into the fields left alone.
    if (!typedOver)
        showRow(outcome->row);
    // `saved(1, false)` is called with a fixed count of 1 once `saveChange` gives an outcome. It
    // counts as a change, not an insert, for the log.
    saved(1, false);
}

void DictionaryForm::saved(int changed, bool inserted)
{
    // `wrote` decides on the row count. Nothing is logged or shown when it fails.
    if (!wrote(changed))
        return;
    // Only members with `log` set record the operation. The reason lists get no success message.
    if (m_member.log)
        WriteOperateLog(inserted ? OperateLogType::RowAdded : OperateLogType::RowChanged, QString());
    if (m_member.kind != Kind::Reason)
        MessageLayer::showMessage(this, QStringLiteral("保存成功!"));
}

// --- 删除 ---

void DictionaryForm::deleteRecord()
{
    // The hidden loaded key, not the first field, picks the row. A key typed over the loaded one
    // therefore does not redirect the delete.
    const QString loaded = ui->Edit_key->text();
    deleteLoadedRow(
        loaded,
        m_member.kind == Kind::Reason
            ? QStringLiteral("对不起，请您先选中要删除的记录！")
            : QStringLiteral("对不起，请您先查找并选中要删除的数据记录，然后点删除按钮进行删除数据！"),
        deleteQuestion(m_member, m_loadedAsk), deleteStatement(m_member, loaded));
}

void DictionaryForm::rowDeleted()
{
    refreshList();
    // A member without `deleteClears` clears every field. The loaded state is reset either way.
    clearFields(m_member.deleteClears);
    m_fields.first()->setFocus();
}

int ShowDictionaryForm(QWidget *parent, const QString &formClass)
{
    // An unknown form class gives Rejected without creating a form. The form lives on the stack
    // and is destroyed when the modal run returns.
    const Member *member = memberOf(formClass);
    if (!member)
        return QDialog::Rejected;
    DictionaryForm form(*member, parent);
    return ModalRunner::run(form);
}

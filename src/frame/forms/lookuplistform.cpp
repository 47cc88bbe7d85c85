/*
 * Shows one table as a lookup list in a grid. Rows are read into a QStandardItemModel, and item
 * roles hold each cell's listed value and each row's key. Three edits move the current row to the
 * matching row. A row is chosen with a button, a double click or Enter, and LookupList::choose
 * decides the result. Adding, saving and deleting switch the grid into editing. Inserts and
 * deletes run in a transaction of their own through runAlone, while listed rows are saved through
 * LoadedRow. The key values on each first cell line up with m_key.columns.
 */
#include "frame/forms/lookuplistform.h"

#include "ui_lookuplistform.h"

#include "frame/datamodule.h"
#include "frame/forms/handlertable.h"
#include "frame/listbuilders.h"
#include "frame/loadedrow.h"
#include "frame/mdpublic.h"
#include "frame/plantasknumbers.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// The value a cell was listed with; empty for a row the operator inserted.
constexpr int ListedValueRole = Qt::UserRole + 1;
// Set on the first cell of a row that is not stored yet.
constexpr int NewRowRole = Qt::UserRole + 2;
// On the first cell: the row's key values (or row identity), fetched under hidden names.
constexpr int KeyRole = Qt::UserRole + 3;

QVariant cellValue(const QString &text)
{
    // An empty cell stands for no value, so that number columns do not receive an empty text.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// The model exists before prepareList runs, and the grid's event filter turns Enter into a choice
// while the form is not editing.
LookupListForm::LookupListForm(const LookupList::Request &request, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::LookupListForm>()), m_request(request)
{
    ui->setupUi(this);
    // The form always carries this object name, whatever the designed layout calls it.
    setObjectName(QStringLiteral("fmunitcx"));
    m_model = new QStandardItemModel(this);
    ui->suiDBGrid1->setModel(m_model);
    ui->suiDBGrid1->installEventFilter(this);

    bindHandlers(this, {{"suiButton1", &LookupListForm::chooseCurrentRow},
                        {"suiButton4", &LookupListForm::clearSearchFields},
                        {"suiButton2", &LookupListForm::exitForm},
                        {"suiButton5", &LookupListForm::addRecord},
                        {"suiButton6", &LookupListForm::saveRecord},
                        {"suiButton7", &LookupListForm::deleteRecord}});
    // During editing a double click opens a cell editor, so it must not also choose the row.
    connect(ui->suiDBGrid1, &QTableView::doubleClicked, this, [this] {
        if (!m_editing)
            chooseCurrentRow();
    });
    // Each search edit searches on every change of its text and again on Enter.
    connect(ui->suiEdit1, &QLineEdit::textChanged, this, &LookupListForm::searchCode);
    connect(ui->suiEdit4, &QLineEdit::textChanged, this, &LookupListForm::searchName);
    connect(ui->suiEdit2, &QLineEdit::textChanged, this, &LookupListForm::searchMnemonic);
    connect(ui->suiEdit1, &QLineEdit::returnPressed, this, &LookupListForm::searchCode);
    connect(ui->suiEdit4, &QLineEdit::returnPressed, this, &LookupListForm::searchName);
    connect(ui->suiEdit2, &QLineEdit::returnPressed, this, &LookupListForm::searchMnemonic);

    prepareList();
}

LookupListForm::~LookupListForm() = default;

QTableView *LookupListForm::grid() const
{
    return ui->suiDBGrid1;
}

// A failure to load the captions is shown, and the form goes on with empty column names; fillModel
// then lists with the plain statement, because the keyed one needs names.
void LookupListForm::prepareList()
{
    ListSource listed;
    try {
        LoadFieldCaptions(m_request.table, &listed);
    } catch (const DbError &e) {
        MessageLayer::showMessage(this, e.message());
    }
    // m_columns pairs stored column names with their captions; rowValues, insertRow and
    // saveListedRow take model column c's name from position c here.
    m_columns = {listed.columns, listed.titles};

    fillModel();

    ui->Label1->setText(m_request.codeField);
    ui->Label2->setText(m_request.nameField);
    ui->Label3->setText(m_request.mnemonicField);
}

// Rebuilds the model from scratch: first with the keyed statement, whose key fields come after the
// listed ones, then without a key if that fails.
void LookupListForm::fillModel()
{
    m_model->clear();
    const QSqlDatabase db = DM().mainConnect();
    QSqlQuery query(db);
    // The row key rides along under hidden names; a list that cannot carry it (a view has no row
    // identity) is listed without it, and its rows cannot be changed here.
    m_key = LookupList::rowKeyOf(db, m_request.table);
    const BoundStatement keyed = LookupList::keyedListStatement(db, m_request, m_columns, m_key);
    // The keyed statement's error is not reported (nullptr); only the plain statement's failure
    // reaches the operator, through OpenQueryOrTell or a DbError.
    if (m_columns.names.isEmpty() || !execBound(query, keyed.sql, keyed.binds, nullptr)) {
        // Clearing the key keeps the split below right: with no key columns, every field of the
        // record is listed.
        m_key = {};
        const BoundStatement statement = LookupList::listStatement(db, m_request, m_columns);
        try {
            if (!OpenQueryOrTell(query, statement.sql, statement.binds))
                return;
        } catch (const DbError &e) {
            MessageLayer::showMessage(this, e.message());
            return;
        }
    }
    const QSqlRecord record = query.record();
    // For example, a record of 5 fields with a 2-column key lists fields 0 to 2 as columns and
    // stores fields 3 and 4 as the key on the row's first cell.
    const int listed = record.count() - int(m_key.columns.size());
    QStringList headers;
    for (int c = 0; c < listed; ++c)
        headers << record.fieldName(c);
    m_model->setHorizontalHeaderLabels(headers);
    while (query.next()) {
        QList<QStandardItem *> items;
        for (int c = 0; c < listed; ++c) {
            const QVariant value = query.value(c);
            auto *item = new QStandardItem(value.toString());
            // The raw value keeps its type and null-ness, which the display text loses;
            // saveListedRow and deleteRecord work from it.
            item->setData(value, ListedValueRole);
            items << item;
        }
        QVariantList key;
        for (int c = listed; c < record.count(); ++c)
            key << query.value(c);
        if (!items.isEmpty())
            items.first()->setData(key, KeyRole);
        m_model->appendRow(items);
    }
    query.finish();
    // Selecting the first row gives choosing and searching a current row to start from.
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
}

int LookupListForm::currentRow() const
{
    return ui->suiDBGrid1->currentIndex().row();
}

// The current column is kept (0 when there is none), so moving to another row does not jump to the
// first column.
void LookupListForm::setCurrentRow(int row)
{
    const int column = qMax(0, ui->suiDBGrid1->currentIndex().column());
    ui->suiDBGrid1->setCurrentIndex(m_model->index(row, column));
}

void LookupListForm::search(const QString &field, const QLineEdit *edit)
{
    // A field argument that names no listed column searches nothing.
    const int row = LookupList::findRow(*m_model, LookupList::columnOfCaption(*m_model, field), edit->text());
    // A search with no match leaves the current row where it was.
    if (row >= 0)
        setCurrentRow(row);
}

// The request ties the edits to fields: suiEdit1 to codeField, suiEdit4 to nameField and suiEdit2
// to mnemonicField.
void LookupListForm::searchCode()
{
    search(m_request.codeField, ui->suiEdit1);
}

void LookupListForm::searchName()
{
    search(m_request.nameField, ui->suiEdit4);
}

void LookupListForm::searchMnemonic()
{
    search(m_request.mnemonicField, ui->suiEdit2);
}

// The name column must be listed; the columns captioned 皮重 and 是否完成 may be missing, and each then
// passes an empty text to LookupList::choose.
void LookupListForm::chooseCurrentRow()
{
    const int row = currentRow();
    if (m_model->rowCount() == 0 || row < 0)
        return;
    const auto valueUnder = [this, row](const QString &caption) {
        const int column = LookupList::columnOfCaption(*m_model, caption);
        return column < 0 ? QString() : m_model->item(row, column)->text();
    };
    if (LookupList::columnOfCaption(*m_model, m_request.nameField) < 0)
        return; // the chosen row has no such value: the operator can pick again or close
    const LookupList::Choice choice =
        LookupList::choose(m_request.table, valueUnder(m_request.nameField),
                           valueUnder(QStringLiteral("皮重")), valueUnder(QStringLiteral("是否完成")));
    if (!choice.message.isEmpty())
        MessageLayer::showMessage(this, choice.message);
    if (choice.close)
        choose(choice.setResult ? choice.result : QString());
}

void LookupListForm::choose(const QString &value)
{
    // m_chosen is set before accept() so that ShowLookupList can read it after exec returns.
    m_chosen = value;
    accept();
}

void LookupListForm::clearSearchFields()
{
    ui->suiEdit1->clear();
    ui->suiEdit4->clear();
    ui->suiEdit2->clear();
}

void LookupListForm::exitForm()
{
    reject();
}

// Editing selects single cells and opens editors on any trigger; leaving it restores row selection
// and read-only cells. m_editing also stops double clicks and Enter from choosing.
void LookupListForm::setEditing(bool on)
{
    m_editing = on;
    QTableView *grid = ui->suiDBGrid1;
    grid->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    grid->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

void LookupListForm::addRecord()
{
    // A model with no columns (for example, a list that failed to open) gets no new row.
    if (m_model->columnCount() == 0)
        return;
    setEditing(true);
    QList<QStandardItem *> items;
    for (int c = 0; c < m_model->columnCount(); ++c)
        items << new QStandardItem();
    // A new row has no KeyRole and no listed values until insertRow stores it; NewRowRole on its
    // first cell marks it.
    items.first()->setData(true, NewRowRole);
    m_model->appendRow(items);
    setCurrentRow(m_model->rowCount() - 1);
}

// DisplayRole gives what the operator sees, with empty text turned into null; any other role gives
// that role's stored data, such as the listed values.
QVariantList LookupListForm::rowValues(int row, int role) const
{
    QVariantList values;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QStandardItem *item = m_model->item(row, c);
        values << (role == Qt::DisplayRole ? cellValue(item->text()) : item->data(role));
    }
    return values;
}

void LookupListForm::saveRecord()
{
    const int row = currentRow();
    // With no current row there is nothing to save, so the form just leaves editing.
    if (row < 0) {
        setEditing(false);
        return;
    }
    // An open cell editor holds the last typed value until it is committed.
    ui->suiDBGrid1->setCurrentIndex(m_model->index(row, 0));
    const bool isNew = m_model->item(row, 0)->data(NewRowRole).toBool();
    const QVariantList values = rowValues(row, Qt::DisplayRole);
    // A failed insert or save keeps the grid in editing so the operator can correct the row and
    // save again.
    if (isNew ? !insertRow(row, values) : !saveListedRow(row))
        return;
    setEditing(false);
}

// A new row is checked as it stands inside the transaction that stores it, so that two stations adding
// rows at once both see the other's.
bool LookupListForm::insertRow(int row, const QVariantList &values)
{
    QVariantList key;
    // The check runs after the insert and inside its transaction. The new key is taken from the
    // insert, the query is finished before rowRefusal reads on the same connection, and a refusal
    // rolls the insert back.
    const bool stored = runAlone(LookupList::insertStatement(m_request.table, m_columns.names, values),
                                 [&](QSqlQuery &insert) {
                                     key = insertedKey(insert, values);
                                     insert.finish();
                                     return rowRefusal(key);
                                 });
    if (!stored)
        return false;
    // Only a committed row gets its key and listed values and loses its new flag, so a refused row
    // stays new and can be saved again.
    m_model->item(row, 0)->setData(key, KeyRole);
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_model->item(row, c)->setData(values.value(c), ListedValueRole);
    m_model->item(row, 0)->setData(false, NewRowRole);
    return true;
}

// Refuses rows only for dict_jhgl and only with a known key. The stored row is read back by that
// key, and an empty return means no refusal.
QString LookupListForm::rowRefusal(const QVariantList &key) const
{
    // One weighing credits every plan that carries its task number: here as on the plan form, a plan
    // takes none that another plan holds.
    if (m_request.table.compare(QLatin1String("dict_jhgl"), Qt::CaseInsensitive) != 0 || key.isEmpty())
        return {};
    const QSqlDatabase db = DM().mainConnect();
    QSqlRecord stored;
    QString error;
    if (!LoadedRow::read(db, {m_request.table, m_key.columns, key}, &stored, &error))
        return error;
    const QString taskNo = stored.value(QStringLiteral("任务号")).toString();
    // A row that cannot be found, or whose 任务号 is blank, is not refused.
    if (stored.isEmpty() || taskNo.trimmed().isEmpty())
        return {};
    const TaskNumberUse use =
        TaskNumberHolder(db, taskNo, stored.value(QStringLiteral("流水号")).toLongLong());
    if (!use.ok)
        return use.error;
    return use.held ? taskNumberHeldMessage(taskNo, use.holder) : QString();
}

// A listed row is changed as every loaded row is: only the cells the operator changed are written, so a
// cell left alone keeps what it holds ('' stays '', NULL stays NULL) and what another station stored
// there stays; a cell another station changed too is asked about. The row then shows what it holds.
bool LookupListForm::saveListedRow(int row)
{
    // The key is copied because it may be rewritten below after a key column changes.
    QVariantList key = m_model->item(row, 0)->data(KeyRole).toList();
    // A row without a complete key (a list opened without one, or an insert whose key could not be
    // learned) cannot be addressed.
    if (m_key.columns.isEmpty() || key.size() != m_key.columns.size()) {
        MessageLayer::showMessage(this, QStringLiteral("无法确定要修改的是哪一行，请关闭后重新打开列表！"));
        return false;
    }
    LoadedRow::Snapshot listed({m_request.table, m_key.columns, key});
    QList<LoadedRow::Edit> edits;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QStandardItem *item = m_model->item(row, c);
        const QVariant stored = item->data(ListedValueRole);
        // The snapshot records each cell as listed; each edit pairs the column name and caption
        // with the shown text and its value, where empty text means null.
        listed.take(m_columns.names.value(c), stored, stored.toString());
        edits << LoadedRow::edit(m_columns.names.value(c), m_model->headerData(c, Qt::Horizontal).toString(),
                                 item->text(), cellValue(item->text()));
    }
    // A task number typed over is checked in the transaction that writes it.
    const bool taskNoChanged = std::any_of(edits.cbegin(), edits.cend(), [&listed](const LoadedRow::Edit &e) {
        return e.column.compare(QStringLiteral("任务号"), Qt::CaseInsensitive) == 0 &&
               LoadedRow::changed(listed, e);
    });
    LoadedRow::Alongside check;
    if (taskNoChanged)
        check = [this, &key](QString *error) {
            *error = rowRefusal(key);
            return error->isEmpty();
        };
    // Conflicts with another station's changes are asked about in a dialog with this form's title.
    const LoadedRow::Outcome outcome = LoadedRow::saveAll(DM().mainConnect(), {{listed, edits}},
                                                          LoadedRow::askOver(this, windowTitle()), check);
    if (outcome.status != LoadedRow::Outcome::Status::Saved) {
        MessageLayer::showMessage(this, outcome.error);
        return false;
    }
    // A key column the operator changed names the row from now on.
    for (int i = 0; i < m_key.columns.size(); ++i)
        for (const LoadedRow::Edit &e : std::as_const(edits))
            if (!m_key.rowIdentity && e.column.compare(m_key.columns.at(i), Qt::CaseInsensitive) == 0 &&
                outcome.written.contains(e.column))
                key[i] = e.value;
    m_model->item(row, 0)->setData(key, KeyRole);
    QSqlRecord stored;
    QString error;
    // A row that cannot be read back keeps the operator's text, and the save still counts as done.
    if (!LoadedRow::read(DM().mainConnect(), {m_request.table, m_key.columns, key}, &stored, &error) ||
        stored.isEmpty())
        return true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int at = stored.indexOf(m_columns.names.value(c));
        if (at < 0)
            continue;
        QStandardItem *item = m_model->item(row, c);
        // Refreshing both the text and the listed value makes the next save compare against what
        // the database now holds.
        item->setText(stored.value(at).toString());
        item->setData(stored.value(at), ListedValueRole);
    }
    return true;
}

void LookupListForm::deleteRecord()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // A new row that was never stored is only removed from the grid; a stored one must first be
    // deleted, with exactly one row affected.
    if (!m_model->item(row, 0)->data(NewRowRole).toBool()) {
        const QVariantList key = m_model->item(row, 0)->data(KeyRole).toList();
        if (!writeOneRow(LookupList::deleteStatement(m_request.table, m_columns.names,
                                                     rowValues(row, ListedValueRole), m_key, key),
                         key))
            return;
    }
    m_model->removeRow(row);
}

// Key columns are matched to listed names exactly and case-insensitively. For example, a key
// column code filled with 'A1' gives {'A1'}, a single identity key gives {lastInsertId()}, and a
// two-column key with one column empty gives {}, which leaves the row unaddressable.
QVariantList LookupListForm::insertedKey(const QSqlQuery &insert, const QVariantList &values) const
{
    // The key columns the operator filled in, else the identity the database gave the new row.
    QVariantList key;
    for (const QString &column : m_key.columns) {
        const int listed = int(m_columns.names.indexOf(
            QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(column)),
                               QRegularExpression::CaseInsensitiveOption)));
        // A key column left empty is numbered by the database (an identity such as 流水号).
        if (m_key.rowIdentity || listed < 0 || values.value(listed).isNull()) {
            if (m_key.columns.size() != 1 || !insert.lastInsertId().isValid())
                return {};
            return {insert.lastInsertId()};
        }
        key << values.value(listed);
    }
    return key;
}

// Runs a change that must touch exactly the row with this key.
bool LookupListForm::writeOneRow(const BoundStatement &statement, const QVariantList &keyValues)
{
    if (m_key.columns.isEmpty() || keyValues.size() != m_key.columns.size()) {
        MessageLayer::showMessage(this, QStringLiteral("无法确定要修改的是哪一行，请关闭后重新打开列表！"));
        return false;
    }
    // Exactly one row may change; anything else is undone before it is seen.
    return runAlone(statement, [this, &keyValues](QSqlQuery &query) {
        const int affected = query.numRowsAffected();
        query.finish();
        if (affected == 1)
            return QString();
        // A count other than one is refused; a probe on the key, made on the same connection
        // inside the open transaction, picks the message: row still there, or row deleted.
        const BoundStatement exists = LookupList::rowExistsStatement(m_request.table, m_key, keyValues);
        QSqlQuery probe(DM().mainConnect());
        const bool stillThere =
            execBound(probe, exists.sql, exists.binds, nullptr) && probe.next() && probe.value(0).toInt() > 0;
        probe.finish();
        return stillThere ? QStringLiteral("该行已被其他站点修改，未作改动；请关闭后重新打开列表！")
                          : QStringLiteral("该行已被其他站点删除！");
    });
}

// Runs one statement in a transaction on the main connection, then asks `refusal` about the
// executed query. It commits only when `refusal` returns empty text; any other outcome is shown to
// the operator, rolled back, and returns false.
bool LookupListForm::runAlone(const BoundStatement &statement,
                              const std::function<QString(QSqlQuery &ran)> &refusal)
{
    QSqlDatabase db = DM().mainConnect();
    if (!db.transaction()) {
        MessageLayer::showMessage(this, db.lastError().text());
        return false;
    }
    QSqlQuery query(db);
    QString error;
    if (!execBound(query, statement.sql, statement.binds, &error)) {
        db.rollback();
        MessageLayer::showMessage(this, error);
        return false;
    }
    if (const QString why = refusal(query); !why.isEmpty()) {
        query.finish();
        db.rollback();
        MessageLayer::showMessage(this, why);
        return false;
    }
    query.finish();
    if (db.commit())
        return true;
    MessageLayer::showMessage(this, db.lastError().text());
    // The rollback comes after a failed commit, once its error has been shown.
    db.rollback();
    return false;
}

bool LookupListForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the grid chooses the current row only when not editing; while editing, the grid and
    // its cell editors get Enter.
    if (watched == ui->suiDBGrid1 && event->type() == QEvent::KeyPress && !m_editing) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseCurrentRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LookupListForm::keyPressEvent(QKeyEvent *event)
{
    // Enter must not close the dialog as a default button would.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LookupListForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Recentres the dialog on its screen's available area after every resize, so a form resized by
    // its contents stays centred.
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

std::optional<QString> ShowLookupList(QWidget *parent, const LookupList::Request &request)
{
    LookupListForm form(request, parent);
    // The dialog's result code is not used; the answer is whatever form.chosen() reports after
    // exec returns.
    form.exec();
    return form.chosen();
}

// Entry on the box-check list forms: Enter, 添加, a clicked row loaded, 保存, 删除, and what the scanner's
// Enter does on the two scan forms.
#include "masterdata/boxlistform.h"

#include "ui_boxlistform.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/numbertext.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "masterdata/boxchecktables.h"
#include "masterdata/boxlabel.h"
#include "masterdata/formstatements.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "weighing/records/ticketnumbering.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace BoxList;

namespace {
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// An edit's label as a message names it: without its "：".
QString fieldName(QString label)
{
    if (label.endsWith(QStringLiteral("：")))
        label.chop(1);
    return label;
}

// The re-check quantity is a whole number; one taken over from a row that held none stays empty, and a
// fraction another program stored is carried as it stands rather than cut to 0.
QVariant quantityValue(const QString &shown)
{
    bool whole = false;
    const qlonglong count = shown.toLongLong(&whole);
    if (whole)
        return count;
    const NumberText::Reading reading = NumberText::read(shown);
    if (reading.isNumber())
        return reading.value;
    return QVariant(QMetaType(QMetaType::LongLong));
}
} // namespace

void BoxListForm::fillName()
{
    const NameFill &fill = *m_member.nameFill;
    const QString source = edit(fill.source)->text();
    setValue(fill.target, fill.employee ? GetEmployeeName(source) : GetProductName(source));
}

// --- entry ---

void BoxListForm::clearEdits(const QStringList &keep)
{
    for (const Edit &e : m_member.edits)
        if (!keep.contains(e.name) && e.kind != EditKind::Radio)
            setValue(e.name, QString());
    if (m_absolute)
        m_absolute->setChecked(true);
    for (const QString &name : m_member.hidden)
        edit(name)->clear();
    m_loaded = {};
    if (m_member.keyEditLocked)
        m_controls.value(m_member.edits.first().name)->setEnabled(true);
}

void BoxListForm::addRecord()
{
    // 添加 pressed by hand starts afresh; after a good scan the refusal is over anyway.
    m_refused = false;
    clearEdits(m_member.addKeeps);
    ui->dtpDateFr->setDate(QDate::currentDate());
    ui->dtpDateTo->setDate(QDate::currentDate());
    m_controls.value(m_member.addFocus.isEmpty() ? m_member.edits.first().name : m_member.addFocus)
        ->setFocus();
}

void BoxListForm::enterIn(const QString &name)
{
    if (m_member.kind == Kind::Sweep) {
        if (name == QLatin1String("suiEdit2")) {
            edit(QStringLiteral("suiEdit4"))->setFocus();
            edit(QStringLiteral("suiEdit4"))->selectAll();
        } else if (name == QLatin1String("suiEdit4"))
            saveStandardBoxScan();
        return;
    }
    if (m_member.kind == Kind::BoxCheck) {
        if (name == QLatin1String("suiEdit2"))
            takeBoxLabel();
        else if (name == QLatin1String("suiEdit4"))
            saveProductScan();
        return;
    }
    if (m_member.nameFill && name == m_member.nameFill->source)
        fillName();
    if (m_member.trimsKeyOnEnter && name == m_member.edits.first().name)
        edit(name)->setText(edit(name)->text().trimmed());
    const int at = m_member.enterOrder.indexOf(name);
    if (at < 0)
        return;
    if (at + 1 < m_member.enterOrder.size())
        m_controls.value(m_member.enterOrder.at(at + 1))->setFocus();
    else if (m_member.enterCycles)
        m_controls.value(m_member.enterOrder.first())->setFocus();
}

bool BoxListForm::enterPressed(QObject *watched)
{
    const QString name = watched->objectName();
    if (!m_controls.contains(name))
        return false;
    enterIn(name);
    return true;
}

// --- a clicked row ---

std::optional<QString> BoxListForm::listed(int row, const QString &column)
{
    const std::optional<QString> text = listedText(row, column);
    return text ? std::optional<QString>(text->trimmed()) : std::nullopt;
}

void BoxListForm::loadClickedRow(int row)
{
    const std::optional<QString> key = listed(row, m_member.keyColumn);
    if (!key || key->isEmpty())
        return;
    QVariant second;
    if (m_member.kind == Kind::Shipment) {
        const std::optional<QString> product = listed(row, QStringLiteral("产品编号"));
        if (!product)
            return;
        second = *product;
    }
    showStoredRow(*key, second);
}

void BoxListForm::showStoredRow(const QString &key, const QVariant &second)
{
    QSqlQuery query(DM().mainConnect());
    if (!FormStatements::open(query, rowStatement(m_member, keyValue(m_member, key), second), this))
        return;
    if (query.next()) {
        loadRow(query);
        edit(QStringLiteral("suiEdit3"))->setText(key);
        if (QLineEdit *shownKey = edit(QStringLiteral("suiEdit1"));
            shownKey && m_member.hidden.contains(shownKey->objectName()))
            shownKey->setText(key);
        if (m_member.kind == Kind::Shipment)
            edit(QStringLiteral("suiEdit10"))->setText(second.toString());
        if (m_member.keyEditLocked)
            m_controls.value(m_member.edits.first().name)->setEnabled(false);
    }
    query.finish();
    rememberLoaded(keyValue(m_member, key), second);
}

LoadedRow::Key BoxListForm::storedKey(const QString &key) const
{
    LoadedRow::Key stored{m_member.storeTable, {m_member.storeKey}, {keyValue(m_member, key)}};
    if (m_member.kind == Kind::Shipment) {
        stored.columns << QStringLiteral("产品编号");
        stored.values << edit(QStringLiteral("suiEdit10"))->text().trimmed();
    }
    return stored;
}

// The list may be a view of the stored table: the row is read from the table 保存 writes.
void BoxListForm::rememberLoaded(const QVariant &key, const QVariant &secondKey)
{
    m_loaded = {};
    LoadedRow::Key stored{m_member.storeTable, {m_member.storeKey}, {key}};
    if (secondKey.isValid()) {
        stored.columns << QStringLiteral("产品编号");
        stored.values << secondKey;
    }
    QSqlRecord row;
    QString error;
    if (!LoadedRow::read(DM().mainConnect(), stored, &row, &error) || row.isEmpty())
        return;
    m_loaded = LoadedRow::Snapshot(stored);
    for (const LoadedRow::Edit &e : storedEdits(true))
        m_loaded.take(e.column, row.value(e.column), e.typed);
}

void BoxListForm::loadRow(const QSqlQuery &row)
{
    const QSqlRecord record = row.record();
    for (const Edit &e : m_member.edits) {
        QString text = record.indexOf(e.column) >= 0 ? row.value(e.column).toString() : QString();
        if (m_member.kind == Kind::StandardBox && e.column == QStringLiteral("整箱重量增加") &&
            text.trimmed().isEmpty())
            text = QStringLiteral("0");
        setValue(e.name, text);
    }
    if (m_member.period) {
        const QDate from = QDate::fromString(row.value(QStringLiteral("起始时间")).toString().trimmed(),
                                             QStringLiteral("yyyy-MM-dd"));
        const QDate to = QDate::fromString(row.value(QStringLiteral("结束时间")).toString().trimmed(),
                                           QStringLiteral("yyyy-MM-dd"));
        if (from.isValid())
            ui->dtpDateFr->setDate(from);
        if (to.isValid())
            ui->dtpDateTo->setDate(to);
    }
}

// --- 删除 ---

void BoxListForm::deleteRecord()
{
    const QString key = edit(QStringLiteral("suiEdit3"))->text().trimmed();
    deleteLoadedRow(key, m_member.noneChosen,
                    QStringLiteral("您确定要删除“") + valueOf(m_member.askEdit) + m_member.askSuffix,
                    deleteStatement(m_member, keyValue(m_member, key)));
}

void BoxListForm::rowDeleted()
{
    relistWindow();
    clearEdits({});
    if (m_member.resetsPeriodOnDelete) {
        ui->dtpDateFr->setDate(QDate::currentDate());
        ui->dtpDateTo->setDate(QDate::currentDate());
    }
}

bool BoxListForm::passesChecks()
{
    if (m_member.period && ui->dtpDateTo->date() < ui->dtpDateFr->date()) {
        MessageLayer::show(this, QString(), QStringLiteral("请注意起始时间不能大于截止时间！"),
                           MessageLayer::Icon::Critical, QMessageBox::Ok);
        ui->dtpDateFr->setFocus();
        return false;
    }
    for (const Edit &e : m_member.edits) {
        if (e.required.isEmpty())
            continue;
        const QString text = valueOf(e.name).trimmed();
        bool blank = text.isEmpty();
        if (e.kind == EditKind::Number) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            blank = !ok || (m_member.kind == Kind::Tolerance && value == 0);
        }
        if (blank) {
            warn(e.required, m_controls.value(e.name));
            return false;
        }
    }
    QList<Entered> entered;
    for (const Edit &e : m_member.edits)
        if (!e.store.isEmpty() && e.kind != EditKind::Number && e.kind != EditKind::Digits)
            entered.append(
                {e.store, valueOf(e.name).trimmed(), fieldName(e.label), m_controls.value(e.name)});
    return fitsColumns(m_member.storeTable, entered);
}

QList<LoadedRow::Edit> BoxListForm::storedEdits(bool changing) const
{
    QList<LoadedRow::Edit> edits;
    const auto add = [&edits](const QString &column, const QString &label, const QString &typed,
                              const QVariant &value, LoadedRow::Kind kind) {
        edits.append(LoadedRow::edit(column, fieldName(label), typed, value, kind));
    };
    for (const Edit &e : m_member.edits) {
        if (e.store.isEmpty() || (changing && e.store == m_member.storeKey))
            continue;
        const QString typed = valueOf(e.name);
        const QString text = typed.trimmed();
        if (e.kind == EditKind::Number)
            add(e.store, e.label, typed, text.toDouble(), LoadedRow::Kind::Number);
        else if (e.kind == EditKind::Digits)
            add(e.store, e.label, typed, text.toLongLong(), LoadedRow::Kind::Number);
        else if (m_member.kind == Kind::BoxCheck && e.store == QStringLiteral("数量"))
            add(e.store, e.label, typed, quantityValue(text), LoadedRow::Kind::Number);
        else
            add(e.store, e.label, typed, text, LoadedRow::Kind::Text);
    }
    if (m_member.period) {
        const QString from = ui->dtpDateFr->date().toString(QStringLiteral("yyyy-MM-dd"));
        const QString to = ui->dtpDateTo->date().toString(QStringLiteral("yyyy-MM-dd"));
        add(m_member.storeFrom, QStringLiteral("起始时间"), from, from, LoadedRow::Kind::Text);
        add(m_member.storeTo, QStringLiteral("截止时间"), to, to, LoadedRow::Kind::Text);
    }
    return edits;
}

Values BoxListForm::storedValues(bool changing) const
{
    Values values;
    for (const LoadedRow::Edit &e : storedEdits(changing))
        values.append({e.column, e.value});
    if (!m_member.operatorColumn.isEmpty())
        values.append({m_member.operatorColumn, Shared().CurOpNo});
    if (!m_member.dateColumn.isEmpty())
        values.append({m_member.dateColumn, today()});
    return values;
}

// Only the edits changed since the row was clicked are written, with the `derived` values that follow
// from them; the scans stamp who changed a row and when only when something was changed. Where another
// station changed an edit meanwhile, the operator is asked.
void BoxListForm::saveLoadedRow(const QString &key, QList<LoadedRow::Edit> edits)
{
    LoadedRow::Snapshot target = m_loaded;
    target.setKey(storedKey(key));
    if (LoadedRow::anyChanged(m_loaded, edits)) {
        const auto stamp = [&edits](const QString &column, const QString &value) {
            if (column.isEmpty())
                return;
            LoadedRow::Edit e = LoadedRow::edit(column, QString(), value, value);
            e.follows = true;
            edits.append(e);
        };
        stamp(m_member.operatorColumn, Shared().CurOpNo);
        stamp(m_member.dateColumn, today());
    }
    // A scan's log row belongs to it: both are stored or neither.
    LoadedRow::Alongside logRow;
    if (m_member.scan())
        logRow = [](QString *error) {
            if (WriteOperateLog(OperateLogType::RowChanged, QString()))
                return true;
            *error = QStringLiteral("操作日志没有写入");
            return false;
        };
    const std::optional<LoadedRow::Outcome> outcome = saveChange(target, edits, logRow);
    if (!outcome)
        return;
    m_saved = true;
    if (m_member.scan()) {
        ui->Label_status->clear();
        listStoredScan(false);
    } else {
        WriteOperateLog(OperateLogType::RowChanged, QString());
    }
    // The row shows what it now holds: a stored value the operator chose to keep among them. A shipping
    // line is known by its product code too, which may just have been changed.
    if (m_member.kind == Kind::Shipment) {
        QVariant product = target.key().values.value(1);
        for (const LoadedRow::Edit &e : std::as_const(edits))
            if (e.column == QStringLiteral("产品编号") && outcome->written.contains(e.column))
                product = e.value;
        showStoredRow(key, product);
    } else {
        showStoredRow(key, {});
    }
}

void BoxListForm::save()
{
    m_saved = false;
    if (m_member.kind == Kind::Shipment)
        saveShipment();
    else
        saveStandard();
}

void BoxListForm::saveStandard()
{
    if (!passesChecks())
        return;
    const QString key = edit(QStringLiteral("suiEdit3"))->text().trimmed();
    const bool changing = !key.isEmpty();
    if (m_member.scan()) {
        saveScan(key);
        return;
    }
    if (!changing && !m_member.duplicate.isEmpty() &&
        KeyExists(m_source, valueOf(m_member.edits.first().name).trimmed())) {
        warn(m_member.duplicate, m_controls.value(m_member.edits.first().name));
        return;
    }
    if (changing)
        saveLoadedRow(key, storedEdits(true));
    else
        saved(FormStatements::exec(insertStatement(m_member, storedValues(false))), true);
    relistWindow();
}

// A scan is one transaction: the look-up of the box's open pairing, the row and its log row are stored
// together or not at all, and the write lock is taken first, waiting for another station as a save does.
// The list then takes the new row without counting the table again. A clicked scan row is changed as
// every loaded row is.
void BoxListForm::saveScan(const QString &key)
{
    if (!key.isEmpty()) {
        saveLoadedRow(key, storedEdits(true));
        return;
    }
    const QString failedText = FormStatements::saveFailedText();
    ReservingTransaction transaction(DM().mainConnect());
    QString error;
    if (!transaction.begin(&error)) {
        warn(failedText + error, nullptr);
        return;
    }
    bool replaced = false;
    int changed = -1;
    if (m_member.kind == Kind::Sweep) {
        // A turnover box with an open pairing takes the new standard box into it; no row is added.
        const QString box = valueOf(QStringLiteral("suiEdit2")).trimmed();
        const BoundStatement open = openPairingCount(box);
        try {
            replaced = GetFirstFieldText(open.sql, open.binds).toInt() > 0;
        } catch (const DbError &e) {
            warn(failedText + e.message(), edit(QStringLiteral("suiEdit4")));
            return;
        }
        if (replaced)
            changed = FormStatements::exec(replaceOpenPairing(
                box, valueOf(QStringLiteral("suiEdit4")).trimmed(), Shared().CurOpNo, today()));
    }
    if (!replaced) {
        changed = FormStatements::exec(insertStatement(m_member, storedValues(false)));
        // The log row belongs to the scan: without it the scan is not stored either.
        if (changed > 0 && !WriteOperateLog(OperateLogType::RowAdded, QString()))
            changed = -1;
    }
    if (changed > 0 && transaction.commit(&error)) {
        m_saved = true;
        ui->Label_status->clear();
        listStoredScan(!replaced);
        return;
    }
    transaction.rollback();
    if (changed == 0 && replaced)
        return;
    warn(failedText + error, replaced ? edit(QStringLiteral("suiEdit4")) : nullptr);
}

void BoxListForm::saveShipment()
{
    if (!passesChecks())
        return;
    const QString note = valueOf(QStringLiteral("suiEdit2")).trimmed();
    const BoxCheckTables::DeliveryNoteParts parts = BoxCheckTables::splitDeliveryNote(note);
    const QString boxType = valueOf(QStringLiteral("suiEdit8")).trimmed();
    QSqlQuery query(DM().mainConnect());
    const BoundStatement weightRead = standardBoxWeight(boxType);
    if (!FormStatements::open(query, weightRead, this))
        return;
    const bool known = query.next();
    const double boxWeight = known ? query.value(0).toDouble() : 0;
    query.finish();
    if (!known) {
        warn(QStringLiteral("没有这种") + boxType + QStringLiteral("箱子型号,请查核!"),
             edit(QStringLiteral("suiEdit8")));
        return;
    }
    const QString key = edit(QStringLiteral("suiEdit3"))->text().trimmed();
    const bool changing = !key.isEmpty();
    const std::optional<QString> unit =
        unitWeightText(valueOf(QStringLiteral("suiEdit7")), valueOf(QStringLiteral("suiEdit5")), changing);
    if (!unit) {
        warn(QStringLiteral("产品数量不能为零，请输入!"), edit(QStringLiteral("suiEdit5")));
        return;
    }
    if (changing) {
        // What follows from a changed edit is written with it: the unit weight from the total and the
        // quantity, the full box's weight from the box type; the delivery note itself cannot change.
        QList<LoadedRow::Edit> edits = storedEdits(true);
        const auto changedColumn = [&](const QString &column) {
            return std::any_of(edits.cbegin(), edits.cend(), [&](const LoadedRow::Edit &e) {
                return e.column == column && LoadedRow::changed(m_loaded, e);
            });
        };
        const bool unitChanged =
            changedColumn(QStringLiteral("合计重量")) || changedColumn(QStringLiteral("产品数量"));
        const bool boxChanged = changedColumn(QStringLiteral("箱子型号"));
        if (unitChanged)
            edits.append(LoadedRow::edit(QStringLiteral("单件重量"), QStringLiteral("单件重量"), *unit,
                                         unit->toDouble(), LoadedRow::Kind::Number));
        if (boxChanged)
            edits.append(LoadedRow::edit(QStringLiteral("整箱重量"), QStringLiteral("整箱重量"),
                                         QString::number(boxWeight), boxWeight, LoadedRow::Kind::Number));
        saveLoadedRow(key, edits);
        relist();
        return;
    }
    Values values = storedValues(false);
    values.append({QStringLiteral("单件重量"), unit->toDouble()});
    values.append({QStringLiteral("订单号"), parts.orderNo});
    values.append({QStringLiteral("箱号"), parts.boxNo});
    values.append({QStringLiteral("整箱重量"), boxWeight});
    saved(FormStatements::exec(insertStatement(m_member, values)), true);
    relist();
}

void BoxListForm::saved(int changed, bool inserted)
{
    if (!wrote(changed))
        return;
    m_saved = true;
    WriteOperateLog(inserted ? OperateLogType::RowAdded : OperateLogType::RowChanged, QString());
    if (m_member.scan())
        ui->Label_status->clear();
}

// --- the scanner ---

// A refused label stays in its edit, selected, so the next scan replaces it.
void BoxListForm::scanned(QLineEdit *line, const QString &problem)
{
    m_refused = true;
    warn(problem, line);
    line->selectAll();
}

bool BoxListForm::convertLabel(QLineEdit *line, const QString &what, const QString &wrongPrefix)
{
    const BoxLabel::Reading reading =
        BoxLabel::readLabel(line->text(), BoxLabel::BoxLabelPrefix(), what, wrongPrefix);
    if (!reading.note) {
        scanned(line, reading.problem);
        return false;
    }
    line->setText(*reading.note);
    return true;
}

void BoxListForm::saveStandardBoxScan()
{
    QLineEdit *label = edit(QStringLiteral("suiEdit4"));
    const QString text = label->text().trimmed();
    if (text.isEmpty())
        return;
    // After a refused label the operator who missed the warning scans the next turnover box, whose
    // number is far shorter than any label: it is the box the next standard label goes into.
    if (m_refused && text.size() <= edit(QStringLiteral("suiEdit2"))->maxLength()) {
        edit(QStringLiteral("suiEdit2"))->setText(text);
        label->clear();
        label->setFocus();
        return;
    }
    if (!convertLabel(label, QStringLiteral("标准箱箱号"),
                      QStringLiteral("标准箱箱号扫描输入错，请重新输入!")))
        return;
    save();
    if (m_saved)
        addRecord();
}

void BoxListForm::takeBoxLabel()
{
    QLineEdit *box = edit(QStringLiteral("suiEdit2"));
    const bool label = box->text().trimmed().size() > BoxLabel::PlainLength;
    if (label && !convertLabel(box, QStringLiteral("箱号"), QStringLiteral("箱号扫描输入错，请重新输入!")))
        return;
    // After a refused box label the next short scan is that box's product code, not a box number: it
    // is not stored, and the warning stays until a box label is read.
    if (!label && m_refused) {
        box->selectAll();
        QApplication::beep();
        return;
    }
    m_refused = false;
    ui->Label_status->clear();
    // The next scan replaces what a clicked row left there.
    edit(QStringLiteral("suiEdit4"))->setFocus();
    edit(QStringLiteral("suiEdit4"))->selectAll();
}

void BoxListForm::saveProductScan()
{
    if (edit(QStringLiteral("suiEdit4"))->text().trimmed().isEmpty())
        return;
    save();
    if (m_saved)
        addRecord();
}

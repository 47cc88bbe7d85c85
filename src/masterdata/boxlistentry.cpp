// Entry on the box-check list forms: Enter, 添加, a clicked row loaded, 保存, 删除, and what the scanner's
// Enter does on the two scan forms.
#include "masterdata/boxlistform.h"

#include "ui_boxlistform.h"

#include "frame/datamodule.h"
#include "frame/mdpublic.h"
#include "frame/numbertext.h"
#include "frame/sharedstate.h"
#include "masterdata/boxchecktables.h"
#include "masterdata/boxlabel.h"
#include "masterdata/entrylimits.h"
#include "masterdata/formstatements.h"
#include "platform/apperror.h"
#include "platform/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "weighing/records/ticketnumbering.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

using namespace BoxList;

namespace {
const QString KCaption = QStringLiteral("信息提示");

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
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

bool BoxListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QString name = watched->objectName();
            if (m_controls.contains(name)) {
                enterIn(name);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- a clicked row ---

QString BoxListForm::listed(int row, const QString &column, bool *found)
{
    WindowedListModel *list = m_list;
    const int index = list->record().indexOf(column);
    *found = index >= 0;
    if (index < 0) {
        MessageLayer::error(this, KCaption,
                            QStringLiteral("qryOpenDs: Field '") + column + QStringLiteral("' not found"));
        return {};
    }
    return list->index(row, index).data().toString().trimmed();
}

void BoxListForm::loadClickedRow(int row)
{
    bool found = false;
    const QString key = listed(row, m_member.keyColumn, &found);
    if (!found || key.isEmpty())
        return;
    QVariant second;
    if (m_member.kind == Kind::Shipment) {
        second = listed(row, QStringLiteral("产品编号"), &found);
        if (!found)
            return;
    }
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
    if (key.isEmpty()) {
        inform(m_member.noneChosen);
        return;
    }
    const QString named = valueOf(m_member.askEdit);
    if (!MessageLayer::question(this, KCaption, QStringLiteral("您确定要删除“") + named + m_member.askSuffix))
        return;
    const int deleted = FormStatements::exec(deleteStatement(m_member, keyValue(m_member, key)));
    if (deleted < 0) {
        FormStatements::deleteFailed(this);
        return;
    }
    relistWindow();
    clearEdits({});
    if (m_member.resetsPeriodOnDelete) {
        ui->dtpDateFr->setDate(QDate::currentDate());
        ui->dtpDateTo->setDate(QDate::currentDate());
    }
    if (deleted == 0)
        FormStatements::nothingDeleted(this);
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
    // What the column cannot hold is refused by name before anything is written.
    const EntryLimits::ColumnLengths limits =
        EntryLimits::columnLengths(DM().mainConnect(), m_member.storeTable);
    QStringList columns;
    QStringList texts;
    QList<const Edit *> named;
    for (const Edit &e : m_member.edits)
        if (!e.store.isEmpty() && e.kind != EditKind::Number && e.kind != EditKind::Digits) {
            columns << e.store;
            texts << valueOf(e.name).trimmed();
            named << &e;
        }
    if (const std::optional<int> tooLong = EntryLimits::firstTooLong(limits, columns, texts)) {
        QString name = named.at(*tooLong)->label;
        if (name.endsWith(QStringLiteral("：")))
            name.chop(1);
        warn(
            EntryLimits::tooLongMessage(name, limits.lengths.value(columns.at(*tooLong)), limits.countsBytes),
            m_controls.value(named.at(*tooLong)->name));
        return false;
    }
    return true;
}

Values BoxListForm::storedValues(bool changing) const
{
    Values values;
    for (const Edit &e : m_member.edits) {
        // A change never writes the stored key: the clicked row keeps it.
        if (e.store.isEmpty() || (changing && e.store == m_member.storeKey))
            continue;
        const QString text = valueOf(e.name).trimmed();
        if (e.kind == EditKind::Number)
            values.append({e.store, text.toDouble()});
        else if (e.kind == EditKind::Digits)
            values.append({e.store, text.toLongLong()});
        else if (m_member.kind == Kind::BoxCheck && e.store == QStringLiteral("数量"))
            values.append({e.store, quantityValue(text)});
        else
            values.append({e.store, text});
    }
    if (m_member.period) {
        values.append({m_member.storeFrom, ui->dtpDateFr->date().toString(QStringLiteral("yyyy-MM-dd"))});
        values.append({m_member.storeTo, ui->dtpDateTo->date().toString(QStringLiteral("yyyy-MM-dd"))});
    }
    if (!m_member.operatorColumn.isEmpty())
        values.append({m_member.operatorColumn, Shared().CurOpNo});
    if (!m_member.dateColumn.isEmpty())
        values.append({m_member.dateColumn, today()});
    return values;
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
    const Values values = storedValues(changing);
    const BoundStatement statement = changing ? updateStatement(m_member, values, keyValue(m_member, key))
                                              : insertStatement(m_member, values);
    saved(FormStatements::exec(statement), !changing);
    relistWindow();
}

// A scan is one transaction: the look-up of the box's open pairing, the row and its log row are stored
// together or not at all, and the write lock is taken first, waiting for another station as a save does.
// The list then takes the new row without counting the table again.
void BoxListForm::saveScan(const QString &key)
{
    const bool changing = !key.isEmpty();
    const QString failedText = QStringLiteral("保存失败，数据没有写入数据库！");
    ReservingTransaction transaction(DM().mainConnect());
    QString error;
    if (!transaction.begin(&error)) {
        warn(failedText + error, nullptr);
        return;
    }
    bool replaced = false;
    int changed = -1;
    if (!changing && m_member.kind == Kind::Sweep) {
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
        const Values values = storedValues(changing);
        changed = FormStatements::exec(changing ? updateStatement(m_member, values, keyValue(m_member, key))
                                                : insertStatement(m_member, values));
        // The log row belongs to the scan: without it the scan is not stored either.
        if (changed > 0 &&
            !WriteOperateLog(changing ? QStringLiteral("0410") : QStringLiteral("0409"), QString()))
            changed = -1;
    }
    if (changed > 0 && transaction.commit(&error)) {
        m_saved = true;
        ui->Label_status->clear();
        listStoredScan(!changing && !replaced);
        return;
    }
    transaction.rollback();
    if (changed == 0 && replaced)
        return;
    if (changed == 0)
        warn(QStringLiteral("对不起，数据库中没有找到要修改的记录，数据没有保存！"), nullptr);
    else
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
    Values values = storedValues(changing);
    values.append({QStringLiteral("单件重量"), unit->toDouble()});
    values.append({QStringLiteral("订单号"), parts.orderNo});
    values.append({QStringLiteral("箱号"), parts.boxNo});
    values.append({QStringLiteral("整箱重量"), boxWeight});
    const BoundStatement statement =
        changing ? updateStatement(m_member, values, key, edit(QStringLiteral("suiEdit10"))->text().trimmed())
                 : insertStatement(m_member, values);
    saved(FormStatements::exec(statement), !changing);
    relist();
}

void BoxListForm::saved(int changed, bool inserted)
{
    if (changed < 0) {
        warn(QStringLiteral("保存失败，数据没有写入数据库！"), nullptr);
        return;
    }
    if (changed == 0) {
        warn(QStringLiteral("对不起，数据库中没有找到要修改的记录，数据没有保存！"), nullptr);
        return;
    }
    m_saved = true;
    WriteOperateLog(inserted ? QStringLiteral("0409") : QStringLiteral("0410"), QString());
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

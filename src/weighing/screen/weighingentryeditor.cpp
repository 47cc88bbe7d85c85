// The entry being weighed on the weighing screen: 新增 and 取消, the plate look-up, the moves from
// field to field, type-ahead, the click guards and the number rule of the entry's fields. The entry's
// state between those steps (which plate was looked up, which stored tare it brought) lives here.
#include "weighing/screen/weighingentryeditor.h"

#include "frame/datamodule.h"
#include "frame/edition.h"
#include "frame/listbuilders.h"
#include "frame/mdpublic.h"
#include "frame/rightcodes.h"
#include "frame/rights.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/records/entryfields.h"
#include "weighing/records/platelookup.h"
#include "weighing/records/recordlist.h"
#include "weighing/records/screensettings.h"
#include "weighing/records/ticketnumbering.h"
#include "weighing/screen/entryboundary.h"
#include "weighing/screen/numberfields.h"
#include "weighing/screen/ticketcommands.h"
#include "weighing/screen/todayslist.h"
#include "weighing/screen/weighingactions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace {

// The weights an operator with the right types; 净重 and 结果重量 are worked out and take no typing.
const QStringList kWeightFields = {QStringLiteral("db_maozhong"), QStringLiteral("db_pizhong"),
                                   QStringLiteral("db_baozhuang"), QStringLiteral("db_lingkou")};
// Enter in these fields moves on after the record column each one fills.
const QMap<QString, QString> kEnterColumns = {{QStringLiteral("db_maozhong"), QStringLiteral("毛重")},
                                              {QStringLiteral("db_baozhuang"), QStringLiteral("包装物重量")},
                                              {QStringLiteral("db_lingkou"), QStringLiteral("另扣量")},
                                              {QStringLiteral("db_jieshu"), QStringLiteral("件数")},
                                              {QStringLiteral("db_danjia"), QStringLiteral("单价")},
                                              {QStringLiteral("db_jine"), QStringLiteral("金额")},
                                              {QStringLiteral("db_yangben"), QStringLiteral("样本重量")},
                                              {QStringLiteral("db_ybsl"), QStringLiteral("样本数量")},
                                              {QStringLiteral("db_hwzl"), QStringLiteral("货物重量")},
                                              {QStringLiteral("db_hwsl"), QStringLiteral("货物数量")}};
// The fields that the column dictionary's next-field names (tzm) can send the focus to.
const QMap<QString, QString> kFocusTargets = {{QStringLiteral("品名"), QStringLiteral("db_pinming")},
                                              {QStringLiteral("车号"), QStringLiteral("db_biahao")},
                                              {QStringLiteral("规格"), QStringLiteral("db_guige")},
                                              {QStringLiteral("毛重"), QStringLiteral("db_maozhong")},
                                              {QStringLiteral("皮重"), QStringLiteral("db_pizhong")},
                                              {QStringLiteral("包装物重量"), QStringLiteral("db_baozhuang")},
                                              {QStringLiteral("另扣量"), QStringLiteral("db_lingkou")},
                                              {QStringLiteral("件数"), QStringLiteral("db_jieshu")},
                                              {QStringLiteral("单价"), QStringLiteral("db_danjia")},
                                              {QStringLiteral("金额"), QStringLiteral("db_jine")},
                                              {QStringLiteral("样本重量"), QStringLiteral("db_yangben")},
                                              {QStringLiteral("样本数量"), QStringLiteral("db_ybsl")},
                                              {QStringLiteral("单件重量"), QStringLiteral("db_djzl")},
                                              {QStringLiteral("货物重量"), QStringLiteral("db_hwzl")},
                                              {QStringLiteral("货物数量"), QStringLiteral("db_hwsl")},
                                              {QStringLiteral("批号"), QStringLiteral("db_pihao")},
                                              {QStringLiteral("供货单位"), QStringLiteral("db_ghdw")},
                                              {QStringLiteral("钢号"), QStringLiteral("db_ganghao")},
                                              {QStringLiteral("货位"), QStringLiteral("db_howei")},
                                              {QStringLiteral("提货单位"), QStringLiteral("db_thdw")},
                                              {QStringLiteral("执行标准"), QStringLiteral("db_zxbz")},
                                              {QStringLiteral("备注"), QStringLiteral("db_beizu")}};

// Enter in these fields first resolves what was typed among a dictionary's codes and mnemonics.
struct TypeAheadField
{
    const char *control; // where Enter is pressed
    const char *target;  // the field whose text is looked up and written
    const char *table;
    const char *codeColumn;
    const char *secondColumn;
    const char *resultColumn;
    const char *picker;
    const char *nextAfter;
    bool takesResult; // a found name replaces the typed text
};
const TypeAheadField kTypeAhead[] = {
    {"db_pizhong", "db_pizhong", "Dict_pz", "编号", "编号", "皮重", "bt_pizhong", "皮重", false},
    {"db_djzl", "db_djzl", "Dict_HWName", "编码", "助记符", "品名", "bt_djzl", "单件重量", false},
    {"db_thdw1", "db_thdw", "Dict_THName", "单位编码", "助记符", "提货单位", "bt_thdw", "提货单位", false},
    {"db_pihao1", "db_pihao", "Dict_WHName", "编码", "助记符", "运货单位", "bt_pihao", "批号", true},
    {"db_pihao", "db_pihao", "Dict_WHName", "编码", "助记符", "运货单位", "bt_pihao", "批号", true},
};

const QString kPlateMissing = QStringLiteral("车号不能为空，请输入!");

} // namespace

WeighingEntryEditor::WeighingEntryEditor(const EntryControls &fields, Parts parts)
    : QObject(fields.root()), m_screen(fields.root()), m_fields(fields), m_parts(std::move(parts))
{
    const auto find = [this](auto *&control, const char *name) { findControl(m_screen, control, name); };
    find(m_plate, "db_biahao");
    find(m_gross, "db_maozhong");
    find(m_tare, "db_pizhong");
    find(m_unitPrice, "db_danjia");
    find(m_amount, "db_jine");
    find(m_loadedTicket, "Edit42");
    find(m_ticketNo, "db_by10");
    find(m_deleteButton, "ToolButton6");
    find(m_tareEveryWeighing, "CheckBox1");
}

void WeighingEntryEditor::newEntry(bool afterSave)
{
    m_parts.list.setToWeighingRecords(afterSave);
    m_fields.clear(EntryFields::controlsWith(EntryFields::Cleared));
    for (const QString &control : EntryFields::controlsWith(EntryFields::Zeroed))
        m_fields.setText(control, QStringLiteral("0"));
    const bool keepDescriptions = m_parts.settings.keepDescriptions;
    if (!keepDescriptions)
        m_fields.clear(EntryFields::controlsWith(EntryFields::Described));
    // A plan order is chosen afresh for every vehicle; nothing of the last one's progress carries over.
    m_parts.weighing.detachPlan(keepDescriptions ? WeighingActions::TaskField::Keep
                                                 : WeighingActions::TaskField::Clear);
    m_plateLookedUp = false;
    m_storedTareShown.clear();

    if (!editionTraits().newEntryGuardsAllWeights) {
        // One right only: 毛重 and 皮重 follow 101; 删除 stays visible (it tests its rights itself) and
        // the other weight fields keep how the screen started them.
        const bool grossAndTare = HasFunctionRight(FunctionRight::EnterWeights);
        m_gross->setReadOnly(!grossAndTare);
        m_tare->setReadOnly(!grossAndTare);
        m_plate->setFocus();
        return;
    }
    m_deleteButton->setVisible(HasFunctionRight(FunctionRight::DeleteRecord));
    const bool weightsEditable = HasFunctionRight(FunctionRight::EditRecordWeights);
    for (const QString &name : kWeightFields)
        m_fields.edit(name)->setReadOnly(!weightsEditable);
    m_plate->setFocus();
}

void WeighingEntryEditor::cancel()
{
    m_fields.clear(EntryFields::controlsWith(EntryFields::Cleared));
    m_fields.clear(EntryFields::controlsWith(EntryFields::Described));
    for (const QString &control : EntryFields::controlsWith(EntryFields::Zeroed))
        m_fields.setText(control, QStringLiteral("0"));
    m_parts.weighing.detachPlan();
    m_plateLookedUp = false;
    m_storedTareShown.clear();
}

void WeighingEntryEditor::plateLeft()
{
    // Enter has looked this plate up already and moved the focus on: leaving the field then is no change.
    if (m_plateLookedUp && m_plate->currentText().trimmed() == m_lookedUpPlate)
        return;
    plateLookUp(false);
}

bool WeighingEntryEditor::lookUpChangedPlate()
{
    const QString plate = m_plate->currentText().trimmed();
    if (plate.isEmpty() || (m_plateLookedUp && plate == m_lookedUpPlate))
        return false;
    plateLookUp(false);
    return true;
}

bool WeighingEntryEditor::plateEntered() const
{
    const QString plate = m_plate->currentText().trimmed();
    return m_plateLookedUp && !plate.isEmpty() && plate == m_lookedUpPlate;
}

void WeighingEntryEditor::plateLookUp(bool fromEnter)
{
    ++m_plateLookUps;
    m_parts.list.setToWeighingRecords();
    const QString plate = m_plate->currentText().trimmed();
    const WeighingScreenSettings &w = m_parts.settings;
    const bool plateChanged = !m_plateLookedUp || plate != m_lookedUpPlate;
    m_plateLookedUp = true;
    m_lookedUpPlate = plate;
    // A stored tare belongs to the plate it was read for; one typed or taken since stays.
    if (plateChanged && !m_storedTareShown.isEmpty() && m_tare->text() == m_storedTareShown)
        m_tare->clear();
    m_storedTareShown.clear();
    bool secondPass = false;
    if (fromEnter || !plate.isEmpty()) {
        try {
            if (w.passes == WeighingScreenSettings::Passes::One) {
                m_parts.weighing.startFreshRecord();
                if (const std::optional<QString> tare = PlateLookup::readStoredTare(plate)) {
                    m_tare->setText(*tare);
                    m_storedTareShown = *tare;
                }
                m_gross->clear();
            } else if (w.passes == WeighingScreenSettings::Passes::Two) {
                m_amount->clear();
                m_unitPrice->clear();
                if (!editionTraits().listKeepsChosenOrder)
                    m_parts.list.source().descending = true;
                PlateLookup::selectPlate(plate, &m_parts.list.source());
                PlateLookup::NewestRecord newest;
                try {
                    newest = PlateLookup::readNewestRecord(plate);
                } catch (const DbError &e) {
                    // The entry goes on as a first pass.
                    MessageLayer::showMessage(m_screen, e.message());
                }
                if (newest.outcome != PlateLookup::Outcome::Incomplete)
                    m_parts.weighing.startFreshRecord();
                switch (newest.outcome) {
                case PlateLookup::Outcome::NoRecord:
                    if (m_tareEveryWeighing->isChecked()) {
                        m_fields.clear({QStringLiteral("db_maozhong"), QStringLiteral("db_pizhong"),
                                        QStringLiteral("Edit42"), QStringLiteral("db_jhdh")});
                    } else {
                        m_storedTareShown = PlateLookup::readStoredTare(plate).value_or(QString());
                        m_tare->setText(m_storedTareShown);
                    }
                    break;
                case PlateLookup::Outcome::Complete:
                    m_fields.clear({QStringLiteral("db_maozhong"), QStringLiteral("db_pizhong"),
                                    QStringLiteral("Edit42")});
                    break;
                case PlateLookup::Outcome::Incomplete:
                    for (const auto &[control, column] : PlateLookup::secondPassFields())
                        m_fields.setText(control, EntryBoundary::recordText(newest.record.value(column)));
                    // A first pass has no net weight and stores its price as 0: that is no price of the
                    // vehicle's, and the amount follows the station's price.
                    if (EntryBoundary::numberOf(m_unitPrice->text(), FixedPoint::ColumnDecimals)
                            .value_or(FixedPoint())
                            .isZero())
                        m_unitPrice->clear();
                    m_parts.weighing.rememberLoadedRecord(newest.record);
                    m_parts.weighing.attachLoadedPlan();
                    secondPass = true;
                    break;
                }
            }
        } catch (const DbError &e) {
            MessageLayer::showMessage(m_screen, e.message());
        }
    }
    // A plan is chosen afresh for every vehicle; the second pass keeps the one its first pass chose,
    // so that the pass that completes the weight credits it.
    if (!secondPass)
        m_parts.weighing.detachPlan();
    // A loaded record brings its plate as stored (another case, say): that is the plate looked up.
    m_lookedUpPlate = m_plate->currentText().trimmed();
    if (fromEnter && m_gross->isVisibleTo(m_screen))
        m_gross->setFocus();
    showTicketNumber();
}

QString WeighingEntryEditor::ticketNumberPreview()
{
    try {
        return TicketNumberPreview();
    } catch (const DbError &e) {
        MessageLayer::showMessage(m_screen, e.message());
        return {};
    }
}

void WeighingEntryEditor::showTicketNumber()
{
    QString ticket = m_loadedTicket->text();
    if (ticket.isEmpty() && !m_plate->currentText().trimmed().isEmpty())
        ticket = ticketNumberPreview();
    m_parts.tickets.current = ticket;
    m_ticketNo->setText(ticket);
    m_parts.tickets.lastSaved = ticket;
}

void WeighingEntryEditor::focusNextField(const QString &name)
{
    QSqlQuery query(DM().mainConnect());
    QStringList next;
    try {
        if (!OpenQueryOrTell(query,
                             QStringLiteral("select jdywmc,jdzwmc,tzm from dict_sz where bm=? and jdywmc=?"),
                             {QStringLiteral("DICT_CZJL"), name}))
            return;
        while (query.next())
            next << query.value(2).toString().trimmed();
    } catch (const DbError &e) {
        MessageLayer::showMessage(m_screen, e.message());
    }
    query.finish();
    if (next.size() != 1)
        return;
    QWidget *target = m_screen->findChild<QWidget *>(kFocusTargets.value(next.first()));
    if (target && !kFocusTargets.value(next.first()).isEmpty() && target->isVisibleTo(m_screen))
        target->setFocus();
}

void WeighingEntryEditor::advanceFromField(const QString &control)
{
    if (control == QLatin1String("db_biahao")) {
        plateLookUp(true);
    } else if (control == QLatin1String("Edit301")) {
        if (QWidget *goods = m_screen->findChild<QWidget *>(QStringLiteral("db_pinming")))
            goods->setFocus();
    } else if (kEnterColumns.contains(control)) {
        focusNextField(kEnterColumns.value(control));
    } else if (!editionTraits().dropDownLists && ownsCompanionEnter(control)) {
        // Without the companion edits the field runs their Enter handling itself.
        typeAhead(control + QLatin1Char('1'));
    } else if (!m_parts.pickerEnter(control)) {
        typeAhead(control);
    }
}

bool WeighingEntryEditor::ownsCompanionEnter(const QString &control)
{
    const QString companion = control + QLatin1Char('1');
    for (const TypeAheadField &f : kTypeAhead) {
        if (companion == QLatin1String(f.control))
            return true;
    }
    return false;
}

void WeighingEntryEditor::typeAhead(const QString &control)
{
    for (const TypeAheadField &f : kTypeAhead) {
        if (control != QLatin1String(f.control))
            continue;
        if (!m_parts.settings.typeAhead)
            return;
        const QString target = QString::fromUtf8(f.target);
        QString found;
        try {
            found = LookupByTwoLikes(QString::fromUtf8(f.table), QString::fromUtf8(f.codeColumn),
                                     QString::fromUtf8(f.resultColumn), m_fields.text(target),
                                     QString::fromUtf8(f.secondColumn), m_fields.text(target));
        } catch (const DbError &e) {
            MessageLayer::showMessage(m_screen, e.message());
            return;
        }
        const bool single = found != QLatin1String("-1") && found != QLatin1String("0");
        if (single && f.takesResult) {
            m_fields.setText(target, found);
        } else if (found == QLatin1String("-1") || (!single && f.takesResult)) {
            m_fields.setText(target, QString());
            if (QAbstractButton *picker = m_screen->findChild<QAbstractButton *>(QString::fromUtf8(f.picker));
                picker && picker->isVisibleTo(m_screen))
                picker->click();
        }
        focusNextField(QString::fromUtf8(f.nextAfter));
        return;
    }
}

bool WeighingEntryEditor::guardEmptyPlate()
{
    if (!m_plate->currentText().isEmpty())
        return false;
    MessageLayer::showMessage(m_screen, kPlateMissing);
    m_plate->setFocus();
    return true;
}

bool WeighingEntryEditor::refuseNumberEntry(const QString &control, const QLineEdit *field, QEvent *event)
{
    if (!field || field->isReadOnly() || !NumberFields::isNumberField(control))
        return false;
    const QString refusal = NumberFields::refusal(control, NumberFields::enteredBy(field, event));
    if (refusal.isEmpty())
        return false;
    MessageLayer::showMessage(m_screen, refusal);
    return true;
}

void WeighingEntryEditor::fieldFocused(const QString &control)
{
    m_keyUpText = m_fields.text(control);
}

bool WeighingEntryEditor::keyUpChangedText(const QString &control, const QWidget *field)
{
    const auto *edit = qobject_cast<const QLineEdit *>(field);
    if (edit && edit->isReadOnly())
        return false;
    const QString now = m_fields.text(control);
    if (now == m_keyUpText)
        return false;
    m_keyUpText = now;
    return true;
}

bool WeighingEntryEditor::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return QObject::eventFilter(watched, event);
    // A combo box's line edit acts for the combo box, but only for the mouse: its key and focus events
    // reach the combo box's filter and are handled there, once.
    QString name = widget->objectName();
    const auto *owner = qobject_cast<QComboBox *>(widget->parentWidget());
    const bool innerEdit = owner && owner->lineEdit() == widget;
    if (innerEdit) {
        name = owner->objectName();
        if (event->type() != QEvent::MouseButtonPress)
            return QObject::eventFilter(watched, event);
    }

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            advanceFromField(name);
            emit fieldLeft(name);
            return true;
        }
        const auto *field = qobject_cast<QLineEdit *>(widget);
        if (field && field->isReadOnly())
            break;
        if (refuseNumberEntry(name, field, event))
            return true;
        break;
    }
    case QEvent::InputMethod:
        if (refuseNumberEntry(name, qobject_cast<QLineEdit *>(widget), event))
            return true;
        break;
    case QEvent::FocusIn:
        fieldFocused(name);
        break;
    case QEvent::KeyRelease:
        // Only a change of the text recomputes: a key that typed nothing, or any key in a read-only
        // field, leaves the entry (and the kept price) as it is.
        if (keyUpChangedText(name, widget))
            emit fieldKeyUp(name);
        break;
    case QEvent::FocusOut: {
        // A popup or another window takes the focus for a while: the operator is still in the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        if (name == QLatin1String("db_biahao"))
            plateLeft();
        else
            emit fieldLeft(name);
        break;
    }
    case QEvent::MouseButtonPress:
        if (qobject_cast<QLabel *>(widget)) {
            emit captionClicked(name);
        } else if (name == QLatin1String("db_maozhong") || name == QLatin1String("db_jhdh") ||
                   name == QLatin1String("db_pizhong") || name == QLatin1String("db_lingkou")) {
            if (guardEmptyPlate())
                return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

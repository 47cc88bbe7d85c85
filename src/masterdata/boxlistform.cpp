/*
 * Builds one box-check list form from a Member description: a label and control for each edit, the
 * optional period and switch panels, and the list with its toolbar handlers. Controls are found by
 * object name through m_controls, so valueOf and setValue treat line edits, combos and the radio
 * pair alike. m_source holds the list's selection, and relistWindow keeps m_wholeList and
 * m_tableCount in step with it so that stored scans can join the list without it being counted
 * again. The scan forms report problems on the status line instead of in a message box.
 */
#include "masterdata/boxlistform.h"

#include "ui_boxlistform.h"

#include "frame/forms/columnchooserform.h"
#include "frame/forms/conditiongridform.h"
#include "frame/forms/enterkeynavigate.h"
#include "frame/forms/modalrunner.h"
#include "frame/mdpublic.h"
#include "masterdata/boximportform.h"
#include "masterdata/boxlabel.h"
#include "masterdata/entrylimits.h"
#include "masterdata/formstatements.h"
#include "platform/apperror.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>

using namespace BoxList;

namespace {
const QString KCaption = QStringLiteral("信息提示");
// The date edits go into m_controls under these names, so they are found the same way as the
// generated edits.
const QString KFrom = QStringLiteral("dtpDateFr");
const QString KTo = QStringLiteral("dtpDateTo");

// Digits, Backspace and Enter only; anything else is refused with a message.
class DigitsOnly : public QObject
{
public:
    using QObject::QObject;
    // Returning false passes the key on, and true swallows it. Keys with no text (modifiers,
    // arrows) and control characters such as Tab pass. A digit passes only if it is ASCII, so
    // full-width digits are refused.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // `text.isEmpty()` is tested first, so `text.at(0)` is only read from non-empty text.
        if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter ||
            (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 0x80) ||
            text.at(0).unicode() < 0x20)
            return false;
        MessageLayer::showMessage(qobject_cast<QWidget *>(watched), QStringLiteral("此处只能输入数字"));
        return true;
    }
};
} // namespace

BoxListForm::BoxListForm(const Member &member, QWidget *parent)
    : RecordListForm(KCaption, parent), m_member(member), ui(std::make_unique<Ui::BoxListForm>())
{
    // The date edits must be in m_controls before buildEdits, because later lookups by name expect
    // them there.
    ui->setupUi(this);
    setObjectName(member.objectName());
    setWindowTitle(member.caption);
    setCentredOnResize(true);
    ui->ToolButton2->hide();
    ui->ToolButton3->setVisible(member.import.has_value());
    ui->ToolButton3->setText(member.importCaption);
    ui->PeriodPanel->setVisible(member.period);
    ui->Cbqy->setVisible(!member.switchCode.isEmpty());
    ui->Cbqy->setEnabled(member.switchEditable);
    ui->suiPanel1->setVisible(member.kind == Kind::Sweep);
    ui->Label_status->setVisible(member.scan());
    m_controls.insert(KFrom, ui->dtpDateFr);
    m_controls.insert(KTo, ui->dtpDateTo);
    ui->dtpDateFr->installEventFilter(this);
    ui->dtpDateTo->installEventFilter(this);
    buildEdits();

    // The slot order follows the list's toolbar buttons. ToolButton3 is bound separately to the
    // import.
    attachList<BoxListForm>(this, ui->suiDBGrid1,
                            {&QDialog::accept, &BoxListForm::refreshList, &BoxListForm::findRecords,
                             &BoxListForm::chooseColumns, &BoxListForm::addRecord, nullptr,
                             &BoxListForm::deleteRecord, &BoxListForm::save});
    bindHandlers<BoxListForm>(this, {{"ToolButton3", &BoxListForm::importFile}});
    connect(ui->Cbqy, &QCheckBox::clicked, this, &BoxListForm::storeSwitch);
    // Only the sweep form shows a count. It is refreshed when the list is reopened and when the
    // current row moves.
    if (member.kind == Kind::Sweep) {
        connect(list(), &QAbstractItemModel::modelReset, this, &BoxListForm::showCount);
        connect(ui->suiDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &BoxListForm::showCount);
    }

    // The navigator is installed after the edits are built. Every generated edit and combo is
    // exempt from it and carries this form's own event filter instead.
    EnterKeyNavigator::install(this);
    setUpList();
    centre();
}

BoxListForm::~BoxListForm() = default;

// Each edit gets one grid row, with its label in column 0 and its control in column 1. Hidden
// edits get no row.
void BoxListForm::buildEdits()
{
    int row = 0;
    for (const Edit &e : m_member.edits) {
        auto *label = new QLabel(e.label, this);
        label->setObjectName(QStringLiteral("Label_") + e.name);
        ui->Panel2->addWidget(label, row, 0);
        QWidget *control = nullptr;
        if (e.kind == EditKind::Radio) {
            auto *box = new QWidget(this);
            auto *layout = new QHBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            // m_absolute and m_percent are the form's single radio pair. Absolute is checked at
            // first, and clearEdits checks it again.
            m_absolute = new QRadioButton(QStringLiteral("差异重量绝对值"), box);
            m_absolute->setObjectName(QStringLiteral("RadioButton1"));
            m_percent = new QRadioButton(QStringLiteral("百分比"), box);
            m_percent->setObjectName(QStringLiteral("RadioButton2"));
            m_absolute->setChecked(true);
            layout->addWidget(m_absolute);
            layout->addWidget(m_percent);
            control = box;
        } else if (e.kind == EditKind::Combo) {
            auto *combo = new QComboBox(this);
            combo->setEditable(true);
            combo->setObjectName(e.name);
            combo->installEventFilter(this);
            EnterKeyNavigator::setExempt(combo);
            control = combo;
        } else {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(e.name);
            if (e.maxLength > 0)
                edit->setMaxLength(e.maxLength);
            if (e.kind == EditKind::Display)
                edit->setEnabled(false);
            if (e.kind == EditKind::Number)
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("-?\\d{0,8}(\\.\\d{0,4})?")), edit));
            if (e.kind == EditKind::Digits)
                edit->installEventFilter(new DigitsOnly(edit));
            edit->installEventFilter(this);
            EnterKeyNavigator::setExempt(edit);
            control = edit;
        }
        m_controls.insert(e.name, control);
        ui->Panel2->addWidget(control, row++, 1);
    }
    // Hidden edits are in m_controls so edit() and clearEdits find them, but they are never shown.
    for (const QString &name : m_member.hidden) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->hide();
        m_controls.insert(name, edit);
    }
    // The box-check quantity starts at 1.
    if (m_member.kind == Kind::BoxCheck)
        edit(QStringLiteral("suiEdit5"))->setText(QStringLiteral("1"));
    // The name is filled while the source is typed, not only on Enter.
    if (m_member.nameFill)
        connect(edit(m_member.nameFill->source), &QLineEdit::textChanged, this, &BoxListForm::fillName);
}

QLineEdit *BoxListForm::edit(const QString &name) const
{
    // Null when the name is unknown or the control is not a line edit (a combo or the radio box).
    return qobject_cast<QLineEdit *>(m_controls.value(name));
}

QComboBox *BoxListForm::combo(const QString &name) const
{
    return qobject_cast<QComboBox *>(m_controls.value(name));
}

QDateEdit *BoxListForm::dateFrom() const
{
    return ui->dtpDateFr;
}
QDateEdit *BoxListForm::dateTo() const
{
    return ui->dtpDateTo;
}
QCheckBox *BoxListForm::switchBox() const
{
    return ui->Cbqy;
}
QLabel *BoxListForm::statusLine() const
{
    return ui->Label_status;
}
QLabel *BoxListForm::countPanel() const
{
    return ui->suiPanel1;
}

QString BoxListForm::valueOf(const QString &name) const
{
    const Edit *e = m_member.edit(name);
    // The radio pair is stored as "W" (absolute) or "P" (percent).
    if (e && e->kind == EditKind::Radio)
        return m_absolute->isChecked() ? QStringLiteral("W") : QStringLiteral("P");
    if (QComboBox *c = combo(name))
        return c->currentText();
    if (QLineEdit *line = edit(name))
        return line->text();
    return QString();
}

void BoxListForm::setValue(const QString &name, const QString &text)
{
    const Edit *e = m_member.edit(name);
    if (e && e->kind == EditKind::Radio) {
        // Example: " w " checks the absolute button, while any other text, including empty text,
        // checks the percent button.
        const bool absolute = text.trimmed().compare(QLatin1String("W"), Qt::CaseInsensitive) == 0;
        (absolute ? m_absolute : m_percent)->setChecked(true);
    } else if (QComboBox *c = combo(name)) {
        c->setEditText(text);
    } else if (QLineEdit *line = edit(name)) {
        // The limit is 0 for a name not among the member's edits, such as a hidden edit.
        EntryLimits::showWhole(line, text, e ? e->maxLength : 0);
    }
}

void BoxListForm::warn(const QString &text, QWidget *focus)
{
    if (!m_member.scan()) {
        RecordListForm::warn(text, focus);
        return;
    }
    // A scanner keeps typing: a message box would swallow the next label, so the scan forms say it on
    // the form itself.
    ui->Label_status->setText(text);
    QApplication::beep();
    if (focus)
        focus->setFocus();
}

// --- creating and showing ---

void BoxListForm::setUpList()
{
    setUpSource(m_member.table, m_member.keyColumn);
    ui->dtpDateFr->setDate(QDate::currentDate());
    ui->dtpDateTo->setDate(QDate::currentDate());
    if (m_member.employeeChoices) {
        // Employee names fill the suiEdit4 combo in employee-number order. The edit text is then
        // cleared so no name is preselected.
        QSqlQuery *names = SelectInfo(QStringLiteral("select 姓名 from t_yzxm_t order by 员工编号"));
        while (names && names->next())
            combo(QStringLiteral("suiEdit4"))->addItem(names->value(0).toString().trimmed());
        if (names)
            names->finish();
        combo(QStringLiteral("suiEdit4"))->setEditText(QString());
    }
    // `where 1=2` lists no rows until a search or 刷新 sets another selection.
    if (m_member.opensEmpty)
        m_source.where = QStringLiteral(" where 1=2");
    if (m_member.period)
        relistWindow();
    else
        relist();
}

void BoxListForm::prepareOnShow()
{
    showSwitch();
    if (!m_member.showFocus.isEmpty())
        m_controls.value(m_member.showFocus)->setFocus();
    // The scan forms show up front that no company prefix is configured, before the first label is
    // refused for it.
    if (m_member.scan() && BoxLabel::BoxLabelPrefix().isEmpty())
        ui->Label_status->setText(BoxLabel::notConfiguredMessage());
}

void BoxListForm::showSwitch()
{
    if (m_member.switchCode.isEmpty())
        return;
    QSqlQuery *q =
        SelectInfo(QStringLiteral("select Infor from InforCode where Code=?"), {m_member.switchCode});
    if (q && q->next()) {
        // Only "1" means on. A missing row or failed read leaves the box checked.
        const bool on = q->value(0).toString().trimmed() == QLatin1String("1");
        ui->Cbqy->setChecked(on);
    } else {
        ui->Cbqy->setChecked(true);
    }
    if (q)
        q->finish();
    ui->Cbqy->setText(ui->Cbqy->isChecked() ? QStringLiteral("启用") : QStringLiteral("暂停"));
}

void BoxListForm::storeSwitch()
{
    if (!m_member.switchEditable)
        return;
    const bool on = ui->Cbqy->isChecked();
    // Stores "1" or "2". A negative result means the statement failed, and 0 means there is no row
    // with that code.
    const int changed =
        FormStatements::exec({QStringLiteral("update inforCode set infor=? where code=?"),
                              {on ? QStringLiteral("1") : QStringLiteral("2"), m_member.switchCode}});
    // The box shows what the database holds: a switch that was not stored goes back.
    if (changed <= 0) {
        ui->Cbqy->setChecked(!on);
        warn(changed < 0 ? FormStatements::saveFailedText()
                         : QStringLiteral("设置表中没有代码") + m_member.switchCode +
                               QStringLiteral("这一行，开关没有保存！"),
             nullptr);
    }
    ui->Cbqy->setText(ui->Cbqy->isChecked() ? QStringLiteral("启用") : QStringLiteral("暂停"));
}

// --- the list ---

void BoxListForm::relist()
{
    OpenCaptionedSelect(list(), m_source);
}

// A stored scan joins the list where the newest rows are; a list that shows another selection (the
// empty one the form opens with, a search's) is opened again on the whole table.
void BoxListForm::listStoredScan(bool inserted)
{
    WindowedListModel *list = this->list();
    // m_wholeList is empty whenever the last relistWindow had a where clause. A list opened on
    // anything else is relisted rather than extended.
    if (m_wholeList.isEmpty() || list->statement() != m_wholeList) {
        relistWindow();
    } else {
        // The cached count grows only if it is already known. An unknown count is read whole by
        // showCount.
        if (inserted && m_tableCount)
            ++*m_tableCount;
        // The new row goes in at the top of a descending list and at the end otherwise. A replaced
        // pairing adds no row.
        list->storedRows(m_source.descending ? 0 : list->rowCount(), inserted ? 1 : 0);
    }
    showNewest();
    showCount();
}

void BoxListForm::relistWindow()
{
    if (m_member.period) {
        const BoundStatement window =
            periodWindow(ui->dtpDateFr->date().toString(QStringLiteral("yyyy-MM-dd")),
                         ui->dtpDateTo->date().toString(QStringLiteral("yyyy-MM-dd")));
        m_source.where = window.sql;
        m_source.binds = window.binds;
    } else {
        m_source.where.clear();
        m_source.binds.clear();
    }
    // Resetting the count makes showCount read the table again after this relist.
    m_tableCount.reset();
    relist();
    // This runs after relist, so the statement recorded is the one just opened, and only when no
    // filter applies.
    m_wholeList = m_source.where.isEmpty() ? list()->statement() : QString();
}

// The scan just stored is the newest row: at the end of the list, or at its top once 刷新 has
// turned the order round.
void BoxListForm::showNewest()
{
    WindowedListModel *list = this->list();
    // An empty list has nothing to select.
    if (list->rowCount() == 0)
        return;
    const QModelIndex index = list->index(m_source.descending ? 0 : list->rowCount() - 1, 0);
    ui->suiDBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
    ui->suiDBGrid1->scrollTo(index);
}

// The table is counted when the form lists it anew (opening, 刷新, a deletion); the scans made here are
// added to that count as they are stored.
void BoxListForm::showCount()
{
    if (m_member.kind != Kind::Sweep)
        return;
    if (!m_tableCount) {
        try {
            // A failed count leaves the panel as it was and the count unknown, so the next call
            // tries again.
            m_tableCount = GetFirstFieldText(QStringLiteral(" SELECT count(*) as 合计  FROM t_boxsweep_t  "))
                               .toLongLong();
        } catch (const DbError &) {
            return;
        }
    }
    ui->suiPanel1->setText(QStringLiteral("合计:") + QString::number(*m_tableCount) + QStringLiteral("  条"));
}

void BoxListForm::refreshList()
{
    // 刷新 on a scan form drops a search's filter. The sweep form then lists newest first from that
    // point on.
    if (m_member.scan())
        m_source.where.clear();
    if (m_member.kind == Kind::Sweep)
        m_source.descending = true;
    relistWindow();
}

void BoxListForm::findRecords()
{
    if (m_member.find == Find::ConditionGrid) {
        // The grid lists the weighing records into this form's grid; the form's own list stays its own.
        ListSource weighed;
        // `weighed` is a local source, so m_source and the form's own selection are untouched.
        ShowConditionGrid(this, &weighed, list());
    } else {
        RecordListForm::findRecords();
    }
}

// The chosen columns are this form's from now on; its own selection stays.
void BoxListForm::chooseColumns()
{
    // A copy goes to the chooser, so only the columns and titles are taken back and the where
    // clause and binds stay.
    ListSource chosen = m_source;
    ShowColumnChooser(this, &chosen, list());
    m_source.columns = chosen.columns;
    m_source.titles = chosen.titles;
}

void BoxListForm::importFile()
{
    if (!m_member.import)
        return;
    ShowBoxImport(*m_member.import, this);
    // The list is opened again so imported rows show up.
    relistWindow();
}

int ShowBoxListForm(QWidget *parent, const QString &formClass)
{
    const Member *member = memberOf(formClass);
    // An unknown form class opens nothing and reports Rejected.
    if (!member)
        return QDialog::Rejected;
    BoxListForm form(*member, parent);
    return ModalRunner::run(form);
}

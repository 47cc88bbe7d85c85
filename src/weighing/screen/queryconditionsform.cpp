/*
 * A dialog that collects query conditions for a list of weighing records and runs them into the
 * caller's model. The constructor walks fieldRows() in order and finds each row's label, toggle,
 * value box and optional picker by object name. It keeps them in four lists, all indexed by the
 * same row number that the button lambdas capture. The time ranges and the two ticket-number
 * bounds switch each other off: a range end going on disables both bound edits, and a bound going
 * on disables all eight date and time pickers. conditions() reads the controls' enabled, hidden
 * and text state, and applyConditions passes that to QueryConditions::run with the stored list and
 * model.
 */
#include "weighing/screen/queryconditionsform.h"

#include "ui_queryconditionsform.h"

#include "frame/forms/comboitemlist.h"
#include "frame/forms/handlertable.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "platform/widgets/messagelayer.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>

using QueryConditions::FieldRow;
using QueryConditions::fieldRows;

namespace {

// Makes a box editable as QComboBox::setEditable does, except that the box's completer is made when the
// box is first used (focused, clicked, scrolled or typed into): Qt's own way builds the popup's view and
// a completion model for each box at once, and a dialog of thirteen boxes mostly never uses most of them.
// Until then the line edit holds `placeholder`, a completer over nothing that keeps Qt from making its own.
class DeferredCompleter : public QObject
{
public:
    // The filter goes on both the box and its new line edit, so the first listed event on either
    // one installs the real completer. Because the DeferredCompleter is parented to the box, it is
    // freed with the box even if the box is never used.
    static void makeEditable(QComboBox *box, QCompleter *placeholder)
    {
        auto *edit = new QLineEdit(box);
        edit->setPalette(box->palette());
        edit->setCompleter(placeholder);
        box->setLineEdit(edit);
        auto *deferred = new DeferredCompleter(box);
        box->installEventFilter(deferred);
        edit->installEventFilter(deferred);
    }

protected:
    // The event is always passed on to the base class, so the filter never consumes input. It only
    // uses the event as the signal to build the completer once.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
            install();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The constructor is private, so instances come only from makeEditable, which also installs
    // them as filters.
    explicit DeferredCompleter(QComboBox *box) : QObject(box), m_box(box) {}

    // The completer QComboBox::setLineEdit makes for an editable box.
    void install()
    {
        // The completer is built over whatever model and model column the box holds at first use.
        // It is parented to the line edit, so it lives as long as the edit does.
        auto *completer = new QCompleter(m_box->model(), m_box->lineEdit());
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCompletionColumn(m_box->modelColumn());
        m_box->setCompleter(completer);
        // Both filters are removed before deletion is scheduled, so no later event reaches this
        // object. deleteLater is used because the call comes from inside this object's own
        // eventFilter.
        m_box->removeEventFilter(this);
        m_box->lineEdit()->removeEventFilter(this);
        deleteLater();
    }

    QComboBox *m_box;
};

} // namespace

// The delegating constructor has already built and wired every control. The model is only pointed
// to, not owned.
QueryConditionsForm::QueryConditionsForm(const ListSource &list, WindowedListModel *model, QWidget *parent)
    : QueryConditionsForm(parent)
{
    m_list = list;
    m_model = model;
}

QueryConditionsForm::QueryConditionsForm(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::QueryConditionsForm>())
{
    ui->setupUi(this);
    // Row i here is the index into m_labels, m_toggles, m_boxes and m_pickers. The lambdas capture
    // it, so the four lists must stay in step.
    for (int i = 0; i < fieldRows().size(); ++i) {
        const FieldRow &row = fieldRows().at(i);
        m_labels << findChild<QPushButton *>(row.label);
        m_toggles << findChild<QPushButton *>(row.toggle);
        m_boxes << findChild<QWidget *>(row.box);
        // A row without a picker gets nullptr rather than being skipped, so that all four lists
        // keep the same length.
        m_pickers << (row.picker.isEmpty() ? nullptr : findChild<QPushButton *>(row.picker));
        connect(m_labels.last(), &QPushButton::clicked, this, [this, i] { switchField(i); });
        connect(m_toggles.last(), &QPushButton::clicked, this, [this, i] { switchAndOr(i); });
        if (m_pickers.last())
            connect(m_pickers.last(), &QPushButton::clicked, this, [this, i] { pickFieldValue(i); });
        // As designed: the plate and the ticket number take part, the other fields wait to be switched on.
        setOn(m_boxes.last(), row.box == QLatin1String("db_biahao") || row.box == QLatin1String("edt_bdh"));
    }
    // Both ticket-number bounds start switched off and greyed.
    setOn(ui->edt_qzdh, false);
    setOn(ui->edt_zzdh, false);
    // The second time range starts disabled. Because conditions() reads range2's on flag from
    // dtpDateFr2's enabled state, that range starts out of the query.
    for (QWidget *w : {static_cast<QWidget *>(ui->dtpDateFr2), static_cast<QWidget *>(ui->dtptimeFr2),
                       static_cast<QWidget *>(ui->dtpDatestop2), static_cast<QWidget *>(ui->dtptimestop2)})
        w->setEnabled(false);

    // Each button is found by object name and bound to its method. BitBtn1 closes the dialog
    // through reject, so no condition runs.
    bindHandlers<QueryConditionsForm>(this, {{"SpeedButton30", &QueryConditionsForm::switchTimeFrom1},
                                             {"SpeedButton31", &QueryConditionsForm::switchTimeTo1},
                                             {"SpeedButton33", &QueryConditionsForm::switchTimeFrom2},
                                             {"SpeedButton34", &QueryConditionsForm::switchTimeTo2},
                                             {"sp_qzdh", &QueryConditionsForm::switchTicketFrom},
                                             {"sp_zzdh", &QueryConditionsForm::switchTicketTo},
                                             {"BitBtn2", &QueryConditionsForm::applyConditions},
                                             {"BitBtn1", &QDialog::reject}});
    // This must come after the loop above, because it indexes m_boxes, m_labels, m_toggles and
    // m_pickers by row.
    setUpConditionFields();
}

QueryConditionsForm::~QueryConditionsForm() = default;

void QueryConditionsForm::setUpConditionFields()
{
    const QDate today = QDate::currentDate();
    for (QDateEdit *date : {ui->dtpDateFr, ui->dtpDatestop, ui->dtpDateFr2, ui->dtpDatestop2})
        date->setDate(today);

    QStringList columns;
    for (const FieldRow &row : fieldRows())
        columns << row.column;
    const QList<QueryConditions::RowLabel> labels = QueryConditions::rowLabels(columns);
    // One empty completer, owned by the form, serves as the placeholder for every combo box that
    // is made editable here.
    auto *placeholder = new QCompleter(this);
    for (int i = 0; i < fieldRows().size(); ++i) {
        const FieldRow &row = fieldRows().at(i);
        if (auto *combo = qobject_cast<QComboBox *>(m_boxes.at(i))) {
            // The list offers values, read when the box is first used; the box itself starts empty so
            // that it adds no condition. The box turns editable only once its list is on it, so that its
            // line edit and completer are set up once, over that list.
            const QString listSql = row.listSql;
            ComboItemList *items = ComboItemList::attach(combo);
            // Straight into the packed items: a dictionary of a million rows is never held as strings.
            items->setItemReader([listSql](ComboItemList::Items &read) {
                QueryConditions::readListValues(listSql, [&read](QSqlQuery &rows) {
                    ComboItemList::readColumn(rows, 0, false, read, ComboItemList::Nulls::Empty);
                });
            });
            // A box already editable from the designer file keeps the completer Qt gave it. Only
            // the others get the deferred one.
            if (!combo->isEditable())
                DeferredCompleter::makeEditable(combo, placeholder);
            combo->lineEdit()->installEventFilter(items);
            // Clearing both the index and the edit text makes boxText return an empty string for
            // this row until the user enters something.
            combo->setCurrentIndex(-1);
            combo->clearEditText();
        }
        // The 磅单号 row keeps the caption and visibility it has in the designer file.
        if (row.column == QStringLiteral("磅单号"))
            continue;
        // This relies on rowLabels returning one entry per column, in the order of the columns
        // list.
        const QueryConditions::RowLabel &label = labels.at(i);
        m_labels.at(i)->setText(label.caption);
        for (QWidget *w : {static_cast<QWidget *>(m_labels.at(i)), static_cast<QWidget *>(m_toggles.at(i)),
                           m_boxes.at(i), static_cast<QWidget *>(m_pickers.at(i))}) {
            // The picker can be nullptr, so each widget is tested. A hidden box later counts as
            // not shown in conditions().
            if (w)
                w->setVisible(label.shown);
        }
    }
}

void QueryConditionsForm::setOn(QWidget *control, bool on)
{
    control->setEnabled(on);
    QPalette palette = control->palette();
    // Off means a fixed grey ground, and on means the application's Base colour. Setting all three
    // colour groups makes the ground show the same whether the control is enabled, inactive or
    // disabled.
    const QColor ground = on ? QGuiApplication::palette().color(QPalette::Base) : QColor(192, 192, 192);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, ground);
    control->setPalette(palette);
}

QWidget *QueryConditionsForm::valueBox(int row) const
{
    // QList::value returns nullptr for a row out of range instead of asserting.
    return m_boxes.value(row);
}

QString QueryConditionsForm::boxText(int row) const
{
    // For a combo box this is its edit text, because every combo box is editable after
    // setUpConditionFields. Any other box is taken to be a QLineEdit.
    if (const auto *combo = qobject_cast<const QComboBox *>(m_boxes.at(row)))
        return combo->currentText();
    return qobject_cast<const QLineEdit *>(m_boxes.at(row))->text();
}

void QueryConditionsForm::setBoxText(int row, const QString &text)
{
    // setEditText only shows text on an editable box, which holds for every combo box once
    // setUpConditionFields has run.
    if (auto *combo = qobject_cast<QComboBox *>(m_boxes.at(row)))
        combo->setEditText(text);
    else
        qobject_cast<QLineEdit *>(m_boxes.at(row))->setText(text);
}

void QueryConditionsForm::switchField(int row)
{
    QWidget *box = m_boxes.at(row);
    // The box's enabled state is its on flag, and conditions() reports it as the field's on value.
    setOn(box, !box->isEnabled());
}

void QueryConditionsForm::switchAndOr(int row)
{
    QPushButton *toggle = m_toggles.at(row);
    // Any text other than andText() becomes andText(), so a toggle that starts with some other
    // caption goes to andText() first.
    toggle->setText(toggle->text() == QueryConditions::andText() ? QueryConditions::orText()
                                                                 : QueryConditions::andText());
}

void QueryConditionsForm::pickFieldValue(int row)
{
    // A row whose FieldRow has no table does nothing, even if it has a picker button.
    const FieldRow &field = fieldRows().at(row);
    if (field.table.isEmpty())
        return;
    LookupListForm lookup(
        LookupList::captioned({field.table, field.codeField, field.nameField, field.mnemonicField, {}, {}}),
        this);
    // Closing the list without a choice leaves the box as it was.
    if (ModalRunner::run(lookup) == QDialog::Accepted)
        setBoxText(row, QueryConditions::pickedValue(field, lookup.chosen().value_or(QString())));
}

void QueryConditionsForm::switchRangeEnd(QWidget *date, QWidget *time)
{
    // The date and time of one end always switch together. Each call sets both bound edits to the
    // opposite of this end alone, without looking at the other three range ends.
    const bool on = !date->isEnabled();
    date->setEnabled(on);
    time->setEnabled(on);
    // The bound edits only change their enabled state here, not their ground colour, because setOn
    // is not used.
    ui->edt_qzdh->setEnabled(!on);
    ui->edt_zzdh->setEnabled(!on);
}

void QueryConditionsForm::switchTimeFrom1()
{
    switchRangeEnd(ui->dtpDateFr, ui->dtptimeFr);
}

void QueryConditionsForm::switchTimeTo1()
{
    switchRangeEnd(ui->dtpDatestop, ui->dtptimestop);
}

void QueryConditionsForm::switchTimeFrom2()
{
    switchRangeEnd(ui->dtpDateFr2, ui->dtptimeFr2);
}

void QueryConditionsForm::switchTimeTo2()
{
    switchRangeEnd(ui->dtpDatestop2, ui->dtptimestop2);
}

void QueryConditionsForm::switchBound(QLineEdit *edit)
{
    // The bound is recoloured through setOn. All eight pickers then take the opposite state, so
    // turning either bound on switches both ranges off, and turning it off enables the second
    // range too.
    const bool on = !edit->isEnabled();
    setOn(edit, on);
    for (QWidget *picker :
         {static_cast<QWidget *>(ui->dtpDateFr), static_cast<QWidget *>(ui->dtptimeFr),
          static_cast<QWidget *>(ui->dtpDatestop), static_cast<QWidget *>(ui->dtptimestop),
          static_cast<QWidget *>(ui->dtpDateFr2), static_cast<QWidget *>(ui->dtptimeFr2),
          static_cast<QWidget *>(ui->dtpDatestop2), static_cast<QWidget *>(ui->dtptimestop2)})
        picker->setEnabled(!on);
}

void QueryConditionsForm::switchTicketFrom()
{
    switchBound(ui->edt_qzdh);
}

void QueryConditionsForm::switchTicketTo()
{
    switchBound(ui->edt_zzdh);
}

QueryConditions::Conditions QueryConditionsForm::conditions() const
{
    QueryConditions::Conditions c;
    // A range's on flag comes from its start date's enabled state only. The end pickers are read
    // for their values.
    c.range1 = {ui->dtpDateFr->isEnabled(), ui->dtpDateFr->date(), ui->dtptimeFr->time(),
                ui->dtpDatestop->date(), ui->dtptimestop->time()};
    c.range2 = {ui->dtpDateFr2->isEnabled(), ui->dtpDateFr2->date(), ui->dtptimeFr2->time(),
                ui->dtpDatestop2->date(), ui->dtptimestop2->time()};
    c.lowerOn = ui->edt_qzdh->isEnabled();
    c.lower = ui->edt_qzdh->text();
    c.upperOn = ui->edt_zzdh->isEnabled();
    c.upper = ui->edt_zzdh->text();
    for (int i = 0; i < fieldRows().size(); ++i) {
        // For each row, shown is !isHidden, on is the box's enabled state, and or is true when the
        // toggle reads orText(). The text comes from boxText.
        c.fields.append({fieldRows().at(i).column, !m_boxes.at(i)->isHidden(), m_boxes.at(i)->isEnabled(),
                         m_toggles.at(i)->text() == QueryConditions::orText(), boxText(i)});
    }
    // If neither radio button is checked, records keeps the default value of Conditions.
    if (ui->spt_wc->isChecked())
        c.records = QueryConditions::RecordRange::Finished;
    else if (ui->spt_mwc->isChecked())
        c.records = QueryConditions::RecordRange::Unfinished;
    return c;
}

void QueryConditionsForm::applyConditions()
{
    // The condition is recorded from the outcome whatever the message says.
    const QueryConditions::RunOutcome outcome = QueryConditions::run(m_list, conditions(), m_model);
    m_condition = outcome.condition;
    // A non-empty message is shown as a warning, but the dialog is still accepted, so the caller
    // sees Accepted.
    if (!outcome.message.isEmpty())
        MessageLayer::show(this, QStringLiteral("信息提示"), outcome.message, MessageLayer::Icon::Warning,
                           QMessageBox::Yes);
    accept();
}

int ShowQueryConditions(QWidget *parent, const ListSource &list, WindowedListModel *model)
{
    // The form lives on the stack, so it is freed when ModalRunner::run returns. Its result code
    // is passed back.
    QueryConditionsForm form(list, model, parent);
    return ModalRunner::run(form);
}

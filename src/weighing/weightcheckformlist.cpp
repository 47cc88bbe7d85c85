// The weighing screen's list of today's records, with its view and sort options, the column chooser
// and the query conditions, and the two timers that share a station's work through the local database:
// the relist with the mirror of the newest record (Timer3) and the live weight of 1# (Timer4).
#include "weighing/weightcheckform.h"

#include "ui_weightcheckform.h"

#include "frame/columnchooserform.h"
#include "frame/datamodule.h"
#include "frame/dmfrm.h"
#include "frame/listbuilders.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "weighing/queryconditionsform.h"

#include <QApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QSqlQueryModel>
#include <QTimer>

namespace {

QString today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Calls `typed` before a key press reaches one of the watched entry controls.
class KeyWatcher : public QObject {
public:
    KeyWatcher(QObject *parent, std::function<void(QObject *)> typed) : QObject(parent), m_typed(std::move(typed)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty())
            m_typed(watched);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QObject *)> m_typed;
};

} // namespace

void Tfmweight_check_bf::wireRecordList() {
    const QList<QPair<QAbstractButton *, void (Tfmweight_check_bf::*)()>> buttons = {
        {ui->rb_all, &Tfmweight_check_bf::rb_allClick},
        {ui->rb_one, &Tfmweight_check_bf::rb_oneClick},
        {ui->rb_two2, &Tfmweight_check_bf::rb_two2Click},
        {ui->rb_xh, &Tfmweight_check_bf::rb_xhClick},
        {ui->rb_sj, &Tfmweight_check_bf::rb_sjClick},
        {ui->rb_ch, &Tfmweight_check_bf::rb_chClick},
        {ui->chk_px, &Tfmweight_check_bf::chk_pxClick},
        {ui->rb_zklb, &Tfmweight_check_bf::rb_zklbClick},
        {ui->ToolButton12, &Tfmweight_check_bf::ToolButton12Click},
        {ui->ToolButton11, &Tfmweight_check_bf::ToolButton11Click},
    };
    for (const auto &[button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, handler);
    connect(ui->suiDBGrid2, &QAbstractItemView::clicked, this, &Tfmweight_check_bf::suiDBGrid2CellClick);

    // The clock pickers of the screen's design; nothing shows them.
    for (const char *name : {"DateTimePicker1", "DateTimePicker2"}) {
        auto *picker = new QDateTimeEdit(this);
        picker->setObjectName(QString::fromLatin1(name));
        picker->hide();
    }
    const QList<std::tuple<const char *, int, void (Tfmweight_check_bf::*)()>> timers = {
        {"Timer2", 1000, &Tfmweight_check_bf::Timer2Timer},
        {"Timer3", 2000, &Tfmweight_check_bf::Timer3Timer},
        {"Timer4", 500, &Tfmweight_check_bf::Timer4Timer},
    };
    for (const auto &[name, interval, handler] : timers) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, this, handler);
        timer->start();
    }

    // A reading of the station's own indicator replaces a shared weight in the display.
    connect(&m_link, &IndicatorLink::readingChanged, this, [this](int indicator) {
        if (indicator == 1)
            m_sharedWeight.clear();
    });
}

// --- view and sort options --------------------------------------------------------------------------

void Tfmweight_check_bf::showList(const RecordList::Choice &choice) {
    setEntryListToWeighingRecords();
    m_listChoice = choice;
    m_searchShown = false;
    RecordList::applyChoice(choice, today());
    m_relister.relist(DM().qryOpenDs());
}

void Tfmweight_check_bf::resetListChoice() {
    m_listChoice = RecordList::Choice();
    m_searchShown = false;
    ui->rb_all->setChecked(true);
    ui->rb_xh->setChecked(true);
    ui->chk_px->setChecked(false);
}

void Tfmweight_check_bf::rb_allClick() {
    showList({RecordList::View::All, RecordList::Sort::Serial, false});
}

void Tfmweight_check_bf::rb_oneClick() {
    showList({RecordList::View::FirstPasses, RecordList::Sort::Serial, false});
}

void Tfmweight_check_bf::rb_two2Click() {
    showList({RecordList::View::Complete, RecordList::Sort::Serial, false});
}

// A sort option lists all of today's records, whatever view was chosen.
void Tfmweight_check_bf::rb_xhClick() {
    showList({RecordList::View::All, RecordList::Sort::Serial, ui->chk_px->isChecked()});
}

void Tfmweight_check_bf::rb_sjClick() {
    showList({RecordList::View::All, RecordList::Sort::Time, ui->chk_px->isChecked()});
}

void Tfmweight_check_bf::rb_chClick() {
    showList({RecordList::View::All, RecordList::Sort::Plate, ui->chk_px->isChecked()});
}

void Tfmweight_check_bf::chk_pxClick() {
    if (ui->rb_sj->isChecked())
        rb_sjClick();
    else if (ui->rb_ch->isChecked())
        rb_chClick();
    else
        rb_xhClick();
}

void Tfmweight_check_bf::suiDBGrid2CellClick(const QModelIndex &index) {
    if (!index.isValid())
        return;
    ui->suiDBGrid2->setCurrentIndex(index);
    const QString ticket = currentRowTicket();
    if (!ticket.isEmpty())
        LastSavedTicketNo = ticket;
}

// --- column chooser and query conditions ------------------------------------------------------------

void Tfmweight_check_bf::ToolButton12Click() {
    setEntryListToWeighingRecords();
    ShowColumnChooser(this);
}

void Tfmweight_check_bf::rb_zklbClick() {
    ToolButton12Click();
}

void Tfmweight_check_bf::N2Click() {
    ShowColumnChooser(this);
}

void Tfmweight_check_bf::ToolButton11Click() {
    setEntryListToWeighingRecords();
    if (ShowQueryConditions(this) == QDialog::Accepted)
        m_searchShown = true;
}

// --- timers ---------------------------------------------------------------------------------------

void Tfmweight_check_bf::Timer2Timer() {
    const QDateTime now = QDateTime::currentDateTime();
    for (const char *name : {"DateTimePicker1", "DateTimePicker2"}) {
        if (auto *picker = findChild<QDateTimeEdit *>(QString::fromLatin1(name)))
            picker->setDateTime(now);
    }
}

void Tfmweight_check_bf::watchMirroredFields() {
    // The first key typed into a mirrored entry makes it this station's own: it no longer belongs to
    // the other station's record it showed. Called once the screen has its final fields (the second
    // build replaces drop-down boxes by plain edits).
    auto *watcher = new KeyWatcher(this, [this](QObject *typedInto) {
        auto *widget = qobject_cast<QWidget *>(typedInto);
        if (widget && qobject_cast<QComboBox *>(widget->parentWidget()))
            widget = widget->parentWidget();
        releaseMirroredEntry(widget ? widget->objectName() : QString());
    });
    for (const auto &field : RecordList::mirroredFields()) {
        // An editable combo box takes the keys itself and hands them to its line edit past any filter
        // of the line edit, so both are watched.
        QWidget *control = findChild<QWidget *>(field.second);
        if (auto *box = qobject_cast<QComboBox *>(control); box && box->lineEdit())
            box->lineEdit()->installEventFilter(watcher);
        if (control)
            control->installEventFilter(watcher);
    }
}

bool Tfmweight_check_bf::ownIndicatorConfigured() const {
    // A station with its own indicator shows its own line, lost or not; another station's record or
    // weight never stands in for it.
    const TdmFrm &d = dmFrm();
    return const_cast<IndicatorLink &>(m_link).cpDrv().isOpen() || !d.ScalePort1.Port.trimmed().isEmpty()
           || (Shared().ScaleCount == QLatin1String("2") && !d.ScalePort2.Port.trimmed().isEmpty());
}

bool Tfmweight_check_bf::entryTypedByOperator() const {
    for (const auto &field : RecordList::mirroredFields()) {
        const QWidget *control = findChild<QWidget *>(field.second);
        const QLineEdit *line = qobject_cast<const QLineEdit *>(control);
        if (const auto *box = qobject_cast<const QComboBox *>(control))
            line = box->lineEdit();
        if (line && line->isModified())
            return true;
    }
    return false;
}

void Tfmweight_check_bf::releaseMirroredEntry(const QString &typedInto) {
    if (m_mirroredTicket.isEmpty())
        return;
    // Nothing the mirror showed stays in this station's entry but the field now typed into.
    if (ui->Edit42->text() == m_mirroredTicket) {
        for (const auto &field : RecordList::mirroredFields()) {
            if (field.second != typedInto)
                setText(field.second, QString());
        }
        ui->Edit41->clear();
        ui->db_hwzl->setText(QStringLiteral("0"));
        ui->db_djzl->setText(QStringLiteral("0"));
    }
    m_mirroredTicket.clear();
}

void Tfmweight_check_bf::mirrorNewestRecord() {
    RecordList::EntryState entry;
    entry.ownIndicatorOpen = ownIndicatorConfigured();
    entry.typedByOperator = entryTypedByOperator();
    entry.loadedTicket = ui->Edit42->text();
    entry.mirroredTicket = m_mirroredTicket;
    if (!RecordList::entryIdle(entry))
        return;
    const std::optional<QStringList> newest = RecordList::newestRecord(today());
    if (!newest)
        return;
    const QList<QPair<QString, QString>> &fields = RecordList::mirroredFields();
    for (int i = 0; i < fields.size(); ++i) {
        if (text(fields.at(i).second) != newest->at(i))
            setText(fields.at(i).second, newest->at(i));
    }
    m_mirroredTicket = ui->Edit42->text();
    ui->Edit41->clear();
}

void Tfmweight_check_bf::Timer3Timer() {
    if (Shared().SyncDbPath.trimmed().isEmpty())
        return;
    // Not under a dialog of the screen (its handler owns the list state then), nor during a save.
    const QWidget *modal = QApplication::activeModalWidget();
    if ((modal && modal != this) || m_weighing->saving())
        return;
    const RecordList::ShortLockWait quick(DM().mainConnect());
    if (!m_searchShown) {
        // Quietly: a failing read would otherwise put up the same message every two seconds.
        bool captionsLoaded = false;
        try {
            captionsLoaded = LoadFieldCaptions(QStringLiteral("DICT_CZJL_first"));
        } catch (const DbError &) {
        }
        if (captionsLoaded) {
            RecordList::applyChoice(m_listChoice, today());
            m_relister.relist(DM().qryOpenDs());
        }
    }
    mirrorNewestRecord();
}

void Tfmweight_check_bf::Timer4Timer() {
    if (Shared().SyncDbPath.trimmed().isEmpty() || ownIndicatorConfigured())
        return;
    const RecordList::ShortLockWait quick(DM().LocConnect());
    const std::optional<QString> weight = RecordList::sharedLiveWeight(dmFrm().SysSetDecimal);
    if (!weight)
        return;
    if (ui->Edit14->text() != *weight)
        ui->Edit14->setText(*weight);
    m_sharedWeight = *weight;
}

QString Tfmweight_check_bf::entryText(const QString &control) const {
    if (control == QLatin1String("Edit14") && !m_sharedWeight.isEmpty() &&
        ui->Edit14->text() == m_sharedWeight)
        return {};
    return text(control);
}

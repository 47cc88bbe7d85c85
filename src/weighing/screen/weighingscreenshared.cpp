// The weighing screen's timers: the clock (Timer2), and the two that share a station's work through the
// local database: the relist with the mirror of the newest record (Timer3) and the live weight of 1#
// (Timer4).
#include "weighing/screen/weighingscreen.h"

#include "frame/datamodule.h"
#include "frame/forms/handlertable.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/listbuilders.h"
#include "frame/sharedstate.h"
#include "platform/apperror.h"
#include "weighing/screen/entryboundary.h"
#include "weighing/screen/todayslist.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Calls `typed` before a key press reaches one of the watched entry controls.
class KeyWatcher : public QObject
{
public:
    KeyWatcher(QObject *parent, std::function<void(QObject *)> typed)
        : QObject(parent), m_typed(std::move(typed))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty())
            m_typed(watched);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QObject *)> m_typed;
};

} // namespace

void WeighingScreen::wireSharedStation()
{
    // The clock pickers of the screen's design; nothing shows them.
    for (const char *name : {"DateTimePicker1", "DateTimePicker2"}) {
        auto *picker = new QDateTimeEdit(this);
        picker->setObjectName(QString::fromLatin1(name));
        picker->hide();
    }
    const QList<std::tuple<const char *, int, void (WeighingScreen::*)()>> timers = {
        {"Timer2", 1000, &WeighingScreen::showCurrentTime},
        {"Timer3", 2000, &WeighingScreen::refreshSharedList},
        {"Timer4", 500, &WeighingScreen::readSharedWeight},
    };
    for (const auto &[name, interval, handler] : timers) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        bindHandlers<WeighingScreen>(this, {{name, handler}});
        timer->start();
    }

    // A reading of the station's own indicator replaces a shared weight in the display.
    connect(&m_link, &IndicatorLink::readingChanged, this, [this](int indicator) {
        if (indicator == 1)
            m_sharedWeight.clear();
    });
}

// --- timers ---------------------------------------------------------------------------------------

void WeighingScreen::showCurrentTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const char *name : {"DateTimePicker1", "DateTimePicker2"}) {
        if (auto *picker = findChild<QDateTimeEdit *>(QString::fromLatin1(name)))
            picker->setDateTime(now);
    }
}

void WeighingScreen::watchMirroredFields()
{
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

bool WeighingScreen::ownIndicatorConfigured() const
{
    // A station with its own indicator shows its own line, lost or not; another station's record or
    // weight never stands in for it.
    const IndicatorSettingsModule &d = indicatorSettingsModule();
    return const_cast<IndicatorLink &>(m_link).transport1().isOpen() ||
           !d.ScalePort1.Port.trimmed().isEmpty() ||
           (Shared().Weighing.scaleCount == IndicatorCount::Two && !d.ScalePort2.Port.trimmed().isEmpty());
}

bool WeighingScreen::entryTypedByOperator() const
{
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

void WeighingScreen::releaseMirroredEntry(const QString &typedInto)
{
    if (m_mirroredTicket.isEmpty())
        return;
    // Nothing the mirror showed stays in this station's entry but the field now typed into.
    if (m_controls.text(QStringLiteral("Edit42")) == m_mirroredTicket) {
        for (const auto &field : RecordList::mirroredFields()) {
            if (field.second != typedInto)
                m_controls.setText(field.second, QString());
        }
        m_controls.edit(QStringLiteral("Edit41"))->clear();
        m_controls.setText(QStringLiteral("db_hwzl"), QStringLiteral("0"));
        m_controls.setText(QStringLiteral("db_djzl"), QStringLiteral("0"));
    }
    m_mirroredTicket.clear();
}

void WeighingScreen::mirrorNewestRecord()
{
    RecordList::EntryState entry;
    entry.ownIndicatorOpen = ownIndicatorConfigured();
    entry.typedByOperator = entryTypedByOperator();
    entry.loadedTicket = m_controls.text(QStringLiteral("Edit42"));
    entry.mirroredTicket = m_mirroredTicket;
    if (!RecordList::entryIdle(entry))
        return;
    const std::optional<QVariantList> newest = RecordList::newestRecord(today());
    if (!newest)
        return;
    const QList<QPair<QString, QString>> &fields = RecordList::mirroredFields();
    for (int i = 0; i < fields.size(); ++i) {
        const QString shown = EntryBoundary::recordText(newest->at(i));
        if (m_controls.text(fields.at(i).second) != shown)
            m_controls.setText(fields.at(i).second, shown);
    }
    m_mirroredTicket = m_controls.text(QStringLiteral("Edit42"));
    m_controls.edit(QStringLiteral("Edit41"))->clear();
}

void WeighingScreen::refreshSharedList()
{
    if (Shared().SyncDbPath.trimmed().isEmpty())
        return;
    // Not under a dialog of the screen (its handler owns the list state then), nor during a save.
    const QWidget *modal = QApplication::activeModalWidget();
    if ((modal && modal != this) || m_weighing->saving())
        return;
    const RecordList::ShortLockWait quick(DM().mainConnect());
    m_list->relistQuietly();
    mirrorNewestRecord();
}

void WeighingScreen::readSharedWeight()
{
    if (Shared().SyncDbPath.trimmed().isEmpty() || ownIndicatorConfigured())
        return;
    const RecordList::ShortLockWait quick(DM().LocConnect());
    const std::optional<FixedPoint> weight =
        RecordList::sharedLiveWeight(indicatorSettingsModule().SysSetDecimal);
    if (!weight)
        return;
    const QString shown = weight->toText();
    if (m_controls.text(QStringLiteral("Edit14")) != shown)
        m_controls.setText(QStringLiteral("Edit14"), shown);
    m_sharedWeight = shown;
}

QString WeighingScreen::entryText(const QString &control) const
{
    if (control == QLatin1String("Edit14") && !m_sharedWeight.isEmpty() &&
        m_controls.text(QStringLiteral("Edit14")) == m_sharedWeight)
        return {};
    return m_controls.text(control);
}

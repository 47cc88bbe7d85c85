#pragma once

#include "weighing/screen/entrycontrols.h"

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QEvent;
class QLineEdit;
class QWidget;
class TodaysList;
class WeighingActions;
struct TicketNumbers;
struct WeighingScreenSettings;

// The entry being weighed: what 新增, 取消, the plate look-up, Enter, type-ahead and the click guards do
// to the entry's fields, and the entry's own state between them (the plate looked up, the stored tare
// it brought, the text a key-up last recomputed from).
class WeighingEntryEditor : public QObject
{
    Q_OBJECT
public:
    // What the entry works with besides its fields.
    struct Parts
    {
        WeighingActions &weighing;
        TodaysList &list;
        TicketNumbers &tickets;
        const WeighingScreenSettings &settings;
        // Enter in a field with a picker; true when the picker took it.
        std::function<bool(const QString &control)> pickerEnter;
    };

    // `fields`: the screen's entry fields under the screen; the few this edits directly are found by
    // name once.
    WeighingEntryEditor(const EntryControls &fields, Parts parts);

    // 新增; `afterSave`: the list's captions were just put in place and are not read again.
    void newEntry(bool afterSave = false);
    void cancel(); // 取消
    // Enter in the plate field (fromEnter) and leaving it; leaving looks the plate up only when it
    // changed since the last look-up.
    void plateLookUp(bool fromEnter);
    void plateLeft();
    // Looks the plate up as Enter does when it is not the plate last looked up: a correction typed over
    // it or built on the plate keyboard, which leave the focus where it is. True when it looked it up.
    bool lookUpChangedPlate();
    // How many look-ups ran since the screen opened, and whether the plate shown is the one looked up
    // last (typed and entered, not typed over since).
    int plateLookUps() const { return m_plateLookUps; }
    bool plateEntered() const;
    void focusNextField(const QString &column);
    void advanceFromField(const QString &control);
    // A click into a weight wants a plate first; true (after the message) when there is none.
    bool guardEmptyPlate();
    // True (after the message) when `event` would leave no number in the numeric field `control`.
    bool refuseNumberEntry(const QString &control, const QLineEdit *field, QEvent *event);
    // A key-up recomputes only when the field's text changed since the focus came or the last key-up,
    // and never in a read-only field.
    void fieldFocused(const QString &control);
    bool keyUpChangedText(const QString &control, const QWidget *field);

signals:
    // The operator left an entry field (Enter, or the focus elsewhere); a key-up changed its text; a
    // weight caption was clicked.
    void fieldLeft(const QString &control);
    void fieldKeyUp(const QString &control);
    void captionClicked(const QString &caption);

protected:
    // The entry controls' keys, clicks and focus changes, by control name.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString ticketNumberPreview();
    void showTicketNumber();
    void typeAhead(const QString &control);
    // True when the full build's companion edit of `control` (its name and "1") has an Enter of its own.
    static bool ownsCompanionEnter(const QString &control);

    QWidget *m_screen;
    EntryControls m_fields;
    Parts m_parts;
    QComboBox *m_plate = nullptr;
    QLineEdit *m_gross = nullptr, *m_tare = nullptr, *m_unitPrice = nullptr, *m_amount = nullptr;
    QLineEdit *m_loadedTicket = nullptr; // Edit42, the ticket of a loaded first pass
    QLineEdit *m_ticketNo = nullptr;     // db_by10
    QAbstractButton *m_deleteButton = nullptr;
    QCheckBox *m_tareEveryWeighing = nullptr;
    bool m_plateLookedUp = false; // since the last 新增
    QString m_lookedUpPlate;
    int m_plateLookUps = 0;
    QString m_storedTareShown; // the stored tare the last look-up put into 皮重
    QString m_keyUpText;
};

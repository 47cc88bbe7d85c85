#pragma once

#include "weighing/indicator/readingstate.h"
#include "weighing/records/entryfields.h"
#include "weighing/records/takerules.h"
#include "weighing/records/weighingcalc.h"
#include "weighing/records/weighingsave.h"
#include "weighing/records/weighingsaverunner.h"
#include "weighing/screen/entryboundary.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

// What the weighing screen's buttons and key-ups do with the entry, apart from the widgets: the screen
// hands in how to read and write its controls and what to do around a save, and calls these from its
// handlers. A manual action answers the operator with message boxes; an automatic one (from the
// indicator's receive handler) never opens a dialog and reports to the status line and the error log.
class WeighingActions
{
public:
    enum class Mode { Manual, Automatic };

    struct Hooks
    {
        EntryFields::Reader read;
        EntryFields::Writer write;
        std::function<void(const QString &control)> focus;
        std::function<void(TakeState state)> setTakeState;
        std::function<void(int scale)> showSource;          // the red source light of 1# or 2#
        std::function<void(const SaveOutcome &)> afterSave; // print row, relist, 新增, lights, plate list
        std::function<void()> newEntry;                     // 新增
        std::function<void()> relist;                       // today's records again
        std::function<bool(const QString &code)> hasRight;
        std::function<void(const QString &text)> status; // the status line
        QWidget *parent = nullptr;
    };

    explicit WeighingActions(Hooks hooks);

    // Settings read when the screen is created; the unit price then follows a price saved with an entry.
    CalcRules rules;
    FixedPoint unitPrice = FixedPoint::zero(FixedPoint::ColumnDecimals);
    QString weightUnitText = QStringLiteral("吨");
    // "1" the chosen plan is still open after this weighing, "2" it is completed or exceeded; empty
    // until the figures were worked out for a plan.
    QString PlanState;
    QString LastSavedTicketNo;

    // 取重量 ("1"/"2"), the captions 毛重 and 皮重. `reading` empty: the indicator's own field.
    bool take(TakeKind kind, const QString &scale, Mode mode = Mode::Manual, const QString &reading = {});
    // The 1# reading into 样本重量 (db_yangben) or 货物重量 (db_hwzl), then that field's key-up.
    void takeForCounting(const QString &control);
    // A key-up in an entry field.
    void keyUp(const QString &control);
    // The operator left 单件重量 (Enter, or the focus elsewhere): a weight typed there is shown in the
    // weight format from now on. While it is typed the text stays as typed, the count following it.
    void unitWeightLeft();
    // Works the figures out from the entry's values and shows them; the figures shown.
    EntryFigures recalculate(Mode mode = Mode::Manual);
    // 保存. True when the record was stored.
    bool save(Mode mode = Mode::Manual);

    // What became of an automatic take.
    struct AutoResult
    {
        enum class Status {
            Stored,   // the record is stored
            Busy,     // a save was running: nothing was done
            NotTaken, // the take was refused (no plate): the entry is as it was
            NotSaved, // taken into the entry, but the save was refused or failed
        };
        Status status = Status::Busy;
        QString message; // why, for NotTaken and NotSaved
    };
    // The indicator link's request: take as 取重量 on that indicator does, and save.
    AutoResult autoTake(int indicator, const QString &reading);
    // Saves the entry an automatic take filled once more, after its save was refused or failed.
    AutoResult autoSaveAgain();
    bool saving() const { return m_saving; }

    // The indicator and the reading of the last weight taken (0 and empty before any), kept until a
    // record is stored, as the source light shows it.
    int lastTakeScale() const { return m_takenFrom; }
    const QString &lastTakeReading() const { return m_takenReading; }

    // The plate look-up: after it loaded an incomplete record for its second pass (`record`: column ->
    // value as read), and when it loads none. A look-up that loads no record starts a fresh one: the
    // loaded record's ticket (Edit42) and serial (Edit41) go, and so does every number it brought that
    // still shows as it was loaded; a weight taken or typed since stays.
    void rememberLoadedRecord(const QHash<QString, QVariant> &record);
    void startFreshRecord();
    // The plan belongs to the vehicle: a second pass keeps the plan its first pass stored, any other
    // look-up (and 新增) lets go of the plan and of every figure shown for it. 新增 that keeps the
    // descriptive fields keeps 任务号 among them; the next plate look-up lets go of it.
    void attachLoadedPlan();
    enum class TaskField { Clear, Keep };
    void detachPlan(TaskField task = TaskField::Clear);

    void deleteSelected(const QList<qlonglong> &serials); // 删除
    void storeTare();                                     // 存皮
    void storePieceWeight();                              // 保存单件重量

private:
    void tell(const QString &text, Mode mode, const QString &focusControl = {});
    void warnPlanReached(Mode mode);
    // True when the field holds a number or nothing; otherwise the operator is told, at the field.
    bool holdsNumberOrNothing(const QString &control);
    EntryValues values() const;
    // The counting steps of the sample and goods fields.
    void countPieces();
    void countGoods(bool zeroWithoutGoods = false);

    Hooks m_hooks;
    bool m_saving = false;
    bool m_unitWeightTyped = false; // typed into 单件重量 since it was last brought to the weight format
    QString m_takeRefusal;          // why the last take did not take
    QString m_saveProblem;          // why the last save did not store, empty after a stored one
    int m_takenFrom = 0;
    QString m_takenReading;
    QString m_lastAutoLogged; // an automatic refusal asked again on every reading is logged once
    std::unique_ptr<WeighingSaveRunner> m_saveRunner; // made at the first save
    QMap<QString, QString> m_loadedNumbers; // control -> text, as the last loaded record showed them
    // The loaded first pass's plate and weights as read: its second pass writes only over these.
    QString m_loadedPlate;
    QVariant m_loadedGross, m_loadedTare;
};

#pragma once

#include "weighing/indicator/stability.h"
#include "weighing/screen/weighingactions.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the weighing screen does when an indicator's vehicle stands ready for automatic weighing. The
// link asks again on every reading until a record of the vehicle is stored, so a take that could not be
// made now is made later: once a plate is entered (typed and Enter, or the field left), once the
// database is free, once the operator said which indicator the plate belongs to. With two indicators a
// plate is never given the other indicator's weight: while both carry a vehicle above the start weight
// that is not yet stored, the screen waits until both stand still and then asks 1# or 2#, as 取重量 does.
class AutomaticTake
{
public:
    // How long a save that did not store rests before it is tried again: the screen takes no input while
    // a save waits for the database, and gets it back in between.
    static constexpr int RetryAfterMs = 2000;

    struct Hooks
    {
        std::function<bool()> twoIndicators;
        std::function<AutoStanding(int indicator)> standing;
        std::function<bool()> saving;         // a save runs now
        std::function<QString()> plate;       // the plate field, trimmed
        std::function<int()> plateLookUps;    // plate look-ups since the screen opened
        std::function<bool()> plateEntered;   // the plate shown is the one looked up last
        std::function<QStringList()> weights; // gross and tare as the entry shows them
        std::function<WeighingActions::AutoResult(int indicator, const QString &reading)> take;
        std::function<WeighingActions::AutoResult()> saveAgain;
        std::function<void(const QString &plate)> ask; // opens the 1#/2# question
        std::function<void(const QString &text)> status;
    };

    explicit AutomaticTake(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // Indicator 1# or 2# has a vehicle ready at `reading`.
    void request(int indicator, const QString &reading);
    // The operator's answer to the question: the plate belongs to `indicator`.
    void answered(int indicator);
    // The question was closed without an answer: both vehicles wait for the plate to be entered again.
    void dismissed();
    // A record was stored (automatically or by 保存): what was held for the entry goes.
    void stored();

    bool asking() const { return m_asking; }
    // The vehicle on `indicator` stands unweighed until a plate is entered.
    bool waitsForPlate(int indicator) const { return m_waitsForPlate[indicator == 2 ? 1 : 0].has_value(); }
    // Tests run the retries without their rest.
    void setRetryAfterMs(int ms) { m_retryAfterMs = ms; }

    static QString questionText(const QString &plate);
    static QString waitsForPlateText(int indicator);
    static QString waitsForOtherText(int indicator, const QString &plate);
    static QString notSavedText(int indicator, const QString &why);

private:
    // An entry an automatic take filled whose record was not stored.
    struct Unsaved
    {
        int indicator = 0;
        QString plate;
        QStringList weights;
        QElapsedTimer since;
    };
    // The operator's answer, for the plate it was given for.
    struct Choice
    {
        int indicator = 0;
        QString plate;
    };

    void finish(int indicator, const WeighingActions::AutoResult &result);
    void waitForPlate(int indicator);

    Hooks m_hooks;
    int m_retryAfterMs = RetryAfterMs;
    bool m_asking = false;
    bool m_running = false;
    std::optional<Unsaved> m_unsaved;
    std::optional<Choice> m_choice;
    // Per indicator: waits for a plate entered after this many look-ups.
    std::optional<int> m_waitsForPlate[2];
};

#pragma once

#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QComboBox;
class QLineEdit;
class QWidget;
class WeighingScreen;

// The one station the weighing screen's tests run on. Each way in below resets the shared, settings and
// reading state, connects a fresh program folder whose ConfigFile.ini has no ports, creates the second
// data module from it and sets one indicator; what they add is said at each.

// For the indicator's tests: 1# reads STX frames in whole kilograms. Null (after a failed check) when
// the folder does not connect.
std::unique_ptr<ProgramFolderFixture> openWeighingStation();
// A few STX frames of `weight`, as an indicator sends them continuously.
QByteArray stxFrames(double weight);

// For the screen's tests: operator "0001", two-pass weighing (settings code 0406).
std::unique_ptr<ProgramFolderFixture> prepareWeighingStation();
// The station's second data module and program folder gone again.
void releaseWeighingStation(std::unique_ptr<ProgramFolderFixture> &folder);

// The screen as the main window shows it, active; the messages of its creation are not part of a case.
std::unique_ptr<WeighingScreen> openWeighingScreen();

// The text of an entry field (a combo box or a line edit) by name; a missing field ends the test.
QString fieldText(const QWidget &form, const QString &name);
// A combo box's item list.
QStringList comboItems(const QWidget &form, const QString &name);

// For the sequences of operator actions: whole kilograms, operator 0042 张三 with right 105 (the
// weights editable), base-number tickets from 10057 and the two-pass mode. The ticket templates of
// data/Report are copied into the folder's Report.
class WeighingStation
{
public:
    WeighingStation();
    ~WeighingStation();

    ProgramFolderFixture &folder() { return *m_folder; }
    // The shared kit's statement and first value as text.
    void exec(const QString &sql, const QVariantList &binds = {}, SqlKit::Caller at = {});
    static QString first(const QString &sql, const QVariantList &binds = {}, SqlKit::Caller at = {});
    void setSetting(const QString &code, const QString &value) { m_folder->setSetting(code, value); }
    void grant(const QString &right);

    // Creates and shows the screen (settings are read now) with the messages of its creation cleared.
    std::unique_ptr<WeighingScreen> openScreen();
    // The screen's own timers stopped (the clock, the shared list's relist, the shared live weight):
    // only the test's steps change the entry.
    static void stopTimers(WeighingScreen &f);

    static QLineEdit *edit(WeighingScreen &f, const char *name);
    static QComboBox *plate(WeighingScreen &f);
    static void enterPlate(WeighingScreen &f, const QString &plate);
    static void click(WeighingScreen &f, const char *button);
    // The plate entered, the 1# reading taken with 取重量; the caller saves.
    static void weigh(WeighingScreen &f, const QString &plate, const QString &reading);
    // The plan picker (bt_jhdh) chooses the plan of task `task` in its look-up list.
    static void pickPlan(WeighingScreen &f, const QString &task);

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
};

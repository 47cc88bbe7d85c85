#pragma once

#include "programfolderfixture.h"

#include <QString>
#include <QVariantList>

#include <memory>

class QLineEdit;
class QComboBox;
class WeighingScreen;

// A station for tests of the weighing screen: a program folder with a fresh database, both data
// modules, one indicator without a port, operator 0042 张三 with right 105 (the weights editable),
// base-number tickets from 10057 and the two-pass mode. The ticket templates of data/Report are
// copied into the folder's Report.
class WeighingScreenRig
{
public:
    WeighingScreenRig();
    ~WeighingScreenRig();

    ProgramFolderFixture &folder() { return *m_folder; }
    void exec(const QString &sql, const QVariantList &binds = {});
    static QString first(const QString &sql, const QVariantList &binds = {});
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

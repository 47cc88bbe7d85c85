/*
 * Sets up and tears down a weighing station for screen tests, and reads the screen's entry fields.
 * prepareWeighingStation resets shared, screen and reading state, then builds a connected program
 * folder. It writes a ConfigFile.ini with empty ports, rebuilds the second data module, and sets
 * one indicator, operator 0001 and setting 0406 to 2. releaseWeighingStation destroys the module
 * before dropping the folder.
 */
#include "weighingscreenfixture.h"

#include "frame/comboitemlist.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "platform/messagelayer.h"
#include "weighing/indicator/readingstate.h"
#include "weighing/records/screensettings.h"
#include "weighing/screen/weighingscreen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

std::unique_ptr<ProgramFolderFixture> prepareWeighingStation()
{
    resetSharedState();
    resetScreenSettings();
    resetReadingStates();
    auto folder = std::make_unique<ProgramFolderFixture>();
    if (!folder->connect())
        qFatal("the station's database did not connect");
    folder->writeFile(QStringLiteral("ConfigFile.ini"), "[SysPort]\r\nPort=\r\nPort2=\r\n");
    // Destroying before creating means no module left over from an earlier case remains.
    destroySecondDataModule();
    createSecondDataModule();
    Shared().Weighing.scaleCount = IndicatorCount::One;
    Shared().CurOpNo = QStringLiteral("0001");
    folder->setSetting(QStringLiteral("0406"), QStringLiteral("2"));
    return folder;
}

void releaseWeighingStation(std::unique_ptr<ProgramFolderFixture> &folder)
{
    // The module goes before the folder it was built from.
    destroySecondDataModule();
    folder.reset();
}

std::unique_ptr<WeighingScreen> openWeighingScreen()
{
    auto form = std::make_unique<WeighingScreen>();
    form->show();
    form->activateWindow();
    // A window that never becomes active only logs a warning; the screen is still returned.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the screen did not become the active window");
    MessageLayer::clearShown();
    return form;
}

QString fieldText(const QWidget &form, const QString &name)
{
    if (const auto *box = form.findChild<QComboBox *>(name))
        return box->currentText();
    if (const auto *edit = form.findChild<QLineEdit *>(name))
        return edit->text();
    // qFatal ends the whole test run, not only the current case.
    qFatal("no entry field %s", qPrintable(name));
}

QStringList comboItems(const QWidget &form, const QString &name)
{
    QStringList items;
    if (const auto *box = form.findChild<QComboBox *>(name)) {
        // A drop-down list is read at its first use; the items asked for here are those it then offers.
        if (ComboItemList *list = ComboItemList::of(box))
            list->ensureRead();
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
    }
    // A missing combo box gives an empty list rather than a failure.
    return items;
}

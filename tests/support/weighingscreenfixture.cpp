#include "weighingscreenfixture.h"

#include "frame/dmfrm.h"
#include "frame/sharedstate.h"
#include "platform/messagelayer.h"
#include "weighing/readingstate.h"
#include "weighing/screensettings.h"
#include "weighing/weightcheckform.h"

#include <QTest>

std::unique_ptr<ProgramFolderFixture> prepareWeighingStation() {
    resetSharedState();
    resetScreenSettings();
    resetReadingStates();
    auto folder = std::make_unique<ProgramFolderFixture>();
    if (!folder->connect())
        qFatal("the station's database did not connect");
    folder->writeFile(QStringLiteral("ConfigFile.ini"), "[SysPort]\r\nPort=\r\nPort2=\r\n");
    destroySecondDataModule();
    createSecondDataModule();
    Shared().ScaleCount = QStringLiteral("1");
    Shared().CurOpNo = QStringLiteral("0001");
    return folder;
}

std::unique_ptr<Tfmweight_check_bf> openWeighingScreen() {
    auto form = std::make_unique<Tfmweight_check_bf>();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the screen did not become the active window");
    MessageLayer::clearShown();
    return form;
}

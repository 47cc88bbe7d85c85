#include "weighingstation.h"

#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/readingstate.h"
#include "weighing/records/screensettings.h"

#include <QTest>

std::unique_ptr<ProgramFolderFixture> openWeighingStation()
{
    resetSharedState();
    resetScreenSettings();
    resetReadingStates();
    auto folder = std::make_unique<ProgramFolderFixture>();
    if (!folder->connect()) {
        QTest::qFail("the station's database does not open", __FILE__, __LINE__);
        return nullptr;
    }
    folder->writeFile(QStringLiteral("ConfigFile.ini"),
                      "[SysPort]\r\nPort=\r\nPort2=\r\n[SysSet]\r\nDecimal=0\r\n");
    destroySecondDataModule();
    createSecondDataModule();
    // The screen reads the frame settings from the file when it is created.
    IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign)
        .applyTo(indicatorSettingsModule().ScalePort1);
    indicatorSettingsModule().WritePortSettings();
    Shared().Weighing.scaleCount = IndicatorCount::One;
    return folder;
}

QByteArray stxFrames(double weight)
{
    QByteArray chunk;
    for (int i = 0; i < 3; ++i)
        chunk += IndicatorFrames::encode(IndicatorFrames::Format::StxSign, weight, 0);
    return chunk;
}

#pragma once

#include "frame/scaleportsettings.h"

#include <QString>

#include <cstdint>

// The second data module: the indicator and display settings read at start-up.
class IndicatorSettingsModule
{
public:
    IndicatorSettingsModule();

    // Start-up: the wake-up switch of data.INI, the indicator settings, the decimals and the title.
    void readStartupSettings();

    // Fills ScalePort1 and ScalePort2 from ConfigFile.ini; an unset port name, protocol or interval of
    // either indicator is shown, and the field keeps "####".
    void ReadPortSettings();
    // Writes both indicators back to ConfigFile.ini; false (with a message) when the file cannot be written.
    bool WritePortSettings();
    // SysSetDecimal from ConfigFile.ini and the application title from settings code "0302".
    void ReadSysSet();

    static QString configFilePath();
    static QString dataIniPath();

    ScalePortSettings ScalePort1;
    ScalePortSettings ScalePort2;
    uint8_t SysSetDecimal = 3;
    TuserLoginStuct UserLoginInfo;
};

IndicatorSettingsModule &indicatorSettingsModule();
// Creates the module and runs its start-up reads; called once, after the start-up steps.
void createSecondDataModule();
// Drops the module (tests start each case from a fresh one).
void destroySecondDataModule();

#pragma once

#include "frame/scaleportsettings.h"

#include <cstdint>

// The second data module: the indicator and display settings read at start-up.
class TdmFrm
{
public:
    TdmFrm();

    ScalePortSettings ScalePort1;
    ScalePortSettings ScalePort2;
    uint8_t SysSetDecimal = 3;
    TuserLoginStuct UserLoginInfo;
};

TdmFrm &dmFrm();
void createSecondDataModule();

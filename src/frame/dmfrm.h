#pragma once

// The second data module: the indicator and display settings read at start-up.
class TdmFrm
{
public:
    TdmFrm();
};

TdmFrm &dmFrm();
void createSecondDataModule();

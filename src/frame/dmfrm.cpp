/*
 * Creates the second data module on first request and keeps it until the process ends.
 */
#include "frame/dmfrm.h"

#include <memory>

namespace {
std::unique_ptr<TdmFrm> g_dmFrm;
}

TdmFrm::TdmFrm() = default;

TdmFrm &dmFrm()
{
    if (!g_dmFrm)
        g_dmFrm = std::make_unique<TdmFrm>();
    return *g_dmFrm;
}

void createSecondDataModule()
{
    dmFrm();
}

#include "plugins/drapescope/DrapescopeSeams.h"

DrapescopeSimulationPreferences ReadSimulationPreferences()
{
    return {};
}

void MakeDrapescopeTools(DrapescopePlugin&) {}

void DestroyDrapescopeTools(DrapescopePlugin&) noexcept {}

void MakeDrapescopePanelFiller(DrapescopePlugin&) {}

int32_t RunDrapescopeMainDialog(DrapescopePlugin&, int32_t)
{
    return -1;
}

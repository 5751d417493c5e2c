/*
 * Makes the drawer's context the current port and leaves the painting to DrawRuler, passing false
 * as its last argument.
 */
#include "framework/layout/CPIRuleHDrawerGW.h"

#include "framework/cms/CurrentPort.h"
#include "framework/layout/RulerTicks.h"
#include "libs/adm/jovADMDrawerSuite5.h"

int16_t CPIRuleHDrawerGW::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    SetCurrentPort(jovADMDrawerSuite5().GetPortRef(drawer));
    DrawRuler(rect, drawer, *static_cast<const RulerPainterParams*>(params), false);
    return 0;
}

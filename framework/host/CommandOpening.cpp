#include "framework/host/CommandOpening.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "platform/psapi/PSCodes.h"

#include <utility>

CommandOpening::CommandOpening(CommandOpeningSteps steps)
{
    if (steps.release)
        steps.release();
    m_cleanUp.call = std::move(steps.cleanUp);
    if (steps.alertTitle)
        sADMBasic.SetAlertTitle(steps.alertTitle);
    // The host's busy cursor stays suspended while the run works; its answer changes
    // nothing, only a missing suite ends the run.
    SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1);
    const int32_t units = PSGetRulerUnits();
    if (steps.rulerUnits)
        *steps.rulerUnits = units;
    m_usable = !steps.readDocument || steps.readDocument();
}

CommandOpening::~CommandOpening() = default;

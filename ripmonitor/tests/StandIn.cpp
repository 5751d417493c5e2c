#include "StandIn.h"

#include "ripmonitor/RipLibraries.h"

bool BindStandInEngine()
{
    static const bool bound = [] {
        QString error;
        return IsRipEngineLoaded() || BindRipEngine(error);
    }();
    return bound && IsRipEngineLoaded();
}

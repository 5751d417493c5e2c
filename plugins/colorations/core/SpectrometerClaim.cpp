#include "plugins/colorations/core/SpectrometerClaim.h"

namespace {

SpectrometerClaimOperations& Installed()
{
    static SpectrometerClaimOperations operations;
    return operations;
}

} // namespace

void InstallSpectrometerClaim(const SpectrometerClaimOperations& operations)
{
    Installed() = operations;
}

bool IsSpectrometerClaimed()
{
    return Installed().isReading && Installed().isReading();
}

void* GetSpectrometerClaimant()
{
    return Installed().readingPane ? Installed().readingPane() : nullptr;
}

void ClaimSpectrometer(void* pane)
{
    if (Installed().startReading)
        Installed().startReading(pane);
}

void ReleaseSpectrometerClaim()
{
    if (Installed().stopReading)
        Installed().stopReading();
}

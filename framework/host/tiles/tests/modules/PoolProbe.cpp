// A module with its own copy of the tile library (static, its symbols kept inside the
// module): its exported calls reach the layer pixel service and buffer pool of this
// module only, so that a test can load two copies into one process and see what each keeps.

#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/CTileBufferPlus.h"
#include "libs/utilities/CNewDataController.h"

#include <memory>

#define POOL_PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::unique_ptr<CNewDataController> sController;
std::unique_ptr<CPSLayerProcs> sService;

} // namespace

// Makes and registers this module's service once; the registered service.
POOL_PROBE_EXPORT const void* PoolProbeStart()
{
    if (!sService) {
        sController = std::make_unique<CNewDataController>();
        sService = std::make_unique<CPSLayerProcs>(sController.get());
    }
    return CPSLayerProcs::GetRegistered();
}

POOL_PROBE_EXPORT const void* PoolProbeRegistered()
{
    return CPSLayerProcs::GetRegistered();
}

// Takes a 64 x 64 8-bit planar buffer of the given planes from the pool and gives it
// back: 0, or the service's error.
POOL_PROBE_EXPORT int PoolProbeUseBuffer(int planes)
{
    CTileBufferPlus* buffer = nullptr;
    const int16_t err = CPSLayerProcs::AcquireTileBuffer(&buffer, VRect{0, 0, 64, 64}, 8, planes, false);
    if (err != 0)
        return err;
    return CPSLayerProcs::ReleaseTileBuffer(buffer);
}

POOL_PROBE_EXPORT int PoolProbeCount()
{
    return CPSLayerProcs::PoolCount();
}

POOL_PROBE_EXPORT void PoolProbeStop()
{
    sService.reset();
    sController.reset();
}

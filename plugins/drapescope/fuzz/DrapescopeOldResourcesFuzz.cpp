// Older documents hold the model in per-panel and per-value resources: the first
// byte picks 'TvPn', 'TvIs', 'TvIr' or 'TvIz', the rest is the resource. Nothing is
// read outside it, a short value is ignored and the panels already read stay.
#include "libs/geometric/CDrapescopeData.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/DrapescopeModel.h"

#include <cmath>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    constexpr ResType kTypes[] = {drapescope::kPanelResource, drapescope::kScaleResource,
                                  drapescope::kResolutionResource, drapescope::kSizeResource};
    // An exact copy, so that a read past the resource's end is seen.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    CNewDataController controller;
    CDrapescopeData model(&controller, 100, 100, 72.0);
    model.AddPanel(nullptr);
    drapescope::ApplyOldResource(model, kTypes[data[0] % 4], bytes.data(), int32_t(bytes.size()));
    if (model.GetCount() < 1 || !std::isfinite(model.GetRate()))
        __builtin_trap();
    return 0;
}

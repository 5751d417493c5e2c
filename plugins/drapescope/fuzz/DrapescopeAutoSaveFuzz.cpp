// Auto-save files are read back after a crash: any bytes give their status (65517
// without the signature, 65500 for a length past the end or a damaged stream), a
// damaged file leaves the panels already in the model, and a read model encodes and reads again.
#include "libs/geometric/CDrapescopeData.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/DrapescopeModel.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNewDataController controller;
    CDrapescopeData model(&controller, 100, 100, 72.0);
    model.AddPanel(nullptr);
    const int32_t status = drapescope::DecodeAutoSave(model, data, size);
    if (status != 0) {
        if (model.GetCount() != 1)
            __builtin_trap();
        return 0;
    }
    std::vector<uint8_t> encoded;
    if (drapescope::EncodeAutoSave(model, encoded) != 0)
        __builtin_trap();
    CDrapescopeData again(&controller, 100, 100, 72.0);
    if (drapescope::DecodeAutoSave(again, encoded.data(), encoded.size()) != 0 ||
        again.GetCount() != model.GetCount())
        __builtin_trap();
    return 0;
}

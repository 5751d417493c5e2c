// Model files and the 'XVM ' resource come from outside: any text either reads into
// the model (appending, and writing back to a text that reads again) or is refused
// with 65500, keeping the panels that were there.
#include "libs/geometric/CDrapescopeData.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NXML.h"
#include "plugins/drapescope/DrapescopeModel.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    NXML xml;
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    try {
        if (!xml.LoadStream(stream))
            return 0;
    } catch (...) {
        return 0;
    }
    CNewDataController controller;
    CDrapescopeData model(&controller, 100, 100, 72.0);
    model.AddPanel(nullptr);
    const int32_t status = drapescope::ReadModelXML(model, xml);
    if (model.GetCount() < 1 || (status != 0 && status != drapescope::kStatusFailed))
        __builtin_trap();
    if (status != 0)
        return 0;
    NXML written;
    if (drapescope::WriteModelXML(model, written) != 0)
        __builtin_trap();
    CDrapescopeData again(&controller, 100, 100, 72.0);
    if (drapescope::ReadModelXML(again, written) != 0 || again.GetCount() != model.GetCount())
        __builtin_trap();
    return 0;
}

// The colour settings come back from a flattened data container the user's settings
// file holds: whatever its records (cut names without their terminator, flags of no
// bytes, hex fields of any length and digit), loading must keep every setting within
// its field, and the settings saved after a load must load and save again to the same
// records.
#include "framework/cms/CStPrefColorSettings.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(const NString& name)
{
    if (name.GetStdString().size() > 255)
        std::abort(); // a name past its stored field
}

void CheckNames()
{
    NString name;
    for (void (*get)(NString&) : {GetRGBProfileName, GetCMYKProfileName, GetLabProfileName,
                                  GetGrayProfileName, GetProofProfileName}) {
        get(name);
        Check(name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    CStPrefColorSettings user;
    InitColorSettingsDefaults();
    CNewDataController controller;
    CDataContainer stored(&controller);
    // A copy of exactly the bytes, so that a read past them is seen.
    const std::vector<uint8_t> bytes(data, data + size);
    if (stored.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size())) != 0)
        return 0;
    LoadColorSettings(stored);
    CheckNames();

    CDataContainer first(&controller);
    SaveColorSettings(first);
    InitColorSettingsDefaults();
    LoadColorSettings(first);
    CheckNames();
    CDataContainer second(&controller);
    SaveColorSettings(second);
    if (!first.IsEqual(second))
        std::abort(); // the settings saved do not load back as themselves
    SetProofRenderingIntent(0);
    return 0;
}

// The separation a document keeps ('Sep ' 1) comes with the document from anywhere:
// reading it must take any bytes, leave the plug-in's separation as it was when it
// refuses them, and a separation it took must store and read back to the same record.
// The document's resources are a map of this program, standing in for the resources
// helper the caller talks to.
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/separation/CSeparation.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/results/KalidorSeparationStorage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

std::map<std::pair<ResType, int32_t>, std::vector<uint8_t>> g_resources;

const std::vector<uint8_t>* Find(ResType type, int32_t index)
{
    const auto it = g_resources.find({type, index});
    return it == g_resources.end() ? nullptr : &it->second;
}

std::vector<uint8_t> Record(const CSeparation& separation)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(separation.GetStreamSize()));
    int32_t written = 0;
    if (separation.WriteToStream(bytes.data(), &written) != 0 || static_cast<size_t>(written) != bytes.size())
        std::abort();
    return bytes;
}

} // namespace

int32_t TvrkRdWrRsrcCaller::GetResourceSize(int32_t* size, ResType type, int32_t index)
{
    *size = 0;
    const std::vector<uint8_t>* bytes = Find(type, index);
    if (!bytes)
        return psapi::kPSNilHandleErr;
    *size = static_cast<int32_t>(bytes->size());
    return 0;
}

int32_t TvrkRdWrRsrcCaller::ReadResource(void* buffer, int32_t* length, ResType type, int32_t index)
{
    const std::vector<uint8_t>* bytes = Find(type, index);
    if (!bytes)
        return psapi::kPSNilHandleErr;
    *length = std::clamp(*length, 0, static_cast<int32_t>(bytes->size()));
    if (*length > 0)
        std::memcpy(buffer, bytes->data(), static_cast<size_t>(*length));
    return 0;
}

int32_t TvrkRdWrRsrcCaller::WriteResource(const void* bytes, int32_t length, ResType type, bool)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    g_resources[{type, 1}].assign(first, first + length);
    return 0;
}

int32_t TvrkRdWrRsrcCaller::ReadRepeatInfo(VRapport*, int32_t, int32_t, int32_t, bool, bool*)
{
    return 0;
}

int32_t TvrkRdWrRsrcCaller::ReadRepeatDisplay(Repeat*, double, uint32_t, bool)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 21))
        return 0;
    const std::vector<std::string> channels{"Cyan", "Spot"};
    CNewDataController controller;
    // The plug-in's separation before the document's is read: one item of its own.
    CSeparation separation(&controller);
    separation.AddItem(nullptr);
    const std::vector<uint8_t> before = Record(separation);

    g_resources.clear();
    g_resources[{KalidorSeparationStorage::kType, KalidorSeparationStorage::kIndex}].assign(data,
                                                                                            data + size);
    if (KalidorSeparationStorage::Read(separation, channels, -1) != 0) {
        if (Record(separation) != before)
            std::abort(); // a refused record changed the separation
        return 0;
    }
    if (KalidorSeparationStorage::Store(separation) != 0)
        std::abort();
    CSeparation again(&controller);
    if (KalidorSeparationStorage::Read(again, channels, -1) != 0)
        std::abort(); // the plug-in stored a separation it cannot read
    if (KalidorSeparationStorage::Store(again) != 0)
        std::abort();
    // The first store drops what only older item records restore; from then on it is stable.
    CSeparation third(&controller);
    if (KalidorSeparationStorage::Read(third, channels, -1) != 0 || Record(third) != Record(again))
        std::abort();
    return 0;
}

#include "framework/separation/SepDragFlavors.h"

#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CDataContainer.h"

#include <cstring>

int16_t AddSepAddressFlavor(CDataContainer& drag, uint32_t flavor, const char* name, const void* object)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(object);
    return drag.AddRecord(flavor, kSepDragId, name, &address, sizeof address);
}

std::vector<uint64_t> SepFlavorAddresses(CDataContainer& drag, uint32_t flavor)
{
    std::vector<uint64_t> addresses;
    const int32_t count = drag.CountRecords(flavor, kSepDragId);
    for (int32_t ordinal = 1; ordinal <= count; ++ordinal) {
        uint64_t address = 0;
        uint32_t length = sizeof address;
        if (drag.GetRecordData(flavor, kSepDragId, ordinal, &address, &length) != 0 ||
            length != sizeof address)
            address = 0;
        addresses.push_back(address);
    }
    return addresses;
}

// Addresses are compared as numbers with those of the live objects; only a
// match is turned back into a pointer.
CSeparationItem* FindLiveSepItem(uint64_t address)
{
    if (address == 0)
        return nullptr;
    for (const CSeparation* separation : CSeparation::LiveSeparations())
        for (int32_t i = 0; i < separation->GetCount(); ++i) {
            CSeparationItem* item = separation->GetSepItem(i);
            if (reinterpret_cast<uintptr_t>(item) == address)
                return item;
        }
    return nullptr;
}

CSeparationFilter* FindLiveSepFilter(uint64_t address)
{
    if (address == 0)
        return nullptr;
    for (const CSeparation* separation : CSeparation::LiveSeparations())
        for (int32_t i = 0; i < separation->GetCount(); ++i) {
            const CSeparationItem* item = separation->GetSepItem(i);
            for (int32_t f = 0; f < item->GetCount(); ++f) {
                CSeparationFilter* filter = item->GetFilter(f);
                if (reinterpret_cast<uintptr_t>(filter) == address)
                    return filter;
            }
        }
    return nullptr;
}

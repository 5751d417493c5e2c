/*
 * Maps an item's address, held as a number, to its pointer and serial in one table for the
 * process. An item can be found from its entering until its leaving, and the lookups compare
 * numbers without touching the item.
 */
#include "framework/colorfilters/LiveColorationItems.h"

#include "libs/utilities/ObjectIdentity.h"

#include <cstdint>
#include <unordered_map>

namespace {

struct LiveItem
{
    CColorationItem* item;
    uint64_t serial;
};

struct Registry
{
    std::unordered_map<uint64_t, LiveItem> items;
};

Registry& Live()
{
    static Registry registry;
    return registry;
}

uint64_t AddressOf(const CColorationItem* item)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item));
}

} // namespace

CColorationItem* FindLiveColorationItem(uint64_t address, uint64_t serial)
{
    // Serial 0 is the answer for an item not in the table, so a carried 0 must match nothing.
    const auto found = Live().items.find(address);
    return found != Live().items.end() && serial != 0 && found->second.serial == serial ? found->second.item
                                                                                        : nullptr;
}

uint64_t LiveColorationItemSerial(const CColorationItem* item)
{
    const auto found = Live().items.find(AddressOf(item));
    return found != Live().items.end() ? found->second.serial : 0;
}

void EnterLiveColorationItem(CColorationItem* item)
{
    Registry& live = Live();
    // Entering an address again replaces its entry, and the former serial stops matching.
    live.items[AddressOf(item)] = LiveItem{item, NewObjectSerial()};
}

void LeaveLiveColorationItem(const CColorationItem* item)
{
    Live().items.erase(AddressOf(item));
}

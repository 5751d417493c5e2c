/*
 * Keeps one process-wide map from an item's address, held as a number, to its pointer and serial.
 * Entering draws a fresh serial, leaving erases the entry, and the lookups hand back a pointer or
 * null. One mutex covers each call, but only until it returns, so the caller must keep the
 * answered item alive.
 */
#include "libs/color/LiveColorationRecords.h"

#include "libs/color/NColorationItem.h"
#include "libs/utilities/ObjectIdentity.h"

#include <mutex>
#include <unordered_map>

namespace {

struct LiveItem
{
    NColorationItem* item;
    uint64_t serial;
};

struct Registry
{
    std::mutex lock;
    std::unordered_map<uint64_t, LiveItem> items;
};

Registry& Live()
{
    // Built on the first call; the language makes that first construction happen once even when
    // threads race.
    static Registry registry;
    return registry;
}

uint64_t AddressOf(const void* object)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
}

} // namespace

NColorationItem* FindLiveColorationRecordItem(uint64_t address, uint64_t serial)
{
    Registry& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    const auto found = live.items.find(address);
    // Serial 0 is refused because LiveColorationRecordSerial answers 0 for an item that is not
    // entered.
    return found != live.items.end() && serial != 0 && found->second.serial == serial ? found->second.item
                                                                                      : nullptr;
}

NGradient* FindLiveColorationRecordGradient(uint64_t address, uint64_t serial)
{
    // The map is keyed by item address, so a gradient's address needs a scan of the entries.
    Registry& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    // The item's own address is known for each entry; its gradient member is compared
    // by address only, so nothing that is not a live item is touched.
    for (const auto& [itemAddress, entry] : live.items)
        if (serial != 0 && entry.serial == serial && AddressOf(&entry.item->GetGradient()) == address)
            return &entry.item->GetGradient();
    return nullptr;
}

uint64_t LiveColorationRecordSerial(const NColorationItem* item)
{
    Registry& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    const auto found = live.items.find(AddressOf(item));
    return found != live.items.end() ? found->second.serial : 0;
}

void EnterLiveColorationRecordItem(NColorationItem* item)
{
    Registry& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.items[AddressOf(item)] = LiveItem{item, NewObjectSerial()};
}

void LeaveLiveColorationRecordItem(const NColorationItem* item)
{
    Registry& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    // Erasing an address that was never entered does nothing.
    live.items.erase(AddressOf(item));
}

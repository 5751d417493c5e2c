#include "libs/color/LiveColorationRecords.h"

#include "libs/color/NColorationItem.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Registry
{
    std::mutex lock;
    std::unordered_map<uint64_t, NColorationItem*> items;
};

Registry& Live()
{
    static Registry registry;
    return registry;
}

uint64_t AddressOf(const void* object)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
}

} // namespace

NColorationItem* FindLiveColorationRecordItem(uint64_t address)
{
    Registry& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    const auto found = live.items.find(address);
    return found != live.items.end() ? found->second : nullptr;
}

NGradient* FindLiveColorationRecordGradient(uint64_t address)
{
    Registry& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    // The item's own address is known for each entry; its gradient member is compared
    // by address only, so nothing that is not a live item is touched.
    for (const auto& [itemAddress, item] : live.items)
        if (AddressOf(&item->GetGradient()) == address)
            return &item->GetGradient();
    return nullptr;
}

void EnterLiveColorationRecordItem(NColorationItem* item)
{
    Registry& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.items[AddressOf(item)] = item;
}

void LeaveLiveColorationRecordItem(const NColorationItem* item)
{
    Registry& live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    live.items.erase(AddressOf(item));
}

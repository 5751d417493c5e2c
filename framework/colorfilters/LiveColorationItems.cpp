#include "framework/colorfilters/LiveColorationItems.h"

#include <cstdint>
#include <unordered_map>

namespace {

std::unordered_map<uint64_t, CColorationItem*>& Live()
{
    static std::unordered_map<uint64_t, CColorationItem*> live;
    return live;
}

uint64_t AddressOf(const CColorationItem* item)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item));
}

} // namespace

CColorationItem* FindLiveColorationItem(uint64_t address)
{
    const auto found = Live().find(address);
    return found != Live().end() ? found->second : nullptr;
}

void EnterLiveColorationItem(CColorationItem* item)
{
    Live()[AddressOf(item)] = item;
}

void LeaveLiveColorationItem(const CColorationItem* item)
{
    Live().erase(AddressOf(item));
}

#pragma once
// What a section's per-pixel entry makes ready from its items (flat records), kept by
// each thread, so that a caller stepping pixel by pixel does not walk the items on
// every call. Records stand for one section, one channel count and the items' change
// count when they were made: any change to any item or section makes them again.

#include "framework/recipe/CChromuxItem.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace chromux {

// A number of its own for each section, never handed out twice, so that records
// of a section that is gone are never taken for a new one at the same address.
inline uint64_t NewSectionNumber()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

template <typename Records> class PreparedRecords
{
public:
    // The records of `section` for `channels`, as of the items' current state; `make`
    // (channels, records) fills them from the items when they are missing or out of
    // date. The reference holds until the thread's next call.
    template <typename Make> static const Records& For(uint64_t section, int channels, Make make)
    {
        thread_local Slots slots;
        // Read before the items are, so that records are never newer than their count.
        const uint64_t changes = CChromuxItem::ChangeCount();
        Slot& last = slots.entries[slots.last];
        if (last.section == section && last.channels == channels && last.changes == changes)
            return last.records;
        size_t pick = slots.next;
        for (size_t i = 0; i < kSlots; ++i)
            if (slots.entries[i].section == section && slots.entries[i].channels == channels)
                pick = i;
        if (pick == slots.next)
            slots.next = (slots.next + 1) % kSlots;
        Slot& slot = slots.entries[pick];
        make(channels, slot.records);
        slot.section = section;
        slot.channels = channels;
        slot.changes = changes;
        slots.last = pick;
        return slot.records;
    }

private:
    // A few sections stepped in turn by one thread keep their records.
    static constexpr size_t kSlots = 4;
    struct Slot
    {
        uint64_t section = 0; // no section has number 0
        int channels = 0;
        uint64_t changes = 0;
        Records records;
    };
    struct Slots
    {
        std::array<Slot, kSlots> entries;
        size_t last = 0;
        size_t next = 0;
    };
};

} // namespace chromux

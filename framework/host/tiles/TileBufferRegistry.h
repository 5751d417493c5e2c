#pragma once
// A pool of tile buffers kept in a CList of 16-byte entries (an in-use flag and the
// buffer), made on one data controller. The registry owns its buffers: a buffer is in
// use from Acquire to Release and then waits, pooled, for the next request it fits.
// Deleting the registry deletes the free buffers; buffers still held stay with their
// holders, whose Release then finds no entry and deletes them.
//
// Acquire, Release, Count and At take the registry's lock: the transfers of tiles that
// run on band threads take and hand back their buffers there.

#include "libs/utilities/Boundary.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NException.h"
#include "platform/psapi/PSCodes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

template <class Buffer> class TileBufferRegistry
{
public:
    explicit TileBufferRegistry(CNewDataController* controller)
        : m_controller(controller), m_list(controller, static_cast<int32_t>(sizeof(Entry)))
    {
    }
    TileBufferRegistry(const TileBufferRegistry&) = delete;
    TileBufferRegistry& operator=(const TileBufferRegistry&) = delete;
    ~TileBufferRegistry()
    {
        try {
            const Entries entries(m_list);
            for (Entry& entry : entries)
                if (!entry.inUse) {
                    delete entry.buffer;
                    entry.buffer = nullptr;
                }
        } catch (...) {
            // A list that cannot be walked keeps its buffers rather than half of them.
            tvrk::LogBoundaryReason(tvrk::ReasonOf(std::current_exception(), "~TileBufferRegistry"));
        }
        m_list.Reset();
    }

    CNewDataController* Controller() const { return m_controller; }

    // The first free buffer for which fits(buffer) holds, marked in use; else
    // make(controller) (a new buffer, owned by the caller until it is added), added in
    // use. 0, or -108 with out null when a new buffer cannot be made. A buffer whose
    // entry cannot be added is handed out all the same; its Release deletes it.
    template <class Fits, class Make> int16_t Acquire(Buffer** out, const Fits& fits, const Make& make)
    {
        if (!out)
            return psapi::kPSMemFullErr;
        *out = nullptr;
        const std::lock_guard<std::mutex> hold(m_mutex);
        return tvrk::AtBoundary("TileBufferRegistry::Acquire", psapi::kPSMemFullErr, [&]() -> int16_t {
            {
                const Entries entries(m_list);
                for (Entry& entry : entries)
                    if (!entry.inUse && entry.buffer && fits(*entry.buffer)) {
                        entry.inUse = 1;
                        *out = entry.buffer;
                        return 0;
                    }
            }
            std::unique_ptr<Buffer> buffer = make(m_controller);
            Entry entry;
            std::memset(&entry, 0, sizeof entry);
            entry.inUse = 1;
            entry.buffer = buffer.get();
            *out = buffer.release();
            m_list.AddItems(&entry, 1);
            return 0;
        });
    }

    // Frees the buffer's entry; a buffer without one is deleted. Null: 0.
    int16_t Release(Buffer* buffer)
    {
        if (!buffer)
            return 0;
        bool listed = false;
        std::unique_lock<std::mutex> hold(m_mutex);
        if (const int16_t status =
                tvrk::AtBoundary("TileBufferRegistry::Release", psapi::kPSMemFullErr, [&]() -> int16_t {
                    const Entries entries(m_list);
                    for (Entry& entry : entries)
                        if (entry.buffer == buffer) {
                            entry.inUse = 0;
                            listed = true;
                            break;
                        }
                    return 0;
                }))
            return status;
        hold.unlock();
        if (listed)
            return 0;
        delete buffer;
        return 0;
    }

    int32_t Count() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_list.GetCount();
    }
    // The buffer of entry index (and whether it is in use), or null.
    Buffer* At(int32_t index, bool* inUse) const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        Entry entry{};
        if (!m_list.GetItem(index, &entry))
            return nullptr;
        if (inUse)
            *inUse = entry.inUse != 0;
        return entry.buffer;
    }

private:
    struct Entry
    {
        uint8_t inUse;
        Buffer* buffer;
    };
    static_assert(sizeof(Entry) == 16);

    // The entries under the list's lock, for one walk.
    class Entries
    {
    public:
        explicit Entries(const CList& list) : m_list(list), m_count(list.GetCount())
        {
            if (m_count > 0) {
                m_entries = static_cast<Entry*>(m_list.Lock());
                if (!m_entries)
                    throw NException("a tile-buffer pool could not be locked", psapi::kPSMemFullErr);
            }
        }
        ~Entries()
        {
            if (m_entries)
                m_list.Unlock();
        }
        Entries(const Entries&) = delete;
        Entries& operator=(const Entries&) = delete;
        Entry* begin() const { return m_entries; }
        Entry* end() const { return m_entries ? m_entries + m_count : nullptr; }

    private:
        const CList& m_list;
        int32_t m_count;
        Entry* m_entries = nullptr;
    };

    CNewDataController* m_controller;
    CList m_list;
    mutable std::mutex m_mutex;
};

// The module-wide pool of a pixel service: the first owner to register makes the
// registry on its controller, a later one is refused (and stays inert), and only the
// registered owner's Unregister deletes it. Trivially destructible, so a module's
// instance is never torn down at exit behind an owner that is still alive.
template <class Owner, class Buffer> class TileBufferService
{
public:
    constexpr TileBufferService() = default;

    bool Register(Owner* owner, CNewDataController* controller)
    {
        if (m_owner)
            return false;
        m_registry = new TileBufferRegistry<Buffer>(controller);
        m_owner = owner;
        return true;
    }
    void Unregister(const Owner* owner)
    {
        if (!m_owner || m_owner != owner)
            return;
        m_owner = nullptr;
        delete m_registry;
        m_registry = nullptr;
    }
    Owner* GetOwner() const { return m_owner; }
    TileBufferRegistry<Buffer>* Registry() const { return m_registry; }

    // To the registry; with none (the owner went away while it was held), deleted.
    int16_t Release(Buffer* buffer)
    {
        if (!buffer)
            return 0;
        if (m_registry)
            return m_registry->Release(buffer);
        delete buffer;
        return 0;
    }
    int32_t Count() const { return m_registry ? m_registry->Count() : 0; }
    Buffer* At(int32_t index, bool* inUse) const
    {
        return m_registry ? m_registry->At(index, inUse) : nullptr;
    }

private:
    Owner* m_owner = nullptr;
    TileBufferRegistry<Buffer>* m_registry = nullptr;
};

// Held buffers, one a slot, kept from call to call and made again only when a request
// no longer fits the one held. Trivially destructible like TileBufferService: the
// buffers live until FreeAll, which an owner of its own slots calls when it ends.
template <class Buffer, size_t Slots> class TileBufferSlots
{
public:
    constexpr TileBufferSlots() = default;

    // The slot's buffer when fits(buffer) holds; else the held one is deleted and
    // make() (a new buffer) takes its place. Throws std::out_of_range for a slot
    // outside the array, and what make throws, with the slot left empty.
    template <class Fits, class Make> Buffer* Ensure(size_t slot, const Fits& fits, const Make& make)
    {
        Buffer*& held = m_held.at(slot);
        if (held && fits(*held))
            return held;
        delete held;
        held = nullptr;
        held = make().release();
        return held;
    }
    void FreeAll()
    {
        for (Buffer*& held : m_held) {
            delete held;
            held = nullptr;
        }
    }
    Buffer* At(size_t slot) const { return m_held.at(slot); }

private:
    std::array<Buffer*, Slots> m_held{};
};

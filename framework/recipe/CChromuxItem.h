#pragma once
// Base of every entry a recipe section holds.

#include <atomic>
#include <cstdint>

class CChromuxItem
{
public:
    CChromuxItem();
    virtual ~CChromuxItem();
    CChromuxItem(const CChromuxItem&) = delete;
    CChromuxItem& operator=(const CChromuxItem&) = delete;

    virtual void Initialize();
    // Only the low byte of the flag counts.
    virtual bool IsEnabled() const;
    virtual void SetEnabled(int32_t on);
    // Back to the constructed state; each item class says what that clears.
    virtual void Reset();
    virtual void Release();

    // A count raised by every change to an item or to the items a section holds, so
    // that what a section made ready from its items is known to be out of date; it
    // never goes back, whichever recipe changed.
    static uint64_t ChangeCount() { return s_changes.load(std::memory_order_relaxed); }
    static void NoteChange() { s_changes.fetch_add(1, std::memory_order_relaxed); }

protected:
    bool Enabled() const { return (m_enabled & 0xFF) != 0; }

private:
    int32_t m_enabled = 1;
    static std::atomic<uint64_t> s_changes;
};

/*
 * Passes a pane's draw and tracking calls on to a list of components, each stored with its own
 * enabled, draws and tracks flags. Draw, Track and the calls that look for a component or a kind
 * of component go through Walk, which locks the list and hands out entries in place until the
 * callback answers false; calls by index work on a copy of one entry instead. Callbacks report
 * through captured variables, so a walk that visits nothing leaves the caller's starting value as
 * the answer.
 */
#include "framework/host/preview/CPIPreviewComponentCTNR.h"

#include "libs/utilities/Boundary.h"

// The list stores entries as raw bytes of this size, so the struct must stay trivially copyable.
// It holds a plain pointer: a component must stay alive for as long as a walk can reach its entry.
struct CPIPreviewComponentCTNR::Entry
{
    CPIPreviewComponent* component;
    uint8_t enabled;
    uint8_t draws;
    uint8_t tracks;
    uint8_t unused[5];
};

namespace {

// Holds a list locked over a walk.
class LockedList
{
public:
    explicit LockedList(const CList& list) : m_list(list), m_items(static_cast<uint8_t*>(list.Lock())) {}
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;
    // Runs on every way out of a walk, an exception from a component included, so the list does
    // not stay locked and refuse new entries.
    ~LockedList() { m_list.Unlock(); }
    uint8_t* Items() const { return m_items; }

private:
    const CList& m_list;
    uint8_t* m_items;
};

} // namespace

CPIPreviewComponentCTNR::CPIPreviewComponentCTNR(CMemoryController* controller)
    : m_controller(controller), m_entries(std::make_unique<CList>(controller, int32_t(sizeof(Entry))))
{
    // Pointer, enabled, draws, tracks: sixteen bytes on 64-bit builds.
    static_assert(sizeof(void*) != 8 || sizeof(Entry) == 16);
}

CPIPreviewComponentCTNR::~CPIPreviewComponentCTNR() = default;

int32_t CPIPreviewComponentCTNR::GetType() const
{
    return kContainerType;
}

template <class Each> void CPIPreviewComponentCTNR::Walk(bool backwards, const Each& each) const
{
    const int32_t count = m_entries->GetCount();
    if (count == 0)
        return;
    const LockedList locked(*m_entries);
    if (!locked.Items())
        return;
    for (int32_t k = 0; k < count; ++k) {
        // With count 3, a backward walk takes k = 0, 1, 2 to entries 2, 1, 0. The reference points
        // into the locked items, so a callback's change needs no SetItem.
        Entry& entry = reinterpret_cast<Entry*>(locked.Items())[backwards ? count - 1 - k : k];
        if (!each(entry))
            return;
    }
}

bool CPIPreviewComponentCTNR::EntryAt(int32_t index, Entry& entry) const
{
    return index >= 0 && index < m_entries->GetCount() && m_entries->GetItem(index, &entry);
}

int16_t CPIPreviewComponentCTNR::Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer,
                                      void* extra1, void* extra2)
{
    int16_t result = 0;
    // After a throw, result takes the fallback -108 in place of whatever the walk had stored in
    // it.
    result = tvrk::AtBoundary("CPIPreviewComponentCTNR::Draw", -108, [&]() -> int16_t {
        Walk(false, [&](const Entry& entry) {
            if (entry.enabled && entry.draws)
                result = entry.component->Draw(visible, zoom, viewId, drawer, extra1, extra2);
            // A skipped entry leaves result at 0, so the walk goes on past it.
            return result == 0;
        });
        return result;
    });
    return result;
}

bool CPIPreviewComponentCTNR::Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag,
                                    uint8_t& cursorFlag, jovADMTracker* tracker, void* extra1, void* extra2)
{
    continueFlag = 1;
    cursorFlag = 0;
    bool result = false;
    result = tvrk::AtBoundary("CPIPreviewComponentCTNR::Track", 0, [&]() -> bool {
        Walk(true, [&](const Entry& entry) {
            // Each component asked overwrites result: if the last added answers true but leaves
            // continueFlag at 1, and the one before it answers false, the container answers false.
            if (entry.enabled && entry.tracks)
                result = entry.component->Track(scrollOrigin, zoom, viewId, continueFlag, cursorFlag, tracker,
                                                extra1, extra2);
            return continueFlag == 1;
        });
        return result;
    });
    return result;
}

int32_t CPIPreviewComponentCTNR::AddComponent(CPIPreviewComponent* component, bool draws, bool tracks)
{
    if (!component)
        return -1;
    const Entry entry{component, 1, uint8_t(draws ? 1 : 0), uint8_t(tracks ? 1 : 0), {}};
    const int32_t index = m_entries->AddItems(&entry, 1);
    // The owner changes only once the entry is stored, so a refused component keeps the owner it
    // had.
    if (index >= 0)
        component->SetOwner(this);
    return index;
}

CPIPreviewComponent* CPIPreviewComponentCTNR::GetComponentAt(int32_t index) const
{
    Entry entry{};
    return EntryAt(index, entry) ? entry.component : nullptr;
}

void CPIPreviewComponentCTNR::SetComponentEnabled(CPIPreviewComponent* component, bool enabled)
{
    Walk(false, [&](Entry& entry) {
        if (entry.component == component)
            entry.enabled = enabled ? 1 : 0;
        // Goes on after a match, because AddComponent accepts the same component more than once.
        return true;
    });
}

bool CPIPreviewComponentCTNR::SetComponentEnabledAt(int32_t index, bool enabled)
{
    Entry entry{};
    if (!EntryAt(index, entry))
        return false;
    entry.enabled = enabled ? 1 : 0;
    // entry is a copy, so the new flag reaches the list only through this call.
    return m_entries->SetItem(index, &entry);
}

bool CPIPreviewComponentCTNR::IsComponentEnabled(const CPIPreviewComponent* component) const
{
    bool enabled = false;
    Walk(false, [&](const Entry& entry) {
        if (entry.component != component)
            return true;
        enabled = entry.enabled != 0;
        return false;
    });
    return enabled;
}

bool CPIPreviewComponentCTNR::IsComponentEnabledAt(int32_t index) const
{
    Entry entry{};
    return EntryAt(index, entry) && entry.enabled;
}

bool CPIPreviewComponentCTNR::HasDrawingComponent() const
{
    bool found = false;
    Walk(false, [&](const Entry& entry) {
        found = entry.enabled && entry.draws;
        // Stopping at the first match keeps later entries from overwriting found with false.
        return !found;
    });
    return found;
}

bool CPIPreviewComponentCTNR::HasTrackingComponent() const
{
    bool found = false;
    Walk(false, [&](const Entry& entry) {
        found = entry.enabled && entry.tracks;
        return !found;
    });
    return found;
}

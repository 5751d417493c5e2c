/*
 * Keeps a list of listeners and passes messages to them, with each link recorded on both the
 * broadcaster's and the listener's side. The list's lock doubles as the sign that a walk is
 * running: meanwhile additions wait in m_pendingAdditions and removals only empty their slot.
 * FinishWalk applies both once the outermost broadcast has released the lock. The shared m_alive
 * flag tells a running broadcast that a listener has destroyed the broadcaster.
 */
#include "libs/utilities/CBroadcaster.h"

#include "libs/utilities/CListIterator.h"
#include "libs/utilities/CListener.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int32_t kPointerSize = sizeof(void*);
static_assert(kPointerSize == 8, "link lists hold 8-byte pointers");

CListener* ListenerAt(const void* slot)
{
    CListener* listener = nullptr;
    std::memcpy(&listener, slot, sizeof listener);
    return listener;
}
} // namespace

CBroadcaster::CBroadcaster(CMemoryController* controller)
    : m_listeners(std::make_unique<CList>(10, controller, kPointerSize)),
      m_alive(std::make_shared<bool>(true))
{
}

// Only the controller is taken over; the new object starts without listeners.
CBroadcaster::CBroadcaster(const CBroadcaster& other) : CBroadcaster(other.m_listeners->GetController()) {}

CBroadcaster& CBroadcaster::operator=(const CBroadcaster&)
{
    return *this; // links belong to the object, not to its value
}

CBroadcaster::~CBroadcaster()
{
    *m_alive = false; // a broadcast running below this call stops touching us
    std::vector<CListener*> pending;
    // Swapping first leaves the member empty, so calls back from RemoveBroadcaster cannot disturb
    // the loop.
    pending.swap(m_pendingAdditions);
    for (CListener* listener : pending)
        listener->RemoveBroadcaster(this);
    CListIterator iterator(*m_listeners, -1);
    // While locked, a RemoveListener called back from a listener empties a slot instead of
    // shifting the ones still to be visited.
    m_listeners->Lock();
    while (void* slot = iterator.NextPtr()) {
        if (CListener* listener = ListenerAt(slot))
            listener->RemoveBroadcaster(this);
    }
    m_listeners->Unlock();
}

void CBroadcaster::AddListener(CListener* listener)
{
    if (listener == nullptr || HasListener(listener))
        return;
    // The list must not change size during a walk, so a listener added by a broadcast's own
    // listener does not hear that message.
    if (m_listeners->IsLocked())
        m_pendingAdditions.push_back(listener);
    else if (m_listeners->AddItems(&listener, 1) < 0)
        return; // out of memory: no link on either side
    listener->AddBroadcaster(this);
    if (!listener->HasBroadcaster(this)) {
        // The other side could not record the link: undo ours.
        auto pending = std::find(m_pendingAdditions.begin(), m_pendingAdditions.end(), listener);
        // The link is in just one of the two places, depending on whether the list was locked.
        if (pending != m_pendingAdditions.end())
            m_pendingAdditions.erase(pending);
        else
            m_listeners->RemoveItem(&listener);
    }
}

void CBroadcaster::RemoveListener(CListener* listener)
{
    auto pending = std::find(m_pendingAdditions.begin(), m_pendingAdditions.end(), listener);
    if (pending != m_pendingAdditions.end())
        m_pendingAdditions.erase(pending);
    else if (!m_listeners->IsLocked())
        m_listeners->RemoveItem(&listener);
    else {
        // A broadcast is walking the list: empty the slot, drop it afterwards.
        const int32_t index = m_listeners->IndexOf(&listener);
        if (index >= 0) {
            CListener* none = nullptr;
            // The other slots keep their index, so the walk neither skips nor repeats a listener.
            m_listeners->SetItem(index, &none);
            m_hasEmptySlots = true;
        }
    }
    if (listener != nullptr)
        listener->RemoveBroadcaster(this);
}

bool CBroadcaster::HasListener(const CListener* listener) const
{
    // Emptied slots hold null, so a search for null could otherwise succeed.
    if (listener == nullptr)
        return false;
    return m_listeners->IndexOf(&listener) >= 0 ||
           std::find(m_pendingAdditions.begin(), m_pendingAdditions.end(), listener) !=
               m_pendingAdditions.end();
}

void CBroadcaster::BroadcastMessage(int32_t message, void* parameter)
{
    if (!broadcasting)
        return;
    // This local share keeps the flag readable after the broadcaster itself is gone.
    const std::shared_ptr<bool> alive = m_alive;
    CListIterator iterator(*m_listeners, -1);
    m_listeners->Lock();
    try {
        while (void* slot = iterator.NextPtr()) {
            CListener* listener = ListenerAt(slot);
            if (listener == nullptr || !listener->listening)
                continue;
            listener->ListenToMessage(message, parameter);
            // No member may be touched from here on, so the unlock and FinishWalk are skipped.
            if (!*alive)
                return; // a listener destroyed this broadcaster
        }
    } catch (...) {
        // The remaining listeners are not told, but the deferred changes must still be handled
        // before the exception goes on.
        if (*alive) {
            CListReleaseLock(iterator);
            FinishWalk();
        }
        throw;
    }
    m_listeners->Unlock();
    FinishWalk();
}

void CBroadcaster::FinishWalk()
{
    if (m_listeners->IsLocked())
        return; // an outer broadcast is still walking
    if (m_hasEmptySlots) {
        const CListener* none = nullptr;
        // The search is repeated after each removal because later slots move down.
        for (int32_t index = m_listeners->IndexOf(&none); index >= 0; index = m_listeners->IndexOf(&none))
            m_listeners->RemoveItems(index, 1);
        m_hasEmptySlots = false;
    }
    std::vector<CListener*> additions;
    // Additions come after the empty slots are dropped, and the swap keeps this loop apart from
    // later changes to the member.
    additions.swap(m_pendingAdditions);
    for (CListener* listener : additions) {
        if (m_listeners->AddItems(&listener, 1) < 0)
            listener->RemoveBroadcaster(this); // out of memory: unlink both sides
    }
}

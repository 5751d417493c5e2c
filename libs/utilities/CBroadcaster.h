#pragma once

#include "libs/utilities/CList.h"

#include <cstdint>
#include <memory>
#include <vector>

class CListener;

// Sends numbered messages to the listeners attached to it, in the order they
// were attached. Links are recorded on both sides and undone by either side's
// destructor. Listeners removed or added while a broadcast walks the list take
// effect when the walk ends: a removed listener is never called again, an
// added one hears the next message.
class CBroadcaster
{
public:
    explicit CBroadcaster(CMemoryController* controller);
    // A copy starts with no listeners of its own.
    CBroadcaster(const CBroadcaster& other);
    CBroadcaster& operator=(const CBroadcaster& other);
    virtual ~CBroadcaster();

    void AddListener(CListener* listener);
    void RemoveListener(CListener* listener);
    bool HasListener(const CListener* listener) const;
    void BroadcastMessage(int32_t message, void* parameter);

    bool broadcasting = true;

private:
    void FinishWalk();

    std::unique_ptr<CList> m_listeners;
    std::vector<CListener*> m_pendingAdditions;
    bool m_hasEmptySlots = false;
    std::shared_ptr<bool> m_alive;
};

#pragma once

#include "libs/utilities/CList.h"

#include <cstdint>
#include <memory>

class CBroadcaster;

// Receives the messages of the broadcasters it is attached to
// (CBroadcaster::AddListener). With listening off it hears nothing.
class CListener
{
public:
    explicit CListener(CMemoryController* controller);
    // A copy starts attached to no broadcaster.
    CListener(const CListener& other);
    CListener& operator=(const CListener& other);
    virtual ~CListener();

    virtual void ListenToMessage(int32_t message, void* parameter) = 0;

    // The broadcaster side keeps the two lists consistent; call these only
    // through CBroadcaster::AddListener and RemoveListener.
    void AddBroadcaster(CBroadcaster* broadcaster);
    void RemoveBroadcaster(CBroadcaster* broadcaster);
    bool HasBroadcaster(const CBroadcaster* broadcaster) const;

    bool listening = true;

private:
    std::unique_ptr<CList> m_broadcasters;
};

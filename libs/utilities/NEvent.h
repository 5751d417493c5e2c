#pragma once
// An event that threads wait on (auto-reset or manual-reset).
#include <cstdint>
#include <memory>

#include "libs/utilities/NBaseObject.h"

namespace Poco {
class Event;
}

class NEvent : public NBaseObject
{
public:
    NEvent(bool initiallySet, bool autoReset);
    ~NEvent() override;
    NEvent(const NEvent&) = delete;
    NEvent& operator=(const NEvent&) = delete;

    void Set();
    void Reset();
    void Wait();
    // Throws Poco::TimeoutException when the event is not signalled in time.
    void Wait(int32_t milliseconds);
    bool TryWait(int32_t milliseconds);

private:
    std::unique_ptr<Poco::Event> event_;
};

/*
 * Wraps a Poco::Event on which threads block until another thread signals it; the methods forward
 * straight to it.
 */
#include "libs/utilities/NEvent.h"

#include <Poco/Event.h>

// An auto-reset event lets one waiter through per Set; a manual-reset one stays set until Reset.
NEvent::NEvent(bool initiallySet, bool autoReset)
    : event_(std::make_unique<Poco::Event>(autoReset ? Poco::Event::EVENT_AUTORESET
                                                     : Poco::Event::EVENT_MANUALRESET))
{
    if (initiallySet)
        event_->set();
    else
        event_->reset();
}

NEvent::~NEvent() = default;

void NEvent::Set()
{
    event_->set();
}

void NEvent::Reset()
{
    event_->reset();
}

void NEvent::Wait()
{
    event_->wait();
}

void NEvent::Wait(int32_t milliseconds)
{
    event_->wait(milliseconds);
}

bool NEvent::TryWait(int32_t milliseconds)
{
    return event_->tryWait(milliseconds);
}

/*
 * Forwards to an owned Poco::Mutex, whose full type is needed here to create and destroy it.
 */
#include "libs/utilities/NMutex.h"

#include <Poco/Mutex.h>

NMutex::NMutex() : mutex_(std::make_unique<Poco::Mutex>()) {}

NMutex::~NMutex() = default;

void NMutex::Lock()
{
    mutex_->lock();
}

void NMutex::Lock(int32_t milliseconds)
{
    mutex_->lock(milliseconds);
}

void NMutex::Unlock()
{
    mutex_->unlock();
}

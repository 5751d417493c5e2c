#pragma once
// A recursive mutex: the holding thread may lock it again and unlocks it as often.
#include <cstdint>
#include <memory>

#include "libs/utilities/NBaseObject.h"

namespace Poco {
class Mutex;
}

class NMutex : public NBaseObject
{
public:
    NMutex();
    ~NMutex() override;
    NMutex(const NMutex&) = delete;
    NMutex& operator=(const NMutex&) = delete;

    void Lock();
    // Throws Poco::TimeoutException, without holding the mutex, when it cannot be had in time.
    void Lock(int32_t milliseconds);
    void Unlock();

private:
    std::unique_ptr<Poco::Mutex> mutex_;
};

// Holds an NMutex for the life of a scope.
class NAutoMutexLock
{
public:
    explicit NAutoMutexLock(NMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~NAutoMutexLock() { mutex_.Unlock(); }
    NAutoMutexLock(const NAutoMutexLock&) = delete;
    NAutoMutexLock& operator=(const NAutoMutexLock&) = delete;

private:
    NMutex& mutex_;
};

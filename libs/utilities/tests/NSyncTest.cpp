/*
 * Checks the two locking primitives through zero or 10-unit timeouts, so that a failed wait ends
 * the call instead of hanging the test.
 */
#include "libs/utilities/NEvent.h"
#include "libs/utilities/NMutex.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>
#include <thread>

TEST(NEvent, AutoAndManualReset)
{
    // Starts set with auto-reset: the first successful wait consumes the signal, so the second
    // fails.
    NEvent autoEvent(true, true);
    EXPECT_TRUE(autoEvent.TryWait(0));
    EXPECT_FALSE(autoEvent.TryWait(0));

    NEvent manual(true, false);
    EXPECT_TRUE(manual.TryWait(0));
    EXPECT_TRUE(manual.TryWait(0));
    manual.Reset();
    EXPECT_FALSE(manual.TryWait(0));
    EXPECT_THROW(manual.Wait(10), Poco::TimeoutException);
}

TEST(NEvent, ReleasesAWaitingThread)
{
    NEvent event(false, true);
    bool woke = false;
    std::thread waiter([&] {
        event.Wait();
        woke = true;
    });
    // May run before the waiter reaches Wait; the signal stays set until a wait takes it, so
    // either order ends.
    event.Set();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(NMutex, RecursiveForOwnerAndTimesOutForOthers)
{
    NMutex mutex;
    mutex.Lock();
    mutex.Lock(); // same thread: recursive
    // Needs its own thread, since the owner's Lock would just nest. Returns true on timeout.
    auto tryFromOtherThread = [&] {
        bool timedOut = false;
        std::thread other([&] {
            try {
                mutex.Lock(10);
                mutex.Unlock();
            } catch (const Poco::TimeoutException&) {
                timedOut = true;
            }
        });
        other.join();
        return timedOut;
    };
    EXPECT_TRUE(tryFromOtherThread());
    mutex.Unlock();
    EXPECT_TRUE(tryFromOtherThread()); // still held once
    mutex.Unlock();
    EXPECT_FALSE(tryFromOtherThread());
    {
        NAutoMutexLock lock(mutex);
        EXPECT_TRUE(tryFromOtherThread());
    }
    EXPECT_FALSE(tryFromOtherThread());
}

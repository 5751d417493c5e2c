#include "platform/base/ParallelFor.h"
#include "platform/base/tests/BoundCores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tvrk::base {
namespace {

// Every index runs once, whatever the threads; one worker keeps the order on the
// caller's thread.
TEST(ParallelFor, EveryIndexRunsOnce)
{
    struct Case
    {
        size_t count;
        unsigned workers;
    };
    for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{7, 1}, Case{1000, 3}, Case{5000, 0}, Case{3, 64}}) {
        SCOPED_TRACE(std::to_string(c.count) + " on " + std::to_string(c.workers));
        std::vector<std::atomic<int>> runs(c.count);
        std::vector<size_t> order;
        std::mutex lock;
        std::set<std::thread::id> threads;
        ParallelFor(c.count, c.workers, [&](size_t i) {
            ++runs[i];
            const std::lock_guard<std::mutex> hold(lock);
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << i;
        EXPECT_LE(threads.size(),
                  std::max<size_t>(1, std::min<size_t>(c.count, c.workers ? c.workers : 1024)));
        if (c.workers == 1) {
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
            for (size_t i = 0; i < order.size(); ++i)
                EXPECT_EQ(order[i], i);
        }
    }
}

// Of several pieces that fail, the lowest index's exception comes out, every index before
// it has run, and none is started once a failure is known far ahead of it.
TEST(ParallelFor, TheFirstFailureInOrderIsThrown)
{
    for (const unsigned workers : {1u, 2u, 8u}) {
        SCOPED_TRACE(workers);
        std::vector<std::atomic<int>> runs(400);
        try {
            ParallelFor(runs.size(), workers, [&](size_t i) {
                ++runs[i];
                if (i == 150 || i == 37 || i == 151)
                    throw std::runtime_error("piece " + std::to_string(i));
            });
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "piece 37");
        }
        for (size_t i = 0; i <= 37; ++i)
            EXPECT_EQ(runs[i].load(), 1) << i;
        size_t started = 0;
        for (const auto& r : runs)
            started += size_t(r.load());
        // One worker starts nothing after the failure. With several, how many pieces the
        // others take while the failing one unwinds depends on the scheduler (a loaded
        // machine can let them finish all of them), so only the order rules above hold.
        if (workers == 1) {
            EXPECT_EQ(started, 38u);
        }
    }
}

// A process bound to fewer cores than the machine has (taskset, a container's CPU set)
// takes as many threads as it may run on; a binding made while it runs counts at once.
TEST(ParallelFor, TakesTheCoresTheThreadIsBoundTo)
{
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(UsableCoreCount(), std::min<unsigned>(machine, unsigned(CoresNow())));
    std::set<std::thread::id> threads;
    unsigned bound = 0, workers = 0;
    {
        const BoundToOneCore one;
        ASSERT_TRUE(one.Bound());
        bound = UsableCoreCount();
        workers = DefaultWorkerCount();
        std::mutex lock;
        ParallelFor(50, 0, [&](size_t) {
            const std::lock_guard<std::mutex> hold(lock);
            threads.insert(std::this_thread::get_id());
        });
    }
    EXPECT_EQ(bound, 1u);
    EXPECT_EQ(workers, 1u);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(UsableCoreCount(), std::min<unsigned>(machine, unsigned(CoresNow())));
}

} // namespace
} // namespace tvrk::base

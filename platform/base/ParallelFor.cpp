#include "platform/base/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <sched.h>
#include <thread>
#include <vector>

namespace tvrk::base {

unsigned UsableCoreCount()
{
    // The machine's count is read from a file each time it is asked (an open, a read and
    // a close that the threads of a parallel pass would queue on): once is enough. The
    // binding is asked of the scheduler every time, as it may change while we run.
    static const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return machine;
    const int bound = CPU_COUNT(&cores);
    return bound > 0 ? std::min(machine, unsigned(bound)) : machine;
}

unsigned DefaultWorkerCount()
{
    return UsableCoreCount();
}

void ParallelFor(size_t count, unsigned workers, const std::function<void(size_t)>& body)
{
    if (workers == 0)
        workers = DefaultWorkerCount();
    const size_t threads = std::min<size_t>(workers, count);
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    std::vector<std::exception_ptr> errors(count);
    std::atomic<size_t> next{0};
    std::atomic<size_t> firstFailed{count};
    const auto work = [&] {
        for (;;) {
            const size_t i = next.fetch_add(1);
            // An index after one that failed cannot give the error: not started.
            if (i >= count || i > firstFailed.load())
                return;
            try {
                body(i);
            } catch (...) { // kept, and the first one rethrown on the caller's thread
                errors[i] = std::current_exception();
                size_t seen = firstFailed.load();
                while (i < seen && !firstFailed.compare_exchange_weak(seen, i)) {
                }
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    try {
        for (size_t t = 1; t < threads; ++t)
            pool.emplace_back(work);
    } catch (...) { // Fewer threads than asked: the ones started and this one do the work.
    }
    work();
    for (std::thread& t : pool)
        t.join();
    const size_t failed = firstFailed.load();
    if (failed < count)
        std::rethrow_exception(errors[failed]);
}

} // namespace tvrk::base

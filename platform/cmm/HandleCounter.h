// Live handle counts, kept in builds with JOVCMM_COUNT_HANDLES so that tests can
// check that every reference taken is released.
#pragma once

#include <atomic>

namespace jovcmm {

class HandleCounter
{
public:
    enum Kind { kProfile, kTransform, kCache, kKinds };
    static void Add(Kind kind, int delta)
    {
#ifdef JOVCMM_COUNT_HANDLES
        Counts()[kind].fetch_add(delta, std::memory_order_relaxed);
#else
        (void)kind;
        (void)delta;
#endif
    }
    static int Get(Kind kind)
    {
        return Counts()[kind].load(std::memory_order_relaxed);
    }

private:
    static std::atomic<int>* Counts()
    {
        static std::atomic<int> counts[kKinds];
        return counts;
    }
};

} // namespace jovcmm

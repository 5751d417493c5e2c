#pragma once
// For the tests of worker counts: binds the calling thread to one of the cores it may run
// on, as `taskset -c N` binds a process, and gives the thread its cores back when it goes.
#include <gtest/gtest.h>

#include <sched.h>

namespace tvrk::base {

class BoundToOneCore
{
public:
    BoundToOneCore()
    {
        CPU_ZERO(&m_before);
        m_read = sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        EXPECT_TRUE(m_read);
        int first = 0;
        while (m_read && first < CPU_SETSIZE && !CPU_ISSET(first, &m_before))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        m_bound = m_read && sched_setaffinity(0, sizeof one, &one) == 0;
        EXPECT_TRUE(m_bound);
    }
    ~BoundToOneCore()
    {
        if (m_bound) {
            EXPECT_EQ(sched_setaffinity(0, sizeof m_before, &m_before), 0);
        }
    }
    BoundToOneCore(const BoundToOneCore&) = delete;
    BoundToOneCore& operator=(const BoundToOneCore&) = delete;

    bool Bound() const { return m_bound; }
    // The cores the thread could run on before.
    int CoresBefore() const { return CPU_COUNT(&m_before); }

private:
    cpu_set_t m_before;
    bool m_read = false;
    bool m_bound = false;
};

// The cores the calling thread may run on now.
inline int CoresNow()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

} // namespace tvrk::base

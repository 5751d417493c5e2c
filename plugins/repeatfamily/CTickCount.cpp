/*
 * Measures intervals from Start to Stop and adds them to a total, reading the clock through the
 * virtual Tick so that a derived class can replace it.
 */
#include "plugins/repeatfamily/CTickCount.h"

#include <ctime>

int32_t CTickCount::Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

int32_t CTickCount::Start()
{
    m_start = Tick();
    return m_start;
}

// The start is left as it was, so a second Stop without a new Start adds the first interval to the
// total again.
int32_t CTickCount::Stop()
{
    const int32_t elapsed = Difference(Tick(), m_start);
    m_total = static_cast<int32_t>(static_cast<uint32_t>(m_total) + static_cast<uint32_t>(elapsed));
    return elapsed;
}

int32_t CTickCount::GetElapsed() const
{
    return Difference(Tick(), m_start);
}

void CTickCount::GetTotalTime(int16_t& hours, int16_t& minutes, int16_t& seconds) const
{
    const int32_t s = GetTotalSeconds();
    hours = static_cast<int16_t>((s / 3600) % 24);
    minutes = static_cast<int16_t>((s / 60) % 60);
    seconds = static_cast<int16_t>(s % 60);
}

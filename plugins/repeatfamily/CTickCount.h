#pragma once
// Elapsed milliseconds on the system's monotonic clock, with a running total over
// several measured intervals. The tick is 32 bits wide and differences are taken in
// unsigned 32-bit arithmetic, so an interval across the counter's wrap still measures
// right (below 2^31 ms, about 24 days).

#include <cstdint>

class CTickCount
{
public:
    CTickCount() = default;
    virtual ~CTickCount() = default;

    virtual int32_t Start();
    virtual int32_t Stop();
    virtual void Reset() { m_total = 0; }
    virtual int32_t GetTotal() const { return m_total; }
    virtual int32_t GetElapsed() const;
    virtual int32_t GetTotalSeconds() const { return m_total / 1000; }
    // Hours (whole days dropped), minutes and seconds of the total.
    virtual void GetTotalTime(int16_t& hours, int16_t& minutes, int16_t& seconds) const;
    virtual int32_t GetElapsedSeconds() const { return GetElapsed() / 1000; }

    // The current tick: CLOCK_MONOTONIC in milliseconds, truncated to 32 bits.
    static int32_t Now();
    // now - then in 32-bit arithmetic across the wrap.
    static int32_t Difference(int32_t now, int32_t then)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
    }

protected:
    // The clock the counter reads; tests replace it.
    virtual int32_t Tick() const { return Now(); }

private:
    int32_t m_total = 0;
    int32_t m_start = 0;
};

#pragma once
// A point in time: microseconds since 1970-01-01 00:00:00 UTC.
#include <cstdint>
#include <ctime>

#include "libs/utilities/NBaseObject.h"

class NTimestamp : public NBaseObject
{
public:
    // Ticks of 100 ns between 1582-10-15 (the calendar's universal-time epoch) and 1970-01-01.
    static constexpr int64_t kUtcEpochOffset = 122192928000000000LL;

    NTimestamp();
    NTimestamp(const NTimestamp& other);
    explicit NTimestamp(int64_t microseconds);
    NTimestamp& operator=(const NTimestamp& other);
    ~NTimestamp() override;

    static NTimestamp FromEpochTime(std::time_t seconds);
    // 100-ns ticks since 1582-10-15 00:00 UTC, truncated toward zero to microseconds.
    static NTimestamp FromUtcTime(int64_t ticks);

    int64_t GetValue() const { return value_; }
    void Swap(NTimestamp& other);
    void Update();

    bool operator==(const NTimestamp& other) const { return value_ == other.value_; }
    bool operator!=(const NTimestamp& other) const { return value_ != other.value_; }
    bool operator<(const NTimestamp& other) const { return value_ < other.value_; }

private:
    int64_t value_;
};

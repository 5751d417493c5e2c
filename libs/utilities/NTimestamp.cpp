/*
 * Holds a moment as one microsecond count, read from the system clock, given directly or converted
 * from seconds or 100-ns ticks.
 */
#include "libs/utilities/NTimestamp.h"

#include <Poco/Timestamp.h>
#include <utility>

NTimestamp::NTimestamp() : value_(Poco::Timestamp().epochMicroseconds()) {}

NTimestamp::NTimestamp(const NTimestamp& other) : NBaseObject(), value_(other.value_) {}

NTimestamp::NTimestamp(int64_t microseconds) : value_(microseconds) {}

NTimestamp& NTimestamp::operator=(const NTimestamp& other)
{
    NBaseObject::operator=(other);
    value_ = other.value_;
    return *this;
}

NTimestamp::~NTimestamp() = default;

NTimestamp NTimestamp::FromEpochTime(std::time_t seconds)
{
    // Widened before multiplying, so a narrower time_t cannot overflow in the product.
    return NTimestamp(static_cast<int64_t>(seconds) * 1000000);
}

// The offset comes off first: kUtcEpochOffset + 15 gives 1, kUtcEpochOffset - 15 gives -1.
NTimestamp NTimestamp::FromUtcTime(int64_t ticks)
{
    // C++ division truncates toward zero, which is the rule for times before 1970 too.
    return NTimestamp((ticks - kUtcEpochOffset) / 10);
}

void NTimestamp::Swap(NTimestamp& other)
{
    std::swap(value_, other.value_);
}

void NTimestamp::Update()
{
    value_ = Poco::Timestamp().epochMicroseconds();
}

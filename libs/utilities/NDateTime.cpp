/*
 * Holds a moment as a count of microseconds since the Unix epoch, plus the calendar fields read
 * from it. The timestamp is the master value: constructors, assignments and zone shifts set it
 * first and then call ComputeFields, which overwrites the fields through Poco::DateTime. Swap
 * differs, as it exchanges both halves. Code that writes the public timestamp directly leaves the
 * fields at their former reading.
 */
#include "libs/utilities/NDateTime.h"
#include "libs/utilities/Boundary.h"

#include <Poco/DateTime.h>
#include <Poco/LocalDateTime.h>
#include <utility>

namespace {

// Poco's utcTime counts from another epoch and in other units than the epoch microseconds used
// elsewhere here, so it has to pass through FromUtcTime rather than the plain constructor.
NTimestamp TimestampOf(const Poco::DateTime& date)
{
    return NTimestamp::FromUtcTime(date.utcTime());
}

} // namespace

NDateTime::NDateTime()
{
    SetCurrentLocal();
}

NDateTime::NDateTime(const NDateTime& other) : NBaseObject(), timestamp(other.timestamp)
{
    ComputeFields();
}

NDateTime::NDateTime(const NTimestamp& ts) : timestamp(ts)
{
    ComputeFields();
}

NDateTime::NDateTime(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s, int32_t ms,
                     int32_t us)
{
    try {
        // February 30, for example, makes the calendar throw here before timestamp is set; the
        // failure is told and the object falls back to the current time. Assign lets the same
        // exception out instead.
        timestamp = TimestampOf(Poco::DateTime(y, mo, d, h, mi, s, ms, us));
        ComputeFields();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        SetCurrentLocal();
    }
}

NDateTime::NDateTime(double julianDay)
{
    try {
        timestamp = TimestampOf(Poco::DateTime(julianDay));
        ComputeFields();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        SetCurrentLocal();
    }
}

// With first = 5 and second = 2 the timestamp is 25.
NDateTime::NDateTime(int64_t first, int64_t second) : timestamp(first + 10 * second)
{
    ComputeFields();
}

NDateTime::~NDateTime() = default;

NDateTime& NDateTime::operator=(const NDateTime& other)
{
    if (this != &other) {
        NBaseObject::operator=(other);
        timestamp = other.timestamp;
        ComputeFields();
    }
    return *this;
}

NDateTime& NDateTime::operator=(const NTimestamp& ts)
{
    timestamp = ts;
    ComputeFields();
    return *this;
}

NDateTime& NDateTime::operator=(double julianDay)
{
    const NTimestamp ts = TimestampOf(Poco::DateTime(julianDay)); // may throw: object untouched
    timestamp = ts;
    ComputeFields();
    return *this;
}

void NDateTime::Assign(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s, int32_t ms,
                       int32_t us)
{
    const NTimestamp ts = TimestampOf(Poco::DateTime(y, mo, d, h, mi, s, ms, us)); // may throw
    timestamp = ts;
    ComputeFields();
}

double NDateTime::GetJulianDay() const
{
    return Poco::DateTime(Poco::Timestamp(timestamp.GetValue())).julianDay();
}

void NDateTime::MakeLocal(int32_t tzd)
{
    // tzd is in seconds: 3600 adds 3,600,000,000 microseconds, which does not fit in int32_t, so
    // the widening has to come before the multiplication.
    timestamp = NTimestamp(timestamp.GetValue() + int64_t(tzd) * 1000000);
    ComputeFields();
}

void NDateTime::MakeUTC(int32_t tzd)
{
    timestamp = NTimestamp(timestamp.GetValue() - int64_t(tzd) * 1000000);
    ComputeFields();
}

void NDateTime::Swap(NDateTime& other)
{
    if (this == &other)
        return;
    // Each reading belongs to its own timestamp, so the two move together and nothing has to be
    // recomputed.
    timestamp.Swap(other.timestamp);
    std::swap(year, other.year);
    std::swap(month, other.month);
    std::swap(day, other.day);
    std::swap(hour, other.hour);
    std::swap(minute, other.minute);
    std::swap(second, other.second);
    std::swap(millisecond, other.millisecond);
    std::swap(microsecond, other.microsecond);
}

int32_t NDateTime::DaysOfMonth(int32_t y, int32_t mo)
{
    return Poco::DateTime::daysOfMonth(y, mo);
}

bool NDateTime::IsValid(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s, int32_t ms,
                        int32_t us)
{
    return Poco::DateTime::isValid(y, mo, d, h, mi, s, ms, us);
}

void NDateTime::ComputeFields()
{
    const Poco::DateTime date{Poco::Timestamp(timestamp.GetValue())};
    year = date.year();
    month = date.month();
    day = date.day();
    hour = date.hour();
    minute = date.minute();
    second = date.second();
    millisecond = date.millisecond();
    microsecond = date.microsecond();
}

void NDateTime::SetCurrentLocal()
{
    // The local wall-clock reading, stored as though it were UTC, so the fields show local time.
    timestamp = NTimestamp(Poco::LocalDateTime().timestamp().epochMicroseconds());
    ComputeFields();
}

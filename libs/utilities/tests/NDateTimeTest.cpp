/*
 * Covers the conversion of other time scales to microseconds since 1970, and the calendar class
 * built on it. NDateTime keeps a timestamp beside its separate fields, and the tests look at both.
 * The constructor and Assign treat an impossible date differently, which is the main trap for
 * callers.
 */
#include "libs/utilities/NDateTime.h"
#include "libs/utilities/NTimestamp.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

TEST(NTimestamp, EpochConversionsTruncateTowardZero)
{
    struct Case
    {
        int64_t ticks;
        int64_t micros;
    } cases[] = {
        {122192928000000000LL, 0},
        {122192928000000015LL, 1},
        {122192927999999995LL, 0}, // toward zero, not down
        {122192927999999980LL, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NTimestamp::FromUtcTime(c.ticks).GetValue(), c.micros) << c.ticks;
    EXPECT_EQ(NTimestamp::FromEpochTime(0).GetValue(), 0);
    EXPECT_EQ(NTimestamp::FromEpochTime(86400).GetValue(), 86400000000LL);
}

TEST(NDateTime, CalendarFieldsJulianDayAndZoneShifts)
{
    NDateTime noon(2020, 1, 1, 12, 0, 0, 0, 0);
    // Julian days begin at noon, so 12:00 falls on a whole number.
    EXPECT_DOUBLE_EQ(noon.GetJulianDay(), 2458850.0);
    // The offset is in seconds: 3600 moves the hour from 12 to 13, and MakeUTC with the same
    // offset takes it back.
    noon.MakeLocal(3600);
    EXPECT_EQ(noon.hour, 13);
    EXPECT_EQ(noon.day, 1);
    noon.MakeUTC(3600);
    EXPECT_EQ(noon.hour, 12);

    NDateTime epoch{NTimestamp(0)};
    EXPECT_EQ(epoch.year, 1970);
    EXPECT_EQ(epoch.month, 1);
    EXPECT_EQ(epoch.day, 1);
    EXPECT_EQ(epoch.hour + epoch.minute + epoch.second + epoch.millisecond + epoch.microsecond, 0);

    NDateTime fromJulian(2458850.0);
    EXPECT_EQ(fromJulian.year, 2020);
    EXPECT_EQ(fromJulian.hour, 12);
}

TEST(NDateTime, InvalidDateFallsBackInConstructorButThrowsFromAssign)
{
    const NDateTime now;
    NDateTime bad(2020, 2, 30, 0, 0, 0, 0, 0);
    // Fallback is the current local date and time: within a minute of "now".
    EXPECT_LT(std::llabs(bad.timestamp.GetValue() - now.timestamp.GetValue()), 60000000LL);

    NDateTime kept(2001, 5, 6, 7, 8, 9, 10, 11);
    const int64_t before = kept.timestamp.GetValue();
    // February 30 is rejected before anything is stored, so neither the timestamp nor a single
    // field may change.
    EXPECT_THROW(kept.Assign(2020, 2, 30, 0, 0, 0, 0, 0), Poco::Exception);
    EXPECT_EQ(kept.timestamp.GetValue(), before);
    EXPECT_EQ(kept.day, 6);
    EXPECT_EQ(kept.microsecond, 11);
}

TEST(NDateTime, CalendarQueriesAndSwap)
{
    EXPECT_EQ(NDateTime::DaysOfMonth(2024, 2), 29);
    // 2100 is divisible by 100 but not by 400, so it is no leap year.
    EXPECT_EQ(NDateTime::DaysOfMonth(2100, 2), 28);
    EXPECT_FALSE(NDateTime::IsValid(2023, 2, 29, 0, 0, 0, 0, 0));
    EXPECT_TRUE(NDateTime::IsValid(2024, 2, 29, 23, 59, 59, 999, 999));

    NDateTime a(2001, 1, 1, 0, 0, 0, 0, 0), b(2002, 2, 2, 2, 2, 2, 2, 2);
    a.Swap(b);
    EXPECT_EQ(a.year, 2002);
    EXPECT_EQ(a.microsecond, 2);
    EXPECT_EQ(b.year, 2001);
    // Swapping with itself must leave the value as it was.
    a.Swap(a);
    EXPECT_EQ(a.year, 2002);
}

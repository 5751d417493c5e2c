#pragma once
// A timestamp with its calendar reading (proleptic Gregorian, read as UTC).
#include <cstdint>

#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NTimestamp.h"

class NDateTime : public NBaseObject
{
public:
    // The current local date and time: the local wall-clock reading stored as though it were UTC.
    NDateTime();
    NDateTime(const NDateTime& other);
    explicit NDateTime(const NTimestamp& timestamp);
    // A date the calendar rejects gives the current local date and time instead.
    NDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              int32_t millisecond, int32_t microsecond);
    explicit NDateTime(double julianDay);
    // The timestamp first + 10 * second (kept for callers that build one from two counts).
    NDateTime(int64_t first, int64_t second);
    ~NDateTime() override;

    NDateTime& operator=(const NDateTime& other);
    NDateTime& operator=(const NTimestamp& timestamp);
    // Throws the calendar's exception for a rejected day and leaves the object unchanged.
    NDateTime& operator=(double julianDay);
    void Assign(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                int32_t millisecond, int32_t microsecond);

    double GetJulianDay() const;
    void MakeLocal(int32_t tzd);
    void MakeUTC(int32_t tzd);
    void Swap(NDateTime& other);

    static int32_t DaysOfMonth(int32_t year, int32_t month);
    static bool IsValid(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second, int32_t millisecond, int32_t microsecond);

    const NTimestamp& GetTimestamp() const { return timestamp; }

    NTimestamp timestamp;
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
    int32_t microsecond = 0;

private:
    void ComputeFields();
    void SetCurrentLocal();
};

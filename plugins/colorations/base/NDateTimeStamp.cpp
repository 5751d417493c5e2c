/*
 * Reads the local clock into a Poco::DateTime and formats its digits unshifted, the differential
 * from Poco serving just to fill the zone field of the pattern.
 */
#include "plugins/colorations/base/NDateTimeStamp.h"

#include "libs/utilities/NDateTime.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Timezone.h>

std::string FormatCurrentDateTime(const std::string& format, int)
{
    const NDateTime now;
    const Poco::DateTime local(now.year, now.month, now.day, now.hour, now.minute, now.second,
                               now.millisecond, now.microsecond);
    return Poco::DateTimeFormatter::format(local.timestamp(), format, Poco::Timezone::tzd());
}

/*
 * Both assignments copy nothing and return their target, because the suite has no members.
 */
#include "libs/adm/jovADMTrackerSuite.h"

jovADMTrackerSuite& jovADMTrackerSuite::operator=(const jovADMTrackerSuite&)
{
    return *this;
}

jovADMTrackerSuite& jovADMTrackerSuite::operator=(jovADMTrackerSuite&&) noexcept
{
    return *this;
}

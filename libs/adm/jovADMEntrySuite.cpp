/*
 * Assignment changes nothing, since the suite holds no state.
 */
#include "libs/adm/jovADMEntrySuite.h"

jovADMEntrySuite& jovADMEntrySuite::operator=(const jovADMEntrySuite&)
{
    return *this;
}

jovADMEntrySuite& jovADMEntrySuite::operator=(jovADMEntrySuite&&) noexcept
{
    return *this;
}

/*
 * Assignment copies nothing, because the suite has no members.
 */
#include "libs/adm/jovADMListSuite.h"

jovADMListSuite& jovADMListSuite::operator=(const jovADMListSuite&)
{
    return *this;
}

jovADMListSuite& jovADMListSuite::operator=(jovADMListSuite&&) noexcept
{
    return *this;
}

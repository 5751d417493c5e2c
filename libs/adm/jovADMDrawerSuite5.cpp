/*
 * Assignment copies nothing; both operators leave the target as it was.
 */
#include "libs/adm/jovADMDrawerSuite5.h"

jovADMDrawerSuite5& jovADMDrawerSuite5::operator=(const jovADMDrawerSuite5&)
{
    return *this;
}

jovADMDrawerSuite5& jovADMDrawerSuite5::operator=(jovADMDrawerSuite5&&) noexcept
{
    return *this;
}

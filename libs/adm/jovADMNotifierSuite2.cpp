/*
 * Assignment has nothing to copy, as the suite holds no data members.
 */
#include "libs/adm/jovADMNotifierSuite2.h"

jovADMNotifierSuite2& jovADMNotifierSuite2::operator=(const jovADMNotifierSuite2&)
{
    return *this;
}

jovADMNotifierSuite2& jovADMNotifierSuite2::operator=(jovADMNotifierSuite2&&) noexcept
{
    return *this;
}

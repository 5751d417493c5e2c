/*
 * Both assignments just return the object, as it has no members to copy.
 */
#include "libs/adm/jovADMImageSuite2.h"

jovADMImageSuite2& jovADMImageSuite2::operator=(const jovADMImageSuite2&)
{
    return *this;
}

jovADMImageSuite2& jovADMImageSuite2::operator=(jovADMImageSuite2&&) noexcept
{
    return *this;
}
